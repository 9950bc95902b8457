// Trees Consensus: the consensus trees of the active document's current profile, optionally
// saved to a consensus tree file.
#pragma once

#include <string>

#include "app/commands/command_result.h"

class TSession;

// The methods mask of the consensus dialog, in its order.
enum : unsigned {
  kConsensusStrict = 1,
  kConsensusMajorityRule = 2,
  kConsensusSemiStrict = 4,
  kConsensusNelson = 8,
  kConsensusAdams = 16,
};

struct TConsensusOptions {
  unsigned Methods = kConsensusStrict;  // 0: nothing happens
  std::string FileName;                 // empty: no consensus tree file ("Save trees" off)
};

[[nodiscard]] TCommandResult ComputeConsensus(TSession& session, const TConsensusOptions& options);
