/*
 * Drives the text editor window inside an MDI area by keys, mouse and menu commands, and checks
 * its text, its files in a temporary folder, its signals and the questions it asks. Answers and
 * dialog handlers are queued on the scripted user before the action that needs them. Signal spies
 * see only what is emitted after they are attached, so their place in a test decides what is
 * counted. Caret status, the NEXUS marker and the token before an error place are plain functions
 * and are tested without a window.
 */
#include "app/gui/edit_window.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QFileDialog>
#include <QMdiArea>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QtTest/QTest>
#include <memory>

#include "app/commands/file_commands.h"
#include "app/commands/session.h"
#include "app/gui/command_ids.h"
#include "app/gui/control_id.h"
#include "app/gui/printing.h"
#include "output/display_buffer.h"
#include "output/error_info.h"
#include "output/text_sink.h"
#include "tests/gui/pdf_pages.h"
#include "tests/gui/scripted_dialogs.h"

namespace {

void WriteFile(const QString& name, const QByteArray& bytes) {
  QFile file(name);
  // No text mode, so line ends reach the disk as given. The file is closed when the function
  // returns and can then be opened by the window.
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(bytes);
}

QByteArray ReadFile(const QString& name) {
  QFile file(name);
  // A text of its own for a file that cannot be opened, so that it is not taken for an empty one.
  if (!file.open(QIODevice::ReadOnly)) return "(missing)";
  return file.readAll();
}

// An MDI area with edit windows in it, as the frame holds them.
class EditWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(folder_.isValid());
    area_.resize(640, 400);
    // The windows need a real size and layout for caret rectangles and mouse clicks.
    area_.show();
  }

  QString Path(const QString& name) const { return folder_.filePath(name); }

  // A window shown and made active.
  TNexusEditWindow* Open(const QString& fileName, const QString& baseTitle = QStringLiteral("Editor")) {
    auto* window = new TNexusEditWindow(nullptr, user_, baseTitle, fileName);
    // The area becomes the parent and deletes the window, so tests hold plain pointers.
    area_.addSubWindow(window);
    window->show();
    // Activation emits signals of its own. A test that wants to see them builds the window by
    // hand; spies attached after Open count from there on.
    area_.setActiveSubWindow(window);
    return window;
  }

  QString SelectedText(const TNexusEditWindow& window) const {
    return window.EditControl()->textCursor().selectedText();
  }

  QTemporaryDir folder_;
  TScriptedDialogs user_;
  // Declared last and so destroyed first: the windows go while user_, which they were given, still
  // exists.
  QMdiArea area_;
};

TEST(CaretStatusTest, LineInFivePlacesColumnWithTabsToMultiplesOfEight) {
  struct Case {
    int line;
    const char* text;
    int caret;
    const char* status;
  };
  // Columns start at 1 and a tab moves to the next multiple of 8. In "ab\tc" with caret 3 the tab
  // goes from 2 to 8, which is column 9; in "abcdefgh\tx" it goes from 8 to 16, so column 17. A
  // line number longer than five digits is not cut.
  for (const Case& c :
       {Case{1, "", 0, "    1:1"}, Case{1, "\tBEGIN", 1, "    1:9"}, Case{1, "abc", 3, "    1:4"},
        Case{3, "ab\tc", 3, "    3:9"}, Case{2, "abcdefgh\tx", 9, "    2:17"}, Case{2, "\t\t", 2, "    2:17"},
        Case{12345, "x", 0, "12345:1"}, Case{123456, "", 0, "123456:1"}}) {
    EXPECT_EQ(CaretStatusText(c.line, QString::fromUtf8(c.text), c.caret), QString::fromUtf8(c.status))
        << c.text << " caret " << c.caret;
  }
}

TEST(NexusTextTest, TheMarkerCountsOnlyInTheFirstEightyCharactersOfTheFirstLine) {
  struct Case {
    QString text;
    bool nexus;
  };
  // The marker may be in any case and after blanks, but must fit whole: 74 + 6 = 80 characters
  // pass, while 75 + 6 = 81 leaves the last letter outside.
  for (const Case& c :
       {Case{"#NEXUS\nBEGIN TREES;", true}, Case{"#nexus", true}, Case{"  #Nexus [x]\n", true},
        Case{"\n#NEXUS\n", false}, Case{"BEGIN;\n#NEXUS", false}, Case{"", false},
        Case{QString(74, u'x') + "#NEXUS", true}, Case{QString(75, u'x') + "#NEXUS", false}}) {
    EXPECT_EQ(IsNexusText(c.text), c.nexus) << c.text.toStdString();
  }
}

