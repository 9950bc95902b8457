/*
 * Runs comparisons of two profiles and checks the report text, the histogram and the error code
 * they leave. A test fills both profiles with labelled trees, may prune leaves or switch trees
 * off, and then compares them, either through the fixture or on a comparison object whose matching
 * and values it can look into. Leaves correspond by label and not by number, so many tests number
 * the second profile differently on purpose. Expected distances are written out or worked out
 * again from label sets. On a comparison object, MatchLeaves comes before any PairValue.
 */
#include "compare/profile_comparison.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <iterator>
#include <map>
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
using tree_test::BuildTree;
using tree_test::RandomTreeText;

// The box characters take several bytes each in UTF-8, so offsets into the text must use kV.size()
// and not 1.
const std::string kV = "│";
const std::string kTop = "┌";

// Here count is in characters. The line is built by appending strings because the character does
// not fit into one char, which the repeating constructor of std::string would need.
std::string Rule(int count) {
  std::string text;
  for (int k = 0; k < count; ++k) text += "─";
  return text;
}

std::string Cells(int count, const std::string& cell) {
  std::string text;
  for (int k = 0; k < count; ++k) text += cell;
  return text;
}

// Leaf k of the profile carries labels[k - 1].
void FillLabelled(TProfile& profile, const std::vector<std::string>& labels,
                  const std::vector<std::string>& trees, bool rooted) {
  // Fill gives the profile default labels, so the label table is emptied and filled again after
  // it; in the other order Fill would overwrite the labels given here.
  Fill(profile, static_cast<int>(labels.size()), trees, rooted);
  profile.Labels.Init();
  for (std::size_t k = 0; k < labels.size(); ++k) {
    ASSERT_EQ(profile.Labels.AddLabel(labels[k], static_cast<int>(k) + 1), 0) << labels[k];
  }
  profile.Labels.SetHasLabels();
}

// The description with every leaf number k replaced by map[k].
std::string Renumbered(const std::string& text, const std::map<int, int>& map) {
  std::string out;
  for (std::size_t i = 0; i < text.size();) {
    if (std::isdigit(static_cast<unsigned char>(text[i])) == 0) {
      out += text[i++];
      continue;
    }
    int k = 0;
    // The whole run of digits is read first, so 12 is looked up as twelve and not as 1 and 2. A
    // number without an entry makes map.at throw.
    while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])) != 0)
      k = k * 10 + (text[i++] - '0');
    out += std::to_string(map.at(k));
  }
  return out;
}

// Holds the two profiles, the sink and the error code that a test works on, with the globals reset
// before and after each test. The sink is not emptied between calls of Compare, so a test that
// reads the text of a later call clears it first.
class ProfileComparisonTest : public ::testing::Test {
 protected:
  void SetUp() override { ResetGlobals(); }
  void TearDown() override { ResetGlobals(); }

  std::unique_ptr<THistogram> Compare(uint16_t flags, bool compareAll, bool histogram = true) {
    return CompareProfiles(sink_, p1_, p2_, flags, compareAll, histogram, error_);
  }

  TProfile p1_, p2_;
  TStringSink sink_;
  // Starts at a value that is neither success nor one of the expected codes, so a check for 0 also
  // shows that the comparison wrote its result.
  int16_t error_ = -1;
};

// --- leaf matching ---

TEST_F(ProfileComparisonTest, LeavesMatchByLabelWhenActiveInBoth) {
  // P1: a b c d e f, b pruned. P2: x f d b a c, c pruned.
  FillLabelled(p1_, {"a", "b", "c", "d", "e", "f"}, {"((1,2),(3,4),(5,6))"}, true);
  FillLabelled(p2_, {"x", "f", "d", "b", "a", "c"}, {"((1,2),(3,4),(5,6))"}, true);
  p1_.SetPresentLeaves(TLeafSet{1, 3, 4, 5, 6});
  p2_.SetPresentLeaves(TLeafSet{1, 2, 3, 4, 5});

  TProfileComparison comparison(p1_, p2_, dfPartition, false);
  comparison.MatchLeaves();
  // Positions among P1's active leaves: a 1, c 2, d 3, e 4, f 5.
  EXPECT_EQ(comparison.CommonLeaves, (TLeafSet{1, 4, 6}));
  EXPECT_EQ(comparison.CommonCount, 3);
  // The table is indexed by P2's leaf number and gives the place among P1's active leaves, then
  // P1's leaf number. The two drift apart behind a pruned leaf: with b gone, d is leaf 4 but third
  // in line. Two zeros mean that the leaf has no partner.
  const std::vector<std::pair<int, TLeafMatch>> expected = {
      {1, {0, 0}},  // x: not in P1
      {2, {5, 6}},  // f
      {3, {3, 4}},  // d
      {4, {0, 0}},  // b: pruned in P1
      {5, {1, 1}},  // a
      {6, {0, 0}},  // c: pruned in P2
  };
  for (const auto& [leaf, match] : expected) {
    EXPECT_EQ(comparison.Match[static_cast<std::size_t>(leaf)].Position, match.Position) << leaf;
    EXPECT_EQ(comparison.Match[static_cast<std::size_t>(leaf)].Leaf, match.Leaf) << leaf;
  }
  // The dialog's count looks only at P2's label table, so the pruned c still counts.
  EXPECT_EQ(SharedLabelCount(p1_, p2_), 4);
}

