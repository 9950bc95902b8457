// Nearest-neighbour-interchange distance, approximated from above by recursive decomposition.
//
// Both trees must be binary and over the same leaves, identified by Index 1..n. The original
// rooting of either tree plays no part: every computation first reroots on the branch to one leaf.
// A root of three children is accepted on an unrooted tree (the basal trichotomy of Unroot); it is
// the same unrooted binary tree as one with a two-child root. The caller's trees are never changed.
#pragma once

#include <cstdint>

class TTree;

// The value of every operation below when the trees are not binary over the same leaves, or when k
// is not a leaf position. Trees of fewer than 4 leaves over the same leaves give 0 whatever their
// shape.
inline constexpr int kNniUndefined = -1;

// The combination rule of the scoring: for a node whose two children carry labels a and b (0..12,
// in either order), the cost it adds and the label it takes. Labels outside 0..12 give cost 0 and
// label 0.
struct TNniLabel {
  uint8_t Cost;
  uint8_t Label;
};
TNniLabel CombineNniLabels(int a, int b);

// Both trees rerooted on the branch to their k-th leaf in table order (1..n), then decomposed.
[[nodiscard]] int NniCost(const TTree& t1, const TTree& t2, int k);
// One rooting (the first leaf), one direction.
[[nodiscard]] int Dra(const TTree& t1, const TTree& t2);
// One rooting, both directions: min(NniCost(t1, t2, 1), NniCost(t2, t1, 1)).
[[nodiscard]] int Drs(const TTree& t1, const TTree& t2);
// Every rooting, both directions.
[[nodiscard]] int Dus(const TTree& t1, const TTree& t2);
