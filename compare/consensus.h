// Consensus trees of a profile's active trees: strict consensus by an interval table (one pass over
// the trees, no cluster table), and majority-rule, semi-strict and Nelson consensus from the
// profile's cluster table (the last two also from the compatibility matrix built over it).
//
// A consensus tree has the profile's active leaves: leaf k stands for the k-th active leaf. The
// trees are read as working copies (selection applied, unrooted trees rerooted above their first
// leaf), the same copies the cluster table is built from, so clusters of an unrooted profile stand
// for splits. The consensus tree is built rooted and marked unrooted at the end when the profile is.
#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "compare/compatibility.h"
#include "core/leaf_set.h"
#include "core/tree.h"

class TProfile;
class TTextSink;

// Draws the percentage held in Symbol at every internal node but the root; in an unrooted tree the
// node holding all leaves but one stands for the root's split and is drawn plain.
class TConsensusTree : public TTree {
 protected:
  void WriteLeafMark(TTextRow& row, const TNode* v, int column) const override;
};

// The clusters of one tree as intervals of a leaf numbering (Day's method): the leaves are
// numbered in postorder, so every cluster is an interval of positions, kept in the row of its right
// end (a first child) or of its left end (any other child), which no other cluster of the tree
// uses. A cluster of another tree is one of them exactly when its positions form such a stored
// interval.
class TIntervalTable {
 public:
  struct TRow {
    uint8_t RowLeft = 0;  // 0: no interval in this row
    uint8_t RowRight = 0;
    uint8_t PositionOfLeaf = 0;  // by leaf number; 0 for a leaf not numbered
    uint8_t LeafAtPosition = 0;  // by position
    uint8_t Marked = 0;
  };

  uint8_t Left = 0;
  uint8_t Right = 0;
  uint8_t Position = 0;
  uint8_t Count = 0;
  std::array<TRow, kMaxLeaves + 1> Rows{};  // 1..100

  // Numbers the leaves of `tree` and stores the clusters of its internal nodes other than the root
  // (those of 2 or more leaves and not all of them). False, with nothing stored, when a leaf index
  // lies outside 1..100, occurs twice, or the tree has more than 100 leaves.
  bool Fill(const TTree& tree);
  // Marks the rows that hold the cluster of an internal node of `tree` other than the root, then
  // empties the unmarked rows and clears the marks: the table keeps the clusters shared with it.
  void KeepClustersOf(const TTree& tree);
  // The number of internal nodes of `tree` other than the root, of 2 or more leaves and not all
  // of them, whose cluster is stored; `clusters` := the number of such nodes.
  int SharedClusters(const TTree& tree, int& clusters);
  // The leaves of the interval stored in row j.
  TLeafSet ClusterOfRow(int j) const;

 private:
  bool RowHolds(int row) const;
  // Calls visit(node, leaves, interval) for every internal node of `tree` but the root, in
  // postorder; interval tells whether every leaf is numbered and the positions run without a gap,
  // and then Left and Right hold the smallest and largest of them (else both are 0).
  template <typename Visit>
  void ForEachNode(const TTree& tree, Visit visit);
};

class TConsensus {
 public:
  explicit TConsensus(TProfile& profile) : Profile(&profile) {}
  virtual ~TConsensus() = default;
  TConsensus(const TConsensus&) = delete;
  TConsensus& operator=(const TConsensus&) = delete;

  std::unique_ptr<TTree> Tree;
  TProfile* Profile;  // not owned
  int16_t Step = 0;

  // Builds Tree, names it and writes it as text to `sink`. False when the user cancelled (error
  // 99), a tree could not be read or memory ran out (error 1); Tree is then not meaningful.
  [[nodiscard]] virtual bool Compute(TTextSink& sink) = 0;
  virtual void SetName() = 0;

 protected:
  int LeafTotal() const;
  // Working copy of tree i as every consensus method reads it.
  bool ReadTree(int i, TTree& tree) const;
  // Labels, child order, rooting, name and the drawing.
  void Finish(TTextSink& sink);
};

class TStrictConsensus : public TConsensus {
 public:
  using TConsensus::TConsensus;
  TIntervalTable Table;

  [[nodiscard]] bool Compute(TTextSink& sink) override;
  void SetName() override;
};

class TMajorityRule : public TConsensus {
 public:
  // Keeps the clusters of more than half of the active trees when fraction is 0.5, else those
  // of at least the truncation of (active trees × fraction); 1.0 gives the strict consensus.
  explicit TMajorityRule(TProfile& profile, double fraction = 0.5);

  TLeafSet Cluster;
  int16_t Frequency = 0;
  int16_t Threshold = 0;

  // Works from the profile's cluster table, built here when the profile has none.
  [[nodiscard]] bool Compute(TTextSink& sink) override;
  void SetName() override;
  virtual bool Include();

 private:
  // false when memory ran out.
  bool Process();
};

// The clusters compatible with every cluster of every active tree. Assumes the matrix was built
// from the profile's current cluster table, so that cluster numbers follow its slot order.
class TSemiStrict : public TMajorityRule {
 public:
  TSemiStrict(TProfile& profile, const TCompatibilityMatrix& matrix) : TMajorityRule(profile), Matrix(&matrix) {}

  const TCompatibilityMatrix* Matrix;  // not owned
  int16_t& ClusterNumber = Threshold;  // 1-based, in cluster-table order

  // False with Tree empty and ErrorInfo untouched when the matrix is not usable (Status ≠ 0).
  [[nodiscard]] bool Compute(TTextSink& sink) override;
  void SetName() override;
  bool Include() override;
};

// The clusters shared by every best clique of mutually compatible clusters, a clique scoring the
// trees holding each member but one. Assumes the matrix was built from the profile's current
// cluster table.
class TNelson : public TMajorityRule {
 public:
  TNelson(TProfile& profile, TCompatibilityMatrix& matrix) : TMajorityRule(profile), Matrix(&matrix) {}

  TCompatibilityMatrix* Matrix;  // not owned
  int16_t& ClusterNumber = Threshold;  // 1-based, in cluster-table order
  TClusterSet Union;
  TClusterSet AllCliques;   // T
  TClusterSet SomeCliques;  // A
  TClusterSet NoClique;     // F
  TClusterSet WorkSet;

  // Writes the best cliques (those of the matrix's open clique file when it has one, else found
  // here) and the partition of the clusters, then the tree. False with Tree empty and ErrorInfo
  // untouched when the matrix is not usable (Status ≠ 0); false with error 101 when the clique
  // search could not use its temp file (matrix Status 1 or 2).
  [[nodiscard]] bool Compute(TTextSink& sink) override;
  void SetName() override;
  bool Include() override;

 private:
  // The next line of the clique file; false at its end.
  bool ReadClique(std::FILE* file, TClusterSet& set);
};
