/*
 * Tests the edit boxes for numbers and for lists of ranges. A number box filters each key: other
 * characters get a beep, and a digit that would take the number above the maximum gets a beep and
 * a message. The minimum does not count while typing, as a small number may still grow. A spin
 * number box also keeps a spin button in step with its text, in both directions, and reports new
 * values through valueChanged. A range list box accepts any text and judges it when Check() is
 * called.
 */
#include "app/gui/number_box.h"

#include <gtest/gtest.h>

#include <QDialog>
#include <QSignalSpy>
#include <QtTest/QTest>

#include "app/gui/control_id.h"
#include "profile/selection.h"
#include "spin/nudge.h"
#include "tests/gui/scripted_dialogs.h"

namespace {

TEST(NumberBoxTest, IsNamedByItsIdAndReadsItsNumber) {
  TScriptedDialogs user;
  QDialog dialog;
  // The dialog owns the box and deletes it. The scripted user is declared before the dialog and so
  // outlives both.
  auto* box = new TNumberBox(&dialog, user, 309, 5, 1, 10000);
  EXPECT_EQ(Control<TNumberBox>(&dialog, 309), box);
  EXPECT_EQ(box->maxLength(), 5);
  EXPECT_EQ(box->Value(), -1);
  box->SetValue(250);
  EXPECT_EQ(box->text(), "250");
  EXPECT_EQ(box->Value(), 250);
  // Text set from code does not pass through the key filter, so letters can get in. Value() then
  // gives -1, the same answer as for an empty box.
  box->setText("12x");
  EXPECT_EQ(box->Value(), -1);
}

// One typing test: the text to begin with, the keys sent one after another, and what the box, the
// beep count and the message list must show at the end.
struct KeyCase {
  const char* start;
  const char* typed;
  const char* text;  // afterwards
  int beeps;
  bool message;
};

TEST(NumberBoxTest, KeysAcceptDigitsAndRefuseANumberAboveTheMaximum) {
  // Range 10 to 100: the minimum is not enforced while typing.
  for (const KeyCase& c : {
           // For 1000 the keys give 1, 10 and 100, and the last 0 is refused because 1000 > 100.
           // In 4a2 the letter costs one beep without a message, and the 2 still goes in. A lone 5
           // is below 10 but is accepted, as it could become 50.
           KeyCase{"", "50", "50", 0, false},
           KeyCase{"", "5", "5", 0, false},
           KeyCase{"", "100", "100", 0, false},
           KeyCase{"", "1000", "100", 1, true},
           KeyCase{"", "101", "10", 1, true},
           KeyCase{"", "4a2", "42", 1, false},
           KeyCase{"7", "-", "7", 1, false},
           KeyCase{"7", " ", "7", 1, false},
           KeyCase{"", "999", "99", 1, true},
       }) {
    SCOPED_TRACE(std::string(c.start) + " + " + c.typed);
    // A new user for each case, so that beeps and messages do not add up over the table.
    TScriptedDialogs user;
    QDialog dialog;
    auto* box = new TNumberBox(&dialog, user, 300, 5, 10, 100);
    dialog.show();
    box->setText(c.start);
    QTest::keyClicks(box, c.typed);
    EXPECT_EQ(box->text(), c.text);
    EXPECT_EQ(user.beeps, c.beeps);
    if (c.message) {
      ASSERT_EQ(user.messages.size(), 1u);
      EXPECT_EQ(user.messages[0].Caption, "Error");
      EXPECT_EQ(user.messages[0].Text, "Valid numbers are from 10 to 100");
      EXPECT_EQ(user.messages[0].Buttons, TMessageButtons::Ok);
      EXPECT_EQ(user.messages[0].Icon, TMessageIcon::Exclamation);
    } else {
      EXPECT_TRUE(user.messages.empty());
    }
  }
}

TEST(NumberBoxTest, ARefusedKeyLeavesTheCaretWhereItWas) {
  TScriptedDialogs user;
  QDialog dialog;
  auto* box = new TNumberBox(&dialog, user, 300, 5, 1, 500);
  dialog.show();
  box->setText("45");
  // With the caret after the 4, the first 9 goes into the middle and the caret moves on to 2. The
  // refused key must leave it there, and the box must still have the focus after the message.
  box->setCursorPosition(1);
  QTest::keyClick(box, Qt::Key_9);  // 495 is fine
  EXPECT_EQ(box->text(), "495");
  QTest::keyClick(box, Qt::Key_9);  // 4995 is not
  EXPECT_EQ(box->text(), "495");
  EXPECT_EQ(box->cursorPosition(), 2);
  EXPECT_EQ(dialog.focusWidget(), box);
}

TEST(NumberBoxTest, BackspaceAndEditingKeysWork) {
  TScriptedDialogs user;
  QDialog dialog;
  auto* box = new TNumberBox(&dialog, user, 300, 5, 1, 500);
  dialog.show();
  box->setText("123");
  // The caret is at the end after setText, so Backspace takes the 3. Home and Delete then take the
  // 1, and none of these keys counts as a refused one.
  QTest::keyClick(box, Qt::Key_Backspace);
  EXPECT_EQ(box->text(), "12");
  QTest::keyClick(box, Qt::Key_Home);
  QTest::keyClick(box, Qt::Key_Delete);
  EXPECT_EQ(box->text(), "2");
  EXPECT_EQ(user.beeps, 0);
}

TEST(NumberBoxTest, SetRangeClampsTheShownValue) {
  struct Case {
    const char* start;
    long minimum, maximum;
    const char* text;
  };
  // A number above the new range becomes its maximum and one below it the minimum, so 10 becomes 7
  // and 2 becomes 4. An empty box is filled with the minimum.
  for (const Case& c :
       {Case{"10", 3, 7, "7"}, Case{"5", 3, 7, "5"}, Case{"2", 4, 19, "4"}, Case{"", 3, 15, "3"}}) {
    TScriptedDialogs user;
    TNumberBox box(nullptr, user, 300, 3, 4, 19);
    box.setText(c.start);
    box.SetRange(c.minimum, c.maximum);
    EXPECT_EQ(box.text(), c.text) << c.start;
    EXPECT_EQ(box.Minimum(), c.minimum);
    EXPECT_EQ(box.Maximum(), c.maximum);
  }
}

TEST(NumberBoxExceptTest, RefusesTheExcludedValueWithABeepOnly) {
  TScriptedDialogs user;
  QDialog dialog;
  auto* box = new TNumberBoxExcept(&dialog, user, 170, 4, 1, 50, 12);
  dialog.show();
  // The 1 is accepted, but the 2 would make the excluded 12 and is dropped with a beep. After that
  // 13 is fine, and a further 0 would make 130, which is above 50 and brings the message.
  QTest::keyClicks(box, "12");
  EXPECT_EQ(box->text(), "1");
  EXPECT_EQ(user.beeps, 1);
  EXPECT_TRUE(user.messages.empty());
  QTest::keyClicks(box, "3");
  EXPECT_EQ(box->text(), "13");
  QTest::keyClicks(box, "0");
  EXPECT_EQ(box->text(), "13");
  ASSERT_EQ(user.messages.size(), 1u);
  EXPECT_EQ(user.messages[0].Caption, "Error");
  EXPECT_EQ(user.messages[0].Text, "Valid numbers lie are in the range from 1 to 50");
}

// A spin number box with its spin button in a dialog, as the All trees dialog has them.
struct SpinFixture {
  explicit SpinFixture(long minimum, long maximum, long value, bool wrap = false) {
    // The order counts: the box needs an existing spin button, and its value is set before
    // Initialise, which hands range, value and buddy on to the spin button.
    spin = WithId(new Nudge(&dialog), 303);
    if (wrap) spin->SetStyle(SPNS_WRAP);
    box = new TSpinNumberBox(&dialog, user, 300, 3, minimum, maximum, spin);
    box->SetValue(value);
    box->Initialise();
    // The fixed size of 17 by 25 is what lets a test press the upper or lower half at known
    // points.
    spin->setGeometry(100, 0, 17, 25);
    dialog.show();
  }
  // Declared before the dialog so that it is destroyed after it. The dialog owns the spin button
  // and the box, and the two pointers are not deleted here.
  TScriptedDialogs user;
  QDialog dialog;
  Nudge* spin;
  TSpinNumberBox* box;
};

TEST(SpinNumberBoxTest, InitialiseGivesTheSpinButtonRangeValueAndBuddy) {
  SpinFixture f(3, 15, 6);
  EXPECT_EQ(f.spin->Range(), (NudgeRange{3, 15}));
  EXPECT_EQ(f.spin->Value(), 6);
  EXPECT_EQ(f.spin->Buddy(), f.box);
  // The new maximum is below the current 6, so both the text and the spin button drop to 5.
  f.box->SetRange(3, 5);
  EXPECT_EQ(f.box->text(), "5");
  EXPECT_EQ(f.spin->Range(), (NudgeRange{3, 5}));
  EXPECT_EQ(f.spin->Value(), 5);
}

TEST(SpinNumberBoxTest, ANewRangeClampsTheShownValueForBoxAndSpinButton) {
  // The All trees dialog going from unrooted unlabeled (4 to 19) to rooted labeled (3 to 7).
  SpinFixture f(4, 19, 10);
  // The spy is in place before the range changes. The single signal counted at the end belongs to
  // the Down key, which means that clamping 10 to 7 sent none.
  QSignalSpy changes(f.box, &TSpinNumberBox::valueChanged);
  f.box->SetRange(3, 7);
  EXPECT_EQ(f.box->text(), "7");
  EXPECT_EQ(f.spin->Value(), 7);
  EXPECT_EQ(f.spin->Range(), (NudgeRange{3, 7}));
  QTest::keyClick(f.box, Qt::Key_Down);
  EXPECT_EQ(f.box->text(), "6");
  EXPECT_EQ(changes.size(), 1);
}

TEST(SpinNumberBoxTest, UpAndDownStepAndWrapAsTheSpinButtonDoes) {
  struct Case {
    long value;
    bool wrap;
    Qt::Key key;
    long expected;
    bool changed;
  };
  // At the end of the range a step without wrapping leaves 7 as it is and sends no signal. With
  // wrapping 7 goes up to 3, and 3 goes down to 7.
  for (const Case& c : {Case{5, false, Qt::Key_Up, 6, true}, Case{5, false, Qt::Key_Down, 4, true},
                        Case{7, false, Qt::Key_Up, 7, false}, Case{3, false, Qt::Key_Down, 3, false},
                        Case{7, true, Qt::Key_Up, 3, true}, Case{3, true, Qt::Key_Down, 7, true}}) {
    SCOPED_TRACE(std::to_string(c.value) + (c.wrap ? " wrapping" : ""));
    SpinFixture f(3, 7, c.value, c.wrap);
    QSignalSpy changes(f.box, &TSpinNumberBox::valueChanged);
    QTest::keyClick(f.box, c.key);
    EXPECT_EQ(f.box->Value(), c.expected);
    EXPECT_EQ(f.spin->Value(), c.expected);
    // Stops the test before changes[0] is read from an empty list.
    ASSERT_EQ(changes.size(), c.changed ? 1 : 0);
    if (c.changed) {
      EXPECT_EQ(changes[0][0].toLongLong(), c.expected);
      // The new number is left selected, so the next typed digit replaces it instead of being
      // appended.
      EXPECT_EQ(f.box->selectedText(), f.box->text());
    }
  }
}

TEST(SpinNumberBoxTest, EnterTakesATypedNumberWithinTheRange) {
  struct Case {
    const char* typed;
    long spinValue;  // afterwards
    bool changed;
  };
  // The spin button starts at 5 in a range of 3 to 15. Enter takes 12, and a typed 5 is no change,
  // so no signal follows. A 2 can be typed, but Enter does not pass it on because it is below 3,
  // and an empty box is ignored in the same way.
  for (const Case& c : {Case{"12", 12, true}, Case{"5", 5, false}, Case{"2", 5, false}, Case{"", 5, false}}) {
    SCOPED_TRACE(c.typed);
    SpinFixture f(3, 15, 5);
    QSignalSpy changes(f.box, &TSpinNumberBox::valueChanged);
    // Otherwise the digits would be added to the 5 already there.
    f.box->clear();
    QTest::keyClicks(f.box, c.typed);
    EXPECT_TRUE(changes.isEmpty()) << "typing alone changes nothing";
    QTest::keyClick(f.box, Qt::Key_Return);
    EXPECT_EQ(f.spin->Value(), c.spinValue);
    EXPECT_EQ(changes.size(), c.changed ? 1 : 0);
  }
}

TEST(SpinNumberBoxTest, TheSpinButtonsStepsReplaceTheTextAndTellTheParent) {
  SpinFixture f(1, 20, 9);
  QSignalSpy changes(f.box, &TSpinNumberBox::valueChanged);
  // The button is 25 high, so y = 3 lies in its upper half and steps up, and y = 21 below lies in
  // the lower half and steps down: 9, 10, 9.
  QTest::mousePress(f.spin, Qt::LeftButton, {}, QPoint(8, 3));
  QTest::mouseRelease(f.spin, Qt::LeftButton, {}, QPoint(8, 3));
  EXPECT_EQ(f.box->text(), "10");
  ASSERT_EQ(changes.size(), 1);
  EXPECT_EQ(changes[0][0].toLongLong(), 10);
  QTest::mousePress(f.spin, Qt::LeftButton, {}, QPoint(8, 21));
  QTest::mouseRelease(f.spin, Qt::LeftButton, {}, QPoint(8, 21));
  EXPECT_EQ(f.box->text(), "9");
  EXPECT_EQ(changes.size(), 2);
}

TEST(SpinNumberBoxTest, DigitsFollowTheNumberBoxRules) {
  SpinFixture f(1, 20, 9);
  // The 2 is accepted, and the 5 would make 25, above the maximum of 20, so it is refused with the
  // message.
  f.box->clear();
  QTest::keyClicks(f.box, "25");
  EXPECT_EQ(f.box->text(), "2");
  ASSERT_EQ(f.user.messages.size(), 1u);
  EXPECT_EQ(f.user.messages[0].Text, "Valid numbers are from 1 to 20");
}

TEST(RangeListBoxTest, PassesTheListsTheSelectingCommandTakes) {
  struct Case {
    const char* text;
    bool valid;
  };
  TScriptedDialogs user;
  QDialog dialog;
  auto* box = new TRangeListBox(&dialog, user, 167, 80, 1, 20);
  for (const Case& c : {
           // Entries are numbers or ranges separated by blanks, and a dot may stand for the end of
           // a range. ALL is accepted in any case and whatever follows it is not checked, so 99
           // passes there. A blank may follow the dash but not precede it, and commas and tabs do
           // not separate. Ranges must not run backwards, 7-7 is fine, and a number too long for
           // any integer is refused.
           Case{"", true},
           Case{"   ", true},
           Case{"3-.", true},
           Case{"ALL", true},
           Case{"aLl 99", true},
           Case{"5", true},
           Case{" 1 3-5  9 ", true},
           Case{"3- 5", true},
           Case{"3- .", true},
           Case{"7-7", true},
           Case{"4-6 5 1-2", true},
           Case{"20", true},
           Case{"2-1", false},
           Case{"1,2", false},
           Case{"0", false},
           Case{"21", false},
           Case{"3-21", false},
           Case{"3 -5", false},
           Case{"3-", false},
           Case{"-3", false},
           Case{"3-.5", false},
           Case{".", false},
           Case{"x", false},
           Case{"al", false},
           Case{"alla", false},
           Case{"\t2\t4", false},
           Case{"1-2-3", false},
           Case{"5a", false},
           Case{"99999999999999999999999", false},
       }) {
    box->setText(QString::fromLatin1(c.text));
    EXPECT_EQ(box->Check(), c.valid) << c.text;
    // The free function must agree with the box on each text; its limits repeat those given to the
    // box above.
    EXPECT_EQ(IsValidRangeList(c.text, 1, 20), c.valid) << c.text;
  }
}

TEST(RangeListBoxTest, CheckTellsTheUserAndSelectsTheText) {
  TScriptedDialogs user;
  QDialog dialog;
  auto* box = new TRangeListBox(&dialog, user, 167, 80, 1, 12);
  auto* other = new QLineEdit(&dialog);
  dialog.show();
  // The focus starts elsewhere, so finding it in the box later proves that Check() moved it there.
  other->setFocus();
  EXPECT_EQ(box->maxLength(), 80);
  box->setText("1-3 12");
  EXPECT_TRUE(box->Check());
  box->setText("1-13");
  EXPECT_FALSE(box->Check());
  // One message after two checks: the valid list before it was accepted silently.
  ASSERT_EQ(user.messages.size(), 1u);
  EXPECT_EQ(user.messages[0].Caption, "Data error");
  EXPECT_EQ(user.messages[0].Text, "Invalid range");
  EXPECT_EQ(user.messages[0].Icon, TMessageIcon::Exclamation);
  EXPECT_EQ(box->selectedText(), "1-13");
  EXPECT_EQ(dialog.focusWidget(), box);
  // The text is still 1-13. Raising the maximum to 13 makes the same text valid without retyping.
  box->SetRange(1, 13);
  EXPECT_TRUE(box->Check());
}

}  // namespace