TEST_F(EditWindowTest, TitlesNameTheFileOrUntitled) {
  const QString longName = QString(50, u'n');
  EXPECT_EQ(Open(QString())->windowTitle(), "Editor - (Untitled)");
  EXPECT_EQ(Open(QStringLiteral("data.nex"))->windowTitle(), "Editor - data.nex");
  // File names are cut to 37 characters and the base title to 40. The names here need not exist,
  // as the title does not depend on the reading.
  EXPECT_EQ(Open(longName)->windowTitle(), "Editor - " + QString(37, u'n'));
  EXPECT_EQ(Open(QString(), QString(45, u'b'))->windowTitle(), QString(40, u'b') + " - (Untitled)");
  // With an empty base title the dash goes too.
  EXPECT_EQ(Open(QStringLiteral("data.nex"), QString())->windowTitle(), "data.nex");
  EXPECT_EQ(Open(QString(), QString())->windowTitle(), "(Untitled)");
}

TEST_F(EditWindowTest, LoadingClearsTheModifiedFlagAndPutsTheCaretAtTheStart) {
  WriteFile(Path("a.nex"), "#NEXUS\nBEGIN TREES;\nEND;\n");
  TNexusEditWindow* window = Open(Path("a.nex"));
  EXPECT_EQ(window->EditControl()->objectName(), "id200");
  EXPECT_EQ(window->EditControl()->toPlainText(), "#NEXUS\nBEGIN TREES;\nEND;\n");
  // Putting the text in must not count as a change, or closing an untouched file would ask to save
  // it.
  EXPECT_FALSE(window->IsModified());
  EXPECT_FALSE(window->IsNewFile());
  EXPECT_EQ(window->EditControl()->textCursor().position(), 0);
  EXPECT_EQ(window->StatusText(), "    1:1");
}

TEST_F(EditWindowTest, AFileThatCannotBeReadLeavesTheWindowEmptyAndNew) {
  TNexusEditWindow* window = Open(Path("missing.nex"));
  EXPECT_TRUE(window->EditControl()->toPlainText().isEmpty());
  // The name stays in the title although the window counts as new.
  EXPECT_TRUE(window->IsNewFile());
  EXPECT_EQ(window->windowTitle(), "Editor - " + Path("missing.nex").left(37));
}

TEST_F(EditWindowTest, KeysReportTheCaretTheSelectionAndTheModifiedFlag) {
  TNexusEditWindow* window = Open(QString());
  QSignalSpy status(window, &TStatusChild::statusText);
  QSignalSpy selection(window, &TStatusChild::editSelection);
  QSignalSpy undo(window, &TStatusChild::editUndo);
  QTest::keyClick(window->EditControl(), Qt::Key_Tab);
  // One key gives one report of each kind: caret, selection and undo.
  ASSERT_EQ(status.size(), 1);
  EXPECT_EQ(status[0][0].toString(), "    1:9");
  ASSERT_EQ(selection.size(), 1);
  EXPECT_EQ(selection[0][0].toInt(), 1);
  EXPECT_EQ(selection[0][1].toInt(), 1);
  ASSERT_EQ(undo.size(), 1);
  EXPECT_TRUE(undo[0][0].toBool());

  QTest::keyClicks(window->EditControl(), "ab");
  QTest::keyClick(window->EditControl(), Qt::Key_Return);
  EXPECT_EQ(status.last()[0].toString(), "    2:1");
  QTest::keyClick(window->EditControl(), Qt::Key_Left, Qt::ShiftModifier);
  // The selection is reported from its lower to its upper end, although the caret moved backwards
  // from 4 to 3.
  EXPECT_EQ(selection.last()[0].toInt(), 3);
  EXPECT_EQ(selection.last()[1].toInt(), 4);
  EXPECT_EQ(status.last()[0].toString(), "    2:1");
}