TEST_F(ProfileComparisonTest, TooFewSharedLeavesOrNoActiveTreeIsRefusedWithNothingWritten) {
  struct TCase {
    const char* Name;
    std::vector<std::string> Labels2;
    uint16_t Flags;
    bool NoActiveTree;
  };
  // Two shared leaves are too few for partitions and triplets, and three are too few for quartets
  // and NNI. The triplet cases at the end share enough leaves but name no value, all values or two
  // values, where a comparison needs exactly one.
  const std::vector<TCase> cases = {
      {"2 shared labels", {"a", "b", "y", "z"}, dfPartition, false},
      {"2 shared labels, triplets", {"z", "b", "y", "a"}, dfTriplets | tqResolvedDifferent, false},
      {"3 shared labels, quartets", {"a", "b", "c", "z"}, dfQuartets | tqResolvedDifferent, false},
      {"3 shared labels, NNI", {"a", "b", "c", "z"}, dfNniDra, false},
      {"no active tree in P2", {"a", "b", "c", "d"}, dfPartition, true},
      {"triplets without a value", {"a", "b", "c", "d"}, dfTriplets, false},
      {"triplets with all values",
       {"a", "b", "c", "d"},
       dfTriplets | tqAllValues | tqResolvedDifferent,
       false},
      {"two triplet values", {"a", "b", "c", "d"}, dfTriplets | tqSD | tqResolvedSame, false},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    // Without this reset the code left by the case before would satisfy the check of ErrorInfo
    // below.
    ResetErrorInfo();
    sink_.Clear();
    FillLabelled(p1_, {"a", "b", "c", "d"}, {"((1,2),(3,4))", "((1,3),(2,4))"}, true);
    FillLabelled(p2_, c.Labels2, {"((1,2),(3,4))", "((1,3),(2,4))"}, true);
    if (c.NoActiveTree) p2_.Trees.DeactivateAll();
    for (bool all : {false, true}) {
      EXPECT_EQ(Compare(c.Flags, all), nullptr);
      EXPECT_EQ(error_, kErrProfilesIncomparable);
      EXPECT_EQ(ErrorInfo().Code, kErrProfilesIncomparable);
      EXPECT_EQ(sink_.Text(), "");
    }
  }
  // Three shared labels are enough for the other measures.
  FillLabelled(p1_, {"a", "b", "c", "d"}, {"((1,2),(3,4))"}, true);
  FillLabelled(p2_, {"a", "b", "c", "z"}, {"((1,2),(3,4))"}, true);
  ResetErrorInfo();
  (void)Compare(dfTriplets | tqResolvedDifferent, true);
  EXPECT_EQ(error_, 0);
  EXPECT_EQ(ErrorInfo().Code, 0);
}

// --- the three layouts ---

// P2 numbers the same four labels the other way round, so its trees are read through the match:
// P2's ((4,3),(2,1)) is P1's ((1,2),(3,4)).
TEST_F(ProfileComparisonTest, QuartetCountsOfManyLeavesStayApart) {
  // Two random trees of 50 leaves differ in more than 99 999 of their 230 300 quartets, more than
  // the five digits a cell has room for beside its blank.
  std::vector<std::string> labels;
  for (int k = 1; k <= 50; ++k) labels.push_back(JoinText("L", std::to_string(k)));
  FillLabelled(p1_, labels, {RandomTreeText(50, 11, 2), RandomTreeText(50, 12, 2)}, true);
  FillLabelled(p2_, labels, {RandomTreeText(50, 13, 2), RandomTreeText(50, 14, 2)}, true);
  // Two trees on each side, all against all, give two rows of two cells. No histogram is asked
  // for, so null is the right result here and the error code tells success from failure.
  EXPECT_EQ(Compare(dfQuartets | tqResolvedDifferent, true, false), nullptr);
  ASSERT_EQ(error_, 0);
  std::vector<long long> values;
  for (const auto& row : {std::string("1"), std::string("2")}) {
    const std::string text = sink_.Text();
    const std::size_t at = text.find(JoinText("\n     ", row, " ", kV));
    ASSERT_NE(at, std::string::npos) << text;
    const std::size_t end = text.find('\n', at + 1);
    // Line break, row number and blank take 8 bytes before the bar. The ninth byte skipped is the
    // blank that opens the first cell, and the length is shortened by the same amount so that the
    // text ends at the line break.
    std::istringstream cells(text.substr(at + 9 + kV.size(), end - at - 9 - kV.size()));
    for (long long value = 0; cells >> value;) values.push_back(value);
  }
  // If two values touched, the stream would read them as one number and fewer than four would
  // arrive.
  ASSERT_EQ(values.size(), 4u) << sink_.Text();
  for (long long value : values) {
    EXPECT_GT(value, 99999);
    EXPECT_LE(value, 230300);
  }
}

