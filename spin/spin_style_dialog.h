// "Spin Button Style" (dialog 101): a form editor's dialog for one Nudge, its id as text and its
// SPNS_WRAP bit. The editor turns its own control names into the id text and back.
#pragma once

#include <QDialog>
#include <QString>
#include <cstdint>

#include "spin/nudge_export.h"

class QCheckBox;
class QLineEdit;

struct SpinStyle {
  QString IdText;
  std::uint16_t Style = 0;
  friend bool operator==(const SpinStyle&, const SpinStyle&) = default;
};

class NUDGE_EXPORT TSpinStyleDialog : public QDialog {
  Q_OBJECT

 public:
  // Control ids.
  static constexpr int kIdOk = 1;
  static constexpr int kIdCancel = 2;
  static constexpr int kIdValue = 100;
  static constexpr int kIdWrap = 101;

  explicit TSpinStyleDialog(const SpinStyle& style, QWidget* parent = nullptr);

  // The style as the controls show it: the id text, and the style given with SPNS_WRAP set or
  // cleared by the check box (its other bits kept).
  SpinStyle Result() const;

 private:
  std::uint16_t style_;
  QLineEdit* idValue_;
  QCheckBox* wrap_;
};
