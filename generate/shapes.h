// Unlabelled binary tree shapes by ordinal: the rooted shapes of s leaves numbered 1..T(s) and the
// unrooted shapes of n leaves numbered 1..U(n), as the unlabelled random model draws them and the
// all-trees generator lists them.
//
// Rooted shapes of s leaves are ordered by their root split (i, s − i), i = 1 .. s/2; within a
// split with i < s − i by (first ordinal, second ordinal), and within an even split by the
// unordered pair of ordinals in lexicographic order. Unrooted shapes come first with a centroid
// vertex, ordered by the triple of part sizes (i, j, k) and then by the parts' ordinals in the same
// manner, then those with a centroid edge, ordered by the unordered pair of halves.
#pragma once

#include <array>
#include <cstdint>

#include "core/shape_counts.h"
#include "core/tree.h"

// A shape as a parent array: leaves 1..LeafCount numbered in the order the construction reaches
// them (first child first, depth first), internal nodes LeafCount+1 .. LeafCount+InternalCount with
// the root at LeafCount+1; Parent[k] is 0 at the root.
struct TShapeParents {
  int LeafCount = 0;
  int InternalCount = 0;
  std::array<uint8_t, kNodeTableSize> Parent{};
};

// The rooted shape of `size` leaves and ordinal r. Assumes 1 <= size <= 100 and
// 1 <= r <= ShapeCount(size).
void WriteRootedShape(int size, shape_counts::TShapeCount r, TShapeParents& shape);
// The unrooted shape of n leaves and ordinal r, with a root of degree 2. Assumes 3 <= n <= 100 and
// 1 <= r <= U(n).
void WriteUnrootedShape(int n, shape_counts::TShapeCount r, TShapeParents& shape);

// The unordered pair (l, q), 0 <= l <= q < m, of 0-based ordinal o among all such pairs in
// lexicographic order. Assumes o < PairCount(m).
void SelectPair(shape_counts::TShapeCount o, shape_counts::TShapeCount m, shape_counts::TShapeCount& l,
                shape_counts::TShapeCount& q);
