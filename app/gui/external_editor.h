// Files too large for the edit window open in the user's own text editor, the TVW.INI setting
// Editor (a program, started with the file as its one argument). Without one every file opens in
// the edit window.
#pragma once

#include <QString>
#include <cstdint>
#include <functional>

class TNexusEditWindow;
class TUserDialogs;
struct TCommandResult;

// Files of this many bytes and more go to the external editor when there is one.
inline constexpr int64_t kExternalEditorSize = 8192;

// Shows a status text on the frame's status line.
using TShowStatus = std::function<void(const QString& text)>;

// Starts `editor` on `fileName`, with " Loading external editor (EDITOR)..." on the status line
// while it starts and " Ready" after; "Unable to load external editor" when it cannot be started.
// True when it started.
bool LaunchExternalEditor(const QString& editor, const QString& fileName, TUserDialogs& dialogs,
                          const TShowStatus& showStatus);

// A file of `fileSize` bytes opens in the external editor `editor` (empty: none).
bool OpensInExternalEditor(int64_t fileSize, const QString& editor);

enum class TEditorPlace { Internal, External };

// Opens `fileName` for editing: in an edit window that `createWindow` makes (titled "Editor") and
// makes the active child, so that the error's status text is not replaced by the caret's on
// activation, or in the external editor. `error` is the failed read of the file, or nullptr: the edit window
// then selects the offending token and shows the message on its status line after a beep; before the external
// editor, which cannot select it, the message comes in a box after a beep.
TEditorPlace OpenInEditor(const QString& fileName, const TCommandResult* error, const QString& editor,
                          TUserDialogs& dialogs,
                          const std::function<TNexusEditWindow*(const QString&)>& createWindow,
                          const TShowStatus& showStatus);
