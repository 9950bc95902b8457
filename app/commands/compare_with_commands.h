// Trees Compare with: the active document's current profile against another document's current
// profile.
#pragma once

#include <cstdint>

#include "app/commands/command_result.h"
#include "app/commands/distance_commands.h"

class TSession;

struct TCompareWithOptions {
  int Document = 0;       // the other document's number (1-based); it must not be the active one
  TMeasureChoice Choice;  // triplets and quartets are compared on one value, not all
  bool Pairs = false;     // "Pairs": the k-th active tree of each; otherwise all against all
  bool Histogram = true;
};

// The measures the dialog grays for comparing the active document with document `document`, as
// distance-flag bits: 0xF000 (NNI and agreement subtree) unless both current profiles are fully
// resolved, 4 (quartets) when fewer than 4 active leaves have labels the other profile shares.
// These are the measures CompareWithDocument refuses.
uint16_t CompareWithGrayedMeasures(const TSession& session, int document);

// The comparison's histogram, when one was made, comes back in the result.
[[nodiscard]] TCommandResult CompareWithDocument(TSession& session, const TCompareWithOptions& options);
