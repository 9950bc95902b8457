// The Statistics and Remove duplicate trees commands: a table of numbers for each active tree
// (internal nodes, Sourdis number, topology number, resolutions) with a histogram of topologies,
// and the deactivation of every active tree whose shape repeats an earlier one.
//
// Both look at working copies (GetTree with the leaf selection applied), so pruned leaves, the
// outgroup and the rooting count as the profile says.
#pragma once

#include <memory>

class THistogram;
class TProfile;
class TTextSink;

// Which columns the statistics table has; they depend on the number of active leaves, the
// rooting and whether every tree is fully resolved.
struct TStatisticsColumns {
  bool InternalNodes = false;
  bool Sourdis = false;
  bool Topology = false;
  bool Resolutions = false;
};
TStatisticsColumns StatisticsColumns(const TProfile& profile);

// Writes the tree information, the table and, when at least two topology numbers were counted,
// "Frequency distribution of topologies" with the histogram's text summary; that histogram is
// returned, nullptr otherwise. On failure nullptr with ErrorInfo set (1 memory, 99 cancelled); the
// rows written until then stay written.
std::unique_ptr<THistogram> Statistics(const TProfile& profile, TTextSink& sink);

// Deactivates every active tree equal in shape to an earlier active one (unrooted trees compared
// as unrooted shapes), writes "<n> trees were duplicates of other trees." and sets pfFullyResolved
// exactly when every tree still active is binary. Returns n, or -1 (ErrorInfo 1) when memory ran
// out; a tree deactivated before that stays inactive. When cancelled, ErrorInfo holds 99 and the
// count so far is returned; nothing is written and pfFullyResolved is left as it was.
int RemoveDuplicates(TProfile& profile, TTextSink& sink);
