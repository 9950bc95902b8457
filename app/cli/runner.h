// Running the batch front end: each parsed command through the command layer, the display buffer's
// new text on standard output as it is written, messages on standard error, and the exit status:
// 0 when every command ran, 1 when one failed (the run stops there), 2 for a usage error.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "app/cli/command_line.h"
#include "app/commands/command_result.h"

class TSession;

enum : int { kExitOk = 0, kExitFailed = 1, kExitUsage = 2 };

// Runs one parsed command against the session, through its row's runner.
[[nodiscard]] TCommandResult RunCommand(TSession& session, const TScriptCommand& command);

// The whole program after the process is set up: arguments (without the program name), then the
// three standard streams.
int CliMain(const std::vector<std::string>& arguments, std::FILE* in, std::FILE* out, std::FILE* err);

// Ctrl-C asks the running computation to stop (error 99), as the progress dialog's Cancel does; a
// second Ctrl-C ends the program at once.
void InstallInterruptHandler();
