/*
 * Drives the spin button with synthetic mouse events and a clock that moves only when a test moves
 * it, then checks the value, the highlighted half, the drawn pixels and the buddy's text. A
 * typical test sets style, range and value, presses on one half, advances the clock with a poll at
 * each millisecond, and releases. The press makes the first step itself, and later steps come from
 * polls that find 150 ms gone by. The time is shared between the fixture and the control, so no
 * test waits in real time.
 */
#include "spin/nudge.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <memory>

namespace {

using std::chrono::milliseconds;

// A spin field as the dialogs and the speed bar make one: a number box (104) with its spin
// button (103) beside it, found by their names.
class NudgeTest : public ::testing::Test {
 protected:
  // The form owns both children, and nudge_ and buddy_ only point into it. They are looked up by
  // object name, so the names must be set before the lookups.
  NudgeTest() : form_(std::make_unique<QWidget>()) {
    auto* box = new QLineEdit("1", form_.get());
    box->setObjectName("id104");
    box->setGeometry(50, 6, 75, 24);
    auto* spin = new Nudge(form_.get());
    spin->setObjectName("id103");
    spin->setGeometry(126, 6, 17, 25);
    nudge_ = form_->findChild<Nudge*>("id103");
    buddy_ = form_->findChild<QLineEdit*>("id104");
    nudge_->SetBuddy(buddy_);
    // The lambda reads now_ through this at each call, so a change to now_ is seen at the next
    // poll without setting the clock again.
    nudge_->SetClock([this] { return now_; });
    form_->resize(200, 40);
    form_->show();
  }

  // SetStyle replaces the whole style, so leaving out the last argument also clears a wrap bit set
  // earlier. The value may lie outside the range, which several step cases rely on.
  void Set(std::uint16_t minimum, std::uint16_t maximum, std::int16_t value, std::uint16_t style = 0) {
    nudge_->SetStyle(style);
    nudge_->SetRange(minimum, maximum);
    nudge_->SetValue(value);
  }
  // The clock moves on in steps of 1 ms, and the press loop polls at each.
  void HoldFor(milliseconds time) {
    // The end is fixed before the loop, and the clock advances before each poll. The last poll
    // therefore falls exactly on the end: HoldFor(150 ms) right after a press includes the tick at
    // 150.
    for (const milliseconds end = now_ + time; now_ < end;) {
      now_ += milliseconds(1);
      nudge_->Poll();
    }
  }
  void Press(QPoint at) { QTest::mousePress(nudge_, Qt::LeftButton, Qt::NoModifier, at); }
  void Move(QPoint to) { QTest::mouseMove(nudge_, to); }
  void Release(QPoint at) { QTest::mouseRelease(nudge_, Qt::LeftButton, Qt::NoModifier, at); }

  // Points within the 17 by 25 control: y 4 is in the upper half and y 20 in the lower, while y 40
  // lies below its bottom edge.
  static constexpr QPoint kUp{8, 4};
  static constexpr QPoint kDown{8, 20};
  static constexpr QPoint kOutside{8, 40};

