// The frame's status line: a raised light-gray panel along the bottom of the frame that shows the
// resting text, the highlighted menu item's description or a command's progress.
#pragma once

#include <QString>
#include <QWidget>

class TStatusLine : public QWidget {
  Q_OBJECT

 public:
  explicit TStatusLine(QWidget* parent = nullptr);

  const QString& Text() const { return text_; }
  // Shows `text` at once: only the status line is repainted, there and then, so that a long
  // command's text is seen before it returns to the event loop.
  void SetText(const QString& text);

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override { return sizeHint(); }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QString text_ = QStringLiteral(" Ready");
};
