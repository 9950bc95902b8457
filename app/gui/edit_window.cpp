/*
 * Holds a text in a QPlainTextEdit and loads, prints and saves it, and turns the line and column
 * of a failed read into a selected token. LoadFile records in crlf_ and latin1_ how the file was
 * stored; ErrorTokenRange needs both to count as the reader did, and a successful SaveFile resets
 * them to what it wrote. Key presses and mouse buttons in the control emit touched(), which runs
 * ReportCaret, while AnnounceFile follows activation and saving. Closing goes through CanClose to
 * Save, which ends in SaveFile, by way of SaveAs for a new file.
 */
#include "app/gui/edit_window.h"

#include <QCloseEvent>
#include <QFile>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QStringDecoder>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <algorithm>
#include <string>

#include "app/gui/command_ids.h"
#include "app/gui/control_id.h"
#include "app/gui/file_name_dialog.h"
#include "app/gui/user_dialogs.h"
#include "output/display_buffer.h"
#include "output/error_info.h"
#include "output/safe_file.h"

namespace {

constexpr int kEditControlId = 200;

// Advances a column as the reader counts it: a tab to the next multiple of 8, anything else by
// `width`.
int NextColumn(int column, QChar c, int width) {
  // From column 3 a tab adds 8 - 3 and gives 8; from column 8 it adds a full 8 and gives 16.
  return c == u'\t' ? column + 8 - column % 8 : column + width;
}

bool IsWordChar(QChar c) {
  return c.unicode() >= 128 || c.isLetterOrNumber() || c == u'.' || c == u'_' || c == u'-';
}

// The control's text as its file holds it. toPlainText() would turn no-break spaces into blanks
// and line separators into line ends.
QString FileText(const QPlainTextEdit& edit) {
  // One character replaces one, so an index into this string is also a position in the document;
  // SelectErrorToken relies on that when it passes the range to SelectRange.
  return edit.document()->toRawText().replace(QChar::ParagraphSeparator, u'\n');
}

}  // namespace

TNexusEditControl::TNexusEditControl(QWidget* parent) : QPlainTextEdit(parent) {}

void TNexusEditControl::keyPressEvent(QKeyEvent* event) {
  QPlainTextEdit::keyPressEvent(event);
  emit touched();
}

void TNexusEditControl::mousePressEvent(QMouseEvent* event) {
  QPlainTextEdit::mousePressEvent(event);
  emit touched();
}

void TNexusEditControl::mouseReleaseEvent(QMouseEvent* event) {
  QPlainTextEdit::mouseReleaseEvent(event);
  emit touched();
}

QString CaretStatusText(int line, const QString& lineText, int caretIndex) {
  int column = 0;
  // With a tab between "a" and "b" and the caret before "b", the column goes 0, 1, 8 and is shown
  // as 9.
  for (int i = 0; i < caretIndex && i < lineText.size(); ++i) column = NextColumn(column, lineText[i], 1);
  return QStringLiteral("%1:%2").arg(line, 5).arg(column + 1);
}