// P2's fourth tree has no partner in P1 and is left out, so three pairs remain. Its second tree
// ((4,2),(3,1)) reads ((a,c),(b,d)) by label, the same as P1's second, which gives the second 0.
TEST_F(ProfileComparisonTest, PairsOfFullyActiveProfilesFormTheGrid) {
  FillLabelled(p1_, {"a", "b", "c", "d"}, {"((1,2),(3,4))", "((1,3),(2,4))", "(((1,2),3),4)"}, true);
  FillLabelled(p2_, {"d", "c", "b", "a"}, {"((4,3),(2,1))", "((4,2),(3,1))", "(((1,2),3),4)", "(1,2,3,4)"},
               true);
  p1_.Title = "first";
  const std::unique_ptr<THistogram> histogram = Compare(dfPartition, false);
  EXPECT_EQ(error_, 0);
  // Trees are numbered from 1, so the cell for 0 in the first row stays blank and the value of
  // pair 1 stands under column 1.
  const std::string expected =
      "Comparing pairs of trees from each profile\n"
      "\n"
      "P1: first\n"
      "P2: [Untitled]\n"
      "\n"
      "Partition measure\n"
      "\n"
      "Rows are tens, columns are ones\n"
      "\n"
      "             0     1     2     3     4     5     6     7     8     9\n"
      "       " +
      kTop + Rule(61) +
      "\n"
      "     0 " +
      kV +
      "           0     0     4\n"
      "\n";
  EXPECT_EQ(sink_.Text(), expected);
  // (((d,c),b),a) against (((a,b),c),d): {c,d} and {b,c,d} against {a,b} and {a,b,c}.
  ASSERT_NE(histogram, nullptr);
  EXPECT_EQ(histogram->Kind(), THistogram::hkInteger);
  EXPECT_EQ(histogram->N(), 3u);
  EXPECT_EQ(histogram->Counts(0), 2u);
  EXPECT_EQ(histogram->Counts(4), 1u);
}

TEST_F(ProfileComparisonTest, IdenticalProfilesGiveZeroInEveryGridCell) {
  std::vector<std::string> trees;
  for (uint32_t seed = 1; seed <= 12; ++seed) trees.push_back(RandomTreeText(8, seed));
  for (bool rooted : {true, false}) {
    SCOPED_TRACE(rooted ? "rooted" : "unrooted");
    sink_.Clear();
    Fill(p1_, 8, trees, rooted);
    Fill(p2_, 8, trees, rooted);
    const std::unique_ptr<THistogram> histogram = Compare(dfPartition, false);
    // Twelve pairs fill two rows: the blank cell and pairs 1 to 9 in row 0, then pairs 10, 11 and
    // 12 in row 1.
    const std::string grid =
        "     0 " + kV + "      " + Cells(9, "     0") + "\n" + "     1 " + kV + Cells(3, "     0") + "\n\n";
    // The subtraction below is unsigned. If the report were shorter than the expected tail, it
    // would wrap to a huge position and substr would throw, so the length is checked first.
    ASSERT_GE(sink_.Text().size(), grid.size());
    EXPECT_EQ(sink_.Text().substr(sink_.Text().size() - grid.size()), grid);
    ASSERT_NE(histogram, nullptr);
    EXPECT_EQ(histogram->Counts(0), 12u);
    EXPECT_EQ(histogram->N(), 12u);
  }
}

TEST_F(ProfileComparisonTest, PairsWithInactiveTreesFormTheListing) {
  FillLabelled(p1_, {"a", "b", "c", "d"},
               {"((1,2),(3,4))", "((1,3),(2,4))", "((1,4),(2,3))", "(((1,2),3),4)"}, true);
  FillLabelled(p2_, {"a", "b", "c", "d"}, {"((1,2),(3,4))", "((1,4),(2,3))", "((1,2),(3,4))"}, true);
  // P1's active trees are now 1, 3 and 4, and they pair in order with P2's 1, 2 and 3. Tree 3
  // meets its equal in P2's tree 2; tree 4 has {a,b} and {a,b,c} against {a,b} and {c,d}, which
  // gives 2. The rule is 2 characters for the " d" and 6 for each pair, 20 in all.
  p1_.Trees.Deactivate(2);
  const std::unique_ptr<THistogram> histogram = Compare(dfPartition, false);
  EXPECT_EQ(error_, 0);
  const std::string expected =
      "Comparing pairs of trees from each profile\n"
      "\n"
      "P1: [Untitled]\n"
      "P2: [Untitled]\n"
      "\n"
      "Partition measure\n"
      "\n"
      "Tree numbers are those in original profiles\n"
      "\n"
      "P1\n"
      "     1     3     4\n"
      "P2\n"
      "     1     2     3\n" +
      Rule(20) +
      "\n"
      " d     0     0     2\n"
      "\n";
  EXPECT_EQ(sink_.Text(), expected);
  ASSERT_NE(histogram, nullptr);
  EXPECT_EQ(histogram->N(), 3u);
  EXPECT_EQ(histogram->Counts(2), 1u);
}