TEST_F(EditWindowTest, AMouseClickReportsTheCaret) {
  WriteFile(Path("a.nex"), "#NEXUS\n\tBEGIN TREES;\n");
  TNexusEditWindow* window = Open(Path("a.nex"));
  QSignalSpy status(window, &TStatusChild::statusText);
  QSignalSpy undo(window, &TStatusChild::editUndo);
  QPlainTextEdit* edit = window->EditControl();
  QTextCursor cursor(edit->document()->findBlockByNumber(1));
  // One place into the second line, just behind the tab, which is column 9.
  cursor.setPosition(cursor.position() + 1);
  const QPoint at = edit->cursorRect(cursor).center();
  QTest::mouseClick(edit->viewport(), Qt::LeftButton, {}, at);
  ASSERT_EQ(status.size(), 2);  // press and release
  EXPECT_EQ(status.last()[0].toString(), "    2:9");
  // Nothing has been typed since loading, so there is nothing to undo.
  EXPECT_FALSE(undo.last()[0].toBool());
}

TEST_F(EditWindowTest, ActivationAnnouncesTheFileOnlyWithTheMarkerOnTheFirstLine) {
  struct Case {
    const char* name;
    QByteArray text;
    bool announced;
  };
  for (const Case& c :
       {Case{"upper.nex", "#NEXUS\nBEGIN TREES;\n", true}, Case{"lower.nex", "#nexus\n", true},
        Case{"second.nex", "[comment]\n#NEXUS\n", false}, Case{"empty.nex", "", false}}) {
    WriteFile(Path(c.name), c.text);
    // Built by hand because the spies must be attached before the window is shown and made active.
    auto* window = new TNexusEditWindow(nullptr, user_, QStringLiteral("Editor"), Path(c.name));
    area_.addSubWindow(window);
    QSignalSpy active(window, &TStatusChild::editorActive);
    QSignalSpy status(window, &TStatusChild::statusText);
    QSignalSpy file(window, &TStatusChild::editorFile);
    window->show();
    area_.setActiveSubWindow(window);
    EXPECT_EQ(active.size(), 1) << c.name;
    ASSERT_EQ(status.size(), 1) << c.name;
    EXPECT_EQ(status[0][0].toString(), "    1:1");
    ASSERT_EQ(file.size(), 1) << c.name;
    // The signal comes in either case. Without the marker it carries a null editor and an empty
    // name, which tells the receiver that no file is available.
    EXPECT_EQ(file[0][0].value<QPlainTextEdit*>(), c.announced ? window->EditControl() : nullptr) << c.name;
    if (c.announced) {
      EXPECT_EQ(EditWindowOf(file[0][0].value<QPlainTextEdit*>()), window);
    }
    EXPECT_EQ(file[0][1].toString(), c.announced ? Path(c.name) : QString()) << c.name;

    // Leaving the window sends the signal once more with null, so the receiver does not keep an
    // editor that is no longer active.
    area_.setActiveSubWindow(nullptr);
    ASSERT_EQ(file.size(), 2) << c.name;
    EXPECT_EQ(file[1][0].value<QPlainTextEdit*>(), nullptr);
  }
}

TEST_F(EditWindowTest, AnUntitledWindowAnnouncesNoFile) {
  auto* window = new TNexusEditWindow(nullptr, user_, QStringLiteral("Editor"), QString());
  area_.addSubWindow(window);
  QSignalSpy file(window, &TStatusChild::editorFile);
  window->show();
  area_.setActiveSubWindow(window);
  // A signal is still sent for a window without a file, with null in it.
  ASSERT_EQ(file.size(), 1);
  EXPECT_EQ(file[0][0].value<QPlainTextEdit*>(), nullptr);
}

TEST_F(EditWindowTest, AnUnchangedTextClosesWithoutAQuestion) {
  WriteFile(Path("a.nex"), "#NEXUS\n");
  TNexusEditWindow* window = Open(Path("a.nex"));
  // Attached after opening, so the signals seen below come from closing.
  QSignalSpy file(window, &TStatusChild::editorFile);
  EXPECT_TRUE(window->close());
  EXPECT_TRUE(user_.messages.empty());
  ASSERT_FALSE(file.isEmpty());
  EXPECT_EQ(file.last()[0].value<QPlainTextEdit*>(), nullptr);
}

