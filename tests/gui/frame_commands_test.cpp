// The frame's own commands through their dialogs, as a user runs them.
#include <gtest/gtest.h>

#include <QAction>
#include <QComboBox>
#include <QFile>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QtTest/QTest>
#include <filesystem>

#include "app/gui/command_ids.h"
#include "app/gui/control_id.h"
#include "app/gui/edit_window.h"
#include "app/gui/file_mode_dialogs.h"
#include "app/gui/file_name_dialog.h"
#include "app/gui/help_dialog.h"
#include "app/gui/main_frame.h"
#include "app/gui/tree_window.h"
#include "output/display_buffer.h"
#include "tests/gui/scripted_dialogs.h"

namespace {

// TREVISK_EXAMPLES has to be a string literal, because it is joined to "/" at compile time.
QString Example(const char* name) { return QStringLiteral(TREVISK_EXAMPLES "/") + name; }
// A tree window is titled with its file's path in lower case.
QString TreeTitle(const QString& path) { return "Tree - [" + path.toLower() + "]"; }

// A file dialog's handler that chooses `name`.
TScriptedDialogs::THandler Choose(const QString& name) {
  // The handler runs long after this function has returned, so it keeps its own copy of name. The
  // cast below is valid only for file name dialogs, so queue it only under their names.
  return [name](QDialog& shown) {
    auto& dialog = static_cast<TFileNameDialog&>(shown);
    dialog.selectFile(name);
    // accept() runs the dialog's name check; a refused name leaves the result without Accepted.
    dialog.accept();
    return dialog.result();
  };
}

TScriptedDialogs::THandler Press(int id) {
  // Presses the button and passes on whatever result the dialog set for it, so one handler serves
  // OK and Cancel alike.
  return [id](QDialog& dialog) {
    ClickControl(dialog, id);
    return dialog.result();
  };
}

// Runs a real frame with a scripted user. Command() returns only after its dialogs are answered,
// so a test queues its handlers first, in the order the dialogs will appear, and looks at the
// windows, the session and the display buffer afterwards.
class FrameCommandsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The variable belongs to the whole process, so TearDown() removes it again for the tests that
    // follow.
    qputenv("TREVISK_CLOCK", "2026-12-21 12:05:00");
    frame_.show();
  }
  void TearDown() override {
    // Fails a test whose queued handler or answer was never asked for, so a dialog that did not
    // appear is noticed even if the test checks nothing else.
    EXPECT_TRUE(user_.AllUsed());
    qunsetenv("TREVISK_CLOCK");
  }
  std::vector<QString> Titles() const {
    std::vector<QString> titles;
    // subWindowList() gives the windows in the order they were created, which is why "Log" comes
    // first in the expected lists.
    for (QMdiSubWindow* window : frame_.MdiArea().subWindowList()) titles.push_back(window->windowTitle());
    return titles;
  }
  // Returns the full path. The text is on disk by then, because the QFile is closed when it goes
  // out of scope.
  QString WriteFile(const char* name, const QByteArray& text) {
    const QString path = folder_.filePath(name);
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text);
    return path;
  }

  QTemporaryDir folder_;
  TScriptedDialogs user_;
  // Built with user_, so it has to stay below it: members are constructed in this order and
  // destroyed in reverse.
  TMainFrame frame_{user_, TSettings{"2.0 test", ""}};
};

TEST_F(FrameCommandsTest, FileNewOpensAnEmptyEditor) {
  frame_.Command(cmFileNew);
  EXPECT_EQ(Titles(), (std::vector<QString>{"Log", "Editor - (Untitled)"}));
}

TEST_F(FrameCommandsTest, TheCommandLineFileOpensAsTrees) {
  frame_.OpenArgument(Example("primates.nex"));
  // No dialog handler is queued: a file from the command line is read as trees without asking how
  // to open it.
  EXPECT_EQ(user_.waits, std::vector<QString>{"READING_TREES"});
  EXPECT_EQ(Titles(), (std::vector<QString>{"Log", TreeTitle(Example("primates.nex"))}));
  EXPECT_NE(DisplayBuffer().Text().find("COMMAND: File Open"), std::string::npos);
  EXPECT_EQ(frame_.Session().DocumentCount(), 1);
  EXPECT_TRUE(frame_.TreesPopup()->menuAction()->isEnabled());
}

