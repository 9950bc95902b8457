#include "files/nexus_reader.h"

#include <cmath>
#include <cstddef>
#include <filesystem>
#include <new>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>

#include "files/generation_command.h"
#include "files/nexus_input.h"
#include "files/nexus_parser.h"
#include "files/tree_file.h"
#include "files/tree_parser.h"
#include "files/tree_reading.h"
#include "output/error_info.h"
#include "output/progress.h"
#include "output/text_case.h"
#include "output/text_sink.h"

namespace {

constexpr int kMaxDistributionBlocks = 10;

std::string_view BlockName(int16_t block) {
  switch (block) {
    case blkTrees: return "TREES";
    case blkDistribution: return "DISTRIBUTION";
    case blkTaxa: return "TAXA";
    case blkNotes: return "NOTES";
    case blkData: return "DATA";
    case blkAssumptions: return "ASSUMPTIONS";
    case blkCharacters: return "CHARACTERS";
    case blkCodons: return "CODONS";
    case blkMacClade: return "MACCLADE";
    case blkPaup: return "PAUP";
    default: return "";
  }
}

bool IsSkippedBlock(int16_t block) { return block >= blkNotes && block <= blkPaup; }

// Titles keep their first 128 bytes, never cut inside a UTF-8 character.
std::string CutTitle(std::string title) {
  if (title.size() <= TProfile::kMaxTitle) return title;
  std::size_t n = TProfile::kMaxTitle;
  while (n > 0 && (static_cast<unsigned char>(title[n]) & 0xC0) == 0x80) --n;
  title.resize(n);
  return title;
}

// The file an IMPORT command names: as written, relative to the NEXUS file's folder, and when no
// file of that exact name exists, the one whose name differs only in ASCII case. Empty when
// there is none.
std::string ResolveImportPath(const std::string& nexusFile, const std::string& name) {
  namespace fs = std::filesystem;
  std::error_code ec;
  fs::path path(name);
  if (path.is_relative()) path = fs::path(nexusFile).parent_path() / path;
  if (fs::is_regular_file(path, ec)) return path.string();
  fs::path folder = path.parent_path();
  if (folder.empty()) folder = ".";
  const std::string wanted = path.filename().string();
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    if (SameIgnoringAsciiCase(it->path().filename().string(), wanted) && it->is_regular_file(ec)) {
      return it->path().string();
    }
  }
  return {};
}

class TNexusReader {
 public:
  TNexusReader(TTreeFile& document, TNexusInput& input, const TTreeReadOptions& options)
      : document_(document), parser_(input), options_(options) {}

  void Run();

 private:
  bool Fail(int16_t code) {
    parser_.SetError(code);
    parser_.Done();
    return false;
  }
  // Fails with the block's name as the token (ReadBegin has read past it).
  bool FailBlock(int16_t code) {
    Fail(code);
    ErrorInfo().Token = BlockName(parser_.Block());
    return false;
  }
  bool Ok() {
    if (parser_.Error() == 0) return true;
    parser_.Done();
    return false;
  }
  TNexusLexer& Lexer() { return parser_.Lexer(); }

  bool ReadTaxaBlock();
  bool ReadTreesBlock();
  bool ReadTreesAfterBlock(int16_t command);
  bool ReadDistributionBlock(int number);
  bool ReadDistribution(TProfile& profile, int number);
  bool ReadTaxLabels(TProfile& profile);
  bool ReadTranslate(TProfile& profile);
  bool ReadImport(TProfile& profile);
  bool ReadRange(TProfile& profile, const TProfile& main);
  // `= n ;` for a count of labels: 52 outside 0..100.
  bool ReadCount(int16_t& count);
  bool ReadDistributionBlocks();
  // ReadBegin, passing over every block the reader does not read (`skipped` set when it did).
  bool ReadBeginSkipping(bool* skipped = nullptr);
  void ChooseShownProfile();

  TTreeFile& document_;
  TNexusParser parser_;
  TTreeReadOptions options_;
  // Output comments read outside DISTRIBUTION blocks before the TREES block: the main profile's.
  std::string main_notes_;
  // The last ReadBeginSkipping met the end of the file where a block could begin.
  bool ended_between_blocks_ = false;
};

