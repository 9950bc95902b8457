// Trees Compare with: the active document's current profile against another document's current
// profile.
#pragma once

#include "app/commands/command_result.h"
#include "app/commands/distance_commands.h"

class TSession;

struct TCompareWithOptions {
  int Document = 0;       // the other document's number (1-based); it must not be the active one
  TMeasureChoice Choice;  // triplets and quartets are compared on one value, not all
  bool Pairs = false;     // "Pairs": the k-th active tree of each; otherwise all against all
  bool Histogram = true;
};

// The comparison's histogram, when one was made, comes back in the result.
[[nodiscard]] TCommandResult CompareWithDocument(TSession& session, const TCompareWithOptions& options);
