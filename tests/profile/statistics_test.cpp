/*
 * Checks the tree table and topology histogram that Statistics writes, and the way
 * RemoveDuplicates deactivates repeated trees. Each test fills the fixture's profile from bracket
 * texts, runs one of the two functions and compares the sink's text, the returned value, the
 * active trees and ErrorInfo(). Rooting, pruned leaves and inactive trees are varied because they
 * decide which trees count as equal or fully resolved. Topology gives an independent answer,
 * worked out from the bracket text alone, against which the duplicates among random trees are
 * compared.
 */
#include "profile/statistics.h"

#include <gtest/gtest.h>

#include <bitset>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "../core/tree_builder.h"
#include "core/tree_numbering.h"
#include "output/error_info.h"
#include "output/histogram.h"
#include "output/progress.h"
#include "output/text_sink.h"
#include "profile/profile.h"
#include "tests/test_support.h"

namespace {

using tree_test::BuildTree;
using tree_test::RandomTreeText;

// A profile over `leaves` leaves holding the trees (leaf numbers as in "((1,2),3)"), every tree
// active, its full resolution checked.
void Fill(TProfile& profile, int leaves, const std::vector<std::string>& trees, bool rooted = true) {
  // Init lets a test call Fill again on the same profile with other trees or another rooting, as
  // several tests below do.
  profile.Init();
  for (int i = 1; i <= leaves; ++i)
    ASSERT_EQ(profile.Labels.AddLabel(JoinText("L", std::to_string(i)), i), 0);
  profile.Labels.SetHasLabels();
  profile.LeafCount = static_cast<int16_t>(leaves);
  profile.Selection.Init(leaves);
  TTree tree;
  for (const std::string& text : trees) {
    ASSERT_TRUE(BuildTree(tree, text)) << text;
    ASSERT_TRUE(profile.Trees.Add(tree)) << text;
  }
  // The cast is sound for the largest profile used here: 16384 trees are below the 32767 an
  // int16_t can hold.
  profile.StoredTreeCount = static_cast<int16_t>(profile.TreeCount());
  // The rooting has to be set before CheckTrees, since it decides the outcome: a root of three
  // children counts as resolved in an unrooted tree but as a polytomy in a rooted one.
  profile.SetRooting(rooted ? rsRooted : rsUnrooted);
  ASSERT_TRUE(profile.CheckTrees(true, false, TLeafSet()));
}

// (((1,2),3),...,n)
std::string Caterpillar(int n) {
  // Each pass wraps the text so far: "1", then "(1,2)", then "((1,2),3)". For n = 1 the loop does
  // not run and the text is the single leaf.
  std::string text = "1";
  for (int i = 2; i <= n; ++i) text = "(" + text + "," + std::to_string(i) + ")";
  return text;
}

std::vector<int> ActiveTrees(const TProfile& profile) {
  std::vector<int> active;
  for (int i = 1; i <= profile.TreeCount(); ++i) {
    if (profile.Trees.IsActive(i)) active.push_back(i);
  }
  return active;
}

// The lines of a text, without their line ends.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t from = 0;
  // Only text closed by a line end becomes a line; a remainder after the last one is dropped. An
  // empty line yields an empty string, so the tests can check blank lines by their index.
  for (std::size_t at = text.find('\n'); at != std::string::npos; at = text.find('\n', from)) {
    lines.push_back(text.substr(from, at - from));
    from = at + 1;
  }
  return lines;
}

// Clusters of a tree description, read independently of TTree: each internal node's leaf set.
using TBits = std::bitset<101>;
// Reads one node starting at pos and returns the set of leaves below it. pos is shared through the
// whole recursion and ends just behind the node. Inner nodes are added to clusters after their
// children, and single leaves are returned but never added. For "((1,2),3)" the clusters are {1,2}
// and then {1,2,3}. The text must be well formed, because nothing here stops at a missing bracket.
TBits ReadClusters(std::string_view text, std::size_t& pos, std::vector<TBits>& clusters) {
  TBits set;
  if (text[pos] != '(') {
    int leaf = 0;
    while (pos < text.size() && std::isdigit(static_cast<unsigned char>(text[pos])))
      leaf = leaf * 10 + (text[pos++] - '0');
    set.set(static_cast<std::size_t>(leaf));
    return set;
  }
  ++pos;
  while (true) {
    set |= ReadClusters(text, pos, clusters);
    // The step consumes either the comma, after which the next child is read, or the closing
    // bracket that ends this node.
    if (text[pos++] == ')') break;
  }
  clusters.push_back(set);
  return set;
}

