#include "files/tree_reading.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include "files/import_reader.h"
#include "files/keywords.h"
#include "files/nexus_input.h"
#include "files/nexus_lexer.h"
#include "files/nexus_parser.h"
#include "files/tree_file.h"
#include "files/tree_parser.h"
#include "output/error_info.h"
#include "output/progress.h"
#include "profile/profile.h"

namespace {

// The name the writers give tree `number` when it has none: kept, it would only cost memory.
bool IsDefaultTreeName(std::string_view name, int number) {
  char digits[8];
  const auto [end, ec] = std::to_chars(digits, digits + sizeof digits, number);
  return ec == std::errc() && name.size() == static_cast<std::size_t>(end - digits) + 1 && name[0] == 'T' &&
         name.substr(1) == std::string_view(digits, end);
}

// At the lexer's place; the token is the lexer's unless the error names another text.
void RecordAt(int16_t code, TNexusLexer& lexer, std::string_view named = {}) {
  const TNexusInput& input = lexer.Input();
  SetErrorPosition(code, named.empty() ? lexer.TokenView() : named, input.Line(), input.Column(), input.TokenStart(),
                   input.Position());
}

// The lexer's place and token, as RecordAt would record them.
TErrorInfo PlaceOf(const TNexusLexer& lexer) {
  const TNexusInput& input = lexer.Input();
  TErrorInfo place;
  place.Token = lexer.TokenView();
  place.Line = input.Line();
  place.Column = input.Column();
  place.TokenStart = input.TokenStart();
  place.Position = input.Position();
  return place;
}

}  // namespace

bool ReadTrees(TTreeFile& document, TNexusParser* parser, const TTreeReadOptions& options) {
  TProfile& profile = *document.CurrentProfile();
  std::unique_ptr<TImportReader> importer;
  TNexusLexer* lexer = nullptr;
  if (profile.FileType == ftOwnBlock) {
    lexer = &parser->Lexer();
  } else {
    ProgressText(piStatus, "Importing");
    ProgressText(piImportFile, profile.ImportFile);
    importer = MakeImportReader(profile.FileType);
    if (importer == nullptr) {
      SetErrorPosition(kErrImportFormat, profile.ImportFile, 0, 0, 0, 0);
      return false;
    }
    int openCode = CheckTextFile(profile.ImportFile);
    if (openCode == kErrNone && !importer->Open(profile.ImportFile)) openCode = kErrFileNotFound;
    if (openCode != kErrNone) {
      SetErrorPosition(openCode, profile.ImportFile, 0, 0, 0, 0);
      return false;
    }
    lexer = &importer->TreeLexer();
    if (!importer->CheckFormat()) {
      RecordAt(kErrImportFormat, *lexer);
      RefuseNul(importer->Input);
      return false;
    }
    const int16_t code = importer->ReadPreamble(profile);
    if (code != 0) {
      RecordAt(code, *lexer);
      RefuseNul(importer->Input);
      return false;
    }
    std::string notes = importer->TakeNotes();
    if (!notes.empty()) profile.Notes = std::move(notes);
  }
  const std::unique_ptr<TTreeParser> treeParser = MakeTreeParser(profile.FileType, *lexer);
  treeParser->StartOnCurrentToken = importer != nullptr && importer->TokenPending;
  treeParser->ScanWholeTrees = options.ScanWholeTrees;
  // The main profile's NEXUS trees may say their rooting with [&U] or [&R]; a DISTRIBUTION
  // block's trees are rooted whatever they say.
  const bool marked = (profile.FileType == ftOwnBlock && !profile.HasAny(pfDistribution)) || profile.FileType == ftNexus;
  treeParser->CommandRooted = profile.HasAll(pfRooted);
  // A TREE after UTREE trees (or the reverse) is refused at the command unless the tree's own mark
  // makes it agree.
  std::optional<TErrorInfo> commandPlace;
  int16_t code = 0;
  for (bool more = true; more;) {
    ProgressNumber(piTreeNumber, profile.TreeCount() + 1);
    if (!treeParser->ReadTree(profile.Labels)) {
      code = treeParser->Error;
      if (code == kErrMixedRooting && commandPlace && !treeParser->RootingMarked) {
        const TErrorInfo& at = *commandPlace;
        SetErrorPosition(code, at.Token, at.Line, at.Column, at.TokenStart, at.Position);
        code = -1;
      }
      break;
    }
    if (marked && profile.TreeCount() == 0) profile.SetFlags(pfRooted, treeParser->TreeRooted);
    if (CheckCancel()) {
      code = kErrUserInterrupt;
      break;
    }
    TTree& tree = treeParser->Tree;
    const std::span<const uint8_t> scanned = treeParser->ScannedVector();
    const bool added = !scanned.empty()               ? profile.Trees.AddTrusted(scanned)
                       : treeParser->TreeWellFormed ? profile.Trees.AddWellFormed(tree)
                                                    : profile.Trees.Add(tree);
    if (!added) {
      code = profile.Trees.Error() != 0 ? profile.Trees.Error() : int16_t{kErrNoMemory};
      break;
    }
    const std::string& name = treeParser->TreeName;
    if (!name.empty() && !IsDefaultTreeName(name, profile.TreeCount())) profile.Trees.SetName(profile.TreeCount(), name);
    if (profile.LeafCount == 0) profile.LeafCount = static_cast<int16_t>(treeParser->TreeLeafCount());
    // Trees that bring their own labels one by one (Hennig86 without a data matrix) may name more
    // leaves than the first did: the profile has a leaf for every label, or its saved and exported
    // files would name leaves their TAXLABELS lack.
    profile.LeafCount = std::max(profile.LeafCount, profile.Labels.LabelCount);
    if (!treeParser->TreeIsBinary()) profile.SetFlags(pfFullyResolved, false);
    if (treeParser->TreeUnrooted) profile.SetFlags(pfRooted, false);
    int16_t command = cmdNone;
    switch (profile.FileType) {
      case ftOwnBlock:
        parser->ReadCommand();
        code = parser->Error();
        command = parser->Command();
        break;
      case ftNexus:
        more = importer->HasMoreTrees();
        code = importer->Error;
        command = more ? importer->TreeCommand : int16_t{cmdEnd};
        break;
      case ftTrevisk:
        more = profile.TreeCount() < importer->TreeTotal;
        break;
      default:
        more = !treeParser->AtEndOfTrees();
        break;
    }
    if (code != 0) break;
    if (profile.FileType == ftOwnBlock || profile.FileType == ftNexus) {
      const bool rooted = profile.HasAll(pfRooted);
      if (command == cmdEnd) {
        more = false;
      } else if (command == cmdTree || command == cmdUTree) {
        if (marked) {
          treeParser->CommandRooted = command == cmdTree;
          treeParser->ExpectRooted = rooted ? 1 : 0;
          commandPlace.reset();
          if (treeParser->CommandRooted != rooted) commandPlace = PlaceOf(*lexer);
        } else if ((command == cmdTree) != rooted) {
          code = kErrMixedRooting;
        }
      } else {
        code = kErrCommandMisused;
      }
      if (code != 0) break;
    }
  }
  profile.Selection.Init(profile.LeafCount);
  profile.StoredTreeCount = static_cast<int16_t>(profile.TreeCount());
  if (code > 0) RecordAt(code, *lexer, code == treeParser->Error ? std::string_view(treeParser->ErrorToken) : "");
  if (importer != nullptr && !RefuseNul(importer->Input)) return false;
  return code == 0;
}
