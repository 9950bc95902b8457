/*
 * Shows the shared display buffer as scrolling text in an MDI child. New text is not painted at
 * once: the buffer's listener queues a single Refresh, which recomputes the scroll ranges,
 * schedules a repaint and emits bufferChanged, from which the window updates its status text. The
 * view keeps no copy of the text, so paintEvent reads the visible lines from the buffer each time.
 * The window refuses to close until AllowClose(true) has been called.
 */
#include "app/gui/log_window.h"

#include <QCloseEvent>
#include <QFontDatabase>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QScrollBar>
#include <algorithm>
#include <vector>

#include "output/display_buffer.h"

namespace {

constexpr int kTabColumns = 8;

// A buffer line as it is drawn: without its line end, tabs expanded to the next multiple of 8.
QString ExpandTabs(const QString& line) {
  QString row;
  for (const QChar c : line) {
    if (c == QLatin1Char('\t')) {
      // The row's length so far is the column. After "ab" a tab adds 6 spaces and the next
      // character lands in column 8; a tab at column 8 adds a full 8.
      row += QString(kTabColumns - row.size() % kTabColumns, QLatin1Char(' '));
    } else if (c != QLatin1Char('\n') && c != QLatin1Char('\r')) {
      row += c;
    }
  }
  return row;
}

}  // namespace

TLogView::TLogView(QWidget* parent) : QAbstractScrollArea(parent) {
  setObjectName(QStringLiteral("LogView"));
  setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  setFocusPolicy(Qt::StrongFocus);
  viewport()->setBackgroundRole(QPalette::Base);
  // The listener captures this, so the destructor has to remove it before the view goes away.
  DisplayBuffer().SetListener([this](std::string_view) { TextArrived(); });
  UpdateRanges();
}

TLogView::~TLogView() { DisplayBuffer().SetListener({}); }

int TLogView::LineHeight() const { return qMax(1, fontMetrics().lineSpacing()); }

// The font is fixed-pitch: every character is as wide as the widest.
int TLogView::ColumnWidth() const { return qMax(1, fontMetrics().horizontalAdvance(QLatin1Char('W'))); }

int TLogView::VisibleLines() const { return viewport()->height() / LineHeight(); }

int TLogView::VisibleColumns() const { return viewport()->width() / ColumnWidth(); }

void TLogView::UpdateRanges() {
  QScrollBar* vertical = verticalScrollBar();
  // Must be read before setRange, which changes the maximum and may clamp the value. With 100
  // lines and 20 visible the maximum is 80; a view standing at 80 follows new text, one at 79
  // stays put.
  const bool atBottom = vertical->value() == vertical->maximum();
  vertical->setRange(0, qMax(0, DisplayBuffer().LineCount() - VisibleLines()));
  vertical->setPageStep(qMax(1, VisibleLines()));
  if (atBottom) vertical->setValue(vertical->maximum());
  horizontalScrollBar()->setRange(0, qMax(0, kColumns - VisibleColumns()));
  horizontalScrollBar()->setPageStep(qMax(1, VisibleColumns()));
}

// Many pieces arrive while a report is written: one refresh for all of them, when the event loop
// (or a progress dialog's pumping) next runs.
void TLogView::TextArrived() {
  if (refresh_pending_) return;
  refresh_pending_ = true;
  QMetaObject::invokeMethod(
      this, [this] { Refresh(); }, Qt::QueuedConnection);
}

void TLogView::Refresh() {
  // Cleared first, so that text written by a bufferChanged handler queues another refresh instead
  // of being missed.
  refresh_pending_ = false;
  UpdateRanges();
  viewport()->update();
  emit bufferChanged();
}

