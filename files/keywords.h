// The NEXUS keywords the readers know: command words and block names, with their identifiers.
//
// Words are compared whole and without regard to ASCII case; other bytes must match exactly.
#pragma once

#include <cstdint>
#include <string_view>

// Values of `TNexusParser::Command`; cmdNone for a word that is not a command.
enum TCommandId : int16_t {
  cmdNone = 0,
  cmdLeafLabels = 1,
  cmdTranslate = 2,
  cmdTree = 3,
  cmdUTree = 4,
  cmdEnd = 5,  // END and ENDBLOCK
  cmdBegin = 6,
  cmdNLeaves = 7,
  cmdNTrees = 8,
  cmdImport = 9,
  cmdFile = 11,
  cmdTitle = 12,
  cmdFileType = 13,
  cmdNTax = 14,
  cmdRange = 15,
  cmdDimensions = 16,  // DIMENSIONS and DIMENSION
  cmdTaxLabels = 17,
  cmdRandom = 18,
  cmdModel = 19,
  cmdSeed = 40,
  cmdRooted = 41,
  cmdUnrooted = 42,
  cmdAll = 43,
  cmdFormat = 44,
  cmdOptions = 45,
  cmdCharLabels = 46,
  cmdStateLabels = 47,
  cmdMatrix = 48,
  cmdUserType = 49,
  cmdCharSet = 50,
  cmdTypeSet = 51,
  cmdWtSet = 52,
  cmdExSet = 53,
  cmdAncStates = 54,
  cmdCodPosSet = 55,
  cmdGenCode = 56,
  cmdGap = 57,
  cmdMissing = 58,
  cmdInterleave = 59,
  cmdEquate = 60,
  cmdDataType = 61,
  cmdSymbols = 62,
  cmdMatchChar = 63,
  cmdLabelPos = 64,
  cmdTranspose = 65,
  cmdRespectCase = 66,
  cmdNChar = 67,
  // Mesquite's, skipped in TAXA and TREES blocks.
  cmdLink = 68,
  cmdBlockId = 69,
};

// Values of `TNexusParser::Block`. Blocks from blkNotes on are known only so that they can be skipped.
enum TBlockId : int16_t {
  blkUnknown = 20,
  blkTrees = 22,
  blkDistribution = 23,
  blkTaxa = 24,
  blkNotes = 25,
  blkData = 26,
  blkAssumptions = 27,
  blkCharacters = 28,
  blkCodons = 29,
  blkMacClade = 30,
  blkPaup = 31,
};

// The command of a word, or cmdNone. A word of one character is never a command.
TCommandId NexusCommandId(std::string_view word);
// The block of a name, or blkUnknown.
TBlockId LookupBlock(std::string_view name);
