// What a window-free command tells its front end.
//
// A command has already written its report (and, when it failed, the error line the program writes)
// into the display buffer; the result only says how it ended, so that a front end can show a message
// box or, in the batch front end, choose the exit status.
#pragma once

#include <cstdint>
#include <string>
#include <utility>

enum class TOutcome {
  Done,
  Failed,   // an error code: a reading, generation or writing error, or 99 when the user cancelled
  Refused,  // nothing was run: the command does not apply (no document, a tree number out of range...)
};

struct TCommandResult {
  TOutcome Outcome = TOutcome::Done;
  int16_t Code = 0;     // Failed: the error code
  // Failed: the error message as the program words it; Refused: why; Done: what the program shows
  // in a message box without failing (empty when nothing).
  std::string Message;
  // Failed while reading a file: where the offending token is (0 when unknown).
  int16_t Line = 0;
  int16_t Column = 0;

  bool Ok() const { return Outcome == TOutcome::Done; }
  bool UserTerminated() const { return Outcome == TOutcome::Failed && Code == 99; }
};

inline TCommandResult Refusal(std::string message) {
  return {TOutcome::Refused, 0, std::move(message), 0, 0};
}
