// Messages, questions, the modal disk prompt and the beep: the one place where the installer
// waits for the user. The program answers through message boxes and modal dialogs; tests give
// their own answers, so that a whole installation runs without anyone at the screen.
#pragma once

#include "setup/installation.h"

class QDialog;
class QWidget;

class TSetupPrompts {
 public:
  virtual ~TSetupPrompts() = default;
  virtual TAnswer Ask(QWidget* parent, const TPrompt& prompt) = 0;
  // Runs a modal dialog to its end: QDialog::Accepted or Rejected.
  virtual int RunModal(QDialog& dialog) = 0;
  virtual void Beep() = 0;
};

// Message boxes with the prompt's caption, buttons and icon; QDialog::exec; the system beep.
class TMessageBoxPrompts final : public TSetupPrompts {
 public:
  TAnswer Ask(QWidget* parent, const TPrompt& prompt) override;
  int RunModal(QDialog& dialog) override;
  void Beep() override;
};