TEST_F(EditWindowTest, AChangedFileAsksToSave) {
  struct Case {
    TAnswer answer;
    bool closes;
    QByteArray file;
  };
  for (const Case& c :
       {Case{TAnswer::Yes, true, "#NEXUS x\nEND;\n"}, Case{TAnswer::No, true, "#NEXUS\nEND;\n"},
        Case{TAnswer::Cancel, false, "#NEXUS\nEND;\n"}}) {
    // Written again in each round, since the Yes case changes it.
    WriteFile(Path("a.nex"), "#NEXUS\nEND;\n");
    TNexusEditWindow* window = Open(Path("a.nex"));
    window->EditControl()->moveCursor(QTextCursor::EndOfLine);
    QTest::keyClicks(window->EditControl(), " x");
    // Queued first, because close() asks and waits for the answer.
    user_.Answer(c.answer);
    EXPECT_EQ(window->close(), c.closes);
    ASSERT_EQ(user_.messages.size(), 1u);
    EXPECT_EQ(user_.messages[0].Caption, "TREVISK");
    EXPECT_EQ(user_.messages[0].Text, "File \"" + Path("a.nex") + "\" has changed.  Save?");
    EXPECT_EQ(user_.messages[0].Buttons, TMessageButtons::YesNoCancel);
    EXPECT_EQ(user_.messages[0].Icon, TMessageIcon::Question);
    EXPECT_EQ(ReadFile(Path("a.nex")), c.file);
    user_.messages.clear();
    // Cancel left the window open and changed; it is closed here with No, so that the next round
    // starts with no window left.
    if (!c.closes) {
      user_.Answer(TAnswer::No);
      EXPECT_TRUE(window->close());
      user_.messages.clear();
    }
  }
}

TEST_F(EditWindowTest, AnUntitledTextSavedAtTheQuestionGoesThroughSaveAs) {
  TNexusEditWindow* window = Open(QString());
  QTest::keyClicks(window->EditControl(), "#NEXUS");
  const QString name = Path("new.nex");
  // Cancel in the file dialog keeps the window; a name saves and closes it.
  user_.Answer(TAnswer::Yes);
  user_.OnDialog("File Save As", [](QDialog& dialog) {
    dialog.reject();
    return dialog.result();
  });
  // Giving up the file name also gives up the closing, so the typed text is not lost.
  EXPECT_FALSE(window->close());
  user_.Answer(TAnswer::Yes);
  user_.OnDialog("File Save As", [&](QDialog& dialog) {
    static_cast<QFileDialog&>(dialog).selectFile(name);
    dialog.accept();
    return dialog.result();
  });
  QSignalSpy file(window, &TStatusChild::editorFile);
  EXPECT_TRUE(window->close());
  EXPECT_EQ(user_.TakeTexts(),
            (std::vector<QString>{"Untitled file has changed. Save?", "Untitled file has changed. Save?"}));
  // The text had no line end; saving ends the last line with one.
  EXPECT_EQ(ReadFile(name), "#NEXUS\n");
  // The saved file is announced, then forgotten as the window goes.
  ASSERT_GE(file.size(), 2);
  EXPECT_EQ(file[0][1].toString(), name);
  EXPECT_EQ(file.last()[0].value<QPlainTextEdit*>(), nullptr);
  // Confirms that both answers and both dialog handlers were taken, so the second question really
  // led to a second file dialog.
  EXPECT_TRUE(user_.AllUsed());
}

TEST_F(EditWindowTest, SaveAsWritesTheLinesAndRetitlesTheWindow) {
  // Carriage returns and no line end after the last line, to show below what saving makes of both.
  WriteFile(Path("old.nex"), "#NEXUS\r\nBEGIN TREES;\r\n\r\nEND;");
  TNexusEditWindow* window = Open(Path("old.nex"));
  const QString name = Path("copy.nex");
  user_.OnDialog("File Save As", [&](QDialog& dialog) {
    EXPECT_EQ(dialog.windowTitle(), "File Save As");
    static_cast<QFileDialog&>(dialog).selectFile(name);
    dialog.accept();
    return dialog.result();
  });
  QSignalSpy file(window, &TStatusChild::editorFile);
  EXPECT_TRUE(window->Command(cmFileSaveAs));
  // Each line is written with a plain line feed, the last one included, and the empty line is
  // kept.
  EXPECT_EQ(ReadFile(name), "#NEXUS\nBEGIN TREES;\n\nEND;\n");
  EXPECT_EQ(ReadFile(Path("old.nex")), "#NEXUS\r\nBEGIN TREES;\r\n\r\nEND;");
  EXPECT_EQ(window->windowTitle(), "Editor - " + name.left(37));
  EXPECT_EQ(window->FileName(), name);
  EXPECT_FALSE(window->IsModified());
  // One announcement under the new name, so the receiver follows the window to the copy.
  ASSERT_EQ(file.size(), 1);
  EXPECT_EQ(file[0][0].value<QPlainTextEdit*>(), window->EditControl());
  EXPECT_EQ(file[0][1].toString(), name);
}

