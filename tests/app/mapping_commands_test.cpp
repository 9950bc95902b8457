/*
 * Checks the commands that fit the tree of a DISTRIBUTION block to host trees: reconciling with
 * one tree, mapping onto all of them, pruning each associate leaf in turn, and the options that
 * govern the mapping. Documents are read straight into the session, from the examples or from
 * text, after which a block is selected and a command run. Tests then search the display buffer
 * for parts of the report. A command that cannot start is refused and writes nothing, while one
 * that fails after starting leaves its message in the report.
 */
#include "app/commands/mapping_commands.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "app/commands/front_end.h"
#include "app/commands/session.h"
#include "files/nexus_reader.h"
#include "files/tree_file.h"
#include "output/display_buffer.h"
#include "output/error_info.h"
#include "output/histogram.h"
#include "output/progress.h"
#include "output/text_sink.h"
#include "tests/app/command_fixture.h"

namespace {

// Fixture whose helpers add documents without running an open command, so an echo found in the
// buffer comes from the command under test.
class MappingCommands : public TCommandTest {
 protected:
  // Opens a file of the examples folder, its main profile current.
  void Open(const std::string& name) {
    auto document = std::make_unique<TTreeFile>();
    ReadFile(*document, std::string(TREVISK_EXAMPLES) + "/" + name);
    // A failed assertion leaves this helper before the document is added, but does not stop the
    // test that called it.
    ASSERT_EQ(ErrorInfo().Code, 0) << ErrorMessage();
    session_.Add(std::move(document));
  }
  void OpenText(std::string_view text) {
    auto document = std::make_unique<TTreeFile>();
    // The last argument serves as the file name, since the text comes from no file.
    ReadNexusText(*document, text, "text.nex");
    ASSERT_EQ(ErrorInfo().Code, 0) << ErrorMessage();
    session_.Add(std::move(document));
  }
  static std::string Output() { return DisplayBuffer().Text(); }

