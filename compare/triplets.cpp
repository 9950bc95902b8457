#include "compare/triplets.h"

#include <algorithm>
#include <array>
#include <bit>
#include <vector>

#include "core/leaf_set.h"
#include "core/tree.h"
#include "output/text_sink.h"

namespace {

using TLeafNodes = std::array<TNode*, kLeafSetBits>;

// Where each keyed leaf hangs off the reference path of one tree: the level (or position) of the
// path node and the number of the off-path branch below which it lies. Only nodes and branches
// that hold leaves are numbered, so both numbers stay within 1..n + 1 and fit a byte.
struct TKeys {
  static constexpr std::size_t kSize = 64 * std::tuple_size_v<decltype(TLeafBits::W)>;
  std::array<uint8_t, kSize> Level{};
  std::array<uint8_t, kSize> Child{};
};

// Fills `byIndex` with the leaves of `tree` by Index; false unless they are exactly 1..n, each a
// leaf carrying its own cluster, below a root whose cluster is {1..n}.
bool IndexLeaves(const TTree& tree, int n, TLeafNodes& byIndex) {
  byIndex.fill(nullptr);
  if (tree.LeafCount != n) return false;
  if (tree.Root == nullptr) return n == 0;
  if (tree.Root->Cluster.Members != LeafRange(n)) return false;
  int found = 0;
  for (TNode* v : Preorder(tree.Root)) {
    if (!v->IsLeaf()) continue;
    const int i = v->Index;
    if (i < 1 || i > n || byIndex[i] != nullptr || v->Cluster != TLeafSet{i}) return false;
    byIndex[i] = v;
    ++found;
  }
  return found == n;
}

void KeyMembers(const TLeafBits& members, int level, int child, TKeys& keys) {
  for (std::size_t w = 0; w < members.W.size(); ++w) {
    for (uint64_t bits = members.W[w]; bits != 0; bits &= bits - 1) {
      const std::size_t x = 64 * w + static_cast<std::size_t>(std::countr_zero(bits));
      keys.Level[x] = static_cast<uint8_t>(level);
      keys.Child[x] = static_cast<uint8_t>(child);
    }
  }
}

// Keys every leaf x != a of the path from leaf a to the root: the k-th ancestor with a child off
// the path has level k, its off-path children are numbered 1, 2, ... in child order.
void KeyTripletLeaves(TTree& tree, TNode* a, TKeys& keys) {
  tree.MarkPath(a);
  int level = 0;
  for (TNode* v = a->Anc; v != nullptr; v = v->Anc) {
    int child = 0;
    for (TNode* c : Children(v)) {
      if (c->HasAny(nfMarked) || c->Cluster.IsEmpty()) continue;
      if (child == 0) ++level;
      KeyMembers(c->Cluster.Members, level, ++child, keys);
    }
  }
  for (TNode* v = a; v != nullptr; v = v->Anc) v->SetFlags(nfMarked, false);
}

// A keyed leaf as its four keys, most significant first: first tree's level and child, second
// tree's level and child, one byte each.
uint32_t Record(const TKeys& first, const TKeys& second, int x) {
  return uint32_t{first.Level[x]} << 24 | uint32_t{first.Child[x]} << 16 | uint32_t{second.Level[x]} << 8 |
         uint32_t{second.Child[x]};
}

// The stable four-key distribution sort: one counting pass a key byte, least significant first,
// with the counts of all four keys taken in one sweep. A key on which all records agree needs no
// pass.
void SortRecords(std::vector<uint32_t>& items, std::vector<uint32_t>& scratch) {
  if (items.size() < 2) return;
  uint32_t all = ~uint32_t{0};
  uint32_t any = 0;
  for (uint32_t r : items) {
    all &= r;
    any |= r;
  }
  std::array<std::array<uint32_t, 257>, 4> starts;
  for (std::size_t key = 0; key < 4; ++key)
    std::fill_n(starts[key].begin(), (any >> (8 * key) & 0xFFu) + 2, 0u);
  for (uint32_t r : items) {
    ++starts[0][(r & 0xFFu) + 1];
    ++starts[1][(r >> 8 & 0xFFu) + 1];
    ++starts[2][(r >> 16 & 0xFFu) + 1];
    ++starts[3][(r >> 24) + 1];
  }
  scratch.resize(items.size());
  for (std::size_t key = 0; key < 4; ++key) {
    const unsigned shift = static_cast<unsigned>(8 * key);
    if (((all ^ any) >> shift & 0xFFu) == 0) continue;
    std::array<uint32_t, 257>& start = starts[key];
    const std::size_t top = any >> shift & 0xFFu;
    for (std::size_t k = 1; k <= top; ++k) start[k] += start[k - 1];
    for (uint32_t r : items) scratch[start[r >> shift & 0xFFu]++] = r;
    items.swap(scratch);
  }
}

struct TGroupSums {
  int64_t SameKey = 0;           // pairs with equal keys in the first tree
  int64_t BothSame = 0;          // ... and equal keys in the second
  int64_t SecondUnresolved = 0;  // ... and equal level but different child in the second
};

// Sorts and sums the pairs of equal keys. Sorted records that agree on a longer prefix of keys
// are consecutive within the run of a shorter one, so each record pairs with the records before
// it in its current runs. Levels start at 1, so the first record starts every run.
TGroupSums SortAndScan(std::vector<uint32_t>& items, std::vector<uint32_t>& scratch) {
  SortRecords(items, scratch);
  int64_t sameFirst = 0, sameLevel = 0, sameKey = 0;
  int64_t runFirst = 0, runLevel = 0, runKey = 0;
  uint32_t previous = 0;
  for (uint32_t r : items) {
    const uint32_t differs = r ^ previous;
    runFirst = differs >> 16 == 0 ? runFirst : 0;
    runLevel = differs >> 8 == 0 ? runLevel : 0;
    runKey = differs == 0 ? runKey : 0;
    sameFirst += runFirst++;
    sameLevel += runLevel++;
    sameKey += runKey++;
    previous = r;
  }
  return TGroupSums{sameFirst, sameKey, sameLevel - sameKey};
}

int64_t Choose(int64_t n, int k) {
  if (n < k) return 0;
  int64_t c = 1;
  for (int i = 0; i < k; ++i) c = c * (n - i) / (i + 1);
  return c;
}

void ComputeMeasures(TTripletCounts& c) {
  const double disagreeing = 2.0 * c.d + c.r1 + c.r2;
  const double resolved = disagreeing + 2.0 * c.s;
  c.SD = resolved > 0 ? disagreeing / resolved : 0;
  c.EA = c.Q > 0 ? (static_cast<double>(c.d) + c.r1 + c.r2 + c.u) / c.Q : 0;
  c.SJA = c.d + c.s > 0 ? static_cast<double>(c.d) / (static_cast<double>(c.d) + c.s) : -1;
  c.DC = c.Q > 0 ? static_cast<double>(c.d) / c.Q : 0;
}

// The scratch of one counting run, sized once.
struct TCounter {
  TLeafNodes Leaves1{}, Leaves2{};
  TKeys Keys1, Keys2;
  std::vector<uint32_t> Items, Scratch;
  int64_t Resolved1 = 0, Same = 0, Only1 = 0, Only2 = 0;

