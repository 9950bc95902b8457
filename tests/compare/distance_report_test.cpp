/*
 * Tests the tree-to-tree distance code from the bottom up: what a flags word selects and how its
 * values are titled and sized, then the value of one pair from PairDistance, then the texts of
 * CompareTrees and DistanceTable. Expected values are either worked by hand on trees of a few
 * leaves or recounted from the trees with Parts and SymmetricDifference, which share no code with
 * PairDistance. The report tests fill a profile, adjust its active trees, leaves or flags, run one
 * report into a string sink and compare the text character for character. The sink gathers text
 * across calls, so a test that checks several outputs clears it or relies on its still being
 * empty. Cancellation is checked through a recording progress object, which must be registered
 * before the report starts.
 */
#include "compare/distance_report.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "compare/distance_measure.h"
#include "compare/triplets.h"
#include "core/tree.h"
#include "output/error_info.h"
#include "output/histogram.h"
#include "output/progress.h"
#include "output/text_sink.h"
#include "tests/compare/profile_fixture.h"
#include "tests/core/tree_builder.h"
#include "tests/test_support.h"

namespace {

using compare_test::Fill;
using compare_test::TBitsKey;
using tree_test::BuildTree;
using tree_test::RandomTreeText;

// Rooted: the clusters of 2..n-1 leaves. Unrooted: the splits with two or more
// leaves on each side, each as its side without leaf 1. Read straight off the
// tree as built, before any rerooting.
std::set<TBitsKey> Parts(const TTree &tree, int n, bool rooted) {
  std::set<TBitsKey> parts;
  // For ((1,2),(3,4)) unrooted, the root's cluster holds leaf 1 and turns into the empty set,
  // {1,2} turns into {3,4}, and {3,4} stays. The set keeps one copy, so the two children of a
  // two-way root count as the one split they are.
  const TLeafBits all = LeafRange(n);
  for (const TNode *v : Preorder(static_cast<const TNode *>(tree.Root))) {
    if (!v->IsInternal())
      continue;
    TLeafBits side = v->Cluster.Members;
    if (!rooted && side.Contains(1))
      side = all - side;
    const int size = side.Count();
    // The upper bound drops the root when rooted, since its cluster has n leaves. When unrooted it
    // keeps two leaves on the side of leaf 1: with n = 5, {2,3,4,5} has 4 leaves, more than 3, and
    // goes.
    if (size < 2 || size > (rooted ? n - 1 : n - 2))
      continue;
    parts.insert({side.W[0], side.W[1]});
  }
  return parts;
}

// Both directions are counted, because the sets may differ in size: {A,B} against {A} gives 1
// whichever comes first.
int SymmetricDifference(const std::set<TBitsKey> &a,
                        const std::set<TBitsKey> &b) {
  int d = 0;
  for (const TBitsKey &k : a)
    d += b.count(k) == 0 ? 1 : 0;
  for (const TBitsKey &k : b)
    d += a.count(k) == 0 ? 1 : 0;
  return d;
}

// A caterpillar (((1,2),3),...,n) with its first three leaves in the given
// order.
std::string Caterpillar(int n, int first = 1, int second = 2, int third = 3) {
  // Caterpillar(5) grows from ((1,2),3) to (((1,2),3),4) to ((((1,2),3),4),5). Reordering the
  // first three leaves changes just the innermost pair, because the cluster of three and those
  // around it stay the same. An n below 4 still gives the three-leaf tree.
  std::string s = "((" + std::to_string(first) + "," + std::to_string(second) +
                  ")," + std::to_string(third) + ")";
  for (int k = 4; k <= n; ++k)
    s = "(" + s + "," + std::to_string(k) + ")";
  return s;
}

// Globals are reset on both sides of a test because some tests register a local progress object
// and raise error 99, and that state lies outside the fixture. The profile and the sink are new
// for each test.
class DistanceReportTest : public ::testing::Test {
protected:
  void SetUp() override { ResetGlobals(); }
  void TearDown() override { ResetGlobals(); }
  TProfile profile_;
  TStringSink sink_;
};

// --- what a flags word names ---

TEST(DistanceFlags, NameOneMeasureInTheTableOrder) {
  struct TCase {
    uint16_t Flags;
    TDistanceMeasure Measure;
    bool Real;
  };
  // Where several measure bits are set, the first in the order partition, NNI, agreement, triplets
  // wins, and a word with none of them means quartets, even 0. A ratio such as tqSD makes the
  // value real only under triplets or quartets: with dfPartition it is ignored.
  const std::vector<TCase> cases = {
      {dfPartition, TDistanceMeasure::Partition, false},
      {dfPartition | dfTriplets | tqSD, TDistanceMeasure::Partition, false},
      {dfNniDra, TDistanceMeasure::Nni, false},
      {dfNniDus | dfAgreement, TDistanceMeasure::Nni, false},
      {dfAgreement | dfTriplets, TDistanceMeasure::Agreement, false},
      {dfTriplets | tqResolvedDifferent, TDistanceMeasure::Triplets, false},
      {dfTriplets | tqSJA, TDistanceMeasure::Triplets, true},
      {dfQuartets | tqDC, TDistanceMeasure::Quartets, true},
      {tqEA, TDistanceMeasure::Quartets, true},
      {dfQuartets | tqResolvedSame, TDistanceMeasure::Quartets, false},
      {dfQuartets | tqAllValues, TDistanceMeasure::Quartets, false},
      {0, TDistanceMeasure::Quartets, false},
  };
  for (const TCase &c : cases) {
    EXPECT_EQ(MeasureOfFlags(c.Flags), c.Measure) << c.Flags;
    EXPECT_EQ(RealValued(c.Flags), c.Real) << c.Flags;
  }
  // The all-values bit is likewise ignored once the word names the partition measure.
  EXPECT_TRUE(AllValues(dfTriplets | tqAllValues));
  EXPECT_FALSE(AllValues(dfPartition | tqAllValues));
}

TEST(DistanceFlags, LabelTheHistogramAxis) {
  const std::vector<std::pair<uint16_t, std::string>> cases = {
      {dfPartition, "Partition measure"},
      {dfNniDra, "dNNI (dra approx.)"},
      {dfNniDrs, "dNNI (drs approx.)"},
      {dfNniDus, "dNNI (dus approx.)"},
      {dfAgreement, "Agreement subtree (leaves pruned)"},
      {dfTriplets | tqSD, "Triplets SD  (Symmetric Difference)"},
      {dfTriplets | tqDC, "Triplets DC (Do not Conflict)"},
      {dfQuartets | tqEA, "Quartets EA (Explicitly Agree)"},
      {dfQuartets | tqSJA, "Quartets SJA (Strict Joint Assertions)"},
      {dfQuartets | tqResolvedDifferent, "Quartets d (resolved and different)"},
      {dfTriplets | tqResolvedSame, "Triplets s (resolved and same)"},
  };
  for (const auto &[flags, label] : cases)
    EXPECT_EQ(HistogramAxisLabel(flags), label) << flags;
}

TEST(DistanceFlags, GiveTheTableHeading) {
  // The heading ends with its own newline and no blank line; the table adds the blank line itself.
  // The blank after "measures:" is part of the expected text.
  const std::vector<std::pair<uint16_t, std::string>> cases = {
      {dfPartition, "Partition measure\n"},
      {dfNniDrs, "Nearest neighbour interchanges\ndrs approximation\n"},
      {dfAgreement, "Leaves to prune to get greatest agreement subtree\n"},
      {dfQuartets | tqSJA,
       "Quartet measures: \n   SJA (Strict Joint Assertions)\n"},
  };
  for (const auto &[flags, text] : cases) {
    // A new sink for each case, because a shared one would still hold the earlier headings.
    TStringSink sink;
    WriteDistanceHeading(sink, flags);
    EXPECT_EQ(sink.Text(), text) << flags;
  }
}

TEST(DistanceFlags, SizeTheCellsByTheLargestValue) {
  struct TCase {
    uint16_t Flags;
    int Leaves;
    int Width;
  };
  // A count needs the digits of its largest possible value plus one column as a gap: 161 700 has
  // six digits, so 7. A ratio takes 6 whatever the number of leaves, enough for a blank and
  // "0.000", or for "-1.000" with no blank.
  const std::vector<TCase> cases = {
      {dfPartition, 5, 3},                        // 2n = 10
      {dfPartition, 50, 4},                       // 2n = 100
      {dfAgreement, 4, 2},                        // 2n = 8
      {dfNniDra, 5, 2},                           // 2n - 7 = 3
      {dfNniDra, 100, 4},                         // 193
      {dfNniDra, 3, 2},                           // below zero: one digit
      {dfTriplets | tqResolvedDifferent, 100, 7}, // C(100,3) = 161 700
      {dfQuartets | tqResolvedSame, 100, 8},      // C(100,4) = 3 921 225
      {dfQuartets | tqAllValues, 4, 2},           // C(4,4) = 1
      {dfTriplets | tqSD, 100, 6},
  };
  for (const TCase &c : cases)
    EXPECT_EQ(CellWidth(c.Flags, c.Leaves), c.Width)
        << c.Flags << " " << c.Leaves;
  // Tree numbers widen the cells: digits plus one.
  for (const auto &[value, width] : std::vector<std::pair<long long, int>>{
           {-3, 2}, {0, 2}, {9, 2}, {10, 3}, {30, 3}, {100, 4}})
    EXPECT_EQ(DigitWidth(value), width) << value;
}

// --- the value of one pair ---

TEST(PairDistance, PartitionIsTheSymmetricDifferenceOfClustersOrSplits) {
  for (bool rooted : {true, false}) {
    // The third argument runs from 2 to 4 for both trees, and seed % 3 with seed / 3 % 3 passes
    // through all nine pairings, so resolved and unresolved trees meet in each combination. Leaf
    // counts run from 4 to 63.
    for (uint32_t seed = 1; seed <= 300; ++seed) {
      const int n = 4 + static_cast<int>(seed % 60);
      const std::string text1 =
          RandomTreeText(n, seed, 2 + static_cast<int>(seed % 3));
      const std::string text2 =
          RandomTreeText(n, seed + 7919, 2 + static_cast<int>(seed / 3 % 3));
      TTree t1, t2;
      ASSERT_TRUE(BuildTree(t1, text1, rooted));
      ASSERT_TRUE(BuildTree(t2, text2, rooted));
      // Taken before PairDistance is called, because Parts needs the trees with the roots they
      // were built with.
      const int expected =
          SymmetricDifference(Parts(t1, n, rooted), Parts(t2, n, rooted));
      // No partition distance is negative, so a result that was never written fails the
      // comparison.
      double value = -1;
      ASSERT_TRUE(PairDistance(t1, t2, dfPartition, rooted, value))
          << text1 << " " << text2;
      EXPECT_EQ(value, expected)
          << text1 << " " << text2 << (rooted ? " rooted" : " unrooted");
    }
  }
}

TEST(PairDistance, OfSmallPairs) {
  struct TCase {
    const char *First;
    const char *Second;
    uint16_t Flags;
    bool Rooted;
    double Value;
  };
  // Rooted, {1,2} and {3,4} against {1,3} and {2,4} share nothing, which gives 4. Unrooted, each
  // of the two trees has a single split, {3,4} against {2,4}, which gives 2. In the pair rooted in
  // two places, {3,4,5} and {1,2,3} differ as clusters but are one split with {1,2} and {4,5},
  // hence 2 rooted and 0 unrooted. Agreement is 2 because the trees conflict on each set of three
  // leaves, so two leaves must go.
  const std::vector<TCase> cases = {
      {"((1,2),(3,4))", "((1,2),(3,4))", dfPartition, true, 0},
      {"((1,2),(3,4))", "((1,3),(2,4))", dfPartition, true, 4},
      {"((1,2),(3,4))", "((1,3),(2,4))", dfPartition, false, 2},
      // One unrooted tree rooted in two places.
      {"((1,2),(3,(4,5)))", "(((1,2),3),(4,5))", dfPartition, false, 0},
      {"((1,2),(3,(4,5)))", "(((1,2),3),(4,5))", dfPartition, true, 2},
      {"((1,2),(3,4))", "((1,3),(2,4))", dfAgreement, true, 2},
      {"((1,2),(3,(4,5)))", "(((1,2),3),(4,5))", dfAgreement, false, 0},
      {"((1,2),(3,(4,5)))", "((1,2),(3,(4,5)))", dfNniDra, true, 0},
      {"((1,2),(3,4))", "((1,3),(2,4))", dfQuartets | tqDC, true, 1},
      {"((1,2),(3,4))", "((1,3),(2,4))", dfQuartets | tqResolvedDifferent, true,
       1},
      // Three leaves have no quartet: every count is 0.
      {"((1,2),3)", "((1,3),2)", dfQuartets | tqResolvedDifferent, true, 0},
      {"((1,2),3)", "((1,3),2)", dfTriplets | tqResolvedDifferent, true, 1},
      {"(1,2,3,4)", "((1,2),(3,4))", dfTriplets | tqSJA, true, -1},
  };
  for (const TCase &c : cases) {
    TTree t1, t2;
    ASSERT_TRUE(BuildTree(t1, c.First, c.Rooted));
    ASSERT_TRUE(BuildTree(t2, c.Second, c.Rooted));
    // The start value is -99 and not -1, because -1 is a genuine result here: it stands for an SJA
    // that has no defined value.
    double value = -99;
    ASSERT_TRUE(PairDistance(t1, t2, c.Flags, c.Rooted, value))
        << c.First << " " << c.Second;
    EXPECT_DOUBLE_EQ(value, c.Value)
        << c.First << " " << c.Second << " flags " << c.Flags;
  }
}

TEST(PairDistance, RefusesTreesThatCannotBeCompared) {
  struct TCase {
    const char *First;
    const char *Second;
    uint16_t Flags;
  };
  // In turn: different numbers of leaves, a leaf number 5 in a tree of four leaves on either side,
  // and a node of three children under the two measures that need resolved trees.
  const std::vector<TCase> cases = {
      {"((1,2),(3,4))", "((1,2),3)", dfPartition},
      {"((1,2),(3,5))", "((1,2),(3,4))", dfPartition},
      {"((1,2),(3,4))", "((1,2),(3,5))", dfTriplets | tqSD},
      {"((1,2,3),(4,5))", "((1,2),(3,(4,5)))", dfNniDus},
      {"((1,2,3),(4,5))", "((1,2),(3,(4,5)))", dfAgreement},
  };
  for (const TCase &c : cases) {
    TTree t1, t2;
    ASSERT_TRUE(BuildTree(t1, c.First));
    ASSERT_TRUE(BuildTree(t2, c.Second));
    double value = -99;
    EXPECT_FALSE(PairDistance(t1, t2, c.Flags, true, value))
        << c.First << " " << c.Second;
    // A refusal also overwrites the caller's value with 0, so the result must be told from the
    // return value: 0 alone would read as identical trees.
    EXPECT_EQ(value, 0);
  }
}

// --- the pairwise report ---

//   tree 1                  tree 2
//   ┌─1                     ┌─1
// ┌─┤                     ┌─┤
// │ └─2                   │ └─3
// ┤   ┌─3                 ┤   ┌─2
// │ ┌─┤                   │ ┌─┤
// └─┤ └─4                 └─┤ └─4
//   └─5                     └─5
// They agree on {1, 4, 5} only.
TEST_F(DistanceReportTest, PairwiseReportWritesEveryMeasure) {
  // Clusters {1,2}, {3,4}, {3,4,5} against {1,3}, {2,4}, {2,4,5} share none, so d is 6. Of the
  // C(5,3) = 10 triplets only {1,4,5} is resolved alike, so s = 1, d = 9 and the ratios are 0.900.
  // All C(5,4) = 5 quartets differ, giving 1.000. Keeping leaves 1, 4 and 5 prunes those labelled
  // b and c.
  Fill(profile_, 5, {"((1,2),((3,4),5))", "((1,3),((2,4),5))"}, true);
  ASSERT_TRUE(CompareTrees(sink_, profile_, 31, 1, 2));
  EXPECT_EQ(sink_.Text(), R"(Comparing tree 1 with tree 2

Partition metric

   d(1,2) = 6

Triplets

       SD    EA    DC   SJA     Q     s     d    r1    r2     u
   ------------------------------------------------------------
    0.900 0.900 0.900 0.900    10     1     9     0     0     0

Quartets

       SD    EA    DC   SJA     Q     s     d    r1    r2     u
   ------------------------------------------------------------
    1.000 1.000 1.000 1.000     5     0     5     0     0     0

Nearest neighbour interchanges (NNI)

   dus(1,2) = 3

Greatest agreement subtree

   Leaves in subtree: 3
   Leaves pruned: 2
      b
      c

Subtree (may not be unique)


TREE  = 

┌──a
┤
│┌─d
└┤
 └─e


)");
  EXPECT_EQ(profile_.Error, 0);
}

TEST_F(DistanceReportTest, AgreementOfIdenticalTreesPrunesNothing) {
  Fill(profile_, 4, {"((1,2),(3,4))", "((1,2),(3,4))"}, false);
  ASSERT_TRUE(CompareTrees(sink_, profile_, ctAgreement, 2, 1));
  const std::string text = sink_.Text();
  // Searching backwards from position 0 can match only at the start, so this is a prefix test and
  // the drawing itself is left open. The title keeps the order of the arguments, 2 before 1.
  EXPECT_EQ(text.rfind(
                "Comparing tree 2 with tree 1\n\nGreatest agreement subtree\n\n"
                "   Leaves in subtree: 4\n   Leaves pruned: 0\n\nUTREE  = \n",
                0),
            0u)
      << text;
  // With no leaf pruned the subtree is the whole tree, so the remark on uniqueness is left out.
  EXPECT_EQ(text.find("Subtree (may not be unique)"), std::string::npos);
}

TEST_F(DistanceReportTest, PairwiseReportOfAnUnrootedProfileIgnoresTheRoots) {
  Fill(profile_, 5, {"((1,2),(3,(4,5)))", "(((1,2),3),(4,5))"}, false);
  // Read with their roots these trees would be 2 apart; as unrooted trees both have the splits
  // {3,4,5} and {4,5}.
  ASSERT_TRUE(CompareTrees(sink_, profile_, ctPartitions | ctNni, 1, 2));
  EXPECT_EQ(
      sink_.Text(),
      "Comparing tree 1 with tree 2\n\nPartition metric\n\n   d(1,2) = 0\n\n"
      "Nearest neighbour interchanges (NNI)\n\n   dus(1,2) = 0\n\n");
}

TEST_F(DistanceReportTest,
       PairwiseReportLeavesOutNniAndAgreementForUnresolvedTrees) {
  Fill(profile_, 4, {"((1,2),(3,4))", "(1,2,3,4)"}, true);
  // The report goes by this profile flag, so it is cleared to match the bush. The two measures
  // that need resolved trees are then left out without a message, and the call still succeeds.
  profile_.SetFlags(pfFullyResolved, false);
  ASSERT_TRUE(
      CompareTrees(sink_, profile_, ctPartitions | ctNni | ctAgreement, 1, 2));
  EXPECT_EQ(
      sink_.Text(),
      "Comparing tree 1 with tree 2\n\nPartition metric\n\n   d(1,2) = 2\n\n");
}

TEST_F(DistanceReportTest, PairwiseReportStopsWhenCancelled) {
  Fill(profile_, 5, {"((1,2),((3,4),5))", "((1,3),((2,4),5))"}, true);
  TRecordingProgress progress;
  SetCurrentProgress(&progress);
  progress.CancelAtUpdate(2); // pressed while the triplets are counted
  // A section reaches the sink only when its measure is finished: the partition section stays, the
  // triplets leave not even their title, and the quartets are never begun, which is why the method
  // shown is still "Triplets".
  EXPECT_FALSE(CompareTrees(sink_, profile_,
                            ctPartitions | ctTriplets | ctQuartets, 1, 2));
  EXPECT_EQ(profile_.Error, 99);
  EXPECT_EQ(ErrorInfo().Code, 99);
  EXPECT_EQ(progress.Text(piMethod), "Triplets");
  EXPECT_EQ(
      sink_.Text(),
      "Comparing tree 1 with tree 2\n\nPartition metric\n\n   d(1,2) = 6\n\n");
}

TEST_F(DistanceReportTest, DefaultOtherTreeIsTwoForTreeOne) {
  // Tree 1 is paired with tree 2 and the others with tree 1, so the default never compares a tree
  // with itself.
  EXPECT_EQ(DefaultOtherTree(1), 2);
  EXPECT_EQ(DefaultOtherTree(2), 1);
  EXPECT_EQ(DefaultOtherTree(7), 1);
}

// --- the distance table ---

TEST_F(DistanceReportTest, TableOfThreeTrees) {
  // Trees 1 and 3 share {1,2} and differ in two clusters each, so their distance is 4. Tree 2
  // shares no cluster with either, which gives 6 twice.
  Fill(profile_, 5,
       {"((1,2),((3,4),5))", "((1,3),((2,4),5))", "(((1,2),3),(4,5))"}, true);
  TRecordingProgress progress;
  SetCurrentProgress(&progress);
  const std::unique_ptr<THistogram> histogram =
      DistanceTable(sink_, profile_, dfPartition, true);
  // W = digits(2n) = 3: the tree number, a bar and a blank, then cells of 3.
  EXPECT_EQ(sink_.Text(), R"(Partition measure

  2│   6
  3│   4  6
   └────────────
       1  2  3


)");
  ASSERT_NE(histogram, nullptr);
  EXPECT_EQ(histogram->Kind(), THistogram::hkInteger);
  EXPECT_EQ(histogram->N(), 3u);
  EXPECT_EQ(histogram->Counts(6), 2u);
  EXPECT_EQ(histogram->Counts(4), 1u);
  EXPECT_EQ(histogram->XTitle(), "Partition measure");
  EXPECT_EQ(histogram->YTitle(), "Pairs");
  EXPECT_EQ(histogram->Title(), "Tree-to-tree distances");
  EXPECT_EQ(progress.Text(piMethod), "Partition");
  // Three pairs still fill a meter of 100, so the progress is scaled to the work and not counted
  // pair by pair.
  EXPECT_EQ(progress.MeterTotal(), 100);
  EXPECT_EQ(progress.MeterDone(), 100);
}

// Twelve trees on 4 leaves shown with SD (W = 6, 10 columns a block): two row
// blocks, and the block of columns 11-12 beside rows 1-10 lies wholly above the
// diagonal.
TEST_F(DistanceReportTest, TableWithTwoRowBlocks) {
  // The vector counts from 0, so trees 3 and 12 are the odd ones: tree 3 resolves the triplets
  // differently and tree 12 is a bush. Both are at 1.000 from the other trees and from one
  // another.
  std::vector<std::string> trees(12, "((1,2),(3,4))");
  trees[2] = "((1,3),(2,4))";
  trees[11] = "(1,2,3,4)";
  Fill(profile_, 4, trees, true);
  profile_.SetFlags(pfFullyResolved, false);
  const std::unique_ptr<THistogram> histogram =
      DistanceTable(sink_, profile_, dfTriplets | tqSD, true);
  EXPECT_EQ(sink_.Text(), R"(Triplet measures: 
   SD  (Symmetric Difference)

     2│  0.000
     3│  1.000 1.000
     4│  0.000 0.000 1.000
     5│  0.000 0.000 1.000 0.000
     6│  0.000 0.000 1.000 0.000 0.000
     7│  0.000 0.000 1.000 0.000 0.000 0.000
     8│  0.000 0.000 1.000 0.000 0.000 0.000 0.000
     9│  0.000 0.000 1.000 0.000 0.000 0.000 0.000 0.000
    10│  0.000 0.000 1.000 0.000 0.000 0.000 0.000 0.000 0.000
      └───────────────────────────────────────────────────────────────
             1     2     3     4     5     6     7     8     9    10


    11│  0.000 0.000 1.000 0.000 0.000 0.000 0.000 0.000 0.000 0.000
    12│  1.000 1.000 1.000 1.000 1.000 1.000 1.000 1.000 1.000 1.000
      └───────────────────────────────────────────────────────────────
             1     2     3     4     5     6     7     8     9    10

    12│  1.000
      └───────────────
            11    12


)");
  ASSERT_NE(histogram, nullptr);
  EXPECT_EQ(histogram->Kind(), THistogram::hkReal);
  // 12 * 11 / 2 = 66 pairs. Tree 3 is in 11 of them and tree 12 in 10 more, so 21 are at 1.000 and
  // the 45 pairs among the other ten trees at 0. The real histogram is asked by thousandths: 1000
  // stands for 1.000.
  EXPECT_EQ(histogram->N(), 66u);
  EXPECT_EQ(histogram->Counts(1000), 21u);
  EXPECT_EQ(histogram->Counts(0), 45u);
}

// 30 trees over 50 leaves: W = digits(100) = 4 gives 16 columns a block and two
// row blocks.
TEST_F(DistanceReportTest, TableOfThirtyTreesSkipsTheBlockAboveTheDiagonal) {
  std::vector<std::string> trees(30, Caterpillar(50));
  // The first tree starts with {2,3} where the others have {1,2}, so it is 2 from each of them and
  // they are 0 from one another: column 1 shows 2 and the rest 0.
  trees[0] = Caterpillar(50, 3, 2, 1);
  Fill(profile_, 50, trees, true);
  // Without the request for a histogram none is made, although there are 435 pairs.
  EXPECT_EQ(DistanceTable(sink_, profile_, dfPartition, false), nullptr);
  std::vector<std::string> lines;
  std::istringstream in(sink_.Text());
  for (std::string line; std::getline(in, line);)
    lines.push_back(line);
  // Heading, blank; rows 2..16, footer, blank (column block), blank (row
  // block); rows 17..30 against columns 1..16, footer, blank; rows 18..30
  // against 17..30, footer, blank, blank.
  ASSERT_EQ(lines.size(), 2u + (15 + 2 + 2) + (14 + 2 + 1) + (13 + 2 + 2));
  EXPECT_EQ(lines[2], "   2│    2");
  EXPECT_EQ(
      lines[16],
      "  16│    2   0   0   0   0   0   0   0   0   0   0   0   0   0   0");
  EXPECT_EQ(
      lines[17], "    └─" + [] {
        // The rule is built piece by piece because its character takes several bytes in UTF-8,
        // which a repeated single char could not give. It spans 16 cells of 4 columns plus 2.
        std::string s;
        for (int k = 0; k < 16 * 4 + 2; ++k)
          s += "─";
        return s;
      }());
  EXPECT_EQ(
      lines[18],
      "         1   2   3   4   5   6   7   8   9  10  11  12  13  14  15  16");
  EXPECT_EQ(
      lines[21],
      "  17│    2   0   0   0   0   0   0   0   0   0   0   0   0   0   0   0");
  // This block's first column is 17, so its first row is 18: row 17 would have no cell left of the
  // diagonal.
  EXPECT_EQ(lines[38], "  18│    0");
  EXPECT_EQ(lines[50],
            "  30│    0   0   0   0   0   0   0   0   0   0   0   0   0");
  EXPECT_EQ(lines[52],
            "        17  18  19  20  21  22  23  24  25  26  27  28  29  30");
}

TEST_F(DistanceReportTest, TableOfAllTenValuesNamesTheInactiveTrees) {
  Fill(profile_, 4,
       {"((1,2),(3,4))", "((1,3),(2,4))", "(((1,2),3),4)", "((1,2),3,4)"},
       true);
  profile_.Trees.Deactivate(2);
  const std::unique_ptr<THistogram> histogram =
      DistanceTable(sink_, profile_, dfTriplets | tqAllValues, true);
  // Ten values a pair leave no single quantity to count, so no histogram is made even when asked
  // for. Between trees 3 and 1, two of four triplets agree and two differ, hence 0.500. In the
  // rows of tree 4 the 2 stands under r2, which shows that the row's tree is T1 and the column's
  // tree T2: tree 4 leaves two triplets unresolved that the other resolves.
  EXPECT_EQ(histogram, nullptr);
  EXPECT_EQ(sink_.Text(), R"((Tree numbers are those in original profile.)

Triplet measures: 
   SD  (Symmetric Difference)
   DC  (Do not Conflict)
   EA  (Explicitly Agree)
   SJA (Strict Joint Assertions)
   Q   (maximum possible resolved)
   d   (resolved and different)
   s   (resolved and same)
   r1  (only resolved in T1)
   r2  (only resolved in T2)
   u   (unresolved in both T1 and T2)

            SD    EA    DC   SJA     Q     s     d    r1    r2     u
        ------------------------------------------------------------
 3│  1│  0.500 0.500 0.500 0.500     4     2     2     0     0     0
 4│  1│  0.333 0.500 0.000 0.000     4     2     0     0     2     0
     3│  0.333 0.500 0.000 0.000     4     2     0     0     2     0


)");
}

TEST_F(DistanceReportTest, TableValuesMatchSplitSetsOfRandomTrees) {
  for (bool rooted : {true, false}) {
    const int n = 12;
    std::vector<std::string> texts;
    for (uint32_t k = 0; k < 9; ++k)
      texts.push_back(RandomTreeText(n, 100 + k, 2 + static_cast<int>(k % 3)));
    Fill(profile_, n, texts, rooted);
    // The second pass would otherwise read the rooted table again before the unrooted one.
    sink_.Clear();
    ASSERT_NE(DistanceTable(sink_, profile_, dfPartition, true), nullptr);
    std::vector<std::set<TBitsKey>> parts;
    for (const std::string &text : texts) {
      TTree tree;
      ASSERT_TRUE(BuildTree(tree, text, rooted));
      parts.push_back(Parts(tree, n, rooted));
    }
    // Rows "  p│ v v ...": one block, since 9 trees fit.
    std::istringstream in(sink_.Text());
    std::string line;
    int rows = 0;
    while (std::getline(in, line)) {
      // Only rows of values carry the upright bar; headings, footers and the line of column
      // numbers do not, and are passed over.
      const std::size_t bar = line.find("│");
      if (bar == std::string::npos || line.find("└") != std::string::npos)
        continue;
      const int p = std::stoi(line.substr(0, bar));
      // The cells start after the whole bar, which is several bytes long; skipping one byte would
      // leave the stream at a fragment and no number could be read.
      std::istringstream cells(line.substr(bar + std::string("│").size()));
      int q = 1;
      for (int value; cells >> value; ++q) {
        EXPECT_EQ(value,
                  SymmetricDifference(parts[static_cast<std::size_t>(p - 1)],
                                      parts[static_cast<std::size_t>(q - 1)]))
            << "trees " << p << " and " << q
            << (rooted ? " rooted" : " unrooted");
      }
      // q moves on only after a number was read, so it ends one past the count of cells. Row p has
      // p - 1 cells, which makes the two equal.
      EXPECT_EQ(q, p);
      ++rows;
    }
    // Trees 2 to 9 have a row; tree 1 has nothing to its left.
    EXPECT_EQ(rows, 8);
  }
}

TEST_F(DistanceReportTest, TableOfOneActiveTreeWritesNothing) {
  Fill(profile_, 4, {"((1,2),(3,4))", "((1,3),(2,4))"}, true);
  profile_.Trees.Deactivate(1);
  // One active tree makes no pair. That is an empty result and not an error, so callers can't tell
  // it from the null pointer alone.
  EXPECT_EQ(DistanceTable(sink_, profile_, dfPartition, true), nullptr);
  EXPECT_EQ(sink_.Text(), "");
  EXPECT_EQ(profile_.Error, 0);
}

TEST_F(DistanceReportTest, QuartetTableOfThreeLeavesWritesNothing) {
  Fill(profile_, 3, {"((1,2),3)", "((1,3),2)", "((2,3),1)"}, true);
  EXPECT_EQ(
      DistanceTable(sink_, profile_, dfQuartets | tqResolvedDifferent, true),
      nullptr);
  EXPECT_EQ(sink_.Text(), "");
  sink_.Clear();
  // The same three trees do have one triplet, so the empty table above is due to the measure and
  // not to the profile.
  EXPECT_NE(
      DistanceTable(sink_, profile_, dfTriplets | tqResolvedDifferent, true),
      nullptr);
  EXPECT_NE(sink_.Text(), "");
}

TEST_F(DistanceReportTest, TableOfTwoTreesMakesNoHistogram) {
  Fill(profile_, 4, {"((1,2),(3,4))", "((1,3),(2,4))"}, true);
  // A single pair gives a table but no histogram, even on request; the three pairs of three trees
  // do give one.
  EXPECT_EQ(DistanceTable(sink_, profile_, dfAgreement, true), nullptr);
  EXPECT_EQ(sink_.Text(), R"(Leaves to prune to get greatest agreement subtree

 2│  2
  └───────
     1 2


)");
}

TEST_F(DistanceReportTest, NniAndAgreementTablesNeedResolvedTrees) {
  // Three trees are used so that the null result can't come from having too few pairs. The sink is
  // never cleared in the loop, because each refusal must leave it empty.
  Fill(profile_, 4, {"((1,2),(3,4))", "(1,2,3,4)", "((1,3),(2,4))"}, true);
  profile_.SetFlags(pfFullyResolved, false);
  for (uint16_t flags : {dfNniDra, dfAgreement}) {
    EXPECT_EQ(DistanceTable(sink_, profile_, flags, true), nullptr);
    EXPECT_EQ(sink_.Text(), "");
  }
}

TEST_F(DistanceReportTest, NniTableShowsTheChosenApproximation) {
  // Trees 1 and 2 are the same, hence 0, and tree 3 is 3 interchanges from both. With 5 leaves the
  // largest value is 2 * 5 - 7 = 3, so the cells are 2 wide.
  Fill(profile_, 5,
       {"((1,2),((3,4),5))", "((1,2),((3,4),5))", "((1,3),((2,4),5))"}, false);
  ASSERT_NE(DistanceTable(sink_, profile_, dfNniDus, true), nullptr);
  EXPECT_EQ(sink_.Text(), R"(Nearest neighbour interchanges
dus approximation

 2│  0
 3│  3 3
  └─────────
     1 2 3


)");
}

TEST_F(DistanceReportTest, CancelEndsTheTableAndDropsTheHistogram) {
  Fill(profile_, 5,
       {"((1,2),((3,4),5))", "((1,3),((2,4),5))", "(((1,2),3),(4,5))"}, true);
  TRecordingProgress progress;
  SetCurrentProgress(&progress);
  // Updates: the measure, the meter total, then the meter after the first cell.
  progress.CancelAtUpdate(3);
  EXPECT_EQ(DistanceTable(sink_, profile_, dfPartition, true), nullptr);
  EXPECT_EQ(profile_.Error, 99);
  EXPECT_EQ(ErrorInfo().Code, 99);
  // Row 2 was complete and stays in the sink, but row 3 and the footer are missing. A caller must
  // check the error before using the text.
  EXPECT_EQ(sink_.Text(), "Partition measure\n\n  2│   6\n");
}

} // namespace