TEST_F(EditWindowTest, SaveAsOverAnExistingFileAsksFirst) {
  WriteFile(Path("a.nex"), "#NEXUS\n");
  WriteFile(Path("b.nex"), "old\n");
  TNexusEditWindow* window = Open(Path("a.nex"));
  const QString name = Path("b.nex");
  user_.OnDialog("File Save As", [&](QDialog& dialog) {
    static_cast<QFileDialog&>(dialog).selectFile(name);
    // Accepting the dialog asks about the existing file. After No it stays open for another name,
    // so accept has to be called again.
    dialog.accept();  // answered No: the dialog stays
    EXPECT_TRUE(dialog.isVisible());
    dialog.accept();  // answered Yes
    return dialog.result();
  });
  // The answers are used in the order they were queued, one for each accept.
  user_.Answer(TAnswer::No);
  user_.Answer(TAnswer::Yes);
  EXPECT_TRUE(window->SaveAs());
  EXPECT_EQ(user_.TakeTexts(),
            (std::vector<QString>{"Overwrite existing " + name + " ?", "Overwrite existing " + name + " ?"}));
  EXPECT_EQ(ReadFile(name), "#NEXUS\n");
}

TEST_F(EditWindowTest, SaveAsRefusesAFolderThatDoesNotExist) {
  TNexusEditWindow* window = Open(QString());
  // The folder "nowhere" is not created, so the name cannot be used.
  const QString name = Path("nowhere/a.nex");
  user_.OnDialog("File Save As", [&](QDialog& dialog) {
    static_cast<QFileDialog&>(dialog).selectFile(name);
    dialog.accept();
    EXPECT_TRUE(dialog.isVisible());
    // The dialog is still open after the message, and the handler has to end it before SaveAs can
    // return.
    dialog.reject();
    return dialog.result();
  });
  EXPECT_FALSE(window->SaveAs());
  EXPECT_EQ(user_.TakeTexts(), std::vector<QString>{"Invalid file or path."});
  EXPECT_EQ(window->windowTitle(), "Editor - (Untitled)");
}

TEST_F(EditWindowTest, SaveWritesAChangedTextToItsFileAndNothingWhenUnchanged) {
  WriteFile(Path("a.nex"), "#NEXUS\n");
  TNexusEditWindow* window = Open(Path("a.nex"));
  // Changed behind the window's back, so a needless write by the next command would show.
  WriteFile(Path("a.nex"), "changed elsewhere\n");
  EXPECT_TRUE(window->Command(cmFileSave));
  EXPECT_EQ(ReadFile(Path("a.nex")), "changed elsewhere\n");
  window->EditControl()->moveCursor(QTextCursor::End);
  QTest::keyClicks(window->EditControl(), "END;");
  EXPECT_TRUE(window->Command(cmFileSave));
  // Once the text is changed, saving replaces the file without a question; what was written
  // elsewhere is gone.
  EXPECT_EQ(ReadFile(Path("a.nex")), "#NEXUS\nEND;\n");
  EXPECT_TRUE(user_.messages.empty());
}

TEST_F(EditWindowTest, SaveKeepsNoBreakSpacesAndLineSeparatorsAsTheyWere) {
  // A quoted label with a no-break space, a line separator inside a comment.
  const QByteArray bytes =
      "#NEXUS\n[a\xe2\x80\xa8"
      "b]\ntree t = ('x\xc2\xa0y',z);\n";
  WriteFile(Path("a.nex"), bytes);
  TNexusEditWindow* window = Open(Path("a.nex"));
  window->EditControl()->moveCursor(QTextCursor::End);
  QTest::keyClicks(window->EditControl(), "END;");
  // toPlainText() turns a no-break space into a blank and U+2028 into a line end, so a save built
  // on it would fail the comparison below.
  EXPECT_TRUE(window->Save());
  EXPECT_EQ(ReadFile(Path("a.nex")), bytes + "END;\n");
}

