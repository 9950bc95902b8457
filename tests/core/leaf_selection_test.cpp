/*
 * Tests the selection that says which leaves of a tree stay, which form the outgroup and how
 * branches are ordered, both alone and applied to trees. Selection builds one, MakeTree makes a
 * tree from a bracket text, and TreeText and CheckTree inspect the result. A selection uses the
 * leaf numbers of the full tree, while pruning renumbers the remaining leaves from 1; several
 * cases keep the two apart. PruneOnly prunes, ApplyToTree also roots on the outgroup, and Apply
 * orders the branches after that. The stream tests expect Load to refuse inconsistent records.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "core/byte_stream.h"
#include "core/leaf_selection.h"
#include "core/tree.h"
#include "tests/core/tree_builder.h"

namespace {

using tree_test::CheckTree;
using tree_test::MakeTree;
using tree_test::TreeText;

// Init comes first because SetActive keeps only leaves within the total it sets. An empty outgroup
// turns UseOutgroup off, and the order mode replaces the input order left by Init.
TLeafSelection Selection(int n, const TLeafSet& active, const TLeafSet& outgroup, int orderMode = omNone) {
  TLeafSelection s;
  s.Init(n);
  s.SetActive(active);
  s.Outgroup = outgroup;
  s.UseOutgroup = outgroup.IsEmpty() ? 0 : 1;
  s.SetOrderMode(orderMode);
  return s;
}

// Totals out of range are clamped: 200 becomes 100, and -3 becomes 0 with an empty active set.
TEST(LeafSelection, InitMakesEveryLeafActiveInInputOrder) {
  TLeafSelection s;
  s.Init(6);
  EXPECT_EQ(s.LeafTotal, 6);
  EXPECT_EQ(s.ActiveCount, 6);
  EXPECT_EQ(s.Active, TLeafSet({1, 2, 3, 4, 5, 6}));
  EXPECT_TRUE(s.Outgroup.IsEmpty());
  EXPECT_EQ(s.OrderMode, omInput);
  EXPECT_EQ(s.UseOutgroup, 0);
  EXPECT_EQ(s.Partial, 0);

  s.Init(200);
  EXPECT_EQ(s.LeafTotal, 100);
  s.Init(-3);
  EXPECT_EQ(s.LeafTotal, 0);
  EXPECT_TRUE(s.Active.IsEmpty());
}

// With 6 leaves, 7 and 0 are dropped and the count covers what remains. Partial is 1 while fewer
// leaves are active than the total, and returns to 0 when the set is full again.
TEST(LeafSelection, SetActiveKeepsOnlyLeavesOfTheProfile) {
  TLeafSelection s;
  s.Init(6);
  s.SetActive({2, 4, 7, 0});
  EXPECT_EQ(s.Active, TLeafSet({2, 4}));
  EXPECT_EQ(s.ActiveCount, 2);
  EXPECT_EQ(s.Partial, 1);
  EXPECT_TRUE(s.IsLeafActive(4));
  EXPECT_FALSE(s.IsLeafActive(3));
  s.SetActive({1, 2, 3, 4, 5, 6});
  EXPECT_EQ(s.Partial, 0);
}

// Positions count the active leaves in ascending order from 1; the answer 0 means there is no such
// position.
TEST(LeafSelection, CountsActiveLeavesByPosition) {
  TLeafSelection s;
  s.Init(6);
  s.SetActive({2, 4});
  EXPECT_EQ(s.NthActiveLeaf(1), 2);
  EXPECT_EQ(s.NthActiveLeaf(2), 4);
  EXPECT_EQ(s.NthActiveLeaf(3), 0);
  EXPECT_EQ(s.NthActiveLeaf(0), 0);

  s.SetOutgroupByPosition({1});
  EXPECT_EQ(s.Outgroup, TLeafSet({2}));
  // Only two leaves are active, so position 5 is dropped. In the other direction PositionsOf drops
  // the inactive leaves 1 and 6.
  s.SetOutgroupByPosition({2, 5});
  EXPECT_EQ(s.Outgroup, TLeafSet({4}));
  EXPECT_EQ(s.PositionsOf({1, 4, 6}), TLeafSet({2}));

  // Leaf 3 of 6 pruned: position 3 among the five active leaves is leaf 4.
  s.SetActive({1, 2, 4, 5, 6});
  s.SetOutgroupByPosition({3});
  EXPECT_EQ(s.Outgroup, TLeafSet({4}));
  EXPECT_EQ(s.PositionsOf(s.Outgroup), TLeafSet({3}));
}

// Strictly inside means a subset that lacks at least one active leaf: {2, 4} qualifies, the full
// set does not, and {2, 3} fails because 3 is inactive.
TEST(LeafSelection, ComparesSetsWithTheOutgroupAndTheActiveLeaves) {
  TLeafSelection s = Selection(6, {2, 4, 5}, {4});
  EXPECT_FALSE(s.OutgroupDiffers({4}));
  EXPECT_TRUE(s.OutgroupDiffers({4, 5}));
  EXPECT_TRUE(s.StrictlyInsideActive({2, 4}));
  EXPECT_FALSE(s.StrictlyInsideActive({2, 4, 5}));
  EXPECT_FALSE(s.StrictlyInsideActive({2, 3}));
  EXPECT_FALSE(s.OutgroupPruned());

  // An outgroup counts as pruned only if it has leaves and none is active. In {1, 2} leaf 2
  // remains, and an empty set has nothing to prune.
  s.Outgroup = TLeafSet({1, 3});
  EXPECT_TRUE(s.OutgroupPruned());
  s.Outgroup = TLeafSet({1, 2});
  EXPECT_FALSE(s.OutgroupPruned());
  s.Outgroup.Clear();
  EXPECT_FALSE(s.OutgroupPruned());
}

TEST(LeafSelection, AcceptsOnlyOrderModes) {
  TLeafSelection s;
  s.Init(4);
  for (int mode : {0, 1, 2, 4, 5}) {
    s.SetOrderMode(mode);
    EXPECT_EQ(s.OrderMode, mode);
  }
  // A refused mode leaves the previous one in place. The low byte of 260 is 4, a valid mode, so
  // the check must come before any narrowing to a byte.
  s.SetOrderMode(3);
  EXPECT_EQ(s.OrderMode, 5);
  s.SetOrderMode(260);
  EXPECT_EQ(s.OrderMode, 5);
}

// Mode 0 is accepted by SetOrderMode yet has no name, just like the refused 3.
TEST(OrderModeName, NamesTheFourOrders) {
  EXPECT_EQ(OrderModeName(4), "Input");
  EXPECT_EQ(OrderModeName(1), "Ladderize left");
  EXPECT_EQ(OrderModeName(2), "Ladderize right");
  EXPECT_EQ(OrderModeName(5), "Left light Rooted");
  EXPECT_EQ(OrderModeName(0), "");
  EXPECT_EQ(OrderModeName(3), "");
}

TEST(LeafSelectionStream, WritesTheFieldsInStreamOrder) {
  TLeafSelection s = Selection(9, {1, 2, 3, 4, 5, 6, 7, 9}, {9}, omLadderizeRight);
  TByteWriter out;
  s.Store(out);
  // Total, order mode, outgroup flag, partial flag (leaf 8 is missing) and the number of active
  // leaves take one byte each.
  std::vector<uint8_t> expected = {9, 2, 1, 1, 8};
  // Leaf n is bit n % 8 of byte n / 8, so leaf 9 is 0x02 in byte 1. Thirteen bytes hold 104 bits,
  // enough for leaf 100.
  std::vector<uint8_t> active(13, 0);
  active[0] = 0xFE;  // leaves 1..7
  active[1] = 0x02;  // leaf 9
  std::vector<uint8_t> outgroup(13, 0);
  outgroup[1] = 0x02;
  expected.insert(expected.end(), active.begin(), active.end());
  expected.insert(expected.end(), outgroup.begin(), outgroup.end());
  EXPECT_EQ(out.Data(), expected);

  TByteReader in(out.Data());
  TLeafSelection back;
  back.Load(in);
  ASSERT_TRUE(in.Ok());
  EXPECT_EQ(back.LeafTotal, 9);
  EXPECT_EQ(back.OrderMode, 2);
  EXPECT_EQ(back.UseOutgroup, 1);
  EXPECT_EQ(back.Partial, 1);
  EXPECT_EQ(back.ActiveCount, 8);
  EXPECT_EQ(back.Active, s.Active);
  EXPECT_EQ(back.Outgroup, s.Outgroup);
  EXPECT_EQ(in.Remaining(), 0u);
}

// The function edits the bytes in place and may resize them, which the truncated and empty records
// need.
struct DamageCase {
  const char* what;
  std::function<void(std::vector<uint8_t>&)> damage;
};

// The active set starts at byte 5 and the outgroup at byte 18. 0x04 in byte 6 is leaf 10, one
// beyond the total of 9, and 0x80 in the last outgroup byte is leaf 12 * 8 + 7 = 103.
TEST(LeafSelectionStream, RefusesARecordThatBreaksTheInvariants) {
  TLeafSelection good = Selection(9, {1, 2, 3, 4, 5, 6, 7, 9}, {9}, omLadderizeRight);
  TByteWriter out;
  good.Store(out);
  const std::vector<DamageCase> cases = {
      {"more than 100 leaves", [](auto& b) { b[0] = 101; }},
      {"order mode 3", [](auto& b) { b[1] = 3; }},
      {"order mode 6", [](auto& b) { b[1] = 6; }},
      {"outgroup flag 2", [](auto& b) { b[2] = 2; }},
      {"partial flag 2", [](auto& b) { b[3] = 2; }},
      {"partial flag against the active leaves", [](auto& b) { b[3] = 0; }},
      {"active count against the active leaves", [](auto& b) { b[4] = 9; }},
      {"active leaf 0", [](auto& b) { b[5] |= 0x01; }},
      {"active leaf beyond the total", [](auto& b) { b[6] |= 0x04; }},
      {"outgroup leaf beyond the total", [](auto& b) { b[18 + 12] = 0x80; }},
      {"cut short", [](auto& b) { b.resize(b.size() - 1); }},
      {"empty", [](auto& b) { b.clear(); }},
  };
  for (const DamageCase& c : cases) {
    std::vector<uint8_t> bytes = out.Data();
    c.damage(bytes);
    TByteReader in(bytes);
    TLeafSelection s;
    // A refused Load must leave this selection of 3 leaves as it was, so the target may change
    // only once the whole record has passed.
    s.Init(3);
    s.Load(in);
    EXPECT_FALSE(in.Ok()) << c.what;
    EXPECT_EQ(s.LeafTotal, 3) << c.what;
    EXPECT_EQ(s.Active, TLeafSet({1, 2, 3})) << c.what;
  }
}

struct ApplyCase {
  const char* what;
  const char* tree;
  int leafTotal;
  TLeafSet active;
  TLeafSet outgroup;
  const char* expected;
  // GoogleTest finds this overload through the argument type and prints the case name instead of
  // the raw bytes of the struct.
  friend void PrintTo(const ApplyCase& c, std::ostream* os) { *os << c.what; }
};

class ApplyToTreeTest : public testing::TestWithParam<ApplyCase> {};

TEST_P(ApplyToTreeTest, PrunesAndRootsOnTheOutgroup) {
  const ApplyCase& c = GetParam();
  // Passing false gives a tree that is not marked as rooted.
  auto tree = MakeTree(c.tree, false);
  ASSERT_NE(tree, nullptr);
  const TLeafSelection s = Selection(c.leafTotal, c.active, c.outgroup);
  s.ApplyToTree(*tree);
  EXPECT_EQ(TreeText(*tree), c.expected) << c.what;
  EXPECT_EQ(CheckTree(*tree), "") << c.what;
  EXPECT_EQ(tree->LeafCount, c.active.Count()) << c.what;
  EXPECT_EQ(tree->HasAll(tfPruned), c.active.Count() < c.leafTotal) << c.what;
  // The k-th active leaf has index k.
  for (int k = 1; k <= s.ActiveCount; ++k) {
    // Nodes is indexed by the leaf number of the full tree, while Index holds the number after
    // pruning: with leaf 2 gone, Nodes[3] has index 2.
    const TNode* leaf = tree->Nodes[static_cast<std::size_t>(s.NthActiveLeaf(k))];
    ASSERT_NE(leaf, nullptr) << c.what;
    EXPECT_EQ(leaf->Index, k) << c.what;
  }
}

// Rooting puts the outgroup first below the root. The set may name either side of the split, so
// {1, 2, 5} roots like its complement {3, 4}. {1, 3} matches neither side and a wholly pruned
// outgroup has no node, so both leave the rooting alone.
INSTANTIATE_TEST_SUITE_P(
    Selections, ApplyToTreeTest,
    testing::Values(
        ApplyCase{"one leaf", "((1,2),(3,4))", 4, {1, 2, 3, 4}, {4}, "(4,(3,(1,2)))"},
        ApplyCase{"a clade", "((1,2),((3,4),5))", 5, {1, 2, 3, 4, 5}, {3, 4}, "((3,4),(5,(1,2)))"},
        ApplyCase{"a clade by its complement", "((1,2),((3,4),5))", 5, {1, 2, 3, 4, 5}, {1, 2, 5}, "((3,4),(5,(1,2)))"},
        ApplyCase{"no clade", "((1,2),(3,4))", 4, {1, 2, 3, 4}, {1, 3}, "((1,2),(3,4))"},
        // Leaf 2 pruned: {5, 6} are the leaves of index 4 and 5 now.
        //   ((1,(2,3)),(4,(5,6)))  ->  ((1,3),(4,(5,6)))  ->  ((5,6),(4,(1,3)))
        ApplyCase{"a clade after pruning", "((1,(2,3)),(4,(5,6)))", 6, {1, 3, 4, 5, 6}, {5, 6}, "((5,6),(4,(1,3)))"},
        // Leaves 1 and 2 pruned: in the old numbering {5, 6} would be the indices of 7 and 8.
        ApplyCase{"the chosen clade, not its namesake", "((1,2),((3,4),((5,6),(7,8))))", 8, {3, 4, 5, 6, 7, 8},
                  {5, 6}, "((5,6),((7,8),(3,4)))"},
        ApplyCase{"one leaf after pruning", "((1,2),(3,4))", 4, {2, 3, 4}, {4}, "(4,(3,2))"},
        ApplyCase{"the outgroup reduced to its active part", "((1,2),((3,4),5))", 5, {1, 2, 3, 5}, {3, 4}, "(3,(5,(1,2)))"},
        ApplyCase{"a pruned outgroup", "((1,2),(3,4))", 4, {1, 2, 3}, {4}, "((1,2),3)"},
        ApplyCase{"no outgroup", "((1,2),(3,4))", 4, {1, 2, 3, 4}, {}, "((1,2),(3,4))"}));

// Pruning stops at the last leaf, here 4, so the tree is not emptied even when no leaf is active.
TEST(ApplyToTree, WithNoActiveLeafKeepsTheLastLeaf) {
  auto tree = MakeTree("((1,2),(3,4))");
  ASSERT_NE(tree, nullptr);
  Selection(4, {}, {}).ApplyToTree(*tree);
  EXPECT_EQ(TreeText(*tree), "4");
  EXPECT_EQ(tree->LeafCount, 1);
  EXPECT_EQ(CheckTree(*tree), "");
}

TEST(ApplyToTree, WithoutUseOutgroupKeepsTheRooting) {
  auto tree = MakeTree("((1,2),(3,4))", false);
  ASSERT_NE(tree, nullptr);
  TLeafSelection s = Selection(4, {1, 2, 3, 4}, {4});
  // Overrides the 1 that Selection sets for a non-empty outgroup: the set alone must not cause
  // rooting.
  s.UseOutgroup = 0;
  s.ApplyToTree(*tree);
  EXPECT_EQ(TreeText(*tree), "((1,2),(3,4))");
  EXPECT_FALSE(tree->HasAll(tfRooted));
}

TEST(ApplyToTree, RootingOnTheOutgroupMakesTheTreeRooted) {
  auto tree = MakeTree("((1,2),(3,4))", false);
  ASSERT_NE(tree, nullptr);
  Selection(4, {1, 2, 3, 4}, {4}).ApplyToTree(*tree);
  EXPECT_TRUE(tree->HasAll(tfRooted));
}

// UseOutgroup is on here, yet PruneOnly does not root. Without leaf 1 its parent would have a
// single child, so leaf 2 takes that node's place, and leaf 3 becomes the second active leaf.
TEST(PruneOnly, PrunesAndRenumbersWithoutRerooting) {
  auto tree = MakeTree("((1,2),((3,4),5))", false);
  ASSERT_NE(tree, nullptr);
  Selection(5, {2, 3, 4, 5}, {3, 4}).PruneOnly(*tree);
  EXPECT_EQ(TreeText(*tree), "(2,((3,4),5))");
  EXPECT_TRUE(tree->HasAll(tfPruned));
  EXPECT_EQ(tree->Nodes[3]->Index, 2);
  EXPECT_EQ(CheckTree(*tree), "");
}

// OutgroupNode takes leaf numbers of the full tree, disregards pruned ones and finds the node
// covering exactly the rest, so {2, 3} yields leaf 3. A set with no leaf remaining, or one that is
// no clade such as {3, 4}, gives nullptr.
TEST(OutgroupNode, NamesTheNodeOfThePrunedTree) {
  // ((1,(2,3)),(4,(5,6))) with leaf 2 pruned.
  auto tree = MakeTree("((1,(2,3)),(4,(5,6)))");
  ASSERT_NE(tree, nullptr);
  const TLeafSelection s = Selection(6, {1, 3, 4, 5, 6}, {});
  s.PruneOnly(*tree);
  EXPECT_EQ(TreeText(s.OutgroupNode(*tree, {5, 6})), "(5,6)");
  EXPECT_EQ(TreeText(s.OutgroupNode(*tree, {4, 5, 6})), "(4,(5,6))");
  EXPECT_EQ(TreeText(s.OutgroupNode(*tree, {3})), "3");
  EXPECT_EQ(TreeText(s.OutgroupNode(*tree, {2, 3})), "3");
  EXPECT_EQ(s.OutgroupNode(*tree, {2}), nullptr);
  EXPECT_EQ(s.OutgroupNode(*tree, {3, 4}), nullptr);
  EXPECT_EQ(s.OutgroupNode(*tree, {}), nullptr);
}

TEST(Apply, OrdersByTheOrderModeAfterRooting) {
  // (4,(3,(1,2))) after rooting on leaf 4, then heaviest first.
  auto tree = MakeTree("((1,2),(3,4))", false);
  ASSERT_NE(tree, nullptr);
  // Rooting moves the outgroup to the front, so ordering has to follow it to have the last word:
  // the branch of three leaves then goes ahead of leaf 4.
  Selection(4, {1, 2, 3, 4}, {4}, omLadderizeLeft).Apply(*tree);
  EXPECT_EQ(TreeText(*tree), "(((1,2),3),4)");

  auto input = MakeTree("((4,3),(2,1))");
  ASSERT_NE(input, nullptr);
  // Input order goes by leaf number and swaps both the two pairs and the leaves within them.
  Selection(4, {1, 2, 3, 4}, {}, omInput).Apply(*input);
  EXPECT_EQ(TreeText(*input), "((1,2),(3,4))");
}

}  // namespace
