// Trees Compare tree with and Trees Tree-to-tree distances of the active document's current
// profile.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include "app/commands/command_result.h"

class TSession;
class THistogram;

// The measures mask of the compare-tree dialog.
enum : unsigned {
  kCompareTreePartitions = 1,
  kCompareTreeTriplets = 2,
  kCompareTreeQuartets = 4,
  kCompareTreeNni = 8,
  kCompareTreeAgreement = 16,
};

struct TCompareTreeOptions {
  std::optional<int> With;                   // none: 2 when the current tree is 1, else 1
  unsigned Measures = kCompareTreePartitions;  // 0: nothing is written or computed
};

struct TDistancesOptions {
  uint16_t Flags = 1;  // the distance-table flags (partition metric 1, triplets 2, ..., 0x8000)
};

[[nodiscard]] TCommandResult CompareTreeWith(TSession& session, const TCompareTreeOptions& options);
// `histogram`, when given, receives the table's histogram (none when the table made none).
[[nodiscard]] TCommandResult TreeToTreeDistances(TSession& session, const TDistancesOptions& options,
                                                 std::unique_ptr<THistogram>* histogram = nullptr);