TEST_F(FrameCommandsTest, ASavedFileOpensAgainFromItsStreamAndADamagedStreamFromItsText) {
  QFile source(Example("primates.nex"));
  ASSERT_TRUE(source.open(QIODevice::ReadOnly));
  // Works on a copy, since Save As below overwrites the file and puts primates.tvs beside it.
  const QString file = WriteFile("primates.nex", source.readAll());
  frame_.OpenArgument(file);
  auto* window = qobject_cast<TTreeWindow*>(frame_.MdiArea().currentSubWindow());
  ASSERT_NE(window, nullptr);
  // Save As writes the NEXUS text and then the stream, so the stream is current.
  user_.OnDialog("PROFILE_SAVE_AS_DIALOG", Choose(file));
  // The file saved to already exists, so the dialog's save check asks first.
  user_.Answer(TAnswer::Yes);  // overwrite the copy
  frame_.Command(cmFileSaveAs);
  const QString stream = folder_.filePath("primates.tvs");
  ASSERT_TRUE(QFile::exists(stream));

  // The length so far marks where the next open begins to write, so the search below cannot find
  // text from an earlier one.
  const size_t before = DisplayBuffer().Text().size();
  frame_.OpenArgument(file);
  const std::string quick = DisplayBuffer().Text().substr(before);
  EXPECT_NE(quick.find("(Quick open of stream"), std::string::npos) << quick;
  // Opening the same file again adds a document; the first one is not reused.
  EXPECT_EQ(frame_.Session().DocumentCount(), 2);

  // The stream damaged but as new as the text: reported, then the text is read.
  const std::filesystem::path streamPath = stream.toStdString();
  const auto written = std::filesystem::last_write_time(streamPath);
  std::filesystem::resize_file(streamPath, std::filesystem::file_size(streamPath) / 2);
  // Resizing changes the modification time. It is put back to the value read before, so that the
  // damaged content is the only difference from the quick open above.
  std::filesystem::last_write_time(streamPath, written);
  const size_t again = DisplayBuffer().Text().size();
  frame_.OpenArgument(file);
  const std::string fallback = DisplayBuffer().Text().substr(again);
  EXPECT_NE(fallback.find("Error reading stream"), std::string::npos) << fallback;
  // The count still rises, which shows that the text was read after the stream had failed.
  EXPECT_EQ(frame_.Session().DocumentCount(), 3);
}

TEST_F(FrameCommandsTest, AMissingCommandLineFileIsNotFound) {
  frame_.OpenArgument(folder_.filePath("nothing.nex"));
  ASSERT_EQ(user_.messages.size(), 1u);
  EXPECT_EQ(user_.messages[0].Text, "File not found");
  EXPECT_EQ(user_.messages[0].Caption, "TREVISK");
  EXPECT_EQ(Titles(), std::vector<QString>{"Log"});
}

TEST_F(FrameCommandsTest, FileOpenAsksWhetherToViewTheTreesOrEditTheFile) {
  // One Command() call runs both dialogs, first the name and then the view or edit question, so
  // both handlers are queued ahead.
  user_.OnDialog("File Open", Choose(Example("primates.nex")));
  user_.OnDialog("FILEMODE_DIALOG", [](QDialog& dialog) {
    ClickControl(dialog, idViewTrees);
    return dialog.result();
  });
  frame_.Command(cmFileOpen);
  user_.OnDialog("File Open", Choose(Example("gophers.nex")));
  user_.OnDialog("FILEMODE_DIALOG", [](QDialog& dialog) {
    ClickControl(dialog, idEditFile);
    return dialog.result();
  });
  frame_.Command(cmFileOpen);
  // The tree window's title has the path in lower case, while the editor's keeps it as given.
  EXPECT_EQ(Titles(), (std::vector<QString>{"Log", TreeTitle(Example("primates.nex")),
                                            "Editor - " + Example("gophers.nex")}));
}

