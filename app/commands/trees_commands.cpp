#include "app/commands/trees_commands.h"

#include <string>

#include "app/commands/report_steps.h"
#include "app/commands/session.h"
#include "files/nexus_writer.h"
#include "output/display_buffer.h"
#include "output/error_info.h"
#include "output/text_sink.h"
#include "profile/profile.h"

namespace {

TCommandResult TreeNumberOutOfRange(int n, int treeCount) {
  return Refusal("tree " + std::to_string(n) + " is not in the profile (trees run from 1 to " +
                 std::to_string(treeCount) + ")");
}

}  // namespace

const char* ExportFormatText(TExportFormat format) {
  switch (format) {
    case TExportFormat::Nexus:
      return "NEXUS";
    case TExportFormat::Hennig86:
      return "Hennig86 tree file";
    case TExportFormat::NexusTreesBlock:
      return "NEXUS (TREES block)";
    case TExportFormat::Freqpars:
      return "FREQPARS";
    case TExportFormat::Phylip:
      return "PHYLIP";
  }
  return "NEXUS";
}

// The dialog derives the code from the chosen text: a NEXUS text naming TREES is the block with
// its translation table.
int ExportFormatCode(TExportFormat format) {
  switch (format) {
    case TExportFormat::Nexus:
      return exNexus;
    case TExportFormat::Hennig86:
      return exHennig86;
    case TExportFormat::NexusTreesBlock:
      return exTreesBlockTranslate;
    case TExportFormat::Freqpars:
      return exFreqpars;
    case TExportFormat::Phylip:
      return exPhylip;
  }
  return exNexus;
}

bool NeedsFullyResolved(TExportFormat format) {
  return format == TExportFormat::Freqpars || format == TExportFormat::Phylip;
}

TCommandResult ShowTrees(TSession& session, const TShowOptions& options) {
  const TProfile* profile = session.CurrentProfile();
  if (profile == nullptr) return Refusal("no document is open");
  const int treeCount = profile->TreeCount();
  int first = 1;
  int last = treeCount;
  if (options.From || options.To) {
    first = options.From.value_or(1);
    last = options.To.value_or(treeCount);
    for (int n : {first, last}) {
      if (n < 1 || n > treeCount) return TreeNumberOutOfRange(n, treeCount);
    }
  }
  ResetErrorInfo();
  TProgressScope progress(session.Progress(), "SHOW_TREES_INFO_DIALOG");
  DisplayBuffer().StartTiming();
  EchoCommand("COMMAND: Trees Show");
  RunComputation([&] {
    // A false result leaves its code in ErrorInfo, where FinishProgress finds it.
    if (!profile->ListTrees(Output(), first, last, options.Compress, options.IncludeInactive) &&
        !HasError()) {
      SetErrorCode(kErrUndocumented);
    }
  });
  return FinishProgress(progress);
}

TCommandResult ExportActiveTrees(TSession& session, const TExportOptions& options) {
  TProfile* profile = session.CurrentProfile();
  if (profile == nullptr) return Refusal("no document is open");
  if (NeedsFullyResolved(options.Format) && !profile->HasAll(pfFullyResolved)) {
    return Refusal(std::string(ExportFormatText(options.Format)) +
                   " is offered only when every tree of the profile is fully resolved");
  }
  ResetErrorInfo();
  EchoCommandWithFile("COMMAND: Trees Save to file ", options.FileName);
  WriteLn(Output(), "   File format = ", ExportFormatText(options.Format));
  WriteLn(Output());
  TProgressScope progress(session.Progress(), "WRITE_TREES_INFO_DIALOG");
  DisplayBuffer().StartTiming();
  RunComputation([&] {
    if (!ExportTrees(options.FileName, nullptr, ExportFormatCode(options.Format), *profile) && !HasError()) {
      SetErrorCode(kErrDiskWrite);
    }
  });
  return FinishProgress(progress);
}
