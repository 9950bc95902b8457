/*
 * Compares the active profile with that of another open document and hands back the histogram. All
 * refusals are settled before the TCommandRun exists, so a refused comparison leaves no echo in
 * the report and opens no display. The graying function applies the same resolution and
 * shared-label tests, and the two have to change together.
 */
#include "app/commands/compare_with_commands.h"

#include <memory>
#include <string>

#include "app/commands/command_run.h"
#include "app/commands/session.h"
#include "compare/distance_measure.h"
#include "compare/profile_comparison.h"
#include "output/display_buffer.h"
#include "output/histogram.h"
#include "output/progress.h"
#include "output/text_sink.h"
#include "profile/profile.h"

uint16_t CompareWithGrayedMeasures(const TSession& session, int document) {
  const TProfile* active = session.CurrentProfile();
  const TTreeFile* file = session.Document(document);
  const TProfile* other = file != nullptr ? file->CurrentProfile() : nullptr;
  // A missing profile also gives 0, so 0 alone does not mean that the comparison can run.
  if (active == nullptr || other == nullptr) return 0;
  uint16_t grayed = 0;
  // One profile that is not fully resolved is enough. With only 3 shared labels as well, the
  // result is 0xF000 | 4, or 0xF004.
  if (!(active->HasAll(pfFullyResolved) && other->HasAll(pfFullyResolved))) grayed |= 0xF000;
  if (SharedLabelCount(*active, *other) < 4) grayed |= dfQuartets;
  return grayed;
}

TCommandResult CompareWithDocument(TSession& session, const TCompareWithOptions& options) {
  TProfile* active = session.CurrentProfile();
  if (active == nullptr) return NoDocumentRefusal();
  const int count = session.DocumentCount();
  // Must come before the lookup below, whose pointer is used without a null test.
  if (options.Document < 1 || options.Document > count)
    return DocumentOutOfRangeRefusal(options.Document, count);
  if (options.Document == session.ActiveNumber()) {
    return Refusal("document " + std::to_string(options.Document) + " is the active document");
  }
  const TProfile* other = session.Document(options.Document)->CurrentProfile();
  if (other == nullptr) return Refusal("document " + std::to_string(options.Document) + " has no profile");

  const uint16_t flags = DistanceFlags(options.Choice);
  const TDistanceMeasure measure = options.Choice.Measure;
  if ((measure == TDistanceMeasure::Nni || measure == TDistanceMeasure::Agreement) &&
      !(active->HasAll(pfFullyResolved) && other->HasAll(pfFullyResolved))) {
    return Refusal("NNI and agreement subtrees need fully resolved trees in both profiles");
  }
  if (measure == TDistanceMeasure::Quartets && SharedLabelCount(*active, *other) < 4) {
    return Refusal("quartets need at least 4 active leaves whose labels the other profile shares");
  }
  // Looks at the finished flags rather than the choice, so it comes after DistanceFlags.
  if (!NamesOneValue(flags)) {
    return Refusal("triplets and quartets are compared on one value: d, s, SD, DC, EA or SJA");
  }

  TCommandRun run(session);
  run.OpenProgress(TProgressTemplate::TreeToTreeInfo);
  run.StartTiming();
  ProgressText(piStatus, "Comparing trees");
  run.Echo("COMMAND: Trees Compare with");
  std::unique_ptr<THistogram> histogram;
  run.Compute([&] {
    int16_t error = 0;
    // Pairs is passed inverted, because the parameter asks for all against all. A nonzero error
    // holds back the summary.
    histogram = CompareProfiles(Output(), *active, *other, flags, !options.Pairs, options.Histogram, error);
    // The histogram's text summary follows the tables; the histogram itself goes to its window.
    if (histogram != nullptr && error == 0) histogram->Report(Output());
  });
  TCommandResult result = run.End(TEnding::VerdictSpacedError);
  // Attached after End, which builds the result from the error record alone. After a failure or
  // cancel the histogram is freed here with its local pointer.
  if (result.Ok() && histogram != nullptr) result.Histograms.push_back(std::move(histogram));
  return result;
}