TEST_F(EditWindowTest, AFileThatIsNotUtf8IsSavedWithItsOwnBytes) {
  // Latin-1 labels: the reader takes them as bytes, and so does the editor.
  const QByteArray bytes = "#NEXUS\ntree t = (Mart\xedn,Sch\xf6n,z);\n";
  WriteFile(Path("a.nex"), bytes);
  TNexusEditWindow* window = Open(Path("a.nex"));
  // The lone bytes ED and F6 are not valid UTF-8, so each byte becomes one character and can be
  // written back as it was.
  EXPECT_EQ(window->EditControl()->toPlainText(), QString::fromLatin1(bytes));
  window->EditControl()->moveCursor(QTextCursor::End);
  QTest::keyClicks(window->EditControl(), "END;");
  EXPECT_TRUE(window->Save());
  EXPECT_EQ(ReadFile(Path("a.nex")), bytes + "END;\n");
  // The reader's column after "Schön" counts its bytes.
  ASSERT_TRUE(window->SelectErrorToken(2, 23));
  // Ten bytes come before "Martín", which takes six, then a comma and five for "Schön": 22 in all,
  // so 23 is the place after it. In UTF-8 the two accented letters would have moved it to 25.
  EXPECT_EQ(window->EditControl()->textCursor().selectedText(), QString::fromLatin1("Sch\xf6n"));
  // A character beyond a byte makes the file UTF-8, every character kept.
  window->EditControl()->moveCursor(QTextCursor::End);
  // The euro sign has no place in Latin-1, so the file's own encoding can no longer hold the text.
  window->EditControl()->insertPlainText(QString::fromUtf8("\xe2\x82\xac"));
  EXPECT_TRUE(window->Save());
  EXPECT_EQ(QString::fromUtf8(ReadFile(Path("a.nex"))),
            QString::fromLatin1(bytes) + QString::fromUtf8("END;\xe2\x82\xac\n"));
}

TEST_F(EditWindowTest, AFailedSaveKeepsTheTextChangedAndSaysWhy) {
  const QString name = Path("a.nex");
  WriteFile(name, "#NEXUS\n");
  TNexusEditWindow* window = Open(name);
  // Save does nothing for an unchanged text, so something has to be typed for the write to be
  // tried.
  QTest::keyClicks(window->EditControl(), "x");
  // A folder now stands where the file was: nothing can replace it.
  ASSERT_TRUE(QFile::remove(name));
  ASSERT_TRUE(QDir(folder_.path()).mkdir("a.nex"));
  QSignalSpy file(window, &TStatusChild::editorFile);
  EXPECT_FALSE(window->Save());
  // The text still counts as changed, so closing the window later would ask again.
  EXPECT_TRUE(window->IsModified());
  EXPECT_TRUE(file.isEmpty());
  ASSERT_EQ(user_.messages.size(), 1u);
  EXPECT_EQ(user_.messages[0].Text, " Disk write error.");
  EXPECT_EQ(user_.messages[0].Icon, TMessageIcon::Exclamation);
  // This fixture does not reset the globals, and the failed write would otherwise remain in the
  // error info for later tests.
  ResetErrorInfo();
}

TEST_F(EditWindowTest, ClipboardCommandsTellWhatUndoAndPasteMayDo) {
  struct Case {
    int command;
    bool paste;
  };
  // Copy and cut fill the clipboard, so paste is reported as possible; paste and delete send no
  // such signal. The order puts text on the clipboard before the paste case needs it.
  for (const Case& c : {Case{cmCopy, true}, Case{cmCut, true}, Case{cmPaste, false}, Case{cmDelete, false}}) {
    TNexusEditWindow* window = Open(QString());
    window->EditControl()->setPlainText("BEGIN TREES;");
    window->SelectRange(0, 5);
    QSignalSpy undo(window, &TStatusChild::editUndo);
    QSignalSpy paste(window, &TStatusChild::editPaste);
    EXPECT_TRUE(window->Command(c.command));
    ASSERT_EQ(undo.size(), 1) << c.command;
    // Sent as true after copy as well, although copying changes no text.
    EXPECT_TRUE(undo[0][0].toBool());
    ASSERT_EQ(paste.size(), c.paste ? 1 : 0) << c.command;
    if (c.paste) {
      EXPECT_TRUE(paste[0][0].toBool());
    }
  }
}

