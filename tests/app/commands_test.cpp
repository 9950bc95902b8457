/*
 * Runs the application's commands, from scripts and by direct calls, and checks their outcome, the
 * text they write, the files they leave and the state of the session. The fixture gives every test
 * its own example folder and a fixed clock, so whole reports can be compared literally. Run feeds
 * parsed commands to a session one after another; the display buffer and the error record are
 * shared by all sessions of a test. TCancellingFrontEnd keeps the progress displays for inspection
 * and can cancel a command midway. QuickOpenTest saves through one session and opens through
 * others, to tell loading a stream from reading the text.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "app/cli/command_line.h"
#include "app/cli/runner.h"
#include "app/commands/buffer_commands.h"
#include "app/commands/command_run.h"
#include "app/commands/file_commands.h"
#include "app/commands/front_end.h"
#include "app/commands/profile_commands.h"
#include "app/commands/session.h"
#include "app/commands/trees_commands.h"
#include "core/byte_stream.h"
#include "files/nexus_reader.h"
#include "files/object_stream.h"
#include "output/display_buffer.h"
#include "output/error_info.h"
#include "output/progress.h"
#include "output/text_sink.h"
#include "output/utf8.h"
#include "profile/profile.h"
#include "tests/app/command_fixture.h"
#include "tests/app/example_folder.h"
#include "tests/app/golden_cases.h"
#include "tests/clock_variable.h"
#include "tests/test_support.h"

namespace {

namespace fs = std::filesystem;

// Tree i of a profile as it is stored, in Newick form with labels.
std::string StoredTree(const TProfile& profile, int i) {
  TTree tree;
  // A missing tree gives a fixed text, so two missing trees would compare as equal. The tests
  // therefore check the tree counts before they compare tree by tree.
  if (!profile.GetTree(i, tree, false)) return "(no tree)";
  TStringSink sink;
  tree.WriteNewick(sink, profile.Labels);
  return sink.Text();
}

// Every test runs in a fresh copy of the examples folder, so that the reports name files without
// a folder and the files the commands write land there.
class CommandsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // With the clock held still, the elapsed time in the reports comes out as 0:00 and the date
    // line of a cleared buffer is known in advance. The last argument makes setenv overwrite a
    // value that is already there.
    setenv("TREVISK_CLOCK", "2026-12-21 12:05:00", 1);
    examples_ = std::make_unique<TExampleFolder>("trevisk_app_");
    folder_ = examples_->Path();
    // Called before and after each test, so a test starts from the same state whichever one ran
    // before it.
    ResetGlobals();
  }
  void TearDown() override {
    // The members, session_ among them, are still alive here; they are destroyed only after
    // TearDown has returned.
    examples_.reset();
    ResetGlobals();
  }

  // Runs a script as the batch front end does, stopping at the first command that does not run.
  bool Run(TSession& session, const std::string& script) {
    const TScriptParse parse = ParseScript(script);
    // An EXPECT, because the fatal ASSERT macros return without a value and so cannot stand in a
    // function that returns bool. The commands that were parsed are still run.
    EXPECT_EQ(parse.Error, "") << script;
    for (const TScriptCommand& command : parse.Commands) {
      // Ok is false for a refused, a failed and a cancelled command alike; tests that must tell
      // them apart call the command directly and look at the outcome.
      if (!RunCommand(session, command).Ok()) return false;
    }
    return true;
  }

  // Stands first among the members and is therefore destroyed last, after the session and the
  // folder.
  ClockVariable clock_;
  std::unique_ptr<TExampleFolder> examples_;
  fs::path folder_;
  // Takes the messages shown since the last call, one a line.
  std::string TakeMessages() {
    std::string text;
    for (const std::string& message : front_end_.messages) text += message + "\n";
    // Emptying the list lets a later empty result mean that nothing was shown since this call.
    front_end_.messages.clear();
    return text;
  }

  TAnsweringFrontEnd front_end_;
  // Holds the address of front_end_, which is declared above it so that it is built before the
  // session and outlives it.
  TSession session_{&front_end_};
};

// Each golden case starts with a fresh buffer heading and a new session without a front end, so
// its report does not depend on the cases before it. The folder is shared, though: a file written
// by one case is still there for the next.
TEST_F(CommandsTest, ReportsMatchTheGoldenFiles) {
  for (const TGoldenCase& c : GoldenCases()) {
    SCOPED_TRACE(c.name);
    DisplayBuffer().Init("TREVISK 2.0");
    TSession session;
    // A case may expect its script to stop at a failing command; the text written up to then is
    // compared all the same.
    EXPECT_EQ(Run(session, c.script), c.succeeds);
    EXPECT_EQ(DisplayBuffer().Text(),
              ReadText(fs::path(TREVISK_TEST_DATA) / "app/golden" / (std::string(c.name) + ".txt")));
    EXPECT_EQ(ErrorInfo().Code, 0) << "the command left its error behind";
  }
}

TEST_F(CommandsTest, MissingFileFailsWithItsMessageAndOpensNothing) {
  const TCommandResult result = OpenFile(session_, {"missing.nex"});
  // Failed is kept apart from Refused, the outcome of a command that is turned down before it
  // writes anything.
  EXPECT_EQ(result.Outcome, TOutcome::Failed);
  EXPECT_EQ(result.Code, 30);
  EXPECT_EQ(result.Message, " File missing.nex not found.");
  EXPECT_EQ(session_.DocumentCount(), 0);
}

TEST_F(CommandsTest, ReadingErrorsGiveThePlaceOfTheOffendingToken) {
  // The second parenthesis is never closed, so the ";" after C is the offending token, and it
  // stands on the third line. The temporary stream is destroyed at the end of the statement, which
  // closes the file before OpenFile reads it.
  std::ofstream("broken.nex") << "#NEXUS\nBEGIN TREES;\n  TREE a = ((A,B),C;\nEND;\n";
  const TCommandResult result = OpenFile(session_, {"broken.nex"});
  EXPECT_EQ(result.Outcome, TOutcome::Failed);
  EXPECT_EQ(result.Code, 11);  // ";" right after a leaf
  // A lower bound is enough: the place may not lie before the line that holds the bad token.
  EXPECT_GE(result.Line, 3);
  EXPECT_EQ(session_.DocumentCount(), 0);
}

TEST_F(CommandsTest, ExecuteReadsTheSavedFileUnderItsOwnEchoAndNeverQuickOpens) {
  // The save leaves a stream beside the file with which a plain open could go the quick way, so
  // the missing "Quick open" text below really says something about ExecuteFile.
  ASSERT_TRUE(Run(session_, "open primates.nex; save"));
  // Offsets like this one are good only as long as the ring of the display buffer has not wrapped;
  // after that the oldest text is dropped and positions shift.
  const size_t before = DisplayBuffer().Text().size();
  const TCommandResult result = ExecuteFile(session_, {"primates.nex"});
  ASSERT_TRUE(result.Ok()) << result.Message;
  EXPECT_TRUE(result.Changed(chDocumentAdded));
  // Executing a file that is already open adds a second document for it.
  EXPECT_EQ(session_.DocumentCount(), 2);
  const std::string report = DisplayBuffer().Text().substr(before);
  // rfind with position 0 can match only at the very start, so this is a test for a prefix.
  EXPECT_EQ(report.rfind("\nCOMMAND: File Execute PRIMATES.NEX\n", 0), 0u) << report;
  EXPECT_EQ(report.find("Quick open"), std::string::npos) << report;
}

TEST_F(CommandsTest, DocumentsAreNumberedInOrderAndTheLastIsActive) {
  // Generated and imported trees both become untitled documents and share one numbering from 0, so
  // the import is Untitled1 although it is the third document. The opened file takes no such
  // number.
  ASSERT_TRUE(Run(session_, "open primates.nex; generate all leaves=4; import phylip.tre format=phylip"));
  ASSERT_EQ(session_.DocumentCount(), 3);
  EXPECT_EQ(session_.ActiveNumber(), 3);
  EXPECT_EQ(session_.Title(1), "Tree - [primates.nex]");
  EXPECT_EQ(session_.Title(2), "Tree - [Untitled0]");
  EXPECT_EQ(session_.Title(3), "Tree - [Untitled1]");
  EXPECT_EQ(session_.UntitledCount(), 2);
  EXPECT_EQ(session_.CurrentProfile()->TreeCount(), 3);

  EXPECT_TRUE(session_.Use(2).Ok());
  EXPECT_EQ(session_.CurrentProfile()->TreeCount(), 15);  // (2*4-3)!! rooted trees on 4 leaves
  // A refused number leaves the active document as it was, here number 2.
  EXPECT_EQ(session_.Use(4).Outcome, TOutcome::Refused);
  EXPECT_EQ(session_.ActiveNumber(), 2);
}

TEST_F(CommandsTest, SaveAsNamesTheUntitledDocument) {
  ASSERT_TRUE(Run(session_, "generate random trees=4 leaves=5 seed=3"));
  // Random trees have no file behind them, so saving without a name is turned down. The second
  // call repeats this to compare the buffer before and after.
  EXPECT_EQ(SaveDocument(session_, {}).Outcome, TOutcome::Refused);
  const std::string untouched = DisplayBuffer().Text();
  EXPECT_EQ(SaveDocument(session_, {}).Message, "the document has no file name yet: give one (save FILE)");
  EXPECT_EQ(DisplayBuffer().Text(), untouched) << "a refused command writes nothing";

  ASSERT_TRUE(SaveDocument(session_, {"random.nex"}).Ok());
  EXPECT_EQ(session_.Title(1), "Tree - [random.nex]");
  EXPECT_EQ(session_.UntitledCount(), 0);
  // Saving clears the flag that asks for the NEXUS file to be written; a later save without
  // changes can then leave that file alone.
  EXPECT_FALSE(session_.ActiveDocument()->HasAll(dfWriteNexus));

  // The saved file holds the generation command: reading it generates the same trees again.
  TTreeFile reread;
  // ReadFile reports through the shared error record and not by a return value, so the record is
  // checked right after the call and reset at the end.
  ReadFile(reread, "random.nex");
  ASSERT_EQ(ErrorInfo().Code, 0) << ErrorMessage();
  ASSERT_EQ(reread.Main()->TreeCount(), 4);
  for (int i = 1; i <= 4; ++i) {
    EXPECT_EQ(StoredTree(*reread.Main(), i), StoredTree(*session_.CurrentProfile(), i)) << "tree " << i;
  }
  ResetErrorInfo();
}

TEST_F(CommandsTest, SaveOfAnOpenedFileWritesNothingUntilSomethingChanged) {
  ASSERT_TRUE(Run(session_, "open primates.nex"));
  // The time is kept as well as the content, because a rewrite with the same bytes would show in
  // the time alone.
  const auto written = fs::last_write_time("primates.nex");
  const std::string before = ReadText("primates.nex");
  // It is the NEXUS file that stays untouched. The save itself still runs and writes the stream,
  // as StreamThatCannotBeWrittenFailsTheSaveButKeepsTheText shows for this same file.
  EXPECT_TRUE(SaveDocument(session_, {}).Ok());
  EXPECT_EQ(ReadText("primates.nex"), before);
  EXPECT_EQ(fs::last_write_time("primates.nex"), written);
}

TEST_F(CommandsTest, TheBlockListNamesTreesAndTheDistributionBlocks) {
  ASSERT_TRUE(Run(session_, "open gophers.nex"));
  // A reference to the session's own document, so CurrentIndex below shows each later selection.
  const TTreeFile& document = *session_.ActiveDocument();
  EXPECT_EQ(BlockList(document), (std::vector<std::string>{"Trees", "lice", "BLOCK 2"}));
  // Names are matched without regard to case. Numbers count the rows of the list from 1, while
  // CurrentIndex counts from 0: "BLOCK 2" is row 3 and profile 2, and row 1 is profile 0.
  EXPECT_TRUE(session_.SelectBlock("block 2").Ok());
  EXPECT_EQ(document.CurrentIndex, 2);
  EXPECT_TRUE(session_.SelectBlock(1).Ok());
  EXPECT_EQ(document.CurrentIndex, 0);
  EXPECT_EQ(session_.SelectBlock(4).Outcome, TOutcome::Refused);
  EXPECT_EQ(session_.SelectBlock("fleas").Outcome, TOutcome::Refused);
  // Neither refusal moves the selection away from the main trees.
  EXPECT_EQ(document.CurrentIndex, 0);
}

TEST_F(CommandsTest, WithoutActiveMainTreesTheBlockListStartsWithTheDistributionBlocks) {
  // The file has taxa and a DISTRIBUTION block but no TREES block, so the main profile has no
  // trees to list. The block has no title and appears under its profile index, as "BLOCK 1".
  std::ofstream("no_trees.nex") << "#NEXUS\nBEGIN TAXA;\nDIMENSIONS NTAX=3;\nTAXLABELS a b c;\nEND;\n"
                                   "BEGIN DISTRIBUTION;\nNTAX=3;\nRANGE x : a, y : b, z : c;\n"
                                   "TREE t = ((x,y),z);\nEND;\n";
  ASSERT_TRUE(Run(session_, "open no_trees.nex"));
  const TTreeFile& document = *session_.ActiveDocument();
  EXPECT_EQ(BlockList(document), (std::vector<std::string>{"BLOCK 1"}));
  // Rows and profile indices drift apart here: row 0 of the list is profile 1, so SelectBlock(1)
  // sets CurrentIndex to 1 and not to 0 as in a file with main trees.
  EXPECT_EQ(BlockProfileIndex(document, 0), 1);
  EXPECT_TRUE(session_.SelectBlock(1).Ok());
  EXPECT_EQ(document.CurrentIndex, 1);
}

TEST_F(CommandsTest, TreeNumbersOutsideTheProfileAreRefused) {
  ASSERT_TRUE(Run(session_, "open primates.nex"));
  EXPECT_TRUE(session_.SelectTree(5).Ok());
  EXPECT_EQ(session_.CurrentProfile()->CurrentTreeNumber(), 5);
  // The profile holds five trees, so 6 is the first number too high and 0 the first too low.
  EXPECT_EQ(session_.SelectTree(6).Outcome, TOutcome::Refused);
  EXPECT_EQ(session_.SelectTree(0).Outcome, TOutcome::Refused);
  const std::string before = DisplayBuffer().Text();
  // The two numbers are tried in different fields of the request, and neither call may write even
  // its echo line.
  EXPECT_EQ(ShowTrees(session_, {6, {}, false, false}).Outcome, TOutcome::Refused);
  EXPECT_EQ(ShowTrees(session_, {{}, 0, false, false}).Outcome, TOutcome::Refused);
  EXPECT_EQ(DisplayBuffer().Text(), before);
}

TEST_F(CommandsTest, CommandsOnTreesNeedADocument) {
  // No script has run, so the session is empty, and even 1, the lowest number that could be valid,
  // is refused for a tree, a block or a document.
  EXPECT_EQ(ShowTrees(session_, {}).Outcome, TOutcome::Refused);
  EXPECT_EQ(ExportActiveTrees(session_, {"x.nex"}).Outcome, TOutcome::Refused);
  EXPECT_EQ(SaveDocument(session_, {"x.nex"}).Outcome, TOutcome::Refused);
  EXPECT_EQ(session_.SelectTree(1).Outcome, TOutcome::Refused);
  EXPECT_EQ(session_.SelectBlock(1).Outcome, TOutcome::Refused);
  EXPECT_EQ(session_.Use(1).Outcome, TOutcome::Refused);
}

TEST_F(CommandsTest, PhylipAndFreqparsNeedFullyResolvedTrees) {
  ASSERT_TRUE(Run(session_, "open primates.nex"));  // tree 5 has a polytomy
  for (TExportFormat format : {TExportFormat::Phylip, TExportFormat::Freqpars}) {
    const TCommandResult result = ExportActiveTrees(session_, {"out.tre", format});
    EXPECT_EQ(result.Outcome, TOutcome::Refused);
    // The trees are checked before the output file is created, so a refusal leaves no empty file
    // behind.
    EXPECT_FALSE(fs::exists("out.tre"));
  }
  // The import becomes the active document, so the export below works on its three resolved trees
  // and no longer on primates.nex.
  ASSERT_TRUE(Run(session_, "import phylip.tre format=phylip"));
  EXPECT_TRUE(ExportActiveTrees(session_, {"out.phy", TExportFormat::Phylip}).Ok());
  const std::string written = ReadText("out.phy");
  // Each tree ends with one semicolon, so three of them stand for three trees.
  EXPECT_EQ(std::count(written.begin(), written.end(), ';'), 3) << written;
}

// Texts and codes belong to one direction and must not be shared between the two tables: "NEXUS
// (TREES block)" goes with 5 for export but with 4 for import, whereas Hennig86 has 8 in both.
TEST_F(CommandsTest, ExportFormatsFollowTheDialogsTexts) {
  struct TCase {
    TExportFormat format;
    const char* text;
    int code;
  };
  const std::vector<TCase> cases = {{TExportFormat::Nexus, "NEXUS", 2},
                                    {TExportFormat::Hennig86, "Hennig86 tree file", 8},
                                    {TExportFormat::NexusTreesBlock, "NEXUS (TREES block)", 5},
                                    {TExportFormat::Freqpars, "FREQPARS", 32},
                                    {TExportFormat::Phylip, "PHYLIP", 16}};
  for (const TCase& c : cases) {
    // STREQ compares the characters; EXPECT_EQ on two C strings would compare their addresses.
    EXPECT_STREQ(ExportFormatText(c.format), c.text);
    EXPECT_EQ(ExportFormatCode(c.format), c.code) << c.text;
  }
  struct TImportCase {
    TImportFormat format;
    const char* text;
    int code;
  };
  const std::vector<TImportCase> imports = {{TImportFormat::Contree, "CONTREE", 256},
                                            {TImportFormat::OldTrevisk, "TREVISK 1.5 tree file", 128},
                                            {TImportFormat::Hennig86, "Hennig86 tree file", 8},
                                            {TImportFormat::Nexus, "NEXUS (TREES block)", 4},
                                            {TImportFormat::Phylip, "PHYLIP tree file", 16}};
  for (const TImportCase& c : imports) {
    EXPECT_STREQ(ImportFormatText(c.format), c.text);
    EXPECT_EQ(ImportFormatCode(c.format), c.code) << c.text;
  }
}

TEST_F(CommandsTest, ExportedHennig86FileReadsBackAsTheSameTrees) {
  ASSERT_TRUE(Run(session_, "import tread.tre format=hennig86; export again.tre format=hennig86"));
  ASSERT_TRUE(Run(session_, "import again.tre format=hennig86"));
  // Documents are numbered from 1, and an export adds none. The first import is therefore document
  // 1 and the file read back is document 2.
  TProfile& first = *session_.Document(1)->Main();
  TProfile& second = *session_.Document(2)->Main();
  ASSERT_EQ(second.TreeCount(), first.TreeCount());
  // The texts include the labels, so a tree that came back with the right shape but exchanged
  // leaves would fail too.
  for (int i = 1; i <= first.TreeCount(); ++i)
    EXPECT_EQ(StoredTree(second, i), StoredTree(first, i)) << "tree " << i;
}

TEST_F(CommandsTest, ClearingTheBufferLeavesItsTwoFirstLines) {
  ASSERT_TRUE(Run(session_, "open primates.nex"));
  ASSERT_TRUE(ClearDisplayBuffer(session_).Ok());
  // What remains is the heading and the date line, the latter taken from the fixed clock; the
  // report of the open command is gone.
  EXPECT_EQ(DisplayBuffer().Text(), "TREVISK for Windows\nMon, 21 December 2026, 12:05 PM\n");
}

TEST_F(CommandsTest, SavedBufferHoldsTheReports) {
  ASSERT_TRUE(Run(session_, "open primates.nex; show; buffer save run.out"));
  // The buffer is read after the save has ended, so equality also means that the save command adds
  // no text of its own to the buffer.
  EXPECT_EQ(ReadText("run.out"), DisplayBuffer().Text());
  // The folders do not exist and are not created, so the write fails with code 101 and the command
  // counts as Failed, not Refused.
  const TCommandResult result = SaveDisplayBuffer(session_, {"no/such/folder/run.out"});
  EXPECT_EQ(result.Outcome, TOutcome::Failed);
  EXPECT_EQ(result.Code, 101);
}

TEST_F(CommandsTest, ASavedBufferThatOverflowedStartsWithAWholeCharacter) {
  // The ring overflows with drawings of box-drawing characters, three bytes each.
  ASSERT_TRUE(Run(session_, "generate all leaves=6; show from=1 to=304; buffer save run.out"));
  // Makes sure that the ring did overflow. There are 945 trees on 6 leaves, so 304 can be shown;
  // without the overflow the check of the first byte would prove nothing.
  ASSERT_TRUE(DisplayBuffer().Wrapped());
  const std::string saved = ReadText("run.out");
  ASSERT_FALSE(saved.empty());
  // In UTF-8 the bytes after the first of a character have 10 as their top two bits. A box-drawing
  // character such as E2 94 82 passes when it starts with E2, since E2 & C0 is C0, and fails when
  // it is cut to start with 94, since 94 & C0 is 80.
  EXPECT_NE(static_cast<unsigned char>(saved[0]) & 0xC0, 0x80);
  EXPECT_EQ(saved, DisplayBuffer().Text());
}

TEST_F(CommandsTest, EchoFileReceivesTheTextWhileEchoIsOn) {
  EXPECT_EQ(SetEchoOutput(session_, true).Outcome, TOutcome::Refused) << "grayed until a file is chosen";
  ASSERT_TRUE(ChooseEchoFile(session_, {"LOG.OUT"}).Ok());
  ASSERT_TRUE(SetEchoOutput(session_, true).Ok());
  // Taken after echo is switched on, and the end is taken after it is switched off, so the piece
  // between is what the file must hold. The show that follows must not reach it.
  const size_t start = DisplayBuffer().Text().size();
  ASSERT_TRUE(Run(session_, "open primates.nex"));
  ASSERT_TRUE(SetEchoOutput(session_, false).Ok());
  const std::string echoed = DisplayBuffer().Text().substr(start);
  ASSERT_TRUE(Run(session_, "show"));
  EXPECT_EQ(ReadText("LOG.OUT"), echoed);

  // Append keeps what is there; choosing it again without append starts it afresh.
  ASSERT_TRUE(ChooseEchoFile(session_, {"LOG.OUT", true}).Ok());
  EXPECT_EQ(ReadText("LOG.OUT"), echoed);
  ASSERT_TRUE(ChooseEchoFile(session_, {"LOG.OUT", false}).Ok());
  EXPECT_EQ(ReadText("LOG.OUT"), "");

  // The failed choice also drops LOG.OUT, which was chosen before, so there is no file left to
  // echo to.
  EXPECT_EQ(ChooseEchoFile(session_, {"no/such/folder/LOG.OUT"}).Outcome, TOutcome::Failed);
  EXPECT_EQ(SetEchoOutput(session_, true).Outcome, TOutcome::Refused) << "a failed choice grays echo again";
}

// A front end whose displays are recorders that press Cancel at their n-th update.
class TCancellingFrontEnd : public TAnsweringFrontEnd {
 public:
  // In the initializer the outer cancelAt is the member and the inner one the parameter.
  explicit TCancellingFrontEnd(int cancelAt) : cancelAt(cancelAt) {}
  TProgressDisplay* OpenProgress(TProgressTemplate dialog) override {
    names.emplace_back(TemplateName(dialog));
    displays.push_back(std::make_unique<TRecordingProgress>());
    // The value is read at each open, so a test can prepare its trees with 0 and set a limit just
    // before the command it wants to cancel.
    displays.back()->CancelAtUpdate(cancelAt);
    ++open;
    return displays.back().get();
  }
  void CloseProgress(TProgressDisplay& display) override {
    // Only the display opened last may be closed, so the check fails if a command closes the wrong
    // one.
    EXPECT_EQ(&display, displays.back().get());
    --open;
  }
  int cancelAt;  // 0: never
  std::vector<std::string> names;
  // The displays are kept after closing so that tests can read their final state. They are held by
  // pointer, since their addresses have to stay the same while the vector grows.
  std::vector<std::unique_ptr<TRecordingProgress>> displays;
  // Displays opened minus displays closed; 0 after a command means that each open was matched by a
  // close.
  int open = 0;
};

TEST_F(CommandsTest, EachCommandOpensItsProgressDialogAndEndsItSuccessfully) {
  TCancellingFrontEnd frontEnd(0);
  TSession session(&frontEnd);
  ASSERT_TRUE(Run(session,
                  "open primates.nex; import phylip.tre format=phylip; generate random trees=5 leaves=4; "
                  "generate all leaves=4; show; export out.nex"));
  // Opening and importing use the same dialog, and so do both ways of generating. The script has
  // one dialog for each of its six commands, in their order.
  EXPECT_EQ(frontEnd.names, (std::vector<std::string>{"READING_TREES", "READING_TREES",
                                                      "ALLTREES_INFO_DIALOG", "ALLTREES_INFO_DIALOG",
                                                      "SHOW_TREES_INFO_DIALOG", "WRITE_TREES_INFO_DIALOG"}));
  for (const auto& display : frontEnd.displays) {
    EXPECT_TRUE(display->IsClosed());
    EXPECT_EQ(display->Text(piStatus), "Successful");
  }
  EXPECT_EQ(frontEnd.open, 0);
  EXPECT_EQ(CurrentProgress(), nullptr);
  // Index 2 is the random generation, after the open and the import; its meter ends at 5, the
  // number of trees asked for.
  EXPECT_EQ(frontEnd.displays[2]->MeterDone(), 5);
}

TEST_F(CommandsTest, ErrorsOtherThanCancelCloseTheDisplayWithoutAVerdict) {
  TCancellingFrontEnd frontEnd(0);
  TSession session(&frontEnd);
  EXPECT_FALSE(Run(session, "open missing.nex"));
  ASSERT_EQ(frontEnd.displays.size(), 1u);
  // IsClosed on the recorder tells of a verdict, not of the front end's close. After an error it
  // stays false although the front end was told to close, which the count of 0 below shows.
  EXPECT_FALSE(frontEnd.displays[0]->IsClosed());
  EXPECT_EQ(frontEnd.open, 0);
  EXPECT_EQ(CurrentProgress(), nullptr);
}

// The tail of the display buffer after `start`.
std::string TextAfter(size_t start) { return DisplayBuffer().Text().substr(start); }

TEST_F(CommandsTest, CancellingAGenerationWritesUserTerminatedAndKeepsNoDocument) {
  // The cancel comes at the tenth update, so some trees may already exist; the unfinished profile
  // must still not become a document.
  TCancellingFrontEnd frontEnd(10);
  TSession session(&frontEnd);
  const size_t start = DisplayBuffer().Text().size();
  const TCommandResult result = GenerateRandom(session, {TRandomModel::Labeled, true, 1000, 10, 1});
  EXPECT_TRUE(result.UserTerminated());
  EXPECT_EQ(session.DocumentCount(), 0);
  EXPECT_EQ(frontEnd.displays.back()->Text(piStatus), "User terminated");
  const std::string report = TextAfter(start);
  // The termination text comes before the time, the order a run gives when its ending is Verdict.
  EXPECT_NE(report.find("\n***User terminated***\n\nTime used: 0:00 minute(s)\n\n"), std::string::npos)
      << report;
  EXPECT_EQ(ErrorInfo().Code, 0);
}

TEST_F(CommandsTest, CancellingShowStopsTheListing) {
  TCancellingFrontEnd frontEnd(0);
  TSession session(&frontEnd);
  ASSERT_TRUE(Run(session, "generate all leaves=5"));  // 105 trees
  // Set only now, so that the generation above runs to its end and the third update belongs to the
  // listing.
  frontEnd.cancelAt = 3;
  const size_t start = DisplayBuffer().Text().size();
  const TCommandResult result = ShowTrees(session, {});
  EXPECT_TRUE(result.UserTerminated());
  EXPECT_EQ(frontEnd.displays.back()->Text(piStatus), "User terminated");
  const std::string report = TextAfter(start);
  // 105 is the number of the last tree, since 1*3*5*7 = 105 rooted trees exist on 5 leaves. Its
  // heading could appear only if the listing had not stopped.
  EXPECT_EQ(report.find("Tree 105"), std::string::npos) << "the listing went on after the cancel";
  EXPECT_NE(report.find("***User terminated***\n\nTime used: 0:00 minute(s)\n\n"), std::string::npos)
      << report;
}

TEST_F(CommandsTest, CancellingReadingWritesTheInterruptionMessage) {
  // Enough trees that the reader updates its display many times.
  std::string text = "#NEXUS\nBEGIN TREES;\n";
  for (int i = 1; i <= 200; ++i) text += "  TREE t" + std::to_string(i) + " = ((a,b),(c,d));\n";
  text += "END;\n";
  std::ofstream("many.nex") << text;
  TCancellingFrontEnd frontEnd(20);
  TSession session(&frontEnd);
  const size_t start = DisplayBuffer().Text().size();
  const TCommandResult result = OpenFile(session, {"many.nex"});
  EXPECT_TRUE(result.UserTerminated());
  EXPECT_EQ(session.DocumentCount(), 0);
  EXPECT_EQ(frontEnd.displays.back()->Text(piStatus), "User terminated");
  // Reading has its own text for a cancel, while generating, listing and exporting write ***User
  // terminated***. The whole tail is compared, so nothing may follow the time line.
  EXPECT_EQ(TextAfter(start),
            "\nCOMMAND: File Open MANY.NEX\n\n User interupted.\n\nTime used: 0:00 minute(s)\n\n");
}

TEST_F(CommandsTest, CancellingExportWritesUserTerminated) {
  TCancellingFrontEnd frontEnd(0);
  TSession session(&frontEnd);
  ASSERT_TRUE(Run(session, "generate random trees=200 leaves=6 seed=9"));
  // Changed after the generation, so the cancel falls into the export, and 200 trees give it
  // enough updates to reach the fifth.
  frontEnd.cancelAt = 5;
  const size_t start = DisplayBuffer().Text().size();
  const TCommandResult result = ExportActiveTrees(session, {"cut.tre", TExportFormat::Hennig86});
  EXPECT_TRUE(result.UserTerminated());
  // The format line is written before the trees are, so it stands in the report even though the
  // export was cut short.
  EXPECT_EQ(TextAfter(start),
            "\nCOMMAND: Trees Save to file CUT.TRE\n\n   File format = Hennig86 tree file\n\n"
            "***User terminated***\n\nTime used: 0:00 minute(s)\n\n");
}

// The profile commands below work on primates.nex (1 Homo, 2 Pan, 3 Gorilla, 4 Pongo, 5 Hylobates,
// 6 Macaca mulatta):
//   tree 1 (6,(5,(4,(3,(1,2)))))   tree 2 (6,(5,(4,(2,(1,3)))))   tree 3 (6,(5,(4,((1,3),2))))
//   tree 4 (6,(5,((1,2),(3,4))))   tree 5 (6,(5,(4,3,(1,2))))  (the only one not fully resolved)

TEST_F(CommandsTest, OutgroupThatDoesNotRootEveryTreeIsShownAndLeavesTheTreesUnrooted) {
  // 'Macaca mulatta' is quoted because of its space. The other four leaves, 1 to 4, form a clade
  // in all five trees, so this outgroup can root each of them.
  ASSERT_TRUE(Run(session_, "open primates.nex; outgroup Hylobates 'Macaca mulatta'; rooting outgroup"));
  TProfile& profile = *session_.CurrentProfile();
  ASSERT_EQ(profile.RootingState(), rsOutgroup);
  // A copy and not a reference, since the profile's own set is compared with it after the failed
  // choice.
  const TLeafSet previous = profile.Selection.Outgroup;

  // Homo and Gorilla form a clade of tree 2 only.
  const TCommandResult refused = ChooseOutgroupLeaves(session_, {{"Homo", "Gorilla"}});
  // The command itself succeeds: the user learns of the unsuitable outgroup from a message, not
  // from the outcome. Tree 1 is enough to rule it out, as it joins Homo with Pan before Gorilla.
  EXPECT_TRUE(refused.Ok());
  EXPECT_EQ(TakeMessages(), "Unable to root trees with this outgroup.\n");
  EXPECT_FALSE(profile.OutgroupValid);
  // The stored set keeps the earlier leaves, and OutgroupValid alone says that they may not be
  // used. Code that roots trees has to look at the flag, not at whether the set is empty.
  EXPECT_TRUE(profile.Selection.Outgroup == previous);
  EXPECT_EQ(profile.RootingState(), rsUnrooted);
  EXPECT_EQ(ChooseRooting(session_, {TRootingChoice::Outgroup}).Outcome, TOutcome::Refused);

  // A single leaf is valid without looking at the trees.
  const TCommandResult single = ChooseOutgroupLeaves(session_, {{"Pongo"}});
  EXPECT_TRUE(single.Ok());
  EXPECT_EQ(TakeMessages(), "");
  EXPECT_TRUE(profile.OutgroupValid);
  EXPECT_TRUE(ChooseRooting(session_, {TRootingChoice::Outgroup}).Ok());
  EXPECT_EQ(profile.RootingState(), rsOutgroup);
}

TEST_F(CommandsTest, ThePreviousOutgroupCanBeChosenAgainAfterARefusedOne) {
  ASSERT_TRUE(Run(session_, "open primates.nex; outgroup Hylobates 'Macaca mulatta'; outgroup Homo Gorilla"));
  EXPECT_EQ(TakeMessages(), "Unable to root trees with this outgroup.\n");
  TProfile& profile = *session_.CurrentProfile();
  // The first outgroup is still stored here but marked invalid. Choosing the same leaves again
  // must therefore check them anew and not be skipped as no change.
  ASSERT_FALSE(profile.OutgroupValid);

  EXPECT_TRUE(Run(session_, "outgroup Hylobates 'Macaca mulatta'; rooting outgroup"));
  EXPECT_EQ(TakeMessages(), "");
  EXPECT_TRUE(profile.OutgroupValid);
  EXPECT_EQ(profile.RootingState(), rsOutgroup);
}

TEST_F(CommandsTest, PruningOrGraftingThatLosesTheOutgroupFallsBackToUnrootedAndSaysSo) {
  // Without Gorilla, Homo and Pan are a clade of every tree.
  ASSERT_TRUE(Run(session_, "open primates.nex; prune Gorilla; outgroup Homo Pan; rooting outgroup"));
  TProfile& profile = *session_.CurrentProfile();
  ASSERT_EQ(profile.RootingState(), rsOutgroup);
  // The list replaces the earlier one and is not added to it. Gorilla and Hylobates pruned leave 4
  // of 6 leaves; the next call names only Pongo, so the other two come back and 5 are active.
  const TCommandResult kept = PruneLeaves(session_, {{"Gorilla", "Hylobates"}});
  EXPECT_TRUE(kept.Ok());
  EXPECT_EQ(TakeMessages(), "");
  EXPECT_EQ(profile.RootingState(), rsOutgroup);
  EXPECT_EQ(profile.Selection.ActiveCount, 4);

  // Gorilla back: tree 2 has (Pan,(Homo,Gorilla)).
  const TCommandResult lost = PruneLeaves(session_, {{"Pongo"}});
  EXPECT_TRUE(lost.Ok());
  // The text differs from the one for an unsuitable new choice, since here an outgroup that was in
  // use is lost.
  EXPECT_EQ(TakeMessages(), "No longer able to root trees with outgroup.\n");
  EXPECT_FALSE(profile.OutgroupValid);
  EXPECT_EQ(profile.RootingState(), rsUnrooted);
  EXPECT_EQ(profile.Selection.ActiveCount, 5);

  EXPECT_TRUE(PruneLeaves(session_, {}).Ok());
  EXPECT_EQ(profile.Selection.ActiveCount, 6) << "no labels regraft every leaf";
}

TEST_F(CommandsTest, PruningTheWholeOutgroupInvalidatesIt) {
  ASSERT_TRUE(Run(session_, "open primates.nex; outgroup Homo; rooting rooted"));
  const TCommandResult result = PruneLeaves(session_, {{"Homo"}});
  EXPECT_TRUE(result.Ok());
  // Any message will do, as the test is about the state: the outgroup is invalid once its single
  // leaf is pruned.
  EXPECT_NE(TakeMessages(), "");
  EXPECT_FALSE(session_.CurrentProfile()->OutgroupValid);
  EXPECT_EQ(session_.CurrentProfile()->RootingState(), rsRooted)
      << "only a rooting with the outgroup falls back";
}

TEST_F(CommandsTest, ChoicesTheDialogsWouldNotOfferAreRefusedWithNothingWritten) {
  // Tree 5 stays unresolved without Hylobates.
  ASSERT_TRUE(Run(session_, "open primates.nex; prune Hylobates"));
  const TProfile& profile = *session_.CurrentProfile();
  // The numbers behind some cases: Hylobates is pruned, so an outgroup of four leaves would leave
  // one of five in the ingroup. A prune list starts again from all six leaves, so pruning four
  // would leave two. Labels are matched with their case, unlike block names, and the parts of a
  // selection are separated by spaces, not commas.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"outgroup Hylobates", "\"Hylobates\" is not an active leaf"},
      {"outgroup Gibbon", "\"Gibbon\" is not an active leaf"},
      {"outgroup homo", "\"homo\" is not an active leaf"},
      {"outgroup Homo Pan Homo", "\"Homo\" is given twice"},
      {"outgroup Homo Pan Gorilla Pongo", "at least 2 leaves must stay in the ingroup"},
      {"prune Gibbon", "\"Gibbon\" is not a leaf of the profile"},
      {"prune Homo Homo", "\"Homo\" is given twice"},
      {"prune Homo Pan Gorilla Pongo", "at least 3 leaves must stay unpruned"},
      {"select 0-2", "Invalid range"},
      {"select 6", "Invalid range"},
      {"select 3-1", "Invalid range"},
      {"select 1,2", "Invalid range"},
      {"rooting outgroup", "no valid outgroup"},
      {"order llr", "Left light Rooted is offered only"},
      {"notes " + std::string(kMaxNotes + 1, 'x'), "notes have at most 1024 characters"},
  };
  for (const auto& [script, message] : cases) {
    const size_t start = DisplayBuffer().Text().size();
    const TScriptParse parse = ParseScript(script);
    // A case must be a single command, because only the first one is run.
    ASSERT_EQ(parse.Commands.size(), 1u) << script;
    const TCommandResult result = RunCommand(session_, parse.Commands.front());
    EXPECT_EQ(result.Outcome, TOutcome::Refused) << script;
    // A part of the message is looked for, as some cases give just its beginning.
    EXPECT_NE(result.Message.find(message), std::string::npos) << script << " gave: " << result.Message;
    EXPECT_EQ(TextAfter(start), "") << script;
  }
  // Selection.ActiveCount counts leaves and ActiveCount() counts trees. Both are 5: five of six
  // leaves after the prune, and all five trees.
  EXPECT_EQ(profile.Selection.ActiveCount, 5);
  EXPECT_EQ(profile.ActiveCount(), 5);
  EXPECT_TRUE(profile.Selection.Outgroup.IsEmpty());
  EXPECT_TRUE(profile.Notes.size() <= kMaxNotes);
  // Exactly 1024 characters are still accepted; the case above with one more was refused.
  EXPECT_TRUE(Run(session_, "notes " + std::string(kMaxNotes, 'x')));
}

TEST_F(CommandsTest, SelectingTreesRechecksFullResolution) {
  ASSERT_TRUE(Run(session_, "open primates.nex"));
  const TProfile& profile = *session_.CurrentProfile();
  EXPECT_FALSE(profile.HasAll(pfFullyResolved));
  // This drops tree 5, the one with a node of three children. The flag looks at the active trees
  // alone, so it turns on here and off again with "select all".
  ASSERT_TRUE(Run(session_, "select 1-3 4"));
  EXPECT_EQ(profile.ActiveCount(), 4);
  EXPECT_TRUE(profile.HasAll(pfFullyResolved));
  EXPECT_TRUE(Run(session_, "order llr")) << "offered once every active tree is binary";
  ASSERT_TRUE(Run(session_, "select all"));
  EXPECT_EQ(profile.ActiveCount(), 5);
  EXPECT_FALSE(profile.HasAll(pfFullyResolved));
}

// Unrooted binary trees as most programs write them, from a root of three children.
TEST_F(CommandsTest, UnrootedBinaryTreesWithARootOfThreeChildrenAreFullyResolved) {
  // t1 and t2 have a root of three children, t3 one of two. In an unrooted tree such a root is an
  // ordinary inner node with three branches, so all three count as resolved.
  std::ofstream("three.nex") << "#NEXUS\nBEGIN TAXA;\nDIMENSIONS NTAX=5;\nTAXLABELS a b c d e;\nEND;\n"
                                "BEGIN TREES;\nUTREE t1 = (a,b,(c,(d,e)));\nUTREE t2 = ((a,b),c,(d,e));\n"
                                "UTREE t3 = ((a,b),(c,(d,e)));\nEND;\n";
  ASSERT_TRUE(Run(session_, "open three.nex"));
  const TProfile& profile = *session_.CurrentProfile();
  EXPECT_TRUE(profile.HasAll(pfFullyResolved));
  const std::size_t start = DisplayBuffer().Text().size();
  ASSERT_TRUE(Run(session_, "statistics"));
  EXPECT_EQ(DisplayBuffer().Text().find("   -"), std::string::npos) << DisplayBuffer().Text().substr(start);
  // The last of these commands, order llr, is refused as soon as an active tree is not binary, so
  // the script also tests the flag through a command that depends on it.
  EXPECT_TRUE(Run(session_, "distances nni; distances agreement; compare-tree 2 nni agreement; order llr"));
  EXPECT_TRUE(ExportActiveTrees(session_, {"out.phy", TExportFormat::Phylip}).Ok());
  EXPECT_TRUE(ExportActiveTrees(session_, {"out.fp", TExportFormat::Freqpars}).Ok());

  // Rooted, two of the trees have a root of three children.
  ASSERT_TRUE(Run(session_, "rooting rooted"));
  // Read as rooted, a root of three children is a polytomy. One such tree is enough to clear the
  // flag, even though t3 is binary either way.
  EXPECT_FALSE(profile.HasAll(pfFullyResolved));
  EXPECT_EQ(ExportActiveTrees(session_, {"rooted.phy", TExportFormat::Phylip}).Outcome, TOutcome::Refused);
  ASSERT_TRUE(Run(session_, "rooting unrooted"));
  EXPECT_TRUE(profile.HasAll(pfFullyResolved));

  // The same trees given rooted are fully resolved once unrooted.
  std::ofstream("rooted.nex") << "#NEXUS\nBEGIN TREES;\nTREE t1 = (a,b,(c,(d,e)));\n"
                                 "TREE t2 = ((a,b),c,(d,e));\nEND;\n";
  ASSERT_TRUE(Run(session_, "open rooted.nex"));
  const TProfile& rooted = *session_.CurrentProfile();
  // TREE instead of UTREE makes these trees rooted, so the flag starts off and must follow the
  // change of rooting below.
  EXPECT_FALSE(rooted.HasAll(pfFullyResolved));
  ASSERT_TRUE(Run(session_, "rooting unrooted"));
  EXPECT_TRUE(rooted.HasAll(pfFullyResolved));
}

TEST_F(CommandsTest, DuplicatesOfTheActiveTreesBecomeInactive) {
  ASSERT_TRUE(Run(session_, "open primates.nex; duplicates"));
  const TProfile& profile = *session_.CurrentProfile();
  // Tree 3 is a copy of tree 2, because ((1,3),2) and (2,(1,3)) differ only in the order of
  // children. The first of the two stays active and the later one is switched off, which leaves
  // trees 1, 2, 4 and 5.
  EXPECT_EQ(profile.ActiveCount(), 4);
  EXPECT_FALSE(profile.Trees.IsActive(3)) << "tree 3 has the shape of tree 2";
  // Without Gorilla every tree has the shape (6,(5,(4,(1,2)))).
  ASSERT_TRUE(Run(session_, "select all; prune Gorilla; duplicates"));
  EXPECT_EQ(profile.ActiveCount(), 1);
  EXPECT_TRUE(profile.Trees.IsActive(1));
}

TEST_F(CommandsTest, ProfileCommandsOpenTheirProgressDialogs) {
  TCancellingFrontEnd frontEnd(0);
  TSession session(&frontEnd);
  ASSERT_TRUE(Run(session,
                  "open primates.nex; statistics; duplicates; select 1-4; outgroup Homo Pan; "
                  "outgroup Pongo; prune Gorilla; order left; rooting unrooted; notes"));
  // The seven commands after duplicates open just three dialogs between them, all for checking the
  // outgroup. A dialog added to one of the others would make this list longer.
  EXPECT_EQ(frontEnd.names, (std::vector<std::string>{"READING_TREES", "TREES_STATISTICS_INFO_DIALOG",
                                                      "REMOVE_DUPLICATES_INFO_DIALOG", "CHECK_OUTGRP_DIALOG",
                                                      "CHECK_OUTGRP_DIALOG", "CHECK_OUTGRP_DIALOG"}));
  EXPECT_EQ(frontEnd.displays[1]->Text(piStatus), "Successful");
  EXPECT_EQ(frontEnd.displays[2]->Text(piStatus), "Successful");
  EXPECT_EQ(frontEnd.open, 0);
  EXPECT_EQ(CurrentProgress(), nullptr);
}

TEST_F(CommandsTest, CancellingStatisticsWritesUserTerminated) {
  TCancellingFrontEnd frontEnd(0);
  TSession session(&frontEnd);
  ASSERT_TRUE(Run(session, "generate all leaves=5"));  // 105 trees
  // The generation has ended by now, so the third update belongs to the table.
  frontEnd.cancelAt = 3;
  const size_t start = DisplayBuffer().Text().size();
  const TCommandResult result = ShowStatistics(session);
  EXPECT_TRUE(result.UserTerminated());
  EXPECT_EQ(frontEnd.displays.back()->Text(piStatus), "User terminated");
  const std::string report = TextAfter(start);
  // The row of the last tree starts with its number and a tab, so this finds the row and not the
  // number 105 somewhere else in the report.
  EXPECT_EQ(report.find("   105\t"), std::string::npos) << "the table went on after the cancel";
  EXPECT_NE(report.find("***User terminated***\n\nTime used: 0:00 minute(s)\n\n"), std::string::npos)
      << report;
  EXPECT_EQ(ErrorInfo().Code, 0);
}

TEST_F(CommandsTest, NotesAreWrittenWithoutTheEditorsSoftLineBreaks) {
  ASSERT_TRUE(Run(session_, "open primates.nex"));
  // The editor marks its own line wraps with \r\r\n, which vanish, while \r\n is a break typed by
  // the user and becomes \n. The space before the soft break stays, so "for " and "the" do not run
  // together.
  session_.CurrentProfile()->Notes = "Hominoid trees for \r\r\nthe examples\r\nsecond line";
  const size_t start = DisplayBuffer().Text().size();
  ASSERT_TRUE(AboutTrees(session_, {}).Ok());
  EXPECT_EQ(TextAfter(start), "Hominoid trees for the examples\nsecond line\n");
  // An empty string sets the notes to nothing, whereas a request without a value shows them. With
  // no notes to show, the text goes to the front end as a message and not to the buffer.
  ASSERT_TRUE(AboutTrees(session_, {std::string()}).Ok());
  EXPECT_TRUE(AboutTrees(session_, {}).Ok());
  EXPECT_EQ(TakeMessages(), "the profile has no notes\n");
}

// Wide drawings and long lines reach the display buffer whole: every row of at most 252
// characters as the drawing made it, however many bytes its box-drawing characters take.
TEST_F(CommandsTest, WideDrawingsAndLongLinesReachTheBufferWhole) {
  for (const char* script :
       {"generate random trees=1 leaves=90 seed=17", "generate random trees=1 leaves=100 seed=3",
        "generate random trees=1 leaves=100 seed=3 model=markovian"}) {
    SCOPED_TRACE(script);
    TSession session;
    ASSERT_TRUE(Run(session, script));
    for (const bool compress : {true, false}) {
      TStringSink drawing;
      // The reference is drawn straight into a string, past the display buffer, so a row that the
      // buffer cut or broke would differ from it.
      ASSERT_TRUE(session.CurrentProfile()->ListTrees(drawing, 1, 1, compress, false));
      // A drawing of 100 leaves takes most of the ring.
      DisplayBuffer().Init("TREVISK 2.0");
      const size_t start = DisplayBuffer().Text().size();
      ASSERT_TRUE(Run(session, compress ? "show compress" : "show"));
      // If the ring had wrapped, start would no longer point at the beginning of this report.
      ASSERT_FALSE(DisplayBuffer().Wrapped());
      EXPECT_NE(TextAfter(start).find(drawing.Text()), std::string::npos) << TextAfter(start);
    }
  }
  // A note longer than a row goes on on the next row without losing a character.
  TSession session;
  ASSERT_TRUE(Run(session, "open primates.nex"));
  std::string note;
  // Repeating digits make a lost or doubled character show as a shift in the pattern. The note
  // ends up with 360 characters, which fill one row of 252 and leave 108 for the next.
  for (int i = 0; note.size() < 360; ++i) note += std::to_string(i % 10);
  session.CurrentProfile()->Notes = note;
  const size_t start = DisplayBuffer().Text().size();
  ASSERT_TRUE(AboutTrees(session, {}).Ok());
  EXPECT_EQ(TextAfter(start), note.substr(0, 252) + "\n" + note.substr(252) + "\n");
}

// What a document's stream holds: equal bytes mean equal trees, labels, selections, ranges, titles,
// notes and flags in every profile.
std::vector<uint8_t> StreamForm(const TTreeFile& document) {
  // Written to memory, so two documents can be compared without touching a stream file on disk.
  TByteWriter out;
  EXPECT_TRUE(StoreDocument(document, out));
  return out.Data();
}

// Whether every command of a script ran, and what it wrote.
struct TReport {
  // False also when the script stopped halfway; the text then holds what was written up to that
  // point.
  bool ran;
  std::string text;
};

// gophers.nex: a main profile and two DISTRIBUTION profiles ("lice" and "BLOCK 2").
class QuickOpenTest : public CommandsTest {
 protected:
  // Opens and saves gophers.nex with notes and a changed selection that its text does not hold,
  // so that a document from the stream can be told from one read from the text.
  void SaveChangedGophers() {
    ASSERT_TRUE(Run(saver_, "open gophers.nex; block lice"));
    TProfile& lice = *saver_.CurrentProfile();
    lice.Notes = "written only to the stream";
    TLeafSet active;
    // Fills the set with all leaves and takes leaf 2 out again, so one pruned leaf tells the saved
    // selection from the one in the text.
    active.FillTo(lice.Selection.LeafTotal);
    active.Exclude(2);
    lice.Selection.SetActive(active);
    saver_.ActiveDocument()->Main()->Notes = "main notes";
    ASSERT_TRUE(SaveDocument(saver_, {}).Ok());
  }

  TReport Open(TSession& session, const std::string& command) {
    // Marks where the command's own report begins, since the buffer also holds the reports of the
    // save.
    const size_t start = DisplayBuffer().Text().size();
    const bool ran = Run(session, command);
    return {ran, DisplayBuffer().Text().substr(start)};
  }

  // Apart from session_ and the sessions made in the tests, so the saved document stays at hand
  // for comparison while others open the file.
  TSession saver_;
};

TEST_F(QuickOpenTest, SaveWritesTheStreamWithTheNexusFilesTime) {
  SaveChangedGophers();
  ASSERT_TRUE(fs::exists("gophers.tvs"));
  // The equal time is what marks the stream as belonging to this file; a difference of one second
  // either way makes a later open read the text.
  EXPECT_EQ(fs::last_write_time("gophers.tvs"), fs::last_write_time("gophers.nex"));
  // The last echo line starts the report of the save, which follows that of the open.
  const std::string saveReport = DisplayBuffer().Text().substr(DisplayBuffer().Text().rfind("\nCOMMAND:"));
  EXPECT_EQ(saveReport, "\nCOMMAND: File Save GOPHERS.NEX\n\n   (" +
                            std::to_string(fs::file_size("gophers.tvs")) +
                            " bytes written to stream GOPHERS.TVS)\n\nTime used: 0:00 minute(s)\n\n");
}

TEST_F(QuickOpenTest, OpenAfterSaveLoadsTheSavedDocumentFromTheStream) {
  SaveChangedGophers();
  TCancellingFrontEnd frontEnd(0);
  TSession session(&frontEnd);
  const TReport report = Open(session, "open gophers.nex");
  ASSERT_TRUE(report.ran) << report.text;
  EXPECT_EQ(report.text,
            "\nCOMMAND: File Open GOPHERS.NEX\n\n   (Quick open of stream GOPHERS.TVS)\n\n"
            "Time used: 0:00 minute(s)\n\n");
  EXPECT_TRUE(frontEnd.names.empty()) << "a quick open reads nothing, so it shows no reading progress";

  const TTreeFile& saved = *saver_.ActiveDocument();
  const TTreeFile& loaded = *session.ActiveDocument();
  // Comparing the stored bytes covers the fields that are not looked at one by one below.
  EXPECT_EQ(StreamForm(loaded), StreamForm(saved));
  // The saver had chosen "lice", profile 1, before it saved, yet the loaded document starts at the
  // main trees.
  EXPECT_EQ(loaded.CurrentIndex, 0) << "the block chosen before the save is not kept";
  EXPECT_EQ(BlockList(loaded), (std::vector<std::string>{"Trees", "lice", "BLOCK 2"}));
  EXPECT_EQ(session.Title(1), "Tree - [gophers.nex]");
  EXPECT_EQ(loaded.Main()->Notes, "main notes");
  EXPECT_EQ(loaded.Profile(1)->Notes, "written only to the stream");
  EXPECT_FALSE(loaded.Profile(1)->Selection.IsLeafActive(2));
  // LastProfile is an index and not a count, hence the <=: 0 is the main profile, and the two
  // distribution profiles follow.
  for (int p = 0; p <= saved.LastProfile; ++p) {
    ASSERT_EQ(loaded.Profile(p)->TreeCount(), saved.Profile(p)->TreeCount()) << "profile " << p;
    for (int i = 1; i <= saved.Profile(p)->TreeCount(); ++i) {
      EXPECT_EQ(StoredTree(*loaded.Profile(p), i), StoredTree(*saved.Profile(p), i)) << p << ", " << i;
    }
  }
  // The loaded document is a working one: it lists its trees as the read one does.
  EXPECT_TRUE(Run(session, "show"));
}

TEST_F(QuickOpenTest, TheSavedFileOpensQuicklyUnderAnyNameAndKeepsThatName) {
  SaveChangedGophers();
  const std::string absolute = (folder_ / "gophers.nex").string();
  const std::string fromParent = (folder_.filename() / "gophers.nex").string();
  struct TCase {
    fs::path folder;
    std::string name;
  };
  // One name is absolute and one relative to the parent folder, so the stream has to be found
  // beside the NEXUS file and not in the current folder.
  for (const TCase& c : {TCase{folder_, absolute}, TCase{folder_.parent_path(), fromParent}}) {
    SCOPED_TRACE(c.name);
    fs::current_path(c.folder);
    TSession session;
    const TReport report = Open(session, "open " + c.name);
    // Set back before the assertion, since a failed ASSERT leaves the test at once and would keep
    // the process in the other folder.
    fs::current_path(folder_);
    ASSERT_TRUE(report.ran) << report.text;
    EXPECT_NE(report.text.find("   (Quick open of stream " + UpperCaseText(StreamFileName(c.name)) +
                               ")\n\nTime used"),
              std::string::npos)
        << report.text;
    EXPECT_EQ(session.ActiveDocument()->Profile(1)->Notes, "written only to the stream");
    // The name stored in the stream is plain "gophers.nex"; the loaded document must take the name
    // it was opened with, or a later save could go to another folder.
    EXPECT_EQ(session.ActiveDocument()->FileName, c.name);
  }
}

TEST_F(QuickOpenTest, QuickNoAndAStaleStreamReadTheNexusText) {
  SaveChangedGophers();
  TTreeFile fromText;
  ReadFile(fromText, "gophers.nex");
  ASSERT_EQ(ErrorInfo().Code, 0);
  const std::vector<uint8_t> textForm = StreamForm(fromText);
  // If both forms were equal, the comparison in the loop could not tell which of the two files was
  // read.
  ASSERT_NE(textForm, StreamForm(*saver_.ActiveDocument()));

  struct TCase {
    const char* name;
    const char* command;
    std::chrono::seconds streamShift;  // the stream's time against the NEXUS file's
  };
  const std::vector<TCase> cases = {
      {"quick=no beside a current stream", "open gophers.nex quick=no", std::chrono::seconds(0)},
      {"stream one second older", "open gophers.nex", std::chrono::seconds(-1)},
      {"stream one second newer", "open gophers.nex", std::chrono::seconds(1)},
  };
  // Read once, so that each shift is measured from the NEXUS file's time and the shifts do not add
  // up.
  const fs::file_time_type nexusTime = fs::last_write_time("gophers.nex");
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    // The times must match exactly. Even a stream newer by one second is passed over, since the
    // test is for equality and not for the later time.
    fs::last_write_time("gophers.tvs", nexusTime + c.streamShift);
    TCancellingFrontEnd frontEnd(0);
    TSession session(&frontEnd);
    const TReport report = Open(session, c.command);
    ASSERT_TRUE(report.ran) << report.text;
    EXPECT_EQ(report.text.find("Quick open"), std::string::npos) << report.text;
    // A reading dialog appears only when the text is read, so it confirms the way taken without
    // relying on the report.
    EXPECT_EQ(frontEnd.names, (std::vector<std::string>{"READING_TREES"}));
    EXPECT_EQ(StreamForm(*session.ActiveDocument()), textForm);
  }
}

TEST_F(QuickOpenTest, ADamagedStreamIsReportedAndTheTextIsReadInstead) {
  SaveChangedGophers();
  const std::vector<uint8_t> good = StreamForm(*saver_.ActiveDocument());
  // What reading the text gives and reports.
  TSession reader;
  const size_t textStart = DisplayBuffer().Text().size();
  // The false turns quick opening off, so this reads the text although a current stream lies
  // beside it.
  ASSERT_TRUE(OpenFile(reader, {"gophers.nex", false}).Ok());
  const std::string textReport = TextAfter(textStart);
  const std::string echo = "\nCOMMAND: File Open GOPHERS.NEX\n\n";
  // The echo is split off because the fallback writes it once, followed by the failed quick open
  // and then the rest of the text's report.
  ASSERT_EQ(textReport.substr(0, echo.size()), echo);
  const std::vector<uint8_t> textForm = StreamForm(*reader.ActiveDocument());
  struct TCase {
    const char* name;
    std::vector<uint8_t> bytes;
  };
  std::vector<uint8_t> cut(good.begin(), good.end() - 5);
  std::vector<uint8_t> longer = good;
  // All the profiles are intact here; the stream counts as damaged just because a byte is left
  // over after the last one.
  longer.push_back(0);
  std::vector<uint8_t> badProfileCount = good;
  // After the type number, the file name text and the flags comes LastProfile.
  const size_t lastProfile = 2 + 2 + saver_.ActiveDocument()->FileName.size() + 2;
  badProfileCount[lastProfile] = 50;
  std::vector<uint8_t> otherType = good;
  otherType[0] = 104;
  const std::vector<TCase> cases = {{"cut short", cut},
                                    {"a byte after the last profile", longer},
                                    {"too many profiles", badProfileCount},
                                    {"an unknown type number", otherType},
                                    {"empty", {}}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::ofstream("gophers.tvs", std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(c.bytes.data()), static_cast<std::streamsize>(c.bytes.size()));
    // Has to come after the writing, which gives the stream a new time; with different times it
    // would be skipped and its damage not noticed.
    fs::last_write_time("gophers.tvs", fs::last_write_time("gophers.nex"));
    // Shows that the time test lets the stream through, so it is the loading that has to find the
    // damage.
    ASSERT_TRUE(CanQuickOpen("gophers.nex"));
    TCancellingFrontEnd frontEnd(0);
    TSession session(&frontEnd);
    const size_t start = DisplayBuffer().Text().size();
    const TCommandResult result = OpenFile(session, {"gophers.nex"});
    EXPECT_TRUE(result.Ok()) << result.Message;
    // The attempt with the stream must leave no half-loaded document beside the one read from the
    // text.
    ASSERT_EQ(session.DocumentCount(), 1);
    EXPECT_EQ(StreamForm(*session.ActiveDocument()), textForm);
    EXPECT_EQ(frontEnd.names, (std::vector<std::string>{"READING_TREES"}));
    EXPECT_EQ(TextAfter(start), echo + "   (Quick open of stream GOPHERS.TVS)\nError reading stream\n" +
                                    textReport.substr(echo.size()));
    // The error of the stream is cleared once the text has been read, so it does not spoil the
    // result of the command.
    EXPECT_EQ(ErrorInfo().Code, 0);
  }
}

TEST_F(QuickOpenTest, StreamThatCannotBeWrittenFailsTheSaveButKeepsTheText) {
  fs::create_directory("primates.tvs");  // the stream's name is taken by a folder
  ASSERT_TRUE(Run(session_, "open primates.nex"));
  const std::string before = ReadText("primates.nex");
  const size_t start = DisplayBuffer().Text().size();
  // The document is unchanged, so its NEXUS text needs no writing and the stream is the one thing
  // that can fail.
  const TCommandResult result = SaveDocument(session_, {});
  EXPECT_EQ(result.Outcome, TOutcome::Failed);
  EXPECT_EQ(result.Code, kErrDiskWrite);
  // The message is the line of the report itself, with its indentation.
  EXPECT_EQ(result.Message, "   Error writing stream");
  EXPECT_EQ(TextAfter(start),
            "\nCOMMAND: File Save PRIMATES.NEX\n\n   Error writing stream\n\nTime used: 0:00 minute(s)\n\n");
  EXPECT_EQ(ReadText("primates.nex"), before);
  EXPECT_EQ(ErrorInfo().Code, 0);
  EXPECT_TRUE(fs::is_directory("primates.tvs"));
}

TEST_F(QuickOpenTest, TheStreamReplacesALinkAtItsNameAndNeverWritesThroughIt) {
  std::ofstream("other.txt") << "the user's file\n";
  // A link is planted where the stream will be written. Opening that name for writing would follow
  // the link and overwrite other.txt, so the save has to replace the link itself.
  fs::create_symlink("other.txt", "s.tvs");
  ASSERT_TRUE(Run(session_, "open primates.nex; save s.nex"));
  EXPECT_EQ(ReadText("other.txt"), "the user's file\n");
  EXPECT_FALSE(fs::is_symlink("s.tvs"));
  // The new file also carries the right time, so the replacement is a working stream and not just
  // a plain file.
  EXPECT_TRUE(CanQuickOpen("s.nex"));
}

TEST_F(QuickOpenTest, AWriteProtectedFileIsNotReplaced) {
  std::ofstream("ro.nex") << "keep\n";
  // Renaming a new file over an old one needs write access to the folder only, so the protection
  // of the file itself has to be honoured separately.
  fs::permissions("ro.nex", fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  ASSERT_TRUE(Run(session_, "open primates.nex"));
  const size_t start = DisplayBuffer().Text().size();
  const TCommandResult result = SaveDocument(session_, {"ro.nex"});
  EXPECT_EQ(result.Outcome, TOutcome::Failed);
  EXPECT_EQ(result.Code, kErrDiskWrite);
  // The system's own error number is kept beside the program's code, so a caller can tell a lack
  // of permission from other write errors.
  EXPECT_EQ(result.SystemError, EACCES);
  EXPECT_EQ(TextAfter(start),
            "\nCOMMAND: File Save As RO.NEX\n\n Disk write error.\n\nTime used: 0:00 minute(s)\n\n");
  EXPECT_EQ(ReadText("ro.nex"), "keep\n");
  // The stream comes after the NEXUS file, so a failure there must not leave a stream without its
  // text.
  EXPECT_FALSE(fs::exists("ro.tvs"));
}

TEST_F(QuickOpenTest, FailedNexusSaveWritesNoStream) {
  ASSERT_TRUE(Run(session_, "generate all leaves=4"));
  const size_t start = DisplayBuffer().Text().size();
  const TCommandResult result = SaveDocument(session_, {"no/such/folder/all.nex"});
  EXPECT_EQ(result.Outcome, TOutcome::Failed);
  // The report does not mention a stream at all, neither written nor failed, which shows that the
  // save stopped at the NEXUS file.
  EXPECT_EQ(TextAfter(start).find("stream"), std::string::npos) << TextAfter(start);
  EXPECT_FALSE(fs::exists("no/such/folder/all.tvs"));
}

}  // namespace
