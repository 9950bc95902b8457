/*
 * Counts rooted shapes by a recurrence evaluated at compile time, then builds the unrooted counts
 * from them. An unrooted shape is counted at its centroid: a vertex joining three subtrees, or an
 * edge joining two equal halves. The total and the partial sums walk the same triples in the same
 * order.
 */
#include "core/shape_counts.h"

#include <array>

namespace shape_counts {

namespace {
constexpr std::array<int32_t, kMaxShapeLeaves + 1> kShapes = {
    0,    1,     1,     1,     2,      3,      6,      11,     23,     46,     98,
    207,  451,   983,   2179,  4850,   10905,  24631,  56011,  127912, 293547};

constexpr std::array<TShapeCount, kMaxCountedShapeLeaves + 1> kWideShapes = [] {
  std::array<TShapeCount, kMaxCountedShapeLeaves + 1> t{};
  t[1] = 1;
  for (int n = 2; n <= kMaxCountedShapeLeaves; ++n) {
    for (int i = 1; 2 * i < n; ++i) t[n] += t[i] * t[n - i];
    // Two halves of equal size form an unordered pair: t[4] = t[1]·t[3] + PairCount(t[2]) = 1 + 1
    // = 2.
    if (n % 2 == 0) t[n] += PairCount(t[n / 2]);
  }
  return t;
}();

static_assert(kWideShapes[kMaxShapeLeaves] == static_cast<TShapeCount>(kShapes[kMaxShapeLeaves]));

// The triples of V(n): i <= j <= k = n - i - j with 2k < n.
template <typename Action>
void ForEachCentroidTriple(int n, Action action) {
  for (int i = 1; 3 * i <= n; ++i) {
    for (int j = i; i + 2 * j <= n; ++j) {
      const int k = n - i - j;
      // For n = 7 this leaves (1,3,3) and (2,2,3).
      if (2 * k < n && !action(i, j, k)) return;
    }
  }
}
}  // namespace

int32_t T(int n) { return n >= 1 && n <= kMaxShapeLeaves ? kShapes[n] : 0; }

TShapeCount ShapeCount(int n) { return n >= 1 && n <= kMaxCountedShapeLeaves ? kWideShapes[n] : 0; }

// Of three consecutive numbers one is divisible by 3 and one of the first two by 2; dividing
// before multiplying keeps the product within its final size.
TShapeCount TripleCount(TShapeCount x) {
  TShapeCount a = x;
  TShapeCount b = x + 1;
  TShapeCount c = x + 2;
  if (a % 3 == 0) {
    a /= 3;
  } else if (b % 3 == 0) {
    b /= 3;
  } else {
    c /= 3;
  }
  // Dividing by 3 keeps parity, so x still tells which factor is even: x = 4 gives 2·5·2 = 20.
  if (x % 2 == 0) {
    a /= 2;
  } else {
    b /= 2;
  }
  return a * b * c;
}

TShapeCount W(int i, int j, int k) {
  const TShapeCount ti = ShapeCount(i);
  const TShapeCount tj = ShapeCount(j);
  const TShapeCount tk = ShapeCount(k);
  if (i < j && j < k) return ti * tj * tk;
  // Subtrees of equal size are interchangeable, so W(1,4,4) = 1·PairCount(2) = 3, not 4.
  if (i < j) return ti * PairCount(tj);
  if (j < k) return PairCount(ti) * tk;
  return TripleCount(ti);
}

TShapeCount V(int n) {
  TShapeCount sum = 0;
  ForEachCentroidTriple(n, [&](int i, int j, int k) {
    sum += W(i, j, k);
    return true;
  });
  return sum;
}

TShapeCount E(int n) { return n % 2 == 0 ? PairCount(ShapeCount(n / 2)) : 0; }

// Without the lower bound, U(2) would be E(2) = 1.
TShapeCount U(int n) { return n >= 3 && n <= kMaxCountedShapeLeaves ? V(n) + E(n) : 0; }

TShapeCount Before(int n, int b, int c) {
  TShapeCount sum = 0;
  ForEachCentroidTriple(n, [&](int i, int j, int k) {
    // Stopping here relies on the triples arriving in ascending (i, j) order.
    if (i > b || (i == b && j >= c)) return false;
    sum += W(i, j, k);
    return true;
  });
  return sum;
}

}  // namespace shape_counts
