// Nearest-neighbour-interchange distance, approximated from above by recursive decomposition.
//
// Both trees must be binary and over the same leaves, identified by Index 1..n. The original
// rooting of either tree plays no part: every computation first reroots on the branch to one leaf.
// A root of three children is accepted on an unrooted tree (the basal trichotomy of Unroot); it is
// the same unrooted binary tree as one with a two-child root. The caller's trees are never changed.
#pragma once

#include <algorithm>
#include <cstdint>

#include "core/leaf_set.h"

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

// A bound that no approximation of two trees of n leaves exceeds. A step on pieces of m leaves
// scores the internal nodes of M's subtree, at most m - 2 of them since M is not the root (the
// leaf the pieces are rooted on stays outside it), each for at most 7, the table's largest cost,
// and adds at most 1 more. Its pieces, with h = ceil(m/2): h + 1 and m - h + 1 leaves when u holds
// h leaves; otherwise c1 + 1, c2 + 1 and m - c1 - c2 + 1, where u's children hold c1 and c2 < h
// leaves (both were passed over) and u is not the root. The bound takes the worst pieces.
// Assumes n <= kMaxLeaves.
constexpr int NniUpperBound(int n) {
  int bound[kMaxLeaves + 1] = {};
  for (int m = 4; m <= n && m <= kMaxLeaves; ++m) {
    const int h = (m + 1) / 2;
    int pieces = bound[h + 1] + bound[m - h + 1];
    for (int c1 = 1; c1 < h; ++c1) {
      for (int c2 = 1; c2 < h; ++c2) {
        const int s = c1 + c2;
        if (s > h && s <= m - 1) pieces = std::max(pieces, bound[c1 + 1] + bound[c2 + 1] + bound[m - s + 1]);
      }
    }
    bound[m] = 7 * (m - 2) + 1 + pieces;
  }
  return bound[std::clamp(n, 0, kMaxLeaves)];
}

// Both trees rerooted on the branch to their k-th leaf in table order (1..n), then decomposed.
[[nodiscard]] int NniCost(const TTree& t1, const TTree& t2, int k);
// One rooting (the first leaf), one direction.
[[nodiscard]] int Dra(const TTree& t1, const TTree& t2);
// One rooting, both directions: min(NniCost(t1, t2, 1), NniCost(t2, t1, 1)).
[[nodiscard]] int Drs(const TTree& t1, const TTree& t2);
// Every rooting, both directions.
[[nodiscard]] int Dus(const TTree& t1, const TTree& t2);
