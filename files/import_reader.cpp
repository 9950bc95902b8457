#include "files/import_reader.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "files/keywords.h"
#include "files/nexus_lexer.h"
#include "files/nexus_parser.h"
#include "files/tree_parser.h"
#include "output/error_info.h"
#include "profile/profile.h"

namespace {

// After a token the input stands on the byte that follows it or, when the token ended at a line
// feed, on the first byte of the next line (column 1); only in the first case is there a rest of
// the line to pass over.
void SkipRestOfLine(TNexusInput& input) {
  if (input.Column() != 1) input.SkipLine();
}

bool ReadCount(TNexusLexer& lexer, int low, int high, int& value) {
  lexer.NextNonBlank();
  return lexer.Kind() == tkNumber && ParseWholeNumber(lexer.TokenView(), value) && value >= low && value <= high;
}

bool IsName(const TNexusLexer& lexer) { return lexer.Kind() == tkWord || lexer.Kind() == tkNumber; }

// The NEXUS reader's code for a token that is not what a preamble expects.
int16_t TokenError(const TNexusLexer& lexer) {
  return lexer.Kind() == tkEndOfFile ? int16_t{kErrUnexpectedEof} : int16_t{kErrSyntax};
}

// The code of a count read by ReadCount that failed: no number, a count of more than 100 leaves,
// or another number out of range.
int16_t CountError(const TNexusLexer& lexer, bool leaves) {
  if (lexer.Kind() != tkNumber) return lexer.Kind() == tkEndOfFile ? int16_t{kErrUnexpectedEof} : int16_t{kErrExpectingNumber};
  int value = 0;
  if (!ParseWholeNumber(lexer.TokenView(), value)) return kErrNumericFormat;
  return leaves && value > TLabelTable::kMaxLabels ? int16_t{kErrTooManyTaxa} : int16_t{kErrOutOfRange};
}

// The code of a label that AddLabel refused.
int16_t LabelError(int added) {
  return added == -2 ? int16_t{kErrNoMemory} : added == -1 ? int16_t{kErrLabelHashOverflow} : int16_t{kErrDuplicateLabel};
}

// A NEXUS file whose first block is TREES; its TRANSLATE command may define the labels.
class TNexusImportReader : public TImportReader {
 public:
  TNexusImportReader() : parser_(Input) {}

  bool CheckFormat() override {
    parser_.Init(Input);
    return parser_.CheckHeader();
  }

  // The first TREES block, whatever blocks stand before it.
  int16_t ReadPreamble(TProfile& profile) override {
    for (;;) {
      parser_.ReadBegin();
      if (parser_.Error() == kErrUnexpectedEof && parser_.Lexer().Kind() == tkEndOfFile) return kErrNoTreesBlock;
      if (parser_.Error() == kErrUnknownBlock) parser_.SetError(kErrNone);
      else if (parser_.Error() != 0) return parser_.Error();
      else if (parser_.Block() == blkTrees) break;
      parser_.SkipBlock();
      if (parser_.Error() != 0) return parser_.Error();
    }
    for (;;) {
      parser_.ReadCommand();
      if (parser_.Error() != 0) return parser_.Error();
      const int16_t command = parser_.Command();
      if (command == cmdTranslate) {
        if (!ReadTranslate(profile)) return kErrImportTranslation;
      } else if (command == cmdTree || command == cmdUTree) {
        if (command == cmdUTree) profile.SetFlags(pfRooted, false);
        break;
      } else if (command == cmdTitle || command == cmdLink || command == cmdBlockId) {
        parser_.SkipToSemicolon();
        if (parser_.Error() != 0) return parser_.Error();
      } else {
        return kErrCommandMisused;
      }
    }
    Notes = parser_.Lexer().TakeOutputComments();
    return 0;
  }

  TNexusLexer& TreeLexer() override { return parser_.Lexer(); }

  bool HasMoreTrees() override {
    parser_.ReadCommand();
    Error = parser_.Error();
    TreeCommand = parser_.Command();
    if (Error != 0) return false;
    if (TreeCommand == cmdTree || TreeCommand == cmdUTree) return true;
    if (TreeCommand != cmdEnd) Error = kErrCommandMisused;
    return false;
  }

