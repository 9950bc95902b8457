#include "generate/shapes.h"

using shape_counts::PairCount;
using shape_counts::ShapeCount;
using shape_counts::TripleCount;
using shape_counts::TShapeCount;

namespace {

// Hands out node numbers in construction order.
class TShapeWriter {
 public:
  TShapeWriter(int n, TShapeParents& shape) : shape_(shape), next_leaf_(1), next_internal_(n + 1) {
    shape_.LeafCount = n;
    shape_.InternalCount = 0;
    shape_.Parent.fill(0);
  }

  int NewInternal(int parent) {
    const int k = next_internal_++;
    shape_.Parent[k] = static_cast<uint8_t>(parent);
    ++shape_.InternalCount;
    return k;
  }

  void Reparent(int node, int parent) { shape_.Parent[node] = static_cast<uint8_t>(parent); }

  // The node number of the shape's top.
  int Rooted(int size, TShapeCount r, int parent) {
    if (size == 1) {
      const int k = next_leaf_++;
      shape_.Parent[k] = static_cast<uint8_t>(parent);
      return k;
    }
    const int node = NewInternal(parent);
    TShapeCount before = 0;
    int i = 1;
    for (; 2 * i < size; ++i) {
      const TShapeCount split = ShapeCount(i) * ShapeCount(size - i);
      if (r <= before + split) break;
      before += split;
    }
    const TShapeCount r0 = r - before - 1;
    if (2 * i < size) {
      const TShapeCount second = ShapeCount(size - i);
      Rooted(i, r0 / second + 1, node);
      Rooted(size - i, r0 % second + 1, node);
    } else {
      TShapeCount l = 0;
      TShapeCount q = 0;
      SelectPair(r0, ShapeCount(i), l, q);
      Rooted(i, l + 1, node);
      Rooted(i, q + 1, node);
    }
    return node;
  }

 private:
  TShapeParents& shape_;
  int next_leaf_;
  int next_internal_;
};

// The largest a in 0 .. m−1 with C3(m) − C3(m − a) <= o: the first member of the 0-based o-th
// unordered triple over m values (the triples with first member t number C2(m − t)).
TShapeCount TripleFirst(TShapeCount o, TShapeCount m) {
  const TShapeCount all = TripleCount(m);
  TShapeCount lo = 0;
  TShapeCount hi = m - 1;
  while (lo < hi) {
    const TShapeCount mid = lo + (hi - lo + 1) / 2;
    if (all - TripleCount(m - mid) <= o) {
      lo = mid;
    } else {
      hi = mid - 1;
    }
  }
  return lo;
}

}  // namespace

// Pairs with first member t number m − t, so l·m − l(l−1)/2 pairs come before first member l; the
// largest l whose count does not pass o is found by halving.
void SelectPair(TShapeCount o, TShapeCount m, TShapeCount& l, TShapeCount& q) {
  auto before = [m](TShapeCount x) { return x * m - (x == 0 ? 0 : x * (x - 1) / 2); };
  TShapeCount lo = 0;
  TShapeCount hi = m - 1;
  while (lo < hi) {
    const TShapeCount mid = lo + (hi - lo + 1) / 2;
    if (before(mid) <= o) {
      lo = mid;
    } else {
      hi = mid - 1;
    }
  }
  l = lo;
  q = o - before(lo) + lo;
}

void WriteRootedShape(int size, TShapeCount r, TShapeParents& shape) {
  TShapeWriter writer(size, shape);
  writer.Rooted(size, r, 0);
}

void WriteUnrootedShape(int n, TShapeCount r, TShapeParents& shape) {
  TShapeWriter writer(n, shape);
  const TShapeCount centroidVertex = shape_counts::V(n);
  if (r > centroidVertex) {
    TShapeCount l = 0;
    TShapeCount q = 0;
    SelectPair(r - centroidVertex - 1, ShapeCount(n / 2), l, q);
    const int root = writer.NewInternal(0);
    writer.Rooted(n / 2, l + 1, root);
    writer.Rooted(n / 2, q + 1, root);
    return;
  }
  // The triple of part sizes holding r, in the order of Before.
  TShapeCount before = 0;
  int i = 0;
  int j = 0;
  for (int a = 1; 3 * a <= n && i == 0; ++a) {
    for (int b = a; a + 2 * b <= n; ++b) {
      const int c = n - a - b;
      if (2 * c >= n) continue;
      const TShapeCount count = shape_counts::W(a, b, c);
      if (r <= before + count) {
        i = a;
        j = b;
        break;
      }
      before += count;
    }
  }
  const int k = n - i - j;
  TShapeCount o = r - before - 1;
  const TShapeCount ti = ShapeCount(i);
  const TShapeCount tj = ShapeCount(j);
  const TShapeCount tk = ShapeCount(k);
  TShapeCount a = 0;
  TShapeCount b = 0;
  TShapeCount c = 0;
  if (i < j && j < k) {
    a = o / (tj * tk);
    b = o % (tj * tk) / tk;
    c = o % tk;
  } else if (i < j) {
    a = o / PairCount(tj);
    SelectPair(o % PairCount(tj), tj, b, c);
  } else if (j < k) {
    SelectPair(o / tk, ti, a, b);
    c = o % tk;
  } else {
    a = TripleFirst(o, ti);
    o = o + TripleCount(ti - a) - TripleCount(ti);
    TShapeCount l = 0;
    TShapeCount q = 0;
    SelectPair(o, ti - a, l, q);
    b = a + l;
    c = a + q;
  }
  const int root = writer.NewInternal(0);
  writer.Rooted(i, a + 1, root);
  const int second = writer.Rooted(j, b + 1, root);
  const int third = writer.Rooted(k, c + 1, root);
  // The root (A, B, C) becomes (A, (B, C)).
  const int joined = writer.NewInternal(root);
  writer.Reparent(second, joined);
  writer.Reparent(third, joined);
}
