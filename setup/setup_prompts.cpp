/*
 * Translates the installer's own prompt types to QMessageBox and the button pressed back to a
 * TAnswer. Questions and dialogs block in a modal event loop until the user has answered; the beep
 * does not wait.
 */
#include "setup/setup_prompts.h"

#include <QApplication>
#include <QDialog>
#include <QMessageBox>

namespace {

QMessageBox::Icon BoxIcon(TPromptIcon icon) {
  switch (icon) {
    case TPromptIcon::Information:
      return QMessageBox::Information;
    case TPromptIcon::Question:
      return QMessageBox::Question;
    case TPromptIcon::Warning:
      return QMessageBox::Warning;
    case TPromptIcon::Stop:
      return QMessageBox::Critical;
    // There is no default case, so a compiler that checks enum switches can point out an icon
    // added later.
    case TPromptIcon::None:
      break;
  }
  return QMessageBox::NoIcon;
}

QMessageBox::StandardButtons BoxButtons(TButtons buttons) {
  switch (buttons) {
    case TButtons::RetryCancel:
      return QMessageBox::Retry | QMessageBox::Cancel;
    case TButtons::YesNo:
      return QMessageBox::Yes | QMessageBox::No;
    case TButtons::Ok:
      break;
  }
  return QMessageBox::Ok;
}

TAnswer Answer(int button) {
  switch (button) {
    case QMessageBox::Retry:
      return TAnswer::Retry;
    case QMessageBox::Yes:
      return TAnswer::Yes;
    case QMessageBox::No:
      return TAnswer::No;
    case QMessageBox::Cancel:
      return TAnswer::Cancel;
    // Covers the Ok button, and also any value the other cases do not name.
    default:
      return TAnswer::Ok;
  }
}

}  // namespace

TAnswer TMessageBoxPrompts::Ask(QWidget* parent, const TPrompt& prompt) {
  QMessageBox box(BoxIcon(prompt.Icon), QString::fromStdString(prompt.Title),
                  QString::fromStdString(prompt.Text), BoxButtons(prompt.Buttons), parent);
  return Answer(box.exec());
}

int TMessageBoxPrompts::RunModal(QDialog& dialog) { return dialog.exec(); }

void TMessageBoxPrompts::Beep() { QApplication::beep(); }
