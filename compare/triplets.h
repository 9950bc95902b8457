// Triplet and quartet comparison of two trees over the same leaves.
//
// Every three-leaf subset (rooted triplet, read with the tree's own root) or four-leaf subset
// (unrooted quartet, the root ignored) is classified by whether each tree resolves it and whether
// the resolutions agree. The counts never enumerate subsets; they come from the leaf counts that
// the branches around the internal nodes of one tree share with those around the internal nodes
// of the other:
// - a triplet xy|z that both trees resolve the same way has one pair of nodes, the two trees'
//   lowest common ancestors of x and y, with x and y below different children of each and z
//   outside both;
// - a quartet ab|cd that both resolve the same way has two pairs of nodes, one where a and b
//   lie in different branches and c and d together in a third in both trees, and one with the
//   roles of the pairs exchanged.
// Between binary trees every subset is resolved in both, so those sums give all the counts. Other
// trees count triplets with one keyed sort of the leaves per reference leaf, and quartets with
// every pair of internal edges and vertices (see the source).
//
// Leaves are matched between the trees by Index (1..LeafCount); the trees' clusters must be
// current. A table counts many pairs: each tree is made ready once (TSubsetTree) and then only
// read, by any number of threads, each counting with its own TSubsetCounter.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "core/leaf_set.h"
#include "core/tree.h"

class TTextSink;

// The bits of a distance-flags word that concern triplets and quartets.
enum : uint16_t {
  tqTriplets = 2,  // triplets rather than quartets
  tqSD = 8,
  tqDC = 16,
  tqEA = 32,
  tqResolvedDifferent = 64,  // d
  tqResolvedSame = 128,      // s
  tqAllValues = 1024,
  tqSJA = 2048,
};

// One comparison of T1 with T2. The measures are dissimilarities, 0 for identical fully resolved
// trees. Divisions by zero have fixed results: SD is 0 when neither tree resolves any subset, EA
// and DC are 0 when there are no subsets (Q = 0), SJA is -1 when no subset is resolved in both.
struct TTripletCounts {
  int32_t u = 0;          // resolved in neither tree
  int32_t d = 0;          // resolved in both, differently
  int32_t s = 0;          // resolved in both, the same way
  int32_t r1 = 0;         // resolved in T1 only
  int32_t r2 = 0;         // resolved in T2 only
  int32_t Resolved1 = 0;  // resolved in T1
  int32_t Q = 0;          // C(n,3) or C(n,4); 0 below 3 or 4 leaves
  double SD = 0;
  double EA = 0;
  double SJA = -1;
  double DC = 0;
};

// A tree made ready for counting: its nodes in preorder with their leaves and children. Never
// changed by counting.
class TSubsetTree {
 public:
  // The columns of the counter's sums over pairs of nodes: a binary tree of at most 100 leaves
  // has at most 99 internal nodes or vertices, each with a column for its first and its second
  // child. Rows of shared counts and the triplet sums run over all of them, padded with zeros, so
  // that the compiler turns them into vector code.
  static constexpr int kHalf = 128;
  static constexpr int kColumns = 2 * kHalf;

  // False (and an empty form) unless the tree holds the leaves 1..LeafCount once each, each
  // carrying its own cluster, below a root whose cluster is all of them.
  [[nodiscard]] bool Load(const TTree& tree);
  int LeafCount() const { return n_; }

 private:
  friend class TSubsetCounter;
  // An internal node as the branches around it, for quartets: its children and, below the root,
  // the rest of the tree. A root of two children is no vertex of the unrooted tree, and the edges
  // above its two children are one edge.
  struct TUnit {
    int16_t Node = 0;
    int16_t ChildCount = 0;
    bool HasRest = false;
    bool Edge = false;
  };
  int Add(const TNode* v, int parent, bool secondOfTwo);
  // Child c of node v, as an index into the node arrays.
  std::size_t Child(int v, int c) const {
    return static_cast<std::size_t>(
        children_[static_cast<std::size_t>(first_child_[static_cast<std::size_t>(v)] + c)]);
  }
  // Where each leaf x != a hangs off the path from leaf a to the root: the level of the path node
  // (the k-th with a child off the path is level k) and the number of that child, from 1 in child
  // order. Both stay within 1..n + 1.
  void KeyLeaves(int a, std::array<uint8_t, 128>& levels, std::array<uint8_t, 128>& children) const;

