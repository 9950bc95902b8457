// Trees Heuristic search: host trees for the active document's DISTRIBUTION blocks, which replace
// the trees of its main profile.
#pragma once

#include "app/commands/command_result.h"

class TSession;

enum class TSwapping { None, Nni, Spr };
enum class TSearchCriterion { Duplications, LeavesAdded, Losses };

struct TSearchOptions {
  TSwapping Swapping = TSwapping::Nni;
  TSearchCriterion Criterion = TSearchCriterion::LeavesAdded;
  bool AllBlocks = true;  // false: the current block only (always so with a single block)
  // The user has already agreed that the TREES block's trees be replaced: the program asks before
  // its dialog, so the command does not ask again.
  bool ReplaceAgreed = false;
};

// The program's questions go to the session's front end: whether the trees of the TREES block may
// be replaced (nothing happens on No; not asked when ReplaceAgreed), whether the search goes on
// once its store is full, and whether an interrupted search keeps its trees.
[[nodiscard]] TCommandResult HeuristicSearch(TSession& session, const TSearchOptions& options);