std::optional<TTextRange> ErrorTokenRange(const QString& text, int line, int column, bool crlf, bool latin1) {
  if (line < 1 || column < 0) return std::nullopt;
  // The text's lines, as the reader numbers them (the editor holds LF line ends only).
  int lineStart = 0;
  for (int n = 1; n < line; ++n) {
    const int feed = text.indexOf(u'\n', lineStart);
    if (feed < 0) return std::nullopt;
    lineStart = feed + 1;
  }
  int lineEnd = text.indexOf(u'\n', lineStart);
  if (lineEnd < 0) lineEnd = text.size();

  // The place of the byte after the token, as a character index.
  int end = -1;
  if (column == 0) {
    if (crlf) {
      end = lineEnd;
    } else if (lineStart > 0) {
      end = lineStart - 1;
    } else {
      end = 0;
    }
  } else {
    int counted = 0;
    for (int i = lineStart; i < lineEnd; ++i) {
      const bool pair = text[i].isHighSurrogate() && i + 1 < lineEnd;
      // Columns count bytes while the index counts UTF-16 units, so a surrogate pair adds its 4
      // bytes at its first half.
      const int width = latin1 ? 1 : pair ? 4 : QString(text[i]).toUtf8().size();
      counted = NextColumn(counted, text[i], width);
      // A tab can jump past the wanted column, hence the test for at least. In "Tree x;" column 7
      // is reached at index 6, the semicolon, so the token ends there and is the "x" at 5.
      if (counted >= column) {
        end = i;
        break;
      }
      // The second half was counted with the first.
      if (pair) ++i;
    }
    // A place past the line's last character is its line end (the text's end for the last line).
    if (end < 0) end = lineEnd;
  }

  while (end > 0 && text[end - 1].isSpace()) --end;
  // Nothing but blanks came before the place, so the range is empty at the start of the text.
  if (end == 0) return TTextRange{0, 0};
  int start = end - 1;
  // Going back from a closing quote, a quote with another just before it is half of a doubled one,
  // and the search resumes before the pair. In 'it''s' it goes from index 6 to 4, passes 3 and
  // stops at 0, giving the range 0 to 7.
  if (text[start] == u'\'') {
    // The opening quote: a doubled quote inside stands for one.
    int open = text.lastIndexOf(u'\'', start - 1);
    while (open > 0 && text[open - 1] == u'\'') open = text.lastIndexOf(u'\'', open - 2);
    // The opening quote counts only on the line of the closing one; otherwise the token is the
    // single quote character. With neither found, both are -1 and start stays.
    const int feed = text.lastIndexOf(u'\n', start - 1);
    if (open > feed) start = open;
  } else if (IsWordChar(text[start])) {
    while (start > 0 && IsWordChar(text[start - 1])) --start;
  }
  return TTextRange{start, end};
}

bool IsNexusText(const QString& text) {
  const QString first = text.left(text.indexOf(u'\n'));
  return first.left(80).toUpper().contains(QStringLiteral("#NEXUS"));
}

TNexusEditWindow::TNexusEditWindow(QWidget* parent, TUserDialogs& dialogs, const QString& baseTitle,
                                   const QString& fileName)
    : TStatusChild(parent),
      dialogs_(dialogs),
      edit_(WithId(new TNexusEditControl(this), kEditControlId)),
      base_title_(baseTitle),
      file_name_(fileName) {
  edit_->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
  // Tabs stop every 8 characters, as the caret status and the reader's columns count them.
  edit_->setTabStopDistance(8 * QFontMetricsF(edit_->font()).horizontalAdvance(u' '));
  // NEXUS lines stay lines: the reader's line numbers are the control's.
  edit_->setLineWrapMode(QPlainTextEdit::NoWrap);
  edit_->setFrameShape(QFrame::NoFrame);
  setWidget(edit_);
  connect(edit_, &TNexusEditControl::touched, this, &TNexusEditWindow::ReportCaret);
  SetTitle();
  // If this fails, is_new_file_ stays true, so Save goes through SaveAs instead of writing
  // straight to the name.
  if (!file_name_.isEmpty()) LoadFile(file_name_);
}

bool TNexusEditWindow::IsModified() const { return edit_->document()->isModified(); }

// The global scope is named because this member hides the free function.
bool TNexusEditWindow::IsNexusText() const { return ::IsNexusText(edit_->document()->firstBlock().text()); }

void TNexusEditWindow::SetTitle() {
  const QString name = file_name_.isEmpty() ? QStringLiteral("(Untitled)") : file_name_;
  // The cuts keep a two-part title within 40 + 3 + 37 = 80 characters. Both arguments go in by one
  // call, so a "%2" in the base title is not replaced.
  setWindowTitle(base_title_.isEmpty() ? name
                                       : QStringLiteral("%1 - %2").arg(base_title_.left(40), name.left(37)));
}

