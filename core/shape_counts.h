// Counts of rooted unlabelled binary tree shapes, shared by the shape numbering of the tree core
// and the unlabelled random-tree model.
//
// T(n) is the Wedderburn–Etherington number: T(n) = Σ_{i < n/2} T(i)·T(n−i), plus C2(T(n/2)) for
// even n. Shape numbers are defined only up to kMaxShapeLeaves leaves, where the 32-bit table
// ends; every value they need fits in 32 bits there. C2 and C3 count unordered pairs and triples
// drawn with repetition and are computed in 64 bits so that no argument can overflow.
//
// The generators need the counts for up to 100 leaves, beyond 64 bits (T(100) ≈ 1.1·10^38), so
// they use the 128-bit family below: T(n) < 2^128 up to n = 106 and U(n) up to n = 112, and every
// product and sum the generators form is at most the count of the shapes it stands for, so all of
// it is exact for 1..kMaxCountedShapeLeaves leaves.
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

using TShapeCount = unsigned __int128;

inline constexpr int kMaxCountedShapeLeaves = 100;

// T(n) for n = 1..100; 0 outside.
TShapeCount ShapeCount(int n);
// C2 and C3 in 128 bits; assume the result fits (arguments of at most T(50) and T(33)).
constexpr TShapeCount PairCount(TShapeCount x) { return x % 2 == 0 ? x / 2 * (x + 1) : (x + 1) / 2 * x; }
TShapeCount TripleCount(TShapeCount x);

// The ways to hang shapes of sizes i <= j <= k from one vertex.
TShapeCount W(int i, int j, int k);
// Unrooted shapes of n leaves whose centroid is a vertex: W summed over i <= j <= k, i + j + k = n,
// every part below n/2.
TShapeCount V(int n);
// Unrooted shapes of n leaves whose centroid is an edge: C2(T(n/2)) for even n, else 0.
TShapeCount E(int n);
// Unrooted unlabelled binary shapes of n leaves (n = 3..100; 0 outside).
TShapeCount U(int n);
// W summed over the triples of V(n) whose (i, j) comes lexicographically before (b, c).
TShapeCount Before(int n, int b, int c);

}  // namespace shape_counts
