/*
 * Runs the two commands that list or export the trees of the session's current profile. Each first
 * checks its options against the profile and returns a refusal if they do not fit; only then does
 * it create a TCommandRun, echo the command, open the progress display, start the timing, compute
 * and end with the verdict. The format functions supply the texts and codes that the export uses.
 */
#include "app/commands/trees_commands.h"

#include <string>

#include "app/commands/command_run.h"
#include "app/commands/session.h"
#include "files/nexus_writer.h"
#include "output/display_buffer.h"
#include "output/error_info.h"
#include "output/text_sink.h"
#include "profile/profile.h"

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
  // Reached only by a value outside the enumeration. The switch has no default, so a compiler can
  // warn when a new format lacks its case.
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
  if (profile == nullptr) return NoDocumentRefusal();
  const int treeCount = profile->TreeCount();
  int first = 1;
  int last = treeCount;
  // One bound is enough to leave the "all trees" case: with 10 trees, From 4 alone gives 4 to 10
  // and To 4 alone gives 1 to 4.
  if (options.From || options.To) {
    first = options.From.value_or(1);
    last = options.To.value_or(treeCount);
    // Each bound is checked by itself and the two are not sorted, so 8 to 3 passes here and
    // reaches ListTrees in that order.
    for (int n : {first, last}) {
      if (n < 1 || n > treeCount) return TreeOutOfRangeRefusal(n, treeCount);
    }
  }
  TCommandRun run(session);
  run.OpenProgress(TProgressTemplate::ShowTreesInfo);
  run.StartTiming();
  run.Echo("COMMAND: Trees Show");
  run.Compute(
      [&] { return profile->ListTrees(Output(), first, last, options.Compress, options.IncludeInactive); },
      kErrUndocumented);
  return run.End(TEnding::Verdict);
}

TCommandResult ExportActiveTrees(TSession& session, const TExportOptions& options) {
  TProfile* profile = session.CurrentProfile();
  if (profile == nullptr) return NoDocumentRefusal();
  // Checked before the run exists, so a refused export echoes nothing and does not reach the
  // writer.
  if (NeedsFullyResolved(options.Format) && !profile->HasAll(pfFullyResolved)) {
    return Refusal(std::string(ExportFormatText(options.Format)) +
                   " is offered only when every tree of the profile is fully resolved");
  }
  TCommandRun run(session);
  run.EchoWithFile("COMMAND: Trees Save to file ", options.FileName);
  WriteLn(Output(), "   File format = ", ExportFormatText(options.Format));
  WriteLn(Output());
  run.OpenProgress(TProgressTemplate::WriteTreesInfo);
  run.StartTiming();
  run.Compute(
      [&] { return ExportTrees(options.FileName, nullptr, ExportFormatCode(options.Format), *profile); },
      kErrDiskWrite);
  return run.End(TEnding::Verdict);
}