// Blocks other than TAXA, TREES and DISTRIBUTION are skipped wherever they stand, known or not
// (SETS, MRBAYES, FIGTREE, PAUP, ...): only the blocks the program reads are read.
void TNexusReader::Run() {
  if (!parser_.CheckHeader()) {
    Fail(kErrNotNexus);
    return;
  }
  if (!ReadBeginSkipping()) return;
  switch (parser_.Block()) {
    case blkTaxa:
      if (!ReadTaxaBlock()) return;
      break;
    case blkTrees:
      if (ReadTreesBlock()) ChooseShownProfile();
      return;
    default:
      FailBlock(kErrUnknownBlock);  // DISTRIBUTION may not come first
      return;
  }
  // A TAXA block after a skipped block is skipped in turn.
  for (bool skipped = false;;) {
    if (!ReadBeginSkipping(&skipped)) return;
    switch (parser_.Block()) {
      case blkTrees:
        if (ReadTreesBlock()) ChooseShownProfile();
        return;
      case blkDistribution:
        if (ReadDistributionBlocks()) ChooseShownProfile();
        return;
      default:
        if (!skipped) {
          FailBlock(kErrSecondTaxa);
          return;
        }
        ProgressText(piBlock, "[TAXA]");
        parser_.SkipBlock();
        if (!Ok()) return;
    }
  }
}

bool TNexusReader::ReadBeginSkipping(bool* skipped) {
  ended_between_blocks_ = false;
  for (;;) {
    parser_.ReadBegin();
    ended_between_blocks_ = parser_.Error() == kErrUnexpectedEof && Lexer().Kind() == tkEndOfFile;
    if (parser_.Error() == kErrUnknownBlock) {
      ProgressText(piBlock, JoinText("[", AsciiUpper(Lexer().TokenView()), "]"));
      parser_.SetError(kErrNone);
    } else if (!Ok()) {
      return false;
    } else if (IsSkippedBlock(parser_.Block())) {
      ProgressText(piBlock, JoinText("[", BlockName(parser_.Block()), "]"));
    } else {
      return true;
    }
    if (skipped != nullptr) *skipped = true;
    parser_.SkipBlock();
    if (!Ok()) return false;
  }
}

// Only the end of the file after a DISTRIBUTION block (and blocks skipped after it) ends a file
// without TREES.
bool TNexusReader::ReadDistributionBlocks() {
  for (int number = 1;; ++number) {
    if (number > kMaxDistributionBlocks) return FailBlock(kErrTooManyDistributions);
    if (!ReadDistributionBlock(number)) return false;
    if (!ReadBeginSkipping()) {
      if (!ended_between_blocks_) return false;
      ResetErrorInfo();
      return true;
    }
    if (parser_.Block() == blkTrees) return ReadTreesBlock();
    if (parser_.Block() != blkDistribution) return FailBlock(kErrSecondTaxa);
  }
}

void TNexusReader::ChooseShownProfile() {
  const int shown = document_.Main() != nullptr && document_.Main()->TreeCount() > 0 ? 0
                    : document_.Profile(1) != nullptr                                 ? 1
                                                                                      : 0;
  document_.CurrentIndex = static_cast<int16_t>(shown);
  document_.ShownIndex = static_cast<uint8_t>(shown);
}

bool TNexusReader::ReadCount(int16_t& count) {
  const double n = parser_.ReadEqualsNumber();
  if (!Ok()) return false;
  if (n >= TLabelTable::kMaxLabels + 1) return Fail(kErrTooManyTaxa);
  if (!(n >= 0)) return Fail(kErrOutOfRange);
  count = static_cast<int16_t>(std::trunc(n));
  Lexer().NextNonBlank();
  if (Lexer().Kind() != tkSemicolon) return Fail(kErrExpectingSemicolon);
  return true;
}

