/*
 * Checks a floating box of nine tool buttons through its public calls and simulated mouse input.
 * Each test gets a fresh box inside a shown 500 by 400 window, reaches the buttons by tool number,
 * and compares geometry, pictures or pressed state. A QSignalSpy on toolChosen tells a user's
 * click, which sends the tool once, from SelectTool, which presses a button silently. The last
 * test drags the box itself by points that no button covers.
 */
#include "app/gui/tool_box.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QtTest/QTest>
#include <set>
#include <vector>

#include "app/gui/control_id.h"

namespace {

class ToolBoxTest : public ::testing::Test {
 protected:
  void SetUp() override {
    window_.resize(500, 400);
    box_ = new TToolBox(&window_);
    window_.show();
  }

  TToolButton* Button(int tool) { return Control<TToolButton>(box_, tool); }
  QPoint Middle(int tool) { return Button(tool)->geometry().center(); }
  // (16, 16) is the middle of a 32-pixel button, well clear of the edge, where a click does not
  // press.
  void ClickButton(int tool) { QTest::mouseClick(Button(tool), Qt::LeftButton, {}, QPoint(16, 16)); }

  QWidget window_;
  TToolBox* box_ = nullptr;
};

TEST_F(ToolBoxTest, NineButtonsOf32PixelsStandInAThreeByThreeGrid) {
  std::set<int> columns, rows;
  for (int tool = kFirstTool; tool <= kLastTool; ++tool) {
    TToolButton* button = Button(tool);
    ASSERT_NE(button, nullptr) << tool;
    EXPECT_EQ(button->size(), QSize(32, 32));
    EXPECT_TRUE(box_->rect().contains(button->geometry()));
    EXPECT_GE(button->y(), TToolBox::kCaptionHeight);
    EXPECT_EQ(button->toolTip(), ToolStatusText(tool).trimmed());
    columns.insert(button->x());
    rows.insert(button->y());
  }
  EXPECT_EQ(columns.size(), 3u);
  EXPECT_EQ(rows.size(), 3u);
}

TEST_F(ToolBoxTest, APressedButtonIsItsPictureInverted) {
  TToolButton* button = Button(toolReroot);
  // Grabbed before SelectTool, while the button is still up. Both grabs go to RGB32 because QImage
  // equality also compares the pixel format.
  const QImage released = button->grab().toImage().convertToFormat(QImage::Format_RGB32);
  box_->SelectTool(toolReroot);
  QImage pressed = button->grab().toImage().convertToFormat(QImage::Format_RGB32);
  pressed.invertPixels();
  EXPECT_EQ(pressed, released);
  EXPECT_EQ(released, ToolPicture(toolReroot).convertToFormat(QImage::Format_RGB32));
}

TEST_F(ToolBoxTest, EveryToolHasItsOwnPictureAndCursor) {
  std::vector<QImage> pictures;
  for (int tool = kFirstTool; tool <= kLastTool; ++tool) {
    const QImage picture = ToolPicture(tool);
    EXPECT_EQ(picture.size(), QSize(32, 32));
    // Comparing with every earlier picture covers each pair of tools once.
    for (const QImage& other : pictures) EXPECT_NE(picture, other) << tool;
    pictures.push_back(picture);
    EXPECT_EQ(ToolCursor(tool).shape() == Qt::ArrowCursor, tool == toolMove) << tool;
  }
  EXPECT_EQ(MoveCursor().hotSpot(), QPoint(16, 16));
}

TEST_F(ToolBoxTest, ClickingAButtonChoosesItsToolAndReleasesTheOther) {
  QSignalSpy chosen(box_, &TToolBox::toolChosen);
  box_->SelectTool(toolMove);  // pressed programmatically: nothing is sent
  EXPECT_EQ(chosen.count(), 0);
  ClickButton(toolRotate);
  ASSERT_EQ(chosen.count(), 1);
  EXPECT_EQ(chosen.at(0).at(0).toInt(), toolRotate);
  EXPECT_FALSE(Button(toolMove)->IsPressed());
  EXPECT_TRUE(Button(toolRotate)->IsPressed());
  EXPECT_EQ(box_->PressedTool(), toolRotate);
}

TEST_F(ToolBoxTest, ClickingThePressedButtonSendsNothing) {
  QSignalSpy chosen(box_, &TToolBox::toolChosen);
  ClickButton(toolExpand);
  ClickButton(toolExpand);
  EXPECT_EQ(chosen.count(), 1);
  EXPECT_TRUE(Button(toolExpand)->IsPressed());
}

TEST_F(ToolBoxTest, AClickOnAButtonsEdgeDoesNotPressIt) {
  QSignalSpy chosen(box_, &TToolBox::toolChosen);
  QTest::mouseClick(Button(toolExchange), Qt::LeftButton, {}, QPoint(0, 10));
  EXPECT_EQ(chosen.count(), 0);
  EXPECT_FALSE(Button(toolExchange)->IsPressed());
}

TEST_F(ToolBoxTest, TheBoxIsDraggedByItsStripAndByTheGaps) {
  box_->MoveToBottomLeft();
  EXPECT_EQ(box_->geometry().bottomLeft(), QPoint(0, window_.height() - 1));
  struct Case {
    QPoint Grip;
  };
  const Case cases[] = {{{50, 3}},                                                   // the caption strip
                        {{TToolBox::kGap + 32 + 1, TToolBox::kCaptionHeight + 5}}};  // a gap between buttons
  for (const Case& c : cases) {
    // Read anew for each case, since the second drag starts where the first one left the box.
    const QPoint start = box_->pos();
    QTest::mousePress(box_, Qt::LeftButton, {}, c.Grip);
    // A move event names no button of its own; the held left button goes in the buttons argument,
    // which is what tells a drag from a hover.
    QMouseEvent move(QEvent::MouseMove, QPointF(c.Grip + QPoint(40, -30)),
                     box_->mapToGlobal(QPointF(c.Grip + QPoint(40, -30))), Qt::NoButton, Qt::LeftButton, {});
    QApplication::sendEvent(box_, &move);
    // The box has already moved by (40, -30), so this local point is (80, -60) from the first grip
    // on the screen. The expectation below holds only if the release itself moves nothing.
    QTest::mouseRelease(box_, Qt::LeftButton, {}, c.Grip + QPoint(40, -30));
    EXPECT_EQ(box_->pos(), start + QPoint(40, -30));
  }
}

}  // namespace
