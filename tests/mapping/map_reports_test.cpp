/*
 * Exercises two reports on reconciling associate trees with host trees: MapOntoAllTrees, which
 * writes one row per active host tree plus histograms, and PruneEachLeaf, which writes one row per
 * leaf left out. The fixture parses the same small document before each test, and a test then
 * selects current trees or deactivates host trees before calling a report. Reports go to a string
 * sink, so the checks compare exact text, tabs and padding included. The expected counts depend on
 * the tree shapes and on the order of the host trees in that document.
 */
#include "mapping/map_reports.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "files/tree_file.h"
#include "output/error_info.h"
#include "output/histogram.h"
#include "output/progress.h"
#include "output/text_sink.h"
#include "profile/profile.h"
#include "tests/mapping/mapping_fixture.h"
#include "tests/test_support.h"

namespace {

using mapping_test::ReadDocument;

// Two blocks over hosts h1..h4 and three host trees, the third a polytomy.
//   lice  (a1,(a2,a3)), a1 on h1, a2 on h3, a3 on h4: h2 has no associate.
//   mites ((m1,m2),(m3,m4)), one mite on each host.
constexpr const char* kTwoBlocks = R"(#NEXUS
BEGIN TAXA;
  DIMENSIONS NTAX=4;
  TAXLABELS h1 h2 h3 h4;
ENDBLOCK;
BEGIN DISTRIBUTION;
  TITLE = lice;
  NTAX = 3;
  RANGE a1 : h1, a2 : h3, a3 : h4;
  TREE one = (a1,(a2,a3));
ENDBLOCK;
BEGIN DISTRIBUTION;
  TITLE = mites;
  NTAX = 4;
  RANGE m1 : h1, m2 : h2, m3 : h3, m4 : h4;
  TREE one = ((m1,m2),(m3,m4));
  TREE two = (m1,m2,m3,m4);
ENDBLOCK;
BEGIN TREES;
  TREE same = ((h1,h2),(h3,h4));
  TREE crossed = ((h1,h3),(h2,h4));
  TREE star = (h1,h2,h3,h4);
ENDBLOCK;
)";

// Holds the parsed document and the histograms that MapAll fills, so a test can inspect both the
// returned text and the histogram pointers after one call.
class MapReports : public ::testing::Test {
 protected:
  void SetUp() override {
    // The reset comes before parsing and again in TearDown because tests touch process-wide state,
    // such as the current progress object and the error info.
    ResetGlobals();
    ReadDocument(document_, kTwoBlocks);
  }
  void TearDown() override { ResetGlobals(); }

  // Block numbers start at 1: 1 is lice, 2 is mites. A mismatch with expectOk is recorded without
  // stopping, so the text written before a cancelled run ended is still returned for checking.
  std::string MapAll(bool allBlocks, int block, TMapOptions options, bool expectOk = true) {
    TStringSink sink;
    const std::vector<const TProfile*> blocks{document_.Profile(1), document_.Profile(2)};
    const bool ok = MapOntoAllTrees(sink, *document_.Main(), blocks, *document_.Profile(block), allBlocks,
                                    options, histograms_);
    EXPECT_EQ(ok, expectOk);
    return sink.Text();
  }

  TTreeFile document_;
  TMapHistograms histograms_;
};

TEST_F(MapReports, MapsTheCurrentBlockOntoEveryActiveHostTree) {
  // lice on ((h1,h2),(h3,h4)): no duplication, h2 unknown. On ((h1,h3),(h2,h4)) and on the star
  // resolved as (((h1,h2),h3),h4), (a2,a3) maps to the root, which the root of lice duplicates.
  EXPECT_EQ(
      MapAll(false, 1, TMapOptions{}),
      "\n"
      "Reconciling tree 1 from block lice with all active trees in the TREES block\n"
      "   Absence is treated as missing data\n"
      "   Widespread associates mapped\n"
      "\n"
      "\tTree\tDupl.\tAdded\tLosses\n"
      "\n"
      "\t    1\t   0\t   0\t   0\n"
      "\t    2\t   1\t   3\t   3\n"
      "\t    3\t   1\t   3\t   3 *\n"
      "\n"
      "* = tree has been arbitrarily resolved\n"
      "\n"
      "Frequency distribution of leaves added\n"
      "\n" +
          [&] {
            TStringSink s;
            THistogram h;
            // These are the three values of the Added column above, one per host tree. Building
            // the expected text with THistogram itself ties this test to the data and not to the
            // histogram's layout.
            for (int v : {0, 3, 3}) h.Add(v);
            h.Report(s);
            return s.Text();
          }() +
          "\n"
          "Frequency distribution of losses\n"
          "\n" +
          [&] {
            TStringSink s;
            THistogram h;
            // The Losses column happens to hold the same values. On tree 2 without h2, the
            // duplication gives two copies of ((h1,h3),h4): the copy with a1 lacks h3 and h4, the
            // other lacks h1, so 3 leaves are added by 3 losses.
            for (int v : {0, 3, 3}) h.Add(v);
            h.Report(s);
            return s.Text();
          }());
  // Fatal checks, because the next step dereferences the pointer.
  ASSERT_NE(histograms_.LeavesAdded, nullptr);
  ASSERT_NE(histograms_.Losses, nullptr);
  EXPECT_EQ(histograms_.Losses->N(), 3u);
}

