/*
 * Keeps a typed number within its rules by letting the line edit apply a key and then undoing the
 * result if it breaks them. keyPressEvent stops printable non-digits, remembers the text and
 * cursor, passes the key on and calls Judge, which keeps the new text or restores the old.
 * Subclasses change the rules through Refused and RangeText. The spin variant also keeps a Nudge
 * in step with the text, and its Initialise has to run before the button's steps are reported. The
 * range-list box does no checking until Check is called.
 */
#include "app/gui/number_box.h"

#include <QKeyEvent>
#include <algorithm>

#include "app/gui/control_id.h"
#include "app/gui/user_dialogs.h"
#include "profile/selection.h"

namespace {

bool IsDigit(QChar c) { return c >= u'0' && c <= u'9'; }

// True for an empty text, so the user can clear the box.
bool AllDigits(const QString& text) { return std::all_of(text.begin(), text.end(), IsDigit); }

// The keys that type a character into the box, as opposed to moving, selecting or shortcuts.
bool TypesCharacter(const QKeyEvent& event) {
  // Shortcuts are let through here, so a paste by Ctrl+V reaches the line edit and is judged by
  // its result.
  if (event.modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) return false;
  const QString text = event.text();
  return !text.isEmpty() && text.at(0).isPrint();
}

}  // namespace

TNumberBox::TNumberBox(QWidget* parent, TUserDialogs& user, int id, int maxLength, long minimum, long maximum)
    : QLineEdit(parent), user_(user), minimum_(minimum), maximum_(maximum) {
  WithId(this, id);
  setMaxLength(maxLength);
  // A drop would bypass the key rules.
  setAcceptDrops(false);
}

void TNumberBox::SetRange(long minimum, long maximum) {
  minimum_ = minimum;
  maximum_ = maximum;
  const long value = Value();
  // An unreadable text counts as -1, so an empty box given the range 1 to 50 shows 1. The inner
  // max keeps the bounds in the order std::clamp requires; if maximum is below minimum, the result
  // is minimum.
  const long clamped = std::clamp(value, minimum, std::max(minimum, maximum));
  if (clamped != value) SetValue(clamped);
}

long TNumberBox::Value() const {
  bool ok = false;
  const long value = text().toLong(&ok, 10);
  return ok ? value : -1;
}

void TNumberBox::SetValue(long value) { setText(QString::number(value)); }

QSize TNumberBox::sizeHint() const {
  // Wide enough for the longest number it takes, not the line edit's 17 characters.
  const QSize base = QLineEdit::sizeHint();
  const QFontMetrics metrics = fontMetrics();
  const int margins = base.width() - metrics.horizontalAdvance(QString(17, u'x'));
  // A maximum length of 2 still gets room for 4 digits, and one of 30 gets room for 12.
  const int digits = std::clamp(maxLength(), 4, 12);
  return {margins + metrics.horizontalAdvance(QString(digits, u'0')), base.height()};
}

QString TNumberBox::RangeText() const {
  return QStringLiteral("Valid numbers are from %1 to %2").arg(minimum_).arg(maximum_);
}

bool TNumberBox::Refused(long) const { return false; }

void TNumberBox::keyPressEvent(QKeyEvent* event) {
  if (TypesCharacter(*event) && !IsDigit(event->text().at(0))) {
    user_.Beep();
    return;
  }
  accepted_ = text();
  accepted_cursor_ = cursorPosition();
  QLineEdit::keyPressEvent(event);
  Judge(text());
}

// With a maximum of 50 and "5" in the box, typing 1 gives 51: the user gets a beep and the range
// message, and the box shows "5" again with the cursor where it was.
void TNumberBox::Judge(const QString& text) {
  if (text == accepted_) return;
  const long value = Value();
  const auto restore = [this] {
    setText(accepted_);
    setCursorPosition(accepted_cursor_);
  };
  if (!AllDigits(text) || (value != -1 && Refused(value))) {
    user_.Beep();
    restore();
  } else if (value > maximum_) {
    user_.Beep();
    user_.Message(QStringLiteral("Error"), RangeText(), TMessageButtons::Ok, TMessageIcon::Exclamation);
    setFocus(Qt::OtherFocusReason);
    restore();
  }
}

