// Counts of rooted unlabelled binary tree shapes, shared by the shape numbering of the tree core
// and the unlabelled random-tree model.
//
// T(n) is the Wedderburn–Etherington number: T(n) = Σ_{i < n/2} T(i)·T(n−i), plus C2(T(n/2)) for
// even n. Shape numbers and the generator are defined only up to kMaxShapeLeaves leaves, where the
// table ends; every value they need fits in 32 bits there. C2 and C3 count unordered pairs and
// triples drawn with repetition and are computed in 64 bits so that no argument can overflow.
#pragma once

#include <cstdint>

namespace shape_counts {

inline constexpr int kMaxShapeLeaves = 20;

// T(n) for n = 1..20; 0 outside the table.
int32_t T(int n);

// x(x+1)/2
constexpr int64_t C2(int64_t x) { return x * (x + 1) / 2; }
// x(x+1)(x+2)/6
constexpr int64_t C3(int64_t x) { return x * (x + 1) * (x + 2) / 6; }

}  // namespace shape_counts