  bool valid_ = false;
  int n_ = 0;
  int nodes_ = 0;
  int units_ = 0;
  int internal_ = 0;
  int children_used_ = 0;
  int64_t resolved_quartets_ = 0;
  bool rooted_binary_ = false;    // every internal node has two children
  bool unrooted_binary_ = false;  // every vertex has three branches
  std::array<TLeafBits, kNodeTableSize> leaves_{};
  std::array<int16_t, kNodeTableSize> size_{};
  std::array<int16_t, kNodeTableSize> parent_{};       // -1 at the root
  std::array<uint8_t, kNodeTableSize> leaf_{};         // leaf number, 0 at internal nodes
  std::array<int16_t, kNodeTableSize> first_child_{};  // into children_
  std::array<int16_t, kNodeTableSize> child_count_{};  // 0 at leaves
  std::array<int16_t, kNodeTableSize> children_{};
  std::array<int16_t, kMaxLeaves + 1> node_of_leaf_{};
  std::array<int16_t, kNodeTableSize> internal_nodes_{};  // in preorder
  std::array<TUnit, kNodeTableSize> unit_{};
  // For binary trees, the column layouts of TSubsetCounter::CountShared: by node, its column or
  // -1; by internal node in order its leaves, by vertex in order those below its first and
  // second child.
  std::array<int16_t, kNodeTableSize> triplet_column_{};
  std::array<int16_t, kNodeTableSize> quartet_column_{};
  std::array<int16_t, kHalf> internal_size_{};
  std::array<int16_t, kHalf> unit_first_{}, unit_second_{};
};

// The scratch space of one counting thread, sized once, so that counting pair after pair
// allocates nothing.
class TSubsetCounter {
 public:
  TSubsetCounter();
  // Fill every field. False when the trees differ in their number of leaves (or one could not be
  // made ready); `counts` then holds the result for no leaves.
  bool Triplets(const TSubsetTree& t1, const TSubsetTree& t2, TTripletCounts& counts);
  bool Quartets(const TSubsetTree& t1, const TSubsetTree& t2, TTripletCounts& counts);

 private:
  // Which nodes of the second tree the columns of the shared counts stand for: every node by its
  // number, or the first two children of each internal node (triplets) or vertex (quartets), the
  // first children in columns 0.., the second from kHalf on, so that the sums over pairs of nodes
  // read the columns in order.
  enum class TColumns { Nodes, Triplets, Quartets };
  // shared_[a * kColumns + column]: the leaves below node a of the first tree and the node of the
  // second that the column stands for (a leaf count fits a byte); 0 in unused columns.
  void CountShared(const TSubsetTree& t1, const TSubsetTree& t2, TColumns columns);
  int Shared(int a, int b) const { return shared_[static_cast<std::size_t>(a * TSubsetTree::kColumns + b)]; }
  void TripletsBySort(const TSubsetTree& t1, const TSubsetTree& t2, TTripletCounts& counts);
  void QuartetsOfAnyTrees(const TSubsetTree& t1, const TSubsetTree& t2, TTripletCounts& counts);
  void AddUnits(const TSubsetTree& t1, int unit1, const TSubsetTree& t2, int unit2);
  void Tally(const int32_t* cells, int rows, int columns, int sign);

  std::vector<uint8_t> shared_;
  std::array<uint8_t, 128> level1_{}, child1_{}, level2_{}, child2_{};
  std::vector<uint32_t> items_, scratch_;
  std::vector<int32_t> cells_, rows_merged_, columns_merged_;
  int64_t same_ = 0, both_ = 0;
};

// Fill every field, for one pair. False when the trees are not over the same leaves (equal
// LeafCount, each leaf Index 1..n once, clusters current); `counts` then holds the result for no
// leaves.
bool CountTriplets(const TTree& t1, const TTree& t2, TTripletCounts& counts);
bool CountQuartets(const TTree& t1, const TTree& t2, TTripletCounts& counts);

// SD, EA, DC, SJA in 6 characters with 3 decimals, then Q, s, d, r1, r2, u in 6; a line end.
void WriteMeasureLine(TTextSink& sink, const TTripletCounts& counts);
// The column titles of WriteMeasureLine and a rule of 60 "-", each line after `indent` blanks.
void WriteMeasureHeading(TTextSink& sink, int indent);
// The legend over a distance table: the kind of subset, then one line per value `flags` asks for.
void WriteMeasureLegend(TTextSink& sink, uint16_t flags);
// The one value a table cell or histogram shows: SD, EA, SJA, DC (reals) or d, s (whole numbers),
// the first of them, in that order, that `flags` names; 0 when it names none.
double MeasureValue(const TTripletCounts& counts, uint16_t flags);
