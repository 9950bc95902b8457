// Topology numbers, Sourdis numbers and resolution counts.

#include "core/tree_numbering.h"

#include <array>
#include <cstdint>
#include <limits>

#include "core/shape_counts.h"

namespace {

using shape_counts::C2;
using shape_counts::C3;
using shape_counts::T;

int ChildCount(const TNode* v) {
  int k = 0;
  for (const TNode* c = v->Child; c != nullptr; c = c->Sib) ++k;
  return k;
}

// Every leaf without children, every other node with two (the root of an unrooted tree may have
// three), and as many leaves as LeafCount says. Walks the links only, so stale degrees and
// weights cannot mislead it.
bool IsBinaryShape(const TTree& tree, bool rootMayHaveThree) {
  if (tree.Root == nullptr) return false;
  int leaves = 0;
  for (const TNode* v : Preorder(tree.Root)) {
    const int k = ChildCount(v);
    if (v->IsLeaf()) {
      if (k != 0) return false;
      ++leaves;
    } else if (k != 2 && !(k == 3 && v == tree.Root && rootMayHaveThree)) {
      return false;
    }
  }
  return leaves == tree.LeafCount;
}

// The branch that separates `side` from the other leaves becomes the root's again, `side` first.
// Every branch of a tree whose root has two children is the branch above some non-root node, so
// one of `side` and its complement is found.
void RestoreRooting(TTree& tree, const TLeafSet& side, bool rooted) {
  if (ChildCount(tree.Root) > 2) tree.MakeRootBinary();
  TLeafSet complement(LeafRange(tree.LeafCount) - side.Members);
  TNode* above = nullptr;
  for (TNode* v : Preorder(tree.Root)) {
    if (v != tree.Root && (v->Cluster == side || v->Cluster == complement)) {
      above = v;
      break;
    }
  }
  tree.Reroot(above);
  TNode* const first = tree.Root->Child;
  TNode* const second = first->Sib;
  if (first->Cluster != side && second != nullptr && second->Sib == nullptr) {
    tree.Root->Child = second;
    second->Sib = first;
    first->Sib = nullptr;
  }
  tree.SetFlags(tfRooted, rooted);
}

// The 0-based ordinal of the unordered pair x <= y among the pairs over 0..m−1 in lexicographic
// order.
int64_t PairOrdinal(int64_t m, int64_t x, int64_t y) { return C2(m) - C2(m - x) + (y - x); }

// The number of the tree whose root is the centroid (three children, lightest first, equal
// weights by smaller shape number) or the centroid edge (two children of half the leaves).
int64_t CentroidNumber(const TTree& tree, int64_t v) {
  const int n = tree.LeafCount;
  const TNode* const first = tree.Root->Child;
  const TNode* const second = first->Sib;
  const TNode* const third = second->Sib;
  if (third == nullptr) {
    const int64_t m = T(n / 2);
    const int64_t l = tree.ShapeNumber(first) - 1;
    const int64_t q = tree.ShapeNumber(second) - 1;
    return v + C2(m) - C2(m - l) + (q - l) + 1;
  }
  const int a = first->Weight;
  const int b = second->Weight;
  const int c = third->Weight;
  const int64_t d = tree.ShapeNumber(first);
  const int64_t f = tree.ShapeNumber(second);
  const int64_t h = tree.ShapeNumber(third);
  int64_t o = 0;
  if (a < b && b < c) {
    o = (d - 1) * T(b) * T(c) + (f - 1) * T(c) + (h - 1);
  } else if (a < b) {
    o = (d - 1) * C2(T(b)) + PairOrdinal(T(b), f - 1, h - 1);
  } else if (b < c) {
    o = PairOrdinal(T(a), d - 1, f - 1) * T(c) + (h - 1);
  } else {
    const int64_t m = T(a);
    o = C3(m) - C3(m - d + 1) + PairOrdinal(m - d + 1, f - d, h - d);
  }
  return static_cast<int64_t>(shape_counts::Before(n, a, b)) + o + 1;
}

// The Sourdis number of the binary tree rooted so that `leaves[1..count]` lie below
// the root (leaves[k] is the k-th leaf in table order, rank[Index] its position); −1 when the
// shape defies the construction.
int64_t InsertionOrdinal(const std::array<TNode*, kMaxSourdisLeaves + 1>& leaves,
                         const std::array<uint8_t, kMaxLeaves + 1>& rank, int count) {
  TLeafSet built;
  built.Include(leaves[1]->Index);
  built.Include(leaves[2]->Index);
  TNode* join = leaves[2]->Anc;
  while (join != nullptr && !join->Cluster.Contains(leaves[1]->Index)) join = join->Anc;
  if (join == nullptr) return -1;
  join->Id = 1;
  join->SetFlags(nfMarked, true);
  int16_t nextId = 2;
  int64_t number = 0;
  for (int i = 3; i <= count; ++i) {
    TNode* const leaf = leaves[static_cast<std::size_t>(i)];
    TNode* s = leaf->Anc;
    while (s->Anc != nullptr && (s->Cluster.Members & built.Members).IsEmpty()) s = s->Anc;
    const TLeafSet shared(s->Cluster.Members & built.Members);
    s->Id = nextId++;
    s->SetFlags(nfMarked, true);
    // u: the top of the tree built so far below the attachment point.
    const TNode* u = nullptr;
    if (shared.Count() == 1) {
      u = leaves[rank[static_cast<std::size_t>(shared.Members.NextMember(1))]];
    } else {
      const TNode* w = s->Child;
      while (w != nullptr && w->Cluster.Contains(leaf->Index)) w = w->Sib;
      if (w == nullptr) return -1;
      for (const TNode* x : Preorder(w)) {
        if (x->HasAll(nfMarked)) {
          u = x;
          break;
        }
      }
      if (u == nullptr) return -1;
    }
    const int64_t digit = u->IsLeaf() ? rank[u->Index] - 1 : (i - 1) + u->Id - 1;
    number = digit + (2 * i - 3) * number;
    built.Include(leaf->Index);
  }
  return number;
}

}  // namespace

