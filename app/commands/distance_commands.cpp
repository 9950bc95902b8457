/*
 * Compares trees within the current profile: the current tree with one other, or the active trees
 * among themselves. Dialog choices become bit masks first, ct bits for the pair and df and tq bits
 * for the table. Each command then checks its preconditions, opens a TCommandRun, and computes
 * into the report; End reads the outcome from the error record. DistanceFlags also serves the
 * comparison between documents.
 */
#include "app/commands/distance_commands.h"

#include <memory>
#include <string>

#include "app/commands/command_run.h"
#include "app/commands/session.h"
#include "compare/distance_report.h"
#include "compare/triplets.h"
#include "output/display_buffer.h"
#include "output/error_info.h"
#include "output/histogram.h"
#include "output/progress.h"
#include "output/text_sink.h"
#include "profile/profile.h"

namespace {

constexpr const char* kNeedsBinary = "NNI and agreement subtrees need fully resolved trees";

uint16_t ValueFlags(TSubsetValue value) {
  switch (value) {
    case TSubsetValue::ResolvedDifferent:
      return tqResolvedDifferent;
    case TSubsetValue::ResolvedSame:
      return tqResolvedSame;
    case TSubsetValue::SymmetricDifference:
      return tqSD;
    case TSubsetValue::DoNotConflict:
      return tqDC;
    case TSubsetValue::ExplicitlyAgree:
      return tqEA;
    case TSubsetValue::StrictJointAssertions:
      return tqSJA;
    case TSubsetValue::All:
      return tqAllValues;
  }
  // Reached only by a value outside the enumeration, which is treated as ResolvedDifferent.
  return tqResolvedDifferent;
}

unsigned CompareTreeMeasures(const TCompareTreeOptions& options) {
  return (options.Partitions ? ctPartitions : 0u) | (options.Triplets ? ctTriplets : 0u) |
         (options.Quartets ? ctQuartets : 0u) | (options.Nni ? ctNni : 0u) |
         (options.Agreement ? ctAgreement : 0u);
}

}  // namespace

// Variant counts only for NNI and Value only for triplets and quartets; for other measures they
// are ignored. Quartets with SymmetricDifference, for example, give dfQuartets | tqSD.
uint16_t DistanceFlags(const TMeasureChoice& choice) {
  switch (choice.Measure) {
    case TDistanceMeasure::Partition:
      return dfPartition;
    case TDistanceMeasure::Agreement:
      return dfAgreement;
    case TDistanceMeasure::Nni:
      // Dus is the remaining case, so a new variant would be taken for it until it gets a test of
      // its own.
      return choice.Variant == TNniVariant::Dra   ? dfNniDra
             : choice.Variant == TNniVariant::Drs ? dfNniDrs
                                                  : dfNniDus;
    case TDistanceMeasure::Triplets:
      return static_cast<uint16_t>(dfTriplets | ValueFlags(choice.Value));
    case TDistanceMeasure::Quartets:
      return static_cast<uint16_t>(dfQuartets | ValueFlags(choice.Value));
  }
  return dfPartition;
}

TCommandResult CompareTreeWith(TSession& session, const TCompareTreeOptions& options) {
  TProfile* profile = session.CurrentProfile();
  if (profile == nullptr) return NoDocumentRefusal();
  const int current = profile->CurrentTreeNumber();
  // The default passes through the same checks as a chosen number. In a profile of one tree no
  // number can pass: 1 is the current tree and anything else is out of range.
  const int other = options.With.value_or(DefaultOtherTree(current));
  const int treeCount = profile->TreeCount();
  if (other < 1 || other > treeCount) return TreeOutOfRangeRefusal(other, treeCount);
  if (other == current) return Refusal("tree " + std::to_string(other) + " is the current tree");
  // Asks it of the whole profile, although only two trees are compared, so an unresolved tree
  // elsewhere also causes the refusal.
  if ((options.Nni || options.Agreement) && !profile->HasAll(pfFullyResolved)) return Refusal(kNeedsBinary);
  const unsigned measures = CompareTreeMeasures(options);
  // Tested after the refusals, so a bad tree number is reported even when no measure is chosen.
  // Otherwise the command is Done without an echo.
  if (measures == 0) return {};

  TCommandRun run(session);
  run.OpenProgress(TProgressTemplate::CompareTreeWithInfo);
  run.StartTiming();
  ProgressText(piStatus, "Comparing");
  run.Echo("COMMAND: Trees Compare tree with");
  // The return value is dropped on purpose, since End takes the outcome from the error record.
  run.Compute([&] { (void)CompareTrees(Output(), *profile, measures, current, other); });
  return run.End(TEnding::Verdict);
}

TCommandResult TreeToTreeDistances(TSession& session, const TDistancesOptions& options) {
  TProfile* profile = session.CurrentProfile();
  if (profile == nullptr) return NoDocumentRefusal();
  const TDistanceMeasure measure = options.Choice.Measure;
  if ((measure == TDistanceMeasure::Nni || measure == TDistanceMeasure::Agreement) &&
      !profile->HasAll(pfFullyResolved))
    return Refusal(kNeedsBinary);
  // Two active trees make the one pair that a distance needs. The count is of active trees, so a
  // larger profile can still be refused.
  if (profile->ActiveCount() < 2) return Refusal("tree-to-tree distances need at least 2 active trees");

  TCommandRun run(session);
  run.OpenProgress(TProgressTemplate::TreeToTreeInfo);
  run.StartTiming();
  ProgressText(piStatus, "Comparing trees");
  run.Echo("COMMAND: Trees Tree-to-tree distances");
  std::unique_ptr<THistogram> histogram;
  run.Compute([&] {
    histogram = DistanceTable(Output(), *profile, DistanceFlags(options.Choice), true);
    // HasError keeps a summary from following a table that was cancelled or failed. Without
    // Summary the histogram is still returned, only its text is left out.
    if (histogram != nullptr && options.Summary && !HasError()) histogram->Report(Output());
  });
  TCommandResult result = run.End(TEnding::Verdict);
  // Must follow End, which creates the result; only a successful run passes its histogram on.
  if (result.Ok() && histogram != nullptr) result.Histograms.push_back(std::move(histogram));
  return result;
}
