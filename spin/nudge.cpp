#include "spin/nudge.h"

#include <qdrawutil.h>

#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPolygon>
#include <QTimerEvent>

QString FlagsText(std::uint16_t style) {
  // Built as a list joined by " | ", so that further flags read as a resource file writes them.
  QString text;
  if (style & SPNS_WRAP) text += "SPNS_WRAP | ";
  if (text.endsWith(" | ")) text.chop(3);
  return text;
}

namespace {

std::chrono::milliseconds SteadyNow() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
      std::chrono::steady_clock::now().time_since_epoch());
}

// A triangle pointing up or down, centred in the half and as wide as fits with a margin of 5.
void DrawArrow(QPainter& painter, const QRect& half, bool up, const QColor& color) {
  const int width = std::max(3, (std::min(half.width() - 10, 2 * (half.height() - 5)) | 1));
  const int height = (width + 1) / 2;
  const int left = half.left() + (half.width() - width) / 2;
  const int top = half.top() + (half.height() - height) / 2;
  const int tip = left + width / 2;
  QPolygon triangle;
  if (up) {
    triangle << QPoint(tip, top) << QPoint(left, top + height - 1)
             << QPoint(left + width - 1, top + height - 1);
  } else {
    triangle << QPoint(left, top) << QPoint(left + width - 1, top) << QPoint(tip, top + height - 1);
  }
  painter.setPen(color);
  painter.setBrush(color);
  painter.drawPolygon(triangle);
}

}  // namespace

Nudge::Nudge(QWidget* parent) : QWidget(parent), clock_(SteadyNow) {
  setBackgroundRole(QPalette::Button);
  setAutoFillBackground(true);
  setCursor(Qt::ArrowCursor);
  // Like a static text: never the focus, no keys.
  setFocusPolicy(Qt::NoFocus);
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void Nudge::SetRange(std::uint16_t minimum, std::uint16_t maximum) { range_ = {minimum, maximum}; }

void Nudge::SetBuddy(QLineEdit* buddy) { buddy_ = buddy; }

void Nudge::UpdateBuddy(std::int16_t value) {
  if (!buddy_) return;
  // The whole text: a longer text than the number would otherwise keep its tail.
  buddy_->setText(QString::number(value));
  buddy_->selectAll();
  buddy_->setFocus(Qt::OtherFocusReason);
  emit buddyUpdated(value);
}

void Nudge::Step() {
  if (!rect().contains(pointer_)) return;
  const NudgeHalf half = HalfAt(pointer_.y());
  if (half != half_) {
    half_ = half;
    update();
  }
  // The value signed, the bounds unsigned: both promote to int, and the sum wraps at 16 bits.
  const int value = value_;
  int next = value;
  if (half == NudgeHalf::Up) {
    if (value < range_.Maximum) {
      next = value + 1;
    } else if (Wrap()) {
      next = range_.Minimum;
    }
  } else {
    if (value > range_.Minimum) {
      next = value - 1;
    } else if (Wrap()) {
      next = range_.Maximum;
    }
  }
  const auto stepped = static_cast<std::int16_t>(next);
  if (stepped == value_) return;
  SetValue(stepped);
  UpdateBuddy(stepped);
}

void Nudge::Poll() {
  if (!held_) return;
  const std::chrono::milliseconds now = clock_();
  if (now - lastStep_ >= kRepeatInterval) {
    Step();
    lastStep_ = now;
  }
  SchedulePoll();
}

void Nudge::SchedulePoll() {
  if (!held_) return;
  const auto wait = kRepeatInterval - (clock_() - lastStep_);
  timer_.start(std::max<int>(1, static_cast<int>(wait.count())), Qt::PreciseTimer, this);
}

void Nudge::Release() {
  held_ = false;
  timer_.stop();
  update();
}

void Nudge::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton || held_) {
    QWidget::mousePressEvent(event);
    return;
  }
  pointer_ = event->position().toPoint();
  half_ = HalfAt(pointer_.y());
  held_ = true;
  update();
  Step();
  lastStep_ = clock_();
  SchedulePoll();
}

void Nudge::mouseMoveEvent(QMouseEvent* event) {
  if (held_) pointer_ = event->position().toPoint();
  QWidget::mouseMoveEvent(event);
}

void Nudge::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton && held_) {
    Release();
    return;
  }
  QWidget::mouseReleaseEvent(event);
}

void Nudge::timerEvent(QTimerEvent* event) {
  if (event->timerId() == timer_.timerId()) {
    Poll();
    return;
  }
  QWidget::timerEvent(event);
}

// A control hidden while held gets no release: it lets go itself.
void Nudge::hideEvent(QHideEvent* event) {
  if (held_) Release();
  QWidget::hideEvent(event);
}

void Nudge::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  const QPalette& colours = palette();
  const int middle = height() / 2;
  const QRect up(0, 0, width(), middle);
  const QRect down(0, middle, width(), height() - middle);
  const QColor arrow =
      colours.color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::ButtonText);
  for (const auto& [rect, half] : {std::pair{up, NudgeHalf::Up}, std::pair{down, NudgeHalf::Down}}) {
    // A held half is drawn pressed and inverted, as the button has always shown it.
    const bool pressed = HighlightedHalf() == half;
    const QBrush face = pressed ? colours.dark() : colours.button();
    qDrawWinButton(&painter, rect, colours, pressed, &face);
    DrawArrow(painter, rect.translated(pressed ? 1 : 0, pressed ? 1 : 0), half == NudgeHalf::Up,
              pressed ? colours.color(QPalette::Light) : arrow);
  }
}
