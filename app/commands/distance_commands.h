// Trees Compare tree with and Trees Tree-to-tree distances of the active document's current
// profile.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include "app/commands/command_result.h"
#include "compare/distance_report.h"

class TSession;
class THistogram;

struct TCompareTreeOptions {
  std::optional<int> With;           // none: 2 when the current tree is 1, else 1
  unsigned Measures = ctPartitions;  // the measures mask; 0: nothing is written or computed
};

struct TDistancesOptions {
  uint16_t Flags = 1;  // the distance-table flags (partition metric 1, triplets 2, ..., 0x8000)
};

[[nodiscard]] TCommandResult CompareTreeWith(TSession& session, const TCompareTreeOptions& options);
// `histogram`, when given, receives the table's histogram (none when the table made none).
[[nodiscard]] TCommandResult TreeToTreeDistances(TSession& session, const TDistancesOptions& options,
                                                 std::unique_ptr<THistogram>* histogram = nullptr);
