/*
 * Checks how a long computation talks to an optional progress display and how it is cancelled. The
 * computation calls free functions that pass texts, numbers and meter values to the current
 * display, if there is one, and asks CheckCancel after each unit of work. A cancel request is a
 * global flag; CheckCancel turns it into the user-interrupt error and returns true. The recorder
 * used as display counts updates and can raise the request at a chosen one.
 */
#include "output/progress.h"

#include <gtest/gtest.h>

#include "output/error_info.h"
#include "tests/test_support.h"

namespace {

// The current display, the cancel flag and the error are global, so each test starts and ends with
// a reset. The displays are locals of the tests and no longer exist when TearDown runs.
class ProgressTest : public ::testing::Test {
 protected:
  void SetUp() override { ResetGlobals(); }
  void TearDown() override { ResetGlobals(); }
};

// A computation as every long operation is written: one unit of work a tree, the display told of
// each, and a cancel test after each. Returns the number of trees done.
int ProcessTrees(int trees) {
  ProgressMeterTotal(trees);
  ProgressText(piStatus, "Computing");
  int done = 0;
  for (int tree = 1; tree <= trees; ++tree) {
    // Counted before the cancel test, so the unit during which the cancel came is included in the
    // result.
    ++done;
    ProgressNumber(piTreeNumber, tree);
    ProgressMeterDone(tree);
    if (CheckCancel()) break;
  }
  return done;
}

TEST_F(ProgressTest, ComputationRunsTheSameWithAndWithoutADisplay) {
  EXPECT_EQ(CurrentProgress(), nullptr);
  EXPECT_EQ(ProcessTrees(10), 10);
  EXPECT_FALSE(HasError());

  TRecordingProgress display;
  SetCurrentProgress(&display);
  EXPECT_EQ(ProcessTrees(10), 10);
  EXPECT_FALSE(HasError());
  EXPECT_EQ(display.MeterTotal(), 10);
  EXPECT_EQ(display.MeterDone(), 10);
  EXPECT_EQ(display.Number(piTreeNumber), 10);
  EXPECT_EQ(display.Text(piStatus), "Computing");
  EXPECT_EQ(display.Updates(), 2 + 2 * 10);
}

TEST_F(ProgressTest, CancelStopsAtTheNextTestWithErrorNinetyNine) {
  TRecordingProgress display;
  // Updates: meter total, status, then two a tree; the 7th is the number of tree 3.
  display.CancelAtUpdate(7);
  SetCurrentProgress(&display);
  EXPECT_EQ(ProcessTrees(10), 3);
  EXPECT_TRUE(IsUserInterrupt());
  EXPECT_EQ(ErrorInfo().Code, kErrUserInterrupt);
  EXPECT_EQ(display.Number(piTreeNumber), 3);
}

// The count equals that of a full run, so only the error tells a caller that the user cancelled.
TEST_F(ProgressTest, CancelDuringTheLastUnitIsSeenAtItsTest) {
  TRecordingProgress display;
  display.CancelAtUpdate(2 + 2 * 5);  // the meter update of the last tree
  SetCurrentProgress(&display);
  EXPECT_EQ(ProcessTrees(5), 5);
  EXPECT_TRUE(IsUserInterrupt());
}

// The flag is set before the start, yet the first tree is still finished, because the test comes
// after the work.
TEST_F(ProgressTest, CancelWorksWithoutADisplay) {
  SetCancelRequested(true);
  EXPECT_EQ(ProcessTrees(10), 1);
  EXPECT_TRUE(IsUserInterrupt());
}

TEST_F(ProgressTest, CheckCancelLeavesTheErrorAloneWhenNothingWasAsked) {
  SetErrorCode(kErrSyntax);
  EXPECT_FALSE(CheckCancel());
  EXPECT_EQ(ErrorInfo().Code, kErrSyntax);
}

TEST_F(ProgressTest, OpeningADisplayClearsTheCancelFlagAndClosingDoesNot) {
  TRecordingProgress display;
  SetCancelRequested(true);
  SetCurrentProgress(&display);
  EXPECT_FALSE(CancelRequested());
  SetCancelRequested(true);
  SetCurrentProgress(nullptr);
  EXPECT_TRUE(CancelRequested());
}

TEST_F(ProgressTest, ItemsTheDisplayLacksAreIgnored) {
  TRecordingProgress display;
  SetCurrentProgress(&display);
  ProgressText(-1, "lost");
  ProgressText(400, "lost");
  ProgressNumber(100000, 5);
  ProgressText(piImportFile, "IMPORT.TRE");
  // The recorder counts calls, including the three for items it does not have.
  EXPECT_EQ(display.Updates(), 4);
  EXPECT_EQ(display.Text(-1), "");
  EXPECT_EQ(display.Text(400), "");
  EXPECT_EQ(display.Number(100000), 0);
  EXPECT_EQ(display.Text(piImportFile), "IMPORT.TRE");
}

// Values out of range stop at the nearest limit and do not wrap: 40000 would wrap to -25536, but
// 32767 is shown.
TEST_F(ProgressTest, NumbersAreShownAsSixteenBitValues) {
  TRecordingProgress display;
  SetCurrentProgress(&display);
  for (auto [value, shown] : {std::pair{16384, 16384}, {-5, -5}, {40000, 32767}, {-40000, -32768}}) {
    ProgressNumber(piSearchFirst, value);
    EXPECT_EQ(display.Number(piSearchFirst), shown) << value;
  }
  ProgressMeterTotal(70000);
  EXPECT_EQ(display.MeterTotal(), 32767);
}

TEST_F(ProgressTest, FinishingSetsTheStatusAndClosesTheRecorder) {
  TRecordingProgress successful;
  EXPECT_FALSE(successful.IsClosed());
  successful.FinishSuccessful();
  EXPECT_EQ(successful.Text(piStatus), "Successful");
  EXPECT_TRUE(successful.IsClosed());

  TRecordingProgress terminated;
  terminated.FinishTerminated();
  EXPECT_EQ(terminated.Text(piStatus), "User terminated");
  EXPECT_TRUE(terminated.IsClosed());
}

}  // namespace