TEST_F(FrameCommandsTest, AFileThatFailsToReadOpensInTheEditorAtTheError) {
  // The tree "(1,2;" lacks its closing parenthesis, so reading stops with an error inside the
  // TREES block.
  const QString bad = WriteFile("bad.nex", "#NEXUS\nBEGIN TREES;\nTREE one = (1,2;\nEND;\n");
  frame_.OpenAsTrees(bad);
  const std::vector<QString> titles = Titles();
  ASSERT_EQ(titles.size(), 2u);
  EXPECT_TRUE(titles[1].startsWith("Editor - ")) << titles[1].toStdString();
  EXPECT_EQ(user_.beeps, 1);
  // The failed read leaves no document behind; the editor is the only new window.
  EXPECT_EQ(frame_.Session().DocumentCount(), 0);
}

TEST_F(FrameCommandsTest, ImportReadsTheChosenFormatIntoAnUntitledTreeWindow) {
  // Sets the format as well as the name, which Choose() does not do; the second import below uses
  // Choose() and so keeps the format the dialog starts with.
  user_.OnDialog("FILE_IMPORT_DIALOG", [](QDialog& shown) {
    auto& dialog = static_cast<TFileNameDialog&>(shown);
    Control<QComboBox>(&dialog, 105)->setCurrentText("PHYLIP tree file");
    dialog.selectFile(Example("phylip.tre"));
    dialog.accept();
    return dialog.result();
  });
  frame_.Command(cmImport);
  EXPECT_EQ(Titles(), (std::vector<QString>{"Log", "Tree - [Untitled0]"}));
  EXPECT_NE(DisplayBuffer().Text().find("   File format = PHYLIP tree file"), std::string::npos);
  // A file in another format fails with a message box and a beep.
  user_.OnDialog("FILE_IMPORT_DIALOG", Choose(Example("phylip.tre")));
  frame_.Command(cmImport);
  // Still the one document from the first import.
  EXPECT_EQ(frame_.Session().DocumentCount(), 1);
  ASSERT_EQ(user_.messages.size(), 1u);
  EXPECT_EQ(user_.beeps, 1);
}

TEST_F(FrameCommandsTest, GeneratedProfilesGetUntitledTreeWindows) {
  user_.OnDialog("RANDOM_TREES_DIALOG", Press(idOk));
  frame_.Command(cmRandomTrees);
  user_.OnDialog("ALLTREES_DIALOG", Press(idOk));
  frame_.Command(cmAllTrees);
  // The numbering starts at 0 and runs on across the two commands, so the count of untitled
  // profiles is 2 after Untitled0 and Untitled1.
  EXPECT_EQ(Titles(), (std::vector<QString>{"Log", "Tree - [Untitled0]", "Tree - [Untitled1]"}));
  EXPECT_EQ(frame_.Session().UntitledCount(), 2);
  // Cancel generates nothing.
  user_.OnDialog("RANDOM_TREES_DIALOG", Press(idCancel));
  frame_.Command(cmRandomTrees);
  EXPECT_EQ(frame_.Session().DocumentCount(), 2);
}

TEST_F(FrameCommandsTest, F1OnAboutSaysThereIsNoPageThenShowsTheAboutBox) {
  QMenu* help = frame_.Popup(5);
  // F1 asks about the highlighted item of an open popup, so the popup is opened and its item made
  // active first.
  help->popup(frame_.mapToGlobal(QPoint(40, 40)));
  help->setActiveAction(frame_.Action(cmAbout));
  user_.OnDialog("ABOUT_DIALOG", Press(idOk));
  QTest::keyClick(help, Qt::Key_F1);
  // The key press leaves the item's command to the event loop, so the events are processed before
  // the message and the dialog are checked.
  QCoreApplication::processEvents();
  ASSERT_EQ(user_.messages.size(), 1u);
  EXPECT_EQ(user_.messages[0].Text, "Help not available for Help Menu Item");
  EXPECT_EQ(user_.messages[0].Icon, TMessageIcon::Information);
  EXPECT_EQ(user_.dialogs_run, std::vector<QString>{"ABOUT_DIALOG"});
}

