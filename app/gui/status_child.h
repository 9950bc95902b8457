// The program's MDI child windows (tree, editor and log windows): a sub-window of the frame's MDI
// area that keeps a status text and hands it to the frame whenever it becomes active or asks to.
#pragma once

#include <QMdiSubWindow>
#include <QString>

class TStatusChild : public QMdiSubWindow {
  Q_OBJECT

 public:
  explicit TStatusChild(QWidget* parent = nullptr);

  const QString& StatusText() const { return status_text_; }
  // The new text goes to the frame at once when the window is active.
  void SetStatusText(const QString& text);
  // Sends the status text to the frame (what a menu's closing and the activation ask for).
  void PostStatus();

 signals:
  // UM_STATUS_TEXT: the frame shows `text` on its status line.
  void statusText(const QString& text);

 protected:
  // Called when the window becomes the MDI area's active child and when it stops being it; the
  // default posts the status text, and derived windows send their notifications here.
  virtual void Activated();
  virtual void Deactivated() {}

 private:
  QString status_text_ = QStringLiteral(" Ready");
};