bool TNexusEditWindow::LoadFile(const QString& fileName) {
  edit_->clear();
  QFile file(fileName);
  if (!file.open(QIODevice::ReadOnly)) return false;
  const QByteArray bytes = file.readAll();
  if (file.error() != QFileDevice::NoError) return false;
  const qsizetype feed = bytes.indexOf('\n');
  // Only the first line end decides; a feed at index 0 has no byte before it to look at.
  crlf_ = feed > 0 && bytes[feed - 1] == '\r';
  QStringDecoder utf8(QStringDecoder::Utf8);
  // Storing the result in a QString runs the decoding, so hasError() must be asked after this
  // line.
  QString text = utf8(bytes);
  latin1_ = utf8.hasError();
  if (latin1_) text = QString::fromLatin1(bytes);
  edit_->setPlainText(text);
  is_new_file_ = false;
  edit_->document()->setModified(false);
  edit_->moveCursor(QTextCursor::Start);
  return true;
}

void TNexusEditWindow::SelectRange(int start, int end) {
  QTextCursor cursor = edit_->textCursor();
  // characterCount() includes the final paragraph separator, so the last valid position is one
  // less; an empty document gives 0.
  const int last = edit_->document()->characterCount() - 1;
  cursor.setPosition(std::clamp(start, 0, last));
  // Keeping the anchor makes this a selection, with the caret at its end.
  cursor.setPosition(std::clamp(end, 0, last), QTextCursor::KeepAnchor);
  edit_->setTextCursor(cursor);
}

bool TNexusEditWindow::SelectErrorToken(int line, int column) {
  const std::optional<TTextRange> range = ErrorTokenRange(FileText(*edit_), line, column, crlf_, latin1_);
  if (!range) return false;
  SelectRange(range->Start, range->End);
  return true;
}

void TNexusEditWindow::ReportCaret() {
  const QTextCursor cursor = edit_->textCursor();
  // The end of the selection stands for the caret, even when the selection was made backwards.
  const QTextBlock block = edit_->document()->findBlock(cursor.selectionEnd());
  SetStatusText(
      CaretStatusText(block.blockNumber() + 1, block.text(), cursor.selectionEnd() - block.position()));
  emit editSelection(cursor.selectionStart(), cursor.selectionEnd());
  emit editUndo(IsModified());
}

void TNexusEditWindow::AnnounceFile() {
  if (!file_name_.isEmpty() && IsNexusText()) {
    emit editorFile(edit_, file_name_);
  } else {
    emit editorFile(nullptr, QString());
  }
}

void TNexusEditWindow::Activated() {
  emit editorActive();
  ReportCaret();
  AnnounceFile();
}

void TNexusEditWindow::Deactivated() { emit editorFile(nullptr, QString()); }

bool TNexusEditWindow::Command(int id) {
  switch (id) {
    case cmFileSave:
      // True means that the command was handled, not that the text was saved.
      Save();
      return true;
    case cmFileSaveAs:
      SaveAs();
      return true;
    case cmEditPrint:
    case cmEditPrintSelection:
      PrintEditLines(window(), dialogs_, printers_, PrintedLines(id == cmEditPrintSelection));
      return true;
    case cmUndo:
      edit_->undo();
      return true;
    case cmCut:
    case cmCopy:
      if (id == cmCut) {
        edit_->cut();
      } else {
        edit_->copy();
      }
      emit editUndo(true);
      emit editPaste(true);
      return true;
    case cmPaste:
    case cmDelete:
      if (id == cmPaste) {
        edit_->paste();
      } else {
        // textCursor() returns a copy, but removing through it changes the document itself;
        // without a selection nothing happens.
        edit_->textCursor().removeSelectedText();
      }
      emit editUndo(true);
      return true;
    default:
      return TStatusChild::Command(id);
  }
}

QStringList TNexusEditWindow::PrintedLines(bool selectionOnly) const {
  const QTextDocument& text = *edit_->document();
  int first = 0;
  int last = text.blockCount() - 1;
  if (selectionOnly) {
    const QTextCursor cursor = edit_->textCursor();
    if (!cursor.hasSelection()) return {};
    first = text.findBlock(cursor.selectionStart()).blockNumber();
    last = text.findBlock(cursor.selectionEnd()).blockNumber();
  }
  QStringList lines;
  for (QTextBlock block = text.findBlockByNumber(first); block.isValid() && block.blockNumber() <= last;
       block = block.next()) {
    lines << block.text();
  }
  return lines;
}

