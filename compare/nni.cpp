#include "compare/nni.h"

#include <algorithm>
#include <array>
#include <utility>
#include <vector>

#include "core/tree.h"

namespace {

// Row h (the larger label), column l <= h; entries above the diagonal are never read.
constexpr std::array<std::array<TNniLabel, 13>, 13> LabelTable{{
    {{{0, 0}}},
    {{{0, 3}, {0, 1}}},
    {{{0, 4}, {0, 5}, {0, 2}}},
    {{{1, 3}, {1, 3}, {0, 8}, {3, 3}}},
    {{{1, 4}, {0, 7}, {1, 4}, {2, 9}, {3, 4}}},
    {{{0, 6}, {1, 5}, {1, 5}, {2, 10}, {2, 11}, {3, 5}}},
    {{{1, 6}, {2, 11}, {2, 10}, {4, 11}, {4, 10}, {4, 6}, {6, 6}}},
    {{{2, 11}, {1, 7}, {2, 9}, {4, 11}, {4, 7}, {4, 9}, {7, 12}, {6, 7}}},
    {{{2, 10}, {2, 9}, {1, 8}, {4, 8}, {4, 10}, {4, 9}, {7, 12}, {7, 12}, {6, 8}}},
    {{{2, 12}, {1, 7}, {1, 8}, {4, 12}, {4, 12}, {4, 9}, {7, 12}, {6, 7}, {6, 8}, {6, 9}}},
    {{{1, 6}, {2, 12}, {1, 8}, {4, 12}, {4, 10}, {4, 12}, {6, 6}, {7, 12}, {6, 8}, {6, 8}, {6, 10}}},
    {{{1, 6}, {1, 7}, {2, 12}, {4, 11}, {4, 12}, {4, 12}, {6, 6}, {6, 7}, {7, 12}, {6, 7}, {6, 6}, {6, 11}}},
    {{{1, 6}, {1, 7}, {1, 8}, {4, 12}, {4, 12}, {4, 12}, {6, 6}, {6, 7}, {6, 8}, {6, 9}, {6, 10}, {6, 11},
      {6, 12}}},
}};

// A binary tree piece of the decomposition. Leaves carry leaf numbers (real leaves 1..n, then
// placeholders); nodes refer to each other by position, so pieces copy and discard cheaply.
struct TPieceNode {
  int Anc = -1;
  int First = -1;
  int Second = -1;
  int Leaf = 0;  // 0 at internal nodes
};

struct TPiece {
  std::vector<TPieceNode> Nodes;
  int Root = -1;
  int LeafCount = 0;

  bool IsLeaf(int v) const { return Nodes[static_cast<std::size_t>(v)].Leaf != 0; }
  const TPieceNode& At(int v) const { return Nodes[static_cast<std::size_t>(v)]; }
  TPieceNode& At(int v) { return Nodes[static_cast<std::size_t>(v)]; }

