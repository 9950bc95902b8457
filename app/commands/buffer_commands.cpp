/*
 * Runs the display buffer's save, clear and echo commands. Those that can fail go through a
 * TCommandRun, whose End turns the error record into the result.
 */
#include "app/commands/buffer_commands.h"

#include "app/commands/command_run.h"
#include "app/commands/session.h"
#include "output/display_buffer.h"
#include "output/error_info.h"

TCommandResult SaveDisplayBuffer(TSession& session, const TBufferSaveOptions& options) {
  TCommandRun run(session);
  // SaveToFile returns its code, so Fail has to record it for End to find.
  if (const int code = DisplayBuffer().SaveToFile(options.FileName); code != 0)
    run.Fail(static_cast<int16_t>(code));
  return run.End(TEnding::ResultOnly);
}

TCommandResult ClearDisplayBuffer(TSession& session) {
  // A declined question still gives a Done result, with the buffer untouched.
  if (!session.Ask(TQuestion::ClearDisplayBuffer)) return {};
  DisplayBuffer().Clear();
  return {};
}

TCommandResult ChooseEchoFile(TSession& session, const TEchoFileOptions& options) {
  TCommandRun run(session);
  DisplayBuffer().OpenEchoFile(options.FileName, !options.Append);
  TCommandResult result = run.End(TEnding::ResultOnly);
  // A failed choice also withdraws an earlier one, so SetEchoOutput refuses again.
  session.SetEchoFileChosen(result.Ok());
  return result;
}

TCommandResult SetEchoOutput(TSession& session, bool on) {
  if (!session.EchoFileChosen()) return Refusal("choose an output file first (echo FILE)");
  TCommandRun run(session);
  DisplayBuffer().SetEcho(on);
  return run.End(TEnding::ResultOnly);
}