// What identifies a tree's topology: its clusters (rooted) or its non-trivial splits, each named
// by the side without leaf 1 (unrooted).
std::set<std::string> Topology(std::string_view text, int n, bool rooted) {
  std::vector<TBits> clusters;
  std::size_t pos = 0;
  ReadClusters(text, pos, clusters);
  TBits all;
  for (int i = 1; i <= n; ++i) all.set(static_cast<std::size_t>(i));
  std::set<std::string> parts;
  for (TBits c : clusters) {
    if (!rooted) {
      // Taking the side without leaf 1 gives both sides of a split the same name. In ((1,2),(3,4))
      // the cluster {1,2} turns into {3,4}, which the other child yields as well, so the set holds
      // one split.
      if (c.test(1)) c = all & ~c;
      // A split needs two leaves on each side to tell trees apart. The root's cluster holds every
      // leaf, so its complement is empty and is dropped here too.
      if (c.count() < 2 || c.count() > static_cast<std::size_t>(n - 2)) continue;
    }
    parts.insert(c.to_string());
  }
  return parts;
}

class StatisticsTest : public ::testing::Test {
 protected:
  // The globals are reset on both sides of a test because ErrorInfo() and the current progress
  // display are not members of the fixture. Some tests register a display that is a local variable
  // and is gone once the test body ends.
  void SetUp() override { ResetGlobals(); }
  void TearDown() override { ResetGlobals(); }
  TProfile profile;
  TStringSink sink;
};

// Rooted, four leaves:
//   tree 1  ((1,2),(3,4))   balanced: topology 2
//   tree 2  (((1,2),3),4)   caterpillar: topology 1
//   tree 3  ((1,2),3,4)     a root of three children: 3 resolutions
// Sourdis numbers by hand: tree 1 digits 2, 2 (leaf 3 above the cherry, leaf 4 beside 3) = 2·5 + 2
// = 12; tree 2 digits 2, 4 (leaf 4 above the node of 1, 2, 3) = 2·5 + 4 = 14.
TEST_F(StatisticsTest, PolytomousProfileShowsEveryColumnAndDashesForTheUnresolvedTree) {
  Fill(profile, 4, {"((1,2),(3,4))", "(((1,2),3),4)", "((1,2),3,4)"});
  ASSERT_FALSE(profile.HasAll(pfFullyResolved));
  std::unique_ptr<THistogram> histogram = Statistics(profile, sink);
  ASSERT_NE(histogram, nullptr);
  EXPECT_EQ(ErrorInfo().Code, 0);

  // The expected summary comes from a histogram fed with the two topology numbers in the table, so
  // this test fixes which values are counted and not how Report lays them out. The unresolved tree
  // contributes no value.
  THistogram expected;
  expected.Add(2);
  expected.Add(1);
  TStringSink summary;
  expected.Report(summary);
  EXPECT_EQ(sink.Text(),
            "Tree information:\n"
            "   Trees in memory = 3\n"
            "   Leaves = 4\n"
            "   Trees are rooted\n"
            "\n"
            "      \t Internal\t             Sourdis\t Topology\n"
            "  Tree\t    nodes\t              number\t   number         Resolutions\n"
            "\n"
            "     1\t        3\t                  12\t        2                   1\n"
            "     2\t        3\t                  14\t        1                   1\n"
            "     3\t        2\t                   -\t        -                   3\n"
            "\n"
            "\n"
            "Frequency distribution of topologies\n"
            "\n" +
                summary.Text());
  EXPECT_EQ(histogram->N(), 2u);
  EXPECT_EQ(histogram->Counts(1), 1u);
  EXPECT_EQ(histogram->Counts(2), 1u);
}