  int AddLeaf(int leaf) {
    Nodes.push_back(TPieceNode{-1, -1, -1, leaf});
    ++LeafCount;
    return static_cast<int>(Nodes.size()) - 1;
  }
  int Join(int first, int second) {
    Nodes.push_back(TPieceNode{-1, first, second, 0});
    const int v = static_cast<int>(Nodes.size()) - 1;
    At(first).Anc = v;
    At(second).Anc = v;
    return v;
  }
  int OtherChild(int parent, int child) const {
    return At(parent).First == child ? At(parent).Second : At(parent).First;
  }
};

int CopyInto(const TPiece& from, int v, TPiece& to) {
  const TPieceNode& n = from.At(v);
  if (n.Leaf != 0) return to.AddLeaf(n.Leaf);
  const int a = CopyInto(from, n.First, to);
  const int b = CopyInto(from, n.Second, to);
  return to.Join(a, b);
}

// The subtree below v with `target`'s subtree replaced by a leaf numbered `placeholder`, whose
// position is left in `placed`.
int CopyReplacing(const TPiece& from, int v, int target, int placeholder, TPiece& to, int& placed) {
  if (v == target) {
    placed = to.AddLeaf(placeholder);
    return placed;
  }
  const TPieceNode& n = from.At(v);
  if (n.Leaf != 0) return to.AddLeaf(n.Leaf);
  const int a = CopyReplacing(from, n.First, target, placeholder, to, placed);
  const int b = CopyReplacing(from, n.Second, target, placeholder, to, placed);
  return to.Join(a, b);
}

// The subtree below v restricted to the leaves of part `Keep`, nodes left with one child skipped;
// -1 when no leaf is kept. When `Around` is a node, a leaf numbered `Placeholder` takes its place,
// joined with what is left of its subtree (the placeholder first when `PlaceholderFirst`).
struct TRestriction {
  const std::vector<int8_t>* Part;
  int Keep;
  int Around;
  int Placeholder;
  bool PlaceholderFirst;
  int Placed = -1;
};

int CopyRestricted(const TPiece& from, int v, TRestriction& r, TPiece& to) {
  if (v == r.Around) {
    r.Around = -1;
    const int rest = CopyRestricted(from, v, r, to);
    r.Placed = to.AddLeaf(r.Placeholder);
    if (rest < 0) return r.Placed;
    return r.PlaceholderFirst ? to.Join(r.Placed, rest) : to.Join(rest, r.Placed);
  }
  const TPieceNode& n = from.At(v);
  if (n.Leaf != 0) {
    return (*r.Part)[static_cast<std::size_t>(n.Leaf)] == r.Keep ? to.AddLeaf(n.Leaf) : -1;
  }
  const int a = CopyRestricted(from, n.First, r, to);
  const int b = CopyRestricted(from, n.Second, r, to);
  if (a < 0) return b;
  if (b < 0) return a;
  return to.Join(a, b);
}

// Roots the piece on the branch above a. For the path a = p0, p1, ..., pm = root with si the
// child of pi off the path, the result is (a, (s1, (s2, ... (s(m-1), sm)))): the child order that
// TTree::Reroot gives a binary tree. A tree in which a already hangs from the root is kept.
TPiece Reroot(TPiece from, int a) {
  if (a == from.Root || from.At(a).Anc == from.Root) return from;
  std::vector<int> path{a};
  while (from.At(path.back()).Anc >= 0) path.push_back(from.At(path.back()).Anc);
  const std::size_t m = path.size() - 1;
  TPiece to;
  int rest = CopyInto(from, from.OtherChild(path[m], path[m - 1]), to);
  for (std::size_t i = m - 1; i >= 1; --i) {
    const int side = CopyInto(from, from.OtherChild(path[i], path[i - 1]), to);
    rest = to.Join(side, rest);
  }
  to.Root = to.Join(CopyInto(from, a, to), rest);
  return to;
}

// Leaf count below every node, and the first internal node in postorder (first child's subtree
// first) with at least `bound` leaves below it.
int Weigh(const TPiece& p, int v, std::vector<int>& weight, int bound, int& found) {
  const TPieceNode& n = p.At(v);
  int w = 1;
  if (n.Leaf == 0) {
    w = Weigh(p, n.First, weight, bound, found) + Weigh(p, n.Second, weight, bound, found);
    if (found < 0 && w >= bound) found = v;
  }
  weight[static_cast<std::size_t>(v)] = w;
  return w;
}

void MarkPart(const TPiece& p, int v, int8_t part, std::vector<int8_t>& parts) {
  const TPieceNode& n = p.At(v);
  if (n.Leaf != 0) {
    parts[static_cast<std::size_t>(n.Leaf)] = part;
    return;
  }
  MarkPart(p, n.First, part, parts);
  MarkPart(p, n.Second, part, parts);
}

// The number of leaves of parts 1 and 2 below v; `lca` becomes the first node in postorder that
// holds all `total` of them, their most recent common ancestor.
int CountSplit(const TPiece& p, int v, const std::vector<int8_t>& parts, int total, int& lca) {
  const TPieceNode& n = p.At(v);
  int c = 0;
  if (n.Leaf != 0) {
    c = parts[static_cast<std::size_t>(n.Leaf)] != 0 ? 1 : 0;
  } else {
    c = CountSplit(p, n.First, parts, total, lca) + CountSplit(p, n.Second, parts, total, lca);
  }
  if (lca < 0 && c == total) lca = v;
  return c;
}

int Score(const TPiece& p, int v, const std::vector<int8_t>& parts, int& total) {
  const TPieceNode& n = p.At(v);
  if (n.Leaf != 0) return parts[static_cast<std::size_t>(n.Leaf)];
  const int a = Score(p, n.First, parts, total);
  const int b = Score(p, n.Second, parts, total);
  const TNniLabel e = CombineNniLabels(a, b);
  total += e.Cost;
  return e.Label;
}

struct TDecomposition {
  std::vector<int8_t> Parts;  // by leaf number, for the step running now
  int NextLeafNumber = 0;
  int Total = 0;
};

// Both pieces are binary over the same leaves and rooted on the branch to one leaf; T1's root
// therefore has a leaf child, which keeps that leaf in part 0 and M below the root.
void Decompose(TDecomposition& d, const TPiece& t1, const TPiece& t2) {
  if (t1.LeafCount < 4) return;
  const int half = (t2.LeafCount + 1) / 2;
  std::vector<int> weight(t2.Nodes.size(), 0);
  int u = -1;
  Weigh(t2, t2.Root, weight, half, u);
  const bool three = weight[static_cast<std::size_t>(u)] != half;

  const int placeholder = d.NextLeafNumber;
  if (d.Parts.size() <= static_cast<std::size_t>(placeholder)) d.Parts.resize(static_cast<std::size_t>(placeholder) + 1);
  MarkPart(t2, t2.Root, 0, d.Parts);
  if (three) {
    MarkPart(t2, t2.At(u).First, 1, d.Parts);
    MarkPart(t2, t2.At(u).Second, 2, d.Parts);
  } else {
    MarkPart(t2, u, 1, d.Parts);
  }

  int m = -1;
  CountSplit(t1, t1.Root, d.Parts, weight[static_cast<std::size_t>(u)], m);
  const int label = Score(t1, m, d.Parts, d.Total);
  if (label >= 7 && label <= 9) ++d.Total;

  const int parts = three ? 3 : 2;
  std::array<TPiece, 3> pieces1;
  std::array<TPiece, 3> pieces2;

  int placed = -1;
  pieces2[0].Root = CopyReplacing(t2, t2.Root, u, placeholder, pieces2[0], placed);
  pieces2[0] = Reroot(std::move(pieces2[0]), placed);
  const std::array<int, 3> tops{-1, three ? t2.At(u).First : u, three ? t2.At(u).Second : -1};
  for (int i = 1; i < parts; ++i) {
    TPiece& p = pieces2[static_cast<std::size_t>(i)];
    const int ph = p.AddLeaf(placeholder);
    p.Root = p.Join(ph, CopyInto(t2, tops[static_cast<std::size_t>(i)], p));
  }

  // The placeholder stands for the joined parts where M stood. Part-0 leaves that lay below M
  // stay beside it: the scored interchanges moved them out of M only that far. Joining the
  // placeholder to M's sibling instead would cut them away from it and can give less than the
  // true distance.
  TRestriction zero{&d.Parts, 0, m, placeholder, t1.At(t1.At(m).Anc).First == m};
  pieces1[0].Root = CopyRestricted(t1, t1.Root, zero, pieces1[0]);
  pieces1[0] = Reroot(std::move(pieces1[0]), zero.Placed);
  for (int i = 1; i < parts; ++i) {
    TPiece& p = pieces1[static_cast<std::size_t>(i)];
    TRestriction r{&d.Parts, i, -1, placeholder, false};
    const int kept = CopyRestricted(t1, t1.Root, r, p);
    p.Root = p.Join(kept, p.AddLeaf(placeholder));
  }

  ++d.NextLeafNumber;
  for (std::size_t i = 0; i < static_cast<std::size_t>(parts); ++i) Decompose(d, pieces1[i], pieces2[i]);
  --d.NextLeafNumber;
}

// Converts a binary tree over leaf indices 1..n; byIndex[i] is the tree's leaf of index i. A
// three-child root of an unrooted tree is read as (c1, (c2, c3)). False on any other shape, a
// leaf index outside 1..n or repeated, or a tree larger than the node limit.
bool Convert(const TTree& tree, const TNode* v, int n, TPiece& to, std::vector<const TNode*>& byIndex,
             int& budget, int& out) {
  if (v == nullptr || --budget < 0) return false;
  if (v->IsLeaf()) {
    if (v->Child != nullptr || v->Index < 1 || v->Index > n || byIndex[v->Index] != nullptr) return false;
    byIndex[v->Index] = v;
    out = to.AddLeaf(v->Index);
    return true;
  }
  std::array<int, 3> c{};
  int count = 0;
  for (const TNode* child : Children(v)) {
    if (count == 3 || !Convert(tree, child, n, to, byIndex, budget, c[static_cast<std::size_t>(count)])) return false;
    ++count;
  }
  const bool trichotomy = count == 3 && v == tree.Root && !tree.HasAll(tfRooted);
  if (count != 2 && !trichotomy) return false;
  out = trichotomy ? to.Join(c[0], to.Join(c[1], c[2])) : to.Join(c[0], c[1]);
  return true;
}

// The tree as a piece rooted on the branch to its k-th leaf in table order; false when it is not
// binary over 1..n or has no such leaf.
bool PieceRootedOn(const TTree& tree, int n, int k, TPiece& piece) {
  std::vector<const TNode*> byIndex(static_cast<std::size_t>(n) + 1, nullptr);
  int budget = 2 * kMaxNodes;
  int root = -1;
  if (tree.LeafCount != n || !Convert(tree, tree.Root, n, piece, byIndex, budget, root)) return false;
  piece.Root = root;
  if (piece.LeafCount != n) return false;
  const TNode* leaf = tree.NthNode(k);
  if (leaf == nullptr || !leaf->IsLeaf() || leaf->Index < 1 || leaf->Index > n || byIndex[leaf->Index] != leaf)
    return false;
  for (std::size_t v = 0; v < piece.Nodes.size(); ++v) {
    if (piece.Nodes[v].Leaf == leaf->Index) {
      piece = Reroot(std::move(piece), static_cast<int>(v));
      return true;
    }
  }
  return false;
}

}  // namespace

