// The dialogs' number boxes: line edits named by their control id that hold a decimal number within
// a range, tell the user when a key would push it above the maximum, and, with a spin button, step
// it. The minimum is not enforced while typing (a user may be on the way to a larger number); the
// dialogs judge it for their OK buttons. A range-list box holds a selection such as "1 3-5 9-.".
#pragma once

#include <QLineEdit>
#include <QPointer>
#include <QString>

#include "spin/nudge.h"

class TUserDialogs;

class TNumberBox : public QLineEdit {
  Q_OBJECT

 public:
  TNumberBox(QWidget* parent, TUserDialogs& user, int id, int maxLength, long minimum, long maximum);

  // Clamps the shown value into the new range, showing it again when that changes it.
  virtual void SetRange(long minimum, long maximum);
  long Minimum() const { return minimum_; }
  long Maximum() const { return maximum_; }
  // The number the text reads, or -1 when it is not a number.
  long Value() const;
  void SetValue(long value);

  QSize sizeHint() const override;

 protected:
  // The message when a key pushes the number above the maximum.
  virtual QString RangeText() const;
  // True when `value`, typed, is refused without a message (the excluded value of a subclass).
  virtual bool Refused(long value) const;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  // After every edit by the user: a number above the maximum, a refused one or a non-digit (pasted)
  // restores the text from before the edit.
  void Judge(const QString& text);

  TUserDialogs& user_;
  long minimum_;
  long maximum_;
  QString accepted_;
  int accepted_cursor_ = 0;
};

// A number box that also refuses one value within its range.
class TNumberBoxExcept : public TNumberBox {
  Q_OBJECT

 public:
  TNumberBoxExcept(QWidget* parent, TUserDialogs& user, int id, int maxLength, long minimum, long maximum,
                   long excluded);
  long Excluded() const { return excluded_; }

 protected:
  QString RangeText() const override;
  bool Refused(long value) const override;

 private:
  long excluded_;
};

// A number box with a spin button: Up and Down step the value (wrapping as the spin button does),
// Enter takes a typed number within the range, and the spin button's steps replace the text. Every
// such change ends in valueChanged.
class TSpinNumberBox : public TNumberBox {
  Q_OBJECT

 public:
  // `spin` is not owned; it is usually a sibling in the same dialog or bar.
  TSpinNumberBox(QWidget* parent, TUserDialogs& user, int id, int maxLength, long minimum, long maximum,
                 Nudge* spin);

  // Gives the spin button the range, the shown value and this box as its buddy.
  void Initialise();
  // Also passes the range and the clamped value on to the spin button.
  void SetRange(long minimum, long maximum) override;
  Nudge* Spin() const { return spin_; }

 signals:
  void valueChanged(long value);

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  // The spin button has replaced the text by `value`.
  void SpinStepped(int value);
  // Shows `value` selected, gives it to the spin button and tells the parent.
  void Change(long value);

  QPointer<Nudge> spin_;
};

// A box for a range list, judged when its dialog is about to close with OK by the check the
// selecting command makes, so that a list the box passes is never refused afterwards.
class TRangeListBox : public QLineEdit {
  Q_OBJECT

 public:
  TRangeListBox(QWidget* parent, TUserDialogs& user, int id, int maxLength, long minimum, long maximum);

  void SetRange(long minimum, long maximum);
  long Minimum() const { return minimum_; }
  long Maximum() const { return maximum_; }
  // False, after telling the user and selecting the whole text, when the list is invalid.
  bool Check();

 private:
  TUserDialogs& user_;
  long minimum_;
  long maximum_;
};
