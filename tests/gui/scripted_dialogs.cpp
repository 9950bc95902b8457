/*
 * Plays back a test's script in place of a person. Handlers wait in one queue per dialog object
 * name and answers in a single queue; Message, Run and WaitForClose record the call, then take the
 * front entry. A question or modal dialog with nothing queued fails the test but still returns a
 * value, so the calling code carries on.
 */
#include "tests/gui/scripted_dialogs.h"

#include <gtest/gtest.h>

#include <QAbstractButton>

#include "app/gui/control_id.h"
#include "app/gui/help_dialog.h"

void TScriptedDialogs::OnDialog(const QString& templateName, THandler handler) {
  handlers_[templateName].push_back(std::move(handler));
}

void TScriptedDialogs::OnWait(const QString& templateName, std::function<void(QDialog&)> handler) {
  wait_handlers_[templateName].push_back(std::move(handler));
}

TAnswer TScriptedDialogs::Message(const QString& caption, const QString& text, TMessageButtons buttons,
                                  TMessageIcon icon) {
  messages.push_back({caption, text, buttons, icon});
  // A box with only OK uses up no queued answer.
  if (buttons == TMessageButtons::Ok) return TAnswer::Ok;
  if (answers_.empty()) {
    ADD_FAILURE() << "unexpected question: " << text.toStdString();
    return TAnswer::Cancel;
  }
  const TAnswer answer = answers_.front();
  answers_.pop_front();
  return answer;
}

int TScriptedDialogs::Run(QDialog& dialog) {
  dialogs_run.push_back(dialog.objectName());
  auto found = handlers_.find(dialog.objectName());
  if (found == handlers_.end() || found->second.empty()) {
    ADD_FAILURE() << "unexpected dialog: " << dialog.objectName().toStdString();
    return QDialog::Rejected;
  }
  // Taken off the queue before it runs, so a dialog of the same name opened inside the handler
  // gets the next one.
  THandler handler = std::move(found->second.front());
  found->second.pop_front();
  // Shown as exec would show it, so that visibility, focus and geometry rules apply.
  dialog.show();
  const int result = handler(dialog);
  dialog.hide();
  return result;
}

void TScriptedDialogs::WaitForClose(QDialog& dialog) {
  waits.push_back(dialog.objectName());
  auto found = wait_handlers_.find(dialog.objectName());
  if (found != wait_handlers_.end() && !found->second.empty()) {
    auto handler = std::move(found->second.front());
    found->second.pop_front();
    handler(dialog);
  } else {
    ClickControl(dialog, idOk);
  }
  EXPECT_TRUE(dialog.isHidden()) << dialog.objectName().toStdString() << " still waits";
}

std::vector<QString> TScriptedDialogs::TakeTexts() {
  std::vector<QString> texts;
  for (const TShownMessage& message : messages) texts.push_back(message.Text);
  messages.clear();
  return texts;
}

bool TScriptedDialogs::AllUsed() const {
  if (!answers_.empty()) return false;
  // Used-up names stay in the map with empty queues, so the queues are checked, not the map's
  // size.
  for (const auto& [name, queue] : handlers_) {
    if (!queue.empty()) return false;
  }
  for (const auto& [name, queue] : wait_handlers_) {
    if (!queue.empty()) return false;
  }
  return true;
}

void ClickControl(QWidget& dialog, int id) {
  auto* button = Control<QAbstractButton>(&dialog, id);
  // The assertion leaves only this function; the caller continues without a click.
  ASSERT_NE(button, nullptr) << "no button " << id << " in " << dialog.objectName().toStdString();
  button->click();
}
