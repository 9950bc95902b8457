/*
 * Gives command scripts their common frame around a computation. A script echoes its command,
 * opens a TProgressScope, calls RunComputation and passes the scope to FinishProgress. Output, the
 * current progress display and the error record are shared by the whole program, so the record
 * must be read before it is reset.
 */
#include "app/commands/report_steps.h"

#include <new>

#include "app/commands/progress_front_end.h"
#include "output/display_buffer.h"
#include "output/error_info.h"
#include "output/progress.h"
#include "output/text_sink.h"

std::string UpperCase(std::string_view text) {
  std::string upper(text);
  for (char& c : upper) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return upper;
}

void EchoCommand(std::string_view command) {
  TTextSink& out = Output();
  WriteLn(out);
  WriteLn(out, command);
  WriteLn(out);
}

void EchoCommandWithFile(std::string_view command, std::string_view fileName) {
  TTextSink& out = Output();
  WriteLn(out);
  WriteLn(out, command, UpperCase(fileName));
  WriteLn(out);
}

void RunComputation(const std::function<void()>& computation) {
  try {
    computation();
  } catch (const std::bad_alloc&) {
    SetErrorCode(kErrNoMemory);
  }
}

TCommandResult ResultFromErrorInfo() {
  const TErrorInfo& info = ErrorInfo();
  if (info.Code == kErrNone) return {};
  return {TOutcome::Failed, info.Code, ErrorMessage(), info.Line, info.Column};
}

TProgressScope::TProgressScope(TProgressFrontEnd* frontEnd, std::string_view dialogName)
    : front_end_(frontEnd), display_(frontEnd != nullptr ? frontEnd->OpenProgress(dialogName) : nullptr) {
  // Also done for a null display, so that one left by an earlier command does not stay current.
  SetCurrentProgress(display_);
}

TProgressScope::~TProgressScope() { Close(); }

void TProgressScope::FinishSuccessful() {
  if (display_ != nullptr) display_->FinishSuccessful();
}

void TProgressScope::FinishTerminated() {
  if (display_ != nullptr) display_->FinishTerminated();
}

void TProgressScope::Close() {
  // Cleared only while it is still this scope's display, so that one set later by another scope is
  // not cut off.
  if (CurrentProgress() == display_) SetCurrentProgress(nullptr);
  if (display_ != nullptr) front_end_->CloseProgress(*display_);
  display_ = nullptr;
}

TCommandResult FinishProgress(TProgressScope& progress) {
  // Taken first, because the reset at the end wipes the code and position it is built from.
  const TCommandResult result = ResultFromErrorInfo();
  if (result.Ok()) {
    progress.FinishSuccessful();
  } else if (result.UserTerminated()) {
    WriteLn(Output(), "***User terminated***");
    progress.FinishTerminated();
  } else {
    WriteLn(Output(), result.Message);
  }
  progress.Close();
  DisplayBuffer().ReportTimeUsed();
  ResetErrorInfo();
  return result;
}
