// Trees Consensus: the consensus trees of the active document's current profile, optionally
// saved to a consensus tree file.
#pragma once

#include <string>

#include "app/commands/command_result.h"

class TSession;

// The dialog's check boxes.
struct TConsensusOptions {
  bool Strict = true;
  bool MajorityRule = false;
  bool SemiStrict = false;
  bool Nelson = false;
  bool Adams = false;
  std::string FileName;  // empty: no consensus tree file ("Save trees" off)
};

// The run's methods mask of the chosen methods; with none, nothing happens.
unsigned ConsensusMethods(const TConsensusOptions& options);

[[nodiscard]] TCommandResult ComputeConsensus(TSession& session, const TConsensusOptions& options);
