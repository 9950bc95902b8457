/*
 * Paints a one-line raised panel with the current text. SetText stores the text and repaints
 * before it returns, and the font reduced in the constructor also sets the height that sizeHint
 * asks for.
 */
#include "app/gui/status_line.h"

#include <QFontMetrics>
#include <QPainter>
#include <QStyle>

TStatusLine::TStatusLine(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("StatusLine"));
  // The proportional system font, three pixels lower.
  QFont smaller = font();
  const int height = QFontMetrics(smaller).height();
  // A font 16 pixels high becomes 13. The test keeps the size above zero, which setPixelSize
  // requires.
  if (height > 3) smaller.setPixelSize(height - 3);
  setFont(smaller);
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

void TStatusLine::SetText(const QString& text) {
  text_ = text;
  repaint();
}

QSize TStatusLine::sizeHint() const {
  // A caption button's height and a border, and at least the text's own height with its margins.
  const int button = style()->pixelMetric(QStyle::PM_TitleBarButtonSize, nullptr, this);
  // With a button of 18 and text 15 high, the height is max(18, 19) + 1 = 20.
  return {200, qMax(button, fontMetrics().height() + 4) + 1};
}

void TStatusLine::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  const QRect outline = rect().adjusted(0, 0, -1, -1);
  painter.fillRect(rect(), QColor(192, 192, 192));
  painter.setPen(Qt::black);
  painter.drawRect(outline);
  const QRect inside = rect().adjusted(1, 1, -1, -1);
  painter.setPen(Qt::white);
  painter.drawLine(inside.topLeft(), inside.topRight());
  painter.drawLine(inside.topLeft(), inside.bottomLeft());
  // Drawn after the white lines, the gray takes the two corners they share.
  painter.setPen(QColor(128, 128, 128));
  painter.drawLine(inside.bottomLeft(), inside.bottomRight());
  painter.drawLine(inside.topRight(), inside.bottomRight());
  painter.setPen(palette().color(QPalette::WindowText));
  painter.drawText(QRect(1, 0, width() - 2, height()), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                   text_);
}