void TLogView::paintEvent(QPaintEvent*) {
  const TDisplayBuffer& buffer = DisplayBuffer();
  const int first = verticalScrollBar()->value();
  // Reaches past the whole lines that fit, so a row cut off by the lower edge is drawn too. An
  // empty buffer gives last = -1, and the test below returns before the vector gets a size.
  const int last = std::min(buffer.LineCount() - 1, first + VisibleLines() + 1);
  if (last < first) return;
  // A line split by the end of the ring comes in two pieces; they make one row.
  std::vector<QString> rows(static_cast<std::size_t>(last - first + 1));
  buffer.ForEachLine(first, last, [&rows, first](int line, std::string_view piece) {
    rows[static_cast<std::size_t>(line - first)] +=
        QString::fromUtf8(piece.data(), static_cast<qsizetype>(piece.size()));
  });
  QPainter painter(viewport());
  painter.setFont(font());
  painter.setPen(palette().color(QPalette::Text));
  const QFontMetrics metrics = fontMetrics();
  // A small left margin, less the columns scrolled away; x turns negative when scrolled, and the
  // viewport clips the rest.
  const int x = metrics.averageCharWidth() - horizontalScrollBar()->value() * ColumnWidth();
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const int top = static_cast<int>(i) * LineHeight();
    painter.drawText(x, top + metrics.ascent(), ExpandTabs(rows[i]));
  }
}

// Up and Down move by one line, Left and Right by a page of columns. The scroll bars clamp the
// values, so no end checks are needed.
void TLogView::keyPressEvent(QKeyEvent* event) {
  QScrollBar* vertical = verticalScrollBar();
  QScrollBar* horizontal = horizontalScrollBar();
  switch (event->key()) {
    case Qt::Key_PageUp:
      vertical->setValue(vertical->value() - vertical->pageStep());
      break;
    case Qt::Key_PageDown:
      vertical->setValue(vertical->value() + vertical->pageStep());
      break;
    case Qt::Key_Home:
      vertical->setValue(0);
      break;
    case Qt::Key_End:
      vertical->setValue(vertical->maximum());
      break;
    case Qt::Key_Up:
      vertical->setValue(vertical->value() - 1);
      break;
    case Qt::Key_Down:
      vertical->setValue(vertical->value() + 1);
      break;
    case Qt::Key_Left:
      horizontal->setValue(horizontal->value() - horizontal->pageStep());
      break;
    case Qt::Key_Right:
      horizontal->setValue(horizontal->value() + horizontal->pageStep());
      break;
    default:
      QAbstractScrollArea::keyPressEvent(event);
      return;
  }
  event->accept();
}

void TLogView::resizeEvent(QResizeEvent* event) {
  QAbstractScrollArea::resizeEvent(event);
  UpdateRanges();
}

TLogWindow::TLogWindow(QWidget* parent) : TStatusChild(parent), view_(new TLogView(this)) {
  setObjectName(QStringLiteral("LogWindow"));
  setWindowTitle(QStringLiteral("Log"));
  setWidget(view_);
  resize(640, 320);
  GrayCloseItem();
  connect(view_, &TLogView::bufferChanged, this, [this] { SetStatusText(ReadyText()); });
}

TLogWindow::~TLogWindow() { emit logDestroyed(); }

QString TLogWindow::ReadyText() {
  return QStringLiteral(" Ready (%1 bytes in buffer)").arg(DisplayBuffer().ByteCount());
}

void TLogWindow::Activated() {
  view_->UpdateRanges();
  view_->viewport()->update();
  // The window is active by now, so the new text goes to the frame at once.
  SetStatusText(ReadyText());
  emit logActive();
}

void TLogWindow::closeEvent(QCloseEvent* event) {
  // Ignoring the event makes close() return false, which the caller can use to see the refusal.
  if (!close_allowed_) {
    event->ignore();
    return;
  }
  TStatusChild::closeEvent(event);
}

void TLogWindow::GrayCloseItem() {
  QMenu* menu = systemMenu();
  if (!menu) return;
  const QList<QKeySequence> closeKeys = QKeySequence::keyBindings(QKeySequence::Close);
  for (QAction* action : menu->actions()) {
    // The item is found by its shortcuts because its text is translated. The test for an empty
    // list keeps items without shortcuts from matching when the platform has no close keys.
    if (!action->shortcuts().isEmpty() && action->shortcuts() == closeKeys) action->setEnabled(false);
  }
}
