/*
 * Fills a profile from short tree texts, lists a range of its trees into a string sink and
 * compares the whole text, headings and drawings together. The same run feeds a recording progress
 * object, which shows how far the meter went and can inject a cancel at a chosen update. A test
 * has to call Fill first, because Fill resets the profile, and then set inactive trees, pruning or
 * rooting before it lists.
 */
#include "profile/profile.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../core/tree_builder.h"
#include "core/leaf_set.h"
#include "core/tree.h"
#include "output/error_info.h"
#include "output/progress.h"
#include "output/text_sink.h"
#include "tests/test_support.h"

namespace {

using tree_test::BuildTree;
using tree_test::Drawing;

// A profile over leaves A, B, C, ... holding the given trees.
class ListTreesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetGlobals();
    SetCurrentProgress(&progress);
  }
  void TearDown() override {
    ResetGlobals();
  }

  // A failed ASSERT in here ends only this helper, so the calling test would run on with a
  // half-filled profile.
  void Fill(int leaves, const std::vector<std::string>& trees) {
    profile.Init();
    for (int i = 1; i <= leaves; ++i) {
      ASSERT_EQ(profile.Labels.AddLabel(std::string(1, static_cast<char>('A' + i - 1)), i), 0);
    }
    profile.Labels.SetHasLabels();
    profile.LeafCount = static_cast<int16_t>(leaves);
    profile.Selection.Init(leaves);
    TTree tree;
    for (const std::string& text : trees) {
      ASSERT_TRUE(BuildTree(tree, text)) << text;
      ASSERT_TRUE(profile.Trees.Add(tree));
    }
  }

  TProfile profile;
  TStringSink sink;
  TRecordingProgress progress;
};

const std::string kTree1 = Drawing("TREE  = ", R"(
 ┌─A
┌┤
│└─B
┤
└──C)");
const std::string kTree2 = Drawing("TREE  = ", R"(
┌──A
┤
│┌─B
└┤
 └─C)");
const std::string kTree3 = Drawing("TREE  = ", R"(
┌──A
┤
├──B
│
└──C)");

TEST_F(ListTreesTest, ListsTheActiveTreesOfTheRange) {
  Fill(3, {"((1,2),3)", "(1,(2,3))", "(1,2,3)"});
  profile.Trees.Deactivate(2);
  ASSERT_TRUE(profile.ListTrees(sink, 1, 3, false, false));
  EXPECT_EQ(sink.Text(), "Tree 1\n" + kTree1 + "Tree 3\n" + kTree3);
  // The meter counts positions in the range, not trees written: tree 2 is skipped, yet the total
  // is 3.
  EXPECT_EQ(progress.MeterTotal(), 3);
  EXPECT_EQ(progress.MeterDone(), 3);
}

TEST_F(ListTreesTest, IncludesInactiveTreesWhenAsked) {
  Fill(3, {"((1,2),3)", "(1,(2,3))", "(1,2,3)"});
  profile.Trees.Deactivate(2);
  ASSERT_TRUE(profile.ListTrees(sink, 1, 3, false, true));
  EXPECT_EQ(sink.Text(), "Tree 1\n" + kTree1 + "Tree 2 (Inactive)\n" + kTree2 + "Tree 3\n" + kTree3);
}

TEST_F(ListTreesTest, TakesTheRangeInEitherOrderAndOnlyTheTreesThere) {
  Fill(3, {"((1,2),3)", "(1,(2,3))", "(1,2,3)"});
  ASSERT_TRUE(profile.ListTrees(sink, 3, 2, false, false));
  EXPECT_EQ(sink.Text(), "Tree 2\n" + kTree2 + "Tree 3\n" + kTree3);
  EXPECT_EQ(progress.MeterTotal(), 2);
  sink.Clear();
  // Bounds outside the profile are cut to the trees there are, so 0 to 99 lists trees 1 to 3.
  ASSERT_TRUE(profile.ListTrees(sink, 0, 99, false, false));
  EXPECT_EQ(sink.Text(), "Tree 1\n" + kTree1 + "Tree 2\n" + kTree2 + "Tree 3\n" + kTree3);
  sink.Clear();
  // A range with no tree in it still succeeds and writes nothing.
  ASSERT_TRUE(profile.ListTrees(sink, 7, 9, false, false));
  EXPECT_EQ(sink.Text(), "");
}

TEST_F(ListTreesTest, DrawsTheWorkingCopiesCompressedWhenAsked) {
  Fill(4, {"((1,2),(3,4))"});
  // Without leaf 3 the tree ((A,B),(C,D)) is drawn as ((A,B),D), and its heading changes to UTREE
  // because the profile is unrooted.
  profile.SetPresentLeaves(TLeafSet({1, 2, 4}));
  profile.SetRooting(rsUnrooted);
  ASSERT_TRUE(profile.ListTrees(sink, 1, 1, true, false));
  EXPECT_EQ(sink.Text(), "Tree 1\n" + Drawing("UTREE  = ", R"(
┌┬─A
│└─B
└──D)"));
}

TEST_F(ListTreesTest, StopsWhenTheUserCancels) {
  Fill(3, {"((1,2),3)", "(1,(2,3))", "(1,2,3)"});
  progress.CancelAtUpdate(2);  // the meter's total, then the first tree's position
  EXPECT_FALSE(profile.ListTrees(sink, 1, 3, false, false));
  EXPECT_EQ(ErrorInfo().Code, kErrUserInterrupt);
  // What was written before the cancel stays in the sink.
  EXPECT_EQ(sink.Text(), "Tree 1\n" + kTree1);
}

}  // namespace