TEST_F(EditWindowTest, EditingCommandsWorkOnTheText) {
  TNexusEditWindow* window = Open(QString());
  window->EditControl()->setPlainText("BEGIN TREES;");
  // Takes the blank after BEGIN too, so that pasting it back later restores the spacing.
  window->SelectRange(0, 6);
  window->Command(cmCut);
  EXPECT_EQ(window->EditControl()->toPlainText(), "TREES;");
  EXPECT_EQ(QApplication::clipboard()->text(), "BEGIN ");
  window->SelectRange(5, 6);
  // Removes the semicolon without touching the clipboard: the paste below still brings "BEGIN ".
  window->Command(cmDelete);
  EXPECT_EQ(window->EditControl()->toPlainText(), "TREES");
  window->EditControl()->moveCursor(QTextCursor::Start);
  window->Command(cmPaste);
  EXPECT_EQ(window->EditControl()->toPlainText(), "BEGIN TREES");
  // The whole paste is one undo step, and the deletion before it stays.
  window->Command(cmUndo);
  EXPECT_EQ(window->EditControl()->toPlainText(), "TREES");
}

TEST_F(EditWindowTest, PrintTakesEveryLineAndPrintSelectionTheLinesTheSelectionTouches) {
  TNexusEditWindow* window = Open(QString());
  window->EditControl()->setPlainText("#NEXUS\nBEGIN TREES;\n  TREE a = (1,2,3);\nEND;");
  EXPECT_EQ(window->PrintedLines(false),
            (QStringList{"#NEXUS", "BEGIN TREES;", "  TREE a = (1,2,3);", "END;"}));
  // Nothing is selected yet, and that gives no lines instead of the whole text.
  EXPECT_TRUE(window->PrintedLines(true).isEmpty());
  // From the middle of the second line to the middle of the third.
  window->SelectRange(10, 20);
  // Lines are taken whole. The second covers positions 7 to 18 with its line end at 19, so 20 is
  // the first place on the third, and reaching it is enough to include that line.
  EXPECT_EQ(window->PrintedLines(true), (QStringList{"BEGIN TREES;", "  TREE a = (1,2,3);"}));
}

TEST_F(EditWindowTest, PrintGoesToThePrinterTheFrameGave) {
  // Pages are counted with that tool, so without it the test has nothing to go by.
  if (!HavePdfInfo()) GTEST_SKIP() << "pdfinfo is not installed";
  TNexusEditWindow* window = Open(QString());
  QStringList lines;
  // More lines than one page holds, so that the page break is exercised.
  for (int i = 0; i < 200; ++i) lines << QStringLiteral("line %1").arg(i);
  window->EditControl()->setPlainText(lines.join('\n'));
  const QString pdf = Path("edit.pdf");
  // A function that makes the printer is handed over, not a printer. It holds its own copy of the
  // file name, and replacing it sends the next print elsewhere.
  window->SetPrinters([pdf] { return MakePdfPrinter(pdf); });
  EXPECT_TRUE(window->Command(cmEditPrint));
  EXPECT_GE(PdfPages(pdf), 2);
  // Three characters of the first line: one line to print, hence one page below.
  window->SelectRange(0, 3);
  const QString selection = Path("selection.pdf");
  window->SetPrinters([selection] { return MakePdfPrinter(selection); });
  EXPECT_TRUE(window->Command(cmEditPrintSelection));
  EXPECT_EQ(PdfPages(selection), 1);
  EXPECT_TRUE(user_.messages.empty());
}

TEST(ErrorTokenRangeTest, ThePlaceAfterTheTokenSelectsTheToken) {
  struct Case {
    const char* text;
    int line;
    int column;
    bool crlf;
    const char* token;
  };
  // Line and column start at 1 and the place is just after the token. In "abc def;" column 8 is
  // the semicolon, so the token before it is "def", and column 9 gives ";". A tab fills columns 1
  // to 8, so "x" is in column 9 and 10 is the place after it. Quoted labels are taken whole with
  // their quotes, doubled quotes included.
  for (const Case& c : {
           Case{"abc def;\n", 1, 8, false, "def"}, Case{"abc def;\n", 1, 9, false, ";"},
           Case{"abc\ndef\n", 2, 0, false, "abc"},  // a line feed after the token
           Case{"abc\ndef\n", 2, 0, true, "def"},   // the carriage return of its own line
           Case{"\tx = y;\n", 1, 10, false, "x"},   // a tab counts to column 8
           Case{"a 'two words' b\n", 1, 14, false, "'two words'"},
           Case{"a 'it''s' b\n", 1, 10, false, "'it''s'"}, Case{"a 'x' 'y' b\n", 1, 10, false, "'y'"},
           Case{"\xc3\xa9t\xc3\xa9 x\n", 1, 6, false, "\xc3\xa9t\xc3\xa9"},  // columns count bytes
           Case{"x = ((A,B),C;\n", 1, 13, false, "C"}, Case{"x = ((A,B),C;\n", 1, 14, false, ";"},
           Case{"x = ((A,B),C   \nEND;", 2, 0, false, "C"},  // blanks before the place are passed over
           Case{"END", 1, 9, false, "END"},                  // past the end of the text
       }) {
    const QString text = QString::fromUtf8(c.text);
    const std::optional<TTextRange> range = ErrorTokenRange(text, c.line, c.column, c.crlf);
    ASSERT_TRUE(range) << c.text;
    // The range counts characters of the text and excludes End, unlike the column, which counts
    // bytes: "été" ends before column 6 but is three characters long.
    EXPECT_EQ(text.mid(range->Start, range->End - range->Start), QString::fromUtf8(c.token)) << c.text;
  }
  // A line past the text or below 1 gives no range at all.
  EXPECT_FALSE(ErrorTokenRange("abc\n", 3, 1, false));
  EXPECT_FALSE(ErrorTokenRange("abc\n", 0, 0, false));
}

