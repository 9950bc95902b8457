/*
 * Opens the style dialog on an id text and style bits, works its controls by object name as a user
 * would, and reads back the outcome. The id goes into an edit field and the wrap bit into a check
 * box, and Result() puts both together again with the style bits that the dialog does not show.
 */
#include "spin/spin_style_dialog.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "spin/nudge.h"

namespace {

TEST(SpinStyleDialog, ShowsTheIdAndTheWrapBit) {
  TSpinStyleDialog dialog({"103", SPNS_WRAP});
  EXPECT_EQ(dialog.objectName(), "101");
  EXPECT_EQ(dialog.windowTitle(), "Spin Button Style");
  auto* value = dialog.findChild<QLineEdit*>("id100");
  auto* wrap = dialog.findChild<QCheckBox*>("id101");
  ASSERT_NE(value, nullptr);
  ASSERT_NE(wrap, nullptr);
  EXPECT_EQ(value->text(), "103");
  EXPECT_EQ(wrap->text(), "&Wrap around");
  EXPECT_TRUE(wrap->isChecked());
  auto* label = dialog.findChild<QLabel*>();
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(label->text(), " &ID Value:");
  EXPECT_EQ(label->buddy(), value);
  ASSERT_NE(dialog.findChild<QPushButton*>("id1"), nullptr);
  ASSERT_NE(dialog.findChild<QPushButton*>("id2"), nullptr);
  // The temporary dialog lives until the end of the full expression, so the check box found in it
  // is still valid when read.
  EXPECT_FALSE(TSpinStyleDialog({"7", 0}).findChild<QCheckBox*>("id101")->isChecked());
}

// OK gives what the controls show; the style's other bits stay as they were.
TEST(SpinStyleDialog, OkTakesTheControlsAndKeepsOtherBits) {
  TSpinStyleDialog dialog({"103", 0x0004 | SPNS_WRAP});
  dialog.show();
  auto* value = dialog.findChild<QLineEdit*>("id100");
  // Typed keys go in at the cursor, so the old 103 must go first or the two numbers would mix.
  value->clear();
  QTest::keyClicks(value, "204");
  QTest::mouseClick(dialog.findChild<QCheckBox*>("id101"), Qt::LeftButton);
  QTest::mouseClick(dialog.findChild<QPushButton*>("id1"), Qt::LeftButton);
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  EXPECT_EQ(dialog.Result(), (SpinStyle{"204", 0x0004}));

  TSpinStyleDialog setting({"5", 0x0008});
  // Result() reads the controls as they stand, so it needs neither a shown dialog nor a click on
  // OK.
  setting.findChild<QCheckBox*>("id101")->setChecked(true);
  EXPECT_EQ(setting.Result(), (SpinStyle{"5", 0x0008 | SPNS_WRAP}));
}

TEST(SpinStyleDialog, CancelRejects) {
  TSpinStyleDialog dialog({"103", SPNS_WRAP});
  dialog.show();
  QTest::mouseClick(dialog.findChild<QPushButton*>("id2"), Qt::LeftButton);
  EXPECT_EQ(dialog.result(), QDialog::Rejected);
}

}  // namespace
