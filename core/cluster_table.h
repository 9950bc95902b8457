// The cluster table: every distinct cluster of a set of trees with the number of trees it occurs
// in, for the consensus methods and the "Cluster table" report.
//
// Open addressing with linear probing. The table starts with 1991 slots, a cluster's probe run
// beginning at its hash (TLeafSet::Hash over 1991 slots), and fills them all before it grows.
// Iteration visits the used slots in slot order, so clusters come out in hash order, not in order
// of first occurrence. A slot index i passed to the accessors must lie in 0..SlotCount()−1.
//
// The hash keys of many clusters are equal or close, so probe runs get long in a full table. Two
// side structures give the same placement without walking them: an index by a well-mixed hash of
// the leaf bits finds a stored cluster, and a skip list over used slots (path-compressed) finds
// the first empty slot of a run.
//
// Past 1991 clusters that hash no longer serves: the table grows to a power of two of slots keyed
// by the well-mixed hash alone, and doubles whenever it would be more than half full, so probe runs
// stay short however many clusters arrive (16 384 random trees bring almost a million). The slot
// order, and so the iteration order, is then that of the mixed hash.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "core/huge_pages.h"
#include "core/leaf_set.h"

class TTextSink;
class TTree;

// A slot: the cluster's leaf bits with its frequency in the bits above the last leaf-set bit, so
// that a probe reads one 16-byte record (frequency 0 marks an empty slot).
struct TClusterSlot {
  static constexpr int kFrequencyShift = kLeafSetBits - 64;
  static constexpr uint64_t kHighBits = (uint64_t{1} << kFrequencyShift) - 1;

  uint64_t Low = 0;
  uint64_t High = 0;

  int Frequency() const { return static_cast<int>(High >> kFrequencyShift); }
  bool Holds(const TLeafBits& bits) const { return Low == bits.W[0] && (High & kHighBits) == bits.W[1]; }
  TLeafBits Bits() const {
    TLeafBits bits;
    bits.W = {Low, High & kHighBits};
    return bits;
  }
};

class TClusterTable {
 public:
  static constexpr int kSlots = 1991;
  // The smallest grown size; growing from 1991 clusters takes 8192, four times the clusters.
  static constexpr int kGrownSlots = 4096;
  // Holds more than the distinct clusters of 32767 trees of 100 leaves at half load.
  static constexpr int kMaxSlots = 1 << 23;

  // A table that never grows beyond maxSlots slots (at least kSlots; a grown table has a power of
  // two of slots, at least kGrownSlots).
  explicit TClusterTable(int maxSlots = kMaxSlots);

  // Both free every cluster and leave kSlots empty slots, no clusters and no iteration.
  void Init();
  void Done();

  // 0 when the cluster was added or counted; -1 when the table is full and cannot grow within
  // its limit; -2 when memory ran out (the table is then as it was). Growing ends an iteration.
  [[nodiscard]] int Add(const TLeafSet& cluster);
  // Add for each cluster in turn, stopping at the first failure.
  [[nodiscard]] int AddAll(std::span<const TLeafBits> clusters);
  // Counts each of the clusters that the table holds already, as Add would, and sets its entry of
  // `counted` (as long as `clusters`); the entries of the others are cleared and the table is not
  // changed for them. Clusters already known can be counted in any order, while the slots of new
  // ones depend on the order in which they arrive.
  void CountKnown(std::span<const TLeafBits> clusters, std::span<uint8_t> counted);

  int SlotCount() const { return static_cast<int>(slots_.size()); }
  bool IsGrown() const { return SlotCount() > kSlots; }
  // The slot where the probe run of `cluster` begins in the table as it is now.
  int HomeSlot(const TLeafSet& cluster) const;
  int ClusterCount() const { return cluster_count_; }
  bool SlotIsEmpty(int i) const { return FrequencyOf(i) == 0; }
  // Assumes the slot is used.
  int FrequencyOf(int i) const { return slots_[static_cast<std::size_t>(i)].Frequency(); }
  TLeafSet ClusterOf(int i) const { return TLeafSet(slots_[static_cast<std::size_t>(i)].Bits()); }

  // The cluster of the lowest used slot; false (set empty, freq 0) when the table is empty.
  bool FirstCluster(TLeafSet& set, int& freq);
  // The cluster of the next used slot after the last one returned; false when there is none.
  bool NextCluster(TLeafSet& set, int& freq);
  bool HasMoreClusters() const { return visited_ < cluster_count_; }

  // The "Cluster table" report over leaves 1..n. The sink cannot tell whether its text stands at
  // the start of a line, so the report always begins with a line end (a blank line when it does).
  void Report(TTextSink& sink, int n) const;

 private:
  // The slot holding `cluster`, else the first empty slot of its probe run, else -1 (full).
  int Probe(const TLeafSet& cluster);
  // Probe in a grown table, by the mixed hash.
  int ProbeGrown(const TLeafBits& cluster) const;
  // The slot holding `cluster`, or -1 (1991-slot table).
  int Find(const TLeafBits& cluster) const;
  bool WantsToGrow() const { return IsGrown() && 2 * (cluster_count_ + 1) > SlotCount(); }
  // 0 grown, -1 no larger size within the limit, -2 out of memory (nothing changed).
  int Grow();
  // The first empty slot at or after `from`, or SlotCount() when there is none up to the end.
  int FirstFreeFrom(int from);
  // One more occurrence of the cluster in used slot `slot`.
  void Count(int slot);
  // Stores a new cluster (frequency `freq`) in empty slot `slot`.
  void Place(int slot, const TLeafBits& cluster, int freq);
  // Empty tables of `size` slots (with the side structures only for kSlots); throws
  // std::bad_alloc before anything changed.
  void Reset(int size);
  // The used slot after `from`, or SlotCount().
  int NextUsed(int from) const;
  bool Take(int slot, TLeafSet& set, int& freq);

  std::vector<TClusterSlot, THugePageAllocator<TClusterSlot>> slots_;
  // 1991-slot table only. For a used slot a later slot with every slot between used (SlotCount()
  // past the end); for an empty slot the slot itself.
  std::vector<int32_t> skip_;
  // 1991-slot table only: slot + 1 of every cluster, 0 where free; the size is a power of two above
  // twice SlotCount().
  std::vector<int32_t> index_;
  int max_slots_;
  int cluster_count_ = 0;
  int visited_ = 0;
  int cursor_ = -1;
};

// Adds the cluster of every internal node of the tree except the root (the tree's clusters must
// be current), in preorder. Stops at the first failure and returns Add's result: 0, -1 or -2.
[[nodiscard]] int AddTreeClusters(TClusterTable& table, const TTree& tree);
// The same for the tree of a valid parent vector, rooted and with all its leaves, without building
// the tree: the clusters and their order are those the decoded tree gives. The vector must number
// its internal nodes as EncodeTree does; kNotWalkNumbered, with the table unchanged, for one
// that does not (the tree can then be decoded).
inline constexpr int kNotWalkNumbered = -3;
[[nodiscard]] int AddVectorClusters(TClusterTable& table, std::span<const uint8_t> vector);