TEST_F(ProfileComparisonTest, ListingRunsInBlocksOfTenPairs) {
  std::vector<std::string> trees(13, "((1,2),(3,4))");
  FillLabelled(p1_, {"a", "b", "c", "d"}, trees, true);
  FillLabelled(p2_, {"a", "b", "c", "d"}, std::vector<std::string>(12, "((1,3),(2,4))"), true);
  // One inactive tree in either profile is enough to get the listing. Twelve active trees remain
  // here, so the pairs split into blocks of ten and two, and P1's tree 2 meets P2's tree 1.
  p1_.Trees.Deactivate(1);
  (void)Compare(dfPartition, false);
  const std::string blocks =
      "P1\n"
      "     2     3     4     5     6     7     8     9    10    11\n"
      "P2\n"
      "     1     2     3     4     5     6     7     8     9    10\n" +
      Rule(62) + "\n" + " d" + Cells(10, "     4") + "\n\n" +
      "P1\n"
      "    12    13\n"
      "P2\n"
      "    11    12\n" +
      Rule(14) + "\n" + " d     4     4\n\n";
  ASSERT_GE(sink_.Text().size(), blocks.size());
  EXPECT_EQ(sink_.Text().substr(sink_.Text().size() - blocks.size()), blocks);
}

// P1 has 3 active trees and P2 has 5, so P2 gives the columns and is printed as "P1: ". P2 numbers
// the labels b a d c: its ((1,2),(3,4)) is ((a,b),(c,d)).
TEST_F(ProfileComparisonTest, AllAgainstAllPutsTheProfileWithMoreTreesInTheColumns) {
  FillLabelled(p1_, {"a", "b", "c", "d"}, {"((1,2),(3,4))", "((1,3),(2,4))", "(((1,2),3),4)"}, true);
  FillLabelled(p2_, {"b", "a", "d", "c"},
               {"((1,2),(3,4))", "((1,3),(2,4))", "((1,4),(2,3))", "(((1,2),3),4)", "(1,2,3,4)"}, true);
  p1_.Title = "three";
  p2_.Title = "five";
  TProfileComparison comparison(p1_, p2_, dfPartition, true);
  ASSERT_TRUE(comparison.Run(sink_, true));
  // Run exchanges the two pointers because P2 has more active trees. The profiles themselves stay
  // where they are, and the titles in the report follow the pointers.
  EXPECT_EQ(comparison.P1, &p2_);
  EXPECT_EQ(comparison.P2, &p1_);
  // Clusters by label: rows {ab,cd} {ac,bd} {ab,abc}; columns {ab,cd} {ac,bd} {bc,ad} {ab,abd} {}.
  const std::string expected =
      "Comparing all trees in each profile\n"
      "\n"
      "Partition measure\n"
      "\n"
      "P1: five\n"
      "P2: three\n"
      "\n"
      "P1 = columns, P2 = rows\n"
      "\n"
      "             1     2     3     4     5\n"
      "       " +
      kTop + Rule(30) +
      "\n"
      "     1 " +
      kV +
      "     0     4     4     2     2\n"
      "     2 " +
      kV +
      "     4     0     4     4     2\n"
      "     3 " +
      kV +
      "     2     4     4     2     2\n"
      "\n";
  // Row 3 against column 4 shows how a cell comes about: {ab,abc} and {ab,abd} share ab, and abc
  // and abd are left, so the value is 2. Against the bush in column 5, which has no clusters, both
  // of the row's own remain, again 2.
  EXPECT_EQ(sink_.Text(), expected);
  ASSERT_NE(comparison.Histogram, nullptr);
  EXPECT_EQ(comparison.Histogram->N(), 15u);
  // By rows the table holds 1, 1 and 0 zeros, 2, 1 and 3 twos, and 2, 3 and 2 fours, together the
  // 15 cells.
  EXPECT_EQ(comparison.Histogram->Counts(0), 2u);
  EXPECT_EQ(comparison.Histogram->Counts(2), 6u);
  EXPECT_EQ(comparison.Histogram->Counts(4), 7u);
  // Matched again after the exchange: P2's leaf numbers now index P1's (b a d c) table.
  EXPECT_EQ(comparison.Match[1].Leaf, 2);
  EXPECT_EQ(comparison.Match[3].Leaf, 4);
}

