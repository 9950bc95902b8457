// The steps every command script shares: the echo forms, the progress display around a
// computation, and turning the error record into the command's result.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "app/commands/command_result.h"

class TProgressDisplay;
class TProgressFrontEnd;

// ASCII letters in upper case; other bytes (UTF-8 sequences among them) as they are.
std::string UpperCase(std::string_view text);

// Form A: a line end, `command`, a line end and an empty line.
void EchoCommand(std::string_view command);
// Form B: the same with the file name in upper case after the command text.
void EchoCommandWithFile(std::string_view command, std::string_view fileName);

// Runs a computation; running out of memory inside it becomes error 1 in ErrorInfo.
void RunComputation(const std::function<void()>& computation);

// The error record as a failed result (with the position of the offending token); Done when it
// holds no error.
TCommandResult ResultFromErrorInfo();

// The progress display of one command, made `CurrentProgress` while it is open.
class TProgressScope {
 public:
  TProgressScope(TProgressFrontEnd* frontEnd, std::string_view dialogName);
  ~TProgressScope();
  TProgressScope(const TProgressScope&) = delete;
  TProgressScope& operator=(const TProgressScope&) = delete;

  // The display shows "Successful" or "User terminated" and waits for the user's OK.
  void FinishSuccessful();
  void FinishTerminated();
  // Gives the display back (the frame is enabled again); later calls do nothing.
  void Close();

 private:
  TProgressFrontEnd* front_end_;
  TProgressDisplay* display_;
};

// The end of a tree-window command's progress (its start is a TProgressScope and StartTiming):
// "Successful"; or for 99 the line "***User terminated***" and "User terminated";
// or the error's message as a line and the display closed at once. Then the time used, and the
// error record is reset. The result says how the computation ended.
TCommandResult FinishProgress(TProgressScope& progress);
