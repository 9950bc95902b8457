// Test helper: the installer's messages, questions and modal dialogs answered by the test.
//
// Every prompt is recorded with the window it was shown over. A modal dialog is shown (as exec
// would) and handed to the test's function, which works its controls and clicks a button; its
// result is the dialog's.
#pragma once

#include <QDialog>
#include <QWidget>
#include <functional>
#include <string>
#include <vector>

#include "setup/setup_prompts.h"

class TScriptedPrompts final : public TSetupPrompts {
 public:
  TAnswer Ask(QWidget* parent, const TPrompt& prompt) override {
    asked.push_back(prompt);
    parents.push_back(parent == nullptr ? QString() : parent->objectName());
    return answer ? answer(prompt) : TAnswer::Ok;
  }
  int RunModal(QDialog& dialog) override {
    dialog.show();
    if (modal) modal(dialog);
    if (dialog.isVisible()) dialog.reject();  // nobody answered: as the window's close button
    return dialog.result();
  }
  void Beep() override { ++beeps; }

  std::function<TAnswer(const TPrompt&)> answer;
  std::function<void(QDialog&)> modal;
  std::vector<TPrompt> asked;
  std::vector<QString> parents;
  int beeps = 0;
};