namespace {

// Leaf b is pruned from the profile, so the working copies number a, c, d, e, f
// as 1..5 while their tables keep b's entry empty:
//   ((a,c),((d,e),f)) against ((a,d),(c,(e,f))) agree on at most three leaves,
//   {a, e, f} first.
TEST_F(DistanceReportTest,
       AgreementSubtreeNamesThePrunedLeavesOfAPrunedProfile) {
  Fill(profile_, 6, {"((1,(2,3)),((4,5),6))", "(((1,2),4),(3,(5,6)))"}, true);
  // From here leaf 2 of a working copy is the one labelled c. Printing labels by the copy's own
  // numbers would name b and c as pruned instead of c and d.
  profile_.SetPresentLeaves(TLeafSet({1, 3, 4, 5, 6}));
  ASSERT_TRUE(CompareTrees(sink_, profile_, ctAgreement, 1, 2));
  EXPECT_EQ(sink_.Text(), R"(Comparing tree 1 with tree 2

Greatest agreement subtree

   Leaves in subtree: 3
   Leaves pruned: 2
      c
      d

Subtree (may not be unique)


TREE  = 

┌──a
┤
│┌─e
└┤
 └─f


)");
}

} // namespace

namespace {

// A bush resolves no triplet, so SJA divides by zero: it is shown as -1, which
// no histogram class holds.
TEST_F(DistanceReportTest, TableOfSjaShowsUndefinedValuesAsMinusOne) {
  Fill(profile_, 4, {"(1,2,3,4)", "((1,2),(3,4))", "((1,2),(3,4))"}, true);
  profile_.SetFlags(pfFullyResolved, false);
  const std::unique_ptr<THistogram> histogram =
      DistanceTable(sink_, profile_, dfTriplets | tqSJA, true);
  EXPECT_EQ(sink_.Text(), R"(Triplet measures: 
   SJA (Strict Joint Assertions)

     2│ -1.000
     3│ -1.000 0.000
      └─────────────────────
             1     2     3


)");
  ASSERT_NE(histogram, nullptr);
  // Only the pair of trees 2 and 3 has a defined value, 0. The two pairs with the bush are counted
  // as overflow and kept out of N, so they don't distort the distribution.
  EXPECT_EQ(histogram->N(), 1u);
  EXPECT_EQ(histogram->Overflow(), 2u);
}

} // namespace