TEST_F(ProfileComparisonTest, AllAgainstAllRunsInBlocksOfTenColumnsAndNamesOriginalNumbers) {
  FillLabelled(p1_, {"a", "b", "c", "d"}, std::vector<std::string>(12, "((1,2),(3,4))"), true);
  FillLabelled(p2_, {"a", "b", "c", "d"}, {"((1,2),(3,4))", "((1,3),(2,4))"}, true);
  // Eleven active trees are left against two, so P1 keeps the columns. The heading jumps from 4 to
  // 6, the first block ends at tree 11 because it holds ten active trees and not ten numbers, and
  // tree 12 gets a block of its own.
  p1_.Trees.Deactivate(5);
  (void)Compare(dfPartition, true);
  EXPECT_EQ(error_, 0);
  const std::string expected =
      "Comparing all trees in each profile\n"
      "\n"
      "Partition measure\n"
      "\n"
      "P1: [Untitled]\n"
      "P2: [Untitled]\n"
      "\n"
      "P1 = columns, P2 = rows\n"
      "\n"
      "(Tree numbers are those in original profiles)\n"
      "\n"
      "             1     2     3     4     6     7     8     9    10    11\n"
      "       " +
      kTop + Rule(60) +
      "\n"
      "     1 " +
      kV + Cells(10, "     0") +
      "\n"
      "     2 " +
      kV + Cells(10, "     4") +
      "\n"
      "\n"
      "            12\n"
      "       " +
      kTop + Rule(6) +
      "\n"
      "     1 " +
      kV +
      "     0\n"
      "     2 " +
      kV +
      "     4\n"
      "\n";
  EXPECT_EQ(sink_.Text(), expected);
}

// T1 a bush on 4 leaves, T2 binary: every triplet is resolved in T2 only, so SD = 1 and SJA = -1.
TEST_F(ProfileComparisonTest, RealValuesAreWrittenWithThreeDecimalsUnderTheLegend) {
  FillLabelled(p1_, {"a", "b", "c", "d"}, {"(1,2,3,4)", "(((1,2),3),4)"}, true);
  FillLabelled(p2_, {"a", "b", "c", "d"}, {"(((1,2),3),4)", "(((1,2),3),4)"}, true);
  const std::unique_ptr<THistogram> sd = Compare(dfTriplets | tqSD, false);
  const std::string expected =
      "Comparing pairs of trees from each profile\n"
      "\n"
      "P1: [Untitled]\n"
      "P2: [Untitled]\n"
      "\n"
      "Triplet measures: \n"
      "   SD  (Symmetric Difference)\n"
      "\n"
      "Rows are tens, columns are ones\n"
      "\n"
      "             0     1     2     3     4     5     6     7     8     9\n"
      "       " +
      kTop + Rule(61) +
      "\n"
      "     0 " +
      kV +
      "       1.000 0.000\n"
      "\n";
  EXPECT_EQ(sink_.Text(), expected);
  ASSERT_NE(sd, nullptr);
  EXPECT_EQ(sd->Kind(), THistogram::hkReal);
  // Real values are looked up in thousandths, so 1.000 is found under 1000.
  EXPECT_EQ(sd->Counts(1000), 1u);
  EXPECT_EQ(sd->Counts(0), 1u);

  sink_.Clear();
  const std::unique_ptr<THistogram> sja = Compare(dfTriplets | tqSJA, false);
  EXPECT_NE(sink_.Text().find("     0 " + kV + "        -1.000  0.000\n"), std::string::npos) << sink_.Text();
  // A negative value lies outside the histogram's range.
  ASSERT_NE(sja, nullptr);
  // N counts just the value inside the range, the 0 of the second pair; the -1 of the first is
  // counted as overflow.
  EXPECT_EQ(sja->N(), 1u);
  EXPECT_EQ(sja->Overflow(), 1u);
}

// SJA is -1 where no triplet is resolved in both trees: its cells are one wider than the other
// real values', so that a -1 keeps a blank before it.
TEST_F(ProfileComparisonTest, MinusOneKeepsABlankBeforeIt) {
  FillLabelled(p1_, {"a", "b", "c", "d"}, {"(((1,2),3),4)", "(1,2,3,4)"}, true);
  FillLabelled(p2_, {"a", "b", "c", "d"}, {"(((1,2),3),4)", "(((1,2),3),4)"}, true);
  (void)Compare(dfTriplets | tqSJA, false);
  EXPECT_NE(
      sink_.Text().find("              0      1      2      3      4      5      6      7      8      9\n"
                        "       " +
                        kTop + Rule(71) + "\n     0 " + kV + "         0.000 -1.000\n"),
      std::string::npos)
      << sink_.Text();
  sink_.Clear();
  (void)Compare(dfTriplets | tqSJA, true);
  // With two active trees on each side there is no exchange, and P1 keeps the columns. Its bush is
  // tree 2, so -1.000 stands in the second column of both rows. At 7 characters a cell the rule is
  // 14 long, where the other measures would have 12.
  EXPECT_NE(sink_.Text().find("              1      2\n       " + kTop + Rule(14) + "\n     1 " + kV +
                              "  0.000 -1.000\n     2 " + kV + "  0.000 -1.000\n"),
            std::string::npos)
      << sink_.Text();
}

