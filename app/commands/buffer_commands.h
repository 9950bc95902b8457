// The display-buffer commands: Save display buffer, Clear display buffer, Output file and Echo
// output to disk. None of them writes a report; their I/O results come back as the result.
#pragma once

#include <string>

#include "app/commands/command_result.h"

class TSession;

struct TBufferSaveOptions {
  std::string FileName;
};

struct TEchoFileOptions {
  std::string FileName;
  // An existing file is replaced unless the user chose Append.
  bool Append = false;
};

[[nodiscard]] TCommandResult SaveDisplayBuffer(TSession& session, const TBufferSaveOptions& options);
// Clear once the user confirmed (the session's question): the buffer starts again with its two
// first lines.
[[nodiscard]] TCommandResult ClearDisplayBuffer(TSession& session);
// Chooses the echo file (Output file); echo itself is switched by SetEchoOutput.
[[nodiscard]] TCommandResult ChooseEchoFile(TSession& session, const TEchoFileOptions& options);
// Refused until an echo file has been chosen successfully, as the menu item is grayed until then.
[[nodiscard]] TCommandResult SetEchoOutput(TSession& session, bool on);