TEST_F(EditWindowTest, AFailedReadSelectsTheOffendingToken) {
  struct Case {
    const char* name;
    QByteArray text;
    const char* token;
  };
  for (const Case& c : {
           Case{"paren.nex", "#NEXUS\nBEGIN TREES;\n  TREE a = ((A,B),C;\nEND;\n", ";"},
           Case{"crlf.nex", "#NEXUS\r\nBEGIN TREES;\r\n\tTREE a = ((A,B),C;\r\nEND;\r\n", ";"},
           Case{"block.nex", "#NEXUS\nBEGIN TREES;\nTREE a = (A,(B,C));\nBOGUS;\nEND;\n", "BOGUS"},
           // The end of the file: the reader stops at the last line end, after the last token.
           Case{"end.nex", "#NEXUS\nBEGIN TREES;\nTREE a = (A,(B,C));\n", ";"},
       }) {
    WriteFile(Path(c.name), c.text);
    // A new session for each file, so that a failed read leaves nothing for the next one.
    TSession session;
    const TCommandResult result = OpenFile(session, {Path(c.name).toStdString()});
    ASSERT_EQ(result.Outcome, TOutcome::Failed) << c.name;
    TNexusEditWindow* window = Open(Path(c.name));
    // The reader's line and column go in unchanged. In the second case the file has carriage
    // returns that the editor's text does not hold, and the same token must still be found.
    EXPECT_TRUE(window->SelectErrorToken(result.Line, result.Column)) << c.name;
    EXPECT_EQ(SelectedText(*window), QString::fromUtf8(c.token))
        << c.name << " at " << result.Line << ":" << result.Column << " " << result.Message;
  }
}

TEST_F(EditWindowTest, EditDisplayBufferHoldsTheBufferMarkedModified) {
  DisplayBuffer().Clear();
  WriteLn(Output(), "COMMAND: Generate All trees");
  TNexusEditWindow* window = EditDisplayBuffer(nullptr, user_);
  // The function returns a window that is not yet in an area, so the caller places it.
  area_.addSubWindow(window);
  EXPECT_EQ(window->windowTitle(), "Editor - (Untitled)");
  EXPECT_EQ(window->EditControl()->toPlainText(), QString::fromStdString(DisplayBuffer().Text()));
  EXPECT_TRUE(window->EditControl()->toPlainText().contains("COMMAND: Generate All trees"));
  // Marked as changed although nobody typed, so closing it asks before the report is dropped.
  EXPECT_TRUE(window->IsModified());
  user_.Answer(TAnswer::No);
  EXPECT_TRUE(window->close());
  EXPECT_EQ(user_.TakeTexts(), std::vector<QString>{"Untitled file has changed. Save?"});
}

TEST_F(EditWindowTest, ATabStopsWhereTheStatusCountsIt) {
  TNexusEditWindow* window = Open(QString());
  QPlainTextEdit* edit = window->EditControl();
  edit->setPlainText("\tx\n        x");
  QTextCursor cursor(edit->document());
  cursor.setPosition(1);
  const int afterTab = edit->cursorRect(cursor).x();
  // The second line starts at position 3, so 11 is the place after its eight blanks. Equal x
  // positions mean that a tab at the start of a line is as wide as eight blanks.
  cursor.setPosition(11);
  EXPECT_EQ(afterTab, edit->cursorRect(cursor).x());
}

}  // namespace
