// Trees Heuristic search: host trees for the active document's DISTRIBUTION blocks, which replace
// the trees of its main profile.
#pragma once

#include "app/commands/command_result.h"

class TSession;

struct TSearchOptions {
  int Swapping = 1;        // 0 none, 1 NNI, 2 SPR
  int Criterion = 1;       // 0 duplications, 1 leaves added, 2 losses
  bool AllBlocks = true;   // false: the current block only (always so with a single block)
  // The answers the program asks the user for: go on once the store of trees is full (without
  // storing more), and keep the trees of an interrupted search.
  bool ContinueWhenStoreFull = true;
  bool KeepTreesOfInterruptedSearch = true;
};

[[nodiscard]] TCommandResult HeuristicSearch(TSession& session, const TSearchOptions& options);