  void Add(int x) { Items.push_back(Record(Keys1, Keys2, x)); }

  // Sorted by T1's key first, then again by T2's key first.
  void Scan() {
    const TGroupSums one = SortAndScan(Items, Scratch);
    for (uint32_t& r : Items) r = r << 16 | r >> 16;
    const TGroupSums two = SortAndScan(Items, Scratch);
    Resolved1 += one.SameKey;
    Same += one.BothSame;
    Only1 += one.SecondUnresolved;
    Only2 += two.SecondUnresolved;
  }

  void Finish(int n, int subsetSize, TTripletCounts& counts) const {
    counts = TTripletCounts();
    counts.Q = static_cast<int32_t>(Choose(n, subsetSize));
    counts.Resolved1 = static_cast<int32_t>(Resolved1);
    counts.s = static_cast<int32_t>(Same);
    counts.r1 = static_cast<int32_t>(Only1);
    counts.r2 = static_cast<int32_t>(Only2);
    counts.d = static_cast<int32_t>(Resolved1 - Same - Only1);
    counts.u = static_cast<int32_t>(counts.Q - Resolved1 - Only2);
    ComputeMeasures(counts);
  }
};

bool Prepare(TTree& t1, TTree& t2, TCounter& counter) {
  const int n = t1.LeafCount;
  if (n < 0 || n > kMaxLeaves || !IndexLeaves(t1, n, counter.Leaves1) || !IndexLeaves(t2, n, counter.Leaves2))
    return false;
  t1.ClearMarks();
  t2.ClearMarks();
  counter.Items.reserve(static_cast<std::size_t>(n));
  counter.Scratch.reserve(static_cast<std::size_t>(n));
  return true;
}

// Quartets are counted from the trees' branch structure rather than subset by subset. An unrooted
// tree resolves ab|cd exactly when an internal edge separates {a, b} from {c, d}; those edges form
// a path, and the inner vertices of that path are exactly the vertices with {a, b} in one branch
// and {c, d} in another. A path has one edge more than inner vertices, so for every topology t
//   [t resolved] = (edges separating t) - (vertices separating t),
// and an unresolved quartet gives 0 - 0. Multiplying these sums for two trees and summing over
// all topologies gives, pair of elements by pair of elements (an element is an internal edge or
// vertex, seen as the branches around it), the number of quartets both trees resolve the same way;
// summing over every way two elements may split a quartet 2|2 gives those resolved by both. Each
// term depends only on the leaf counts of branch i of one element and branch k of the other, so a
// pair of trees costs one pass over the pairs of their internal nodes.

// An internal node as the branches around it: its children and, below the root, the rest of the
// tree. Its vertex takes every branch; the edge above it takes the node's leaves and the rest.
struct TQuartetUnit {
  int Node = 0;
  int FirstChild = 0;  // into TQuartetTree::ChildList
  int ChildCount = 0;
  bool HasRest = false;
  bool Edge = false;
};

// A tree's nodes in preorder with their leaf counts, and its units. A root of two children is no
// vertex of the unrooted tree, and the edges above its two children are one edge.
struct TQuartetTree {
  std::vector<TLeafBits> Leaves;
  std::vector<int> Size;
  std::vector<int> Parent;     // -1 at the root
  std::vector<int> LeafIndex;  // 0 at internal nodes
  std::vector<int> ChildList;
  std::vector<TQuartetUnit> Units;