TEST_F(FrameCommandsTest, AnOutputFileEnablesEcho) {
  const QString log = folder_.filePath("LOG.OUT");
  EXPECT_FALSE(frame_.Action(cmEcho)->isEnabled());
  user_.OnDialog("LOG_FILE_DIALOG", Choose(log));
  frame_.Command(cmOutputFile);
  // Only the file's name appears in the menu text, after a tab that puts it in the shortcut
  // column, not its folder.
  EXPECT_EQ(frame_.Action(cmOutputFile)->text(), "&Output file\tLOG.OUT");
  EXPECT_TRUE(frame_.Action(cmEcho)->isEnabled());
  frame_.Command(cmEcho);
  EXPECT_TRUE(frame_.Action(cmEcho)->isChecked());
  EXPECT_TRUE(DisplayBuffer().EchoOn());
  // The same command switches echo on and off; the menu's check mark and the buffer have to agree
  // both times.
  frame_.Command(cmEcho);
  EXPECT_FALSE(frame_.Action(cmEcho)->isChecked());
  EXPECT_FALSE(DisplayBuffer().EchoOn());
  // The file exists now: replace or append; Cancel keeps everything as it was.
  user_.OnDialog("LOG_FILE_DIALOG", Choose(log));
  // This second question comes only because the first run of the command left the file on disk.
  user_.OnDialog("REPLACE_APPEND_DIALOG", Press(idCancel));
  frame_.Command(cmOutputFile);
  EXPECT_EQ(user_.dialogs_run.back(), "REPLACE_APPEND_DIALOG");
  EXPECT_TRUE(frame_.Action(cmEcho)->isEnabled());
}

TEST_F(FrameCommandsTest, ClearAndSaveTheDisplayBuffer) {
  WriteLn(Output(), "a report line");
  const QString saved = folder_.filePath("buffer.out");
  user_.OnDialog("LOG_SAVE_FILE_DIALOG", Choose(saved));
  frame_.Command(cmSaveBuffer);
  QFile file(saved);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_TRUE(file.readAll().contains("a report line"));

  user_.Answer(TAnswer::Yes);
  frame_.Command(cmClearBuffer);
  // rfind() from position 0 tests whether the text starts with the line. A cleared buffer is not
  // empty: it begins with its heading again.
  EXPECT_EQ(DisplayBuffer().Text().rfind("TREVISK for Windows\n", 0), 0u);
}

TEST_F(FrameCommandsTest, EditDisplayBufferOpensItsTextInAnEditor) {
  WriteLn(Output(), "to be edited");
  frame_.Command(cmEditBuffer);
  // Also guards the index below: entry 0 is the log window and entry 1 the new editor.
  ASSERT_EQ(Titles().size(), 2u);
  auto* editor = qobject_cast<TNexusEditWindow*>(frame_.MdiArea().subWindowList()[1]);
  ASSERT_NE(editor, nullptr);
  EXPECT_TRUE(editor->EditControl()->toPlainText().contains("to be edited"));
  EXPECT_TRUE(editor->IsModified());
  // The buffer's text was never saved, so the editor counts as modified; clearing the flag leaves
  // nothing to be saved when the window goes away.
  editor->EditControl()->document()->setModified(false);
}

