#include "app/cli/runner.h"

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <new>
#include <string_view>

#include "app/cli/ascii_output.h"
#include "app/cli/cli_front_end.h"
#include "app/cli/command_table.h"
#include "app/cli/drawing.h"
#include "app/cli/terminal_text.h"
#include "app/commands/session.h"
#include "output/display_buffer.h"
#include "output/error_info.h"
#include "output/progress.h"
#include "output/text_sink.h"

namespace {

void PrintUsageError(std::FILE* err, const std::string& message) {
  std::fprintf(err, "trevisk-cli: %s\n%s", message.c_str(), UsageText().c_str());
}

// The script's text; false with a message when it cannot be read.
bool ReadScript(const TCliOptions& options, std::FILE* in, std::string& text, std::string& error) {
  if (options.Source == TScriptSource::Inline) {
    text = options.Script;
    return true;
  }
  std::FILE* file = in;
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> opened(nullptr, std::fclose);
  if (options.Source == TScriptSource::File) {
    opened.reset(std::fopen(options.Script.c_str(), "rb"));
    if (!opened) {
      error = "cannot read " + options.Script + ": " + std::strerror(errno);
      return false;
    }
    file = opened.get();
  }
  char block[4096];
  size_t got = 0;
  while ((got = std::fread(block, 1, sizeof block, file)) > 0) text.append(block, got);
  if (std::ferror(file)) {
    error = "cannot read " +
            (options.Source == TScriptSource::File ? options.Script : std::string("standard input"));
    return false;
  }
  return true;
}

// What a failed or refused command leaves on standard error; its exit status. A command that
// cannot be carried out on the data (a refusal) is a failure like an error: status 2 is kept for
// usage errors of the command line and the script.
int ReportProblem(std::FILE* err, const TScriptCommand& command, const TCommandResult& result) {
  std::string message = "line " + std::to_string(command.Line) + ": " + command.Text + ": " +
                        std::string(WithoutMargin(result.Message));
  if (result.Outcome == TOutcome::Failed && result.Line > 0) {
    message += " (at line " + std::to_string(result.Line) + ", column " + std::to_string(result.Column) + ")";
  }
  if (result.Outcome == TOutcome::Failed && result.SystemError != 0) {
    message += " (" + std::string(std::strerror(result.SystemError)) + ")";
  }
  if (::isatty(::fileno(err))) message = VisibleControls(message);
  std::fprintf(err, "trevisk-cli: %s\n", message.c_str());
  return kExitFailed;
}

void OnInterrupt(int) { SetCancelRequested(true); }

}  // namespace

TCommandResult RunCommand(TSession& session, const TScriptCommand& command) {
  try {
    return command.Entry->Run(session, command.Command);
  } catch (const std::bad_alloc&) {
    // The commands catch this around their computations; this is what is left (a report line).
    SetErrorCode(kErrNoMemory);
    TCommandResult result;
    result.Outcome = TOutcome::Failed;
    result.Code = kErrNoMemory;
    result.Message = ErrorMessage();
    ResetErrorInfo();
    WriteLn(Output(), result.Message);
    return result;
  }
}

int CliMain(const std::vector<std::string>& arguments, std::FILE* in, std::FILE* out, std::FILE* err) {
  const TArgumentsParse parsedArguments = ParseArguments(arguments);
  if (!parsedArguments.Error.empty()) {
    PrintUsageError(err, parsedArguments.Error);
    return kExitUsage;
  }
  const TCliOptions& options = parsedArguments.Options;
  if (options.Help) {
    std::fputs(UsageText().c_str(), out);
    return kExitOk;
  }
  std::string text;
  std::string readError;
  if (!ReadScript(options, in, text, readError)) {
    PrintUsageError(err, readError);
    return kExitUsage;
  }
  const TScriptParse script = ParseScript(text);
  if (!script.Error.empty()) {
    PrintUsageError(err, script.Error);
    return kExitUsage;
  }
  // A script that draws runs whole, in one session, in the program that links the drawing library.
  if (LinkedDrawing() == nullptr &&
      std::any_of(script.Commands.begin(), script.Commands.end(),
                  [](const TScriptCommand& command) { return CommandDraws(command.Command); })) {
    return RunInDrawingProgram(options, text, out, err);
  }

  const bool interactive = ::isatty(::fileno(err)) != 0;
  TCliFrontEnd frontEnd(interactive ? err : nullptr, out, err);
  TSession session(&frontEnd);

  TDisplayBuffer& buffer = DisplayBuffer();
  const bool outIsTerminal = ::isatty(::fileno(out)) != 0;
  auto show = [&](std::string_view piece) {
    frontEnd.ClearProgressLine();
    // Only the diagram characters, all of which begin with byte E2, change under --ascii.
    const bool convert = options.Ascii && std::memchr(piece.data(), 0xE2, piece.size()) != nullptr;
    std::string changed = convert ? AsciiText(piece) : std::string();
    if (outIsTerminal && HasControls(convert ? std::string_view(changed) : piece)) {
      changed = VisibleControls(convert ? std::string_view(changed) : piece);
    }
    const std::string_view shown = changed.empty() ? piece : std::string_view(changed);
    std::fwrite(shown.data(), 1, shown.size(), out);
    if (interactive) std::fflush(out);
  };
  // What the buffer already holds (its title and date) comes first, as the log window shows it.
  show(buffer.Text());
  buffer.SetListener(show);

  int status = kExitOk;
  if (options.EchoFile) {
    TCommandResult result = ChooseEchoFile(session, {*options.EchoFile, false});
    if (result.Ok()) result = SetEchoOutput(session, true);
    if (!result.Ok()) {
      std::fprintf(err, "trevisk-cli: --echo %s: %s\n", options.EchoFile->c_str(),
                   std::string(WithoutMargin(result.Message)).c_str());
      status = kExitFailed;
    }
  }
  for (const TScriptCommand& command : script.Commands) {
    if (status != kExitOk) break;
    // A Ctrl-C between commands stops the run as one during a command does.
    if (CancelRequested()) {
      std::fflush(out);
      std::fprintf(err, "trevisk-cli: User terminated\n");
      status = kExitFailed;
      break;
    }
    frontEnd.SetCommand(&command);
    const TCommandResult result = RunCommand(session, command);
    frontEnd.SetCommand(nullptr);
    std::fflush(out);
    if (!result.Ok()) status = ReportProblem(err, command, result);
  }
  std::fflush(out);
  buffer.SetListener({});
  buffer.CloseEcho();
  return status;
}

void InstallInterruptHandler() {
  struct sigaction action {};
  action.sa_handler = OnInterrupt;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESETHAND;
  sigaction(SIGINT, &action, nullptr);
}
