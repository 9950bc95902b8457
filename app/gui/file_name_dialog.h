// The dialogs that ask for a file name: Qt's own (non-native) file dialog, named by its template,
// checking the chosen name before it closes (a file to read must exist; a file to write must not be
// overwritten unasked and must lie where a file can be made), with a help button when it has a help
// context and, for imports and exports, a drop-down list of formats.
//
// The start name is a pattern ("*.NEX": the dialog lists what it matches, in any letter case) or a
// file name (proposed in the name box). Everything the checks say goes through TUserDialogs.
#pragma once

#include <QFileDialog>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

#include "app/commands/file_commands.h"
#include "app/commands/trees_commands.h"

class QComboBox;
class TUserDialogs;

enum class TFileCheck {
  None,      // any name (File Open: a new name opens an empty editor)
  Open,      // the file must be readable: "File %s not found."
  Save,      // an existing file only after "Overwrite existing ... ?"; else the path must be valid
  SavePath,  // the path must be valid; an existing file is the caller's question
};

class TFileNameDialog : public QFileDialog {
  Q_OBJECT

 public:
  // `helpContext` 0: no help button.
  TFileNameDialog(QWidget* parent, TUserDialogs& user, const QString& templateName, const QString& caption,
                  TFileCheck check, const QString& startName, int helpContext = 0);

  // Adds the "F&ormat:" list (control 105) with `formats`, `chosen` selected.
  void SetFormats(const QStringList& formats, const QString& chosen);
  QStringList Formats() const;
  // The chosen entry; empty without a list.
  QString Format() const;

  // The name chosen (absolute), once the dialog has been accepted.
  QString FileName() const;
  TFileCheck Check() const { return check_; }
  int HelpContext() const { return help_context_; }

  // Runs the dialog through the user's dialogs: the name chosen, or nullopt for Cancel.
  std::optional<QString> Choose();

  // Closes only when the name passes the check (a folder is opened, as the dialog always does).
  void accept() override;

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  bool Passes(const QString& name);

  TUserDialogs& user_;
  TFileCheck check_;
  int help_context_;
  QComboBox* formats_ = nullptr;
};

// The program's file-name dialogs. `fileName` is the name or pattern last used, as the frame keeps it.
std::unique_ptr<TFileNameDialog> FileOpenDialog(QWidget* parent, TUserDialogs& user,
                                                const QString& fileName = QStringLiteral("*.nex"));
std::unique_ptr<TFileNameDialog> FileImportDialog(QWidget* parent, TUserDialogs& user);
// The import format of the chosen entry.
TImportFormat ChosenImportFormat(const TFileNameDialog& dialog);
std::unique_ptr<TFileNameDialog> LogSaveFileDialog(QWidget* parent, TUserDialogs& user);
// `outputFileName`: the output file chosen before, or empty ("LOG.OUT" is proposed).
std::unique_ptr<TFileNameDialog> LogFileDialog(QWidget* parent, TUserDialogs& user,
                                               const QString& outputFileName);
// `fileName`: the document's, or empty for an untitled one ("*.NEX").
std::unique_ptr<TFileNameDialog> ProfileSaveAsDialog(QWidget* parent, TUserDialogs& user,
                                                     const QString& fileName);
// The editor's Save As: `fileName` or "*.NEX".
std::unique_ptr<TFileNameDialog> EditorSaveAsDialog(QWidget* parent, TUserDialogs& user,
                                                    const QString& fileName);
std::unique_ptr<TFileNameDialog> SaveContreeDialog(QWidget* parent, TUserDialogs& user);
// FREQPARS and PHYLIP are listed only when `fullyResolved`.
std::unique_ptr<TFileNameDialog> TreesExportDialog(QWidget* parent, TUserDialogs& user, bool fullyResolved);
TExportFormat ChosenExportFormat(const TFileNameDialog& dialog);
std::unique_ptr<TFileNameDialog> WmfFileSaveDialog(QWidget* parent, TUserDialogs& user);