TEST_F(StatisticsTest, InformationNamesInactiveTreesPrunedLeavesAndTheRooting) {
  // Without leaf 5, both active trees reduce to ((1,2),(3,4)). Of the three trees two are then
  // active, and of the five leaves four remain.
  Fill(profile, 5, {"((1,2),(3,(4,5)))", "(((1,2),5),(3,4))", "(1,(2,(3,(4,5))))"}, false);
  profile.Trees.Deactivate(3);
  profile.SetPresentLeaves(TLeafSet{1, 2, 3, 4});
  std::unique_ptr<THistogram> histogram = Statistics(profile, sink);
  const std::vector<std::string> lines = Lines(sink.Text());
  ASSERT_GE(lines.size(), 8u);
  EXPECT_EQ(lines[0], "Tree information:");
  EXPECT_EQ(lines[1], "   Trees in memory = 3");
  EXPECT_EQ(lines[2], "   Trees currently active = 2");
  EXPECT_EQ(lines[3], "   Leaves = 4");
  EXPECT_EQ(lines[4], "   1 leaves have been pruned");
  EXPECT_EQ(lines[5], "   Trees are unrooted");
  EXPECT_EQ(lines[6], "   Trees are all binary (fully resolved)");
  EXPECT_EQ(lines[7], "");
  // Both pruned trees are the one unrooted shape of four leaves.
  ASSERT_NE(histogram, nullptr);
  EXPECT_EQ(histogram->Counts(1), 2u);
}

struct TColumnCase {
  int leaves;
  bool rooted;
  bool polytomy;
  const char* header1;
  const char* header2;
};

TEST_F(StatisticsTest, ColumnsAppearBelowTheirLeafLimits) {
  // The cases sit on either side of each limit. Rooted trees have a topology number at 15 leaves
  // but not at 16, and a Sourdis number at 17 but not at 18; unrooted ones have a topology number
  // at 19 but not at 20. A polytomy adds the internal node column in all three of its cases, but
  // the resolutions only in the one with 17 leaves.
  const TColumnCase cases[] = {
      {15, true, false, "      \t             Sourdis\t Topology", "  Tree\t              number\t   number"},
      {16, true, false, "      \t             Sourdis", "  Tree\t              number"},
      {17, true, false, "      \t             Sourdis", "  Tree\t              number"},
      {18, true, false, "      ", "  Tree"},
      {19, false, false, "      \t Topology", "  Tree\t   number"},
      {19, true, false, "      ", "  Tree"},
      {20, false, false, "      ", "  Tree"},
      {17, true, true, "      \t Internal\t             Sourdis",
       "  Tree\t    nodes\t              number         Resolutions"},
      {18, true, true, "      \t Internal", "  Tree\t    nodes"},
      {19, false, true, "      \t Internal\t Topology", "  Tree\t    nodes\t   number"},
  };
  for (const TColumnCase& c : cases) {
    std::string second = Caterpillar(c.leaves);
    // A root of four children: a polytomy rooted and unrooted alike.
    if (c.polytomy)
      second = JoinText("(", Caterpillar(c.leaves - 3), ",", std::to_string(c.leaves - 2), ",",
                        std::to_string(c.leaves - 1), ",", std::to_string(c.leaves), ")");
    Fill(profile, c.leaves, {Caterpillar(c.leaves), second}, c.rooted);
    sink.Clear();
    Statistics(profile, sink);
    const std::vector<std::string> lines = Lines(sink.Text());
    // The information block is the title, the tree count, the leaf count, the rooting and a blank
    // line, so the header is at index 5. When all trees are binary one more line says so and moves
    // it to 6.
    const std::size_t header = c.polytomy ? 5 : 6;  // after the information block
    ASSERT_GT(lines.size(), header + 4) << c.leaves;
    EXPECT_EQ(lines[header], c.header1) << c.leaves << (c.rooted ? " rooted" : " unrooted");
    EXPECT_EQ(lines[header + 1], c.header2) << c.leaves << (c.rooted ? " rooted" : " unrooted");
    EXPECT_EQ(lines[header + 2], "");
    // Every row has one cell a column.
    const std::string& row = lines[header + 3];
    EXPECT_EQ(row.substr(0, 6), "     1");
    // The cells are padded to the width of their headings, so a row with a missing or extra cell
    // would differ in length from the heading line.
    EXPECT_EQ(row.size(), lines[header + 1].size()) << row;
  }
}

