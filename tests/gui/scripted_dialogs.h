// The user, played by a test: message boxes get the answers queued for them, modal dialogs the
// handlers given for their template names, and a progress dialog waiting for OK has its OK pressed.
// Everything shown is recorded. A box or dialog nobody expected fails the test.
#pragma once

#include <QDialog>
#include <QString>
#include <deque>
#include <functional>
#include <map>
#include <vector>

#include "app/gui/user_dialogs.h"

struct TShownMessage {
  QString Caption;
  QString Text;
  TMessageButtons Buttons;
  TMessageIcon Icon;
};

class TScriptedDialogs : public TUserDialogs {
 public:
  using THandler = std::function<int(QDialog&)>;

  // The answer to the next question (a box with Yes and No).
  void Answer(TAnswer answer) { answers_.push_back(answer); }
  // The next dialog named `templateName` is handled by `handler`, whose return value is the
  // dialog's result. Handlers for one name are used in the order given.
  void OnDialog(const QString& templateName, THandler handler);
  // The next progress dialog named `templateName` that waits is closed by `handler` instead of
  // by its OK button.
  void OnWait(const QString& templateName, std::function<void(QDialog&)> handler);

  TAnswer Message(const QString& caption, const QString& text, TMessageButtons buttons,
                  TMessageIcon icon) override;
  int Run(QDialog& dialog) override;
  void WaitForClose(QDialog& dialog) override;
  void Beep() override { ++beeps; }
  bool ShowHelp(int context) override {
    help_contexts.push_back(context);
    return has_help;
  }

  // What was shown, in order.
  std::vector<TShownMessage> messages;
  std::vector<QString> dialogs_run;
  std::vector<QString> waits;
  std::vector<int> help_contexts;
  int beeps = 0;
  bool has_help = true;

  // The texts of the messages shown, and forgets them.
  std::vector<QString> TakeTexts();
  // True when every queued answer and handler was used.
  bool AllUsed() const;

 private:
  std::deque<TAnswer> answers_;
  std::map<QString, std::deque<THandler>> handlers_;
  std::map<QString, std::deque<std::function<void(QDialog&)>>> wait_handlers_;
};

// Helpers for handlers: press the button of `id` in `dialog` (a click, so its slots run).
void ClickControl(QWidget& dialog, int id);
