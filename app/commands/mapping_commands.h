// The mapping commands of the Trees menu: Reconcile with tree, Map onto all trees, Prune each leaf
// and Map options. The associate tree is the current tree of the active document's current
// (DISTRIBUTION) profile; the host trees are those of the document's main profile.
#pragma once

#include <memory>
#include <optional>

#include "app/commands/command_result.h"

class TSession;
class THistogram;

struct TMapAllOptions {
  bool AllBlocks = true;  // false: the current block only (always so with a single block)
};

struct TMapOptionsChoice {
  std::optional<bool> AbsenceIsMissing;  // none: left as it is
  std::optional<bool> MapWidespread;
};

struct TReconcileCommand {};
struct TPruneEachLeafCommand {};

[[nodiscard]] TCommandResult ReconcileWithTree(TSession& session);
// The two histograms (leaves added, losses), when given, receive what the report made.
[[nodiscard]] TCommandResult MapOntoAll(TSession& session, const TMapAllOptions& options,
                                        std::unique_ptr<THistogram>* leavesAdded = nullptr,
                                        std::unique_ptr<THistogram>* losses = nullptr);
[[nodiscard]] TCommandResult PruneEachAssociateLeaf(TSession& session);
// The options of the active document.
[[nodiscard]] TCommandResult ChooseMapOptions(TSession& session, const TMapOptionsChoice& options);
