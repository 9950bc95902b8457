/*
 * Carries out the user's side of the program with real Qt widgets. The two helpers translate the
 * program's own enums into QMessageBox values, and Message translates the button pressed back into
 * a TAnswer, so callers never handle Qt's button codes.
 */
#include "app/gui/user_dialogs.h"

#include <QApplication>
#include <QDialog>
#include <QEventLoop>
#include <QMessageBox>

namespace {

QMessageBox::Icon BoxIcon(TMessageIcon icon) {
  switch (icon) {
    case TMessageIcon::None:
      return QMessageBox::NoIcon;
    case TMessageIcon::Information:
      return QMessageBox::Information;
    case TMessageIcon::Exclamation:
      return QMessageBox::Warning;
    case TMessageIcon::Question:
      return QMessageBox::Question;
    case TMessageIcon::Stop:
      return QMessageBox::Critical;
  }
  // Reached only by a value outside the enumeration; the switch has no default, so a compiler can
  // warn when a new icon is not handled.
  return QMessageBox::NoIcon;
}

QMessageBox::StandardButtons BoxButtons(TMessageButtons buttons) {
  switch (buttons) {
    case TMessageButtons::Ok:
      return QMessageBox::Ok;
    case TMessageButtons::YesNo:
      return QMessageBox::Yes | QMessageBox::No;
    case TMessageButtons::YesNoCancel:
      return QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
  }
  return QMessageBox::Ok;
}

}  // namespace

TAnswer TQtUserDialogs::Message(const QString& caption, const QString& text, TMessageButtons buttons,
                                TMessageIcon icon) {
  QMessageBox box(BoxIcon(icon), caption, text, BoxButtons(buttons), parent_);
  switch (box.exec()) {
    case QMessageBox::Yes:
      return TAnswer::Yes;
    case QMessageBox::No:
      return TAnswer::No;
    case QMessageBox::Ok:
      return TAnswer::Ok;
    // The Cancel button has no case of its own and also ends here, as TAnswer::Cancel.
    default:
      // Escape or the window's close button: the question's safe answer.
      return buttons == TMessageButtons::Ok      ? TAnswer::Ok
             : buttons == TMessageButtons::YesNo ? TAnswer::No
                                                 : TAnswer::Cancel;
  }
}

int TQtUserDialogs::Run(QDialog& dialog) { return dialog.exec(); }

void TQtUserDialogs::WaitForClose(QDialog& dialog) {
  // A dialog that has ended already will not emit finished again, so without this test the loop
  // would never quit.
  if (dialog.isHidden()) return;
  QEventLoop loop;
  QObject::connect(&dialog, &QDialog::finished, &loop, &QEventLoop::quit);
  loop.exec();
}

void TQtUserDialogs::Beep() { QApplication::beep(); }

// An empty std::function throws when called, so it is tested first.
bool TQtUserDialogs::ShowHelp(int context) { return help_viewer_ && help_viewer_(context); }