TEST_F(StatisticsTest, RowsHoldTheTreesOwnNumbers) {
  // Unrooted, six leaves: three cherries around a vertex (topology 1) and the central edge
  // splitting 3|3 (topology 2).
  const std::vector<std::string> trees = {"((1,2),((3,4),(5,6)))", "(((1,2),3),((4,5),6))",
                                          "((1,5),((3,4),(2,6)))"};
  Fill(profile, 6, trees, false);
  std::unique_ptr<THistogram> histogram = Statistics(profile, sink);
  const std::vector<std::string> lines = Lines(sink.Text());
  ASSERT_GE(lines.size(), 12u);
  for (int i = 1; i <= 3; ++i) {
    TTree tree;
    ASSERT_TRUE(profile.GetTree(i, tree, true));
    // The Sourdis number is computed from the tree the profile returns, whereas the topology
    // numbers are written out by hand. Rows start at index 9, after six information lines, two
    // heading lines and a blank one, hence 8 + i.
    const int64_t sourdis = SourdisNumber(tree);
    EXPECT_EQ(lines[static_cast<std::size_t>(8 + i)],
              IntText(i, 6) + "\t" + IntText(sourdis, 20) + "\t" + IntText(i == 2 ? 2 : 1, 9))
        << trees[static_cast<std::size_t>(i - 1)];
  }
  ASSERT_NE(histogram, nullptr);
  EXPECT_EQ(histogram->Counts(1), 2u);
  EXPECT_EQ(histogram->Counts(2), 1u);
}

// One unrooted binary tree of five leaves written three ways, two of them with a root of three
// children: every row has the tree's Sourdis and topology numbers.
TEST_F(StatisticsTest, UnrootedTreesWrittenWithARootOfThreeChildrenAreFullyResolved) {
  Fill(profile, 5, {"(1,2,(3,(4,5)))", "((1,2),3,(4,5))", "((1,2),(3,(4,5)))"}, false);
  ASSERT_TRUE(profile.HasAll(pfFullyResolved));
  TTree tree;
  // Tree 3 is the only one written with a root of two children, so its number serves as the
  // reference for all three rows. All three texts have the splits 12|345 and 45|123.
  ASSERT_TRUE(profile.GetTree(3, tree, true));
  const int64_t sourdis = SourdisNumber(tree);
  ASSERT_GT(sourdis, 0);
  std::unique_ptr<THistogram> histogram = Statistics(profile, sink);
  const std::vector<std::string> lines = Lines(sink.Text());
  ASSERT_GE(lines.size(), 12u);
  EXPECT_EQ(lines[4], "   Trees are all binary (fully resolved)");
  EXPECT_EQ(lines[6], "      \t             Sourdis\t Topology");
  for (int i = 1; i <= 3; ++i) {
    EXPECT_EQ(lines[static_cast<std::size_t>(8 + i)],
              IntText(i, 6) + "\t" + IntText(sourdis, 20) + "\t" + IntText(1, 9));
  }
  ASSERT_NE(histogram, nullptr);
  EXPECT_EQ(histogram->Counts(1), 3u);

  // Rooted, the first two have a root of three children.
  Fill(profile, 5, {"(1,2,(3,(4,5)))", "((1,2),3,(4,5))", "((1,2),(3,(4,5)))"}, true);
  EXPECT_FALSE(profile.HasAll(pfFullyResolved));
}

