// Mapping an associate tree (genes, parasites, taxa of an area cladogram) onto host trees: each
// associate node goes to the most recent common ancestor of its hosts, and the mapping is counted
// as duplications, leaves the reconciled tree needs beyond the associates, and losses.
//
// Trees handed to the mapper are binary working copies with their nodes numbered
// (NumberInternalNodes): a node's number is its Index at a leaf and its Label at an internal node.
// Associate leaves carry associate numbers in Label (the index into the block's Ranges); host
// leaves carry host leaf numbers of the full host profile in Label, the numbers Ranges hold. So a
// host tree with pruned leaves maps correctly even though its Index numbering is compacted.
//
// An associate leaf none of whose hosts is in the host tree is skipped, and so is every internal
// node that loses a child by that; the mapping is that of the associate tree with those leaves
// pruned. A node's images and flags are those of the pruned tree; skipped nodes have none.
#pragma once

#include <array>
#include <cstdint>

#include "core/leaf_set.h"
#include "core/tree.h"

class TProfile;

struct TMapOptions {
  bool AbsenceIsMissing = true;  // a host without associates is missing information, not a loss
  bool MapWidespread = true;     // an associate in several hosts, disjoint from its sister, is mapped
};

struct TReconcileStats {
  int16_t Duplications = 0, TotalLeaves = 0, LeavesAdded = 0, Losses = 0;
};

// Mapping of one associate tree onto any number of host trees over the same host leaves. Holds its
// work tables in fixed arrays; no call allocates, so thousands of host trees can be evaluated.
class TTreeMapper {
 public:
  // `associate`: a binary working copy of a block's tree with its nodes numbered; `block`: the
  // DISTRIBUTION profile whose Ranges give each associate leaf's hosts; `hostLeaves`: the host leaf
  // numbers (Labels) of the host trees to come. Computes host sets, EmptyHosts and skipped nodes.
  // The associate tree is read only here; it may be changed or freed afterwards.
  void SetAssociate(const TTree& associate, const TProfile& block, const TLeafSet& hostLeaves,
                    const TMapOptions& options);

  // The usable hosts under the absence rule: |HostLeaves|, or |HostLeaves - EmptyHosts| when
  // absence is missing information. Below 3 nothing is counted.
  int UsableHosts() const;
  // Host leaves carrying associates: |HostLeaves - EmptyHosts|.
  int HostsWithAssociates() const;
  // Associate leaves that are not skipped.
  int CountedLeaves() const { return counted_leaves_; }

  // Maps onto `host` (binary, nodes numbered, leaf Labels = hostLeaves) and fills `stats`. The
  // images and flags below then describe this mapping until the next call.
  void Map(const TTree& host, TReconcileStats& stats);

  // --- the last mapping, by associate node number (1..associate nodes) ---
  // The host node number of the image, 0 when the node is skipped or left unmapped.
  int ImageOf(int associateNode) const;
  bool IsDuplication(int associateNode) const;
  bool HasOverlap(int associateNode) const;
  bool IsSkipped(int associateNode) const;
  // HostSet(v) ∩ HostLeaves.
  TLeafSet HostsOf(int associateNode) const;
  // The host leaves given to SetAssociate, and those of them without associates.
  const TLeafSet& HostLeaves() const { return host_leaves_; }
  const TLeafSet& EmptyHosts() const { return empty_hosts_; }

  // The pruned associate tree, for the reconciled tree: its root's node number (0 when every leaf
  // was skipped) and each internal node's first and second child, by node number.
  int EffectiveRoot() const { return eff_root_; }
  int FirstChildOf(int associateNode) const;
  int SecondChildOf(int associateNode) const;
  bool IsAssociateLeaf(int associateNode) const;
  // The leaf's Label (associate number); 0 at internal nodes.
  int AssociateLabel(int associateNode) const;

 private:
  static constexpr int kSlots = kNodeTableSize;

  // Marks of the loss sweep.
  enum : uint8_t { kPresent = 1, kAbsent = 2 };

  int Lca(const TLeafBits& set) const;
  // Postorder over the host subtree of host node `top`; returns the top's presence bits.
  uint8_t Sweep(int top, const TLeafBits& present, int& losses) const;
  // Marks the host images of the recorded duplications at postorder positions first..last.
  void MarkDuplications(int first, int last, uint8_t on);
  int CountLosses(int top, int child);

  TMapOptions options_;
  TLeafSet host_leaves_;
  TLeafSet empty_hosts_;
  int counted_leaves_ = 0;

  // Associate, by node number.
  std::array<TLeafBits, kSlots> host_set_{};  // HostSet(v), in host leaf numbers
  std::array<int16_t, kSlots> first_{};       // children in the pruned tree; 0 at leaves
  std::array<int16_t, kSlots> second_{};
  std::array<int16_t, kSlots> sibling_{};     // the other child of the pruned parent, 0 at the root
  std::array<int16_t, kSlots> post_pos_{};    // position in the pruned postorder
  std::array<int16_t, kSlots> post_first_{};  // the position of the subtree's first node
  std::array<uint8_t, kSlots> label_{};
  std::array<bool, kSlots> is_leaf_{};
  std::array<bool, kSlots> skipped_{};
  std::array<int16_t, kSlots> image_{};
  std::array<bool, kSlots> duplication_{};
  std::array<bool, kSlots> overlap_{};
  // The pruned tree's nodes in postorder.
  std::array<int16_t, kSlots> postorder_{};
  int post_count_ = 0;
  int eff_root_ = 0;

  // The duplications found so far, as associate node numbers. A binary tree of at most 100 leaves
  // has at most 99 of them, so the stack never fills.
  std::array<int16_t, kSlots> dup_stack_{};
  int dup_count_ = 0;

  // Host, by host node number, rebuilt by each Map.
  std::array<TLeafBits, kSlots> host_cluster_{};
  std::array<int16_t, kSlots> host_parent_{};
  std::array<int16_t, kSlots> host_child1_{};
  std::array<int16_t, kSlots> host_child2_{};
  std::array<int16_t, kMaxLeaves + 1> host_leaf_of_{};  // host leaf number -> node number
  std::array<uint8_t, kSlots> host_mark_{};
  int host_root_ = 0;
};

// The host profile's active leaves that lie in the range of at least one active associate leaf
// of `block`.
int HostCount(const TProfile& block, const TProfile& hostProfile);
