/*
 * Holds a choice of active leaves, outgroup and child order in full-profile numbers and imposes it
 * on a tree. Apply works in a fixed order: PruneOnly deletes and renumbers, OutgroupNode looks the
 * outgroup up in the new indices, Reroot turns the tree, and Order comes last because rerooting
 * rebuilds child lists. NthActiveLeaf, SetOutgroupByPosition and PositionsOf share one numbering,
 * the increasing walk over Active, so a position holds only until Active changes.
 */
#include "core/leaf_selection.h"

#include <algorithm>
#include <cstddef>

#include "core/tree.h"

std::string_view OrderModeName(int mode) {
  switch (mode) {
    case omInput:
      return "Input";
    case omLadderizeLeft:
      return "Ladderize left";
    case omLadderizeRight:
      return "Ladderize right";
    case omLeftLightRooted:
      return "Left light Rooted";
    default:
      return {};
  }
}

// The numbers have a gap at 3, so a plain range test from 0 to 5 would let a wrong mode in.
bool IsValidOrderMode(int mode) {
  return mode == omNone || mode == omLadderizeLeft || mode == omLadderizeRight || mode == omInput ||
         mode == omLeftLightRooted;
}

void TLeafSelection::Init(int n) {
  // Clamping comes before the cast to a byte, which would turn 300 into 44 instead of 100.
  LeafTotal = static_cast<uint8_t>(std::clamp(n, 0, kMaxLeaves));
  Active.FillTo(LeafTotal);
  ActiveCount = LeafTotal;
  Outgroup.Clear();
  OrderMode = omInput;
  UseOutgroup = 0;
  Partial = 0;
}

void TLeafSelection::Load(TByteReader& in) {
  TLeafSelection s;
  s.LeafTotal = in.U8();
  s.OrderMode = in.U8();
  s.UseOutgroup = in.U8();
  s.Partial = in.U8();
  s.ActiveCount = in.U8();
  s.Active.Load(in);
  s.Outgroup.Load(in);
  if (!in.Ok()) return;
  // LeafRange caps its argument at 103, so the range can be built even for a LeafTotal of 255,
  // which the next test rejects. With LeafTotal 5, a set holding 0 or 7 fails ContainsSet.
  const TLeafSet all(LeafRange(s.LeafTotal));
  const bool valid = s.LeafTotal <= kMaxLeaves && IsValidOrderMode(s.OrderMode) && s.UseOutgroup <= 1 &&
                     ContainsSet(all, s.Active) && ContainsSet(all, s.Outgroup) &&
                     s.ActiveCount == s.Active.Count() && s.Partial == (s.ActiveCount < s.LeafTotal ? 1 : 0);
  if (!valid) {
    in.Fail();
    return;
  }
  *this = s;
}

void TLeafSelection::Store(TByteWriter& out) const {
  out.U8(LeafTotal);
  out.U8(OrderMode);
  out.U8(UseOutgroup);
  out.U8(Partial);
  out.U8(ActiveCount);
  Active.Store(out);
  Outgroup.Store(out);
}

void TLeafSelection::SetOrderMode(int mode) {
  if (IsValidOrderMode(mode)) OrderMode = static_cast<uint8_t>(mode);
}

void TLeafSelection::SetActive(const TLeafSet& set) {
  // Outgroup is not cut here and may keep leaves that are now inactive; OutgroupPruned and
  // OutgroupNode intersect it with Active themselves.
  Intersect(set, TLeafSet(LeafRange(LeafTotal)), Active);
  ActiveCount = static_cast<uint8_t>(Active.Count());
  Partial = ActiveCount < LeafTotal ? 1 : 0;
}

int TLeafSelection::NthActiveLeaf(int k) const {
  if (k < 1) return 0;
  for (int i = Active.Members.NextMember(1); i > 0; i = Active.Members.NextMember(i + 1)) {
    if (--k == 0) return i;
  }
  return 0;
}

void TLeafSelection::SetOutgroupByPosition(const TLeafSet& positions) {
  // The argument is read after this clearing, so it must not refer to Outgroup itself. With Active
  // {2, 5, 9}, positions {1, 3} give {2, 9}.
  Outgroup.Clear();
  int position = 0;
  for (int i = Active.Members.NextMember(1); i > 0; i = Active.Members.NextMember(i + 1)) {
    if (positions.Contains(++position)) Outgroup.Include(i);
  }
}

TLeafSet TLeafSelection::PositionsOf(const TLeafSet& leaves) const {
  TLeafSet positions;
  int position = 0;
  for (int i = Active.Members.NextMember(1); i > 0; i = Active.Members.NextMember(i + 1)) {
    ++position;
    if (leaves.Contains(i)) positions.Include(position);
  }
  return positions;
}

bool TLeafSelection::StrictlyInsideActive(const TLeafSet& set) const {
  return ContainsSet(Active, set) && !(set == Active);
}

bool TLeafSelection::OutgroupPruned() const {
  TLeafSet common;
  Intersect(Outgroup, Active, common);
  // The first test tells an empty outgroup from one whose leaves are all inactive, since both give
  // an empty intersection.
  return !Outgroup.IsEmpty() && common.IsEmpty();
}

void TLeafSelection::PruneOnly(TTree& tree) const {
  if (Partial != 0) {
    TLeafSet inactive;
    Difference(TLeafSet(LeafRange(LeafTotal)), Active, inactive);
    // A tree keeps its last leaf: with no leaf active, the highest-numbered one stays.
    if (ActiveCount == 0) inactive.Exclude(inactive.Last());
    tree.DeleteLeaves(inactive);
    tree.SetFlags(tfPruned, true);
  }
  tree.RenumberLeaves();
}

// A single outgroup leaf is taken from the node table, which keeps full-profile positions. Several
// leaves are translated into the pruned tree's indices (the leaf at Nodes[i] carries its new Index),
// so that the outgroup names the clade the user chose even when leaves with smaller numbers were
// pruned. An outgroup leaf missing from the tree cannot name a node.
TNode* TLeafSelection::OutgroupNode(const TTree& tree, const TLeafSet& outgroup) const {
  TLeafSet s;
  Intersect(outgroup, Active, s);
  TLeafSet indices;
  for (int i = s.Members.NextMember(1); i > 0; i = s.Members.NextMember(i + 1)) {
    const TNode* const leaf = tree.Nodes[static_cast<std::size_t>(i)];
    if (leaf == nullptr || !leaf->IsLeaf()) return nullptr;
    // With leaves 2, 4 and 5 active, leaves 4 and 5 carry Index 2 and 3 after renumbering, so
    // FindCluster is asked for {2, 3}.
    indices.Include(leaf->Index);
  }
  if (s.IsEmpty()) return nullptr;
  if (s.Count() == 1) return tree.Nodes[static_cast<std::size_t>(s.Members.NextMember(1))];
  TNode* node = nullptr;
  return tree.FindCluster(indices, node) ? node : nullptr;
}

void TLeafSelection::ApplyToTree(TTree& tree) const {
  PruneOnly(tree);
  if (UseOutgroup == 0) return;
  TNode* const node = OutgroupNode(tree, Outgroup);
  if (node != nullptr) tree.Reroot(node);
}

void TLeafSelection::Apply(TTree& tree) const {
  ApplyToTree(tree);
  tree.Order(OrderMode);
}