bool TNexusReader::ReadTaxaBlock() {
  ProgressText(piBlock, "TAXA");
  TProfile* profile = document_.AddProfile();
  if (profile == nullptr) return Fail(kErrNoMemory);
  profile->SetFlags(pfMain, true);
  document_.SetFlags(dfMainProfile, true);
  for (;;) {
    parser_.ReadCommand();
    if (!Ok()) return false;
    switch (parser_.Command()) {
      case cmdTitle: {
        // Mesquite writes `TITLE name;` without the `=`.
        Lexer().NextNonBlank();
        if (Lexer().Kind() == tkEquals) Lexer().NextNonBlank();
        if (Lexer().Kind() != tkWord && Lexer().Kind() != tkNumber) return Fail(kErrExpectingQuoted);
        std::string title = Lexer().TokenText();
        Lexer().NextNonBlank();
        if (Lexer().Kind() != tkSemicolon) return Fail(kErrExpectingSemicolon);
        profile->Title = CutTitle(std::move(title));
        break;
      }
      case cmdDimensions:
        parser_.ReadCommand();
        if (!Ok()) return false;
        if (parser_.Command() == cmdNTax) {
          if (!ReadCount(profile->LeafCount)) return false;
          // After TAXLABELS the count must still be the number of labels.
          if (profile->Labels.HasLabels() && profile->LeafCount < profile->Labels.LabelCount)
            return Fail(kErrFewerLabelsThanNTax);
          if (profile->Labels.HasLabels() && profile->LeafCount > profile->Labels.LabelCount)
            return Fail(kErrMoreLabelsThanNTax);
          profile->Selection.Init(profile->LeafCount);
        }
        break;
      case cmdTaxLabels:
        // A second list would number its labels from 1 again over the first one's.
        if (profile->Labels.HasLabels()) return Fail(kErrUsedTwice);
        if (!ReadTaxLabels(*profile)) return false;
        break;
      case cmdLink:
      case cmdBlockId:
        parser_.SkipToSemicolon();
        if (!Ok()) return false;
        break;
      case cmdEnd:
        return true;
      default:
        return Fail(kErrCommandMisused);
    }
  }
}

bool TNexusReader::ReadTaxLabels(TProfile& profile) {
  int count = 0;
  for (;;) {
    Lexer().NextNonBlank();
    Lexer().JoinWord();
    const TTokenKind kind = Lexer().Kind();
    if (kind == tkSemicolon) break;
    if (kind != tkWord && kind != tkNumber) return Fail(kErrSyntax);
    if (count >= profile.LeafCount) return Fail(kErrFewerLabelsThanNTax);
    const int r = profile.Labels.AddLabel(Lexer().TokenView(), count + 1);
    if (r == -1) return Fail(kErrLabelHashOverflow);
    if (r == -2) return Fail(kErrNoMemory);
    if (r != 0) return Fail(kErrDuplicateLabel);
    ++count;
  }
  if (count < profile.LeafCount) return Fail(kErrMoreLabelsThanNTax);
  profile.Labels.SetHasLabels();
  return true;
}

bool TNexusReader::ReadTreesBlock() {
  document_.SetFlags(dfTreesBlock | dfMainProfile, true);
  TProfile* profile = document_.Main();
  if (profile == nullptr) {
    profile = document_.AddProfile();
    if (profile == nullptr) return Fail(kErrNoMemory);
    profile->SetFlags(pfMain, true);
  }
  document_.CurrentIndex = 0;
  profile->SetFlags(pfHasTrees, true);
  ProgressText(piBlock, "TREES");
  for (;;) {
    parser_.ReadCommand();
    if (!Ok()) return false;
    const int16_t command = parser_.Command();
    switch (command) {
      case cmdTranslate:
        if (!ReadTranslate(*profile)) return false;
        break;
      case cmdImport:
        if (!ReadImport(*profile)) return false;
        break;
      case cmdTitle:
      case cmdLink:
      case cmdBlockId:
        parser_.SkipToSemicolon();
        if (!Ok()) return false;
        break;
      case cmdUTree:
        profile->SetFlags(pfRooted, false);
        return ReadTreesAfterBlock(command);
      case cmdTree:
      case cmdEnd:
      case cmdRandom:
      case cmdAll:
        return ReadTreesAfterBlock(command);
      default:
        return Fail(kErrCommandMisused);
    }
  }
}

bool TNexusReader::ReadTreesAfterBlock(int16_t command) {
  TProfile& profile = *document_.Main();
  if (profile.FileType == ftHennig86) profile.SetFlags(pfRooted, false);
  profile.Notes = std::move(main_notes_) + Lexer().TakeOutputComments();
  if (command == cmdRandom || command == cmdAll) {
    profile.Generation = TGeneration{};
    profile.Generation.LeafTotal = profile.LeafCount;
    if (command == cmdRandom) {
      ParseRandomCommand(parser_, document_);
    } else {
      ParseAllCommand(parser_, document_);
    }
    if (!Ok()) return false;
    // Generation leaves only its code (56, 99, 1); the place is the command's end, as for every
    // other error in the file.
    return !HasError() || Fail(ErrorInfo().Code);
  }
  return ReadTrees(document_, &parser_, options_);
}

