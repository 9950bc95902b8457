/*
 * Exercises ComputeConsensus on one document with three five-leaf trees. A methods mask is turned
 * into dialog options, the command runs on a session, and the tests check the returned consensus
 * trees, the display text, the progress dialog, the shared error info and files on disk. The
 * expected report comes from calling RunConsensus directly on a copy of the trees, so the command
 * is checked for what it adds around that run. Files go to a folder that the fixture makes anew
 * for each test.
 */
#include "app/commands/consensus_commands.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/commands/front_end.h"
#include "app/commands/session.h"
#include "compare/consensus_run.h"
#include "files/nexus_reader.h"
#include "files/tree_file.h"
#include "output/display_buffer.h"
#include "output/error_info.h"
#include "output/progress.h"
#include "output/text_sink.h"
#include "profile/profile.h"
#include "tests/app/command_fixture.h"
#include "tests/compare/profile_fixture.h"

namespace {

namespace fs = std::filesystem;

// ((a,b),(c,(d,e))), ((a,b),((c,d),e)), (((a,b),c),(d,e)).
const std::vector<std::string> kTrees = {"((1,2),(3,(4,5)))", "((1,2),((3,4),5))", "(((1,2),3),(4,5))"};

// The leaf count is fixed at 5 to suit kTrees. An empty list still gives the document a profile,
// only one without trees, which the refusal test relies on.
std::unique_ptr<TTreeFile> Document(const std::vector<std::string>& trees) {
  auto document = std::make_unique<TTreeFile>();
  TProfile* profile = document->AddProfile();
  if (profile != nullptr) compare_test::Fill(*profile, 5, trees, true);
  return document;
}

// The folder name holds the process id and the test name, so tests running at the same time in
// separate processes do not delete one another's files.
class ConsensusCommandTest : public TCommandTest {
 protected:
  ConsensusCommandTest() : TCommandTest("2026-12-22 09:30:00") {}

