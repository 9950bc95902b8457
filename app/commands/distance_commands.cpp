#include "app/commands/distance_commands.h"

#include <string>

#include "app/commands/report_steps.h"
#include "app/commands/session.h"
#include "compare/distance_measure.h"
#include "compare/distance_report.h"
#include "output/display_buffer.h"
#include "output/error_info.h"
#include "output/histogram.h"
#include "output/progress.h"
#include "output/text_sink.h"
#include "profile/profile.h"

namespace {

TCommandResult NoDocument() { return Refusal("no document is open"); }

constexpr const char* kNeedsBinary = "NNI and agreement subtrees need fully resolved trees";

}  // namespace

TCommandResult CompareTreeWith(TSession& session, const TCompareTreeOptions& options) {
  TProfile* profile = session.CurrentProfile();
  if (profile == nullptr) return NoDocument();
  const int current = profile->CurrentTreeNumber();
  const int other = options.With.value_or(DefaultOtherTree(current));
  const int treeCount = profile->TreeCount();
  if (other < 1 || other > treeCount) {
    return Refusal("tree " + std::to_string(other) + " is not in the profile (trees run from 1 to " +
                   std::to_string(treeCount) + ")");
  }
  if (other == current) return Refusal("tree " + std::to_string(other) + " is the current tree");
  if ((options.Measures & (ctNni | ctAgreement)) != 0 && !profile->HasAll(pfFullyResolved))
    return Refusal(kNeedsBinary);
  if ((options.Measures & 31u) == 0) return TCommandResult();

  ResetErrorInfo();
  TProgressScope progress(session.Progress(), "CTW_INFO_DIALOG");
  DisplayBuffer().StartTiming();
  ProgressText(piStatus, "Comparing");
  EchoCommand("COMMAND: Trees Compare tree with");
  RunComputation([&] { (void)CompareTrees(Output(), *profile, options.Measures & 31u, current, other); });
  return FinishProgress(progress);
}

TCommandResult TreeToTreeDistances(TSession& session, const TDistancesOptions& options,
                                   std::unique_ptr<THistogram>* histogram) {
  if (histogram != nullptr) histogram->reset();
  TProfile* profile = session.CurrentProfile();
  if (profile == nullptr) return NoDocument();
  const TDistanceMeasure measure = MeasureOfFlags(options.Flags);
  if ((measure == TDistanceMeasure::Nni || measure == TDistanceMeasure::Agreement) &&
      !profile->HasAll(pfFullyResolved))
    return Refusal(kNeedsBinary);
  if (profile->ActiveCount() < 2) return Refusal("tree-to-tree distances need at least 2 active trees");

  TProgressScope progress(session.Progress(), "TREE_TO_TREE_INFO_DIALOG");
  DisplayBuffer().StartTiming();
  ProgressText(piStatus, "Comparing trees");
  EchoCommand("COMMAND: Trees Tree-to-tree distances");
  ResetErrorInfo();
  std::unique_ptr<THistogram> made;
  RunComputation([&] {
    made = DistanceTable(Output(), *profile, options.Flags, true);
    // Without a window to show it in, the histogram's text summary closes the report.
    if (made != nullptr && !HasError()) made->Report(Output());
  });
  const TCommandResult result = FinishProgress(progress);
  if (result.Ok() && histogram != nullptr) *histogram = std::move(made);
  return result;
}