TNumberBoxExcept::TNumberBoxExcept(QWidget* parent, TUserDialogs& user, int id, int maxLength, long minimum,
                                   long maximum, long excluded)
    : TNumberBox(parent, user, id, maxLength, minimum, maximum), excluded_(excluded) {}

QString TNumberBoxExcept::RangeText() const {
  return QStringLiteral("Valid numbers lie are in the range from %1 to %2").arg(Minimum()).arg(Maximum());
}

bool TNumberBoxExcept::Refused(long value) const { return value == excluded_; }

TSpinNumberBox::TSpinNumberBox(QWidget* parent, TUserDialogs& user, int id, int maxLength, long minimum,
                               long maximum, Nudge* spin)
    : TNumberBox(parent, user, id, maxLength, minimum, maximum), spin_(spin) {}

void TSpinNumberBox::Initialise() {
  if (!spin_) return;
  // The casts narrow to 16 bits, unsigned for the range and signed for the value, so the box's
  // range has to stay within 0 to 32767.
  spin_->SetRange(static_cast<std::uint16_t>(Minimum()), static_cast<std::uint16_t>(Maximum()));
  spin_->SetValue(static_cast<std::int16_t>(Value()));
  spin_->SetBuddy(this);
  // The unique connection keeps a second call from reporting each step twice.
  connect(spin_, &Nudge::buddyUpdated, this, &TSpinNumberBox::SpinStepped, Qt::UniqueConnection);
}

void TSpinNumberBox::SetRange(long minimum, long maximum) {
  // The base class clamps the text first, so that Value() below already reads a number that fits
  // the new range.
  TNumberBox::SetRange(minimum, maximum);
  if (!spin_) return;
  spin_->SetRange(static_cast<std::uint16_t>(minimum), static_cast<std::uint16_t>(maximum));
  spin_->SetValue(static_cast<std::int16_t>(Value()));
}

void TSpinNumberBox::keyPressEvent(QKeyEvent* event) {
  if (!spin_) {
    TNumberBox::keyPressEvent(event);
    return;
  }
  // Steps start from what the spin button reports, not from the text. With a range of 1 to 10, Up
  // at 10 goes to 1 if the button wraps and otherwise does nothing.
  const long current = spin_->Value();
  switch (event->key()) {
    case Qt::Key_Up:
      if (current < Maximum()) {
        Change(current + 1);
      } else if (spin_->Wrap()) {
        Change(Minimum());
      }
      return;
    case Qt::Key_Down:
      if (current > Minimum()) {
        Change(current - 1);
      } else if (spin_->Wrap()) {
        Change(Maximum());
      }
      return;
    case Qt::Key_Return:
    case Qt::Key_Enter: {
      const long typed = Value();
      // A number below the minimum, or an empty box in a range from 0 up, stays as typed and is
      // not passed on.
      if (typed != current && typed >= Minimum() && typed <= Maximum()) Change(typed);
      // Then as any line edit: a dialog's default button still sees it.
      TNumberBox::keyPressEvent(event);
      return;
    }
    default:
      TNumberBox::keyPressEvent(event);
  }
}

void TSpinNumberBox::SpinStepped(int value) { emit valueChanged(value); }

// Needs a spin button; keyPressEvent has ruled out a null one before it calls this. The signal
// comes last, when the text and the button already agree.
void TSpinNumberBox::Change(long value) {
  setText(QString::number(value));
  selectAll();
  spin_->SetValue(static_cast<std::int16_t>(value));
  emit valueChanged(value);
}

TRangeListBox::TRangeListBox(QWidget* parent, TUserDialogs& user, int id, int maxLength, long minimum,
                             long maximum)
    : QLineEdit(parent), user_(user), minimum_(minimum), maximum_(maximum) {
  WithId(this, id);
  setMaxLength(maxLength);
}

// The text is neither changed nor judged here, so a list that passed under the old range needs a
// new Check.
void TRangeListBox::SetRange(long minimum, long maximum) {
  minimum_ = minimum;
  maximum_ = maximum;
}

bool TRangeListBox::Check() {
  if (IsValidRangeList(text().toStdString(), static_cast<int>(minimum_), static_cast<int>(maximum_))) {
    return true;
  }
  user_.Message(QStringLiteral("Data error"), QStringLiteral("Invalid range"), TMessageButtons::Ok,
                TMessageIcon::Exclamation);
  selectAll();
  setFocus(Qt::OtherFocusReason);
  return false;
}
