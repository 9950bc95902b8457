// The mapping commands of the Trees menu: Reconcile with tree, Map onto all trees, Prune each leaf
// and Map options. The associate tree is the current tree of the active document's current
// (DISTRIBUTION) profile; the host trees are those of the document's main profile.
#pragma once

#include <optional>

#include "app/commands/command_result.h"

class TSession;

struct TMapAllOptions {
  bool AllBlocks = true;  // false: the current block only (always so with a single block)
};

struct TMapOptionsChoice {
  std::optional<bool> AbsenceIsMissing;  // none: left as it is
  std::optional<bool> MapWidespread;
};

// The reconciled tree comes back in the result, for the program's reconciled-tree window.
[[nodiscard]] TCommandResult ReconcileWithTree(TSession& session);
// The histograms the report made (leaves added, then losses) come back in the result.
[[nodiscard]] TCommandResult MapOntoAll(TSession& session, const TMapAllOptions& options);
[[nodiscard]] TCommandResult PruneEachAssociateLeaf(TSession& session);
// The options of the active document.
[[nodiscard]] TCommandResult ChooseMapOptions(TSession& session, const TMapOptionsChoice& options);
