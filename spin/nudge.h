// Nudge, the spin button: an up half and a down half that step a 16-bit value within a range,
// optionally wrapping around, and write the value into a buddy line edit.
//
// The value is signed and the range unsigned, as the control has always compared them: a value
// below 0 steps up towards the minimum, and a minimum given as a negative number reads as a large
// one (65531 for -5), so the down half then never goes below the value it starts from. No call
// checks the value against the range.
//
// Holding the left button on a half steps once at once and then every 150 ms while it stays down.
// Each step goes by the half under the pointer, so the highlight and the direction follow the
// pointer; outside the control stepping pauses. The clock is the control's own (SetClock), so that
// tests step it without waiting.
#pragma once

#include <QBasicTimer>
#include <QLineEdit>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <chrono>
#include <cstdint>
#include <functional>

#include "spin/nudge_export.h"

// Style bits.
constexpr std::uint16_t SPNS_WRAP = 1;

// "SPNS_WRAP" when the style has SPNS_WRAP, else an empty text: the style as it reads in a form.
NUDGE_EXPORT QString FlagsText(std::uint16_t style);

struct NudgeRange {
  std::uint16_t Minimum = 0;
  std::uint16_t Maximum = 0;
  friend bool operator==(const NudgeRange&, const NudgeRange&) = default;
};

enum class NudgeHalf : std::uint16_t { None = 0, Up = 1, Down = 2 };

// Milliseconds since any fixed moment.
using NudgeClock = std::function<std::chrono::milliseconds()>;

class NUDGE_EXPORT Nudge : public QWidget {
  Q_OBJECT
  Q_PROPERTY(uint spinStyle READ Style WRITE setSpinStyle)
  Q_PROPERTY(QString flags READ Flags STORED false)

 public:
  static constexpr std::chrono::milliseconds kRepeatInterval{150};

  // Range 0..0, value 0, no buddy, style 0.
  explicit Nudge(QWidget* parent = nullptr);

  void SetRange(std::uint16_t minimum, std::uint16_t maximum);
  NudgeRange Range() const { return range_; }
  void SetValue(std::int16_t value) { value_ = value; }
  std::int16_t Value() const { return value_; }
  // Replaces the buddy's whole text by the value, selects it and gives the buddy the focus; then
  // buddyUpdated. Nothing without a buddy.
  void UpdateBuddy(std::int16_t value);
  bool Wrap() const { return (style_ & SPNS_WRAP) != 0; }
  // The buddy is not owned; when it is destroyed the control goes on without one.
  void SetBuddy(QLineEdit* buddy);
  QLineEdit* Buddy() const { return buddy_; }

  void SetStyle(uint style) { style_ = static_cast<std::uint16_t>(style); }
  // The setter that forms compiled by uic call ("style" would be QWidget's).
  void setSpinStyle(uint style) { SetStyle(style); }
  uint Style() const { return style_; }
  QString Flags() const { return FlagsText(style_); }

  // One step by the half under the pointer, as the press loop makes it: nothing while the pointer
  // is outside the control; a half other than the held one becomes the held one.
  void Step();
  // One turn of the press loop: while a half is held, a step when kRepeatInterval has passed
  // since the last. The control's timer calls it; with a clock of their own, tests call it.
  void Poll();
  void SetClock(NudgeClock clock) { clock_ = std::move(clock); }

  // The half drawn pressed: the held one while the left button is down, else None.
  NudgeHalf HighlightedHalf() const { return held_ ? half_ : NudgeHalf::None; }

  QSize sizeHint() const override { return {17, 25}; }
  QSize minimumSizeHint() const override { return sizeHint(); }

 signals:
  // The buddy's text has been replaced by value (a step or UpdateBuddy).
  void buddyUpdated(int value);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void timerEvent(QTimerEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  NudgeHalf HalfAt(int y) const { return y < height() / 2 ? NudgeHalf::Up : NudgeHalf::Down; }
  void SchedulePoll();
  void Release();

  NudgeRange range_;
  std::int16_t value_ = 0;
  std::uint16_t style_ = 0;
  QPointer<QLineEdit> buddy_;
  NudgeClock clock_;
  bool held_ = false;
  NudgeHalf half_ = NudgeHalf::None;
  QPoint pointer_;
  std::chrono::milliseconds lastStep_{0};
  QBasicTimer timer_;
};
