// The cluster table: every distinct cluster of a set of trees with the number of trees it occurs
// in, for the consensus methods and the "Cluster table" report.
//
// Open addressing with linear probing over a fixed number of slots (1991, a prime), keyed by the
// cluster's hash (TLeafSet::Hash). Each distinct cluster has its own small record. Iteration visits
// the used slots in slot order, so clusters come out in hash order, not in order of first
// occurrence. A slot index i passed to the accessors must lie in 0..SlotCount()−1.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "core/leaf_set.h"

class TTextSink;
class TTree;

struct TClusterRecord {
  int16_t Frequency = 0;
  TLeafSet Cluster;
};

class TClusterTable {
 public:
  static constexpr int kSlots = 1991;

  TClusterTable();

  // Both free every record and leave all slots empty, no clusters and no iteration.
  void Init();
  void Done();

  // 0 when the cluster was added or counted; -1 when the table is full; -2 when memory ran out
  // (the table is then as it was).
  [[nodiscard]] int Add(const TLeafSet& cluster);

  int SlotCount() const { return static_cast<int>(slots_.size()); }
  int ClusterCount() const { return cluster_count_; }
  bool SlotIsEmpty(int i) const { return slots_[static_cast<std::size_t>(i)] == nullptr; }
  // Assumes the slot is used.
  int FrequencyOf(int i) const { return slots_[static_cast<std::size_t>(i)]->Frequency; }
  const TLeafSet& ClusterOf(int i) const { return slots_[static_cast<std::size_t>(i)]->Cluster; }

  // The cluster of the lowest used slot; false (set empty, freq 0) when the table is empty.
  bool FirstCluster(TLeafSet& set, int& freq);
  // The cluster of the next used slot after the last one returned; false when there is none.
  bool NextCluster(TLeafSet& set, int& freq);
  bool HasMoreClusters() const { return visited_ < cluster_count_; }

  // The "Cluster table" report over leaves 1..n. The sink cannot tell whether its text stands at
  // the start of a line, so the report always begins with a line end (a blank line when it does).
  void Report(TTextSink& sink, int n) const;

 private:
  // The used slot after `from`, or SlotCount().
  int NextUsed(int from) const;
  bool Take(int slot, TLeafSet& set, int& freq);

  std::vector<std::unique_ptr<TClusterRecord>> slots_;
  int16_t cluster_count_ = 0;
  int16_t visited_ = 0;
  int16_t cursor_ = -1;
};

// Adds the cluster of every internal node of the tree except the root (the tree's clusters must
// be current). Stops at the first failure and returns Add's result: 0, -1 or -2.
[[nodiscard]] int AddTreeClusters(TClusterTable& table, const TTree& tree);
