// Trees Compare tree with and Trees Tree-to-tree distances of the active document's current
// profile, and the measure choice they share with Compare with.
#pragma once

#include <cstdint>
#include <optional>

#include "app/commands/command_result.h"
#include "compare/distance_measure.h"

class TSession;

// The value a triplet or quartet table shows.
enum class TSubsetValue {
  ResolvedDifferent,
  ResolvedSame,
  SymmetricDifference,
  DoNotConflict,
  ExplicitlyAgree,
  StrictJointAssertions,
  All
};
enum class TNniVariant { Dra, Drs, Dus };

// One measure as the submenu and the Compare with dialog choose it; the value counts for triplets
// and quartets, the variant for NNI.
struct TMeasureChoice {
  TDistanceMeasure Measure = TDistanceMeasure::Partition;
  TSubsetValue Value = TSubsetValue::ResolvedDifferent;
  TNniVariant Variant = TNniVariant::Dra;
};

// The distance-flags word of a choice.
uint16_t DistanceFlags(const TMeasureChoice& choice);

struct TCompareTreeOptions {
  std::optional<int> With;  // none: 2 when the current tree is 1, else 1
  // The dialog's check boxes; with none chosen nothing is written or computed.
  bool Partitions = true;
  bool Triplets = false;
  bool Quartets = false;
  bool Nni = false;
  bool Agreement = false;
};

struct TDistancesOptions {
  TMeasureChoice Choice;
  // The histogram's text summary closes the report; the program, which shows the histogram in a
  // window, may leave it out.
  bool Summary = true;
};

[[nodiscard]] TCommandResult CompareTreeWith(TSession& session, const TCompareTreeOptions& options);
// The table's histogram, when one was made, comes back in the result.
[[nodiscard]] TCommandResult TreeToTreeDistances(TSession& session, const TDistancesOptions& options);
