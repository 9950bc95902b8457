// One run of a command: the steps every command script shares, in the orders the program takes
// them.
//
// A run resets the error record when it starts and marks the session busy while it lasts. The
// command then writes its echo, starts timing, opens its progress display (made `CurrentProgress`)
// and computes; `End` turns the error record into the command's result, writes the error line,
// gives the display its verdict, writes the time used and resets the error record, in one of the
// orders below.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "app/commands/command_result.h"
#include "app/commands/front_end.h"
#include "app/commands/session.h"

class TProgressDisplay;

enum class TEnding {
  // The long commands: the display says "Successful", or after the line "***User terminated***"
  // "User terminated"; an error's message line closes it without a verdict. Then the time used.
  Verdict,
  // The same with a line end after an error's line (Compare with).
  VerdictSpacedError,
  // Reading a file: an error's message line and the time used come before the display's verdict.
  TimeThenVerdict,
  // Commands without a verdict of their own: an error's message line, then the time used.
  MessageThenTime,
  // The last step of a command that has already written its time: the error line the long commands
  // write, and no time.
  WithoutTime,
  // Nothing written: the display-buffer commands, whose errors the program shows in message boxes.
  ResultOnly,
};

class TCommandRun {
 public:
  explicit TCommandRun(TSession& session);
  ~TCommandRun();
  TCommandRun(const TCommandRun&) = delete;
  TCommandRun& operator=(const TCommandRun&) = delete;

  // Form A: a line end, `command`, a line end and an empty line.
  void Echo(std::string_view command);
  // Form B: the same with the file name in upper case after the command text.
  void EchoWithFile(std::string_view command, std::string_view fileName);
  void StartTiming();

  // Opens the display of `dialog` (none when the front end has none); a display already open is
  // closed first.
  void OpenProgress(TProgressTemplate dialog);
  // Gives the display back without a verdict.
  void CloseProgress();

  // Runs a computation; running out of memory inside it becomes error 1. True when the error
  // record holds no error afterwards.
  bool Compute(const std::function<void()>& computation);
  // The same for a computation that reports success: false without an error code becomes
  // `fallbackCode`.
  bool Compute(const std::function<bool()>& computation, int16_t fallbackCode);
  // Fails the run with `code`, and a message other than the error table's when one is given.
  void Fail(int16_t code, std::optional<std::string> message = std::nullopt);

  bool Ok() const;

  // Ends the run as `ending` says. `onSuccess` runs once the report and the display have ended
  // well (before the time used, unless that comes first); its failure is written and becomes the
  // result. The run may not be used afterwards.
  [[nodiscard]] TCommandResult End(TEnding ending, const std::function<void()>& onSuccess = {});

 private:
  TCommandResult Result() const;
  // The display's verdict, then the display given back.
  void Verdict(const TCommandResult& result);
  // Runs `onSuccess` into `result`.
  void Succeed(TCommandResult& result, const std::function<void()>& onSuccess);

  TSession& session_;
  TSession::TBusyGuard busy_;
  TProgressDisplay* display_ = nullptr;
  std::optional<std::string> message_;
};
