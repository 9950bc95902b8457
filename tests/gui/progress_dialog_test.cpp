/*
 * Checks the dialog that shows the progress of a long computation and lets the user cancel it. The
 * computation keeps running in the same thread and calls the dialog to update it, and some of
 * those calls process waiting events so that a click on Cancel can arrive. Cancel only sets a
 * global flag, which the computation reads. Once finished, a dialog with buttons waits for OK, and
 * the main window stays disabled until the dialog is closed or destroyed. Tests that set the flag
 * clear it again, because it outlives the dialog.
 */
#include "app/gui/progress_dialog.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QMainWindow>
#include <QPushButton>
#include <QtTest/QTest>
#include <set>

#include "app/gui/control_id.h"
#include "app/gui/help_dialog.h"
#include "app/gui/meter.h"

namespace {

struct TemplateCase {
  TProgressTemplate dialog;
  const char* name;
  const char* caption;
  // Numbers of the labels the template must have. A label number in the tested range that is
  // missing here must be missing from the dialog too.
  std::set<int> items;
  const char* meterLabel;  // nullptr: no meter
  bool buttons;
};

// The table is built on the first call and kept, so the reference stays valid for the whole run.
const std::vector<TemplateCase>& Templates() {
  using T = TProgressTemplate;
  // clang-format off
  static const std::vector<TemplateCase> cases = {
      {T::ReadingTrees, "READING_TREES", "Reading Trees", {150, 151, 318, 153, 152}, nullptr, true},
      {T::AllTreesInfo, "ALLTREES_INFO_DIALOG", "Generating Trees", {}, " Trees", true},
      {T::TreeToTreeInfo, "TREE_TO_TREE_INFO_DIALOG", "Tree-to-Tree Distances", {150, 155}, "Trees compared",
       true},
      {T::CompareTreeWithInfo, "CTW_INFO_DIALOG", "Compare Tree With", {150, 155}, nullptr, true},
      {T::ConsensusInfo, "CONSENSUS_INFO_DIALOG", "Consensus", {150, 155, 152, 156}, nullptr, true},
      {T::ShowTreesInfo, "SHOW_TREES_INFO_DIALOG", "Showing Trees", {}, " Trees", true},
      {T::RemoveDuplicatesInfo, "REMOVE_DUPLICATES_INFO_DIALOG", "Removing Duplicate Trees", {}, " Trees",
       true},
      {T::TreesStatisticsInfo, "TREES_STATISTICS_INFO_DIALOG", "Computing Statistics", {}, " Trees", true},
      {T::WriteTreesInfo, "WRITE_TREES_INFO_DIALOG", "Writing Trees", {}, " Trees", true},
      {T::MapTrees, "MAP_TREES_DIALOG", "Mapping Trees", {}, " Trees", true},
      {T::TreeSearch, "TREE_SEARCH_DIALOG", "Heuristic Search", {150, 142, 143, 144, 145, 146, 147}, nullptr,
       true},
      {T::CheckOutgroup, "CHECK_OUTGRP_DIALOG", "Updating Tree Information", {}, " Trees", false},
  };
  // clang-format on
  return cases;
}

TEST(ProgressDialogTest, EveryTemplateHasItsCaptionAndControls) {
  for (const TemplateCase& c : Templates()) {
    SCOPED_TRACE(c.name);
    TProgressDialog dialog(nullptr, c.dialog);
    EXPECT_EQ(dialog.objectName(), c.name);
    EXPECT_EQ(dialog.windowTitle(), c.caption);
    for (int item = 100; item < 400; ++item) {
      // 154 is the meter and the other two are buttons. They are checked on their own below.
      if (item == 154 || item == idOk || item == idCancel) continue;
      EXPECT_EQ(Control<QLabel>(&dialog, item) != nullptr, c.items.count(item) == 1) << item;
    }
    auto* meter = Control<TMeter>(&dialog, 154);
    EXPECT_EQ(meter != nullptr, c.meterLabel != nullptr);
    if (c.meterLabel != nullptr) {
      // The meter's label is found by its text among all labels of the dialog, and one match is
      // enough.
      bool labelled = false;
      for (QLabel* label : dialog.findChildren<QLabel*>()) labelled |= label->text() == c.meterLabel;
      EXPECT_TRUE(labelled);
    }
    EXPECT_EQ(dialog.HasButtons(), c.buttons);
    auto* ok = Control<QPushButton>(&dialog, idOk);
    auto* cancel = Control<QPushButton>(&dialog, idCancel);
    // Asserted in both directions: a template without buttons must have neither, and one with
    // buttons must have both before they are used.
    ASSERT_EQ(ok != nullptr, c.buttons);
    ASSERT_EQ(cancel != nullptr, c.buttons);
    if (c.buttons) {
      // OK has nothing to confirm until the work is finished, so only Cancel can be used at first.
      EXPECT_FALSE(ok->isEnabled());
      EXPECT_TRUE(cancel->isEnabled());
      EXPECT_TRUE(cancel->isDefault());
    }
  }
}

TEST(ProgressDialogTest, ShowsTextsNumbersAndTheMeter) {
  TProgressDialog reading(nullptr, TProgressTemplate::ReadingTrees);
  reading.ShowText(piFileName, "primates.nex");
  reading.ShowNumber(piTreeNumber, -7);
  // This template has no meter and no control 399. Updates for absent controls must be ignored, so
  // that a computation can report without knowing the template.
  reading.ShowText(piMeter, "no meter here");
  reading.ShowText(399, "nor here");
  EXPECT_EQ(Control<QLabel>(&reading, 151)->text(), "primates.nex");
  EXPECT_EQ(Control<QLabel>(&reading, 152)->text(), "-7");
  // The text is taken as UTF-8: the bytes C3 A9 must show as one character.
  reading.ShowText(piBlock, "DISTRIBUTION \xc3\xa9");
  EXPECT_EQ(Control<QLabel>(&reading, 153)->text(), QString::fromUtf8("DISTRIBUTION \xc3\xa9"));

  TProgressDialog all(nullptr, TProgressTemplate::AllTreesInfo);
  auto* meter = Control<TMeter>(&all, 154);
  all.SetMeterTotal(200);
  all.SetMeterDone(50);
  EXPECT_EQ(meter->Total(), 200);
  EXPECT_EQ(meter->Done(), 50);
  EXPECT_EQ(meter->maximum(), 200);
  EXPECT_EQ(meter->value(), 50);
  reading.SetMeterDone(3);  // no meter: ignored
}

TEST(ProgressDialogTest, TheMeterNeverShowsTheBusyIndicator) {
  TMeter meter;
  EXPECT_EQ(meter.objectName(), "id154");
  // A Qt progress bar shows the busy indicator when its minimum and maximum are both 0. The
  // maximum must therefore stay above 0 even while no total is known.
  meter.SetDone(5);
  EXPECT_GT(meter.maximum(), 0);
  EXPECT_EQ(meter.value(), 0);
  meter.SetTotal(4);
  // The 5 done before the total was known are remembered, and limited to the total of 4.
  EXPECT_EQ(meter.value(), 4);
  // A negative total is treated as no total: the bar stays empty, with a maximum above 0.
  meter.SetTotal(-3);
  EXPECT_GT(meter.maximum(), 0);
  EXPECT_EQ(meter.value(), 0);
}

TEST(ProgressDialogTest, TheFrameIsDisabledWhileTheDialogExists) {
  QMainWindow frame;
  frame.show();
  {
    // The inner block ends the dialog's life, which must enable the frame again even though nobody
    // pressed OK.
    TProgressDialog dialog(&frame, TProgressTemplate::ShowTreesInfo);
    dialog.show();
    EXPECT_FALSE(frame.isEnabled());
    EXPECT_TRUE(dialog.isEnabled()) << "the dialog must not be disabled with the frame";
    EXPECT_TRUE(Control<QPushButton>(&dialog, idCancel)->isEnabled());
  }
  EXPECT_TRUE(frame.isEnabled());
}

TEST(ProgressDialogTest, OpeningClearsTheCancelFlagAndCancelSetsIt) {
  // Set beforehand to stand for a cancelled earlier run. A new dialog has to clear it, or its
  // computation would stop at once.
  SetCancelRequested(true);
  TProgressDialog dialog(nullptr, TProgressTemplate::ConsensusInfo);
  EXPECT_FALSE(CancelRequested());
  dialog.show();
  Control<QPushButton>(&dialog, idCancel)->click();
  EXPECT_TRUE(CancelRequested());
  EXPECT_TRUE(dialog.isVisible()) << "the computation decides when it stops";
  EXPECT_FALSE(dialog.IsClosed());
  // Escape must not hide the dialog while the computation still runs and updates it.
  QTest::keyClick(&dialog, Qt::Key_Escape);
  EXPECT_TRUE(dialog.isVisible());
  dialog.close();
  EXPECT_TRUE(dialog.isVisible()) << "the window's close button is Cancel";
  // The flag is global, so leaving it set would reach into the tests that follow.
  SetCancelRequested(false);
}

TEST(ProgressDialogTest, FinishingWaitsForOk) {
  for (const auto& [successful, status] :
       {std::pair{true, "Successful"}, std::pair{false, "User terminated"}}) {
    QMainWindow frame;
    frame.show();
    TProgressDialog dialog(&frame, TProgressTemplate::TreeToTreeInfo);
    dialog.show();
    // Waits() is true only between finishing and closing: false here, true after the finish call,
    // false again after OK.
    EXPECT_FALSE(dialog.Waits());
    successful ? dialog.FinishSuccessful() : dialog.FinishTerminated();
    EXPECT_EQ(Control<QLabel>(&dialog, 150)->text(), status);
    auto* ok = Control<QPushButton>(&dialog, idOk);
    auto* cancel = Control<QPushButton>(&dialog, idCancel);
    EXPECT_TRUE(dialog.Finished());
    EXPECT_TRUE(dialog.Waits());
    EXPECT_TRUE(ok->isEnabled());
    // OK takes over the default and the focus from Cancel, so that Enter closes the finished
    // dialog.
    EXPECT_TRUE(ok->isDefault());
    EXPECT_EQ(dialog.focusWidget(), ok);
    EXPECT_FALSE(cancel->isEnabled());
    EXPECT_FALSE(cancel->isDefault());
    EXPECT_FALSE(dialog.IsClosed());
    EXPECT_FALSE(frame.isEnabled());
    ok->click();
    // Closing hides the dialog but does not destroy it. The frame is therefore enabled by OK here
    // and not by the destructor.
    EXPECT_TRUE(dialog.IsClosed());
    EXPECT_FALSE(dialog.Waits());
    EXPECT_TRUE(dialog.isHidden());
    EXPECT_TRUE(frame.isEnabled()) << "OK re-enables the frame";
  }
}

TEST(ProgressDialogTest, CancelAfterFinishingClosesInsteadOfCancelling) {
  for (const char* how : {"escape", "close button"}) {
    SCOPED_TRACE(how);
    TProgressDialog dialog(nullptr, TProgressTemplate::MapTrees);
    dialog.show();
    dialog.FinishSuccessful();
    // Converted to std::string so that the characters are compared and not the pointers.
    if (std::string(how) == "escape") {
      QTest::keyClick(&dialog, Qt::Key_Escape);
    } else {
      dialog.close();
    }
    EXPECT_TRUE(dialog.IsClosed());
    EXPECT_TRUE(dialog.isHidden());
    // The work is already done, so Escape and the close button count as OK and must not leave a
    // cancel request behind.
    EXPECT_FALSE(CancelRequested());
  }
}

TEST(ProgressDialogTest, WithoutButtonsTheDialogNeverWaits) {
  QMainWindow frame;
  frame.show();
  // Held by pointer so that the test can destroy the dialog midway and look at the frame
  // afterwards.
  auto dialog = std::make_unique<TProgressDialog>(&frame, TProgressTemplate::CheckOutgroup);
  dialog->show();
  QTest::keyClick(dialog.get(), Qt::Key_Escape);
  EXPECT_TRUE(dialog->isVisible());
  // There is no Cancel in this template, so Escape neither closes the dialog nor asks the
  // computation to stop.
  EXPECT_FALSE(CancelRequested());
  dialog->FinishSuccessful();
  EXPECT_FALSE(dialog->Waits());
  // Finishing closes nothing here. Only the destruction of the dialog gives the frame back.
  EXPECT_FALSE(frame.isEnabled());
  dialog.reset();
  EXPECT_TRUE(frame.isEnabled());
}

TEST(ProgressDialogTest, UpdatesLetTheUserInterfaceRun) {
  TProgressDialog dialog(nullptr, TProgressTemplate::WriteTreesInfo);
  std::chrono::milliseconds now{1000};
  // The clock is replaced by a variable captured by reference, so the test moves time by changing
  // it and needs no real waiting.
  dialog.SetClock([&now] { return now; });
  dialog.show();
  // Without this step the update would come too soon after opening to process events, and the
  // click would stay in the queue.
  now += TProgressDialog::kPumpInterval;
  // A click waiting in the event queue is handled by the next update, as a user's would be.
  QMetaObject::invokeMethod(Control<QPushButton>(&dialog, idCancel), &QPushButton::click,
                            Qt::QueuedConnection);
  // The click is only queued so far. The flag must change in the next call, which shows that the
  // update itself ran the event.
  EXPECT_FALSE(CancelRequested());
  dialog.SetMeterDone(1);
  EXPECT_TRUE(CancelRequested());
  SetCancelRequested(false);
}

TEST(ProgressDialogTest, UpdatesInQuickSuccessionPumpOncePerInterval) {
  TProgressDialog dialog(nullptr, TProgressTemplate::ReadingTrees);
  std::chrono::milliseconds now{1000};
  dialog.SetClock([&now] { return now; });
  dialog.show();
  int handled = 0;
  // Each call queues one function that adds 1 to handled, so the count tells whether the dialog
  // processed events since.
  const auto post = [&] {
    QMetaObject::invokeMethod(
        &dialog, [&handled] { ++handled; }, Qt::QueuedConnection);
  };
  post();
  dialog.ShowNumber(piTreeNumber, 1);
  EXPECT_EQ(handled, 0) << "work shorter than the interval is not slowed by painting the dialog";
  // The event posted above is still waiting. Time has now reached a full interval since opening,
  // so the next update handles it.
  now += TProgressDialog::kPumpInterval;
  dialog.ShowNumber(piTreeNumber, 1);
  EXPECT_EQ(handled, 1) << "the first pump comes an interval after opening";
  post();
  // One millisecond short of the interval since the last pump, so the event has to wait while the
  // label already changes.
  now += TProgressDialog::kPumpInterval - std::chrono::milliseconds(1);
  dialog.ShowNumber(piTreeNumber, 2);
  EXPECT_EQ(handled, 1);
  EXPECT_EQ(Control<QLabel>(&dialog, piTreeNumber)->text(), "2") << "the text changes at once";
  // The missing millisecond makes the interval exactly full, which is enough for the next pump.
  now += std::chrono::milliseconds(1);
  dialog.ShowNumber(piTreeNumber, 3);
  EXPECT_EQ(handled, 2);
  post();
  // The clock has not moved since the last pump, so only a pump that disregards the interval can
  // handle this event.
  dialog.FinishSuccessful();
  EXPECT_EQ(handled, 3) << "finishing pumps whenever it comes";
  post();
  // IsClosed() is what a waiting caller asks repeatedly, so it processes events too. Otherwise the
  // click on OK could not arrive.
  EXPECT_FALSE(dialog.IsClosed());
  EXPECT_EQ(handled, 4) << "so does waiting";
}

}  // namespace
