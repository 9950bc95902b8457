#include "app/commands/consensus_commands.h"

#include "app/commands/report_steps.h"
#include "app/commands/session.h"
#include "compare/consensus_run.h"
#include "output/display_buffer.h"
#include "output/error_info.h"
#include "output/progress.h"
#include "output/text_sink.h"
#include "profile/profile.h"

// The dialog's mask is the run's.
static_assert(unsigned{cmStrict} == unsigned{cmStrict} &&
              unsigned{cmMajorityRule} == unsigned{cmMajorityRule} &&
              unsigned{cmSemiStrict} == unsigned{cmSemiStrict} && unsigned{cmNelson} == unsigned{cmNelson} &&
              unsigned{cmAdams} == unsigned{cmAdams});

TCommandResult ComputeConsensus(TSession& session, const TConsensusOptions& options) {
  TProfile* profile = session.CurrentProfile();
  if (profile == nullptr) return Refusal("no document is open");
  if (profile->ActiveCount() == 0) return Refusal("the profile has no active tree");
  const unsigned methods = options.Methods & (cmStrict | cmMajorityRule | cmSemiStrict | cmNelson | cmAdams);
  if (methods == 0) return {};
  ResetErrorInfo();
  TProgressScope progress(session.Progress(), "CONSENSUS_INFO_DIALOG");
  DisplayBuffer().StartTiming();
  ProgressText(piStatus, "Consensus");
  RunComputation([&] {
    // A false result leaves its code in ErrorInfo, where FinishProgress finds it.
    if (!RunConsensus(*profile, methods, options.FileName, Output()) && !HasError()) {
      SetErrorCode(kErrUndocumented);
    }
  });
  return FinishProgress(progress);
}
