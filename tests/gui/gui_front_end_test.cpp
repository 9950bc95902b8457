/*
 * Checks how TGuiFrontEnd opens and closes progress dialogs around a long operation and how it
 * turns questions and messages into message boxes. The frame is disabled while a progress dialog
 * is open and enabled again once it closes. Where a finished dialog waits for the user, the
 * handler given to OnWait() plays that part: it inspects the dialog and clicks OK. Such a handler
 * must be registered before the call that leads to the wait.
 */
#include "app/gui/gui_front_end.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QMainWindow>
#include <QPushButton>
#include <QSignalSpy>

#include "app/commands/file_commands.h"
#include "app/commands/session.h"
#include "app/gui/control_id.h"
#include "app/gui/help_dialog.h"
#include "app/gui/meter.h"
#include "app/gui/progress_dialog.h"
#include "output/display_buffer.h"
#include "tests/gui/scripted_dialogs.h"

namespace {

// Gives each test a visible frame, a scripted user and a front end joined to both. frontEnd is
// declared last because it is built from the other two; it is therefore also destroyed first.
struct FrontEndFixture : ::testing::Test {
  FrontEndFixture() { frame.show(); }
  QMainWindow frame;
  TScriptedDialogs user;
  TGuiFrontEnd frontEnd{&frame, user};
};

using GuiFrontEndTest = FrontEndFixture;

TEST_F(GuiFrontEndTest, ARandomGenerationShowsItsDialogAndWaitsForOk) {
  QSignalSpy working(&frontEnd, &TGuiFrontEnd::working);
  QSignalSpy ready(&frontEnd, &TGuiFrontEnd::ready);
  // These variables carry what the handler saw out to the checks below, because the dialog is gone
  // by the time GenerateRandom() returns. frameEnabled starts as true so that a handler that never
  // ran fails the test.
  int done = 0;
  bool frameEnabled = true;
  user.OnWait("ALLTREES_INFO_DIALOG", [&](QDialog& dialog) {
    auto& progress = static_cast<TProgressDialog&>(dialog);
    EXPECT_TRUE(progress.isVisible());
    EXPECT_EQ(progress.windowTitle(), "Generating Trees");
    done = Control<TMeter>(&progress, 154)->value();
    frameEnabled = frame.isEnabled();
    // During the wait working has been emitted once and ready not yet; ready follows only after
    // the dialog is closed.
    EXPECT_EQ(working.size(), 1);
    EXPECT_TRUE(ready.isEmpty());
    ClickControl(dialog, idOk);
  });
  TSession session(&frontEnd);
  // Asks for 20 labeled, rooted trees of 6 leaves with seed 1, so the meter must stand at 20 when
  // the dialog waits.
  const TCommandResult result = GenerateRandom(session, {TRandomModel::Labeled, true, 20, 6, 1});
  EXPECT_TRUE(result.Ok()) << result.Message;
  EXPECT_EQ(session.DocumentCount(), 1);
  EXPECT_EQ(user.waits, std::vector<QString>{"ALLTREES_INFO_DIALOG"});
  EXPECT_EQ(done, 20);
  EXPECT_FALSE(frameEnabled) << "the frame is disabled while the dialog is open";
  EXPECT_TRUE(frame.isEnabled());
  EXPECT_EQ(frontEnd.Progress(), nullptr);
  EXPECT_EQ(CurrentProgress(), nullptr);
  EXPECT_EQ(ready.size(), 1);
  EXPECT_TRUE(user.AllUsed());
}

TEST_F(GuiFrontEndTest, CancelDuringTheRunEndsUserTerminated) {
  // The user's click waits in the event queue from the moment the dialog shows; the generation's
  // first update handles it, on a clock by which every update comes an interval after the last.
  QObject::connect(&frontEnd, &TGuiFrontEnd::working, &frontEnd, [this] {
    // Relies on the progress dialog being open already when working is emitted. The clock keeps
    // its own time in the mutable lambda and moves on one kPumpInterval per call, so the test does
    // not depend on how fast the machine runs.
    frontEnd.Progress()->SetClock(
        [now = std::chrono::milliseconds(0)]() mutable { return now += TProgressDialog::kPumpInterval; });
    // The queued connection keeps the click from running inside this handler; it takes effect only
    // when events are next processed.
    QMetaObject::invokeMethod(Control<QPushButton>(frontEnd.Progress(), idCancel), &QPushButton::click,
                              Qt::QueuedConnection);
  });
  QString status;
  user.OnWait("ALLTREES_INFO_DIALOG", [&](QDialog& dialog) {
    // Control() gives null for a control the dialog lacks, so the label is tested before its text
    // is read.
    status = Control<QLabel>(&dialog, piStatus) ? Control<QLabel>(&dialog, piStatus)->text() : "no status";
    EXPECT_FALSE(Control<QPushButton>(&dialog, idCancel)->isEnabled());
    ClickControl(dialog, idOk);
  });
  TSession session(&frontEnd);
  // The display buffer may hold text from earlier work, so its length is noted and only what the
  // run adds is searched.
  const size_t start = DisplayBuffer().Text().size();
  const TCommandResult result = GenerateRandom(session, {TRandomModel::Labeled, true, 1000, 10, 1});
  EXPECT_TRUE(result.UserTerminated()) << result.Message;
  EXPECT_EQ(session.DocumentCount(), 0);
  EXPECT_EQ(status, "no status") << "the generation dialog has a meter only";
  EXPECT_NE(DisplayBuffer().Text().substr(start).find("***User terminated***"), std::string::npos);
  EXPECT_EQ(user.waits, std::vector<QString>{"ALLTREES_INFO_DIALOG"});
  EXPECT_TRUE(frame.isEnabled());
}

TEST_F(GuiFrontEndTest, AReadingDialogSaysUserTerminated) {
  auto* display = frontEnd.OpenProgress(TProgressTemplate::ReadingTrees);
  ASSERT_NE(display, nullptr);
  EXPECT_EQ(frontEnd.Progress()->objectName(), "READING_TREES");
  EXPECT_FALSE(frame.isEnabled());
  display->FinishTerminated();
  QString status;
  // Registered after FinishTerminated() but before CloseProgress(), since closing is the step that
  // waits for the user.
  user.OnWait("READING_TREES", [&](QDialog& dialog) {
    status = Control<QLabel>(&dialog, piStatus)->text();
    ClickControl(dialog, idOk);
  });
  frontEnd.CloseProgress(*display);
  EXPECT_EQ(status, "User terminated");
  EXPECT_TRUE(frame.isEnabled());
}

// Two different reasons lead to the same immediate close: ReadingTrees is never marked as
// finished, and CheckOutgroup is finished but has no button to wait for. The empty list of waits
// proves that neither stopped for the user.
TEST_F(GuiFrontEndTest, AnUnfinishedOrButtonlessDialogClosesAtOnce) {
  for (TProgressTemplate dialog : {TProgressTemplate::ReadingTrees, TProgressTemplate::CheckOutgroup}) {
    TProgressDisplay* display = frontEnd.OpenProgress(dialog);
    if (dialog == TProgressTemplate::CheckOutgroup) display->FinishSuccessful();
    frontEnd.CloseProgress(*display);
    EXPECT_EQ(frontEnd.Progress(), nullptr);
    EXPECT_TRUE(frame.isEnabled());
  }
  EXPECT_TRUE(user.waits.empty());
}

TEST_F(GuiFrontEndTest, OpeningASecondDialogClosesTheFirst) {
  frontEnd.OpenProgress(TProgressTemplate::ShowTreesInfo);
  TProgressDisplay* second = frontEnd.OpenProgress(TProgressTemplate::MapTrees);
  EXPECT_EQ(frontEnd.Progress()->objectName(), "MAP_TREES_DIALOG");
  EXPECT_FALSE(frame.isEnabled());
  // Closing the second dialog alone must enable the frame again, so the first one's disabling may
  // not linger or be counted twice.
  frontEnd.CloseProgress(*second);
  EXPECT_TRUE(frame.isEnabled());
}

TEST_F(GuiFrontEndTest, QuestionsAreYesNoWithTheQuestionIcon) {
  for (const auto& [answer, yes] : {std::pair{TAnswer::Yes, true}, std::pair{TAnswer::No, false}}) {
    // The reply is set before Ask() is called, because the scripted user has to have it ready when
    // the message box comes up.
    user.Answer(answer);
    EXPECT_EQ(frontEnd.Ask(TQuestion::KeepInterruptedSearch), yes);
  }
  // ASSERT rather than EXPECT, as the lines below index into the list.
  ASSERT_EQ(user.messages.size(), 2u);
  EXPECT_EQ(user.messages[0].Caption, "Search Interupted");
  EXPECT_EQ(user.messages[0].Text, "Trees found so far will be lost unless you save them. Save?");
  EXPECT_EQ(user.messages[0].Buttons, TMessageButtons::YesNo);
  EXPECT_EQ(user.messages[0].Icon, TMessageIcon::Question);
}

TEST_F(GuiFrontEndTest, MessagesAreInformationBoxes) {
  frontEnd.ShowMessage("Unable to root trees with this outgroup.");
  ASSERT_EQ(user.messages.size(), 1u);
  EXPECT_EQ(user.messages[0].Caption, "TREVISK");
  EXPECT_EQ(user.messages[0].Text, "Unable to root trees with this outgroup.");
  EXPECT_EQ(user.messages[0].Buttons, TMessageButtons::Ok);
  EXPECT_EQ(user.messages[0].Icon, TMessageIcon::Information);
}

}  // namespace