// --- values ---

// P2 holds the same trees as P1 over the labels a..g, numbered otherwise and with two more leaves
// hung onto them: z, which P2 prunes, and y, which P1 lacks. P1 has an eighth leaf h of its own,
// pruned. Every pair k, k is then identical on the shared leaves.
TEST_F(ProfileComparisonTest, TreesIdenticalOnTheSharedLeavesGiveZeroUnderEveryMeasure) {
  const std::vector<std::string> labels1 = {"a", "b", "c", "d", "e", "f", "g", "h"};
  const std::vector<std::string> labels2 = {"z", "g", "e", "c", "a", "b", "d", "f", "y"};
  // Maps each of P1's leaf numbers to the place of the same label in labels2: a is 1 in P1 and 5
  // in P2, g is 7 and 2. The pruned h has no entry, as P2 lacks it.
  const std::map<int, int> toP2 = {{1, 5}, {2, 6}, {3, 4}, {4, 7}, {5, 3}, {6, 8}, {7, 2}};
  std::vector<std::string> trees1, trees2;
  for (uint32_t seed = 3; seed <= 6; ++seed) {
    // Degree 2 gives binary trees, so that one set of trees can serve all the measures below, the
    // NNI ones included.
    const std::string tree = RandomTreeText(7, seed, 2);
    trees1.push_back("(" + tree + ",8)");
    // The extra leaves are added after the renumbering. Inside it, the 1 of z would be mapped to
    // 5, and the 9 of y has no entry.
    trees2.push_back("((" + Renumbered(tree, toP2) + ",1),9)");
  }
  const std::vector<uint16_t> flags = {
      dfPartition,
      dfTriplets | tqResolvedDifferent,
      dfTriplets | tqSD,
      dfTriplets | tqSJA,
      dfQuartets | tqResolvedDifferent,
      dfQuartets | tqEA,
      dfQuartets | tqDC,
      dfNniDra,
      dfNniDrs,
      dfNniDus,
      dfAgreement,
  };
  for (bool rooted : {true, false}) {
    FillLabelled(p1_, labels1, trees1, rooted);
    FillLabelled(p2_, labels2, trees2, rooted);
    p1_.SetPresentLeaves(TLeafSet{1, 2, 3, 4, 5, 6, 7});
    p2_.SetPresentLeaves(TLeafSet{2, 3, 4, 5, 6, 7, 8, 9});
    for (uint16_t f : flags) {
      SCOPED_TRACE(std::to_string(f) + (rooted ? " rooted" : " unrooted"));
      TProfileComparison comparison(p1_, p2_, f, false);
      comparison.MatchLeaves();
      ASSERT_EQ(comparison.CommonCount, 7);
      for (int k = 1; k <= 4; ++k) {
        // A start value that no measure returns for equal trees, so a call that leaves it
        // untouched fails the check.
        double value = -5;
        ASSERT_TRUE(comparison.PairValue(k, k, value));
        EXPECT_EQ(value, 0) << k;
      }
      sink_.Clear();
      const std::unique_ptr<THistogram> histogram = Compare(f, false);
      ASSERT_NE(histogram, nullptr);
      EXPECT_EQ(histogram->Counts(0), 4u);
    }
  }
}

// Splits (unrooted) or clusters (rooted) of a tree restricted to the labels `shared`, read by
// label off the tree as described: a restricted tree's clusters are the restrictions of the
// original's.
std::set<std::set<std::string>> LabelParts(const std::string& text, const std::vector<std::string>& labels,
                                           const std::set<std::string>& shared, bool rooted) {
  TTree tree;
  EXPECT_TRUE(BuildTree(tree, text));
  std::set<std::set<std::string>> parts;
  // Plays the part that a fixed leaf number cannot play here, since the two trees number their
  // leaves differently. Both trees write a split as the side without this label, so equal splits
  // compare equal. The set of shared labels must not be empty.
  const std::string lowest = *shared.begin();
  const int s = static_cast<int>(shared.size());
  // No node is skipped, as the size limits below sort out the trivial ones. With s shared labels
  // the root gives all s, or none after the unrooted turn, and a leaf gives at most one label, or
  // s - 1 after the turn.
  for (const TNode* v : Preorder(static_cast<const TNode*>(tree.Root))) {
    std::set<std::string> side;
    for (int leaf = v->Cluster.Members.NextMember(1); leaf > 0;
         leaf = v->Cluster.Members.NextMember(leaf + 1)) {
      const std::string& label = labels[static_cast<std::size_t>(leaf - 1)];
      if (shared.count(label) != 0) side.insert(label);
    }
    if (!rooted && side.count(lowest) != 0) {
      std::set<std::string> other;
      std::set_difference(shared.begin(), shared.end(), side.begin(), side.end(),
                          std::inserter(other, other.end()));
      side = other;
    }
    const int size = static_cast<int>(side.size());
    // Different nodes can shrink to the same part: {a,b} and {a,b,x} both become {a,b} when x is
    // not shared. The set keeps it once, as the restricted tree would.
    if (size >= 2 && size <= (rooted ? s - 1 : s - 2)) parts.insert(side);
  }
  return parts;
}

