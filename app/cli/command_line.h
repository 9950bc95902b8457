// The batch front end's command line and script language, parsed into plain option structs without
// running anything.
//
//   trevisk-cli [--ascii] [--echo FILE] [-e COMMANDS | SCRIPT | -]
//
// A script holds one command a line; "-e" commands may also be separated by ";" (so may script
// lines); "#" starts a comment. A command is a word and its arguments: bare words, key=value, and
// quoted strings ("..." or '...') for names with blanks. Command words, keys and keyword values are
// taken without regard to case; file names and labels as written.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "app/commands/buffer_commands.h"
#include "app/commands/compare_with_commands.h"
#include "app/commands/consensus_commands.h"
#include "app/commands/distance_commands.h"
#include "app/commands/file_commands.h"
#include "app/commands/mapping_commands.h"
#include "app/commands/picture_commands.h"
#include "app/commands/profile_commands.h"
#include "app/commands/search_commands.h"
#include "app/commands/trees_commands.h"

enum class TScriptSource { StandardInput, File, Inline };

struct TCliOptions {
  bool Ascii = false;
  std::optional<std::string> EchoFile;
  TScriptSource Source = TScriptSource::StandardInput;
  std::string Script;  // the file name, or the inline commands
  bool Help = false;
};

struct TArgumentsParse {
  TCliOptions Options;
  std::string Error;  // not empty: a usage error
};

// `arguments` without the program name.
TArgumentsParse ParseArguments(const std::vector<std::string>& arguments);

struct TUseCommand {
  int Number = 0;
};
struct TBlockCommand {
  std::optional<int> Number;  // the n-th entry, else the entry named Name
  std::string Name;
};
struct TTreeCommand {
  int Number = 0;
};
struct TBufferClearCommand {};
// Commands that make a histogram or a reconciled tree may also draw it into PictureFile (empty:
// nowhere), as the program prints it from its window.
struct TStatisticsCommand {
  std::string PictureFile;
};
struct TDuplicatesCommand {};
struct TReconcileCommand {
  TReconciledPictureOptions Picture;  // FileName empty: no picture
};
struct TPruneEachLeafCommand {};
struct TEchoSwitchCommand {
  bool On = false;
};
// The front end writes a returned histogram's classes to HistogramFile (empty: nowhere).
struct TDistancesCommand {
  TDistancesOptions Options;
  std::string HistogramFile;
  std::string PictureFile;
};
struct TCompareWithCommand {
  TCompareWithOptions Options;
  std::string HistogramFile;
  std::string PictureFile;
};
struct TMapAllCommand {
  TMapAllOptions Options;
  std::string PictureFile;
};

using TCliCommand =
    std::variant<TOpenOptions, TImportOptions, TRandomOptions, TAllOptions, TSaveOptions, TUseCommand,
                 TBlockCommand, TTreeCommand, TShowOptions, TExportOptions, TStatisticsCommand,
                 TDuplicatesCommand, TSelectOptions, TOrderOptions, TRootingOptions, TOutgroupOptions,
                 TPruneOptions, TNotesOptions, TBufferSaveOptions, TBufferClearCommand, TEchoFileOptions,
                 TEchoSwitchCommand, TCompareTreeOptions, TConsensusOptions, TDistancesCommand,
                 TCompareWithCommand, TReconcileCommand, TMapAllCommand, TPruneEachLeafCommand,
                 TMapOptionsChoice, TSearchOptions, TPictureOptions, TPrintOptions>;

struct TCliCommandEntry;

struct TScriptCommand {
  int Line = 0;      // 1-based line of the script
  std::string Text;  // the command as written, for messages
  TCliCommand Command;
  const TCliCommandEntry* Entry = nullptr;  // the row that parsed it, whose runner runs it
};

struct TScriptParse {
  std::vector<TScriptCommand> Commands;
  std::string Error;  // not empty: a usage error, "line N: ..."
};

// Parses the whole script; the first error stops the parse (nothing of the script is run then).
TScriptParse ParseScript(std::string_view text);
