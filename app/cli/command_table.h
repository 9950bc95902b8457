// The batch front end's commands, one row each: the word that starts it, its usage as the README
// and the usage message show it, the parser that turns its arguments into the options of a
// command, and the runner that calls the command layer with them and presents the result.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "app/cli/command_line.h"

class TArguments;
class TSession;

struct TCliCommandEntry {
  std::string_view Word;
  // One line for each form of the command ("buffer save FILE", "buffer clear").
  std::span<const std::string_view> Usage;
  TCliCommand (*Parse)(TArguments& arguments);
  TCommandResult (*Run)(TSession& session, const TCliCommand& command);
};

std::span<const TCliCommandEntry> CliCommands();
// The row of a command word (lower case), or nullptr.
const TCliCommandEntry* FindCliCommand(std::string_view word);

// The usage message: the program's synopsis and every command's usage lines.
std::string UsageText();
