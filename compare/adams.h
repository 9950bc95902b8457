// Adams consensus: every node of the consensus tree is split into the blocks of the product of the
// partitions that the active trees induce on its leaves, each tree cutting the node's leaves by the
// children of their most recent common ancestor in it.
#pragma once

#include <array>
#include <cstdint>

#include "compare/consensus.h"
#include "core/leaf_set.h"
#include "core/tree.h"

// Block labels of the leaves of one node being split, refined tree by tree. Two rows alternate:
// the row last written holds the partition so far, the other is overwritten by the next tree.
// Only the labels of the node's leaves are meaningful.
class TProductPartition {
 public:
  std::array<std::array<uint8_t, kMaxLeaves + 1>, 2> Rows{};  // rows 1 and 2, by leaf 1..100
  uint8_t Current = 1;
  uint8_t Previous = 2;
  uint8_t Blocks = 0;
  uint8_t LeafCount = 0;
  uint8_t BlockTotal = 0;

  // One block: every leaf of `subset` gets label 1 in row 1. n is clamped to 0..100.
  void Start(const TLeafSet& subset, int n);
  // Swaps the rows before the next tree's parts are split off.
  void NextTree();
  // Splits `part` (a subset of the node's leaves) by the labels of the previous row, handing out
  // new labels in the current row.
  void Split(TLeafSet part);
  // Ends the refinement: BlockTotal := the number of blocks.
  void Close() { BlockTotal = Blocks; }
  // The leaves of `subset` labelled `label` in the current row; leaves outside the node being
  // split keep stale labels, hence the subset.
  TLeafSet Block(int label, const TLeafSet& subset) const;

  uint8_t& At(uint8_t row, int leaf) { return Rows[row - 1u][static_cast<std::size_t>(leaf)]; }
  uint8_t At(uint8_t row, int leaf) const { return Rows[row - 1u][static_cast<std::size_t>(leaf)]; }
};

class TAdams : public TConsensus {
 public:
  // Tree starts as the bush on the profile's active leaves.
  explicit TAdams(TProfile& profile);

  TProductPartition Partition;
  TLeafSet Subset;
  TTree Work;

  // Needs no cluster table. False with error 99 on cancel, 1 when memory ran out and 48 when a
  // working copy lacks one of the leaves being split.
  [[nodiscard]] bool Compute(TTextSink& sink) override;
  void SetName() override;

 private:
  // Splits Subset by every active tree and inserts the blocks below `node`.
  bool SplitNode();
};
