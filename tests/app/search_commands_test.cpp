/*
 * Searches for the host trees that fit the DISTRIBUTION blocks best and checks the report, the
 * trees that replace the TREES block, the notes and the questions put to the user. Each test opens
 * a file in a temporary copy of the examples, runs HeuristicSearch and reads figures back out of
 * the display buffer. The main test does not rely on the search's own value: it maps every tree
 * found again with the mapper and compares the sums. Other tests cover files without host trees,
 * refusals, cancelling and an agreement given beforehand.
 */
#include "app/commands/search_commands.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "app/commands/file_commands.h"
#include "app/commands/front_end.h"
#include "app/commands/session.h"
#include "files/tree_file.h"
#include "mapping/host_search.h"
#include "mapping/map_trees.h"
#include "output/display_buffer.h"
#include "output/error_info.h"
#include "output/progress.h"
#include "profile/profile.h"
#include "tests/app/command_fixture.h"
#include "tests/app/example_folder.h"
#include "tests/core/tree_builder.h"

namespace {

// The number after `label` in the last line that starts with it; -1 when there is none.
int ReportedNumber(const std::string& text, const std::string& label) {
  // The line break in front ties the label to the start of a line, and the search from the end
  // picks the latest report when the buffer holds several. Adding 1 skips that break: for "\n
  // Trees found = 3" the 17 characters of the label follow it, and stoi reads the 3 and stops at
  // the next non-digit. A label with no number after it makes stoi throw.
  const std::size_t at = text.rfind("\n" + label);
  if (at == std::string::npos) return -1;
  return std::stoi(text.substr(at + 1 + label.size()));
}

std::set<std::string> TreesOf(const TProfile& profile) {
  // A set makes the comparison independent of the order in which trees are stored; equal trees
  // collapse into one entry. Trees are numbered from 1.
  std::set<std::string> trees;
  for (int i = 1; i <= profile.TreeCount(); ++i) {
    TTree tree;
    EXPECT_TRUE(profile.GetTree(i, tree, false));
    trees.insert(tree_test::CanonicalText(tree));
  }
  return trees;
}

// Leaves added over every DISTRIBUTION block of the document for one host tree, mapped block by
// block with the mapper alone.
int LeavesAddedOverAllBlocks(const TTreeFile& document, TTree& host) {
  TLeafSet hosts;
  hosts.FillTo(document.Main()->LeafCount);
  // The mapper works with numbered internal nodes, so the host is numbered once, before the loop.
  // This changes the caller's tree, which is why it is not passed as const.
  host.NumberInternalNodes();
  int total = 0;
  // Blocks start at 1; the main profile with the host trees is reached through Main instead.
  for (int b = 1; b <= document.LastProfile; ++b) {
    const TProfile& block = *document.Profile(b);
    TTree associate;
    EXPECT_TRUE(block.GetTree(block.CurrentTree, associate, true));
    // Resolving comes before numbering because it can add internal nodes, and those need numbers
    // too. It works on a local copy, so the tree in the block keeps its polytomies.
    associate.Resolve();
    associate.NumberInternalNodes();
    TTreeMapper mapper;
    mapper.SetAssociate(associate, block, hosts,
                        TMapOptions{document.AbsenceIsMissing, document.MapWidespread});
    // A block that reaches fewer than three hosts cannot be reconciled and adds nothing to the
    // sum.
    if (mapper.UsableHosts() <= 2) continue;
    TReconcileStats stats;
    mapper.Map(host, stats);
    total += stats.LeavesAdded;
  }
  return total;
}

// Fixture that gives each test its own copy of the examples as current folder, so files written by
// a test do not reach the next. Sessions are made in the tests, because the front end differs
// between them.
class SearchCommandTest : public TCommandTest {
 protected:
  void SetUp() override {
    TCommandTest::SetUp();
    // Made here and not as a plain member, so that it comes after the base class has been set up.
    examples_ = std::make_unique<TExampleFolder>("trevisk_search_");
  }
  void TearDown() override {
    // Undoes SetUp in reverse: the former current folder is restored and the copy deleted before
    // the base class cleans up.
    examples_.reset();
    TCommandTest::TearDown();
  }

