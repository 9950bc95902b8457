/*
 * Checks the enumeration of all binary trees on a given number of leaves, labelled or unlabelled,
 * rooted or unrooted. The fixture fills in a profile's generation settings and runs the generator;
 * the tests then decode the stored trees by number, from 1, and compare their order, count and
 * distinctness with hand-written forms or separately computed totals. Further tests cover the
 * report, the cut-off at the list's capacity, cancelling, and the hook through which an enumerator
 * refuses partial trees. Error code, progress object and display buffer are reached through global
 * functions, so each test begins and ends with a reset.
 */
#include "generate/all_trees.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "core/shape_counts.h"
#include "core/tree_storage.h"
#include "output/display_buffer.h"
#include "output/error_info.h"
#include "output/progress.h"
#include "profile/profile.h"
#include "tests/test_support.h"
#include "tree_forms.h"

namespace {

class AllTreesTest : public ::testing::Test {
 protected:
  void SetUp() override { ResetGlobals(); }
  void TearDown() override { ResetGlobals(); }

  // Generates as the dialog does: model 1 labelled or 3 unlabelled, rooting 1 or 2.
  static std::unique_ptr<TProfile> Generate(int model, int rooting, int leaves) {
    auto profile = tree_forms::NewProfile();
    // A reference to the profile's own settings, not a copy: the generator gets the profile and a
    // part of it at once, and the tests read TreeTotal and Seed back from the same place.
    TGeneration& settings = profile->Generation;
    settings.Model = static_cast<uint8_t>(model);
    settings.Rooting = static_cast<uint8_t>(rooting);
    settings.LeafTotal = static_cast<int16_t>(leaves);
    GenerateAllTrees(*profile, settings, Output());
    return profile;
  }
};

// Returns the forms in storage order, so a comparison with a list checks the order of generation
// as well as the trees. The check inside is an EXPECT because ASSERT macros cannot be used in a
// function that returns a value.
std::vector<std::string> LabelledForms(const TProfile& profile) {
  std::vector<std::string> forms;
  for (int i = 1; i <= profile.Trees.Count(); ++i) {
    TTree tree;
    EXPECT_TRUE(profile.Trees.Decode(i, tree));
    forms.push_back(tree_forms::Labelled(tree.Root));
  }
  return forms;
}

// The product k(k-2)(k-4)... down to 1, and 1 for any k of 1 or less: 7 gives 7 * 5 * 3 = 105.
int DoubleFactorial(int k) { return k <= 1 ? 1 : k * DoubleFactorial(k - 2); }

TEST_F(AllTreesTest, RootedThreeLeavesPlaceLeafThreeAboveRootThenLeafOneThenLeafTwo) {
  // (3,(1,2)), ((3,1),2), (1,(3,2)), children written in the order of their smallest leaf.
  const auto generated = Generate(1, 1, 3);
  ASSERT_EQ(ErrorInfo().Code, 0);
  // The side holding the smallest leaf is written first, so the tree built as (3,(1,2)) reads
  // ((1,2),3) here.
  EXPECT_EQ(LabelledForms(*generated), (std::vector<std::string>{"((1,2),3)", "((1,3),2)", "(1,(2,3))"}));
}

TEST_F(AllTreesTest, UnrootedFourLeavesComeInTheOrderOfTheirSplits) {
  // (1,(4,(3,2))), (1,((4,3),2)), (1,(3,(4,2))): {1,4}|{2,3}, {1,2}|{3,4}, {1,3}|{2,4}.
  const auto generated = Generate(1, 2, 4);
  ASSERT_EQ(ErrorInfo().Code, 0);
  EXPECT_EQ(LabelledForms(*generated),
            (std::vector<std::string>{"(1,((2,3),4))", "(1,(2,(3,4)))", "(1,((2,4),3))"}));
}

// The rooting is 1 for rooted and 2 for unrooted trees, as in the generation settings.
struct TCountCase {
  int rooting;
  int leaves;
};

class LabelledCounts : public AllTreesTest, public ::testing::WithParamInterface<TCountCase> {};

// (2n−3)!! rooted and (2n−5)!! unrooted trees, pairwise distinct (unrooted ones compared rerooted
// at leaf 1), each binary on all leaves.
TEST_P(LabelledCounts, AreTheDoubleFactorialAndPairwiseDistinct) {
  const TCountCase c = GetParam();
  const bool rooted = c.rooting == 1;
  const auto generated = Generate(1, c.rooting, c.leaves);
  ASSERT_EQ(ErrorInfo().Code, 0);
  const TProfile& profile = *generated;
  // Seven rooted leaves and eight unrooted ones both give 11!! = 10395, the largest case below;
  // one leaf more would give 13!! = 135135, far beyond the 16384 trees a list holds.
  const int expected = DoubleFactorial(rooted ? 2 * c.leaves - 3 : 2 * c.leaves - 5);
  // Has to stop the test on a mismatch, because the loop below decodes every number up to the
  // expected count.
  ASSERT_EQ(profile.Trees.Count(), expected);
  EXPECT_EQ(profile.Generation.TreeTotal, expected);
  EXPECT_EQ(profile.StoredTreeCount, expected);
  TTopologySet distinct;
  distinct.Init(expected);
  for (int i = 1; i <= expected; ++i) {
    TTree tree;
    ASSERT_TRUE(profile.Trees.Decode(i, tree));
    ASSERT_EQ(tree.LeafCount, c.leaves);
    ASSERT_TRUE(tree.IsBinary());
    if (!rooted) {
      // The same unrooted tree can be stored with its root in different places. With the root
      // moved to leaf 1 equal trees get equal clusters, but weights and clusters describe what
      // lies below each vertex and must be computed anew before the comparison.
      tree.Reroot(tree.Nodes[1]);
      tree.ComputeWeights();
      tree.ComputeClusters();
    }
    // A null result stands for a topology that is already in the set, so it marks a duplicate.
    EXPECT_NE(distinct.Add(tree), nullptr) << "tree " << i;
  }
  EXPECT_EQ(distinct.Count(), expected);
}

INSTANTIATE_TEST_SUITE_P(SmallSizes, LabelledCounts,
                         ::testing::Values(TCountCase{1, 3}, TCountCase{1, 4}, TCountCase{1, 5}, TCountCase{1, 6},
                                           TCountCase{1, 7}, TCountCase{2, 4}, TCountCase{2, 5}, TCountCase{2, 6},
                                           TCountCase{2, 7}, TCountCase{2, 8}));

TEST_F(AllTreesTest, RootedShapesAreNumberedOneToTByTheirShapeNumbers) {
  for (int n = 3; n <= 15; ++n) {
    // One test runs many generations, so an error left by one size must not be taken for a failure
    // of the next.
    ResetErrorInfo();
    const auto generated = Generate(3, 1, n);
    ASSERT_EQ(ErrorInfo().Code, 0) << n;
    const TProfile& profile = *generated;
    const int expected = shape_counts::T(n);
    ASSERT_EQ(profile.Trees.Count(), expected) << n;
    std::set<int32_t> numbers;
    for (int i = 1; i <= expected; ++i) {
      TTree tree;
      ASSERT_TRUE(profile.Trees.Decode(i, tree));
      ASSERT_TRUE(tree.IsBinary());
      tree.Order(5);
      numbers.insert(tree.ShapeNumber(tree.Root));
    }
    // This and the next two checks together prove that the numbers are exactly 1..T(n): as many
    // distinct integers as expected, the smallest 1 and the largest T(n), leave no room for a gap.
    // For n = 6 that is six numbers from 1 to 6.
    EXPECT_EQ(static_cast<int>(numbers.size()), expected) << n;
    EXPECT_EQ(*numbers.begin(), 1) << n;
    EXPECT_EQ(*numbers.rbegin(), expected) << n;
  }
}

TEST_F(AllTreesTest, UnrootedShapesAreUOfNDistinctShapes) {
  // Written out rather than taken from shape_counts, so that an error there cannot hide one in the
  // generator. The index is n - 4: six leaves read counts[2] = 2.
  const std::vector<int> counts = {1, 1, 2, 2, 4, 6, 11, 18, 37, 66, 135, 265, 552};  // n = 4..16
  for (int n = 4; n <= 16; ++n) {
    ResetErrorInfo();
    const auto generated = Generate(3, 2, n);
    ASSERT_EQ(ErrorInfo().Code, 0) << n;
    const TProfile& profile = *generated;
    ASSERT_EQ(profile.Trees.Count(), counts[static_cast<std::size_t>(n - 4)]) << n;
    std::set<std::string> shapes;
    for (int i = 1; i <= profile.Trees.Count(); ++i) {
      TTree tree;
      ASSERT_TRUE(profile.Trees.Decode(i, tree));
      ASSERT_EQ(tree.LeafCount, n);
      ASSERT_TRUE(tree.IsBinary());
      shapes.insert(tree_forms::UnrootedShape(tree));
    }
    EXPECT_EQ(static_cast<int>(shapes.size()), profile.Trees.Count()) << n;
  }
}

// An independent count: the distinct shapes among all labelled trees are T(n) and U(n).
TEST_F(AllTreesTest, ShapesOfAllLabelledTreesAreAsManyAsTheShapeCounts) {
  for (int n = 4; n <= 8; ++n) {
    // Rooted trees stop at seven leaves, since eight would give 135135 labelled trees and overflow
    // the list; the round for n = 8 repeats seven leaves on the rooted side and adds only the
    // unrooted case.
    const auto rooted = Generate(1, 1, std::min(n, 7));
    const auto unrooted = Generate(1, 2, n);
    std::set<std::string> rootedShapes;
    std::set<std::string> unrootedShapes;
    for (int i = 1; i <= rooted->Trees.Count(); ++i) {
      TTree tree;
      ASSERT_TRUE(rooted->Trees.Decode(i, tree));
      // Trees that differ only in their labels fall together in the set: the 15 rooted trees on
      // four leaves leave just 2 shapes.
      rootedShapes.insert(tree_forms::Shape(tree.Root));
    }
    for (int i = 1; i <= unrooted->Trees.Count(); ++i) {
      TTree tree;
      ASSERT_TRUE(unrooted->Trees.Decode(i, tree));
      unrootedShapes.insert(tree_forms::UnrootedShape(tree));
    }
    EXPECT_EQ(static_cast<int>(rootedShapes.size()), shape_counts::T(std::min(n, 7))) << n;
    EXPECT_EQ(static_cast<shape_counts::TShapeCount>(unrootedShapes.size()), shape_counts::U(n)) << n;
  }
}

TEST_F(AllTreesTest, SixLeavesGiveSixRootedShapesAndTwoUnrootedOnes) {
  const auto rooted = Generate(3, 1, 6);
  EXPECT_EQ(rooted->Trees.Count(), 6);
  const auto unrooted = Generate(3, 2, 6);
  const TProfile& profile = *unrooted;
  ASSERT_EQ(profile.Trees.Count(), 2);
  TTree first;
  TTree second;
  ASSERT_TRUE(profile.Trees.Decode(1, first));
  ASSERT_TRUE(profile.Trees.Decode(2, second));
  // Three cherries around one vertex, then two halves of three leaves joined by the central edge.
  EXPECT_EQ(tree_forms::Cherries(first), 3);
  EXPECT_EQ(tree_forms::Cherries(second), 2);
  // The first child of the root carries three of the six leaves, so the root lies on the central
  // edge.
  EXPECT_EQ(second.Root->Child->Weight, 3);
  // Unlabelled trees carry leaf j as label j in construction order.
  EXPECT_EQ(tree_forms::Labelled(second.Root), "((1,(2,3)),(4,(5,6)))");
}

TEST_F(AllTreesTest, ReportAndNotes) {
  struct TCase {
    int model, rooting, leaves;
    const char* report;
    const char* notes;
  };
  for (const TCase& c : {TCase{1, 1, 4,
                               "All trees\n   Model = Labeled (uniform labeled trees)\n   Number of leaves = 4\n"
                               "   Trees are rooted\n",
                               ">All trees settings:\n>  MODEL = LABELED\n>  Trees are rooted\n"},
                         TCase{3, 2, 7,
                               "All trees\n   Model = Unlabeled (uniform unlabeled trees)\n   Number of leaves = 7\n"
                               "   Trees are unrooted\n",
                               ">All trees settings:\n>  MODEL = UNLABELED\n>  Trees are unrooted\n"}}) {
    DisplayBuffer().Clear();
    // Whatever the buffer still holds after Clear is measured here and cut off below, so that only
    // the text written by the generation is compared.
    const std::string before = DisplayBuffer().Text();
    const auto generated = Generate(c.model, c.rooting, c.leaves);
    ASSERT_EQ(ErrorInfo().Code, 0);
    EXPECT_EQ(DisplayBuffer().Text().substr(before.size()), c.report);
    const TProfile& profile = *generated;
    EXPECT_EQ(profile.Notes, c.notes);
    EXPECT_EQ(profile.HasAll(pfRooted), c.rooting == 1);
    EXPECT_TRUE(profile.HasAll(pfAllTrees | pfFullyResolved | pfMain));
    EXPECT_FALSE(profile.HasAny(pfRandomTrees));
    EXPECT_EQ(profile.LeafCount, c.leaves);
    EXPECT_EQ(profile.StoredTreeCount, profile.Trees.Count());
    EXPECT_EQ(profile.Selection.LeafTotal, c.leaves);
    // Without labels of its own the profile names leaves by letters: the last of 4 leaves is d,
    // the last of 7 is g.
    EXPECT_EQ(profile.Labels.LabelText(c.leaves), std::string(1, static_cast<char>('a' + c.leaves - 1)));
    // Enumeration draws no random numbers, so there is no seed to note.
    EXPECT_EQ(profile.Generation.Seed, 0);
  }
}

struct TLimitCase {
  int model, rooting, leaves;
};

class TreeListLimit : public AllTreesTest, public ::testing::WithParamInterface<TLimitCase> {};

// A full list is an error, but the trees already stored stay usable. The meter total is expected
// at the capacity too, not at the true number of trees, and pfAllTrees must be absent because the
// list is incomplete.
TEST_P(TreeListLimit, StopsWithError56KeepingTheFirst16384Trees) {
  const TLimitCase c = GetParam();
  TRecordingProgress progress;
  SetCurrentProgress(&progress);
  const auto generated = Generate(c.model, c.rooting, c.leaves);
  EXPECT_EQ(ErrorInfo().Code, 56);
  const TProfile& profile = *generated;
  EXPECT_EQ(profile.Trees.Count(), TTreeList::kMaxTrees);
  EXPECT_EQ(profile.Generation.TreeTotal, TTreeList::kMaxTrees);
  EXPECT_EQ(progress.MeterTotal(), TTreeList::kMaxTrees);
  EXPECT_EQ(progress.Number(piTreeNumber), TTreeList::kMaxTrees);
  EXPECT_FALSE(profile.HasAny(pfAllTrees));
}

// Apart from the two cases of 100 leaves, these are the smallest sizes that exceed the list: for
// rooted shapes 16 leaves give 10905 trees and 17 give 24631.
INSTANTIATE_TEST_SUITE_P(TooMany, TreeListLimit,
                         ::testing::Values(TLimitCase{1, 1, 8}, TLimitCase{1, 2, 9}, TLimitCase{1, 1, 100},
                                           TLimitCase{3, 1, 17}, TLimitCase{3, 2, 21}, TLimitCase{3, 2, 100}));

TEST_F(AllTreesTest, CancellingStopsWithTheTreesSoFar) {
  for (int model : {1, 3}) {
    ResetErrorInfo();
    TRecordingProgress progress;
    progress.CancelAtUpdate(9);  // the meter total, then two updates a tree: the meter of tree 4
    SetCurrentProgress(&progress);
    const auto generated = Generate(model, 1, 7);
    EXPECT_EQ(ErrorInfo().Code, 99) << model;
    // Update 1 is the total, updates 2 to 9 belong to trees 1 to 4, two each. The cancel comes
    // with the last of them, when tree 4 is already stored, so it counts.
    EXPECT_EQ(generated->Trees.Count(), 4) << model;
    // The recorder lives only for this round of the loop, so the global pointer to it must be
    // cleared before it goes out of scope.
    SetCurrentProgress(nullptr);
    // The request is kept apart from the recorder; left set, it could stop the next model before
    // its first trees.
    SetCancelRequested(false);
  }
}

// An enumerator that refuses every partial tree in which leaf 3 hangs from the root: on four
// leaves two of the three trees of leaf 3 go on, each to five trees.
class TNotAtTheRoot : public TTreeEnumerator {
 public:
  using TTreeEnumerator::TTreeEnumerator;
  // Asked about partial trees while they grow. Only the stage with three leaves is filtered; other
  // sizes pass, so the number of finished trees shows whether refused ones were really left
  // without descendants.
  bool Accept(const TTree& tree) override {
    if (tree.LeafCount == 3) return tree.Nodes[3]->Anc != tree.Root;
    return true;
  }
};

TEST_F(AllTreesTest, RefusedPartialTreesAreNotGrown) {
  TLabelTable labels;
  TTreeList sink;
  TNotAtTheRoot enumerator(4, true, labels, sink);
  enumerator.Run();
  EXPECT_EQ(enumerator.Error, 0);
  // Leaf 4 can go on any of the four edges of a three-leaf tree or above its root, which makes 2 *
  // 5 = 10 instead of the full 15.
  EXPECT_EQ(enumerator.Emitted, 10);
  EXPECT_EQ(sink.Count(), 10);
}

TEST_F(AllTreesTest, LabelledCountsAreLimitedToTheList) {
  EXPECT_EQ(LabelledTreeCount(3, true), 3);
  EXPECT_EQ(LabelledTreeCount(7, true), 10395);
  EXPECT_EQ(LabelledTreeCount(8, false), 10395);
  // The true count is 135135, cut to the capacity of the list. For 100 leaves the full product
  // would not fit in any built-in integer, so the limit has to act during the multiplication or
  // before it.
  EXPECT_EQ(LabelledTreeCount(8, true), 16384);
  EXPECT_EQ(LabelledTreeCount(100, false), 16384);
}

}  // namespace