bool TNexusEditWindow::Save() {
  if (!IsModified()) return true;
  if (is_new_file_) return SaveAs();
  return SaveFile();
}

bool TNexusEditWindow::SaveAs() {
  const std::optional<QString> name = EditorSaveAsDialog(this, dialogs_, file_name_)->Choose();
  // Without a chosen name the file name, title and text stay as they are.
  if (!name) return false;
  file_name_ = *name;
  SetTitle();
  return SaveFile();
}

bool TNexusEditWindow::SaveFile() {
  TSafeFile file(file_name_.toStdString());
  int code = file.Open();
  bool latin1 = false;
  if (code == 0) {
    // Every line ends with a line end; the empty line after the last one is no line of the file,
    // so that a file saved again unchanged stays as it was.
    const QString characters = FileText(*edit_);
    // One typed character above 0xFF, such as the euro sign, switches the whole file to UTF-8,
    // because toLatin1() could not keep it.
    latin1 = latin1_ &&
             std::all_of(characters.begin(), characters.end(), [](QChar c) { return c.unicode() <= 0xFF; });
    const QByteArray bytes = latin1 ? characters.toLatin1() : characters.toUtf8();
    std::string text(bytes.constData(), static_cast<size_t>(bytes.size()));
    if (!text.empty() && text.back() != '\n') text += '\n';
    file.Sink().Put(text);
    code = file.Sink().IoResult();
    // Commit comes only after the text was written without error; code holds the first failure.
    if (code == 0) code = file.Commit();
  }
  if (code != 0) {
    // The old file is as it was; the user learns why the text is not saved.
    const char* text = MessageTemplate(code);
    dialogs_.Message(QStringLiteral("TREVISK"),
                     QString::fromUtf8(text != nullptr ? text : " Disk write error."), TMessageButtons::Ok,
                     TMessageIcon::Exclamation);
    return false;
  }
  // The state changes only after a successful commit, so a failed save leaves the text marked as
  // modified.
  edit_->document()->setModified(false);
  is_new_file_ = false;
  // FileText separates lines by LF alone, so later error places are counted without CR.
  crlf_ = false;
  latin1_ = latin1;
  // The name or the first line may have changed since the last announcement.
  AnnounceFile();
  return true;
}

bool TNexusEditWindow::CanClose() {
  if (!IsModified()) return true;
  const QString question = file_name_.isEmpty()
                               ? QStringLiteral("Untitled file has changed. Save?")
                               : QStringLiteral("File \"%1\" has changed.  Save?").arg(file_name_);
  switch (dialogs_.Message(QStringLiteral("TREVISK"), question, TMessageButtons::YesNoCancel,
                           TMessageIcon::Question)) {
    case TAnswer::Yes:
      // A failed or abandoned save returns false and so keeps the window open.
      return Save();
    case TAnswer::No:
      return true;
    default:
      return false;
  }
}

void TNexusEditWindow::closeEvent(QCloseEvent* event) {
  if (!CanClose()) {
    event->ignore();
    return;
  }
  // The frame forgets the file Execute would read before the window goes.
  emit editorFile(nullptr, QString());
  TStatusChild::closeEvent(event);
}

TNexusEditWindow* EditWindowOf(QPlainTextEdit* control) {
  // qobject_cast gives nullptr for a null control or one of another class.
  auto* edit = qobject_cast<TNexusEditControl*>(control);
  return edit != nullptr ? qobject_cast<TNexusEditWindow*>(edit->parentWidget()) : nullptr;
}

TNexusEditWindow* EditDisplayBuffer(QWidget* parent, TUserDialogs& dialogs) {
  auto* window = new TNexusEditWindow(parent, dialogs, QStringLiteral("Editor"), QString());
  window->EditControl()->setPlainText(QString::fromStdString(DisplayBuffer().Text()));
  // Must follow setPlainText(), which clears the modified flag. As LoadFile is not used, the
  // window stays a new file and Save asks for a name.
  window->EditControl()->document()->setModified(true);
  return window;
}
