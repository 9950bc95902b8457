// The session: what the program's frame holds between commands.
//
// Documents are numbered 1, 2, ... in the order they were opened or generated; the last one opened
// or generated is active, as the newest tree window is. Each document keeps its own current profile
// (the block chosen in its block list) and each profile its own current tree, so that the commands
// of the Trees menu always act on the active document's current profile. The display buffer is the
// global one; the session adds the front end (progress displays, questions, messages) and tells an
// observer, the program's frame, of documents added, closed, activated and changed.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "app/commands/command_result.h"
#include "app/commands/front_end.h"
#include "files/tree_file.h"

// What the program's frame hears of the session: it opens, closes and activates tree windows and
// refreshes them from these alone. Document numbers are those at the time of the call.
class TSessionObserver {
 public:
  virtual ~TSessionObserver() = default;
  virtual void DocumentAdded(int n) = 0;
  virtual void DocumentClosed(int n) = 0;
  virtual void DocumentActivated(int n) = 0;
  // `changes` holds the ch... bits of command_result.h.
  virtual void DocumentChanged(int n, unsigned changes) = 0;
};

// A document with what its tree window shows about it.
struct TSessionDocument {
  std::unique_ptr<TTreeFile> Document;
  std::string Title;  // "Tree - [name]" or "Tree - [Untitled0]"
};

class TSession {
 public:
  // `frontEnd` nullptr: commands run without progress displays, every question is answered Yes
  // and messages are not shown.
  explicit TSession(TFrontEnd* frontEnd = nullptr) : front_end_(frontEnd) {}

  TFrontEnd* FrontEnd() const { return front_end_; }
  // The front end's answer, or Yes without one.
  bool Ask(TQuestion question) const;
  void ShowMessage(std::string_view text) const;
  void SetObserver(TSessionObserver* observer) { observer_ = observer; }

  // A command is running: its progress display pumps events, and the front end must not start
  // another one until it ends.
  bool Busy() const { return busy_; }
  class TBusyGuard {
   public:
    explicit TBusyGuard(TSession& session) : session_(session), was_busy_(session.busy_) {
      session.busy_ = true;
    }
    ~TBusyGuard() { session_.busy_ = was_busy_; }
    TBusyGuard(const TBusyGuard&) = delete;
    TBusyGuard& operator=(const TBusyGuard&) = delete;

   private:
    TSession& session_;
    bool was_busy_;
  };

  int DocumentCount() const { return static_cast<int>(documents_.size()); }
  // 1-based; 0 when nothing is open.
  int ActiveNumber() const { return active_; }
  // Document n (1-based), or nullptr.
  TTreeFile* Document(int n) const;
  TTreeFile* ActiveDocument() const { return Document(active_); }
  // The number of `document` (a window knows its document, not its number, which changes as
  // documents before it close); 0 when it is not open.
  int NumberOf(const TTreeFile* document) const;
  // The active document's current profile, or nullptr.
  TProfile* CurrentProfile() const;
  // The title of document n's window (empty when there is none).
  std::string Title(int n) const;

  // Takes over a finished document, titles it as its window would be and makes it active; an
  // untitled document also counts as one more untitled window. The document's number.
  int Add(std::unique_ptr<TTreeFile> document);
  // The document gets the file name it was saved as: "Tree - [name]", and an untitled one no
  // longer counts.
  void Rename(int n, const std::string& fileName);
  int UntitledCount() const { return untitled_count_; }
  // Closes document n; the documents after it move up one number. The active document stays
  // active; when it is the one closed, the one before it (or the new first) becomes active.
  // An untitled document gives back its count.
  void Close(int n);
  // Document n has changes that only a Save keeps (what closing it asks about).
  bool Modified(int n) const;
  // The observer hears that a command changed document n.
  void Changed(int n, unsigned changes);
  // A Done result that says the active document changed as `changes` say, after telling the observer.
  TCommandResult ChangedResult(unsigned changes);

  // Echo output to disk is enabled once an output file has been chosen without an error.
  bool EchoFileChosen() const { return echo_file_chosen_; }
  void SetEchoFileChosen(bool chosen) { echo_file_chosen_ = chosen; }

  // Commands that choose what the Trees menu acts on; they write nothing to the display buffer.
  [[nodiscard]] TCommandResult Use(int n);
  // The n-th entry (1-based) of the active document's block list.
  [[nodiscard]] TCommandResult SelectBlock(int n);
  // The entry whose text is `name` (compared without regard to case).
  [[nodiscard]] TCommandResult SelectBlock(const std::string& name);
  [[nodiscard]] TCommandResult SelectTree(int n);

 private:
  std::vector<TSessionDocument> documents_;
  int active_ = 0;
  int untitled_count_ = 0;
  bool echo_file_chosen_ = false;
  bool busy_ = false;
  TFrontEnd* front_end_;
  TSessionObserver* observer_ = nullptr;
};

// The entries of a document's block list: "Trees" for the main profile when it has active trees,
// then each DISTRIBUTION profile's title ("BLOCK n" when it has none).
std::vector<std::string> BlockList(const TTreeFile& document);
// The profile index of block-list entry `position` (0-based).
int BlockProfileIndex(const TTreeFile& document, int position);
// The window title of a document: "Tree - [" + file name in lower case + "]", or the untitled title.
std::string WindowTitle(const TTreeFile& document, int untitledCount);