  std::unique_ptr<TExampleFolder> examples_;
};

TEST_F(SearchCommandTest, GophersAndTheirLiceAndMites) {
  TRecordingFrontEnd frontEnd;
  TSession session(&frontEnd);
  ASSERT_TRUE(OpenFile(session, {"gophers.nex"}).Ok());
  // Opening a file writes to the buffer as well. Its text so far is kept so that its length can be
  // cut off, leaving just the search's report.
  const std::string before = DisplayBuffer().Text();
  const TCommandResult result = HeuristicSearch(session, TSearchOptions{});
  ASSERT_TRUE(result.Ok()) << result.Message;
  const std::string report = DisplayBuffer().Text().substr(before.size());
  EXPECT_EQ(report.rfind("\nCOMMAND Trees Heuristic search\n\n"
                         "\nSearching for optimal tree(s) for all DISTRIBUTION blocks:\n"
                         "   Tree    1 from block lice\n"
                         "   Tree    1 from block BLOCK 2\n"
                         "   * = tree has been arbitrarily resolved\n\n"
                         "\nHeuristic search settings:\n"
                         "   Absence is treated as missing data\n"
                         "   Widespread associates mapped\n"
                         "   Nearest neigbor interchange (NNI) branch swapping performed\n",
                         0),
            0u)
      << report;
  EXPECT_NE(report.find("   Criterion minimised = number of leaves added\n"), std::string::npos);
  EXPECT_NE(report.find("\nTime used: "), std::string::npos);

  const TTreeFile& document = *session.ActiveDocument();
  const TProfile& host = *document.Main();
  // ReportedNumber gives -1 for a missing line; the assertion below stops the test then, before
  // the count is used.
  const int found = ReportedNumber(report, "   Trees found = ");
  const int best = ReportedNumber(report, "   Minimal value = ");
  ASSERT_GE(found, 1);
  // The trees found take the place of the two host trees the file came with.
  EXPECT_EQ(host.TreeCount(), found);
  // Each tree found is a rooted binary tree over the six gophers with the value reported.
  for (int i = 1; i <= host.TreeCount(); ++i) {
    TTree tree;
    ASSERT_TRUE(host.GetTree(i, tree, false));
    EXPECT_EQ(tree.LeafCount, 6);
    EXPECT_TRUE(tree.IsBinary());
    // Recomputes the value from the tree itself, summed over both blocks because the search fitted
    // all of them.
    EXPECT_EQ(LeavesAddedOverAllBlocks(document, tree), best) << tree_test::TreeText(tree);
  }
  EXPECT_EQ(
      host.Notes.rfind(">Heuristic search settings:\n\n>  Trees fitted to all DISTRIBUTION blocks\n", 0), 0u);
  EXPECT_TRUE(document.HasAll(dfWriteNexus));
  // The file already had a TREES block, so the list keeps its three entries.
  EXPECT_EQ(BlockList(document), (std::vector<std::string>{"Trees", "lice", "BLOCK 2"}));

  EXPECT_EQ(frontEnd.names.back(), "TREE_SEARCH_DIALOG");
  EXPECT_EQ(frontEnd.displays.back()->Text(piStatus), "Successful");
  EXPECT_EQ(frontEnd.displays.back()->Text(piSearchMethod), "NNI");
  // No progress display may stay registered once the command has returned.
  EXPECT_EQ(CurrentProgress(), nullptr);
  EXPECT_EQ(ErrorInfo().Code, 0);
}

TEST_F(SearchCommandTest, TheBlockListGainsTreesAndKeepsTheBlockSelected) {
  // This file has no TREES block, so the search must create one. The second block has only two
  // leaves, but v lives on both b and c, which brings it to the three hosts a mapping needs.
  std::ofstream("no_trees.nex")
      << "#NEXUS\nBEGIN TAXA;\nDIMENSIONS NTAX=4;\nTAXLABELS a b c d;\nEND;\n"
         "BEGIN DISTRIBUTION;\nTITLE = first;\nNTAX=4;\nRANGE w : a, x : b, y : c, z : d;\n"
         "TREE t = ((w,y),(x,z));\nEND;\n"
         "BEGIN DISTRIBUTION;\nTITLE = second;\nNTAX=2;\nRANGE u : a, v : b c;\n"
         "TREE s = (u,v);\nEND;\n";
  TSession session;
  ASSERT_TRUE(OpenFile(session, {"no_trees.nex"}).Ok());
  ASSERT_TRUE(session.SelectBlock("second").Ok());
  TTreeFile& document = *session.ActiveDocument();
  EXPECT_EQ(BlockList(document), (std::vector<std::string>{"first", "second"}));
  TSearchOptions options;
  options.AllBlocks = false;
  options.Swapping = TSwapping::Spr;
  ASSERT_TRUE(HeuristicSearch(session, options).Ok());
  EXPECT_EQ(BlockList(document), (std::vector<std::string>{"Trees", "first", "second"}));
  // Trees moves to the front of the list, so second goes from position 2 to 3 there, while its
  // number in the document stays 2 and it remains the current block.
  EXPECT_EQ(session.CurrentProfile(), document.Profile(2));
  EXPECT_NE(DisplayBuffer().Text().find("Searching for optimal tree(s) for tree 1 from block second\n"),
            std::string::npos);
  EXPECT_NE(document.Main()->Notes.find(">  Trees fitted to block second\n"), std::string::npos);
  EXPECT_NE(DisplayBuffer().Text().find("   Subtree pruning and regrafting (SPR) performed\n"),
            std::string::npos);
}

TEST_F(SearchCommandTest, TheFirstBlockIsTheOnlyBlockWhateverIsCurrent) {
  std::ofstream("one_block.nex") << "#NEXUS\nBEGIN TAXA;\nDIMENSIONS NTAX=3;\nTAXLABELS a b c;\nEND;\n"
                                    "BEGIN DISTRIBUTION;\nNTAX=3;\nRANGE x : a, y : b, z : c;\n"
                                    "TREE t = ((x,y),z);\nEND;\n"
                                    "BEGIN TREES;\nTREE h = (a,(b,c));\nEND;\n";
  TSession session;
  ASSERT_TRUE(OpenFile(session, {"one_block.nex"}).Ok());
  // The TREES block is current, yet the search runs: with a single DISTRIBUTION block there is no
  // doubt which one is meant, and the report names it as BLOCK 1.
  ASSERT_TRUE(session.SelectBlock("Trees").Ok());
  TSearchOptions options;
  options.Criterion = TSearchCriterion::Duplications;
  ASSERT_TRUE(HeuristicSearch(session, options).Ok());
  EXPECT_NE(DisplayBuffer().Text().find("Searching for optimal tree(s) for tree 1 from block BLOCK 1\n"),
            std::string::npos)
      << DisplayBuffer().Text();
  // ((a,b),c) maps the associates without a duplication; it is the only such tree.
  EXPECT_EQ(TreesOf(*session.ActiveDocument()->Main()), std::set<std::string>{"((1,2),3)"});
  EXPECT_NE(DisplayBuffer().Text().find("   Minimal value = 0\n"), std::string::npos);
}

TEST_F(SearchCommandTest, CommandsThatCannotRunAreRefusedWithoutAWord) {
  TSession session;
  // First refusal: the session has no document. The next ones are a document without DISTRIBUTION
  // blocks, and a request for the current block alone while TREES is selected.
  EXPECT_EQ(HeuristicSearch(session, TSearchOptions{}).Outcome, TOutcome::Refused);
  ASSERT_TRUE(OpenFile(session, {"primates.nex"}).Ok());
  const std::string before = DisplayBuffer().Text();
  const TCommandResult noBlock = HeuristicSearch(session, TSearchOptions{});
  EXPECT_EQ(noBlock.Outcome, TOutcome::Refused);
  EXPECT_NE(noBlock.Message.find("no DISTRIBUTION block"), std::string::npos) << noBlock.Message;

  ASSERT_TRUE(OpenFile(session, {"gophers.nex"}).Ok());
  TSearchOptions currentOnly;
  // With two DISTRIBUTION blocks in the file, a search limited to the current one has nothing to
  // work on when TREES is current.
  currentOnly.AllBlocks = false;
  ASSERT_TRUE(session.SelectBlock("Trees").Ok());
  const TCommandResult treesBlock = HeuristicSearch(session, currentOnly);
  EXPECT_EQ(treesBlock.Outcome, TOutcome::Refused);
  EXPECT_NE(treesBlock.Message.find("TREES block"), std::string::npos) << treesBlock.Message;
  const std::string afterOpen = DisplayBuffer().Text();
  EXPECT_EQ(afterOpen.find("COMMAND Trees Heuristic search"), std::string::npos);
  // The refused search must leave the two trees read from the file in place.
  EXPECT_EQ(session.ActiveDocument()->Main()->TreeCount(), 2);
}

TEST_F(SearchCommandTest, ACancelledSearchReportsItAndKeepsTheTreesWhenAsked) {
  // Runs the same interrupted search twice, with the user first keeping and then discarding the
  // trees found so far.
  for (bool keep : {true, false}) {
    SCOPED_TRACE(keep);
    // The number given here is what makes the front end cancel the search while it runs.
    TRecordingFrontEnd frontEnd(40);
    TSession session(&frontEnd);
    ASSERT_TRUE(OpenFile(session, {"gophers.nex"}).Ok());
    // Taken before the search, to compare with the profile when the user discards the result.
    const std::set<std::string> oldTrees = TreesOf(*session.ActiveDocument()->Main());
    TSearchOptions options;
    options.Swapping = TSwapping::Spr;
    frontEnd.answers[TQuestion::KeepInterruptedSearch] = keep;
    const TCommandResult result = HeuristicSearch(session, options);
    // The order matters: leave to replace the TREES block is asked before the search, and whether
    // to keep the trees once it has been interrupted.
    EXPECT_EQ(frontEnd.questions,
              (std::vector<TQuestion>{TQuestion::ReplaceTreesBlock, TQuestion::KeepInterruptedSearch}));
    EXPECT_TRUE(result.UserTerminated());
    const std::string text = DisplayBuffer().Text();
    // Searches from the end, so that the second pass cannot match a report left by the first. The
    // positions that follow then fix the order: the interruption, the settings, the termination
    // line.
    const std::size_t interrupted = text.rfind("\n***Search interrupted***\n(");
    ASSERT_NE(interrupted, std::string::npos);
    const std::size_t settings = text.find("\nHeuristic search settings:\n", interrupted);
    ASSERT_NE(settings, std::string::npos);
    EXPECT_NE(text.find("\n***User terminated***\n", settings), std::string::npos);
    EXPECT_EQ(frontEnd.displays.back()->Text(piStatus), "User terminated");
    const TProfile& host = *session.ActiveDocument()->Main();
    if (keep) {
      EXPECT_EQ(host.TreeCount(), ReportedNumber(text, "   Trees found = "));
      EXPECT_NE(host.Notes.find(">  Search was interupted with "), std::string::npos);
    } else {
      // Discarding restores nothing less than the old set of trees and leaves the document
      // unmarked for writing.
      EXPECT_EQ(TreesOf(host), oldTrees);
      EXPECT_FALSE(session.ActiveDocument()->HasAll(dfWriteNexus));
    }
    EXPECT_EQ(ErrorInfo().Code, 0);
    // The cancel request is shared by the whole program; left set, it would carry over into the
    // next pass.
    SetCancelRequested(false);
  }
}

TEST_F(SearchCommandTest, AReplacementAgreedBeforehandIsNotAskedAgain) {
  TRecordingFrontEnd frontEnd;
  TSession session(&frontEnd);
  ASSERT_TRUE(OpenFile(session, {"gophers.nex"}).Ok());
  TSearchOptions options;
  // The file has a TREES block, for which the search would otherwise ask before replacing it. The
  // list of questions stays empty because this one is answered in advance and the other arises
  // only after an interruption.
  options.ReplaceAgreed = true;
  const TCommandResult result = HeuristicSearch(session, options);
  ASSERT_TRUE(result.Ok()) << result.Message;
  EXPECT_TRUE(frontEnd.questions.empty());
  EXPECT_NE(Written().find("\nCOMMAND Trees Heuristic search\n"), std::string::npos);
}

}  // namespace
