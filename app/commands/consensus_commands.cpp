/*
 * Turns the chosen methods into a mask and runs them over the current profile in one timed run.
 * The trees are collected in a local list and reach the result only on success.
 */
#include "app/commands/consensus_commands.h"

#include <memory>
#include <vector>

#include "app/commands/command_run.h"
#include "app/commands/session.h"
#include "compare/consensus_run.h"
#include "output/display_buffer.h"
#include "output/error_info.h"
#include "output/progress.h"
#include "output/text_sink.h"
#include "profile/profile.h"

unsigned ConsensusMethods(const TConsensusOptions& options) {
  return (options.Strict ? cmStrict : 0u) | (options.MajorityRule ? cmMajorityRule : 0u) |
         (options.SemiStrict ? cmSemiStrict : 0u) | (options.Nelson ? cmNelson : 0u) |
         (options.Adams ? cmAdams : 0u);
}

TCommandResult ComputeConsensus(TSession& session, const TConsensusOptions& options) {
  TProfile* profile = session.CurrentProfile();
  if (profile == nullptr) return NoDocumentRefusal();
  if (profile->ActiveCount() == 0) return Refusal("the profile has no active tree");
  const unsigned methods = ConsensusMethods(options);
  // No method chosen counts as Done, with nothing written. The tests above come first, so a
  // profile without active trees is refused even then.
  if (methods == 0) return {};
  TCommandRun run(session);
  run.OpenProgress(TProgressTemplate::ConsensusInfo);
  run.StartTiming();
  ProgressText(piStatus, "Consensus");
  std::vector<std::unique_ptr<TTree>> trees;
  // A false return without a recorded error becomes kErrUndocumented, so it cannot end as Done.
  run.Compute([&] { return RunConsensus(*profile, methods, options.FileName, Output(), &trees); },
              kErrUndocumented);
  TCommandResult result = run.End(TEnding::Verdict);
  // After a failure or cancel, trees already made are dropped with the local list.
  if (result.Ok()) result.ConsensusTrees = std::move(trees);
  return result;
}
