#include "compare/triplets.h"

#include <algorithm>
#include <array>
#include <bit>
#include <memory>
#include <vector>

#include "core/leaf_set.h"
#include "core/tree.h"
#include "output/text_sink.h"

namespace {

// A keyed leaf as its four keys, most significant first: first tree's level and child, second
// tree's level and child, one byte each.
uint32_t Record(uint8_t level1, uint8_t child1, uint8_t level2, uint8_t child2) {
  return uint32_t{level1} << 24 | uint32_t{child1} << 16 | uint32_t{level2} << 8 | uint32_t{child2};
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

int64_t PairsOf(int64_t m) { return m * (m - 1) / 2; }

void ComputeMeasures(TTripletCounts& c) {
  const double disagreeing = 2.0 * c.d + c.r1 + c.r2;
  const double resolved = disagreeing + 2.0 * c.s;
  c.SD = resolved > 0 ? disagreeing / resolved : 0;
  c.EA = c.Q > 0 ? (static_cast<double>(c.d) + c.r1 + c.r2 + c.u) / c.Q : 0;
  c.SJA = c.d + c.s > 0 ? static_cast<double>(c.d) / (static_cast<double>(c.d) + c.s) : -1;
  c.DC = c.Q > 0 ? static_cast<double>(c.d) / c.Q : 0;
}

// The counts from their sums: subsets resolved in the first tree, resolved the same way in both,
// resolved in the first only and in the second only.
void Finish(int n, int subsetSize, int64_t resolved1, int64_t same, int64_t only1, int64_t only2,
            TTripletCounts& counts) {
  counts = TTripletCounts();
  counts.Q = static_cast<int32_t>(Choose(n, subsetSize));
  counts.Resolved1 = static_cast<int32_t>(resolved1);
  counts.s = static_cast<int32_t>(same);
  counts.r1 = static_cast<int32_t>(only1);
  counts.r2 = static_cast<int32_t>(only2);
  counts.d = static_cast<int32_t>(resolved1 - same - only1);
  counts.u = static_cast<int32_t>(counts.Q - resolved1 - only2);
  ComputeMeasures(counts);
}

// Pairs taken from two different branches: sum over i < j of pairs[i] * pairs[j].
int64_t TwoPairs(const int64_t* pairs, int count) {
  int64_t sum = 0, squares = 0;
  for (int k = 0; k < count; ++k) {
    sum += pairs[k];
    squares += pairs[k] * pairs[k];
  }
  return (sum * sum - squares) / 2;
}

// A row of shared counts added to another; a child's row lies after its parent's, never on it,
// which lets the compiler add many columns at once.
void AddRow(uint8_t* __restrict to, const uint8_t* __restrict from) {
  for (std::size_t b = 0; b < TSubsetTree::kColumns; ++b) to[b] = static_cast<uint8_t>(to[b] + from[b]);
}

}  // namespace

// --- a tree made ready ---

int TSubsetTree::Add(const TNode* v, int parent, bool secondOfTwo) {
  const int id = nodes_++;
  const auto at = static_cast<std::size_t>(id);
  leaves_[at] = v->Cluster.Members;
  size_[at] = static_cast<int16_t>(v->Cluster.Count());
  parent_[at] = static_cast<int16_t>(parent);
  leaf_[at] = static_cast<uint8_t>(v->Child == nullptr ? v->Index : 0);
  child_count_[at] = 0;
  if (v->Child == nullptr) {
    node_of_leaf_[v->Index] = static_cast<int16_t>(id);
    return id;
  }
  internal_nodes_[static_cast<std::size_t>(internal_++)] = static_cast<int16_t>(id);
  int degree = 0;
  for (const TNode* c = v->Child; c != nullptr; c = c->Sib) ++degree;
  const bool isRoot = parent < 0;
  const int first = children_used_;
  children_used_ += degree;
  first_child_[at] = static_cast<int16_t>(first);
  child_count_[at] = static_cast<int16_t>(degree);
  int k = 0;
  for (const TNode* c : Children(v)) {
    const int child = Add(c, id, isRoot && degree == 2 && c != v->Child);
    children_[static_cast<std::size_t>(first + k++)] = static_cast<int16_t>(child);
  }
  if (degree != 2) rooted_binary_ = false;
  if (isRoot && degree == 2) return id;
  TUnit& unit = unit_[static_cast<std::size_t>(units_++)];
  unit.Node = static_cast<int16_t>(id);
  unit.ChildCount = static_cast<int16_t>(degree);
  unit.HasRest = !isRoot;
  unit.Edge = !isRoot && !secondOfTwo;
  if (degree + (isRoot ? 0 : 1) != 3) unrooted_binary_ = false;
  return id;
}

bool TSubsetTree::Load(const TTree& tree) {
  valid_ = false;
  n_ = nodes_ = units_ = internal_ = children_used_ = 0;
  rooted_binary_ = unrooted_binary_ = true;
  resolved_quartets_ = 0;
  const int n = tree.LeafCount;
  if (n < 0 || n > kMaxLeaves) return false;
  if (tree.Root == nullptr) {
    valid_ = n == 0;
    return valid_;
  }
  if (tree.Root->Cluster.Members != LeafRange(n)) return false;
  TLeafBits seen;
  int found = 0, count = 0;
  for (const TNode* v : Preorder(static_cast<const TNode*>(tree.Root))) {
    if (++count > kNodeTableSize) return false;
    if (!v->IsLeaf()) {
      // An internal node without children would hold no leaf.
      if (v->Child == nullptr) return false;
      continue;
    }
    const int i = v->Index;
    if (v->Child != nullptr || i < 1 || i > n || seen.Contains(i) || v->Cluster != TLeafSet{i}) return false;
    seen.Include(i);
    ++found;
  }
  if (found != n) return false;
  n_ = n;
  Add(tree.Root, -1, false);
  // The quartets this tree resolves: the topologies each edge separates, less those each vertex
  // separates (two leaves from one branch, two from another).
  for (int k = 0; k < units_; ++k) {
    const TUnit& u = unit_[static_cast<std::size_t>(k)];
    std::array<int64_t, kNodeTableSize + 1> pairs;
    int branches = 0;
    for (int c = 0; c < u.ChildCount; ++c)
      pairs[static_cast<std::size_t>(branches++)] = PairsOf(size_[Child(u.Node, c)]);
    const int rest = n - size_[static_cast<std::size_t>(u.Node)];
    if (u.HasRest) pairs[static_cast<std::size_t>(branches++)] = PairsOf(rest);
    resolved_quartets_ -= TwoPairs(pairs.data(), branches);
    if (u.Edge) resolved_quartets_ += PairsOf(size_[static_cast<std::size_t>(u.Node)]) * PairsOf(rest);
  }
  triplet_column_.fill(-1);
  quartet_column_.fill(-1);
  internal_size_.fill(0);
  unit_first_.fill(0);
  unit_second_.fill(0);
  if (rooted_binary_) {
    for (int k = 0; k < internal_; ++k) {
      const int v = internal_nodes_[static_cast<std::size_t>(k)];
      const auto at = static_cast<std::size_t>(k);
      internal_size_[at] = size_[static_cast<std::size_t>(v)];
      triplet_column_[Child(v, 0)] = static_cast<int16_t>(k);
      triplet_column_[Child(v, 1)] = static_cast<int16_t>(kHalf + k);
    }
  }
  if (unrooted_binary_) {
    for (int k = 0; k < units_; ++k) {
      const int v = unit_[static_cast<std::size_t>(k)].Node;
      const auto at = static_cast<std::size_t>(k);
      unit_first_[at] = size_[Child(v, 0)];
      unit_second_[at] = size_[Child(v, 1)];
      quartet_column_[Child(v, 0)] = static_cast<int16_t>(k);
      quartet_column_[Child(v, 1)] = static_cast<int16_t>(kHalf + k);
    }
  }
  valid_ = true;
  return true;
}

// --- counting ---

TSubsetCounter::TSubsetCounter()
    : shared_(static_cast<std::size_t>(kNodeTableSize) * TSubsetTree::kColumns, 0) {
  items_.reserve(kMaxLeaves);
  scratch_.reserve(kMaxLeaves);
}

void TSubsetCounter::CountShared(const TSubsetTree& t1, const TSubsetTree& t2, TColumns columns) {
  const std::array<int16_t, kNodeTableSize>* columnOf = nullptr;
  if (columns == TColumns::Triplets) columnOf = &t2.triplet_column_;
  if (columns == TColumns::Quartets) columnOf = &t2.quartet_column_;
  constexpr std::size_t kWidth = TSubsetTree::kColumns;
  // A leaf's row marks the nodes of the second tree above it; a node's row is the sum of its
  // children's, which come after it in preorder.
  for (int a = t1.nodes_ - 1; a >= 0; --a) {
    uint8_t* row = &shared_[static_cast<std::size_t>(a) * kWidth];
    const auto at = static_cast<std::size_t>(a);
    std::fill_n(row, kWidth, uint8_t{0});
    if (t1.child_count_[at] == 0) {
      for (int b = t2.node_of_leaf_[t1.leaf_[at]]; b >= 0; b = t2.parent_[static_cast<std::size_t>(b)]) {
        const int column = columnOf == nullptr ? b : (*columnOf)[static_cast<std::size_t>(b)];
        if (column >= 0) row[column] = 1;
      }
      continue;
    }
    for (int c = 0; c < t1.child_count_[at]; ++c) AddRow(row, &shared_[t1.Child(a, c) * kWidth]);
  }
}

bool TSubsetCounter::Triplets(const TSubsetTree& t1, const TSubsetTree& t2, TTripletCounts& counts) {
  if (!t1.valid_ || !t2.valid_ || t1.n_ != t2.n_) {
    Finish(0, 3, 0, 0, 0, 0, counts);
    return false;
  }
  const int n = t1.n_;
  if (n < 3) {
    Finish(n, 3, 0, 0, 0, 0, counts);
    return true;
  }
  if (!t1.rooted_binary_ || !t2.rooted_binary_) {
    TripletsBySort(t1, t2, counts);
    return true;
  }
  // Every triplet is resolved in both trees. One resolved as xy|z in both is counted at the
  // nodes u and w where x and y part (below different children of each), z lying outside both.
  CountShared(t1, t2, TColumns::Triplets);
  constexpr int kHalf = TSubsetTree::kHalf;
  int64_t same = 0;
  for (int k = 0; k < t1.internal_; ++k) {
    const int u = t1.internal_nodes_[static_cast<std::size_t>(k)];
    const uint8_t* first = &shared_[t1.Child(u, 0) * TSubsetTree::kColumns];
    const uint8_t* second = &shared_[t1.Child(u, 1) * TSubsetTree::kColumns];
    const int32_t outsideU = n - t1.size_[static_cast<std::size_t>(u)];
    // Unused columns hold zeros, which count nothing.
    int32_t sum = 0;
    for (int l = 0; l < kHalf; ++l) {
      const int32_t m00 = first[l], m01 = first[kHalf + l], m10 = second[l], m11 = second[kHalf + l];
      sum += (m00 * m11 + m01 * m10) *
             (outsideU - t2.internal_size_[static_cast<std::size_t>(l)] + m00 + m01 + m10 + m11);
    }
    same += sum;
  }
  const int64_t all = Choose(n, 3);
  Finish(n, 3, all, same, 0, 0, counts);
  return true;
}

// Keys every leaf x != a of the path from leaf a to the root: the k-th ancestor with a child off
// the path has level k, its off-path children are numbered 1, 2, ... in child order.
void TSubsetTree::KeyLeaves(int a, std::array<uint8_t, 128>& levels, std::array<uint8_t, 128>& childs) const {
  int level = 0;
  int previous = node_of_leaf_[static_cast<std::size_t>(a)];
  for (int v = parent_[static_cast<std::size_t>(previous)]; v >= 0;
       previous = v, v = parent_[static_cast<std::size_t>(v)]) {
    int child = 0;
    for (int c = 0; c < child_count_[static_cast<std::size_t>(v)]; ++c) {
      const std::size_t node = Child(v, c);
      if (static_cast<int>(node) == previous || size_[node] == 0) continue;
      if (child == 0) ++level;
      ++child;
      const TLeafBits& members = leaves_[node];
      for (std::size_t w = 0; w < members.W.size(); ++w) {
        for (uint64_t bits = members.W[w]; bits != 0; bits &= bits - 1) {
          const std::size_t x = 64 * w + static_cast<std::size_t>(std::countr_zero(bits));
          levels[x] = static_cast<uint8_t>(level);
          childs[x] = static_cast<uint8_t>(child);
        }
      }
    }
  }
}

void TSubsetCounter::TripletsBySort(const TSubsetTree& t1, const TSubsetTree& t2, TTripletCounts& counts) {
  const int n = t1.n_;
  int64_t resolved1 = 0, same = 0, only1 = 0, only2 = 0;
  // Each resolved triplet xy|z is met once, with z as the reference; the sort by the first
  // tree's keys finds the pairs it resolves, by the second tree's those the second resolves.
  for (int a = 1; a <= n; ++a) {
    t1.KeyLeaves(a, level1_, child1_);
    t2.KeyLeaves(a, level2_, child2_);
    items_.clear();
    for (int x = 1; x <= n; ++x) {
      if (x != a) items_.push_back(Record(level1_[x], child1_[x], level2_[x], child2_[x]));
    }
    const TGroupSums one = SortAndScan(items_, scratch_);
    for (uint32_t& r : items_) r = r << 16 | r >> 16;
    const TGroupSums two = SortAndScan(items_, scratch_);
    resolved1 += one.SameKey;
    same += one.BothSame;
    only1 += one.SecondUnresolved;
    only2 += two.SecondUnresolved;
  }
  Finish(n, 3, resolved1, same, only1, only2, counts);
}

// Quartets of any trees are counted from their branch structure. An unrooted tree resolves ab|cd
// exactly when an internal edge separates {a, b} from {c, d}; those edges form a path, and the
// inner vertices of that path are exactly the vertices with {a, b} in one branch and {c, d} in
// another. A path has one edge more than inner vertices, so for every topology t
//   [t resolved] = (edges separating t) - (vertices separating t),
// and an unresolved quartet gives 0 - 0. Multiplying these sums for two trees and summing over
// all topologies gives, pair of elements by pair of elements (an element is an internal edge or
// vertex, seen as the branches around it), the number of quartets both trees resolve the same way;
// summing over every way two elements may split a quartet 2|2 gives those resolved by both. Each
// term depends only on the leaf counts of branch i of one element and branch k of the other, so a
// pair of trees costs one pass over the pairs of their internal nodes.
bool TSubsetCounter::Quartets(const TSubsetTree& t1, const TSubsetTree& t2, TTripletCounts& counts) {
  if (!t1.valid_ || !t2.valid_ || t1.n_ != t2.n_) {
    Finish(0, 4, 0, 0, 0, 0, counts);
    return false;
  }
  const int n = t1.n_;
  if (n < 4) {
    Finish(n, 4, 0, 0, 0, 0, counts);
    return true;
  }
  if (!t1.unrooted_binary_ || !t2.unrooted_binary_) {
    CountShared(t1, t2, TColumns::Nodes);
    QuartetsOfAnyTrees(t1, t2, counts);
    return true;
  }
  // Every quartet is resolved in both trees. One resolved as ab|cd in both is counted twice:
  // at the vertices where a and b lie in two branches and c and d together in the third, in both
  // trees, and at those where c and d part. At a pair of vertices, with m[i][k] the leaves of
  // branch i of one and branch k of the other, the pairs kept together are those of one cell
  // (l, l'), the pairs parted one leaf in each of the two other rows and the two other columns.
  // Each term is below 2^31 for 100 leaves.
  CountShared(t1, t2, TColumns::Quartets);
  constexpr int kHalf = TSubsetTree::kHalf;
  int64_t twice = 0;
  for (int k = 0; k < t1.units_; ++k) {
    const int u = t1.unit_[static_cast<std::size_t>(k)].Node;
    const uint8_t* first = &shared_[t1.Child(u, 0) * TSubsetTree::kColumns];
    const uint8_t* second = &shared_[t1.Child(u, 1) * TSubsetTree::kColumns];
    const int32_t r0 = t1.unit_first_[static_cast<std::size_t>(k)],
                  r1 = t1.unit_second_[static_cast<std::size_t>(k)];
    const int32_t r2 = n - r0 - r1;
    // Every term has a factor from the first four cells, so vertices whose first branches share
    // no leaf count nothing; most pairs of vertices are such, and skipping them beats vector code
    // (whose 32-bit products are slow in the base instruction set).
    int32_t sum = 0;
    for (int l = 0; l < t2.units_; ++l) {
      const int32_t m00 = first[l], m01 = first[kHalf + l], m10 = second[l], m11 = second[kHalf + l];
      if ((m00 | m01 | m10 | m11) == 0) continue;
      const int32_t m02 = r0 - m00 - m01, m12 = r1 - m10 - m11;
      const int32_t m20 = t2.unit_first_[static_cast<std::size_t>(l)] - m00 - m10;
      const int32_t m21 = t2.unit_second_[static_cast<std::size_t>(l)] - m01 - m11;
      const int32_t m22 = r2 - m20 - m21;
      auto pairs = [](int32_t m) { return m * (m - 1) / 2; };
      sum += pairs(m00) * (m11 * m22 + m12 * m21) + pairs(m01) * (m10 * m22 + m12 * m20) +
             pairs(m02) * (m10 * m21 + m11 * m20) + pairs(m10) * (m01 * m22 + m02 * m21) +
             pairs(m11) * (m00 * m22 + m02 * m20) + pairs(m12) * (m00 * m21 + m01 * m20) +
             pairs(m20) * (m01 * m12 + m02 * m11) + pairs(m21) * (m00 * m12 + m02 * m10) +
             pairs(m22) * (m00 * m11 + m01 * m10);
    }
    twice += sum;
  }
  const int64_t all = Choose(n, 4);
  Finish(n, 4, all, twice / 2, 0, 0, counts);
  return true;
}

void TSubsetCounter::QuartetsOfAnyTrees(const TSubsetTree& t1, const TSubsetTree& t2,
                                        TTripletCounts& counts) {
  same_ = both_ = 0;
  for (int k = 0; k < t1.units_; ++k) {
    for (int l = 0; l < t2.units_; ++l) AddUnits(t1, k, t2, l);
  }
  const int n = t1.n_;
  const int64_t resolved1 = t1.resolved_quartets_;
  const int64_t resolved2 = t2.resolved_quartets_;
  Finish(n, 4, resolved1, same_, resolved1 - both_, resolved2 - both_, counts);
}

// Leaves in branch i of unit u of the first tree and branch k of unit w of the second; a unit's
// branches are its children, then the rest of the tree.
void TSubsetCounter::AddUnits(const TSubsetTree& t1, int unit1, const TSubsetTree& t2, int unit2) {
  const TSubsetTree::TUnit& u = t1.unit_[static_cast<std::size_t>(unit1)];
  const TSubsetTree::TUnit& w = t2.unit_[static_cast<std::size_t>(unit2)];
  const int n = t1.n_;
  const int rows = u.ChildCount + (u.HasRest ? 1 : 0);
  const int columns = w.ChildCount + (w.HasRest ? 1 : 0);
  cells_.resize(static_cast<std::size_t>(rows * columns));
  for (int i = 0; i < rows; ++i) {
    const bool restA = i == u.ChildCount;
    const std::size_t a = restA ? static_cast<std::size_t>(u.Node) : t1.Child(u.Node, i);
    for (int k = 0; k < columns; ++k) {
      const bool restB = k == w.ChildCount;
      const std::size_t b = restB ? static_cast<std::size_t>(w.Node) : t2.Child(w.Node, k);
      const int shared = Shared(static_cast<int>(a), static_cast<int>(b));
      int cell = shared;
      if (!restA) {
        cell = restB ? t1.size_[a] - shared : shared;
      } else {
        cell = restB ? n - t1.size_[a] - t2.size_[b] + shared : t2.size_[b] - shared;
      }
      cells_[static_cast<std::size_t>(i * columns + k)] = cell;
    }
  }
  // Vertices count negatively, edges positively.
  Tally(cells_.data(), rows, columns, 1);
  if (w.Edge) {
    // The children's columns summed into one, the rest column kept.
    columns_merged_.assign(static_cast<std::size_t>(rows * 2), 0);
    for (int i = 0; i < rows; ++i) {
      for (int k = 0; k < columns; ++k)
        columns_merged_[static_cast<std::size_t>(i * 2 + (k < w.ChildCount ? 0 : 1))] +=
            cells_[static_cast<std::size_t>(i * columns + k)];
    }
    Tally(columns_merged_.data(), rows, 2, -1);
  }
  if (u.Edge) {
    rows_merged_.assign(static_cast<std::size_t>(2 * columns), 0);
    for (int i = 0; i < rows; ++i) {
      for (int k = 0; k < columns; ++k)
        rows_merged_[static_cast<std::size_t>((i < u.ChildCount ? 0 : 1) * columns + k)] +=
            cells_[static_cast<std::size_t>(i * columns + k)];
    }
    Tally(rows_merged_.data(), 2, columns, -1);
    if (w.Edge) {
      std::array<int32_t, 4> both{};
      for (int i = 0; i < 2; ++i) {
        for (int k = 0; k < columns; ++k)
          both[static_cast<std::size_t>(i * 2 + (k < w.ChildCount ? 0 : 1))] +=
              rows_merged_[static_cast<std::size_t>(i * columns + k)];
      }
      Tally(both.data(), 2, 2, 1);
    }
  }
}

// One pair of elements, given the leaf counts of their branches.
void TSubsetCounter::Tally(const int32_t* cells, int rows, int columns, int sign) {
  // The same way: {a, b} in cell (i, k), {c, d} in cell (j, l) with i != j and k != l; each
  // quartet is met twice, once from either pair.
  int64_t total = 0, rowSquares = 0, columnSquares = 0, cellSquares = 0;
  for (int i = 0; i < rows; ++i) {
    int64_t row = 0;
    for (int k = 0; k < columns; ++k) {
      const int64_t m = PairsOf(cells[i * columns + k]);
      row += m;
      cellSquares += m * m;
    }
    total += row;
    rowSquares += row * row;
  }
  for (int k = 0; k < columns; ++k) {
    int64_t column = 0;
    for (int i = 0; i < rows; ++i) column += PairsOf(cells[i * columns + k]);
    columnSquares += column * column;
  }
  const int64_t same = (total * total - rowSquares - columnSquares + cellSquares) / 2;
  // Differently: one leaf in each of the cells (i, k), (i, l), (j, k), (j, l).
  int64_t crossed = 0;
  for (int i = 0; i < rows; ++i) {
    for (int j = i + 1; j < rows; ++j) {
      int64_t sum = 0, squares = 0;
      for (int k = 0; k < columns; ++k) {
        const int64_t z = int64_t{cells[i * columns + k]} * cells[j * columns + k];
        sum += z;
        squares += z * z;
      }
      crossed += (sum * sum - squares) / 2;
    }
  }
  same_ += sign * same;
  both_ += sign * (same + crossed);
}

// A tree that fails to load is left invalid, which the counter refuses.
bool CountTriplets(const TTree& t1, const TTree& t2, TTripletCounts& counts) {
  auto forms = std::make_unique<std::array<TSubsetTree, 2>>();
  (void)(*forms)[0].Load(t1);
  (void)(*forms)[1].Load(t2);
  TSubsetCounter counter;
  return counter.Triplets((*forms)[0], (*forms)[1], counts);
}

bool CountQuartets(const TTree& t1, const TTree& t2, TTripletCounts& counts) {
  auto forms = std::make_unique<std::array<TSubsetTree, 2>>();
  (void)(*forms)[0].Load(t1);
  (void)(*forms)[1].Load(t2);
  TSubsetCounter counter;
  return counter.Quartets((*forms)[0], (*forms)[1], counts);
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
