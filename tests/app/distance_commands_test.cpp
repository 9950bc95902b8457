/*
 * Runs the commands that measure distances between trees and checks three things: the result
 * handed back, the text written to the display buffer, and what the progress displays showed. Each
 * test builds a document in memory, gives it to a session tied to a recording front end, calls the
 * command and compares a slice of the buffer with literal text. Cancels come from the front end,
 * set to strike at a chosen progress call. The refusal tests also check that no command echo was
 * written.
 */
#include "app/commands/distance_commands.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/commands/front_end.h"
#include "app/commands/session.h"
#include "compare/distance_measure.h"
#include "compare/triplets.h"
#include "files/tree_file.h"
#include "output/display_buffer.h"
#include "output/error_info.h"
#include "output/histogram.h"
#include "output/progress.h"
#include "tests/app/command_fixture.h"
#include "tests/compare/profile_fixture.h"

namespace {

// Fixture for a session that starts empty; a test calls Open before running a command, unless it
// wants to see the command refused for lack of a document.
class DistanceCommandsTest : public TCommandTest {
 protected:
  // A session whose one document holds the trees as its main profile.
  TProfile& Open(int n, const std::vector<std::string>& trees, bool rooted) {
    // The profile is filled while the document is still owned here, because the move into the
    // session gives the ownership away. The reference returned belongs to the session's document
    // and stays usable through the test.
    auto document = std::make_unique<TTreeFile>();
    TProfile* profile = document->AddProfile();
    compare_test::Fill(*profile, n, trees, rooted);
    // No file reader runs here, so the flag that says the profile has trees must be set by hand.
    profile->SetFlags(pfHasTrees, true);
    session_.Add(std::move(document));
    return *session_.CurrentProfile();
  }

  // What the command wrote, from its echo to the time used.
  static std::string Report() {
    // Takes the first echo and the first time line, so it suits tests that run one command. The
    // time itself is cut off because it can differ between runs. When either mark is absent the
    // whole buffer comes back, and a failed comparison then shows what was really written.
    const std::string text = DisplayBuffer().Text();
    const std::size_t start = text.find("\nCOMMAND:");
    const std::size_t end = text.find("\nTime used: ");
    if (start == std::string::npos || end == std::string::npos) return text;
    return text.substr(start, end - start);
  }
  static bool WroteCommand() { return DisplayBuffer().Text().find("COMMAND:") != std::string::npos; }

