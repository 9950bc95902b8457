// The program's modal option dialogs: the template name is the dialog's objectName, and its "&Help"
// button (998) or F1 shows the help page of its help context.
#pragma once

#include <QDialog>
#include <QString>

class QDialogButtonBox;
class QKeyEvent;
class QPushButton;
class TUserDialogs;

// The ids of the buttons every dialog shares.
inline constexpr int idOk = 1;
inline constexpr int idCancel = 2;
inline constexpr int idHelp = 998;

// The help page of `context`, or a message that there is none (`context` 0) or that it could not
// be shown: the "&Help" button of every dialog, the file dialogs' included.
void ShowDialogHelp(TUserDialogs& dialogs, int context);

class THelpDialog : public QDialog {
  Q_OBJECT

 public:
  // `helpContext` 0: the dialog has no help page.
  THelpDialog(QWidget* parent, TUserDialogs& dialogs, const char* templateName, const QString& caption,
              int helpContext);

  int HelpContext() const { return help_context_; }
  TUserDialogs& Dialogs() const { return dialogs_; }
  // Command 998: the help page, or a message that there is none.
  void Help();

 protected:
  // OK (1, the default), Cancel (2) and, when `withHelp`, "&Help" (998), wired to accept, reject
  // and Help.
  QDialogButtonBox* StandardButtons(bool withHelp = true);
  // A push button named by its id that ends the dialog with that id.
  QPushButton* ResultButton(const QString& text, int id);
  void keyPressEvent(QKeyEvent* event) override;

 private:
  TUserDialogs& dialogs_;
  int help_context_;
};
