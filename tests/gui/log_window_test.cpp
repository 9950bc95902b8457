/*
 * Tests the log window, which shows the text held in the display buffer. Text written with WriteLn
 * goes into the buffer at once, but the view is refreshed later from the event loop, so the tests
 * process events before they look at scroll bars or pixels. The other checks cover the status
 * text, scrolling by keys, painting, and the rule that the window closes only after
 * AllowClose(true).
 */
#include "app/gui/log_window.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QMdiArea>
#include <QScrollBar>
#include <QtTest/QTest>

#include "output/display_buffer.h"
#include "output/text_sink.h"

namespace {

// Puts a log window into an MDI area and starts the shared display buffer afresh for each test.
// The area owns the window once it is added, so the fixture does not delete it.
class LogWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    DisplayBuffer().Init("TREVISK 2.0");
    area_.resize(600, 400);
    area_.addSubWindow(log_);
    log_->resize(500, 300);
    area_.show();
  }
  void WriteLines(int count) {
    for (int i = 1; i <= count; ++i) WriteLn(Output(), "line ", i);
    // Without this the view would still have the scroll range from before the lines were written.
    QCoreApplication::processEvents();
  }
  QScrollBar& Vertical() const { return *log_->View().verticalScrollBar(); }
  void Key(Qt::Key key) { QTest::keyClick(&log_->View(), key); }

  QMdiArea area_;
  TLogWindow* log_ = new TLogWindow;
};

TEST_F(LogWindowTest, TheStatusTextCountsTheBytesInTheBuffer) {
  QString posted;
  int posts = 0;
  QObject::connect(log_, &TStatusChild::statusText, [&posted, &posts](const QString& text) {
    posted = text;
    ++posts;
  });
  bool active = false;
  QObject::connect(log_, &TStatusChild::logActive, [&active] { active = true; });
  // Taking the activation away first makes the next call a real change, so the window announces
  // itself and posts its status text once.
  area_.setActiveSubWindow(nullptr);
  area_.setActiveSubWindow(log_);
  EXPECT_TRUE(active);
  EXPECT_EQ(posts, 1);
  // The expected number is read from the buffer and not written as a constant, because the opening
  // lines include a date.
  EXPECT_EQ(posted, QStringLiteral(" Ready (%1 bytes in buffer)").arg(DisplayBuffer().ByteCount()));
  WriteLines(3);
  EXPECT_EQ(log_->StatusText(),
            QStringLiteral(" Ready (%1 bytes in buffer)").arg(DisplayBuffer().ByteCount()));
  EXPECT_EQ(posted, log_->StatusText());
}

TEST_F(LogWindowTest, ManyPiecesRefreshTheWindowOnce) {
  int refreshes = 0;
  QObject::connect(&log_->View(), &TLogView::bufferChanged, [&refreshes] { ++refreshes; });
  for (int i = 0; i < 50; ++i) WriteLn(Output(), "piece ", i);
  // Fifty writes have reached the buffer, but the view has announced nothing yet; one pass of the
  // event loop then covers them all.
  EXPECT_EQ(refreshes, 0);
  QCoreApplication::processEvents();
  EXPECT_EQ(refreshes, 1);
}

TEST_F(LogWindowTest, TheScrollRangeFollowsTheLineCountAndTheViewFollowsNewText) {
  WriteLines(200);
  const int visible = log_->View().VisibleLines();
  ASSERT_GT(visible, 2);
  // The scroll value is the first visible line, so its maximum leaves exactly the last full page
  // in view.
  EXPECT_EQ(Vertical().maximum(), DisplayBuffer().LineCount() - visible);
  EXPECT_EQ(Vertical().value(), Vertical().maximum());
  EXPECT_EQ(log_->View().horizontalScrollBar()->maximum(),
            TLogView::kColumns - log_->View().VisibleColumns());
  // Scrolled up, new text leaves the view where it is.
  Vertical().setValue(10);
  WriteLines(5);
  EXPECT_EQ(Vertical().value(), 10);
}

TEST_F(LogWindowTest, KeysScroll) {
  WriteLines(200);
  QScrollBar& horizontal = *log_->View().horizontalScrollBar();
  // The keys are traced from the top: Down gives 1, Page Down 1 + page, Up page, and Page Up 0
  // again.
  const int page = log_->View().VisibleLines();
  Key(Qt::Key_Home);
  EXPECT_EQ(Vertical().value(), 0);
  Key(Qt::Key_Down);
  EXPECT_EQ(Vertical().value(), 1);
  Key(Qt::Key_PageDown);
  EXPECT_EQ(Vertical().value(), 1 + page);
  Key(Qt::Key_Up);
  EXPECT_EQ(Vertical().value(), page);
  Key(Qt::Key_PageUp);
  EXPECT_EQ(Vertical().value(), 0);
  Key(Qt::Key_End);
  EXPECT_EQ(Vertical().value(), Vertical().maximum());
  Key(Qt::Key_Right);
  // Right moves by a whole visible width. The value can get that far only while kColumns is at
  // least twice the visible columns; otherwise it would stop at the maximum.
  EXPECT_EQ(horizontal.value(), log_->View().VisibleColumns());
  Key(Qt::Key_Left);
  EXPECT_EQ(horizontal.value(), 0);
}

// Dark pixels in the band of each text row.
std::vector<bool> RowsWithText(const QImage& image, int lineHeight, int rows) {
  std::vector<bool> found(static_cast<std::size_t>(rows), false);
  // The loop ends at the image's lower edge if that comes first, and rows beyond it stay false.
  // With a line height of 16, for example, y = 35 belongs to row 35 / 16 = 2.
  for (int y = 0; y < std::min(image.height(), rows * lineHeight); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      if (qGray(image.pixel(x, y)) < 100) found[static_cast<std::size_t>(y / lineHeight)] = true;
    }
  }
  return found;
}

TEST_F(LogWindowTest, PaintsTheLinesFromTheFirstVisibleOne) {
  // Title and date lines, then a blank line and one with a tab.
  WriteLn(Output(), "");
  WriteLn(Output(), "\tindented");
  QCoreApplication::processEvents();
  const int height = log_->View().LineHeight();
  QImage image = log_->View().viewport()->grab().toImage();
  image.save("/tmp/trevisk_log_window.png");
  // Rows 0 and 1 are the title and date, row 2 is blank, row 3 has the tabbed text and row 4 is
  // past the end.
  EXPECT_EQ(RowsWithText(image, height, 5), (std::vector<bool>{true, true, false, true, false}));
  // The tab puts the text at column 8: nothing drawn before it on that row.
  const int column = log_->View().ColumnWidth();
  bool beforeTab = false;
  for (int y = 3 * height; y < 4 * height; ++y) {
    // Columns 0 to 6 are searched. Column 7 is left out, so a glyph edge that reaches slightly to
    // the left does not count.
    for (int x = 0; x < 7 * column; ++x) beforeTab = beforeTab || qGray(image.pixel(x, y)) < 100;
  }
  EXPECT_FALSE(beforeTab);
}

TEST_F(LogWindowTest, TheUsersCloseIsRefusedAndTheProgramsAllowed) {
  EXPECT_FALSE(log_->close());
  EXPECT_TRUE(log_->isVisible());
  bool destroyed = false;
  QObject::connect(log_, &TStatusChild::logDestroyed, [&destroyed] { destroyed = true; });
  log_->AllowClose(true);
  EXPECT_TRUE(log_->close());
  // The window is deleted later, not inside close(), and this call delivers that pending deletion.
  // From here on log_ points to a deleted object and must not be used.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(destroyed);
}

}  // namespace