  TRecordingFrontEnd front_end_;
  // Keeps the address of the front end, so it must be declared after it and be destroyed first.
  TSession session_{&front_end_};
};

TEST_F(MappingCommands, ReconcilesTheCurrentBlockWithTheCurrentHostTree) {
  Open("gophers.nex");
  ASSERT_TRUE(session_.SelectBlock("lice").Ok());
  const TCommandResult result = ReconcileWithTree(session_);
  ASSERT_TRUE(result.Ok()) << result.Message;
  const std::string text = Output();
  EXPECT_NE(text.find("\nCOMMAND: Trees Reconcile with tree\n\n"), std::string::npos);
  EXPECT_NE(text.find("Reconciling tree 1 from block lice with tree 1 from the TREES block"),
            std::string::npos);
  // The figures hang together: the lice tree has 5 leaves, and 5 + 13 added = 18 in total.
  EXPECT_NE(text.find("   Duplications = 2\n   Total leaves = 18\n   Leaves added = 13\n   Losses = 8\n"),
            std::string::npos)
      << text;
  EXPECT_NE(text.find("   Geomydoecus b   \t->\t 9\t\t\t-\n"), std::string::npos);
  // The drawing of the reconciled tree is part of the report, before the time used; the tree is
  // handed back for its window.
  const auto drawing = text.find("Reconciled tree\n\nSymbols\n");
  ASSERT_NE(drawing, std::string::npos) << text;
  EXPECT_LT(drawing, text.find("Time used: "));
  // The time line must be the very end of the buffer, so nothing, the drawing included, may be
  // written after it.
  EXPECT_EQ(text.rfind("Time used: "), text.size() - std::string("Time used: 0:00 minute(s)\n\n").size())
      << text;
  EXPECT_NE(text.find("Thomomys        Thomomydoecus\n"), std::string::npos) << text;
  ASSERT_NE(result.Reconciled, nullptr);
  TStringSink window;
  // Drawing the returned tree again with the labels of the main profile must give text that occurs
  // unchanged in the report.
  result.Reconciled->WriteText(window, session_.ActiveDocument()->Main()->Labels);
  EXPECT_NE(text.find(window.Text()), std::string::npos) << "the window shows the tree the report drew";
}

TEST_F(MappingCommands, MapOptionsChangeTheNextReport) {
  Open("gophers.nex");
  ASSERT_TRUE(session_.SelectBlock("lice").Ok());
  ASSERT_TRUE(ChooseMapOptions(session_, TMapOptionsChoice{false, false}).Ok());
  EXPECT_EQ(Output().find("COMMAND"), std::string::npos) << "the options write nothing";
  EXPECT_FALSE(session_.ActiveDocument()->AbsenceIsMissing);
  EXPECT_FALSE(session_.ActiveDocument()->MapWidespread);
  // An empty option leaves its setting as it was: absence keeps the false chosen above while
  // widespread changes to true. The report below then shows one line for each of the two values.
  ASSERT_TRUE(ChooseMapOptions(session_, TMapOptionsChoice{std::nullopt, true}).Ok());
  EXPECT_FALSE(session_.ActiveDocument()->AbsenceIsMissing);
  EXPECT_TRUE(session_.ActiveDocument()->MapWidespread);
  ASSERT_TRUE(ReconcileWithTree(session_).Ok());
  EXPECT_NE(Output().find("   Absence is treated as primitively absent\n   Widespread associates mapped\n"),
            std::string::npos);
}

TEST_F(MappingCommands, RefusesWithoutADistributionBlockOrHostTrees) {
  // Without a document both commands are refused.
  EXPECT_EQ(ReconcileWithTree(session_).Outcome, TOutcome::Refused);
  EXPECT_EQ(ChooseMapOptions(session_, {}).Outcome, TOutcome::Refused);
  Open("gophers.nex");
  // Opening the file leaves the main profile current, which is no DISTRIBUTION block, so each
  // mapping command is refused until a block is selected.
  const TCommandResult onMain = ReconcileWithTree(session_);
  EXPECT_EQ(onMain.Outcome, TOutcome::Refused);
  EXPECT_NE(onMain.Message.find("DISTRIBUTION"), std::string::npos);
  EXPECT_EQ(MapOntoAll(session_, {}).Outcome, TOutcome::Refused);
  EXPECT_EQ(PruneEachAssociateLeaf(session_).Outcome, TOutcome::Refused);
  // This second document has a DISTRIBUTION block but no TREES block, so the refusal now comes
  // from the missing host trees and carries a different message.
  OpenText(R"(#NEXUS
BEGIN TAXA; DIMENSIONS NTAX=3; TAXLABELS h1 h2 h3; ENDBLOCK;
BEGIN DISTRIBUTION; NTAX = 3; RANGE a1 : h1, a2 : h2, a3 : h3; TREE one = (a1,(a2,a3)); ENDBLOCK;
)");
  const TCommandResult noHosts = ReconcileWithTree(session_);
  EXPECT_EQ(noHosts.Outcome, TOutcome::Refused);
  EXPECT_NE(noHosts.Message.find("host trees"), std::string::npos);
  // Looks at the whole buffer after the last call, so it covers every refusal in this test.
  EXPECT_EQ(Output().find("COMMAND"), std::string::npos);
}

TEST_F(MappingCommands, TooFewSharedHostsFailWithTheMessage) {
  // The block lists four associates, but its tree holds just a1 and a2, both on h1. It therefore
  // reaches one host of the three needed. The block has no title and is found as BLOCK 1.
  OpenText(R"(#NEXUS
BEGIN TAXA; DIMENSIONS NTAX=3; TAXLABELS h1 h2 h3; ENDBLOCK;
BEGIN DISTRIBUTION; NTAX = 4; RANGE a1 : h1, a2 : h1, a3 : h2, a4 : h3; TREE one = (a1,a2); ENDBLOCK;
BEGIN TREES; TREE host = (h1,(h2,h3)); ENDBLOCK;
)");
  ASSERT_TRUE(session_.SelectBlock("BLOCK 1").Ok());
  const TCommandResult result = ReconcileWithTree(session_);
  // Failed, not Refused: the command passed its checks and met the problem while running, so the
  // message is in the report.
  EXPECT_EQ(result.Outcome, TOutcome::Failed);
  EXPECT_EQ(result.Code, 85);
  EXPECT_NE(Output().find(" Trees being reconciled must have at least 3 leaves in common.\n"),
            std::string::npos);
  EXPECT_EQ(Output().find("Reconciled tree\n"), std::string::npos);
  // The error is handed over in the result and the shared error record is cleared, so it cannot
  // leak into the next command.
  EXPECT_EQ(ErrorInfo().Code, 0);
}

TEST_F(MappingCommands, MapsEveryBlockOntoAllTreesUnderItsProgressDialog) {
  Open("gophers.nex");
  ASSERT_TRUE(session_.SelectBlock("lice").Ok());
  const TCommandResult result = MapOntoAll(session_, TMapAllOptions{true});
  ASSERT_TRUE(result.Ok());
  ASSERT_EQ(front_end_.names, std::vector<std::string>{"MAP_TREES_DIALOG"});
  // The done count must reach the total, which shows that the meter ran to its end.
  EXPECT_EQ(front_end_.displays.back()->MeterTotal(), 2);
  EXPECT_EQ(front_end_.displays.back()->MeterDone(), 2);
  const std::string text = Output();
  EXPECT_NE(text.find("\nCOMMAND: Trees Map onto all trees\n\n"), std::string::npos);
  EXPECT_NE(text.find("Reconciling(s) for all DISTRIBUTION blocks with all active trees in the TREES block\n"
                      "   Tree    1 from block lice\n"
                      "   Tree    1 from block BLOCK 2\n"),
            std::string::npos)
      << text;
  ASSERT_EQ(result.Histograms.size(), 2u) << "leaves added, then losses";
  // The file has two host trees and two blocks. Each histogram holds 2 values rather than 4, so
  // there is not a separate value for each pairing of block and tree.
  EXPECT_EQ(result.Histograms[0]->N(), 2u);
  EXPECT_NE(text.find("Frequency distribution of losses"), std::string::npos);
}

TEST_F(MappingCommands, MapsTheCurrentBlockOnly) {
  Open("gophers.nex");
  ASSERT_TRUE(session_.SelectBlock("lice").Ok());
  // With false, the report names the selected block in its heading instead of listing all blocks.
  ASSERT_TRUE(MapOntoAll(session_, TMapAllOptions{false}).Ok());
  EXPECT_NE(Output().find("Reconciling tree 1 from block lice with all active trees in the TREES block\n"),
            std::string::npos);
}

TEST_F(MappingCommands, CancelledMappingEndsAsUserTerminated) {
  Open("gophers.nex");
  ASSERT_TRUE(session_.SelectBlock("lice").Ok());
  front_end_.cancelAt = 2;
  const TCommandResult result = MapOntoAll(session_, TMapAllOptions{true});
  EXPECT_TRUE(result.UserTerminated());
  // Values gathered before the cancel are not handed back as histograms, though the report does
  // record the termination.
  EXPECT_TRUE(result.Histograms.empty());
  EXPECT_NE(Output().find("***User terminated***"), std::string::npos);
}

TEST_F(MappingCommands, PrunesEachAssociateLeafInTurn) {
  Open("gophers.nex");
  ASSERT_TRUE(session_.SelectBlock("lice").Ok());
  ASSERT_TRUE(PruneEachAssociateLeaf(session_).Ok());
  const std::string text = Output();
  EXPECT_NE(text.find("\nCOMMAND: Trees Prune each leaf\n\n"), std::string::npos);
  EXPECT_NE(text.find("Statistics for reconciled tree after pruning each leaf\n"), std::string::npos);
  // Checks the first and the last of the five leaves; the search for a sixth row below fixes the
  // count. Names are padded to 16 characters, so "Geomydoecus a" is followed by three spaces
  // before the tab.
  for (const char* row : {"\t  1\tGeomydoecus a   \t", "\t  5\tGeomydoecus d   \t"})
    EXPECT_NE(text.find(row), std::string::npos) << row << "\n" << text;
  EXPECT_EQ(text.find("\t  6\t"), std::string::npos);
  EXPECT_NE(text.find("Time used: "), std::string::npos);
}

}  // namespace