int32_t RootedTopologyNumber(TTree& tree) {
  if (tree.LeafCount < 1 || tree.LeafCount > shape_counts::kMaxShapeLeaves || !IsBinaryShape(tree, false))
    return 0;
  tree.ComputeWeights();
  tree.Order(5);
  return tree.ShapeNumber(tree.Root);
}

// The tree is rerooted on its centroid: the vertex all of whose three parts hold fewer than half
// the leaves, or the edge that halves them. Its parts in mode-5 order then give the ordinal by
// inverting the unranking of generate/shapes.cpp.
int32_t UnrootedTopologyNumber(TTree& tree, int32_t v) {
  const int n = tree.LeafCount;
  if (n < 3 || n > shape_counts::kMaxShapeLeaves || tree.Error != 0 || !IsBinaryShape(tree, true)) return 0;
  tree.ComputeWeights();
  tree.ComputeClusters();
  const bool rooted = tree.HasAll(tfRooted);
  const TLeafSet side = tree.Root->Child->Cluster;
  // Reroot leaves a root of degree 3 in place when the heavy node is one of its children.
  if (ChildCount(tree.Root) == 3) tree.MakeRootBinary();
  if (tree.Error != 0) return 0;
  bool even = false;
  TNode* const heavy = tree.FindHeavyNode(even);
  tree.Reroot(heavy);
  if (tree.Error != 0) return 0;
  if (!even) tree.Unroot();
  tree.Order(5);
  const int64_t number = CentroidNumber(tree, v);
  RestoreRooting(tree, side, rooted);
  return tree.Error != 0 ? 0 : static_cast<int32_t>(number);
}

int64_t SourdisNumber(TTree& tree) {
  const int n = tree.LeafCount;
  const bool rooted = tree.HasAll(tfRooted);
  if (n < 1 || n > kMaxSourdisLeaves || tree.Error != 0 || !IsBinaryShape(tree, !rooted)) return -1;
  std::array<TNode*, kMaxSourdisLeaves + 1> leaves{};
  std::array<uint8_t, kMaxLeaves + 1> rank{};
  for (int k = 1; k <= n; ++k) {
    TNode* const leaf = tree.NthNode(k);
    if (leaf == nullptr || !leaf->IsLeaf() || leaf->Index < 1 || leaf->Index > kMaxLeaves || rank[leaf->Index] != 0)
      return -1;
    rank[leaf->Index] = static_cast<uint8_t>(k);
    leaves[static_cast<std::size_t>(k)] = leaf;
  }
  for (const TNode* v : Preorder(tree.Root)) {
    if (v->IsLeaf() && (v->Index > kMaxLeaves || rank[v->Index] == 0)) return -1;
  }
  const int count = rooted ? n : n - 1;
  if (count <= 2) return 0;
  tree.ComputeWeights();
  tree.ComputeClusters();
  TLeafSet side;
  if (!rooted) {
    side = tree.Root->Child->Cluster;
    if (ChildCount(tree.Root) == 3) tree.MakeRootBinary();
    if (tree.Error != 0) return -1;
    tree.Reroot(leaves[static_cast<std::size_t>(n)]);
    tree.SetFlags(tfRooted, false);
    if (tree.Error != 0) return -1;
  }
  tree.ClearInternalIds();
  tree.ClearMarks();
  const int64_t number = InsertionOrdinal(leaves, rank, count);
  tree.ClearMarks();
  if (!rooted) RestoreRooting(tree, side, false);
  return tree.Error != 0 ? -1 : number;
}

int64_t ResolutionCount(const TTree& tree) {
  if (tree.Root == nullptr) return 1;
  const bool unrooted = !tree.HasAll(tfRooted);
  int64_t count = 1;
  for (const TNode* v : Preorder(tree.Root)) {
    int k = ChildCount(v);
    if (v == tree.Root && unrooted) --k;
    for (int64_t factor = 3; factor <= 2 * k - 3; factor += 2) {
      if (count > std::numeric_limits<int64_t>::max() / factor) return -1;
      count *= factor;
    }
  }
  return count;
}
