// A dialog that opens small: the controls of its extension are hidden and disabled until
// "&Options >>" (157) is pressed, which shows and enables them, moves the focus on into them and
// disables itself. Derived dialogs fill MainPart() and Extension() with their controls.
#pragma once

#include "app/gui/help_dialog.h"

class QPushButton;

inline constexpr int idOptions = 157;

class TExpandingDialog : public THelpDialog {
  Q_OBJECT

 public:
  TExpandingDialog(QWidget* parent, TUserDialogs& dialogs, const char* templateName, const QString& caption,
                   int helpContext);

  bool Expanded() const { return expanded_; }
  void Expand();

 protected:
  // The part shown from the start, and the part beyond it; both are empty widgets to lay out.
  QWidget* MainPart() const { return main_; }
  QWidget* Extension() const { return extension_; }

 private:
  QWidget* main_;
  QWidget* extension_;
  QPushButton* options_;
  bool expanded_ = false;
};