TEST_F(ProfileComparisonTest, PartitionValueIsTheSymmetricDifferenceOnTheSharedLeaves) {
  std::vector<std::string> pool;
  for (char c = 'a'; c <= 'r'; ++c) pool.emplace_back(1, c);
  // A fixed start makes every run draw the same labels, so a failing round can be repeated.
  uint32_t state = 7;
  auto draw = [&](int bound) {
    state = state * 1103515245u + 12345u;
    // The lowest bits are dropped because in a generator that wraps at a power of two they repeat
    // after very few steps.
    return static_cast<int>((state >> 8) % static_cast<uint32_t>(bound));
  };
  auto shuffled = [&]() {
    std::vector<std::string> labels = pool;
    // Walks down from the last place and swaps each with one drawn from those up to and including
    // itself, so a label may also stay where it is.
    for (int i = static_cast<int>(labels.size()) - 1; i > 0; --i)
      std::swap(labels[static_cast<std::size_t>(i)], labels[static_cast<std::size_t>(draw(i + 1))]);
    return labels;
  };
  struct TRooting {
    bool First, Second;
  };
  int compared = 0;
  for (int round = 0; round < 12; ++round) {
    std::vector<std::string> labels1 = shuffled();
    labels1.resize(12);
    std::vector<std::string> labels2 = shuffled();
    labels2.resize(14);
    std::vector<std::string> trees1, trees2;
    for (int k = 0; k < 3; ++k) {
      trees1.push_back(RandomTreeText(12, static_cast<uint32_t>(100 * round + k), 3 + k % 2));
      trees2.push_back(RandomTreeText(14, static_cast<uint32_t>(100 * round + 50 + k), 2 + k));
    }
    // The rounds take turns: both rooted, only the first rooted, neither rooted.
    const TRooting rooting = std::vector<TRooting>{{true, true}, {true, false}, {false, false}}[round % 3];
    FillLabelled(p1_, labels1, trees1, rooting.First);
    FillLabelled(p2_, labels2, trees2, rooting.Second);
    // A pruned leaf in each profile, shared or not.
    TLeafSet active1, active2;
    // Over the 12 rounds the pruned leaf runs from 1 up to 12 in the first profile and from 14
    // down to 3 in the second, so it stays within both leaf ranges.
    active1.FillTo(12);
    active1.Exclude(1 + round % 12);
    active2.FillTo(14);
    active2.Exclude(14 - round);
    p1_.SetPresentLeaves(active1);
    p2_.SetPresentLeaves(active2);

    std::set<std::string> shared;
    for (int i = 1; i <= 12; ++i) {
      const auto at = std::find(labels2.begin(), labels2.end(), labels1[static_cast<std::size_t>(i - 1)]);
      // For a label that P2 lacks this gives 15, one past its leaves. The test below checks for
      // that case before it uses j or reads the label through the iterator.
      const int j = static_cast<int>(at - labels2.begin()) + 1;
      if (active1.Contains(i) && at != labels2.end() && active2.Contains(j)) shared.insert(*at);
    }
    // Drawing 12 and 14 labels out of 18 leaves at least 8 in common, and the two pruned leaves
    // take away at most 2, so at least 6 remain.
    ASSERT_GE(shared.size(), 3u);
    // One unrooted profile is enough for the pair to be compared by splits instead of clusters.
    const bool rooted = rooting.First && rooting.Second;
    TProfileComparison comparison(p1_, p2_, dfPartition, false);
    comparison.MatchLeaves();
    ASSERT_EQ(comparison.CommonCount, shared.size());
    for (int i = 1; i <= 3; ++i) {
      for (int j = 1; j <= 3; ++j) {
        const auto a = LabelParts(trees1[static_cast<std::size_t>(i - 1)], labels1, shared, rooted);
        const auto b = LabelParts(trees2[static_cast<std::size_t>(j - 1)], labels2, shared, rooted);
        int expected = 0;
        for (const auto& part : a) expected += b.count(part) == 0 ? 1 : 0;
        for (const auto& part : b) expected += a.count(part) == 0 ? 1 : 0;
        double value = -1;
        ASSERT_TRUE(comparison.PairValue(i, j, value));
        EXPECT_EQ(value, expected) << "round " << round << " trees " << i << ", " << j;
        // Counts the pairs that really differ, out of 12 rounds of 9 pairs, 108 in all.
        compared += expected > 0 ? 1 : 0;
      }
    }
  }
  EXPECT_GT(compared, 50);  // the trees do differ, so the check has teeth
}

// --- histogram and progress ---