TEST_F(MapReports, SumsTheCountsOfAllBlocksAndMarksResolvedTrees) {
  // Selects the polytomy of mites, so that the report has an associate tree to mark with an
  // asterisk.
  document_.Profile(2)->SetCurrentTree(2);
  const std::string text = MapAll(true, 1, TMapOptions{false, true});
  EXPECT_NE(text.find("Reconciling(s) for all DISTRIBUTION blocks with all active trees in the TREES block\n"
                      "   Tree    1 from block lice\n"
                      "   Tree*   2 from block mites\n"
                      "   * = tree has been arbitrarily resolved\n"
                      "   Absence is treated as primitively absent\n"),
            std::string::npos)
      << text;
  // The mites' star resolves to (((m1,m2),m3),m4), which fits none of the host trees exactly.
  TTreeFile alone;
  // A second parse of the same text gives the single-block runs a document that the combined run
  // has not used. It needs the same current tree for mites, or the sums would not match.
  ReadDocument(alone, kTwoBlocks);
  alone.Profile(2)->SetCurrentTree(2);
  TStringSink lice, mites;
  TMapHistograms unused;
  const std::vector<const TProfile*> none;
  ASSERT_TRUE(
      MapOntoAllTrees(lice, *alone.Main(), none, *alone.Profile(1), false, TMapOptions{false, true}, unused));
  ASSERT_TRUE(MapOntoAllTrees(mites, *alone.Main(), none, *alone.Profile(2), false, TMapOptions{false, true},
                              unused));
  // Each row of the sum is the sum of the rows of the two blocks.
  auto rows = [](const std::string& report) {
    std::vector<std::vector<int>> result;
    std::size_t at = 0;
    // Only the tree column has a tab followed by four spaces: a one-digit count is padded with
    // three. This holds while tree numbers and counts stay below 10. The sscanf test then drops
    // any match not followed by four integers.
    while ((at = report.find("\t    ", at)) != std::string::npos) {
      int tree = 0, d = 0, a = 0, l = 0;
      if (std::sscanf(report.c_str() + at, "\t%d\t%d\t%d\t%d", &tree, &d, &a, &l) == 4)
        result.push_back({tree, d, a, l});
      // Steps past the tab and four spaces, so the next search cannot find the same row again.
      at += 5;
    }
    return result;
  };
  const auto sum = rows(text), first = rows(lice.Text()), second = rows(mites.Text());
  // The sizes are checked first because the loop below indexes all three tables by row.
  ASSERT_EQ(sum.size(), 3u);
  ASSERT_EQ(first.size(), 3u);
  ASSERT_EQ(second.size(), 3u);
  for (std::size_t k = 0; k < 3; ++k) {
    // Starts at column 1, since column 0 is the tree number, which is not summed.
    for (std::size_t c = 1; c < 4; ++c) EXPECT_EQ(sum[k][c], first[k][c] + second[k][c]) << k << " " << c;
  }
}

TEST_F(MapReports, OneActiveHostTreeMakesNoHistograms) {
  // Leaves only tree 1 active. Its row is still written, but a single value gives no distribution,
  // so both pointers stay null.
  document_.Main()->Trees.Deactivate(2);
  document_.Main()->Trees.Deactivate(3);
  const std::string text = MapAll(false, 1, TMapOptions{});
  EXPECT_EQ(histograms_.LeavesAdded, nullptr);
  EXPECT_EQ(histograms_.Losses, nullptr);
  EXPECT_EQ(text.find("Frequency distribution"), std::string::npos);
  EXPECT_NE(text.find("\t    1\t   0\t   0\t   0\n"), std::string::npos);
  EXPECT_EQ(text.find("\t    2\t"), std::string::npos);
}

TEST_F(MapReports, EqualLossesOnEveryTreeStillGiveADistribution) {
  // Leaves trees 2 and 3, which both cost lice 3 losses. The histogram must cope with a range of
  // zero width and count 3 twice.
  document_.Main()->Trees.Deactivate(1);
  const std::string text = MapAll(false, 1, TMapOptions{});
  ASSERT_NE(histograms_.Losses, nullptr);
  EXPECT_EQ(histograms_.Losses->N(), 2u);
  EXPECT_EQ(histograms_.Losses->Counts(3), 2u);
  EXPECT_NE(text.find("Frequency distribution of losses"), std::string::npos);
}

