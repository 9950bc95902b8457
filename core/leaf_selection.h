// The leaf selection of a profile: which leaves are active, the outgroup and the child order, all
// applied to every working copy of a tree before it is shown, compared or written.
//
// Leaf numbers are those of the full profile (1..LeafTotal). After pruning, a tree's leaf indices
// are renumbered 1..ActiveCount in the order of the active leaves, while its node table keeps every
// leaf at its full-profile position; the outgroup is looked up accordingly (see ApplyToTree).
// Invariants (kept by every operation and checked by Load): LeafTotal <= 100, Active and Outgroup
// within 1..LeafTotal, ActiveCount = |Active|, Partial = (ActiveCount < LeafTotal), OrderMode one
// of 0, 1, 2, 4, 5, UseOutgroup 0 or 1.
#pragma once

#include <cstdint>
#include <string_view>

#include "core/byte_stream.h"
#include "core/leaf_set.h"

class TNode;
class TTree;

// Order modes; the numbers are those of the stream form and of TTree::Order.
enum : uint8_t {
  omNone = 0,
  omLadderizeLeft = 1,
  omLadderizeRight = 2,
  omInput = 4,
  omLeftLightRooted = 5,
};

// The report name of an order mode ("Input", "Ladderize left", ...); empty for 0 and unknown modes.
std::string_view OrderModeName(int mode);
bool IsValidOrderMode(int mode);

class TLeafSelection {
 public:
  uint8_t LeafTotal = 0;
  TLeafSet Active;
  TLeafSet Outgroup;
  uint8_t OrderMode = omInput;
  uint8_t UseOutgroup = 0;
  uint8_t Partial = 0;
  uint8_t ActiveCount = 0;

  // All n leaves active (n is cut to 0..100), no outgroup, input order.
  void Init(int n);
  // Stream form: LeafTotal, OrderMode, UseOutgroup, Partial, ActiveCount (a byte each), Active and
  // Outgroup (13 bytes each). A record that breaks an invariant fails the reader and leaves the
  // selection unchanged.
  void Load(TByteReader& in);
  void Store(TByteWriter& out) const;

  // A mode that is not an order mode is refused (the mode stays).
  void SetOrderMode(int mode);
  // Active := the members of set among 1..LeafTotal.
  void SetActive(const TLeafSet& set);
  bool IsLeafActive(int i) const { return Active.Contains(i); }
  // Leaf number of the k-th active leaf (k from 1); 0 when there is none.
  int NthActiveLeaf(int k) const;
  // Outgroup := the active leaves at the given positions (the outgroup dialog lists only active
  // leaves); positions beyond ActiveCount are ignored.
  void SetOutgroupByPosition(const TLeafSet& positions);
  // The positions among the active leaves of the active members of `leaves` (the inverse).
  TLeafSet PositionsOf(const TLeafSet& leaves) const;
  bool OutgroupDiffers(const TLeafSet& set) const { return !(set == Outgroup); }
  // set ⊂ Active and set ≠ Active
  bool StrictlyInsideActive(const TLeafSet& set) const;
  // An outgroup is set and none of its leaves is active.
  bool OutgroupPruned() const;

  // The node of a pruned tree (PruneOnly) that the active leaves of `outgroup` (leaf numbers) name:
  // the node carrying them as its cluster, or carrying their complement at the root; nullptr when
  // they are no clade of the tree or none of them is active.
  TNode* OutgroupNode(const TTree& tree, const TLeafSet& outgroup) const;
  // Prunes the inactive leaves, renumbers, and with UseOutgroup roots the tree above the node the
  // outgroup names; a tree in which the outgroup is no clade keeps its rooting. Assumes a decoded
  // tree (leaf i at Nodes[i]). A tree never loses its last leaf.
  void ApplyToTree(TTree& tree) const;
  // ApplyToTree, then the tree's children ordered by OrderMode.
  void Apply(TTree& tree) const;
  // The pruning and renumbering of ApplyToTree, without rerooting.
  void PruneOnly(TTree& tree) const;
};
