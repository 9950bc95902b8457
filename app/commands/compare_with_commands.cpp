#include "app/commands/compare_with_commands.h"

#include <string>
#include <utility>

#include "app/commands/report_steps.h"
#include "app/commands/session.h"
#include "compare/distance_measure.h"
#include "compare/profile_comparison.h"
#include "output/display_buffer.h"
#include "output/error_info.h"
#include "output/histogram.h"
#include "output/progress.h"
#include "output/text_sink.h"
#include "profile/profile.h"

TCommandResult CompareWithDocument(TSession& session, const TCompareWithOptions& options,
                                   std::unique_ptr<THistogram>* histogram) {
  if (histogram != nullptr) histogram->reset();
  TProfile* active = session.CurrentProfile();
  if (active == nullptr) return Refusal("no document is open");
  const int count = session.DocumentCount();
  if (options.Document < 1 || options.Document > count) {
    return Refusal("document " + std::to_string(options.Document) + " is not open (documents run from 1 to " +
                   std::to_string(count) + ")");
  }
  if (options.Document == session.ActiveNumber()) {
    return Refusal("document " + std::to_string(options.Document) + " is the active document");
  }
  const TProfile* other = session.Document(options.Document)->CurrentProfile();
  if (other == nullptr) return Refusal("document " + std::to_string(options.Document) + " has no profile");

  const TDistanceMeasure measure = MeasureOfFlags(options.Flags);
  if ((measure == TDistanceMeasure::Nni || measure == TDistanceMeasure::Agreement) &&
      !(active->HasAll(pfFullyResolved) && other->HasAll(pfFullyResolved))) {
    return Refusal("NNI and agreement subtrees need fully resolved trees in both profiles");
  }
  if (measure == TDistanceMeasure::Quartets && SharedLabelCount(*active, *other) < 4) {
    return Refusal("quartets need at least 4 active leaves whose labels the other profile shares");
  }
  if (!NamesOneValue(options.Flags)) {
    return Refusal("triplets and quartets are compared on one value: d, s, SD, DC, EA or SJA");
  }

  ResetErrorInfo();
  TProgressScope progress(session.Progress(), "TREE_TO_TREE_INFO_DIALOG");
  DisplayBuffer().StartTiming();
  ProgressText(piStatus, "Comparing trees");
  EchoCommand("COMMAND: Trees Compare with");
  std::unique_ptr<THistogram> made;
  RunComputation([&] {
    int16_t error = 0;
    made =
        CompareProfiles(Output(), *active, *other, options.Flags, !options.Pairs, options.Histogram, error);
    // Without a window to show it in, the histogram's text summary closes the report.
    if (made != nullptr && error == 0) made->Report(Output());
  });
  const TCommandResult result = FinishProgress(progress);
  if (result.Ok() && histogram != nullptr) *histogram = std::move(made);
  return result;
}
