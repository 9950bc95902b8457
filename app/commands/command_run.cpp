/*
 * Carries one command from its echo to its result, with the global error record as the link
 * between the steps. The constructor resets the record, Compute and Fail put errors into it, and
 * End copies it into a TCommandResult before writing the error line, closing the display and
 * running the success step. The display opened here is also the current progress, through which
 * computations report, so both are released together.
 */
#include "app/commands/command_run.h"

#include <new>

#include "output/display_buffer.h"
#include "output/error_info.h"
#include "output/progress.h"
#include "output/text_sink.h"
#include "output/utf8.h"

namespace {

// An error's line: its message, or "***User terminated***" for a cancel where `cancelLine` asks for
// the long commands' line.
void WriteFailure(const TCommandResult& result, bool cancelLine) {
  if (result.Ok()) return;
  WriteLn(Output(), cancelLine && result.UserTerminated() ? std::string_view("***User terminated***")
                                                          : std::string_view(result.Message));
}

}  // namespace

TCommandRun::TCommandRun(TSession& session) : session_(session), busy_(session) { ResetErrorInfo(); }

// Covers a run left without End. The body runs before busy_ is destroyed, so the display is given
// back while the guard still holds.
TCommandRun::~TCommandRun() { CloseProgress(); }

void TCommandRun::Echo(std::string_view command) {
  TTextSink& out = Output();
  WriteLn(out);
  WriteLn(out, command);
  WriteLn(out);
}

void TCommandRun::EchoWithFile(std::string_view command, std::string_view fileName) {
  TTextSink& out = Output();
  WriteLn(out);
  WriteLn(out, command, UpperCaseText(fileName));
  WriteLn(out);
}

void TCommandRun::StartTiming() { DisplayBuffer().StartTiming(); }

void TCommandRun::OpenProgress(TProgressTemplate dialog) {
  CloseProgress();
  TFrontEnd* frontEnd = session_.FrontEnd();
  display_ = frontEnd != nullptr ? frontEnd->OpenProgress(dialog) : nullptr;
  SetCurrentProgress(display_);
}

void TCommandRun::CloseProgress() {
  // Withdraws the current progress only when it is this run's own, and does so before the front
  // end closes the display, so that no report reaches a closed one.
  if (CurrentProgress() == display_) SetCurrentProgress(nullptr);
  if (display_ != nullptr) session_.FrontEnd()->CloseProgress(*display_);
  display_ = nullptr;
}

bool TCommandRun::Compute(const std::function<void()>& computation) {
  try {
    computation();
  } catch (const std::bad_alloc&) {
    SetErrorCode(kErrNoMemory);
  }
  return Ok();
}

bool TCommandRun::Compute(const std::function<bool()>& computation, int16_t fallbackCode) {
  return Compute([&] {
    // A code the computation recorded itself wins; the fallback only keeps a bare false from
    // passing as success.
    if (!computation() && !HasError()) SetErrorCode(fallbackCode);
  });
}

void TCommandRun::Fail(int16_t code, std::optional<std::string> message) {
  SetErrorCode(code);
  // Without a message this also drops the one from an earlier Fail, and Result then takes the
  // error table's text.
  message_ = std::move(message);
}

bool TCommandRun::Ok() const { return !HasError(); }

TCommandResult TCommandRun::Result() const {
  const TErrorInfo& info = ErrorInfo();
  TCommandResult result;
  if (info.Code == kErrNone) return result;
  result.Outcome = TOutcome::Failed;
  result.Code = info.Code;
  result.Message = message_.value_or(ErrorMessage());
  result.Line = info.Line;
  result.Column = info.Column;
  result.SystemError = info.SystemError;
  return result;
}

void TCommandRun::Verdict(const TCommandResult& result) {
  if (display_ != nullptr) {
    if (result.Ok()) {
      display_->FinishSuccessful();
    } else if (result.UserTerminated()) {
      // Other errors get no verdict; the display is just closed below.
      display_->FinishTerminated();
    }
  }
  CloseProgress();
}

void TCommandRun::Succeed(TCommandResult& result, const std::function<void()>& onSuccess) {
  if (!result.Ok() || !onSuccess) return;
  // Starts from an empty record, so that Compute's answer concerns onSuccess alone.
  ResetErrorInfo();
  if (Compute(onSuccess)) return;
  // Replaces the whole result, so a command that computed well still ends as Failed when its last
  // step fails.
  result = Result();
  WriteLn(Output(), result.Message);
}

TCommandResult TCommandRun::End(TEnding ending, const std::function<void()>& onSuccess) {
  // Taken once, before anything is written: the error line, the verdict and the success step all
  // depend on this same outcome.
  TCommandResult result = Result();
  switch (ending) {
    case TEnding::Verdict:
    case TEnding::VerdictSpacedError:
      WriteFailure(result, true);
      if (!result.Ok() && ending == TEnding::VerdictSpacedError) WriteLn(Output());
      Verdict(result);
      Succeed(result, onSuccess);
      // The time comes last here, after anything onSuccess writes; TimeThenVerdict puts it before
      // both the verdict and onSuccess.
      DisplayBuffer().ReportTimeUsed();
      break;
    case TEnding::TimeThenVerdict:
      WriteFailure(result, false);
      DisplayBuffer().ReportTimeUsed();
      Verdict(result);
      Succeed(result, onSuccess);
      break;
    case TEnding::MessageThenTime:
      WriteFailure(result, false);
      CloseProgress();
      Succeed(result, onSuccess);
      DisplayBuffer().ReportTimeUsed();
      break;
    case TEnding::WithoutTime:
      WriteFailure(result, true);
      CloseProgress();
      Succeed(result, onSuccess);
      break;
    case TEnding::ResultOnly:
      CloseProgress();
      Succeed(result, onSuccess);
      break;
  }
  // The caller has its copy, so the error must not linger in the shared record.
  ResetErrorInfo();
  return result;
}
