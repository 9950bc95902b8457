// The edit window: a plain text editor for NEXUS files in an MDI child. It tells the frame where
// the caret is and what the clipboard commands may do, and whether its file can be executed, so
// that the menu follows it; it asks to save a changed text before it closes.
#pragma once

#include <QPlainTextEdit>
#include <QString>
#include <optional>
#include <utility>

#include "app/gui/printing.h"
#include "app/gui/status_child.h"

class QCloseEvent;
class QKeyEvent;
class QMouseEvent;
class TUserDialogs;

// The edit control (id 200): tells its window after every key press and mouse button press and
// release, once the control has handled it, so that the caret it reports is the new one.
class TNexusEditControl : public QPlainTextEdit {
  Q_OBJECT

 public:
  explicit TNexusEditControl(QWidget* parent = nullptr);

 signals:
  void touched();

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
};

// A range of characters of the text, `End` past the last one.
struct TTextRange {
  int Start = 0;
  int End = 0;
  bool operator==(const TTextRange&) const = default;
};

// The caret's place as the status line shows it: the line right-aligned in 5 places, ":" and the
// column, both from 1; a tab advances the column to the next multiple of 8. `lineText` is the
// caret's line and `caretIndex` the caret's character index in it.
QString CaretStatusText(int line, const QString& lineText, int caretIndex);

// The offending token of a failed read in `text`, from the place the reader gives: `line` from 1,
// `column` the reader's column of the byte after the token (bytes of UTF-8, or one a character
// when `latin1` says the file is not UTF-8 and each of its bytes is a character; tabs to the next
// multiple of 8, the first byte of a line in column 1, a line end in column 0 of the line it begins,
// or of its own line for the carriage return of a CR LF file). Blanks before that place are passed
// over; the token is a word (letters, digits, ".", "_", "-" and every non-ASCII character), a
// quoted label or one other character. Nothing when the place is unknown or beyond the text.
std::optional<TTextRange> ErrorTokenRange(const QString& text, int line, int column, bool crlf,
                                          bool latin1 = false);

// The first line of `text`, at most 80 characters, holds "#NEXUS" in any case.
bool IsNexusText(const QString& text);

class TNexusEditWindow : public TStatusChild {
  Q_OBJECT

 public:
  // `baseTitle` "Editor" titles the window "Editor - <file>"; an empty `fileName` is an untitled
  // text, a file name loads that file (one that cannot be read leaves the window empty, a new file
  // of that name).
  TNexusEditWindow(QWidget* parent, TUserDialogs& dialogs, const QString& baseTitle, const QString& fileName);

  TNexusEditControl* EditControl() const { return edit_; }
  const QString& FileName() const { return file_name_; }
  bool IsNewFile() const { return is_new_file_; }
  bool IsModified() const;
  bool IsNexusText() const;

  // Replaces the text by the file's; false (and an empty window) when it cannot be read.
  bool LoadFile(const QString& fileName);
  // Selects characters `start`..`end`.
  void SelectRange(int start, int end);
  // Selects the token of a failed read at the reader's `line` and `column` (the TCommandResult's);
  // false when that place is not in the text.
  bool SelectErrorToken(int line, int column);

  // The printer of Print and Print selection; the PDF printer until the frame says otherwise.
  void SetPrinters(TPrinterFactory printers) { printers_ = std::move(printers); }
  // The lines Print prints: all of them, or for Print selection those from the line of the
  // selection's start to the line of its end (none when nothing is selected).
  QStringList PrintedLines(bool selectionOnly) const;

  // Save, Save As, Print, Print selection, Undo, Cut, Copy, Paste, Delete.
  bool Command(int id) override;
  // Save: nothing to do for an unchanged text, Save As for a new file. True when the text is saved.
  bool Save();
  bool SaveAs();
  // Writes the text to the window's file, keeping the old file until the new one is complete.
  bool SaveFile();
  // Asks whether to save a changed text; true when the window may close.
  bool CanClose();

 protected:
  void Activated() override;
  void Deactivated() override;
  void closeEvent(QCloseEvent* event) override;

 private:
  void SetTitle();
  // The caret status, then the selection and the modified flag, to the frame.
  void ReportCaret();
  // UM_EDITOR_FILE: the control and the file when Execute may read it, else none.
  void AnnounceFile();

  TUserDialogs& dialogs_;
  TNexusEditControl* edit_;
  QString base_title_;
  QString file_name_;
  bool is_new_file_ = true;
  // The loaded file ended its first line with CR LF: the reader then counts a line end on the line
  // it ends.
  bool crlf_ = false;
  // The loaded file is not UTF-8: each of its bytes is a character, and it is saved so again
  // while every character fits in a byte, so that its other bytes are not lost.
  bool latin1_ = false;
  TPrinterFactory printers_ = [] { return MakePdfPrinter(); };
};

// The edit window of an edit control that UM_EDITOR_FILE named (Execute selects a failed read's
// token through it), or nullptr.
TNexusEditWindow* EditWindowOf(QPlainTextEdit* control);

// Edit display buffer: an untitled "Editor" window holding the display buffer's text, marked
// modified so that closing it asks to save.
TNexusEditWindow* EditDisplayBuffer(QWidget* parent, TUserDialogs& dialogs);