  void Load(const TTree& tree) {
    Leaves.clear();
    Size.clear();
    Parent.clear();
    LeafIndex.clear();
    ChildList.clear();
    Units.clear();
    Add(tree.Root, -1, false);
  }

  // Numbers the subtree below v and records its units; secondOfTwo marks the second child of a
  // root of two children.
  int Add(const TNode* v, int parent, bool secondOfTwo) {
    const bool isRoot = parent < 0;
    const int id = static_cast<int>(Leaves.size());
    Leaves.push_back(v->Cluster.Members);
    Size.push_back(v->Cluster.Count());
    Parent.push_back(parent);
    LeafIndex.push_back(v->Child == nullptr ? v->Index : 0);
    if (v->Child == nullptr) return id;
    int degree = 0;
    for (const TNode* c = v->Child; c != nullptr; c = c->Sib) ++degree;
    std::vector<int> children;
    children.reserve(static_cast<std::size_t>(degree));
    for (const TNode* c : Children(v)) children.push_back(Add(c, id, isRoot && degree == 2 && c != v->Child));
    if (isRoot && degree == 2) return id;
    TQuartetUnit unit;
    unit.Node = id;
    unit.FirstChild = static_cast<int>(ChildList.size());
    unit.ChildCount = degree;
    unit.HasRest = !isRoot;
    unit.Edge = !isRoot && !secondOfTwo;
    ChildList.insert(ChildList.end(), children.begin(), children.end());
    Units.push_back(unit);
    return id;
  }

