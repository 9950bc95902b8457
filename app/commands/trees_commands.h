// The Trees-menu commands of the active document's current profile that list and export trees:
// Trees Show and Trees Save to file.
#pragma once

#include <optional>
#include <string>

#include "app/commands/command_result.h"

class TSession;

struct TShowOptions {
  // Neither given: all trees ("All"); otherwise from..to, each defaulting to the dialog's box
  // (1 and the number of trees), in either order.
  std::optional<int> From;
  std::optional<int> To;
  bool Compress = false;
  bool IncludeInactive = false;
};

// The entries of the export dialog's format list.
enum class TExportFormat { Nexus, Hennig86, NexusTreesBlock, Freqpars, Phylip };

struct TExportOptions {
  std::string FileName;
  TExportFormat Format = TExportFormat::Nexus;
};

// The dialog's text of a format ("NEXUS (TREES block)") and the writer's format code.
const char* ExportFormatText(TExportFormat format);
int ExportFormatCode(TExportFormat format);
// FREQPARS and PHYLIP are offered only for a profile whose trees are all fully resolved.
bool NeedsFullyResolved(TExportFormat format);

[[nodiscard]] TCommandResult ShowTrees(TSession& session, const TShowOptions& options);
[[nodiscard]] TCommandResult ExportActiveTrees(TSession& session, const TExportOptions& options);