TNniLabel CombineNniLabels(int a, int b) {
  if (a < 0 || a > 12 || b < 0 || b > 12) return TNniLabel{0, 0};
  return LabelTable[static_cast<std::size_t>(std::max(a, b))][static_cast<std::size_t>(std::min(a, b))];
}

int NniCost(const TTree& t1, const TTree& t2, int k) {
  const int n = t1.LeafCount;
  if (n != t2.LeafCount || k < 1 || k > n) return kNniUndefined;
  if (n < 4) return 0;
  TPiece p1;
  TPiece p2;
  if (!PieceRootedOn(t1, n, k, p1) || !PieceRootedOn(t2, n, k, p2)) return kNniUndefined;
  TDecomposition d;
  // Placeholders are numbered above every leaf of the two trees.
  d.NextLeafNumber = n + 1;
  d.Parts.assign(static_cast<std::size_t>(2 * n + 2), 0);
  Decompose(d, p1, p2);
  return d.Total;
}

int Dra(const TTree& t1, const TTree& t2) { return NniCost(t1, t2, 1); }

int Drs(const TTree& t1, const TTree& t2) {
  const int forward = NniCost(t1, t2, 1);
  const int backward = NniCost(t2, t1, 1);
  if (forward == kNniUndefined || backward == kNniUndefined) return kNniUndefined;
  return std::min(forward, backward);
}

int Dus(const TTree& t1, const TTree& t2) {
  int best = 32767;
  for (int k = 1; k <= t1.LeafCount; ++k) {
    const int forward = NniCost(t1, t2, k);
    const int backward = NniCost(t2, t1, k);
    if (forward == kNniUndefined || backward == kNniUndefined) return kNniUndefined;
    best = std::min({best, forward, backward});
  }
  return t1.LeafCount == t2.LeafCount && t1.LeafCount >= 1 ? best : kNniUndefined;
}