// Without a TAXA block (MrBayes .t and .con.tre files, and our own TREES block exports) the table's
// labels are the taxa, numbered as its pairs.
bool TNexusReader::ReadTranslate(TProfile& profile) {
  TLabelTable& labels = profile.Labels;
  // A second table would number its keys from 1 again over the first one's.
  if (labels.HasTranslation != 0) return Fail(kErrUsedTwice);
  const bool defines = !labels.HasLabels();
  int pairs = 0;
  for (;;) {
    const std::string key = parser_.ReadName();
    if (!Ok()) return false;
    ++pairs;
    if (pairs > TLabelTable::kMaxLabels) return Fail(kErrTooManyLeaves);
    const int r = labels.AddToken(key, pairs);
    if (r == -1) return Fail(kErrLabelHashOverflow);
    if (r == -2) return Fail(kErrNoMemory);
    if (r != 0) return Fail(kErrDuplicateLabel);
    const std::string label = parser_.ReadName();
    if (!Ok()) return false;
    if (defines) {
      const int added = labels.AddLabel(label, pairs);
      if (added == -1) return Fail(kErrLabelHashOverflow);
      if (added == -2) return Fail(kErrNoMemory);
      if (added != 0) return Fail(kErrDuplicateLabel);
    }
    // `1 A_b` translates to the label `'A b'`.
    const int leaf = LeafOfWord(labels, label);
    if (leaf == 0 || labels.MapToken(pairs, labels.LabelText(leaf)) == 0) return Fail(kErrUnknownLabel);
    Lexer().NextNonBlank();
    if (Lexer().Kind() == tkSemicolon) break;
    const bool more = defines ? pairs < TLabelTable::kMaxLabels : pairs < profile.LeafCount;
    if (Lexer().Kind() != tkComma) return Fail(more ? kErrExpectingComma : kErrExpectingSemicolon);
  }
  if (defines) {
    profile.LeafCount = static_cast<int16_t>(pairs);
    labels.SetHasLabels();
  }
  if (pairs != profile.LeafCount) return Fail(kErrTranslation);
  labels.SetHasTranslation();
  return true;
}

// IMPORT [FILETYPE = type] FILE = name ;
bool TNexusReader::ReadImport(TProfile& profile) {
  parser_.ReadCommand();
  if (!Ok()) return false;
  int16_t type = ftNexus;
  if (parser_.Command() == cmdFileType) {
    const std::string word = parser_.ReadEqualsWordOpen();
    if (!Ok()) return false;
    if (word == "NEXUS") {
      type = ftNexus;
    } else if (word == "HENNIG86") {
      type = ftHennig86;
    } else if (word == "PHYLIP") {
      type = ftPhylip;
    } else if (word == "TREVISK") {
      type = ftTrevisk;
    } else if (word == "CONTREE") {
      type = ftContree;
    } else {
      return Fail(kErrUnknownFileFormat);
    }
    parser_.ReadCommand();
    if (!Ok()) return false;
    if (parser_.Command() != cmdFile) return Fail(kErrCommandMisused);
  } else if (parser_.Command() != cmdFile) {
    return Fail(kErrUnknownCommand);
  }
  Lexer().NextNonBlank();
  if (Lexer().Kind() != tkEquals) return Fail(kErrExpectingEquals);
  Lexer().NextNonBlank();
  if (Lexer().Kind() != tkWord && Lexer().Kind() != tkNumber) return Fail(kErrExpectingQuoted);
  const std::string path = ResolveImportPath(document_.FileName, Lexer().TokenText());
  if (path.empty()) return Fail(kErrFileNotFound);
  Lexer().NextNonBlank();
  if (Lexer().Kind() != tkSemicolon) return Fail(kErrExpectingSemicolon);
  profile.FileType = type;
  profile.ImportFile = path;
  profile.SetFlags(pfImported, true);
  return true;
}

// The output comments inside a DISTRIBUTION block, up to its END, are that block's notes, as Save
// writes them there.
bool TNexusReader::ReadDistributionBlock(int number) {
  ProgressText(piBlock, "DISTRIBUTION");
  main_notes_ += Lexer().TakeOutputComments();
  document_.SetFlags(dfDistribution, true);
  TProfile* profile = document_.AddProfile();
  if (profile == nullptr) return Fail(kErrNoMemory);
  profile->SetFlags(pfDistribution, true);
  if (ReadDistribution(*profile, number)) return true;
  document_.RemoveLastProfile();
  return false;
}