TEST_F(StatisticsTest, OneActiveTreeGivesNoHistogram) {
  Fill(profile, 4, {"((1,2),(3,4))", "(((1,2),3),4)"});
  profile.Trees.Deactivate(2);
  // A null histogram is not an error by itself: the error code stays 0 and the table is still
  // written. With a single tree there is no distribution to show.
  EXPECT_EQ(Statistics(profile, sink), nullptr);
  EXPECT_EQ(ErrorInfo().Code, 0);
  EXPECT_EQ(sink.Text().find("Frequency"), std::string::npos);
  const std::vector<std::string> lines = Lines(sink.Text());
  ASSERT_GE(lines.size(), 2u);
  EXPECT_EQ(lines[lines.size() - 2], "     1\t                  12\t        2");
  EXPECT_EQ(lines.back(), "");
}

TEST_F(StatisticsTest, OneResolvedTreeAmongPolytomiesGivesNoHistogram) {
  Fill(profile, 4, {"((1,2),(3,4))", "(1,2,3,4)"});
  EXPECT_EQ(Statistics(profile, sink), nullptr);
  EXPECT_EQ(ErrorInfo().Code, 0);
  EXPECT_EQ(sink.Text().find("Frequency"), std::string::npos);
  // The star of four leaves has one internal node, and 3 · 5 = 15 rooted binary trees resolve it.
  // Only tree 1 has a topology number, which is again too few for a histogram.
  EXPECT_NE(sink.Text().find("     2\t        1\t                   -\t        -                  15\n"),
            std::string::npos);
}

TEST_F(StatisticsTest, CancelStopsAfterTheTreeWithCode99) {
  Fill(profile, 4, {"((1,2),(3,4))", "(((1,2),3),4)", "((1,2),3,4)"});
  TRecordingProgress display;
  SetCurrentProgress(&display);
  // The cancel comes with the second update, yet row 2 is still written in full. That gives five
  // information lines, three heading lines and two rows, ten in all, and neither row 3 nor the
  // blank line that closes a finished table.
  display.CancelAtUpdate(2);
  EXPECT_EQ(Statistics(profile, sink), nullptr);
  EXPECT_EQ(ErrorInfo().Code, kErrUserInterrupt);
  EXPECT_EQ(display.Number(piTreeNumber), 2);
  const std::vector<std::string> lines = Lines(sink.Text());
  ASSERT_EQ(lines.size(), 10u);  // information, header, rows 1 and 2, no closing blank line
  EXPECT_EQ(lines.back().substr(0, 7), "     2\t");
}

TEST_F(StatisticsTest, ProgressShowsEachActiveTree) {
  Fill(profile, 4, {"((1,2),(3,4))", "(((1,2),3),4)", "((1,2),3,4)"});
  profile.Trees.Deactivate(3);
  TRecordingProgress display;
  SetCurrentProgress(&display);
  Statistics(profile, sink);
  EXPECT_EQ(display.Number(piTreeNumber), 2);
  // Updates are counted per active tree: with tree 3 inactive there are two, not three.
  EXPECT_EQ(display.Updates(), 2);
}

struct TDuplicateCase {
  bool rooted;
  std::vector<int> active;
};

TEST_F(StatisticsTest, DuplicatesAreRemovedKeepingTheFirstOfEachShape) {
  // All four-leaf trees but the last have the split 12|34; the last is 13|24.
  const std::vector<std::string> trees = {"((1,2),(3,4))", "((4,3),(2,1))", "(((1,2),3),4)",
                                          "((1,2),(3,4))", "(1,(2,(3,4)))", "((1,3),(2,4))"};
  // Rooted, tree 2 is tree 1 with its branches swapped and tree 4 repeats it, so two go. Unrooted,
  // trees 2 to 5 all share the split of tree 1, so four go and only 1 and 6 stay.
  const TDuplicateCase cases[] = {{true, {1, 3, 5, 6}}, {false, {1, 6}}};
  for (const TDuplicateCase& c : cases) {
    Fill(profile, 4, trees, c.rooted);
    sink.Clear();
    const int removed = RemoveDuplicates(profile, sink);
    EXPECT_EQ(removed, 6 - static_cast<int>(c.active.size()));
    EXPECT_EQ(ActiveTrees(profile), c.active) << (c.rooted ? "rooted" : "unrooted");
    EXPECT_EQ(sink.Text(),
              JoinText("\n", std::to_string(removed), " trees were duplicates of other trees.\n"));
  }
}

