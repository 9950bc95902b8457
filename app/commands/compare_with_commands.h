// Trees Compare with: the active document's current profile against another document's current
// profile.
#pragma once

#include <cstdint>
#include <memory>

#include "app/commands/command_result.h"

class TSession;
class THistogram;

struct TCompareWithOptions {
  int Document = 0;    // the other document's number (1-based); it must not be the active one
  uint16_t Flags = 1;  // the measure flags the dialog builds (partitions 1, agreement 0x8000, ...)
  bool Pairs = false;  // "Pairs": the k-th active tree of each; otherwise all against all
  bool Histogram = true;
};

// `histogram`, when given, receives the comparison's histogram (none when none was made).
[[nodiscard]] TCommandResult CompareWithDocument(TSession& session, const TCompareWithOptions& options,
                                                 std::unique_ptr<THistogram>* histogram = nullptr);