bool TNexusReader::ReadDistribution(TProfile& profile, int number) {
  parser_.ReadCommand();
  if (!Ok()) return false;
  if (parser_.Command() == cmdTitle) {
    std::string title = parser_.ReadEqualsWord(false);
    if (!Ok()) return false;
    profile.Title = CutTitle(std::move(title));
    parser_.ReadCommand();
    if (!Ok()) return false;
  } else {
    profile.Title = "BLOCK " + std::to_string(number);
  }
  if (parser_.Command() != cmdNTax) return Fail(kErrCommandMisused);
  if (!ReadCount(profile.LeafCount)) return false;
  parser_.ReadCommand();
  if (!Ok()) return false;
  if (parser_.Command() != cmdRange) return Fail(kErrCommandMisused);
  if (!ReadRange(profile, *document_.Main())) return false;
  // The command that opens the first tree; which one it is does not matter here.
  parser_.ReadCommand();
  if (!Ok()) return false;
  const bool read = ReadTrees(document_, &parser_, options_);
  profile.Notes = Lexer().TakeOutputComments();
  return read;
}

// RANGE assoc : host host ... , assoc : host ... ;  The last associate's range may be empty and
// fewer than NTAX associates may be given.
bool TNexusReader::ReadRange(TProfile& profile, const TProfile& main) {
  for (int i = 1;; ++i) {
    const std::string name = parser_.ReadName();
    if (!Ok()) return false;
    if (i > profile.LeafCount) return Fail(kErrSyntax);
    const int r = profile.Labels.AddLabel(name, i);
    if (r == -1) return Fail(kErrLabelHashOverflow);
    if (r == -2) return Fail(kErrNoMemory);
    if (r != 0) return Fail(kErrDuplicateLabel);
    Lexer().NextNonBlank();
    if (Lexer().Kind() != tkColon) return Fail(kErrExpectingColon);
    TLeafSet& range = profile.Ranges[static_cast<std::size_t>(i)];
    range.Clear();
    for (;;) {
      Lexer().NextNonBlank();
      const TTokenKind kind = Lexer().Kind();
      if (kind == tkWord) {
        const int host = main.Labels.FindLabel(Lexer().TokenView());
        if (host == 0) return Fail(kErrUnknownLabel);
        range.Include(host);
      } else if (kind == tkNumber) {
        int host = 0;
        if (!ParseWholeNumber(Lexer().TokenView(), host)) return Fail(kErrNumericFormat);
        if (host < 1 || host > main.LeafCount) return Fail(kErrOutOfRange);
        range.Include(host);
      } else if (kind == tkComma) {
        if (range.IsEmpty()) return Fail(kErrMissingRange);
        break;
      } else if (kind == tkSemicolon) {
        profile.Labels.SetHasLabels();
        // Fewer associates than NTAX are accepted; the block has the associates it names, so
        // that a saved block lists no associate without a label.
        profile.LeafCount = static_cast<int16_t>(i);
        return true;
      } else {
        return Fail(kErrSyntax);
      }
    }
  }
}

void ReadDocument(TTreeFile& document, TNexusInput& input, const TTreeReadOptions& options) {
  ProgressText(piStatus, "Reading");
  ProgressText(piFileName, document.FileName);
  try {
    TNexusReader reader(document, input, options);
    reader.Run();
    RefuseNul(input);
  } catch (const std::bad_alloc&) {
    SetErrorCode(kErrNoMemory);
  }
  document.Error = ErrorInfo().Code;
  input.Close();
}

}  // namespace

void ReadFile(TTreeFile& document, const std::string& fileName, const TTreeReadOptions& options) {
  ResetErrorInfo();
  document.FileName = fileName;
  TNexusInput input;
  int code = CheckTextFile(fileName);
  if (code == kErrNone && !input.Open(fileName)) code = kErrFileNotFound;
  if (code != kErrNone) {
    SetErrorPosition(code, fileName, 0, 0, 0, 0);
    document.Error = static_cast<int16_t>(code);
    return;
  }
  ReadDocument(document, input, options);
}

void ReadNexusText(TTreeFile& document, std::string_view text, const std::string& fileName,
                   const TTreeReadOptions& options) {
  ResetErrorInfo();
  document.FileName = fileName;
  TNexusInput input(text);
  ReadDocument(document, input, options);
}