  void SetUp() override {
    TCommandTest::SetUp();
    folder_ =
        fs::path(::testing::TempDir()) / ("trevisk_consensus_command_" + std::to_string(::getpid()) + "_" +
                                          ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Process ids are reused, so a folder left by a run that ended early could have the same name;
    // an old file in it would upset the checks on what exists.
    fs::remove_all(folder_);
    fs::create_directories(folder_);
  }
  void TearDown() override {
    // Undone in the reverse order of SetUp: the folder goes first, the base fixture last.
    fs::remove_all(folder_);
    TCommandTest::TearDown();
  }

  // The run's own report over a copy of the trees, without a command around it.
  static std::string RunReport(unsigned methods) {
    TProfile profile;
    compare_test::Fill(profile, 5, kTrees, true);
    TStringSink sink;
    // EXPECT and not ASSERT, because a function that returns a value cannot use the bare return
    // inside ASSERT. On failure the text gathered so far is still returned.
    EXPECT_TRUE(RunConsensus(profile, methods, "", sink));
    return sink.Text();
  }

  fs::path folder_;
};

// The dialog's check boxes for a methods mask.
TConsensusOptions Chosen(unsigned methods, std::string fileName = "") {
  TConsensusOptions options;
  options.Strict = (methods & cmStrict) != 0;
  options.MajorityRule = (methods & cmMajorityRule) != 0;
  options.SemiStrict = (methods & cmSemiStrict) != 0;
  options.Nelson = (methods & cmNelson) != 0;
  options.Adams = (methods & cmAdams) != 0;
  options.FileName = std::move(fileName);
  return options;
}

TEST_F(ConsensusCommandTest, RunsUnderItsProgressDialogAndWritesTheRunsReport) {
  TLoggingFrontEnd frontEnd;
  TSession session(&frontEnd);
  session.Add(Document(kTrees));
  // Three bits set, so three trees are expected back, in the order in which the methods run.
  const unsigned methods = cmStrict | cmMajorityRule | cmNelson;
  const TCommandResult result = ComputeConsensus(session, Chosen(methods));
  ASSERT_TRUE(result.Ok()) << result.Message;
  ASSERT_EQ(result.ConsensusTrees.size(), 3u) << "strict, majority rule and Nelson, in that order";
  for (const auto& tree : result.ConsensusTrees) EXPECT_EQ(tree->LeafCount, 5);
  EXPECT_EQ(frontEnd.names, std::vector<std::string>{"CONSENSUS_INFO_DIALOG"});
  EXPECT_EQ(frontEnd.closed, 1);
  const TLoggingProgress& display = *frontEnd.displays.front();
  ASSERT_FALSE(display.shown.empty());
  EXPECT_EQ(display.shown.front(), std::make_pair(static_cast<int>(piStatus), std::string("Consensus")));
  EXPECT_EQ(display.Text(piStatus), "Successful");
  // The method field is overwritten as the run moves on, so at the end it shows the last method,
  // Nelson.
  EXPECT_EQ(display.Text(piMethod), "Nelson");
  // The elapsed time is read from the display buffer instead of being written out; apart from that
  // closing line, the command's text must equal the report of the bare run.
  EXPECT_EQ(Written(), RunReport(methods) + "\nTime used: " + DisplayBuffer().ElapsedText() + "\n\n");
  EXPECT_EQ(ErrorInfo().Code, 0);
}

TEST_F(ConsensusCommandTest, SavesTheTreesToTheChosenFile) {
  TSession session;
  session.Add(Document(kTrees));
  const fs::path file = folder_ / "consensus.nex";
  ASSERT_TRUE(ComputeConsensus(session, Chosen(cmStrict | cmAdams, file.string())).Ok());
  TTreeFile document;
  // The saved file is read back into an empty document. Success is judged by the shared error
  // info, which must be checked before the tree count means anything; strict and Adams give 2
  // trees.
  ReadFile(document, file.string());
  ASSERT_EQ(ErrorInfo().Code, 0) << ErrorMessage();
  EXPECT_EQ(document.Main()->TreeCount(), 2);
}

TEST_F(ConsensusCommandTest, AnEmptyMaskDoesNothing) {
  TLoggingFrontEnd frontEnd;
  TSession session(&frontEnd);
  session.Add(Document(kTrees));
  // A file name is given on purpose: with no method chosen the command reports success, yet opens
  // no dialog, writes no text and creates no file.
  const TCommandResult result = ComputeConsensus(session, Chosen(0, (folder_ / "x.nex").string()));
  EXPECT_TRUE(result.Ok());
  EXPECT_TRUE(frontEnd.names.empty());
  EXPECT_EQ(Written(), "");
  EXPECT_FALSE(fs::exists(folder_ / "x.nex"));
}

TEST_F(ConsensusCommandTest, RefusesWithoutADocumentOrWithoutAnActiveTree) {
  TSession session;
  EXPECT_EQ(ComputeConsensus(session, Chosen(cmStrict)).Outcome, TOutcome::Refused);
  // Now there is a document, but its profile has no trees, so the second refusal has a different
  // cause from the first.
  session.Add(Document({}));
  EXPECT_EQ(ComputeConsensus(session, Chosen(cmStrict)).Outcome, TOutcome::Refused);
  EXPECT_EQ(Written(), "");
}

TEST_F(ConsensusCommandTest, CancellingEndsWithUserTerminated) {
  // Built with an argument, this front end cancels during the run.
  TLoggingFrontEnd frontEnd(3);
  TSession session(&frontEnd);
  session.Add(Document(kTrees));
  const TCommandResult result = ComputeConsensus(session, Chosen(cmMajorityRule));
  EXPECT_TRUE(result.UserTerminated());
  EXPECT_EQ(frontEnd.displays.front()->Text(piStatus), "User terminated");
  EXPECT_NE(Written().find("\n***User terminated***\n"), std::string::npos) << Written();
  // A cancelled run must not leave any consensus tree in the display text.
  EXPECT_EQ(Written().find("TREE "), std::string::npos);
  EXPECT_EQ(ErrorInfo().Code, 0) << "the command left its error behind";
}

TEST_F(ConsensusCommandTest, AFileThatCannotBeWrittenFailsWithItsMessage) {
  TSession session;
  session.Add(Document(kTrees));
  const TCommandResult result =
      ComputeConsensus(session, Chosen(cmStrict, (folder_ / "missing" / "consensus.nex").string()));
  EXPECT_EQ(result.Outcome, TOutcome::Failed);
  EXPECT_EQ(result.Code, kErrDiskWrite);
  // The message must follow the command heading directly, so a file that cannot be written is
  // reported ahead of any consensus output.
  EXPECT_NE(Written().find("COMMAND: Trees Consensus\n\n" + result.Message + "\n"), std::string::npos)
      << Written();
}

}  // namespace
