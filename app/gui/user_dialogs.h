// What the program asks of the user beyond its windows: message boxes, modal dialogs, the wait for
// a finished progress dialog's OK, the beep and the help pages. Every window and dialog goes
// through one `TUserDialogs`, so that tests answer all of it in code, without timers.
#pragma once

#include <QString>
#include <functional>

class QDialog;
class QWidget;

enum class TMessageIcon { None, Information, Exclamation, Question, Stop };
enum class TMessageButtons { Ok, YesNo, YesNoCancel };
enum class TAnswer { Ok, Yes, No, Cancel };

class TUserDialogs {
 public:
  virtual ~TUserDialogs() = default;
  virtual TAnswer Message(const QString& caption, const QString& text, TMessageButtons buttons,
                          TMessageIcon icon) = 0;
  // Runs `dialog` modally; its result (QDialog::Accepted, Rejected, or the id of the button that
  // ended it).
  virtual int Run(QDialog& dialog) = 0;
  // A modeless dialog that has finished its work waits for the user to close it; returns once it
  // has ended (done(), accept() or reject(): `finished`), at once when it is hidden already.
  virtual void WaitForClose(QDialog& dialog) = 0;
  virtual void Beep() = 0;
  // Shows the help page of `context`; false when there is none.
  virtual bool ShowHelp(int context) = 0;

  // A message with OK only, the program's caption and the information icon.
  void Inform(const QString& text, const QString& caption = QStringLiteral("TREVISK")) {
    Message(caption, text, TMessageButtons::Ok, TMessageIcon::Information);
  }
};

// The real thing: QMessageBox boxes over `parent`, QDialog::exec, an event loop until a waiting
// dialog is hidden, QApplication::beep, and help pages through the frame's viewer.
class TQtUserDialogs : public TUserDialogs {
 public:
  explicit TQtUserDialogs(QWidget* parent = nullptr) : parent_(parent) {}
  void SetParent(QWidget* parent) { parent_ = parent; }
  void SetHelpViewer(std::function<bool(int)> viewer) { help_viewer_ = std::move(viewer); }

  TAnswer Message(const QString& caption, const QString& text, TMessageButtons buttons,
                  TMessageIcon icon) override;
  int Run(QDialog& dialog) override;
  void WaitForClose(QDialog& dialog) override;
  void Beep() override;
  bool ShowHelp(int context) override;

 private:
  QWidget* parent_;
  std::function<bool(int)> help_viewer_;
};