  std::unique_ptr<QWidget> form_;
  Nudge* nudge_ = nullptr;
  QLineEdit* buddy_ = nullptr;
  milliseconds now_{100000};
};

TEST_F(NudgeTest, StartsWithAnEmptyRangeAndValueZero) {
  Nudge fresh;
  EXPECT_EQ(fresh.Range(), (NudgeRange{0, 0}));
  EXPECT_EQ(fresh.Value(), 0);
  EXPECT_FALSE(fresh.Wrap());
  EXPECT_EQ(fresh.Buddy(), nullptr);
  EXPECT_EQ(fresh.sizeHint(), QSize(17, 25));
  EXPECT_EQ(fresh.focusPolicy(), Qt::NoFocus);
}

TEST_F(NudgeTest, KeepsRangeValueAndWrapAsSet) {
  Set(3, 7, 5, SPNS_WRAP);
  EXPECT_EQ(nudge_->Range(), (NudgeRange{3, 7}));
  EXPECT_EQ(nudge_->Value(), 5);
  EXPECT_TRUE(nudge_->Wrap());
  nudge_->SetValue(1000);  // not checked against the range
  EXPECT_EQ(nudge_->Value(), 1000);
  nudge_->SetStyle(0);
  EXPECT_FALSE(nudge_->Wrap());
}

// One press, one step at once: the value before and after, by half and wrap style.
struct StepCase {
  const char* name;
  // The bounds are unsigned and the value is signed, both 16 bits wide, so a negative bound turns
  // into a large positive one.
  std::uint16_t minimum, maximum;
  std::int16_t value;
  std::uint16_t style;
  bool up;
  std::int16_t expected;
};

// The case's name, for the test list.
void PrintTo(const StepCase& c, std::ostream* out) { *out << c.name; }

class NudgeStepTest : public NudgeTest, public ::testing::WithParamInterface<StepCase> {};

// The clock stands still and nothing polls here, so the one step comes from the press, and the
// release must add none.
TEST_P(NudgeStepTest, OnePressStepsOnce) {
  const StepCase& c = GetParam();
  Set(c.minimum, c.maximum, c.value, c.style);
  // No number reads like this, so a buddy that was written to can be told from one left alone.
  buddy_->setText("untouched");
  Press(c.up ? kUp : kDown);
  Release(c.up ? kUp : kDown);
  EXPECT_EQ(nudge_->Value(), c.expected);
  // The buddy is written only when the value changed.
  EXPECT_EQ(buddy_->text(), c.expected == c.value ? QString("untouched") : QString::number(c.expected));
}

constexpr auto kMinus5 = static_cast<std::uint16_t>(-5);

// Up adds one while the value is below the maximum, and down takes one off while it is above the
// minimum. Otherwise the value stays, or with wrap jumps to the opposite bound. So 9 in 3 to 7
// goes down to 8, but up it stays at 9 or wraps to 3. In the empty range 4 to 4 the wrap lands on
// the same value, which counts as no change.
INSTANTIATE_TEST_SUITE_P(
    Cases, NudgeStepTest,
    ::testing::Values(StepCase{"UpInside", 3, 7, 5, 0, true, 6}, StepCase{"DownInside", 3, 7, 5, 0, false, 4},
                      StepCase{"UpAtMaximum", 3, 7, 7, 0, true, 7},
                      StepCase{"UpAtMaximumWraps", 3, 7, 7, SPNS_WRAP, true, 3},
                      StepCase{"DownAtMinimum", 3, 7, 3, 0, false, 3},
                      StepCase{"DownAtMinimumWraps", 3, 7, 3, SPNS_WRAP, false, 7},
                      StepCase{"UpAboveMaximum", 3, 7, 9, 0, true, 9},
                      StepCase{"DownAboveMaximum", 3, 7, 9, 0, false, 8},
                      StepCase{"UpAboveMaximumWraps", 3, 7, 9, SPNS_WRAP, true, 3},
                      StepCase{"UpBelowMinimum", 3, 7, -2, 0, true, -1},
                      StepCase{"DownBelowMinimum", 3, 7, -2, 0, false, -2},
                      StepCase{"DownBelowMinimumWraps", 3, 7, -2, SPNS_WRAP, false, 7},
                      // A negative minimum reads as 65531: no value below it is above it.
                      StepCase{"NegativeMinimumStopsDown", kMinus5, 5, 0, 0, false, 0},
                      StepCase{"NegativeMinimumWrapsDown", kMinus5, 5, 0, SPNS_WRAP, false, 5},
                      StepCase{"NegativeMinimumUp", kMinus5, 5, -3, 0, true, -2},
                      // A maximum above 32767: the signed value wraps round at 16 bits.
                      StepCase{"UpPastSignedMaximum", 0, 40000, 32767, 0, true, -32768},
                      StepCase{"EmptyRangeWraps", 4, 4, 4, SPNS_WRAP, true, 4}),
    [](const ::testing::TestParamInfo<StepCase>& info) { return std::string(info.param.name); });

TEST_F(NudgeTest, HoldingOneSecondGivesSevenSteps) {
  Set(1, 100, 1);
  Press(kUp);
  EXPECT_EQ(nudge_->Value(), 2);  // at once
  HoldFor(milliseconds(149));
  EXPECT_EQ(nudge_->Value(), 2);
  HoldFor(milliseconds(1));
  EXPECT_EQ(nudge_->Value(), 3);
  // Ticks at 150, 300, 450, 600, 750 and 900 ms give six steps, and the press gave one, so 1
  // becomes 8. The next would come at 1050.
  HoldFor(milliseconds(850));  // one second since the press
  Release(kUp);
  EXPECT_EQ(nudge_->Value(), 8);
  HoldFor(milliseconds(1000));
  EXPECT_EQ(nudge_->Value(), 8);
}

TEST_F(NudgeTest, AStepComesWhenThePollIsLate) {
  Set(1, 100, 10);
  Press(kDown);
  // Jumps over the ticks at 150 and 300 ms without a poll. The next interval runs from the late
  // poll at 400, so the following step is due at 550, not at 450.
  now_ += milliseconds(400);
  nudge_->Poll();
  EXPECT_EQ(nudge_->Value(), 8);  // one step for the late poll, not the two it missed
  HoldFor(milliseconds(149));
  EXPECT_EQ(nudge_->Value(), 8);
  HoldFor(milliseconds(1));
  EXPECT_EQ(nudge_->Value(), 7);
  Release(kDown);
}

TEST_F(NudgeTest, HoldingWithWrapGoesRound) {
  Set(3, 7, 6, SPNS_WRAP);
  Press(kUp);
  HoldFor(milliseconds(450));  // 7, 3, 4, 5
  Release(kUp);
  EXPECT_EQ(nudge_->Value(), 5);
  EXPECT_EQ(buddy_->text(), "5");
}

TEST_F(NudgeTest, TheHighlightAndTheDirectionFollowThePointer) {
  Set(1, 100, 50);
  EXPECT_EQ(nudge_->HighlightedHalf(), NudgeHalf::None);
  Press(kUp);
  EXPECT_EQ(nudge_->HighlightedHalf(), NudgeHalf::Up);
  EXPECT_EQ(nudge_->Value(), 51);
  Move(kDown);
  // The next step turns round, and the highlight moves with it.
  EXPECT_EQ(nudge_->HighlightedHalf(), NudgeHalf::Up);
  // The half under the pointer is read when the tick comes, not when the mouse moves, so this step
  // goes from 51 back to 50.
  HoldFor(milliseconds(150));
  EXPECT_EQ(nudge_->HighlightedHalf(), NudgeHalf::Down);
  EXPECT_EQ(nudge_->Value(), 50);
  HoldFor(milliseconds(150));
  EXPECT_EQ(nudge_->Value(), 49);
  Release(kDown);
  EXPECT_EQ(nudge_->HighlightedHalf(), NudgeHalf::None);
}

TEST_F(NudgeTest, StepsPauseWhileThePointerIsOutside) {
  Set(1, 100, 50);
  Press(kUp);
  Move(kOutside);
  // Four ticks pass without a step, the last at 600 ms, and the highlight stays because it changes
  // only along with a step. The next tick is due at 750, which the 149 and 1 ms below reach
  // exactly.
  HoldFor(milliseconds(600));
  EXPECT_EQ(nudge_->Value(), 51);
  EXPECT_EQ(nudge_->HighlightedHalf(), NudgeHalf::Up);
  // Back on the down half: the ticks went on while outside, so the next one steps.
  Move(kDown);
  HoldFor(milliseconds(149));
  EXPECT_EQ(nudge_->Value(), 51);
  HoldFor(milliseconds(1));
  EXPECT_EQ(nudge_->Value(), 50);
  EXPECT_EQ(nudge_->HighlightedHalf(), NudgeHalf::Down);
  Release(kDown);
}

TEST_F(NudgeTest, ThePressedHalfIsDrawnDark) {
  Set(1, 100, 50);
  const QRgb face = nudge_->palette().button().color().rgb();
  const QRgb dark = nudge_->palette().dark().color().rgb();
  // With equal colours the pixel checks below could not tell a pressed half from a free one.
  ASSERT_NE(face, dark);
  // Inside the bevel, beside the arrow.
  const QPoint upFace(3, 6);
  const QPoint downFace(3, 18);
  EXPECT_EQ(nudge_->grab().toImage().pixel(upFace), face);
  Press(kUp);
  const QImage pressed = nudge_->grab().toImage();
  EXPECT_EQ(pressed.pixel(upFace), dark);
  EXPECT_EQ(pressed.pixel(downFace), face);
  Release(kUp);
  EXPECT_EQ(nudge_->grab().toImage().pixel(upFace), face);
}

TEST_F(NudgeTest, OnlyTheLeftButtonSteps) {
  Set(1, 100, 50);
  QTest::mousePress(nudge_, Qt::RightButton, Qt::NoModifier, kUp);
  QTest::mouseRelease(nudge_, Qt::RightButton, Qt::NoModifier, kUp);
  EXPECT_EQ(nudge_->Value(), 50);
  EXPECT_EQ(nudge_->HighlightedHalf(), NudgeHalf::None);
}

TEST_F(NudgeTest, HidingLetsGo) {
  Set(1, 100, 50);
  Press(kUp);
  // Hiding the form hides the control too, which ends the press without a release event. Still
  // held, it would have stepped twice more in 300 ms, to 53.
  form_->hide();
  HoldFor(milliseconds(300));
  EXPECT_EQ(nudge_->Value(), 51);
  EXPECT_EQ(nudge_->HighlightedHalf(), NudgeHalf::None);
}

TEST_F(NudgeTest, UpdateBuddyReplacesTheTextSelectsItAndFocusesTheBuddy) {
  QSignalSpy updated(nudge_, &Nudge::buddyUpdated);
  buddy_->setText("123456789");
  nudge_->UpdateBuddy(-42);
  EXPECT_EQ(buddy_->text(), "-42");
  EXPECT_EQ(buddy_->selectedText(), "-42");
  // focusWidget names the form's focus child even when the window is not active, so this does not
  // depend on the window system giving the form focus.
  EXPECT_EQ(form_->focusWidget(), buddy_);
  ASSERT_EQ(updated.count(), 1);
  EXPECT_EQ(updated.at(0).at(0).toInt(), -42);
  // The value is the caller's: the control's own stays.
  EXPECT_EQ(nudge_->Value(), 0);
}

TEST_F(NudgeTest, AStepTellsOfTheBuddysNewText) {
  QSignalSpy updated(nudge_, &Nudge::buddyUpdated);
  Set(1, 10, 4);
  Press(kUp);
  Release(kUp);
  ASSERT_EQ(updated.count(), 1);
  EXPECT_EQ(updated.at(0).at(0).toInt(), 5);
  // At the maximum without wrap the press changes nothing. The spy still holds the first signal,
  // so the count stays at 1.
  Set(1, 10, 10);
  Press(kUp);
  Release(kUp);
  EXPECT_EQ(updated.count(), 1);  // no change, no word
}

TEST_F(NudgeTest, GoesOnWithoutItsBuddy) {
  QSignalSpy updated(nudge_, &Nudge::buddyUpdated);
  Set(1, 10, 4);
  auto passing = std::make_unique<QLineEdit>();
  nudge_->SetBuddy(passing.get());
  // Deleting the box clears the control's reference to it. The step below still changes the value,
  // but with no buddy nothing is written and no signal goes out.
  passing.reset();
  EXPECT_EQ(nudge_->Buddy(), nullptr);
  Press(kUp);
  Release(kUp);
  EXPECT_EQ(nudge_->Value(), 5);
  EXPECT_EQ(updated.count(), 0);
}

TEST(FlagsText, NamesTheWrapBitOnly) {
  EXPECT_EQ(FlagsText(0), "");
  EXPECT_EQ(FlagsText(SPNS_WRAP), "SPNS_WRAP");
  EXPECT_EQ(FlagsText(2), "");
  EXPECT_EQ(FlagsText(0xFFFF), "SPNS_WRAP");
}

TEST(FlagsText, IsTheFlagsProperty) {
  Nudge nudge;
  // Setting an undeclared name would only add a dynamic property and leave the style alone, so the
  // Wrap() check shows that this one reaches the control.
  nudge.setProperty("spinStyle", 1u);
  EXPECT_EQ(nudge.property("flags").toString(), "SPNS_WRAP");
  EXPECT_TRUE(nudge.Wrap());
}

}  // namespace