TEST_F(ProfileComparisonTest, HistogramIsMadeOnlyWhenThereIsADistributionToShow) {
  struct TCase {
    bool All;
    int Trees1, Trees2;
    bool Wanted;
    bool Made;
  };
  // One value is no distribution. All against all needs more than one cell, so 2 x 1 is enough,
  // while pairs need two trees on both sides, since 2 x 1 makes a single pair. Where none is
  // wanted, none is made however many values there are.
  const std::vector<TCase> cases = {
      {true, 1, 1, true, false},   {true, 2, 1, true, true},  {true, 1, 2, true, true},
      {false, 2, 1, true, false},  {false, 2, 2, true, true}, {true, 3, 3, false, false},
      {false, 3, 3, false, false},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.Trees1) + " x " + std::to_string(c.Trees2) + (c.All ? " all" : " pairs"));
    FillLabelled(p1_, {"a", "b", "c", "d"},
                 std::vector<std::string>(static_cast<std::size_t>(c.Trees1), "((1,2),(3,4))"), true);
    FillLabelled(p2_, {"a", "b", "c", "d"},
                 std::vector<std::string>(static_cast<std::size_t>(c.Trees2), "((1,3),(2,4))"), true);
    const std::unique_ptr<THistogram> histogram = Compare(dfPartition, c.All, c.Wanted);
    EXPECT_EQ(error_, 0);
    EXPECT_EQ(histogram != nullptr, c.Made);
    if (histogram != nullptr) {
      EXPECT_EQ(histogram->XTitle(), "Partition measure");
      // Each value is 4, as the two descriptions share no cluster, so this one count covers the
      // whole table: the product of the tree numbers, or the two pairs of the 2 x 2 case.
      EXPECT_EQ(histogram->Counts(4), c.All ? static_cast<uint32_t>(c.Trees1 * c.Trees2) : 2u);
    }
  }
}

TEST_F(ProfileComparisonTest, ProgressShowsTheMeasureAndTheMeter) {
  FillLabelled(p1_, {"a", "b", "c", "d"}, std::vector<std::string>(4, "((1,2),(3,4))"), true);
  FillLabelled(p2_, {"a", "b", "c", "d"}, std::vector<std::string>(5, "((1,3),(2,4))"), true);
  TRecordingProgress progress;
  SetCurrentProgress(&progress);
  (void)Compare(dfQuartets | tqResolvedDifferent, false);
  EXPECT_EQ(progress.Text(piMethod), "Quartets");
  // The meter counts pairs here, and the smaller profile sets their number: 4 trees against 5.
  EXPECT_EQ(progress.MeterTotal(), 4);
  EXPECT_EQ(progress.MeterDone(), 4);
  (void)Compare(dfNniDrs, true);
  EXPECT_EQ(progress.Text(piMethod), "NNI");
  // All against all makes 20 comparisons, yet the total is 100, so the meter shows a share of the
  // work and not a number of pairs.
  EXPECT_EQ(progress.MeterTotal(), 100);
  EXPECT_EQ(progress.MeterDone(), 100);
}

TEST_F(ProfileComparisonTest, CancelEndsTheReportAtThePairAndDropsTheHistogram) {
  FillLabelled(p1_, {"a", "b", "c", "d"}, {"((1,2),(3,4))", "((1,3),(2,4))", "(((1,2),3),4)"}, true);
  FillLabelled(p2_, {"d", "c", "b", "a"}, {"((4,3),(2,1))", "((4,2),(3,1))", "(((1,2),3),4)"}, true);
  TRecordingProgress progress;
  SetCurrentProgress(&progress);
  // Updates: the measure, the meter range, the meter at 0 and at tree 1; the press is seen after
  // the value of tree 2.
  progress.CancelAtUpdate(4);
  const std::unique_ptr<THistogram> histogram = Compare(dfPartition, false);
  EXPECT_EQ(histogram, nullptr);
  EXPECT_EQ(error_, kErrUserInterrupt);
  EXPECT_EQ(ErrorInfo().Code, kErrUserInterrupt);
  // The second value is still written and its line ended, but the third cell is missing, and so is
  // the empty line that closes a complete grid.
  const std::string tail = "     0 " + kV + "           0     0\n";
  ASSERT_GE(sink_.Text().size(), tail.size());
  EXPECT_EQ(sink_.Text().substr(sink_.Text().size() - tail.size()), tail);

  // All against all: the row cut short stays a line of its own.
  sink_.Clear();
  ResetErrorInfo();
  TRecordingProgress again;
  SetCurrentProgress(&again);
  again.CancelAtUpdate(3);
  TProfileComparison comparison(p1_, p2_, dfPartition, true);
  EXPECT_FALSE(comparison.Run(sink_, true));
  EXPECT_EQ(comparison.Error, kErrUserInterrupt);
  EXPECT_EQ(comparison.Histogram, nullptr);
  EXPECT_EQ(sink_.Text().back(), '\n');
  // The second row is not begun at all, not even its number.
  EXPECT_EQ(sink_.Text().find("     2 " + kV), std::string::npos);
}

}  // namespace