 private:
  // As in the file's own TREES block, but a label not yet known is added under the pair's number
  // while the profile has no labels, and a table without NTAX takes its size from the pairs.
  // A profile that has a translation already (from the TREES block that names this file) takes
  // no second one: its keys would be numbered from 1 again over the first table's.
  bool ReadTranslate(TProfile& profile) {
    TLabelTable& labels = profile.Labels;
    if (labels.HasTranslation != 0) return false;
    const bool defined = labels.HasLabels();
    int pairs = 0;
    for (;;) {
      const std::string key = parser_.ReadName();
      if (parser_.Error() != 0) return false;
      ++pairs;
      if (labels.AddToken(key, pairs) != 0) return false;
      const std::string label = parser_.ReadName();
      if (parser_.Error() != 0) return false;
      if (labels.FindLabel(label) == 0 && (defined || labels.AddLabel(label, pairs) != 0)) return false;
      if (labels.MapToken(pairs, label) == 0) return false;
      parser_.Lexer().NextNonBlank();
      if (parser_.Lexer().Kind() == tkSemicolon) break;
      if (parser_.Lexer().Kind() != tkComma) return false;
    }
    if (profile.LeafCount == 0) profile.LeafCount = static_cast<int16_t>(pairs);
    if (pairs != profile.LeafCount) return false;
    labels.SetHasTranslation();
    labels.SetHasLabels();
    return true;
  }

  TNexusParser parser_;
};

// The formats read with a plain lexer.
class TLexerImportReader : public TImportReader {
 public:
  TLexerImportReader() : lexer_(Input) {}
  TNexusLexer& TreeLexer() override { return lexer_; }

 protected:
  TNexusLexer lexer_;
};

class TPhylipImportReader : public TLexerImportReader {
 public:
  bool CheckFormat() override {
    lexer_.Init(Input);
    return true;
  }
  int16_t ReadPreamble(TProfile&) override { return 0; }
};

// Hennig86: `xread` with a data matrix whose taxon names become the labels (numbered from 0 in
// the trees), or `tread` alone.
class THennigImportReader : public TLexerImportReader {
 public:
  bool CheckFormat() override {
    lexer_.Init(Input);
    lexer_.NextToken();
    if (lexer_.Kind() != tkWord) return false;
    keyword_ = lexer_.TokenTextUpper();
    return keyword_ == "XREAD" || keyword_ == "TREAD";
  }

  int16_t ReadPreamble(TProfile& profile) override {
    TLabelTable& labels = profile.Labels;
    if (keyword_ == "XREAD") {
      if (const int16_t code = ReadMatrix(profile); code != 0) return code;
    } else if (labels.HasLabels()) {
      for (int i = 1; i <= labels.LabelCount; ++i) {
        if (labels.AddToken(std::to_string(i - 1), i) != 0 || labels.MapToken(i, labels.LabelText(i)) == 0) {
          return kErrTranslation;
        }
      }
      labels.SetHasTranslation();
    }
    // The comment after `tread` becomes the notes; a tree that follows directly is kept.
    lexer_.NextNonBlank();
    if (lexer_.Kind() == tkWord) {
      Notes = lexer_.TokenText();
    } else {
      TokenPending = true;
    }
    return 0;
  }

 private:
  // 0, or the code of what failed.
  int16_t ReadMatrix(TProfile& profile) {
    TLabelTable& labels = profile.Labels;
    lexer_.NextNonBlank();
    int characters = 0;
    int taxa = 0;
    const bool titled = lexer_.Kind() == tkWord;
    if (!titled && !(lexer_.Kind() == tkNumber && ParseWholeNumber(lexer_.TokenView(), characters))) {
      return CountError(lexer_, false);
    }
    if (titled && !ReadCount(lexer_, 0, INT32_MAX, characters)) return CountError(lexer_, false);
    if (characters < 0) return kErrOutOfRange;
    if (!ReadCount(lexer_, 1, TLabelTable::kMaxLabels, taxa)) return CountError(lexer_, true);
    profile.LeafCount = static_cast<int16_t>(taxa);
    for (int i = 1; i <= taxa; ++i) {
      lexer_.NextNonBlank();
      if (!IsName(lexer_)) return TokenError(lexer_);
      const std::string label = lexer_.TokenText();
      if (const int added = labels.AddLabel(label, i); added != 0) return LabelError(added);
      if (labels.AddToken(std::to_string(i - 1), i) != 0 || labels.MapToken(i, label) == 0) return kErrTranslation;
      if (!SkipCharacters(characters)) return kErrUnexpectedEof;
    }
    labels.SetHasLabels();
    labels.SetHasTranslation();
    for (;;) {
      lexer_.NextToken();
      if (lexer_.Kind() == tkEndOfFile || lexer_.Kind() == tkBroken) return TokenError(lexer_);
      if (lexer_.Kind() != tkWord) continue;
      if (lexer_.TokenTextUpper() == "TREAD") return 0;
      do {
        lexer_.NextToken();
        if (lexer_.Kind() == tkEndOfFile || lexer_.Kind() == tkBroken) return TokenError(lexer_);
      } while (lexer_.Kind() != tkSemicolon);
    }
  }