  // Quartets the tree resolves: the topologies each edge separates, less those each vertex
  // separates (two leaves from one branch, two from another).
  int64_t Resolved(int n) const {
    int64_t total = 0;
    std::vector<int64_t> pairs;
    for (const TQuartetUnit& u : Units) {
      pairs.clear();
      for (int k = 0; k < u.ChildCount; ++k)
        pairs.push_back(
            PairsOf(Size[static_cast<std::size_t>(ChildList[static_cast<std::size_t>(u.FirstChild + k)])]));
      const int rest = n - Size[static_cast<std::size_t>(u.Node)];
      if (u.HasRest) pairs.push_back(PairsOf(rest));
      total -= TwoPairs(pairs);
      if (u.Edge) total += PairsOf(Size[static_cast<std::size_t>(u.Node)]) * PairsOf(rest);
    }
    return total;
  }

  static int64_t PairsOf(int64_t m) { return m * (m - 1) / 2; }
  // Pairs taken from two different branches: sum over i < j of pairs[i] * pairs[j].
  static int64_t TwoPairs(const std::vector<int64_t>& pairs) {
    int64_t sum = 0, squares = 0;
    for (int64_t p : pairs) {
      sum += p;
      squares += p * p;
    }
    return (sum * sum - squares) / 2;
  }
};

// The sums over pairs of elements of two trees.
struct TQuartetPairs {
  int64_t Same = 0;  // quartets both trees resolve the same way
  int64_t Both = 0;  // quartets both trees resolve

  void Count(const TQuartetTree& t1, const TQuartetTree& t2, int n) {
    // A leaf's row marks the nodes of the second tree above it; a node's row is the sum of its
    // children's, which come after it in preorder.
    m2_ = t2.Leaves.size();
    const std::size_t m1 = t1.Leaves.size();
    shared_.assign(m1 * m2_, 0);
    for (std::size_t a = 0; a < m1; ++a) {
      const int leaf = t1.LeafIndex[a];
      if (leaf == 0) continue;
      for (std::size_t b = 0; b < m2_; ++b) shared_[a * m2_ + b] = t2.Leaves[b].Contains(leaf) ? 1 : 0;
    }
    for (std::size_t a = m1; a-- > 1;) {
      const auto p = static_cast<std::size_t>(t1.Parent[a]);
      for (std::size_t b = 0; b < m2_; ++b)
        shared_[p * m2_ + b] = static_cast<int16_t>(shared_[p * m2_ + b] + shared_[a * m2_ + b]);
    }
    for (const TQuartetUnit& u : t1.Units) {
      for (const TQuartetUnit& w : t2.Units) {
        if (u.ChildCount == 2 && u.HasRest && w.ChildCount == 2 && w.HasRest) {
          AddBinary(t1, u, t2, w, n);
        } else {
          Add(t1, u, t2, w, n);
        }
      }
    }
  }

 private:
  // Leaves in branch a of the first tree and branch b of the second; a branch is a node's leaves,
  // or with `rest` the leaves outside the node.
  int Cell(const TQuartetTree& t1, std::size_t a, bool restA, const TQuartetTree& t2, std::size_t b,
           bool restB, int n) const {
    const int shared = shared_[a * m2_ + b];
    if (!restA) return restB ? t1.Size[a] - shared : shared;
    return restB ? n - t1.Size[a] - t2.Size[b] + shared : t2.Size[b] - shared;
  }

