// Trees Consensus: the consensus trees of the active document's current profile, optionally
// saved to a consensus tree file.
#pragma once

#include <string>

#include "app/commands/command_result.h"
#include "compare/consensus_run.h"

class TSession;

struct TConsensusOptions {
  unsigned Methods = cmStrict;  // the methods mask; 0: nothing happens
  std::string FileName;         // empty: no consensus tree file ("Save trees" off)
};

[[nodiscard]] TCommandResult ComputeConsensus(TSession& session, const TConsensusOptions& options);
