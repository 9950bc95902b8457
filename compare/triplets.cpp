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

// Keys every leaf in `wanted` by the position of the node of the path between leaves a and b
// where it hangs off (the path's nodes counted from a's parent) and the number of the off-path
// branch there. Above a lowest common ancestor that is not the root the rest of the tree is one
// more branch of that node, as the tree is read unrooted.
void KeyQuartetLeaves(TTree& tree, TNode* a, TNode* b, const TLeafBits& wanted, TKeys& keys,
                      std::vector<TNode*>& path) {
  tree.MarkPathBetween(a, b);
  path.clear();
  TNode* v = a->Anc;
  for (; v != nullptr && v->HasAny(nfMarked); v = v->Anc) path.push_back(v);
  TNode* const lca = v;
  const auto fromB = static_cast<std::ptrdiff_t>(path.size()) + 1;
  if (lca != nullptr) {
    path.push_back(lca);
    for (TNode* w = b->Anc; w != nullptr && w->HasAny(nfMarked); w = w->Anc) path.push_back(w);
    std::reverse(path.begin() + fromB, path.end());
  }
  int position = 0;
  for (TNode* p : path) {
    int child = 0;
    auto branch = [&](const TLeafBits& leaves) {
      if (leaves.IsEmpty()) return;
      if (child == 0) ++position;
      KeyMembers(leaves & wanted, position, ++child, keys);
    };
    for (TNode* c : Children(p)) {
      if (!c->HasAny(nfMarked)) branch(c->Cluster.Members);
    }
    if (p == lca && p != tree.Root) branch(tree.Root->Cluster.Members - p->Cluster.Members);
  }
  for (TNode* w : path) w->SetFlags(nfMarked, false);
  a->SetFlags(nfMarked, false);
  b->SetFlags(nfMarked, false);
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
  std::vector<TNode*> path;
  path.reserve(kNodeTableSize);
  // Only leaves above a are keyed, so each resolved quartet wx|yz, w the smallest of its leaves, is
  // met once, at the pair (w, x).
  for (int a = 1; a < n; ++a) {
    const TLeafBits above = LeafRange(n) - LeafRange(a);
    for (int b = a + 1; b <= n; ++b) {
      TLeafBits wanted = above;
      wanted.Exclude(b);
      KeyQuartetLeaves(t1, counter.Leaves1[a], counter.Leaves1[b], wanted, counter.Keys1, path);
      KeyQuartetLeaves(t2, counter.Leaves2[a], counter.Leaves2[b], wanted, counter.Keys2, path);
      counter.Items.clear();
      for (int x = a + 1; x <= n; ++x) {
        if (x != b) counter.Add(x);
      }
      counter.Scan();
    }
  }
  counter.Finish(n, 4, counts);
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
