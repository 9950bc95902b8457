/*
 * Keeps the open documents in a vector, in opening order, and lets commands reach them by 1-based
 * number, with active_ naming the one they act on. SelectBlock and SelectTree check their number,
 * change the document or profile and finish through ChangedResult, which fills in the result and
 * tells the observer. A number is only a position, so closing a document renumbers those after it.
 * Add, Rename and Close also adjust untitled_count_ as documents without a file name come and go.
 * The free functions at the end turn profiles into block-list entries and list positions back into
 * profile indexes.
 */
#include "app/commands/session.h"

#include "output/text_case.h"

namespace {

bool MainHasActiveTrees(const TTreeFile& document) {
  const TProfile* main = document.Main();
  return main != nullptr && main->ActiveCount() > 0;
}

}  // namespace

bool TSession::Ask(TQuestion question) const { return front_end_ == nullptr || front_end_->Ask(question); }

void TSession::ShowMessage(std::string_view text) const {
  if (front_end_ != nullptr) front_end_->ShowMessage(text);
}

TTreeFile* TSession::Document(int n) const {
  // The 0 that active_ holds when nothing is open fails this test, so ActiveDocument() gives
  // nullptr without a check of its own.
  if (n < 1 || n > DocumentCount()) return nullptr;
  return documents_[static_cast<size_t>(n - 1)].Document.get();
}

int TSession::NumberOf(const TTreeFile* document) const {
  for (size_t i = 0; i < documents_.size(); ++i) {
    if (document != nullptr && documents_[i].Document.get() == document) return static_cast<int>(i) + 1;
  }
  return 0;
}

TProfile* TSession::CurrentProfile() const {
  const TTreeFile* document = ActiveDocument();
  return document != nullptr ? document->CurrentProfile() : nullptr;
}

std::string TSession::Title(int n) const {
  if (n < 1 || n > DocumentCount()) return {};
  return documents_[static_cast<size_t>(n - 1)].Title;
}

int TSession::Add(std::unique_ptr<TTreeFile> document) {
  // The name and the title are read before the push, because the document is moved into the list
  // there.
  const bool untitled = document->FileName.empty();
  std::string title = WindowTitle(*document, untitled_count_);
  documents_.push_back({std::move(document), std::move(title)});
  // The counter moves only once the window exists, so the first untitled window is "Untitled0".
  if (untitled) ++untitled_count_;
  active_ = DocumentCount();
  if (observer_ != nullptr) observer_->DocumentAdded(active_);
  return active_;
}

void TSession::Rename(int n, const std::string& fileName) {
  TTreeFile* document = Document(n);
  if (document == nullptr) return;
  // Tested before the new name is stored: afterwards the document would no longer look untitled
  // and its count would never be given back.
  if (document->FileName.empty() && untitled_count_ > 0) --untitled_count_;
  document->FileName = fileName;
  documents_[static_cast<size_t>(n - 1)].Title = WindowTitle(*document, untitled_count_);
  Changed(n, chDocumentRenamed);
}

void TSession::Close(int n) {
  const TTreeFile* document = Document(n);
  if (document == nullptr) return;
  if (document->FileName.empty() && untitled_count_ > 0) --untitled_count_;
  documents_.erase(documents_.begin() + (n - 1));
  const int wasActive = active_;
  // With three documents and 3 active, closing 1 or 3 makes 2 the active number; with 1 active,
  // closing 1 leaves 1, now the former second document. When the only document closes, the next
  // line brings active_ down to 0.
  if (n < active_ || (n == active_ && active_ > 1)) --active_;
  if (active_ > DocumentCount()) active_ = DocumentCount();
  if (observer_ == nullptr) return;
  observer_->DocumentClosed(n);
  // An active document that merely moved up a number is not announced; only a change of document
  // is.
  if (wasActive == n && active_ > 0) observer_->DocumentActivated(active_);
}

bool TSession::Modified(int n) const {
  const TTreeFile* document = Document(n);
  return document != nullptr && document->HasAll(dfWriteNexus);
}

void TSession::Changed(int n, unsigned changes) {
  if (observer_ != nullptr && changes != 0 && Document(n) != nullptr) observer_->DocumentChanged(n, changes);
}

TCommandResult TSession::Use(int n) {
  if (Document(n) == nullptr) {
    if (DocumentCount() == 0) return NoDocumentRefusal();
    return DocumentOutOfRangeRefusal(n, DocumentCount());
  }
  active_ = n;
  if (observer_ != nullptr) observer_->DocumentActivated(n);
  TCommandResult result;
  result.Changes = chActiveDocumentChanged;
  result.Document = n;
  return result;
}

TCommandResult TSession::SelectBlock(int n) {
  TTreeFile* document = ActiveDocument();
  if (document == nullptr) return NoDocumentRefusal();
  const int entries = static_cast<int>(BlockList(*document).size());
  if (n < 1 || n > entries) {
    return Refusal("block " + std::to_string(n) + " is not in the block list (it has " +
                   std::to_string(entries) + (entries == 1 ? " entry)" : " entries)"));
  }
  document->CurrentIndex = static_cast<int16_t>(BlockProfileIndex(*document, n - 1));
  return ChangedResult(chBlockListChanged);
}

TCommandResult TSession::SelectBlock(const std::string& name) {
  TTreeFile* document = ActiveDocument();
  if (document == nullptr) return NoDocumentRefusal();
  const std::vector<std::string> entries = BlockList(*document);
  for (size_t i = 0; i < entries.size(); ++i) {
    // Names are compared with the entries as listed, so an untitled block answers to "BLOCK 2";
    // among equal texts the first one wins.
    if (SameIgnoringAsciiCase(entries[i], name)) return SelectBlock(static_cast<int>(i) + 1);
  }
  return Refusal("no block \"" + name + "\" in the block list");
}

TCommandResult TSession::SelectTree(int n) {
  TProfile* profile = CurrentProfile();
  if (profile == nullptr) return NoDocumentRefusal();
  if (n < 1 || n > profile->TreeCount()) {
    return TreeOutOfRangeRefusal(n, profile->TreeCount());
  }
  profile->SetCurrentTree(n);
  return ChangedResult(chCurrentTreeChanged);
}

TCommandResult TSession::ChangedResult(unsigned changes) {
  TCommandResult result;
  result.Changes = changes;
  result.Document = active_;
  // Callers make their change first, so the observer finds the new state when it hears of it.
  Changed(active_, changes);
  return result;
}

std::vector<std::string> BlockList(const TTreeFile& document) {
  std::vector<std::string> entries;
  if (MainHasActiveTrees(document)) entries.emplace_back("Trees");
  for (int i = 1; i <= document.LastProfile; ++i) {
    const TProfile* profile = document.Profile(i);
    if (profile == nullptr) continue;
    // The number is the profile's index, not its place in the list: below "Trees", BLOCK 1 is the
    // second entry.
    entries.push_back(profile->Title.empty() ? "BLOCK " + std::to_string(i) : profile->Title);
  }
  return entries;
}

int BlockProfileIndex(const TTreeFile& document, int position) {
  // With "Trees" listed, position 0 is profile 0 and position 1 is profile 1; without it, position
  // 0 is already profile 1.
  return MainHasActiveTrees(document) ? position : position + 1;
}

std::string WindowTitle(const TTreeFile& document, int untitledCount) {
  if (document.FileName.empty()) return "Tree - [Untitled" + std::to_string(untitledCount) + "]";
  return "Tree - [" + AsciiLower(document.FileName) + "]";
}
