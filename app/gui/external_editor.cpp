/*
 * Opens a file either in an external program or in an edit window made by the caller's callback,
 * by the file's size. OpenInEditor decides and passes on the error of a failed read, if any: as a
 * message box before an external launch, or as a selected token and status text inside.
 */
#include "app/gui/external_editor.h"

#include <QFileInfo>
#include <QProcess>

#include "app/commands/command_result.h"
#include "app/gui/edit_window.h"
#include "app/gui/user_dialogs.h"
#include "app/gui/wait_cursor.h"

bool LaunchExternalEditor(const QString& editor, const QString& fileName, TUserDialogs& dialogs,
                          const TShowStatus& showStatus) {
  bool started = false;
  {
    // Lives only in this block, so it is gone before a failure message opens.
    const TWaitCursor wait;
    showStatus(QStringLiteral(" Loading external editor (%1)...").arg(editor.toUpper()));
    // An argument vector, never a shell: a file name is never read as a command.
    started = !editor.isEmpty() && QProcess::startDetached(editor, {fileName});
  }
  showStatus(QStringLiteral(" Ready"));
  if (!started) dialogs.Inform(QStringLiteral("Unable to load external editor"));
  return started;
}

bool OpensInExternalEditor(int64_t fileSize, const QString& editor) {
  return !editor.isEmpty() && fileSize >= kExternalEditorSize;
}

TEditorPlace OpenInEditor(const QString& fileName, const TCommandResult* error, const QString& editor,
                          TUserDialogs& dialogs,
                          const std::function<TNexusEditWindow*(const QString&)>& createWindow,
                          const TShowStatus& showStatus) {
  const QString message = error != nullptr ? QString::fromStdString(error->Message) : QString();
  if (OpensInExternalEditor(QFileInfo(fileName).size(), editor)) {
    if (error != nullptr) {
      dialogs.Beep();
      dialogs.Inform(message);
    }
    // The place is External even if the launch fails; the launch function tells the user itself.
    LaunchExternalEditor(editor, fileName, dialogs, showStatus);
    return TEditorPlace::External;
  }
  TNexusEditWindow* window = createWindow(fileName);
  if (error != nullptr && window != nullptr) {
    window->SelectErrorToken(error->Line, error->Column);
    dialogs.Beep();
    // The next ReportCaret writes the caret's place over this message.
    window->SetStatusText(message);
  }
  return TEditorPlace::Internal;
}