// A cancelled run returns false and sets the error code, yet keeps the rows already written: tree
// 1 is in the text, tree 2 is not.
TEST_F(MapReports, CancellingStopsTheTableAndDropsTheHistograms) {
  TRecordingProgress progress;
  SetCurrentProgress(&progress);
  progress.CancelAtUpdate(2);  // the meter's total, then tree 1 done
  const std::string text = MapAll(false, 1, TMapOptions{}, false);
  EXPECT_EQ(ErrorInfo().Code, kErrUserInterrupt);
  EXPECT_EQ(histograms_.LeavesAdded, nullptr);
  EXPECT_EQ(histograms_.Losses, nullptr);
  EXPECT_NE(text.find("\t    1\t"), std::string::npos);
  EXPECT_EQ(text.find("\t    2\t"), std::string::npos);
  // The total is the number of active host trees, announced before the first one is mapped.
  EXPECT_EQ(progress.MeterTotal(), 3);
}

TEST_F(MapReports, PruningEachLeafTabulatesTheCountsWithoutIt) {
  // mites ((m1,m2),(m3,m4)) on ((h1,h3),(h2,h4)).
  document_.Main()->SetCurrentTree(2);
  TStringSink sink;
  // Without m1, (m3,m4) maps to the host root, as does the root of the mites, hence 1 duplication
  // and two copies of the host tree with 8 leaves. Three are real and 5 added. The copy with m2
  // loses (h1,h3) and h4, the other h1 and h2: 4 losses. By symmetry each leaf gives the same row.
  ASSERT_TRUE(PruneEachLeaf(sink, *document_.Profile(2), *document_.Main(), TMapOptions{false, true}));
  EXPECT_EQ(sink.Text(),
            "\n"
            "Reconciling tree 1 from block mites with tree 2 from the TREES block\n"
            "\n"
            "   Absence is treated as primitively absent\n"
            "   Widespread associates mapped\n"
            "\n"
            "Statistics for reconciled tree after pruning each leaf\n"
            "\tLeaf\tLabel           \tDups.\tAdded\tLosses\tLeaves\n"
            "\t  1\tm1              \t   1\t   5\t   4\t   8\n"
            "\t  2\tm2              \t   1\t   5\t   4\t   8\n"
            "\t  3\tm3              \t   1\t   5\t   4\t   8\n"
            "\t  4\tm4              \t   1\t   5\t   4\t   8\n");
}

TEST_F(MapReports, PruningTheOnlyAssociateOfAHostFollowsTheAbsenceOption) {
  // Without m1, h1 carries nothing: missing information adds nothing, primitive absence a loss.
  TStringSink missing, absent;
  // The current host tree is ((h1,h2),(h3,h4)), which (m2,(m3,m4)) fits without duplication.
  // Treating h1 as missing leaves 3 leaves; treating it as absent adds h1 back as a lost leaf,
  // making 4.
  ASSERT_TRUE(PruneEachLeaf(missing, *document_.Profile(2), *document_.Main(), TMapOptions{true, true}));
  ASSERT_TRUE(PruneEachLeaf(absent, *document_.Profile(2), *document_.Main(), TMapOptions{false, true}));
  EXPECT_NE(missing.Text().find("\t  1\tm1              \t   0\t   0\t   0\t   3\n"), std::string::npos)
      << missing.Text();
  EXPECT_NE(absent.Text().find("\t  1\tm1              \t   0\t   1\t   1\t   4\n"), std::string::npos)
      << absent.Text();
}

TEST_F(MapReports, ResolvedHostTreeIsAnnouncedBeforeTheTable) {
  // Selects the star, which must be resolved before mapping. The notice directly precedes the
  // table title, with no blank line between them.
  document_.Main()->SetCurrentTree(3);
  TStringSink sink;
  ASSERT_TRUE(PruneEachLeaf(sink, *document_.Profile(2), *document_.Main(), TMapOptions{}));
  EXPECT_NE(sink.Text().find("\n\"Host\" tree arbitrarily resolved\nStatistics for reconciled tree"),
            std::string::npos)
      << sink.Text();
}

TEST_F(MapReports, PruningNeedsFourHostsCarryingAssociates) {
  TStringSink sink;
  // Lice occupy only h1, h3 and h4. Too few hosts is not an error: the call succeeds and writes
  // nothing, not even a heading.
  ASSERT_TRUE(PruneEachLeaf(sink, *document_.Profile(1), *document_.Main(), TMapOptions{}));
  EXPECT_EQ(sink.Text(), "");
}

}  // namespace
