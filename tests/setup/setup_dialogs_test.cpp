/*
 * Builds each of the installer's dialogs directly, finds the controls by object name and drives
 * them with simulated keys and clicks. In the dialogs tested here "id1" is OK and "id2" is Cancel,
 * the same names the tests of the whole program rely on. Dialogs are shown rather than executed,
 * so a click is handled at once and the test then reads the texts, the enabled state or the
 * result. The meter and the icons are rendered to images and judged by single pixels. Like any
 * widget code, it needs a QApplication to exist first.
 */
#include "setup/setup_dialogs.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include "setup/installation.h"

namespace {

// The search goes through all levels of children, so labels inside nested layouts or frames count
// too. Callers only ask whether a text is among them, so the order does not matter.
QStringList Texts(const QWidget& dialog) {
  QStringList texts;
  for (const QLabel* label : dialog.findChildren<QLabel*>()) texts << label->text();
  return texts;
}

TEST(WelcomeDialog, ShowsTheDestinationAndItsTexts) {
  TWelcomeDialog dialog("~/trevisk");
  EXPECT_EQ(dialog.objectName(), "1");
  EXPECT_EQ(dialog.windowTitle(), "SetUp");
  EXPECT_FALSE(dialog.windowIcon().isNull());
  const QStringList texts = Texts(dialog);
  EXPECT_TRUE(
      texts.contains("Setup will install the application into the following directory, which it will "
                     "create on your hard disk."));
  EXPECT_TRUE(
      texts.contains("If you want to install the software in a different directory and/or drive type the "
                     "name of the directory below:"));
  EXPECT_TRUE(texts.contains("Copy to:"));
  auto* copyTo = dialog.findChild<QLineEdit*>("id101");
  // An assertion, because the lines after it use the pointer: a missing field ends the test here
  // instead of crashing it.
  ASSERT_NE(copyTo, nullptr);
  EXPECT_EQ(copyTo->text(), "~/trevisk");
  EXPECT_EQ(copyTo->maxLength(), 128);
  ASSERT_NE(dialog.findChild<QPushButton*>("id1"), nullptr);
  EXPECT_EQ(dialog.findChild<QPushButton*>("id1")->text(), "OK");
  ASSERT_NE(dialog.findChild<QPushButton*>("id2"), nullptr);
  EXPECT_EQ(dialog.findChild<QPushButton*>("id2")->text(), "Cancel");
}

// OK of dialogs 1 and 3 follows their edit field: enabled only while it is not empty.
TEST(WelcomeDialog, OkIsEnabledOnlyWhileTheFieldHoldsText) {
  TWelcomeDialog dialog("");
  dialog.show();
  auto* copyTo = dialog.findChild<QLineEdit*>("id101");
  auto* ok = dialog.findChild<QPushButton*>("id1");
  // Nothing has been typed yet, so the button's state must be right from the start and not only
  // after the first change of the text.
  EXPECT_FALSE(ok->isEnabled());
  QTest::keyClicks(copyTo, "/opt/x");
  EXPECT_TRUE(ok->isEnabled());
  // "/opt/x" has six characters, so six backspaces leave the field empty again.
  for (int i = 0; i < 6; ++i) QTest::keyClick(copyTo, Qt::Key_Backspace);
  EXPECT_FALSE(ok->isEnabled());
  // A single blank is enough: the rule is a field that is not empty, with no trimming.
  QTest::keyClicks(copyTo, " ");
  EXPECT_TRUE(ok->isEnabled());
}

TEST(CopyDialog, HoldsTheFileNameTheTwoMetersAndCancel) {
  TCopyDialog dialog(nullptr);
  EXPECT_EQ(dialog.objectName(), "2");
  EXPECT_EQ(dialog.windowTitle(), "SetUp");
  // The dialog is modeless, since copying goes on while it is open and its Cancel has to stay
  // within reach.
  EXPECT_FALSE(dialog.isModal());
  EXPECT_TRUE(Texts(dialog).contains("Copying file:"));
  EXPECT_TRUE(Texts(dialog).contains("Files copied:"));
  // Ties each accessor to the control with the expected name, so code that updates through the
  // accessor and tests that search by name see the same widget.
  EXPECT_EQ(dialog.findChild<QLabel*>("id104"), dialog.FileName());
  EXPECT_EQ(dialog.findChild<TMeter*>("id108"), dialog.FileMeter());
  EXPECT_EQ(dialog.findChild<TMeter*>("id100"), dialog.FilesMeter());
  EXPECT_EQ(dialog.findChild<QPushButton*>("id2"), dialog.CancelButton());
}

TEST(DiskDialog, AsksForTheLabelledDiskWithTheSourcePath) {
  TDiskDialog dialog(nullptr, "TREVISK 2.0 disk 2", "/media/cd/disk1/");
  EXPECT_EQ(dialog.objectName(), "3");
  EXPECT_EQ(dialog.windowTitle(), "SetUp");
  EXPECT_TRUE(Texts(dialog).contains("SetUp needs the following disk:"));
  ASSERT_NE(dialog.findChild<QLabel*>("id102"), nullptr);
  EXPECT_EQ(dialog.findChild<QLabel*>("id102")->text(), "TREVISK 2.0 disk 2");
  auto* path = dialog.findChild<QLineEdit*>("id105");
  ASSERT_NE(path, nullptr);
  EXPECT_EQ(path->text(), "/media/cd/disk1/");
  dialog.show();
  auto* ok = dialog.findChild<QPushButton*>("id1");
  EXPECT_TRUE(ok->isEnabled());
  // Clearing the proposed path must disable OK again, so the prompt cannot be accepted without a
  // path.
  path->clear();
  EXPECT_FALSE(ok->isEnabled());
  QTest::keyClicks(path, "/media/cd/disk2");
  ASSERT_TRUE(ok->isEnabled());
  QTest::mouseClick(ok, Qt::LeftButton);
  EXPECT_EQ(dialog.result(), QDialog::Accepted);

  // A fresh dialog, as the first one already holds the result Accepted.
  TDiskDialog cancelled(nullptr, "L", "/p");
  cancelled.show();
  QTest::mouseClick(cancelled.findChild<QPushButton*>("id2"), Qt::LeftButton);
  EXPECT_EQ(cancelled.result(), QDialog::Rejected);
}

TEST(Meter, DrawsTheShareDone) {
  TMeter meter;
  // One of four parts over 202 pixels ends near x = 50, so x = 10 lies in the done part and x = 60
  // and x = 190 lie beyond it.
  meter.resize(202, 20);
  meter.SetTotal(4);
  meter.SetDone(1);
  EXPECT_EQ(meter.Total(), 4u);
  EXPECT_EQ(meter.Done(), 1u);
  const QImage image = meter.grab().toImage();
  // The expected colours come from the meter's own palette, so the test does not depend on the
  // desktop theme.
  const QColor done = meter.palette().color(QPalette::Highlight);
  const QColor rest = meter.palette().color(QPalette::Base);
  EXPECT_EQ(image.pixelColor(10, 3), done);  // inside the first quarter
  EXPECT_EQ(image.pixelColor(60, 3), rest);  // past it
  EXPECT_EQ(image.pixelColor(190, 3), rest);
  meter.SetDone(4);
  EXPECT_EQ(meter.grab().toImage().pixelColor(190, 3), done);
  // The done count was last set to 4, so the meter now also has more done than its total.
  meter.SetTotal(0);  // nothing to copy: an empty bar, no division by zero
  EXPECT_EQ(meter.grab().toImage().pixelColor(10, 3), rest);
}

TEST(SetupIcons, AreDrawn) {
  for (const char* name : {"ICON_1", "ICON_3"}) {
    const QImage image = SetupIcon(name).pixmap(32, 32).toImage();
    // Checked before the pixel is read, as a null image has no pixels.
    ASSERT_FALSE(image.isNull()) << name;
    EXPECT_GT(image.pixelColor(16, 16).alpha(), 0) << name;  // the middle is painted
  }
}

}  // namespace
