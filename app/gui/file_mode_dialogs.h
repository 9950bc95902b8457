// The two questions of the File menu that end with the button the user chose: how to open a file
// (as trees or in the editor) and what to do with an output file that already exists.
#pragma once

#include <QString>

#include "app/gui/help_dialog.h"

// The results of the file-mode dialog's buttons.
inline constexpr int idEditFile = 357;
inline constexpr int idViewTrees = 358;

// FILEMODE_DIALOG: "&Tree" ends it with idViewTrees, "&Edit" with idEditFile; Escape rejects.
class TFileModeDialog : public THelpDialog {
  Q_OBJECT

 public:
  TFileModeDialog(QWidget* parent, TUserDialogs& dialogs);
};

// The results of the replace-or-append dialog's buttons.
inline constexpr int idAppend = 10;
inline constexpr int idReplace = 11;

// REPLACE_APPEND_DIALOG: "&Replace" ends it with idReplace, "&Append" with idAppend, Cancel with
// idCancel.
class TReplaceAppendDialog : public THelpDialog {
  Q_OBJECT

 public:
  TReplaceAppendDialog(QWidget* parent, TUserDialogs& dialogs, const QString& fileName);
};
