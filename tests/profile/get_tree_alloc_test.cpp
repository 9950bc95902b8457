// Working copies are the inner loop of every command: once a reused working tree has grown its
// node pool, taking further copies must not touch the heap, with or without the leaf selection.
#include <gtest/gtest.h>

#include "profile/profile.h"
#include "tests/core/tree_builder.h"
#include "tests/heap_count.h"

namespace {

TEST(GetTreeAllocation, ReusedWorkingTreeAllocatesNothing) {
  TProfile profile;
  profile.Labels.DefaultLabels(8);
  profile.Selection.Init(8);
  TTree tree;
  for (const char* text : {"((1,2),((3,4),((5,6),(7,8))))", "(((((((1,2),3),4),5),6),7),8)",
                           "((1,(2,3)),((4,5),(6,(7,8))))"}) {
    ASSERT_TRUE(tree_test::BuildTree(tree, text));
    profile.Trees.Add(tree);
  }
  TLeafSet active(LeafRange(8));
  active.Exclude(3);
  profile.SetPresentLeaves(active);
  profile.Selection.Outgroup = TLeafSet({7, 8});
  profile.SetRooting(rsOutgroup);
  profile.SetOrderMethod(omLadderizeLeft);

  TTree work;
  for (int round = 0; round < 2; ++round) {
    const long before = HeapAllocations().load();
    for (int i = 1; i <= profile.TreeCount(); ++i) {
      ASSERT_TRUE(profile.GetTree(i, work, true));
      ASSERT_TRUE(profile.GetTree(i, work, false));
    }
    // The first round may grow the pool; the second must not allocate at all.
    if (round == 1) {
      EXPECT_EQ(HeapAllocations().load() - before, 0);
    }
  }
}

}  // namespace
