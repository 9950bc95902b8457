// The log window: the display buffer, read-only, in the system's fixed font with scroll bars. There
// is one; the user cannot close it, and the frame makes a new one when it is destroyed.
#pragma once

#include <QAbstractScrollArea>

#include "app/gui/status_child.h"

// The buffer's lines, painted from the first visible one. Scrolling is by the font's widest
// character across (254 columns) and by its line height down.
class TLogView : public QAbstractScrollArea {
  Q_OBJECT

 public:
  static constexpr int kColumns = 254;

  explicit TLogView(QWidget* parent = nullptr);
  ~TLogView() override;
  TLogView(const TLogView&) = delete;
  TLogView& operator=(const TLogView&) = delete;

  int LineHeight() const;
  int ColumnWidth() const;
  // Whole lines and columns the viewport shows.
  int VisibleLines() const;
  int VisibleColumns() const;
  // The scroll ranges from the buffer's line count; a view that showed the last line goes on
  // showing it.
  void UpdateRanges();

 signals:
  // The buffer changed (once for any number of pieces written before the event loop runs again).
  void bufferChanged();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void TextArrived();
  void Refresh();

  bool refresh_pending_ = false;
};

class TLogWindow : public TStatusChild {
  Q_OBJECT

 public:
  explicit TLogWindow(QWidget* parent = nullptr);
  ~TLogWindow() override;
  TLogWindow(const TLogWindow&) = delete;
  TLogWindow& operator=(const TLogWindow&) = delete;

  TLogView& View() const { return *view_; }
  // The frame lets the window close when the program ends or all windows are closed; the user's
  // own close command is refused otherwise.
  void AllowClose(bool allowed) { close_allowed_ = allowed; }
  // " Ready (n bytes in buffer)".
  static QString ReadyText();

 protected:
  void Activated() override;
  void closeEvent(QCloseEvent* event) override;

 private:
  void GrayCloseItem();

  TLogView* view_;
  bool close_allowed_ = false;
};
