// A form made in Qt Designer with a Nudge on it, compiled by uic.
#include <gtest/gtest.h>

#include "spin/nudge.h"
#include "ui_nudge_form.h"

namespace {

TEST(NudgeForm, KeepsTheStyleSetInDesigner) {
  QWidget form;
  Ui::NudgeForm ui;
  ui.setupUi(&form);
  auto* nudge = form.findChild<Nudge*>("id103");
  ASSERT_NE(nudge, nullptr);
  EXPECT_TRUE(nudge->Wrap());
  EXPECT_EQ(nudge->Flags(), "SPNS_WRAP");
  EXPECT_EQ(nudge->geometry(), QRect(126, 6, 17, 25));
}

}  // namespace
