#include "app/commands/buffer_commands.h"

#include "app/commands/report_steps.h"
#include "app/commands/session.h"
#include "output/display_buffer.h"
#include "output/error_info.h"

namespace {

// The command's I/O result, taken out of the error record.
TCommandResult IoResult() {
  const TCommandResult result = ResultFromErrorInfo();
  ResetErrorInfo();
  return result;
}

}  // namespace

TCommandResult SaveDisplayBuffer(const TBufferSaveOptions& options) {
  ResetErrorInfo();
  if (const int code = DisplayBuffer().SaveToFile(options.FileName); code != 0) SetErrorCode(code);
  return IoResult();
}

TCommandResult ClearDisplayBuffer() {
  ResetErrorInfo();
  DisplayBuffer().Clear();
  return IoResult();
}

TCommandResult ChooseEchoFile(TSession& session, const TEchoFileOptions& options) {
  ResetErrorInfo();
  DisplayBuffer().OpenEchoFile(options.FileName, !options.Append);
  TCommandResult result = IoResult();
  session.SetEchoFileChosen(result.Ok());
  return result;
}

TCommandResult SetEchoOutput(const TSession& session, bool on) {
  if (!session.EchoFileChosen()) return Refusal("choose an output file first (echo FILE)");
  ResetErrorInfo();
  DisplayBuffer().SetEcho(on);
  return IoResult();
}