TEST_F(FrameCommandsTest, ExecuteReadsTheEditorsFileAndReplacesTheEditorByTheTrees) {
  const QString file = WriteFile("run.nex", "#NEXUS\nBEGIN TREES;\nTREE one = (1,(2,3));\nEND;\n");
  auto* editor = new TNexusEditWindow(nullptr, user_, QStringLiteral("Editor"), file);
  frame_.AddChild(editor);
  frame_.MdiArea().setActiveSubWindow(editor);
  // Emitted by hand to tell the frame which file the active editor holds; this is what enables
  // Execute and gives it its file.
  emit editor->editorFile(editor->EditControl(), file);
  ASSERT_TRUE(frame_.Action(cmExecute)->isEnabled());
  frame_.Command(cmExecute);
  // No event loop runs here, so deferred deletions are carried out explicitly; until then the
  // closed editor could still be listed. The pointer editor must not be used after this.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(Titles(), (std::vector<QString>{"Log", TreeTitle(file)}));
}

TEST_F(FrameCommandsTest, CompareWithComparesTheActiveProfileWithACompatibleWindowsProfile) {
  frame_.OpenArgument(Example("primates.nex"));
  // The same file is opened twice to get two tree windows whose profiles are compatible; with the
  // log window that makes three.
  frame_.OpenArgument(Example("primates.nex"));
  const QList<QMdiSubWindow*> windows = frame_.MdiArea().subWindowList();
  ASSERT_EQ(windows.size(), 3);
  // The window opened last is already active, and activating it again would change nothing. Going
  // to the other one first makes the next line a real change of window.
  frame_.MdiArea().setActiveSubWindow(windows[1]);
  frame_.MdiArea().setActiveSubWindow(windows[2]);
  ASSERT_TRUE(frame_.Action(cmCompareWith)->isEnabled());
  std::vector<QString> listed;
  // listed is filled while the command runs and is read only after it has returned.
  user_.OnDialog("PROFILE_DIALOG", [&listed](QDialog& dialog) {
    auto* list = Control<QListWidget>(&dialog, 130);
    for (int i = 0; i < list->count(); ++i) listed.push_back(list->item(i)->text());
    ClickControl(dialog, idOk);
    return dialog.result();
  });
  user_.OnDialog("PROFILE_TREE_TO_TREE_DIALOG", Press(idOk));
  // All against all, the distances between the file's trees are shown as a histogram.
  user_.OnDialog("HISTOGRAM_DIALOG",
                 [](QDialog& dialog) { return dialog.windowTitle() == "Histogram" ? 1 : 0; });
  // Runs through the three dialogs queued above: choice of the other profile, comparison options,
  // histogram. The histogram's handler returns 1 only under the expected title.
  frame_.Command(cmCompareWith);
  EXPECT_TRUE(user_.AllUsed());
  // Only the other tree window is offered, neither the active one nor the log window.
  EXPECT_EQ(listed, std::vector<QString>{windows[1]->windowTitle()});
  EXPECT_NE(DisplayBuffer().Text().find("COMMAND: Trees Compare with"), std::string::npos);
  EXPECT_EQ(user_.waits.back(), "TREE_TO_TREE_INFO_DIALOG");
}

TEST_F(FrameCommandsTest, ExecuteOfAFileThatFailsSelectsTheOffendingTokenInTheEditor) {
  // "(1,(2,3);" opens two parentheses and closes one, so the error lies at the end of the tree.
  const QString file = WriteFile("bad.nex", "#NEXUS\nBEGIN TREES;\nTREE one = (1,(2,3);\nEND;\n");
  auto* editor = new TNexusEditWindow(nullptr, user_, QStringLiteral("Editor"), file);
  frame_.AddChild(editor);
  frame_.MdiArea().setActiveSubWindow(editor);
  emit editor->editorFile(editor->EditControl(), file);
  frame_.Command(cmExecute);
  // Pending deletions are carried out here too, so the two titles below show that the editor
  // really stays.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(Titles().size(), 2u);
  EXPECT_EQ(user_.beeps, 1);
  EXPECT_TRUE(editor->EditControl()->textCursor().hasSelection());
  EXPECT_EQ(frame_.Session().DocumentCount(), 0);
}

}  // namespace
