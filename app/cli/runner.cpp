#include "app/cli/runner.h"

#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <new>
#include <string_view>
#include <type_traits>

#include "app/cli/ascii_output.h"
#include "app/cli/terminal_progress.h"
#include "app/commands/session.h"
#include "output/safe_file.h"
#include "output/histogram.h"
#include "output/display_buffer.h"
#include "output/error_info.h"
#include "output/progress.h"
#include "output/text_sink.h"

namespace {

template <typename... Handlers>
struct TOverloaded : Handlers... {
  using Handlers::operator()...;
};
template <typename... Handlers>
TOverloaded(Handlers...) -> TOverloaded<Handlers...>;

// Messages start with the blank of the status-line margin; standard error has none.
std::string_view WithoutMargin(std::string_view message) {
  while (!message.empty() && message.front() == ' ') message.remove_prefix(1);
  return message;
}

void PrintUsageError(std::FILE* err, const std::string& message) {
  std::fprintf(err, "trevisk-cli: %s\n%s", message.c_str(), UsageText());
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

// What a failed or refused command leaves on standard error; its exit status.
int ReportProblem(std::FILE* err, const TScriptCommand& command, const TCommandResult& result) {
  std::string message = "line " + std::to_string(command.Line) + ": " + command.Text + ": " +
                        std::string(WithoutMargin(result.Message));
  if (result.Outcome == TOutcome::Failed && result.Line > 0) {
    message += " (at line " + std::to_string(result.Line) + ", column " + std::to_string(result.Column) + ")";
  }
  std::fprintf(err, "trevisk-cli: %s\n", message.c_str());
  return result.Outcome == TOutcome::Refused ? kExitUsage : kExitFailed;
}

void OnInterrupt(int) { SetCancelRequested(true); }

// The histogram window's data, the class text, written where the command line asked for it. A
// command that made no histogram (too few trees) writes no file: that is said on standard error
// as a message of the command.
TCommandResult WithHistogramFile(TCommandResult result, const std::unique_ptr<THistogram>& histogram,
                                 const std::string& fileName) {
  if (!result.Ok() || fileName.empty()) return result;
  if (!histogram) {
    result.Message = "No histogram was made, so " + fileName + " was not written.";
    return result;
  }
  TSafeFile file(fileName);
  int code = file.Open();
  if (code == kErrNone) {
    histogram->MakeClasses();
    Write(file.Sink(), histogram->ClassText());
    code = file.Commit();
  }
  if (code != kErrNone) {
    SetErrorCode(static_cast<int16_t>(code));
    const std::string message = ErrorMessage() + " (" + fileName + ")";
    ResetErrorInfo();
    WriteLn(Output(), message);
    return {TOutcome::Failed, static_cast<int16_t>(code), message, 0, 0};
  }
  return result;
}

}  // namespace

TCommandResult RunCommand(TSession& session, const TCliCommand& command) {
  try {
    return std::visit(TOverloaded{
                          [&](const TOpenOptions& options) { return OpenFile(session, options); },
                          [&](const TImportOptions& options) { return ImportTrees(session, options); },
                          [&](const TRandomOptions& options) { return GenerateRandom(session, options); },
                          [&](const TAllOptions& options) { return GenerateAll(session, options); },
                          [&](const TSaveOptions& options) { return SaveDocument(session, options); },
                          [&](const TUseCommand& use) { return session.Use(use.Number); },
                          [&](const TBlockCommand& block) {
                            return block.Number ? session.SelectBlock(*block.Number)
                                                : session.SelectBlock(block.Name);
                          },
                          [&](const TTreeCommand& tree) { return session.SelectTree(tree.Number); },
                          [&](const TShowOptions& options) { return ShowTrees(session, options); },
                          [&](const TExportOptions& options) { return ExportActiveTrees(session, options); },
                          [&](const TStatisticsCommand&) { return ShowStatistics(session); },
                          [&](const TDuplicatesCommand&) { return RemoveDuplicateTrees(session); },
                          [&](const TSelectOptions& options) { return SelectActiveTrees(session, options); },
                          [&](const TOrderOptions& options) { return ChooseOrder(session, options); },
                          [&](const TRootingOptions& options) { return ChooseRooting(session, options); },
                          [&](const TOutgroupOptions& options) {
                            return ChooseOutgroupLeaves(session, options);
                          },
                          [&](const TPruneOptions& options) { return PruneLeaves(session, options); },
                          [&](const TNotesOptions& options) { return AboutTrees(session, options); },
                          [&](const TBufferSaveOptions& options) { return SaveDisplayBuffer(options); },
                          [&](const TBufferClearCommand&) { return ClearDisplayBuffer(); },
                          [&](const TEchoFileOptions& options) { return ChooseEchoFile(session, options); },
                          [&](const TEchoSwitchCommand& echo) { return SetEchoOutput(session, echo.On); },
                          [&](const TCompareTreeOptions& options) { return CompareTreeWith(session, options); },
                          [&](const TConsensusOptions& options) { return ComputeConsensus(session, options); },
                          [&](const TDistancesCommand& distances) {
                            std::unique_ptr<THistogram> histogram;
                            const TCommandResult result =
                                TreeToTreeDistances(session, distances.Options, &histogram);
                            return WithHistogramFile(result, histogram, distances.HistogramFile);
                          },
                          [&](const TCompareWithCommand& compare) {
                            std::unique_ptr<THistogram> histogram;
                            const TCommandResult result = CompareWithDocument(session, compare.Options, &histogram);
                            return WithHistogramFile(result, histogram, compare.HistogramFile);
                          },
                          [&](const TReconcileCommand&) { return ReconcileWithTree(session); },
                          [&](const TMapAllOptions& options) { return MapOntoAll(session, options); },
                          [&](const TPruneEachLeafCommand&) { return PruneEachAssociateLeaf(session); },
                          [&](const TMapOptionsChoice& options) { return ChooseMapOptions(session, options); },
                          [&](const TSearchOptions& options) { return HeuristicSearch(session, options); },
                      },
                      command);
  } catch (const std::bad_alloc&) {
    // The commands catch this around their computations; this is what is left (a report line).
    SetErrorCode(kErrNoMemory);
    const std::string message = ErrorMessage();
    ResetErrorInfo();
    WriteLn(Output(), message);
    return {TOutcome::Failed, kErrNoMemory, message, 0, 0};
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
    std::fputs(UsageText(), out);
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

  std::unique_ptr<TTerminalProgress> terminal;
  if (::isatty(::fileno(err))) terminal = std::make_unique<TTerminalProgress>(err);
  TSession session(terminal.get());

  TDisplayBuffer& buffer = DisplayBuffer();
  auto show = [&](std::string_view piece) {
    if (terminal) terminal->Clear();
    // Only the diagram characters, all of which begin with byte E2, change under --ascii.
    const bool convert = options.Ascii && std::memchr(piece.data(), 0xE2, piece.size()) != nullptr;
    const std::string ascii = convert ? AsciiText(piece) : std::string();
    const std::string_view shown = convert ? std::string_view(ascii) : piece;
    std::fwrite(shown.data(), 1, shown.size(), out);
    if (terminal) std::fflush(out);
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
    const TCommandResult result = RunCommand(session, command.Command);
    std::fflush(out);
    if (!result.Ok()) {
      status = ReportProblem(err, command, result);
    } else if (!result.Message.empty()) {
      // What the program shows in a message box without failing the command.
      std::fprintf(err, "trevisk-cli: line %d: %s: %s\n", command.Line, command.Text.c_str(),
                   std::string(WithoutMargin(result.Message)).c_str());
    }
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
