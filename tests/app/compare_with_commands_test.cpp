/*
 * Exercises CompareWithDocument and CompareWithGrayedMeasures on small sessions built in memory.
 * Profiles are described as label lists and numbered trees, turned into documents and added to a
 * TSession; the document added last is the active one, and the other is chosen by its number,
 * counted from 1. A run is then judged by the TCommandResult handed back, the text in the shared
 * display buffer, the shared error info and, where a front end is given, the progress displays it
 * logged. Expected distances follow from the label order of the two sample profiles, so changing a
 * label or tree there changes the numbers in the tests.
 */
#include "app/commands/compare_with_commands.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>
#include <utility>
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
#include "output/text_sink.h"
#include "profile/profile.h"
#include "tests/app/command_fixture.h"
#include "tests/compare/profile_fixture.h"

namespace {

// A std::string rather than a plain literal, so that the literals on either side of it in the
// expected tables can be joined with +.
const std::string kV = "│";

// Labels[k] names leaf k + 1, and the trees refer to leaves by that number. The same tree text
// therefore means different trees under different label orders.
struct TProfileText {
  std::vector<std::string> Labels;
  std::vector<std::string> Trees;
  std::string Title;
};

// Must return void, because ASSERT_EQ leaves by a bare return. A failed assertion ends only this
// helper: the calling test carries on with a partly labelled profile, though it is marked as
// failed.
void FillProfile(TProfile& profile, const TProfileText& text) {
  compare_test::Fill(profile, static_cast<int>(text.Labels.size()), text.Trees, true);
  profile.Labels.Init();
  for (std::size_t k = 0; k < text.Labels.size(); ++k) {
    // Leaf numbers start at 1 while the vector starts at 0, hence the + 1; label 0 of kFive, "b",
    // becomes leaf 1.
    ASSERT_EQ(profile.Labels.AddLabel(text.Labels[k], static_cast<int>(k) + 1), 0);
  }
  profile.Labels.SetHasLabels();
  profile.Title = text.Title;
}

// An untitled document whose profiles are filled in order; the last is current.
std::unique_ptr<TTreeFile> Document(const std::vector<TProfileText>& profiles) {
  auto document = std::make_unique<TTreeFile>();
  for (const TProfileText& text : profiles) {
    TProfile* profile = document->AddProfile();
    if (profile != nullptr) FillProfile(*profile, text);
  }
  return document;
}

// Read with its labels, this is ((a,b),(c,d)), ((a,c),(b,d)) and (((a,b),c),d).
const TProfileText kThree = {
    {"a", "b", "c", "d"}, {"((1,2),(3,4))", "((1,3),(2,4))", "(((1,2),3),4)"}, "three"};
// The same labels numbered b a d c: its ((1,2),(3,4)) is ((a,b),(c,d)).
const TProfileText kFive = {{"b", "a", "d", "c"},
                            {"((1,2),(3,4))", "((1,3),(2,4))", "((1,4),(2,3))", "(((1,2),3),4)", "(1,2,3,4)"},
                            "five"};

// The default value is one that the subset measures accept; TSubsetValue::All is refused for
// triplets, as the refusal test below checks.
TMeasureChoice Measure(TDistanceMeasure measure, TSubsetValue value = TSubsetValue::ResolvedDifferent) {
  TMeasureChoice choice;
  choice.Measure = measure;
  choice.Value = value;
  return choice;
}

// With(1) alone leaves the measure at the default of TMeasureChoice, which the report in the first
// test names as the partition measure, and compares all trees with all trees instead of in pairs.
TCompareWithOptions With(int document, TMeasureChoice choice = {}, bool pairs = false) {
  TCompareWithOptions options;
  options.Document = document;
  options.Choice = choice;
  options.Pairs = pairs;
  return options;
}

class CompareWithTest : public TCommandTest {
 protected:
  CompareWithTest() : TCommandTest("2026-12-22 09:30:00") {}
};

TEST_F(CompareWithTest, ComparesTheActiveProfileWithTheChosenDocumentsAndHandsBackTheHistogram) {
  TSession session;
  session.Add(Document({kFive}));
  session.Add(Document({kThree}));
  const TCommandResult result = CompareWithDocument(session, With(1));
  ASSERT_TRUE(result.Ok()) << result.Message;
  ASSERT_EQ(result.Histograms.size(), 1u);
  // Five trees against three give 5 * 3 = 15 distances.
  EXPECT_EQ(result.Histograms[0]->N(), 15u);
  // The statistics are taken from the returned histogram and spliced into the expected text, so
  // the test checks that the command wrote this same report without spelling out its figures.
  TStringSink summary;
  result.Histograms[0]->Report(summary);
  // The active document's three trees are the rows: the one with more trees gives the columns.
  const std::string expected =
      "\n"
      "COMMAND: Trees Compare with\n"
      "\n"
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
      "       ┌──────────────────────────────\n"
      "     1 " +
      kV +
      "     0     4     4     2     2\n"
      "     2 " +
      kV +
      "     4     0     4     4     2\n"
      "     3 " +
      kV +
      "     2     4     4     2     2\n"
      "\n" +
      summary.Text() +
      "\n"
      "Time used: 0:00 minute(s)\n"
      "\n";
  // A cell counts the groups of leaves found in only one of the two trees, matched by label and
  // not by number. Row 3, column 4 sets (((a,b),c),d), with ab and abc, against (((b,a),d),c),
  // with ab and abd: abc and abd differ, giving 2. Matching by number would give 0, since both
  // texts read (((1,2),3),4). Column 5 has no inner groups, so its cells are all 2.
  EXPECT_EQ(Written(), expected);
  EXPECT_EQ(ErrorInfo().Code, 0);
}

// The other document holds two profiles and the second is current, so its title must appear and
// not "five". With three trees on both sides the active profile is P1, unlike the first test,
// where the larger profile took that place.
TEST_F(CompareWithTest, PairsUseTheOtherDocumentsCurrentProfile) {
  TSession session;
  TProfileText block = kThree;
  block.Title = "second block";
  session.Add(Document({kFive, block}));
  TProfileText mine = kThree;
  mine.Title = "mine";
  session.Add(Document({mine}));
  const TCommandResult result = CompareWithDocument(session, With(1, {}, true));
  ASSERT_TRUE(result.Ok()) << result.Message;
  const std::string written = Written();
  EXPECT_NE(written.find("P1: mine\nP2: second block\n"), std::string::npos) << written;
  // Both profiles carry the trees of kThree, so tree 1 meets tree 1, 2 meets 2 and 3 meets 3:
  // three pairs, all at distance 0.
  EXPECT_NE(written.find("     0 " + kV + "           0     0     0\n"), std::string::npos) << written;
}

TEST_F(CompareWithTest, RefusesWhatTheDialogWouldNotOffer) {
  struct TCase {
    const char* Name;
    TCompareWithOptions Options;
    bool Unresolved;  // the other profile has a tree that is not binary
  };
  // With two documents, 0 and 3 fall just outside the valid numbers, and 2 is the active document
  // itself. The label case works because a, b, c, z share only a, b and c with kThree, one short
  // of the four a quartet needs.
  const std::vector<TCase> cases = {
      {"document 0", With(0), false},
      {"document 3", With(3), false},
      {"the active document", With(2), false},
      {"NNI over an unresolved profile", With(1, Measure(TDistanceMeasure::Nni)), true},
      {"agreement over an unresolved profile", With(1, Measure(TDistanceMeasure::Agreement), true), true},
      {"quartets over 3 shared labels", With(1, Measure(TDistanceMeasure::Quartets)), false},
      {"triplets with all values", With(1, Measure(TDistanceMeasure::Triplets, TSubsetValue::All)), false},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TSession session;
    session.Add(Document({{{"a", "b", "c", "z"}, {"((1,2),(3,4))", "(1,2,3,4)"}, ""}}));
    session.Add(Document({kThree}));
    // The flag is set by hand and so does not depend on the trees, which include the unresolved
    // (1,2,3,4) in all the cases.
    session.Document(1)->Main()->SetFlags(pfFullyResolved, !c.Unresolved);
    const TCommandResult result = CompareWithDocument(session, c.Options);
    EXPECT_EQ(result.Outcome, TOutcome::Refused);
    EXPECT_FALSE(result.Message.empty());
    EXPECT_TRUE(result.Histograms.empty());
    // A refusal comes before the command writes its heading, so the display stays empty; a
    // failure, by contrast, leaves text behind.
    EXPECT_EQ(Written(), "");
  }
  TSession empty;
  EXPECT_EQ(CompareWithDocument(empty, With(1)).Outcome, TOutcome::Refused);
}

TEST_F(CompareWithTest, TheDialogGraysWhatTheCommandRefuses) {
  struct TCase {
    const char* Name;
    TProfileText Other;
    bool Resolved;
    uint16_t Grayed;
  };
  // The two reasons for graying add up: unresolved trees give 0xF000, fewer than four shared
  // labels give 4, and both together give 0xF000 | 4 = 0xF004.
  const std::vector<TCase> cases = {
      {"4 shared labels, resolved", kFive, true, 0},
      {"4 shared labels, unresolved", kFive, false, 0xF000},
      {"3 shared labels, resolved", {{"a", "b", "c", "z"}, {"((1,2),(3,4))"}, ""}, true, 4},
      {"3 shared labels, unresolved", {{"a", "b", "c", "z"}, {"((1,2),(3,4))"}, ""}, false, 0xF004},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TSession session;
    session.Add(Document({c.Other}));
    session.Add(Document({kThree}));
    // kFive contains the star tree (1,2,3,4), yet nothing is grayed for it in the first case: this
    // flag decides, not the trees.
    session.Document(1)->Main()->SetFlags(pfFullyResolved, c.Resolved);
    session.Document(2)->Main()->SetFlags(pfFullyResolved, true);
    EXPECT_EQ(CompareWithGrayedMeasures(session, 1), c.Grayed);
    // Ties the dialog to the command: a measure whose bits meet the grayed mask must be refused,
    // and one whose bits do not must not be. A rule changed on one side only fails here.
    for (TDistanceMeasure measure : {TDistanceMeasure::Quartets, TDistanceMeasure::Nni}) {
      const bool grayed = (c.Grayed & DistanceFlags(Measure(measure))) != 0;
      EXPECT_EQ(CompareWithDocument(session, With(1, Measure(measure))).Outcome == TOutcome::Refused, grayed);
    }
  }
  TSession empty;
  // Without documents nothing is grayed, although the command itself refuses to run.
  EXPECT_EQ(CompareWithGrayedMeasures(empty, 1), 0);
}

// Only a and b are shared. Unlike three shared labels, which still allow some measures, this is
// found once the command has started, so the outcome is Failed with a heading and message in the
// display.
TEST_F(CompareWithTest, TooFewSharedLeavesFailWithTheProgramsMessage) {
  TSession session;
  session.Add(Document({{{"a", "b", "y", "z"}, {"((1,2),(3,4))"}, ""}}));
  session.Add(Document({kThree}));
  // Declared before the session that takes its address, so that it is destroyed after it.
  TLoggingFrontEnd frontEnd;
  TSession withDisplay(&frontEnd);
  withDisplay.Add(Document({{{"a", "b", "y", "z"}, {"((1,2),(3,4))"}, ""}}));
  withDisplay.Add(Document({kThree}));
  for (TSession* s : {&session, &withDisplay}) {
    // Both passes compare the whole display text, so the second must not start with the text of
    // the first.
    DisplayBuffer().Init("TREVISK 2.0");
    const TCommandResult result = CompareWithDocument(*s, With(1));
    EXPECT_EQ(result.Outcome, TOutcome::Failed);
    EXPECT_EQ(result.Code, 64);
    EXPECT_EQ(result.Message, " Unable to compare these two profiles.");
    EXPECT_TRUE(result.Histograms.empty());
    EXPECT_EQ(Written(),
              "\nCOMMAND: Trees Compare with\n\n Unable to compare these two profiles.\n\n\nTime used: 0:00 "
              "minute(s)\n\n");
    // The error code travels in the result, 64 here; the shared error info must be back at 0 so
    // that the next command does not start with an old error.
    EXPECT_EQ(ErrorInfo().Code, 0);
  }
  // Only the second session has a front end, so the two runs open one display between them.
  ASSERT_EQ(frontEnd.displays.size(), 1u);
  EXPECT_FALSE(frontEnd.displays[0]->IsClosed()) << "an error closes the display without a verdict";
  EXPECT_EQ(frontEnd.closed, 1);
}

TEST_F(CompareWithTest, RunsUnderItsProgressDialog) {
  TLoggingFrontEnd frontEnd;
  TSession session(&frontEnd);
  session.Add(Document({kFive}));
  session.Add(Document({kThree}));
  // Triplets need a single value here, since All would be refused before a dialog opened.
  ASSERT_TRUE(CompareWithDocument(
                  session, With(1, Measure(TDistanceMeasure::Triplets, TSubsetValue::SymmetricDifference)))
                  .Ok());
  EXPECT_EQ(frontEnd.names, std::vector<std::string>{"TREE_TO_TREE_INFO_DIALOG"});
  const TLoggingProgress& display = *frontEnd.displays[0];
  const std::vector<std::pair<int, std::string>> expected = {{piStatus, "Comparing trees"},
                                                             {piMethod, "Triplets"}};
  EXPECT_EQ(display.shown, expected);
  EXPECT_EQ(display.Text(piStatus), "Successful");
  EXPECT_EQ(display.MeterDone(), 100);
  EXPECT_EQ(frontEnd.closed, 1);
  // The command must withdraw its progress display when it ends; otherwise later code would find a
  // current progress belonging to a finished run.
  EXPECT_EQ(CurrentProgress(), nullptr);
}

TEST_F(CompareWithTest, CancelEndsWithUserTerminatedAndNoHistogram) {
  // The argument makes this front end cancel during the run, unlike the default one in the other
  // tests.
  TLoggingFrontEnd frontEnd(4);
  TSession session(&frontEnd);
  session.Add(Document({kFive}));
  session.Add(Document({kThree}));
  const TCommandResult result = CompareWithDocument(session, With(1));
  EXPECT_TRUE(result.UserTerminated());
  EXPECT_TRUE(result.Histograms.empty());
  const std::string written = Written();
  // A cancelled run still closes its text with the time line, but the statistics are left out and,
  // as above, no histogram is handed back.
  EXPECT_NE(written.find("\n***User terminated***\n\n\nTime used: 0:00 minute(s)\n\n"), std::string::npos)
      << written;
  EXPECT_EQ(written.find("Summary statistics"), std::string::npos);
  EXPECT_EQ(frontEnd.displays[0]->Text(piStatus), "User terminated");
  EXPECT_EQ(ErrorInfo().Code, 0);
}

}  // namespace
