/*
 * Drives the random trees and all trees dialogs as a user would: controls are looked up by number,
 * clicked or typed into, and the outcome is read back from the controls, the OK button and
 * Options(). Each dialog is built on a TScriptedDialogs that counts beeps, so an accept() refused
 * while OK is disabled shows as one beep and a dialog still open. Tests that check isHidden() call
 * show() first, because a dialog that was never shown already counts as hidden.
 */
#include "app/gui/generate_dialogs.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QPushButton>
#include <QRadioButton>
#include <QtTest/QTest>

#include "app/gui/control_id.h"
#include "app/gui/number_box.h"
#include "tests/gui/scripted_dialogs.h"

namespace {

// Replaces the whole content of a box through key events, so the dialog reacts as it does to a
// user. The Backspace is what makes an empty text work: keyClicks() with "" sends no keys, and the
// old number would stay.
void Type(QWidget& dialog, int id, const QString& text) {
  auto* box = Control<QLineEdit>(&dialog, id);
  box->selectAll();
  QTest::keyClick(box, Qt::Key_Backspace);
  QTest::keyClicks(box, text);
}

bool OkEnabled(QWidget& dialog) { return Control<QPushButton>(&dialog, idOk)->isEnabled(); }

TEST(RandomTreesDialogTest, StartsAtTheInitialValues) {
  TScriptedDialogs user;
  TRandomTreesDialog dialog(nullptr, user);
  EXPECT_EQ(dialog.objectName(), "RANDOM_TREES_DIALOG");
  EXPECT_EQ(dialog.windowTitle(), "Random Trees");
  EXPECT_EQ(dialog.HelpContext(), 108);
  EXPECT_TRUE(Control<QRadioButton>(&dialog, 301)->isChecked());
  EXPECT_TRUE(Control<QCheckBox>(&dialog, 302)->isChecked());
  EXPECT_TRUE(Control<QRadioButton>(&dialog, 308)->isEnabled());
  EXPECT_TRUE(Control<QRadioButton>(&dialog, 311)->isChecked());
  EXPECT_EQ(Control<QLineEdit>(&dialog, 309)->text(), "1");
  EXPECT_EQ(Control<QLineEdit>(&dialog, 300)->text(), "3");
  EXPECT_EQ(Control<QLineEdit>(&dialog, 310)->text(), "1");
  EXPECT_EQ(Control<QLineEdit>(&dialog, 309)->maxLength(), 5);
  EXPECT_EQ(Control<QLineEdit>(&dialog, 300)->maxLength(), 3);
  EXPECT_EQ(Control<QLineEdit>(&dialog, 310)->maxLength(), 10);
  EXPECT_TRUE(OkEnabled(dialog));
  const TRandomOptions options = dialog.Options();
  EXPECT_EQ(options.Model, TRandomModel::Labeled);
  EXPECT_TRUE(options.Rooted);
  EXPECT_EQ(options.TreeTotal, 1);
  EXPECT_EQ(options.LeafTotal, 3);
  // An empty Seed goes with radio button 311 being checked; the 1 shown in box 310 is not passed
  // on.
  EXPECT_FALSE(options.Seed.has_value());
}

TEST(RandomTreesDialogTest, OkFollowsBothNumbers) {
  struct Case {
    bool rooted;
    QString trees;
    QString leaves;
    bool ok;
  };
  // The cases sit on both sides of each lower limit: 0 trees fails and 1 passes, 2 leaves fails
  // and 3 passes when rooted, 3 fails and 4 passes when unrooted. An empty box counts as invalid.
  // 10000 and 100 fill their boxes to the maximum lengths of 5 and 3.
  const Case cases[] = {
      {true, "1", "3", true},   {true, "10000", "100", true}, {true, "0", "10", false},
      {true, "", "10", false},  {true, "10", "2", false},     {true, "10", "", false},
      {false, "10", "4", true}, {false, "10", "3", false},    {true, "5", "99", true},
  };
  for (const Case& c : cases) {
    TScriptedDialogs user;
    TRandomTreesDialog dialog(nullptr, user);
    dialog.show();
    // The click has to come before the typing. Unticking 302 raises a shown 3 to 4, so a 3 typed
    // earlier would be corrected and the unrooted case with 3 leaves would find OK enabled.
    if (!c.rooted) ClickControl(dialog, 302);
    Type(dialog, 309, c.trees);
    Type(dialog, 300, c.leaves);
    EXPECT_EQ(OkEnabled(dialog), c.ok) << c.trees.toStdString() << " trees, " << c.leaves.toStdString();
    // Calls accept() directly because a click on a disabled button does nothing; this way the
    // dialog's own refusal, with its beep, is reached.
    dialog.accept();
    EXPECT_EQ(dialog.isHidden(), c.ok);
    EXPECT_EQ(user.beeps, c.ok ? 0 : 1);
  }
}

TEST(RandomTreesDialogTest, EnterBeepsWhileOkIsDisabledAndClosesOtherwise) {
  TScriptedDialogs user;
  TRandomTreesDialog dialog(nullptr, user);
  dialog.show();
  Type(dialog, 309, "0");
  // Enter goes to the edit box, not to the dialog, as it would with the cursor in the field.
  QTest::keyClick(Control<QLineEdit>(&dialog, 309), Qt::Key_Return);
  EXPECT_FALSE(dialog.isHidden());
  EXPECT_EQ(user.beeps, 1);
  Type(dialog, 309, "20");
  QTest::keyClick(Control<QLineEdit>(&dialog, 309), Qt::Key_Return);
  EXPECT_TRUE(dialog.isHidden());
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  EXPECT_EQ(dialog.Options().TreeTotal, 20);
}

TEST(RandomTreesDialogTest, UnrootedGraysTheDendrogramAndRaisesTheMinimum) {
  TScriptedDialogs user;
  TRandomTreesDialog dialog(nullptr, user);
  dialog.show();
  // Selects 308 first, so that unticking 302 has to move the selection as well as disable the
  // button: it falls back to 301.
  ClickControl(dialog, 308);
  ClickControl(dialog, 302);
  EXPECT_FALSE(Control<QRadioButton>(&dialog, 308)->isEnabled());
  EXPECT_TRUE(Control<QRadioButton>(&dialog, 301)->isChecked());
  // The 3 shown goes up to the new minimum.
  EXPECT_EQ(Control<QLineEdit>(&dialog, 300)->text(), "4");
  EXPECT_EQ(Control<TNumberBox>(&dialog, 300)->Minimum(), 4);
  ClickControl(dialog, 302);
  EXPECT_TRUE(Control<QRadioButton>(&dialog, 308)->isEnabled());
  EXPECT_EQ(Control<TNumberBox>(&dialog, 300)->Minimum(), 3);
  // Lowering the minimum from 4 to 3 leaves the text alone, since 4 is still in range. The value
  // changes only when a new limit excludes it.
  EXPECT_EQ(Control<QLineEdit>(&dialog, 300)->text(), "4");
}

TEST(RandomTreesDialogTest, AUsersSeedMustBeAboveZero) {
  TScriptedDialogs user;
  TRandomTreesDialog dialog(nullptr, user);
  dialog.show();
  // Choosing 312 makes the number in box 310 count as the seed. An empty box and 0 are then both
  // refused by accept(), and unlike a bad tree or leaf number they cause no beep, which the zero
  // count at the end confirms.
  ClickControl(dialog, 312);
  Type(dialog, 310, "");
  dialog.accept();
  EXPECT_FALSE(dialog.isHidden());
  Type(dialog, 310, "0");
  dialog.accept();
  EXPECT_FALSE(dialog.isHidden());
  // A ten-digit number, so it just fits the box's maximum length of 10, and it must come back from
  // Options() undamaged.
  Type(dialog, 310, "2147483646");
  ClickControl(dialog, 307);
  Type(dialog, 309, "250");
  Type(dialog, 300, "12");
  ClickControl(dialog, idOk);
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  EXPECT_EQ(user.beeps, 0);
  const TRandomOptions options = dialog.Options();
  EXPECT_EQ(options.Model, TRandomModel::Unlabeled);
  EXPECT_EQ(options.TreeTotal, 250);
  EXPECT_EQ(options.LeafTotal, 12);
  EXPECT_EQ(options.Seed, 2147483646);
}

// The same empty box 310 that blocks accept() once 312 is chosen is ignored here, because the
// dialog starts with 311 checked.
TEST(RandomTreesDialogTest, AnEmptySeedDoesNotMatterWithTheClock) {
  TScriptedDialogs user;
  TRandomTreesDialog dialog(nullptr, user);
  dialog.show();
  Type(dialog, 310, "");
  dialog.accept();
  EXPECT_TRUE(dialog.isHidden());
}

TEST(RandomTreesDialogTest, StartsFromGivenOptions) {
  TScriptedDialogs user;
  TRandomOptions initial;
  initial.Model = TRandomModel::LabeledDendrogram;
  initial.TreeTotal = 40;
  initial.LeafTotal = 9;
  initial.Seed = 77;
  TRandomTreesDialog dialog(nullptr, user, initial);
  // The given model selects 308, and a Seed that holds a value selects 312 in place of 311.
  // Options() must then return the same numbers without any input.
  EXPECT_TRUE(Control<QRadioButton>(&dialog, 308)->isChecked());
  EXPECT_TRUE(Control<QRadioButton>(&dialog, 312)->isChecked());
  const TRandomOptions options = dialog.Options();
  EXPECT_EQ(options.Model, TRandomModel::LabeledDendrogram);
  EXPECT_EQ(options.TreeTotal, 40);
  EXPECT_EQ(options.LeafTotal, 9);
  EXPECT_EQ(options.Seed, 77);
}

TEST(AllTreesDialogTest, StartsAtTheInitialValues) {
  TScriptedDialogs user;
  TAllTreesDialog dialog(nullptr, user);
  EXPECT_EQ(dialog.objectName(), "ALLTREES_DIALOG");
  EXPECT_EQ(dialog.windowTitle(), "Generate All Trees");
  EXPECT_EQ(dialog.HelpContext(), 107);
  EXPECT_TRUE(Control<QCheckBox>(&dialog, 301)->isChecked());
  EXPECT_TRUE(Control<QCheckBox>(&dialog, 302)->isChecked());
  auto* leaves = Control<TSpinNumberBox>(&dialog, 300);
  // Stops the test here if control 300 has another type, as the lines below dereference the
  // pointer.
  ASSERT_NE(leaves, nullptr);
  EXPECT_EQ(leaves->text(), "3");
  EXPECT_EQ(leaves->maxLength(), 3);
  // The box and its Nudge must refer to each other: Spin() leads to control 303 and Buddy() leads
  // back to the box.
  EXPECT_EQ(leaves->Spin(), Control<Nudge>(&dialog, 303));
  EXPECT_EQ(leaves->Spin()->Buddy(), leaves);
  EXPECT_EQ(leaves->Spin()->Range(), (NudgeRange{3, 7}));
  const TAllOptions options = dialog.Options();
  EXPECT_EQ(options.Model, TAllModel::Labeled);
  EXPECT_TRUE(options.Rooted);
  EXPECT_EQ(options.LeafTotal, 3);
}

TEST(AllTreesDialogTest, TheRangeFollowsTheCheckBoxesAndClamps) {
  struct Case {
    bool labeled;
    bool rooted;
    long minimum;
    long maximum;
  };
  // Each combination of the two check boxes has its own range. Leaving out 302 raises the minimum
  // from 3 to 4, and leaving out 301 raises the maximum, from 7 to 15 when rooted and from 8 to 19
  // when unrooted.
  const Case cases[] = {{true, true, 3, 7}, {false, true, 3, 15}, {true, false, 4, 8}, {false, false, 4, 19}};
  for (const Case& c : cases) {
    TScriptedDialogs user;
    TAllTreesDialog dialog(nullptr, user);
    dialog.show();
    if (!c.labeled) ClickControl(dialog, 301);
    if (!c.rooted) ClickControl(dialog, 302);
    auto* leaves = Control<TSpinNumberBox>(&dialog, 300);
    EXPECT_EQ(leaves->Minimum(), c.minimum);
    EXPECT_EQ(leaves->Maximum(), c.maximum);
    // The box and its Nudge each report a range, and the two must agree after every change of the
    // check boxes.
    EXPECT_EQ(leaves->Spin()->Range(),
              (NudgeRange{static_cast<uint16_t>(c.minimum), static_cast<uint16_t>(c.maximum)}));
    EXPECT_EQ(leaves->Value(), c.minimum);  // the 3 shown rises to an unrooted minimum
    const TAllOptions options = dialog.Options();
    EXPECT_EQ(options.Model, c.labeled ? TAllModel::Labeled : TAllModel::Unlabeled);
    EXPECT_EQ(options.Rooted, c.rooted);
  }
}

TEST(AllTreesDialogTest, UnrootedUnlabeledTenClampsToSevenWhenRootedLabeled) {
  TScriptedDialogs user;
  TAllTreesDialog dialog(nullptr, user);
  dialog.show();
  ClickControl(dialog, 301);
  ClickControl(dialog, 302);
  Type(dialog, 300, "10");
  EXPECT_EQ(dialog.Options().LeafTotal, 10);
  // With both boxes unticked the range is 4 to 19, so 10 was valid. Ticking 301 narrows it to 4 to
  // 8 and ticking 302 to 3 to 7, which leaves 7 in the box, the Nudge and Options() alike.
  ClickControl(dialog, 301);
  ClickControl(dialog, 302);
  EXPECT_EQ(Control<QLineEdit>(&dialog, 300)->text(), "7");
  EXPECT_EQ(Control<TSpinNumberBox>(&dialog, 300)->Spin()->Value(), 7);
  EXPECT_EQ(dialog.Options().LeafTotal, 7);
}

TEST(AllTreesDialogTest, OkOnlyBeepsBelowTheMinimum) {
  struct Case {
    bool rooted;
    QString leaves;
    bool ok;
  };
  // The limit moves with the check box: 3 is accepted when rooted but refused when unrooted, where
  // 4 is the lowest and 8 the highest value of the range.
  for (const Case& c : {Case{true, "3", true}, Case{true, "2", false}, Case{true, "", false},
                        Case{false, "3", false}, Case{false, "4", true}, Case{false, "8", true}}) {
    TScriptedDialogs user;
    TAllTreesDialog dialog(nullptr, user);
    dialog.show();
    if (!c.rooted) ClickControl(dialog, 302);
    Type(dialog, 300, c.leaves);
    EXPECT_EQ(OkEnabled(dialog), c.ok) << c.leaves.toStdString();
    dialog.accept();
    EXPECT_EQ(dialog.isHidden(), c.ok);
    EXPECT_EQ(user.beeps, c.ok ? 0 : 1);
  }
}

TEST(AllTreesDialogTest, EnterBeepsWhileOkIsDisabled) {
  TScriptedDialogs user;
  TAllTreesDialog dialog(nullptr, user);
  dialog.show();
  ClickControl(dialog, 302);
  Type(dialog, 300, "");
  // Here the key goes to the dialog itself, so the beep does not depend on which control has the
  // focus.
  QTest::keyClick(&dialog, Qt::Key_Return);
  EXPECT_FALSE(dialog.isHidden());
  EXPECT_EQ(user.beeps, 1);
}

TEST(AllTreesDialogTest, TheSpinKeysStepWithinTheRange) {
  TScriptedDialogs user;
  TAllTreesDialog dialog(nullptr, user);
  dialog.show();
  auto* leaves = Control<TSpinNumberBox>(&dialog, 300);
  // Starting from 3, four presses reach the maximum of 7 and the other two must change nothing.
  // The Down press then gives 6, which shows that the extra presses were not stored up.
  for (int i = 0; i < 6; ++i) QTest::keyClick(leaves, Qt::Key_Up);
  EXPECT_EQ(leaves->text(), "7");
  EXPECT_EQ(dialog.Options().LeafTotal, 7);
  QTest::keyClick(leaves, Qt::Key_Down);
  EXPECT_EQ(dialog.Options().LeafTotal, 6);
}

}  // namespace