  // Two internal nodes below the roots of binary trees: 3 x 3 branches, the common case.
  void AddBinary(const TQuartetTree& t1, const TQuartetUnit& u, const TQuartetTree& t2, const TQuartetUnit& w,
                 int n) {
    std::array<std::size_t, 3> a{
        static_cast<std::size_t>(t1.ChildList[static_cast<std::size_t>(u.FirstChild)]),
        static_cast<std::size_t>(t1.ChildList[static_cast<std::size_t>(u.FirstChild + 1)]),
        static_cast<std::size_t>(u.Node)};
    std::array<std::size_t, 3> b{
        static_cast<std::size_t>(t2.ChildList[static_cast<std::size_t>(w.FirstChild)]),
        static_cast<std::size_t>(t2.ChildList[static_cast<std::size_t>(w.FirstChild + 1)]),
        static_cast<std::size_t>(w.Node)};
    std::array<int32_t, 9> cells{};
#pragma GCC unroll 3
    for (std::size_t i = 0; i < 3; ++i) {
#pragma GCC unroll 3
      for (std::size_t k = 0; k < 3; ++k) cells[i * 3 + k] = Cell(t1, a[i], i == 2, t2, b[k], k == 2, n);
    }
    // Vertices count negatively, edges positively.
    Tally(cells.data(), 3, 3, 1);
    const std::array<int32_t, 6> edge2{cells[0] + cells[1], cells[2], cells[3] + cells[4], cells[5],
                                       cells[6] + cells[7], cells[8]};
    const std::array<int32_t, 6> edge1{
        cells[0] + cells[3], cells[1] + cells[4], cells[2] + cells[5], cells[6], cells[7], cells[8]};
    if (w.Edge) Tally(edge2.data(), 3, 2, -1);
    if (u.Edge) {
      Tally(edge1.data(), 2, 3, -1);
      if (w.Edge) {
        const std::array<int32_t, 4> edges{edge1[0] + edge1[1], edge1[2], edge1[3] + edge1[4], edge1[5]};
        Tally(edges.data(), 2, 2, 1);
      }
    }
  }

  // Any other pair of units (polytomies, a root of three or more children).
  void Add(const TQuartetTree& t1, const TQuartetUnit& u, const TQuartetTree& t2, const TQuartetUnit& w,
           int n) {
    const int rows = u.ChildCount + (u.HasRest ? 1 : 0);
    const int columns = w.ChildCount + (w.HasRest ? 1 : 0);
    cells_.resize(static_cast<std::size_t>(rows * columns));
    for (int i = 0; i < rows; ++i) {
      const bool restA = i == u.ChildCount;
      const auto a =
          static_cast<std::size_t>(restA ? u.Node : t1.ChildList[static_cast<std::size_t>(u.FirstChild + i)]);
      for (int k = 0; k < columns; ++k) {
        const bool restB = k == w.ChildCount;
        const auto b = static_cast<std::size_t>(
            restB ? w.Node : t2.ChildList[static_cast<std::size_t>(w.FirstChild + k)]);
        cells_[static_cast<std::size_t>(i * columns + k)] = Cell(t1, a, restA, t2, b, restB, n);
      }
    }
    Tally(cells_.data(), rows, columns, 1);
    if (w.Edge) {
      MergeColumns(cells_, rows, columns, w.ChildCount, columnsMerged_);
      Tally(columnsMerged_.data(), rows, 2, -1);
    }
    if (u.Edge) {
      MergeRows(cells_, columns, u.ChildCount, rowsMerged_);
      Tally(rowsMerged_.data(), 2, columns, -1);
      if (w.Edge) {
        MergeColumns(rowsMerged_, 2, columns, w.ChildCount, columnsMerged_);
        Tally(columnsMerged_.data(), 2, 2, 1);
      }
    }
  }