  // Only digits, `-` and `?` count as data characters.
  bool SkipCharacters(int count) {
    uint8_t c = lexer_.Ch();
    if (c == ' ') c = lexer_.SkipBlanksAndComments();
    for (int counted = 0; counted < count;) {
      if (c == TNexusLexer::kCtrlZ) return false;
      if ((c >= '0' && c <= '9') || c == '-' || c == '?') ++counted;
      c = lexer_.Advance();
    }
    return true;
  }

  std::string keyword_;
};

// CONTREE: a title line, then `n taxa LABELS`, the n labels, and the trees.
class TContreeImportReader : public TLexerImportReader {
 public:
  bool CheckFormat() override {
    lexer_.Init(Input);
    Input.SkipLine();
    if (Input.AtEnd()) return false;
    lexer_.NextNonBlank();
    if (lexer_.Kind() != tkNumber || !ParseWholeNumber(lexer_.TokenView(), count_)) return false;
    lexer_.NextNonBlank();
    if (lexer_.Kind() != tkWord || lexer_.TokenView() != "taxa") return false;
    lexer_.NextNonBlank();
    if (lexer_.Kind() != tkWord || lexer_.TokenView() != "LABELS") return false;
    SkipRestOfLine(Input);
    return !Input.AtEnd();
  }

  int16_t ReadPreamble(TProfile& profile) override {
    if (count_ > TLabelTable::kMaxLabels) return kErrTooManyTaxa;
    if (count_ < 1) return kErrOutOfRange;
    profile.LeafCount = static_cast<int16_t>(count_);
    for (int i = 1; i <= count_; ++i) {
      lexer_.NextNonBlank();
      if (lexer_.Kind() != tkWord) return TokenError(lexer_);
      if (const int added = profile.Labels.AddLabel(lexer_.TokenView(), i); added != 0) return LabelError(added);
    }
    profile.Labels.SetHasLabels();
    return 0;
  }

 private:
  int count_ = 0;
};

// The older own format: comment lines beginning with C, a line with the numbers of trees and
// leaves, one label a line, then the trees.
class TOldImportReader : public TLexerImportReader {
 public:
  bool CheckFormat() override {
    lexer_.Init(Input);
    lexer_.NextToken();
    blank_first_ = lexer_.Kind() == tkSpace;
    return blank_first_ || (lexer_.Kind() == tkWord && lexer_.TokenView() == "C");
  }

  int16_t ReadPreamble(TProfile& profile) override {
    if (!blank_first_) {
      SkipRestOfLine(Input);
      for (;;) {
        const uint8_t c = Input.CurrentChar();
        if (c == 0) return kErrUnexpectedEof;
        if (c == ' ' || (c >= '0' && c <= '9')) break;
        Input.SkipLine();
      }
    }
    int trees = 0;
    int leaves = 0;
    if (!ReadCount(lexer_, 1, TTreeList::kMaxTrees, trees)) return CountError(lexer_, false);
    if (!ReadCount(lexer_, 1, TLabelTable::kMaxLabels, leaves)) return CountError(lexer_, true);
    SkipRestOfLine(Input);
    for (int i = 1; i <= leaves; ++i) {
      lexer_.NextNonBlank();
      if (!IsName(lexer_)) return TokenError(lexer_);
      if (const int added = profile.Labels.AddLabel(lexer_.TokenView(), i); added != 0) return LabelError(added);
      SkipRestOfLine(Input);
    }
    profile.Labels.SetHasLabels();
    profile.LeafCount = static_cast<int16_t>(leaves);
    TreeTotal = trees;
    return 0;
  }

 private:
  bool blank_first_ = false;
};

}  // namespace

std::unique_ptr<TImportReader> MakeImportReader(int fileType) {
  switch (fileType) {
    case ftNexus:
      return std::make_unique<TNexusImportReader>();
    case ftHennig86:
      return std::make_unique<THennigImportReader>();
    case ftPhylip:
      return std::make_unique<TPhylipImportReader>();
    case ftTrevisk:
      return std::make_unique<TOldImportReader>();
    case ftContree:
      return std::make_unique<TContreeImportReader>();
    default:
      return nullptr;
  }
}