  TRecordingFrontEnd front_end_;
  // Declared after the front end because it keeps its address: members are destroyed in reverse
  // order, so the session goes first.
  TSession session_{&front_end_};
};

// With default options only the partition metric is reported. The first tree has the groups {1,2}
// and {3,4}, the second {1,3} and {2,4}; none is shared, so the distance is 2 + 2 = 4.
TEST_F(DistanceCommandsTest, CompareTreeWithComparesTheCurrentTreeWithTreeTwo) {
  Open(4, {"((1,2),(3,4))", "((1,3),(2,4))"}, true);
  const TCommandResult result = CompareTreeWith(session_, TCompareTreeOptions{});
  ASSERT_TRUE(result.Ok()) << result.Message;
  EXPECT_EQ(Report(),
            "\nCOMMAND: Trees Compare tree with\n\nComparing tree 1 with tree 2\n\nPartition metric\n\n"
            "   d(1,2) = 4\n\n");
  ASSERT_EQ(front_end_.names, std::vector<std::string>{"CTW_INFO_DIALOG"});
  EXPECT_EQ(front_end_.displays[0]->Text(piStatus), "Successful");
  EXPECT_EQ(front_end_.displays[0]->Text(piMethod), "Partitions");
}

TEST_F(DistanceCommandsTest, CompareTreeWithANamedTree) {
  TProfile& profile = Open(4, {"((1,2),(3,4))", "((1,3),(2,4))", "((1,2),(3,4))"}, false);
  // The current tree comes first in the report and the named one second, hence d(3,1). Trees 3 and
  // 1 are the same, so the distance is 0. Four leaves make a single quartet, resolved alike in
  // both, which puts 1 under Q and s and 0 elsewhere.
  profile.SetCurrentTree(3);
  TCompareTreeOptions options;
  options.With = 1;
  options.Quartets = true;
  ASSERT_TRUE(CompareTreeWith(session_, options).Ok());
  EXPECT_EQ(Report(),
            "\nCOMMAND: Trees Compare tree with\n\nComparing tree 3 with tree 1\n\nPartition metric\n\n"
            "   d(3,1) = 0\n\nQuartets\n\n"
            "       SD    EA    DC   SJA     Q     s     d    r1    r2     u\n"
            "   ------------------------------------------------------------\n"
            "    0.000 0.000 0.000 0.000     1     1     0     0     0     0\n\n");
}

TEST_F(DistanceCommandsTest, CompareTreeWithNoMeasureDoesNothing) {
  Open(4, {"((1,2),(3,4))", "((1,3),(2,4))"}, true);
  TCompareTreeOptions options;
  // Partitions is on by default, so clearing it leaves no measure chosen. The command then
  // succeeds without an echo or a dialog, which is different from being refused.
  options.Partitions = false;
  EXPECT_TRUE(CompareTreeWith(session_, options).Ok());
  EXPECT_FALSE(WroteCommand());
  EXPECT_TRUE(front_end_.names.empty());
}

TEST_F(DistanceCommandsTest, CompareTreeWithRefusesWhatTheDialogRejects) {
  TProfile& profile = Open(4, {"((1,2),(3,4))", "(1,2,3,4)"}, true);
  // Tree 2 is a polytomy; the flag is cleared by hand to match it, since the refusal of the
  // binary-only measures depends on it.
  profile.SetFlags(pfFullyResolved, false);
  struct TCase {
    std::optional<int> With;
    bool Nni;
    bool Agreement;
  };
  // The first three cases fail on the tree number alone. The last two name tree 2, a valid
  // partner, so that only the Nni or Agreement choice can be the cause of the refusal.
  const std::vector<TCase> cases = {
      {1, false, false},                    // the current tree itself
      {3, false, false},                    // no such tree
      {0, false, false}, {2, true, false},  // the trees are not all binary
      {2, false, true},
  };
  for (const TCase& c : cases) {
    TCompareTreeOptions options;
    options.With = c.With;
    options.Nni = c.Nni;
    options.Agreement = c.Agreement;
    const TCommandResult result = CompareTreeWith(session_, options);
    EXPECT_EQ(result.Outcome, TOutcome::Refused) << c.With.value_or(-1) << " " << c.Nni << c.Agreement;
    EXPECT_FALSE(result.Message.empty());
  }
  EXPECT_FALSE(WroteCommand());
  // A session without a document is refused in the same way, even with default options.
  TSession empty;
  EXPECT_EQ(CompareTreeWith(empty, TCompareTreeOptions{}).Outcome, TOutcome::Refused);
}

TEST_F(DistanceCommandsTest, CompareTreeWithReportsACancel) {
  Open(5, {"((1,2),((3,4),5))", "((1,3),((2,4),5))"}, true);
  front_end_.cancelAt = 3;  // status, partitions, then triplets
  TCompareTreeOptions options;
  options.Triplets = true;
  const TCommandResult result = CompareTreeWith(session_, options);
  EXPECT_TRUE(result.UserTerminated());
  // The measure finished before the cancel stays in the report, and the termination line follows
  // it. Each tree has three groups, {1,2}, {3,4}, {3,4,5} against {1,3}, {2,4}, {2,4,5}, with none
  // in common, so the distance is 6.
  EXPECT_EQ(Report(),
            "\nCOMMAND: Trees Compare tree with\n\nComparing tree 1 with tree 2\n\nPartition metric\n\n"
            "   d(1,2) = 6\n\n***User terminated***\n");
  EXPECT_EQ(front_end_.displays[0]->Text(piStatus), "User terminated");
}

TEST_F(DistanceCommandsTest, TreeToTreeDistancesWritesTheTableAndHandsBackTheHistogram) {
  Open(5, {"((1,2),((3,4),5))", "((1,3),((2,4),5))", "(((1,2),3),(4,5))"}, true);
  const TCommandResult result = TreeToTreeDistances(session_, TDistancesOptions{});
  ASSERT_TRUE(result.Ok()) << result.Message;
  ASSERT_EQ(result.Histograms.size(), 1u);
  // Three trees give 3 * 2 / 2 = 3 pairs, and the histogram holds one value for each.
  EXPECT_EQ(result.Histograms[0]->N(), 3u);
  const std::string report = Report();
  // A search by rfind from position 0 can match only at the start, so this tests a prefix. Trees 1
  // and 3 share the group {1,2} out of three each, giving 3 + 3 - 2 = 4; the other two pairs share
  // none and give 6.
  EXPECT_EQ(report.rfind("\nCOMMAND: Trees Tree-to-tree distances\n\nPartition measure\n\n"
                         "  2│   6\n  3│   4  6\n",
                         0),
            0u)
      << report;
  // The histogram's text summary follows the table.
  const std::size_t summary = report.find("Summary statistics");
  ASSERT_NE(summary, std::string::npos) << report;
  EXPECT_NE(report.find("   n:          3\n", summary), std::string::npos) << report;
  ASSERT_EQ(front_end_.names, std::vector<std::string>{"TREE_TO_TREE_INFO_DIALOG"});
  EXPECT_EQ(front_end_.displays[0]->Text(piStatus), "Successful");
  EXPECT_EQ(front_end_.displays[0]->Text(piMethod), "Partition");
}

TEST_F(DistanceCommandsTest, TreeToTreeDistancesOfTwoTreesHasNoHistogram) {
  Open(4, {"((1,2),(3,4))", "((1,3),(2,4))"}, true);
  TDistancesOptions options;
  // Any three leaves are grouped differently by the two trees, so the largest subtree they agree
  // on has two leaves and 4 - 2 = 2 must be pruned. That one pair yields one value, for which no
  // histogram or summary is made.
  options.Choice.Measure = TDistanceMeasure::Agreement;
  const TCommandResult result = TreeToTreeDistances(session_, options);
  ASSERT_TRUE(result.Ok());
  EXPECT_TRUE(result.Histograms.empty());
  EXPECT_EQ(Report().find("Summary statistics"), std::string::npos);
  EXPECT_NE(Report().find("Leaves to prune to get greatest agreement subtree\n\n 2│  2\n"), std::string::npos)
      << Report();
}

TEST_F(DistanceCommandsTest, TreeToTreeDistancesRefusesWhatTheMenuDisables) {
  TProfile& profile = Open(4, {"((1,2),(3,4))", "(1,2,3,4)"}, true);
  profile.SetFlags(pfFullyResolved, false);
  // Both measures need fully resolved trees, so they are refused while the flag is off.
  for (TDistanceMeasure measure : {TDistanceMeasure::Nni, TDistanceMeasure::Agreement}) {
    TDistancesOptions options;
    options.Choice.Measure = measure;
    EXPECT_EQ(TreeToTreeDistances(session_, options).Outcome, TOutcome::Refused) << static_cast<int>(measure);
  }
  // With tree 2 inactive one active tree remains and there is no pair to measure, so even the
  // default measure is refused.
  profile.Trees.Deactivate(2);
  EXPECT_EQ(TreeToTreeDistances(session_, TDistancesOptions{}).Outcome, TOutcome::Refused);
  EXPECT_FALSE(WroteCommand());
}

TEST_F(DistanceCommandsTest, TreeToTreeDistancesReportsACancel) {
  Open(5, {"((1,2),((3,4),5))", "((1,3),((2,4),5))", "(((1,2),3),(4,5))"}, true);
  front_end_.cancelAt = 4;  // status, measure, meter total, then the meter after the first cell
  const TCommandResult result = TreeToTreeDistances(session_, TDistancesOptions{});
  EXPECT_TRUE(result.UserTerminated());
  EXPECT_TRUE(result.Histograms.empty());
  // The cell written before the cancel is kept, the row of tree 3 is never started, and no
  // histogram is made from the partial table.
  EXPECT_EQ(
      Report(),
      "\nCOMMAND: Trees Tree-to-tree distances\n\nPartition measure\n\n  2│   6\n***User terminated***\n");
}

}  // namespace