  // The children's columns (the first `children`) summed into one, the rest column kept.
  static void MergeColumns(const std::vector<int32_t>& cells, int rows, int columns, int children,
                           std::vector<int32_t>& out) {
    out.assign(static_cast<std::size_t>(rows * 2), 0);
    for (int i = 0; i < rows; ++i) {
      for (int k = 0; k < columns; ++k)
        out[static_cast<std::size_t>(i * 2 + (k < children ? 0 : 1))] +=
            cells[static_cast<std::size_t>(i * columns + k)];
    }
  }
  static void MergeRows(const std::vector<int32_t>& cells, int columns, int children,
                        std::vector<int32_t>& out) {
    out.assign(static_cast<std::size_t>(2 * columns), 0);
    for (int i = 0; i <= children; ++i) {
      for (int k = 0; k < columns; ++k)
        out[static_cast<std::size_t>((i < children ? 0 : 1) * columns + k)] +=
            cells[static_cast<std::size_t>(i * columns + k)];
    }
  }

  // One pair of elements, given the leaf counts of their branches. Always inlined: the pairs of
  // binary nodes pass tables of fixed size, whose loops the compiler then unrolls.
  [[gnu::always_inline]] void Tally(const int32_t* cells, int rows, int columns, int sign) {
    // The same way: {a, b} in cell (i, k), {c, d} in cell (j, l) with i != j and k != l; each
    // quartet is met twice, once from either pair.
    int64_t total = 0, rowSquares = 0, columnSquares = 0, cellSquares = 0;
#pragma GCC unroll 9
    for (int i = 0; i < rows; ++i) {
      int64_t row = 0;
#pragma GCC unroll 9
      for (int k = 0; k < columns; ++k) {
        const int64_t m = TQuartetTree::PairsOf(cells[i * columns + k]);
        row += m;
        cellSquares += m * m;
      }
      total += row;
      rowSquares += row * row;
    }
#pragma GCC unroll 9
    for (int k = 0; k < columns; ++k) {
      int64_t column = 0;
#pragma GCC unroll 9
      for (int i = 0; i < rows; ++i) column += TQuartetTree::PairsOf(cells[i * columns + k]);
      columnSquares += column * column;
    }
    const int64_t same = (total * total - rowSquares - columnSquares + cellSquares) / 2;
    // Differently: one leaf in each of the cells (i, k), (i, l), (j, k), (j, l).
    int64_t crossed = 0;
#pragma GCC unroll 9
    for (int i = 0; i < rows; ++i) {
#pragma GCC unroll 9
      for (int j = i + 1; j < rows; ++j) {
        int64_t sum = 0, squares = 0;
#pragma GCC unroll 9
        for (int k = 0; k < columns; ++k) {
          const int64_t z = int64_t{cells[i * columns + k]} * cells[j * columns + k];
          sum += z;
          squares += z * z;
        }
        crossed += (sum * sum - squares) / 2;
      }
    }
    Same += sign * same;
    Both += sign * (same + crossed);
  }

  std::size_t m2_ = 0;
  std::vector<int16_t> shared_;  // leaves common to node a of the first tree and node b of the second
  std::vector<int32_t> cells_, rowsMerged_, columnsMerged_;
};

}  // namespace

bool CountTriplets(TTree& t1, TTree& t2, TTripletCounts& counts) {
  TCounter counter;
  if (!Prepare(t1, t2, counter)) {
    counter.Finish(0, 3, counts);
    return false;
  }
  const int n = t1.LeafCount;
  // Each resolved triplet xy|z is met once, with z as the reference.
  for (int a = 1; a <= n; ++a) {
    KeyTripletLeaves(t1, counter.Leaves1[a], counter.Keys1);
    KeyTripletLeaves(t2, counter.Leaves2[a], counter.Keys2);
    counter.Items.clear();
    for (int x = 1; x <= n; ++x) {
      if (x != a) counter.Add(x);
    }
    counter.Scan();
  }
  counter.Finish(n, 3, counts);
  return true;
}

