/*
 * Turns a word of a NEXUS text into the number of the command or block it names. Two constant
 * tables pair upper-case words with identifiers, and one linear search serves both, giving back
 * the caller's own fallback when no entry fits. The two public lookups differ in their table,
 * their fallback and a length test that only commands have.
 */
#include "files/keywords.h"

#include <algorithm>
#include <array>

#include "output/text_case.h"

namespace {

template <typename Id>
struct TKeyword {
  std::string_view word;
  Id id;
};

// Spellings may share an identifier, as END and ENDBLOCK do, but each needs its own entry: a
// search for DIMENSION does not stop at DIMENSIONS.
constexpr std::array<TKeyword<TCommandId>, 52> kCommands{{
    {"LEAFLABELS", cmdLeafLabels},
    {"TRANSLATE", cmdTranslate},
    {"TREE", cmdTree},
    {"UTREE", cmdUTree},
    {"END", cmdEnd},
    {"ENDBLOCK", cmdEnd},
    {"BEGIN", cmdBegin},
    {"NLEAVES", cmdNLeaves},
    {"NTREES", cmdNTrees},
    {"IMPORT", cmdImport},
    {"FILE", cmdFile},
    {"TITLE", cmdTitle},
    {"FILETYPE", cmdFileType},
    {"NTAX", cmdNTax},
    {"RANGE", cmdRange},
    {"DIMENSIONS", cmdDimensions},
    {"DIMENSION", cmdDimensions},
    {"TAXLABELS", cmdTaxLabels},
    {"RANDOM", cmdRandom},
    {"MODEL", cmdModel},
    {"SEED", cmdSeed},
    {"ROOTED", cmdRooted},
    {"UNROOTED", cmdUnrooted},
    {"ALL", cmdAll},
    {"FORMAT", cmdFormat},
    {"OPTIONS", cmdOptions},
    {"CHARLABELS", cmdCharLabels},
    {"STATELABELS", cmdStateLabels},
    {"MATRIX", cmdMatrix},
    {"USERTYPE", cmdUserType},
    {"CHARSET", cmdCharSet},
    {"TYPESET", cmdTypeSet},
    {"WTSET", cmdWtSet},
    {"EXSET", cmdExSet},
    {"ANCSTATES", cmdAncStates},
    {"CODPOSSET", cmdCodPosSet},
    {"GENCODE", cmdGenCode},
    {"GAP", cmdGap},
    {"MISSING", cmdMissing},
    {"INTERLEAVE", cmdInterleave},
    {"EQUATE", cmdEquate},
    {"DATATYPE", cmdDataType},
    {"SYMBOLS", cmdSymbols},
    {"MATCHCHAR", cmdMatchChar},
    {"LABELPOS", cmdLabelPos},
    {"TRANSPOSE", cmdTranspose},
    {"RESPECTCASE_CMD", cmdRespectCase},
    {"NCHAR", cmdNChar},
    {"LINK", cmdLink},
    {"BLOCKID", cmdBlockId},
}};

constexpr std::array<TKeyword<TBlockId>, 10> kBlocks{{
    {"TREES", blkTrees},
    {"DISTRIBUTION", blkDistribution},
    {"TAXA", blkTaxa},
    {"NOTES", blkNotes},
    {"DATA", blkData},
    {"ASSUMPTIONS", blkAssumptions},
    {"CHARACTERS", blkCharacters},
    {"CODONS", blkCodons},
    {"MACCLADE", blkMacClade},
    {"PAUP", blkPaup},
}};

// `keyword` is upper case.
bool SameWord(std::string_view word, std::string_view keyword) {
  // The sizes are compared first because std::equal takes its length from `word` alone and would
  // run past a shorter keyword. Only the text's side is folded, so an entry with a lower-case
  // letter could never match.
  return word.size() == keyword.size() && std::equal(word.begin(), word.end(), keyword.begin(),
                                                     [](char a, char b) { return AsciiUpper(a) == b; });
}

template <typename Id, std::size_t N>
Id Find(const std::array<TKeyword<Id>, N>& table, std::string_view word, Id none) {
  for (const auto& entry : table) {
    if (SameWord(word, entry.word)) return entry.id;
  }
  return none;
}

}  // namespace

TCommandId NexusCommandId(std::string_view word) {
  // No keyword has one character; the explicit test keeps the rule whatever the table holds.
  if (word.size() < 2) return cmdNone;
  return Find(kCommands, word, cmdNone);
}

// Needs no length test: a one-letter name matches no entry and comes back as blkUnknown.
TBlockId LookupBlock(std::string_view name) { return Find(kBlocks, name, blkUnknown); }
