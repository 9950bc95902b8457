#include "files/nexus_writer.h"


#include <algorithm>
#include <cstdio>
#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <utility>

#include "core/labels.h"
#include "core/tree.h"
#include "output/safe_file.h"
#include "files/tree_file.h"
#include "output/clock.h"
#include "output/error_info.h"
#include "output/progress.h"
#include "output/text_sink.h"
#include "profile/profile.h"

namespace {

// A word the lexer reads back as itself: letters, digits, "." and "_", a letter or digit first (a
// name of several tokens comes back joined, so `1.5e` is read as "1.5e").
bool IsBareWord(std::string_view word) {
  const auto bare = [](char c) {
    return c == '.' || c == '_' || (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
  };
  return !word.empty() && word[0] != '.' && word[0] != '_' && std::all_of(word.begin(), word.end(), bare);
}

void AppendQuoted(std::string& line, std::string_view text) {
  line += '\'';
  for (char c : text) {
    line += c;
    if (c == '\'') line += '\'';
  }
  line += '\'';
}

// A tree's name as the reader takes it back: bare, or quoted as one token when that token stays
// below the lexer's 254 bytes. A longer name (the reader joins up to 255 bytes of tokens with one
// blank between them) is written word by word, each word quoted when it must be.
void AppendTreeName(std::string& line, std::string_view name) {
  constexpr std::size_t kLongestToken = 253;
  if (IsBareWord(name)) {
    line += name;
    return;
  }
  if (name.size() + static_cast<std::size_t>(std::count(name.begin(), name.end(), '\'')) <= kLongestToken) {
    AppendQuoted(line, name);
    return;
  }
  for (std::size_t start = 0; start < name.size();) {
    const std::size_t blank = std::min(name.find(' ', start), name.size());
    const std::string_view word = name.substr(start, blank - start);
    if (start > 0) line += ' ';
    if (IsBareWord(word)) {
      line += word;
    } else {
      AppendQuoted(line, word);
    }
    start = blank + 1;
  }
}

void AppendTreeName(std::string& line, std::string_view name, int number) {
  if (name.empty()) {
    line += 'T';
    line += std::to_string(number);
  } else {
    AppendTreeName(line, name);
  }
}

std::string SavedStamp() {
  const TClockTime now = ClockNow();
  return DateText(now) + " " + TimeText(now);
}

// Notes go into an output comment, which the first "]" ends (a "[" opens a nested comment that
// takes the next "]"), and in which NUL and Ctrl-Z end the input; those characters would turn the
// rest of the notes into commands. A "]" becomes ")", a "[" "(", NUL
// and Ctrl-Z a blank, and one final line end is dropped because the reader ends the comment's
// last line itself. The reader also breaks on a comment line of 254 characters, counting a tab as
// the blanks up to the next multiple of 8 (imported notes may hold a line of tabs): tabs are
// written as those blanks, and a longer line is broken between two UTF-8 characters (inside a
// run of stray continuation bytes, which is no character, at the last column there is).
std::string CommentText(std::string_view notes) {
  constexpr std::size_t kLongestLine = 248;  // a character of 4 bytes still stays below 254
  constexpr std::size_t kLastColumn = 252;
  if (!notes.empty() && notes.back() == '\n') notes.remove_suffix(1);
  std::string text;
  text.reserve(notes.size());
  std::size_t column = 0;
  for (char c : notes) {
    if (c == '\r') continue;  // the reader drops it too
    if (c == '\n') {
      text += c;
      column = 0;
      continue;
    }
    const bool continuation = (static_cast<unsigned char>(c) & 0xC0) == 0x80;
    const std::size_t width = c == '\t' ? (column / 8 + 1) * 8 - column : 1;
    if (column + width > kLongestLine && (!continuation || column >= kLastColumn)) {
      text += '\n';
      column = 0;
    }
    if (c == '\t') {
      const std::size_t blanks = (column / 8 + 1) * 8 - column;
      text.append(blanks, ' ');
      column += blanks;
      continue;
    }
    text += c == ']' ? ')' : c == '[' ? '(' : (c == '\0' || c == '\x1A') ? ' ' : c;
    ++column;
  }
  return text;
}

// The title in a quoted string: quotes doubled, so that it reads back unchanged.
std::string QuotedTitle(std::string_view title) {
  std::string text = "'";
  for (char c : title) {
    if (c == '\0' || c == '\x1A') c = ' ';
    text += c;
    if (c == '\'') text += '\'';
  }
  text += '\'';
  return text;
}

void Put(TTextSink& sink, std::string& line) {
  sink.Put(line);
  line.clear();
}

// The one command that regenerates a generated profile, or false when its settings name no model
// the command knows (its trees are then written themselves).
bool AppendGeneration(std::string& line, const TProfile& profile) {
  const TGeneration& g = profile.Generation;
  if (profile.HasAll(pfAllTrees)) {
    if (g.Model != 1 && g.Model != 3) return false;
    line += "\tALL MODEL=";
    line += g.Model == 1 ? "LABELED" : "UNLABELED";
    if (g.Rooting != 1) line += " UNROOTED";
    line += ";\n";
    return true;
  }
  if (g.Model < 1 || g.Model > 3) return false;
  static constexpr const char* kModels[] = {"EQUIPROBABLE", "MARKOVIAN", "UNLABELED"};
  line += "\tRANDOM MODEL=";
  line += kModels[g.Model - 1];
  line += "\n\t\tNTREES=";
  line += std::to_string(g.TreeTotal);
  line += '\n';
  if (g.Rooting != 1) line += "\t\tUNROOTED\n";
  line += "\t\tSEED=";
  line += std::to_string(g.Seed);
  line += ";\n";
  return true;
}

// The trees of a profile and the ENDBLOCK that closes their block. The main profile's trees get a
// TREES block of their own, with a TRANSLATE command; a DISTRIBUTION profile's trees continue its
// DISTRIBUTION block, where the reader takes the first command for a tree and no TRANSLATE may
// stand (its leaf numbers name the associates by their RANGE position anyway), and where it
// accepts only TREE, so an unrooted associate profile is written with TREE too.
[[nodiscard]] bool WriteProfileTrees(TTextSink& sink, std::string& line, const TProfile& profile, bool ownBlock) {
  const int n = profile.Selection.LeafTotal;
  std::string command;
  const bool generated = profile.HasAny(pfRandomTrees | pfAllTrees) && AppendGeneration(command, profile);
  if (ownBlock) {
    line += "BEGIN TREES;\n";
    if (!profile.Notes.empty()) line += "\n[!" + CommentText(profile.Notes) + "]\n";
  }
  if (ownBlock && !generated) {
    line += "\tTRANSLATE\n";
    for (int k = 1; k <= n; ++k) {
      line += "\t\t";
      line += IntText(k, 3);
      line += ' ';
      line += profile.Labels.QuotedLabel(k);
      line += k < n ? ",\n" : "\n";
    }
    line += "\t;\n";
  }
  if (generated) {
    line += command;
  } else {
    Put(sink, line);
    TTree tree;
    // Unrooted trees are written as TREE with [&U], which every program of today reads (ape and
    // DendroPy read no tree from UTREE); this reader takes both.
    const bool unrooted = ownBlock && !profile.HasAll(pfRooted);
    for (int i = 1; i <= profile.TreeCount(); ++i) {
      if (!profile.GetTree(i, tree, false)) return false;
      line += "\tTREE ";
      AppendTreeName(line, profile.Trees.Name(i), i);
      line += unrooted ? " = [&U] " : "=";
      Put(sink, line);
      tree.WriteNumbered(sink);
      sink.Put(";\n");
    }
  }
  line += "ENDBLOCK;\n";
  Put(sink, line);
  return true;
}

void WriteTaxaBlock(TTextSink& sink, std::string& line, const TProfile& profile) {
  const int n = profile.Selection.LeafTotal;
  line += "BEGIN TAXA;\n\tDIMENSIONS NTAX=";
  line += std::to_string(n);
  line += ";\n\tTAXLABELS\n";
  for (int k = 1; k <= n; ++k) {
    line += "\t\t";
    line += profile.Labels.QuotedLabel(k);
    line += '\n';
  }
  line += "\t;\nENDBLOCK;\n\n";
  Put(sink, line);
}

void WriteDistributionBlock(TTextSink& sink, std::string& line, const TProfile& profile) {
  const int n = profile.Selection.LeafTotal;
  line += "BEGIN DISTRIBUTION;\n";
  if (!profile.Notes.empty()) line += "[!" + CommentText(profile.Notes) + "]\n";
  if (!profile.Title.empty()) line += "\tTITLE=" + QuotedTitle(profile.Title) + ";\n";
  line += "\tNTAX=";
  line += std::to_string(n);
  line += ";\n\tRANGE\n";
  Put(sink, line);
  for (int k = 1; k <= n; ++k) {
    const std::string label = profile.Labels.QuotedLabel(k);
    line += "\t\t";
    line += label;
    if (CharCount(label) < 8) line += '\t';
    line += "\t:";
    Put(sink, line);
    if (k <= TProfile::kMaxRanges) profile.Ranges[static_cast<std::size_t>(k)].WriteMembers(sink);
    sink.Put(k < n ? ",\n" : ";\n");
  }
  sink.Put("\n");
}

[[nodiscard]] bool WriteDocument(TTextSink& sink, const TTreeFile& document) {
  std::string line;
  line.reserve(4096);
  line += "#NEXUS\n\n[TREVISK file saved " + SavedStamp() + "]\n\n";
  Put(sink, line);
  const TProfile* main = document.Main();
  if (main != nullptr) WriteTaxaBlock(sink, line, *main);
  for (int i = 1; i <= document.LastProfile; ++i) {
    const TProfile* profile = document.Profile(i);
    if (profile == nullptr) continue;
    WriteDistributionBlock(sink, line, *profile);
    if (!WriteProfileTrees(sink, line, *profile, false)) return false;
  }
  if (main != nullptr && main->TreeCount() > 0 && !WriteProfileTrees(sink, line, *main, true)) return false;
  return true;
}

// One export format. Trees are written one by one between the header and the footer; the
// separator follows every tree but the last, the last end follows the last.
class TTreeWriter {
 public:
  explicit TTreeWriter(TTextSink& sink) : F(sink) { Line.reserve(1024); }
  virtual ~TTreeWriter() = default;

  int16_t TreeNumber = 0;

  virtual void WriteHeader(const TLeafSelection& selection, const TLabelTable& labels) = 0;
  virtual void WriteTree(TTree& tree, const TLabelTable& labels) = 0;
  virtual void WriteSeparator() = 0;
  virtual void WriteLastEnd() = 0;
  virtual void WriteFooter() = 0;

 protected:
  TTextSink& F;
  std::string Line;
};

class TNexusWriter : public TTreeWriter {
 public:
  TNexusWriter(TTextSink& sink, std::string notes) : TTreeWriter(sink), Notes(std::move(notes)) {}

  void WriteHeader(const TLeafSelection& selection, const TLabelTable& labels) override {
    const int m = selection.ActiveCount;
    Line += "#NEXUS\n\nBEGIN TAXA; [Treefile saved " + SavedStamp() + "]\n   DIMENSIONS NTAX=";
    Line += std::to_string(m);
    Line += ";\n   TAXLABELS\n";
    for (int j = 1; j <= m; ++j) {
      Line += "      ";
      Line += labels.QuotedLabel(selection.NthActiveLeaf(j));
      Line += '\n';
    }
    Line += "      ;\nENDBLOCK;\n\nBEGIN TREES;\n";
    AppendNotes();
    AppendTranslate(selection, labels);
    Put(F, Line);
  }
  void WriteTree(TTree& tree, const TLabelTable&) override {
    StartTree(tree);
    tree.WriteNumbered(F);
  }
  void WriteSeparator() override { F.Put(";\n"); }
  void WriteLastEnd() override { F.Put(";\n"); }
  void WriteFooter() override { F.Put("ENDBLOCK;\n"); }

 protected:
  void AppendNotes() {
    if (!Notes.empty()) Line += "\n[!\n" + CommentText(Notes) + "\n]\n";
  }
  void AppendTranslate(const TLeafSelection& selection, const TLabelTable& labels) {
    const int m = selection.ActiveCount;
    Line += "   TRANSLATE\n";
    for (int j = 1; j <= m; ++j) {
      Line += IntText(j, 6);
      Line += ' ';
      Line += labels.QuotedLabel(selection.NthActiveLeaf(j));
      Line += j < m ? ",\n" : "\n";
    }
    Line += "     ;\n";
  }
  void StartTree(const TTree& tree) {
    ++TreeNumber;
    Line += "   TREE ";
    AppendTreeName(Line, tree.Name, TreeNumber);
    Line += tree.HasAll(tfRooted) ? " = " : " = [&U] ";
    Put(F, Line);
  }

  std::string Notes;
};

class TTreesBlockWriter : public TNexusWriter {
 public:
  TTreesBlockWriter(TTextSink& sink, bool withTranslate) : TNexusWriter(sink, ""), WithTranslate(withTranslate) {}

  void WriteHeader(const TLeafSelection& selection, const TLabelTable& labels) override {
    Line += "#NEXUS\n\nBEGIN TREES; [Treefile saved " + SavedStamp() + "]\n";
    AppendNotes();
    if (WithTranslate) AppendTranslate(selection, labels);
    Put(F, Line);
  }
  void WriteTree(TTree& tree, const TLabelTable& labels) override {
    StartTree(tree);
    if (WithTranslate) {
      tree.WriteNumbered(F);
    } else {
      tree.WriteNewick(F, labels);
    }
  }

 private:
  bool WithTranslate;
};

class THennigWriter : public TTreeWriter {
 public:
  using TTreeWriter::TTreeWriter;
  void WriteHeader(const TLeafSelection&, const TLabelTable&) override {
    Line += "tread\n'File exported from TREVISK " + SavedStamp() + "'\n";
    Put(F, Line);
  }
  void WriteTree(TTree& tree, const TLabelTable&) override {
    ++TreeNumber;
    tree.WriteHennig(F);
  }
  void WriteSeparator() override { F.Put("*\n"); }
  void WriteLastEnd() override { F.Put(";\n"); }
  void WriteFooter() override { F.Put("proc/;\n"); }
};

class TPhylipWriter : public TTreeWriter {
 public:
  using TTreeWriter::TTreeWriter;
  void WriteHeader(const TLeafSelection&, const TLabelTable&) override {}
  void WriteTree(TTree& tree, const TLabelTable& labels) override {
    ++TreeNumber;
    tree.WritePhylip(F, labels);
  }
  void WriteSeparator() override { F.Put(";\n"); }
  void WriteLastEnd() override { F.Put(";\n"); }
  void WriteFooter() override {}
};

// Each parent vector ends its own line.
class TFreqparsWriter : public TTreeWriter {
 public:
  using TTreeWriter::TTreeWriter;
  void WriteHeader(const TLeafSelection&, const TLabelTable&) override {}
  void WriteTree(TTree& tree, const TLabelTable&) override {
    ++TreeNumber;
    tree.WriteParentVector(F);
  }
  void WriteSeparator() override {}
  void WriteLastEnd() override {}
  void WriteFooter() override {}
};

std::unique_ptr<TTreeWriter> MakeWriter(int format, TTextSink& sink, const std::string& notes) {
  switch (format) {
    case exNexus:
      return std::make_unique<TNexusWriter>(sink, notes);
    case exTreesBlock:
      return std::make_unique<TTreesBlockWriter>(sink, false);
    case exTreesBlockTranslate:
      return std::make_unique<TTreesBlockWriter>(sink, true);
    case exHennig86:
      return std::make_unique<THennigWriter>(sink);
    case exPhylip:
      return std::make_unique<TPhylipWriter>(sink);
    case exFreqpars:
      return std::make_unique<TFreqparsWriter>(sink);
    default:
      return nullptr;
  }
}

bool IsExportFormat(int format) {
  switch (format) {
    case exNexus:
    case exTreesBlock:
    case exTreesBlockTranslate:
    case exHennig86:
    case exPhylip:
    case exFreqpars:
      return true;
    default:
      return false;
  }
}

bool Fail(int code) {
  SetErrorCode(code);
  return false;
}

// The export once its file is open: 0, or the code that stopped it.
int WriteExport(TTreeWriter& writer, TProfile& profile) {
  writer.WriteHeader(profile.Selection, profile.Labels);
  TTree tree;
  const int last = profile.ActiveCount();
  int j = 0;
  for (int i = 1; i <= profile.TreeCount(); ++i) {
    ProgressNumber(piTreeNumber, i);
    if (CheckCancel()) return kErrUserInterrupt;
    if (!profile.Trees.IsActive(i)) continue;
    ++j;
    if (!profile.GetTree(i, tree, true)) return kErrNoMemory;
    tree.SetName(profile.Trees.Name(i));
    writer.WriteTree(tree, profile.Labels);
    if (j != last) writer.WriteSeparator();
  }
  writer.WriteLastEnd();
  writer.WriteFooter();
  return kErrNone;
}

}  // namespace

bool SaveNexus(TTreeFile& document) {
  try {
    TSafeFile file(document.FileName);
    int code = file.Open();
    if (code == kErrNone) code = WriteDocument(file.Sink(), document) ? kErrNone : kErrNoMemory;
    if (code == kErrNone) code = file.Commit();
    if (code != kErrNone) {
      document.Error = static_cast<int16_t>(code);
      return Fail(code);
    }
  } catch (const std::bad_alloc&) {
    document.Error = kErrNoMemory;
    return Fail(kErrNoMemory);
  }
  document.SetFlags(dfWriteNexus, false);
  return true;
}

bool ExportTrees(const std::string& fileName, const std::string* notes, int format, TProfile& profile) {
  if (!IsExportFormat(format)) {
    profile.Error = kErrOutOfRange;
    return Fail(kErrOutOfRange);
  }
  int code = kErrNone;
  try {
    TSafeFile file(fileName);
    code = file.Open();
    if (code == kErrNone) {
      std::unique_ptr<TTreeWriter> writer = MakeWriter(format, file.Sink(), notes != nullptr ? *notes : profile.Notes);
      code = WriteExport(*writer, profile);
    }
    if (code == kErrNone) code = file.Commit();
  } catch (const std::bad_alloc&) {
    code = kErrNoMemory;
  }
  if (code == kErrNone) return true;
  profile.Error = static_cast<int16_t>(code);
  return Fail(code);
}

struct TNexusTreeFile::TState {
  TSafeFile File;
  std::unique_ptr<TTreeWriter> Writer;
  const TLabelTable* Labels = nullptr;
  explicit TState(const std::string& fileName) : File(fileName) {}
};

TNexusTreeFile::TNexusTreeFile(std::string fileName) : file_name_(std::move(fileName)) {}

TNexusTreeFile::~TNexusTreeFile() = default;

int TNexusTreeFile::Open(const TProfile& profile) {
  state_ = std::make_unique<TState>(file_name_);
  const int code = state_->File.Open();
  if (code != kErrNone) {
    state_.reset();
    return code;
  }
  state_->Writer = MakeWriter(exNexus, state_->File.Sink(), "");
  state_->Labels = &profile.Labels;
  state_->Writer->WriteHeader(profile.Selection, profile.Labels);
  return kErrNone;
}

// The separator and the last end of a NEXUS file are the same, so every tree can end with it
// without knowing whether another follows.
void TNexusTreeFile::Append(TTree& tree) {
  state_->Writer->WriteTree(tree, *state_->Labels);
  state_->Writer->WriteLastEnd();
}

int TNexusTreeFile::Close() {
  if (state_ == nullptr) return kErrDiskWrite;
  state_->Writer->WriteFooter();
  const int code = state_->File.Commit();
  state_.reset();
  return code;
}