bool CountQuartets(TTree& t1, TTree& t2, TTripletCounts& counts) {
  TCounter counter;
  if (!Prepare(t1, t2, counter)) {
    counter.Finish(0, 4, counts);
    return false;
  }
  const int n = t1.LeafCount;
  TQuartetTree q1, q2;
  q1.Load(t1);
  q2.Load(t2);
  TQuartetPairs pairs;
  pairs.Count(q1, q2, n);
  counts = TTripletCounts();
  counts.Q = static_cast<int32_t>(Choose(n, 4));
  const int64_t resolved1 = q1.Resolved(n);
  const int64_t resolved2 = q2.Resolved(n);
  counts.Resolved1 = static_cast<int32_t>(resolved1);
  counts.s = static_cast<int32_t>(pairs.Same);
  counts.d = static_cast<int32_t>(pairs.Both - pairs.Same);
  counts.r1 = static_cast<int32_t>(resolved1 - pairs.Both);
  counts.r2 = static_cast<int32_t>(resolved2 - pairs.Both);
  counts.u = static_cast<int32_t>(counts.Q - resolved1 - counts.r2);
  ComputeMeasures(counts);
  return true;
}

void WriteMeasureLine(TTextSink& sink, const TTripletCounts& counts) {
  WriteLn(sink, RealText(counts.SD, 6, 3), RealText(counts.EA, 6, 3), RealText(counts.DC, 6, 3),
          RealText(counts.SJA, 6, 3), IntText(counts.Q, 6), IntText(counts.s, 6), IntText(counts.d, 6),
          IntText(counts.r1, 6), IntText(counts.r2, 6), IntText(counts.u, 6));
}

void WriteMeasureHeading(TTextSink& sink, int indent) {
  const std::string blanks(static_cast<std::size_t>(std::max(indent, 0)), ' ');
  WriteLn(sink, blanks, "    SD    EA    DC   SJA     Q     s     d    r1    r2     u");
  WriteLn(sink, blanks, std::string(60, '-'));
}

void WriteMeasureLegend(TTextSink& sink, uint16_t flags) {
  WriteLn(sink, (flags & tqTriplets) != 0 ? "Triplet measures: " : "Quartet measures: ");
  struct TLegendLine {
    uint16_t Flag;
    const char* Text;
  };
  static constexpr std::array<TLegendLine, 6> kChosen{{
      {tqSD, "   SD  (Symmetric Difference)"},
      {tqDC, "   DC  (Do not Conflict)"},
      {tqEA, "   EA  (Explicitly Agree)"},
      {tqSJA, "   SJA (Strict Joint Assertions)"},
      {tqResolvedDifferent, "   d   (resolved and different)"},
      {tqResolvedSame, "   s   (resolved and same)"},
  }};
  for (const TLegendLine& line : kChosen) {
    if ((flags & line.Flag) != 0) WriteLn(sink, line.Text);
  }
  if ((flags & tqAllValues) == 0) return;
  static constexpr std::array<const char*, 10> kAll{
      "   SD  (Symmetric Difference)",      "   DC  (Do not Conflict)",
      "   EA  (Explicitly Agree)",          "   SJA (Strict Joint Assertions)",
      "   Q   (maximum possible resolved)", "   d   (resolved and different)",
      "   s   (resolved and same)",         "   r1  (only resolved in T1)",
      "   r2  (only resolved in T2)",       "   u   (unresolved in both T1 and T2)",
  };
  for (const char* line : kAll) WriteLn(sink, line);
}

double MeasureValue(const TTripletCounts& counts, uint16_t flags) {
  if ((flags & tqSD) != 0) return counts.SD;
  if ((flags & tqEA) != 0) return counts.EA;
  if ((flags & tqSJA) != 0) return counts.SJA;
  if ((flags & tqDC) != 0) return counts.DC;
  if ((flags & tqResolvedDifferent) != 0) return counts.d;
  if ((flags & tqResolvedSame) != 0) return counts.s;
  return 0;
}
