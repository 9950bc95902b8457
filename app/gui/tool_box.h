// The tree editor's floating tool box: nine 32 by 32 tool buttons in a 3 by 3 grid below a small
// caption strip, dragged about by the strip and the gaps between the buttons. The pictures of the
// buttons and the editor's cursors are drawn here in code.
#pragma once

#include <QCursor>
#include <QImage>
#include <QPoint>
#include <QString>
#include <QWidget>

#include "app/gui/edit_tools.h"

// The status text of a tool (its tool tip too); tool 409 has another while a clade is expanded.
QString ToolStatusText(int tool, bool zoomed = false);
// The 32 by 32 picture of a tool's button.
QImage ToolPicture(int tool);
// The cursor of a tool: the standard arrow for the move tool, a drawn cursor for the others.
QCursor ToolCursor(int tool);
// The cursor of a move or exchange drag ("MOVE_CURSOR").
QCursor MoveCursor();

// One button: its picture, inverted while pressed. A click presses it; a click on a pressed
// button does nothing, and only the tool box releases it.
class TToolButton : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kSize = 32;
  TToolButton(int id, QWidget* parent);

  bool IsPressed() const { return pressed_; }
  // Presses or releases the button, repainting it when that changes its state.
  void SetPressed(bool pressed);

 signals:
  void clicked(int id);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;

 private:
  int id_;
  bool pressed_ = false;
  QImage picture_;
};

class TToolBox : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kCaptionHeight = 10;
  static constexpr int kGap = 2;

  explicit TToolBox(QWidget* parent);

  // The pressed tool, 0 when none.
  int PressedTool() const { return pressed_; }
  // Presses the button of `tool` without telling the parent (UM_SELECT_TOOL).
  void SelectTool(int tool);
  // Where a button sits in the box.
  static QPoint ButtonPosition(int tool);
  // Moves the box to the bottom-left corner of its parent.
  void MoveToBottomLeft();

 signals:
  // The user pressed the button of `tool` (UM_TOOL_CHOSEN).
  void toolChosen(int tool);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  void ButtonClicked(int tool);
  TToolButton* Button(int tool) const;

  int pressed_ = 0;
  bool moving_ = false;
  QPoint grip_;  // where the box was taken, in its own coordinates
};