// An unrooted tree's root of three children is a vertex like any other: ((1,2),3,4) and
// ((1,2),(3,4)) are one unrooted tree, (1,(2,3,4)) (the star) another.
TEST_F(StatisticsTest, UnrootedRootsOfThreeChildrenKeepTheirSplits) {
  Fill(profile, 4, {"((1,2),3,4)", "(1,(2,3,4))", "((1,2),(3,4))", "(3,(1,2),4)", "(1,2,3,4)"}, false);
  // Trees 3 and 4 have the split 12|34 of tree 1, and tree 5 is the star that tree 2 also
  // describes once its root is ignored, which makes three duplicates.
  EXPECT_EQ(RemoveDuplicates(profile, sink), 3);
  EXPECT_EQ(ActiveTrees(profile), (std::vector<int>{1, 2}));
}

TEST_F(StatisticsTest, TreesDifferingOnlyInAPrunedLeafAreDuplicates) {
  Fill(profile, 5, {"((1,2),(3,(4,5)))", "(((1,2),5),(3,4))"});
  EXPECT_EQ(RemoveDuplicates(profile, sink), 0);
  // With leaf 5 gone both trees are ((1,2),(3,4)). The first call must have left both active, or
  // there would be nothing left to find here.
  profile.SetPresentLeaves(TLeafSet{1, 2, 3, 4});
  EXPECT_EQ(RemoveDuplicates(profile, sink), 1);
  EXPECT_EQ(ActiveTrees(profile), (std::vector<int>{1}));
}

TEST_F(StatisticsTest, InactiveTreesNeitherCompareNorChange) {
  Fill(profile, 4, {"((1,2),(3,4))", "((1,2),(3,4))", "((1,2),(3,4))"});
  // If the inactive tree 1 counted as the first of its shape, trees 2 and 3 would both be removed.
  // It is neither compared nor switched on again, so tree 2 is the one that stays.
  profile.Trees.Deactivate(1);
  EXPECT_EQ(RemoveDuplicates(profile, sink), 1);
  EXPECT_EQ(ActiveTrees(profile), (std::vector<int>{2}));
}

TEST_F(StatisticsTest, FullResolutionIsJudgedOnTheTreesThatStay) {
  Fill(profile, 4, {"((1,2),(3,4))", "((1,2),3,4)", "((1,2),3,4)"});
  ASSERT_FALSE(profile.HasAll(pfFullyResolved));
  EXPECT_EQ(RemoveDuplicates(profile, sink), 1);
  EXPECT_FALSE(profile.HasAll(pfFullyResolved));

  // Nothing is removed this time, but the flag is still worked out anew: with tree 2 inactive,
  // only the binary tree 1 is left and the flag becomes true.
  profile.Trees.Deactivate(2);
  EXPECT_EQ(RemoveDuplicates(profile, sink), 0);
  EXPECT_TRUE(profile.HasAll(pfFullyResolved));

  // Unrooted, a root of three children with every other node of two is resolved.
  Fill(profile, 5, {"((1,2),3,(4,5))", "(1,2,(3,(4,5)))", "((1,2),(3,4),5)"}, false);
  // Clearing the flag by hand shows that RemoveDuplicates sets it again. The first two trees share
  // the splits 12|345 and 45|123, while the third has 34|125 and stays.
  profile.SetFlags(pfFullyResolved, false);
  EXPECT_EQ(RemoveDuplicates(profile, sink), 1);
  EXPECT_TRUE(profile.HasAll(pfFullyResolved));
}

