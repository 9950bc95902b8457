// The user of the benchmarks of windows: takes every dialog at its initial values, answers Yes,
// closes what waits for OK at once, and is never beeped at or shown help.
#pragma once

#include <QDialog>

#include "app/gui/user_dialogs.h"

class TAgreeingUser : public TUserDialogs {
 public:
  TAnswer Message(const QString&, const QString&, TMessageButtons buttons, TMessageIcon) override {
    return buttons == TMessageButtons::Ok ? TAnswer::Ok : TAnswer::Yes;
  }
  int Run(QDialog&) override { return QDialog::Accepted; }
  void WaitForClose(QDialog& dialog) override { dialog.hide(); }
  void Beep() override {}
  bool ShowHelp(int) override { return false; }
};
