#include "files/generation_command.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>

#include "files/keywords.h"
#include "files/nexus_lexer.h"
#include "files/nexus_parser.h"
#include "files/tree_file.h"
#include "generate/all_trees.h"
#include "generate/random_trees.h"
#include "output/display_buffer.h"
#include "output/error_info.h"
#include "profile/profile.h"

namespace {

enum class TGenerationCommand { Random, All };

// The model a MODEL word names for the command; 0 when it names none of the command's models.
uint8_t ModelNumber(TGenerationCommand kind, std::string_view word) {
  if (word == "EQUIPROBABLE") return 1;
  if (word == "UNLABELED" || word == "UNLABELLED") return 3;
  if (kind == TGenerationCommand::Random) return word == "DENDROGRAM" || word == "MARKOVIAN" ? 2 : 0;
  return word == "LABELED" || word == "LABELLED" ? 1 : 0;
}

// Error 74, with the subcommand's word as the offending token, when the subcommand is already
// `present`; true when it may be read.
bool FirstUse(TNexusParser& parser, bool present) {
  if (present) parser.SetError(kErrUsedTwice);
  return !present;
}

// Truncated toward zero and held within 16 bits, so that an absurd number of leaves is still out
// of range rather than wrapped.
int16_t TruncatedInt16(double value) {
  const double t = std::trunc(value);
  return static_cast<int16_t>(std::clamp(t, double{std::numeric_limits<int16_t>::min()},
                                         double{std::numeric_limits<int16_t>::max()}));
}

// `= number` within low..high; `code` with the number as the offending token when it is outside.
// False with the error in the parser.
bool ReadNumberWithin(TNexusParser& parser, double low, double high, int16_t code, double& value) {
  value = parser.ReadEqualsNumber();
  if (parser.Error() != kErrNone) return false;
  if (!(value >= low && value <= high)) {
    parser.SetError(code);
    return false;
  }
  return true;
}

// One subcommand into the settings; false with the error in the parser.
bool ReadSubcommand(TNexusParser& parser, TGenerationCommand kind, int16_t command, TGeneration& settings) {
  const bool random = kind == TGenerationCommand::Random;
  double value = 0;
  switch (command) {
    case cmdModel: {
      if (!FirstUse(parser, settings.Model != 0)) return false;
      const std::string word = parser.ReadEqualsWordOpen();
      if (parser.Error() != kErrNone) return false;
      settings.Model = ModelNumber(kind, word);
      if (settings.Model == 0) parser.SetError(kErrUnknownModel);
      return settings.Model != 0;
    }
    case cmdNTrees:
      if (!random) break;
      if (!FirstUse(parser, settings.TreeTotal != 0)) return false;
      if (!ReadNumberWithin(parser, 1, 10000, kErrTreeTotalRange, value)) return false;
      settings.TreeTotal = static_cast<int16_t>(value);
      return true;
    case cmdSeed:
      if (!random) break;
      if (!FirstUse(parser, settings.Seed != 0)) return false;
      if (!ReadNumberWithin(parser, 1, 2147483646.0, kErrSeedRange, value)) return false;
      settings.Seed = static_cast<int32_t>(value);
      return true;
    case cmdRooted:
    case cmdUnrooted:
      if (!FirstUse(parser, settings.Rooting != 0)) return false;
      settings.Rooting = command == cmdRooted ? 1 : 2;
      return true;
    case cmdNTax:
      if (!FirstUse(parser, settings.LeafTotal != 0)) return false;
      value = parser.ReadEqualsNumber();
      if (parser.Error() != kErrNone) return false;
      settings.LeafTotal = TruncatedInt16(value);
      return true;
    default:
      break;
  }
  parser.SetError(kErrUnknownCommand);
  return false;
}

// The subcommands up to ";", then the defaults and the check that nothing is missing; false with
// the error in the parser.
bool ReadSettings(TNexusParser& parser, TGenerationCommand kind, TGeneration& settings) {
  TNexusLexer& lexer = parser.Lexer();
  for (;;) {
    lexer.NextNonBlank();
    if (lexer.Kind() == tkSemicolon) break;
    if (lexer.Kind() != tkWord) {
      parser.SetError(kErrSyntax);
      return false;
    }
    if (!ReadSubcommand(parser, kind, parser.LookupCommand(lexer.TokenView()), settings)) return false;
  }
  int16_t code = kErrNone;
  if (kind == TGenerationCommand::Random) {
    // Dendrograms are rooted whatever the command says.
    if (settings.Rooting == 0 || settings.Model == 2) settings.Rooting = 1;
    code = settings.Model == 0       ? int16_t{kErrNoModel}
           : settings.TreeTotal == 0 ? int16_t{kErrNoTreeTotal}
                                     : LeafTotalError(settings, settings.Rooting == 1);
  } else {
    if (settings.Rooting == 0) settings.Rooting = 1;
    if (settings.Model == 0) settings.Model = 1;
    code = LeafTotalError(settings, settings.Rooting == 1);
  }
  if (code != kErrNone) parser.SetError(code);
  return code == kErrNone;
}

void ParseGenerationCommand(TNexusParser& parser, TTreeFile& document, TGenerationCommand kind) {
  TProfile* profile = document.CurrentProfile();
  // The reader makes the profile before a TREES block is read; without one it could not have.
  if (profile == nullptr) {
    parser.SetError(kErrNoMemory);
    return;
  }
  TGeneration& settings = profile->Generation;
  if (!ReadSettings(parser, kind, settings)) return;
  if (kind == TGenerationCommand::Random) {
    GenerateRandomTrees(*profile, document.Random, settings, Output());
  } else {
    GenerateAllTrees(*profile, settings, Output());
  }
}

}  // namespace

void ParseRandomCommand(TNexusParser& parser, TTreeFile& document) {
  ParseGenerationCommand(parser, document, TGenerationCommand::Random);
}

void ParseAllCommand(TNexusParser& parser, TTreeFile& document) {
  ParseGenerationCommand(parser, document, TGenerationCommand::All);
}