TEST_F(StatisticsTest, CancelKeepsTheDuplicatesFoundAndWritesNothing) {
  Fill(profile, 4, {"((1,2),(3,4))", "((1,2),(3,4))", "((1,2),(3,4))", "((1,2),3,4)"});
  // The flag is set although tree 4 has a polytomy. It is still set at the end, which shows that a
  // cancelled run skips the new judgement of the resolution.
  profile.SetFlags(pfFullyResolved, true);
  TRecordingProgress display;
  SetCurrentProgress(&display);
  display.CancelAtUpdate(2);
  EXPECT_EQ(RemoveDuplicates(profile, sink), 1);
  EXPECT_EQ(ErrorInfo().Code, kErrUserInterrupt);
  // Tree 2 was found before the cancel and stays inactive; tree 3 is the same tree but was not
  // reached, so it remains active.
  EXPECT_EQ(ActiveTrees(profile), (std::vector<int>{1, 3, 4}));
  EXPECT_EQ(sink.Text(), "");
  EXPECT_TRUE(profile.HasAll(pfFullyResolved));
}

// Against a brute-force comparison of cluster and split sets over many random five-leaf trees,
// binary and not.
TEST_F(StatisticsTest, DuplicatesMatchABruteForceComparison) {
  // Five labelled leaves allow only 236 different rooted topologies and 26 unrooted ones, so 300
  // trees are certain to contain duplicates in both passes.
  std::vector<std::string> trees;
  for (uint32_t seed = 1; seed <= 300; ++seed)
    trees.push_back(RandomTreeText(5, seed, seed % 3 == 0 ? 3 : 2));
  for (bool rooted : {true, false}) {
    Fill(profile, 5, trees, rooted);
    std::set<std::set<std::string>> seen;
    std::vector<int> expected;
    for (std::size_t i = 0; i < trees.size(); ++i) {
      // insert reports true only the first time a topology turns up, and that tree is the one
      // expected to stay. The index is raised by one because the profile numbers its trees from 1.
      if (seen.insert(Topology(trees[i], 5, rooted)).second) expected.push_back(static_cast<int>(i + 1));
    }
    EXPECT_EQ(RemoveDuplicates(profile, sink), static_cast<int>(trees.size() - expected.size()));
    EXPECT_EQ(ActiveTrees(profile), expected) << (rooted ? "rooted" : "unrooted");
  }
}

// The largest profile: 16 384 trees of 100 leaves, fifty distinct trees over and over.
TEST_F(StatisticsTest, DuplicatesInAFullProfileOfLargeTrees) {
  std::vector<std::string> distinct;
  for (uint32_t seed = 1; seed <= 50; ++seed) distinct.push_back(RandomTreeText(100, seed, 2));
  std::vector<std::string> trees;
  for (int i = 0; i < TTreeList::kMaxTrees; ++i) trees.push_back(distinct[static_cast<std::size_t>(i) % 50]);
  Fill(profile, 100, trees);
  EXPECT_EQ(RemoveDuplicates(profile, sink), TTreeList::kMaxTrees - 50);
  // The texts repeat in the same order every fifty trees, so the first of each kind are trees 1 to
  // 50 and the last one still active is number 50.
  EXPECT_EQ(ActiveTrees(profile).back(), 50);
  EXPECT_TRUE(profile.HasAll(pfFullyResolved));

  profile.Trees.ActivateAll();
  sink.Clear();
  // A hundred leaves are beyond the limits of both number columns, so there are no topology
  // numbers to count and no histogram, without any error.
  EXPECT_EQ(Statistics(profile, sink), nullptr);
  EXPECT_EQ(ErrorInfo().Code, 0);
  const std::vector<std::string> lines = Lines(sink.Text());
  // Six information lines, three heading lines and the closing blank line make the ten besides the
  // rows. Each row holds nothing but the tree number, six characters wide.
  ASSERT_EQ(lines.size(), 10u + TTreeList::kMaxTrees);
  EXPECT_EQ(lines[9 + TTreeList::kMaxTrees - 1], " 16384");
}

}  // namespace
