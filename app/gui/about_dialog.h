// The Help menu's About box: the program's icon, its name and what it is for, and the version text
// of the program's settings.
#pragma once

#include <QString>

#include "app/gui/help_dialog.h"

class QPixmap;

// ABOUT_DIALOG: OK only; control 356 reads "Version" and `versionText`, the panels 667 and 668
// hold the program's name and its description with the copyright.
class TAboutDialog : public THelpDialog {
  Q_OBJECT

 public:
  TAboutDialog(QWidget* parent, TUserDialogs& dialogs, const QString& versionText);
};

// The program's icon at `size` pixels square: the packaged picture of a rooted four-leaf tree.
QPixmap ProgramIcon(int size);
