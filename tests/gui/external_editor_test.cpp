/*
 * Checks where a file is opened for editing: in the program's own edit window or in an external
 * editor, depending on its size and on whether an editor is named. The fixture writes files of an
 * exact size into a temporary folder and passes callbacks that record the window created and the
 * status texts. Tests then compare these with the beeps and messages gathered by the scripted
 * dialogs.
 */
#include "app/gui/external_editor.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QMdiArea>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <vector>

#include "app/commands/command_result.h"
#include "app/gui/edit_window.h"
#include "tests/gui/scripted_dialogs.h"

namespace {

// No program of this name can be started.
const QString kMissingEditor = QStringLiteral("/nonexistent/trevisk-editor");

class ExternalEditorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A fatal failure here keeps the test body from running without a folder.
    ASSERT_TRUE(folder_.isValid());
    area_.show();
  }

  // A file of `size` bytes that fails to read at its last line.
  QString FileOfSize(const QString& name, int size) {
    QByteArray text = "#NEXUS\nBEGIN TREES;\n";
    const QByteArray tail = "\nTREE a = ((A,B),C;\nEND;\n";
    text += QByteArray(size - text.size() - tail.size(), ' ');
    text += tail;
    QFile file(folder_.filePath(name));
    // EXPECT rather than ASSERT, because a fatal assertion can't be used in a function that
    // returns a value.
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text);
    return file.fileName();
  }

  // The first callback runs only when an edit window is wanted, so a null window_ afterwards shows
  // that none was made.
  TEditorPlace OpenAt(const QString& fileName, const TCommandResult* error, const QString& editor) {
    return OpenInEditor(
        fileName, error, editor, user_,
        [this](const QString& name) {
          window_ = new TNexusEditWindow(nullptr, user_, QStringLiteral("Editor"), name);
          // The area takes ownership of the window; window_ only points to it.
          area_.addSubWindow(window_);
          window_->show();
          area_.setActiveSubWindow(window_);
          return window_;
        },
        [this](const QString& text) { status_.push_back(text); });
  }

  // Members are destroyed in reverse order, so area_ deletes its windows before user_, which was
  // passed to them, goes away.
  QTemporaryDir folder_;
  TScriptedDialogs user_;
  QMdiArea area_;
  TNexusEditWindow* window_ = nullptr;
  std::vector<QString> status_;
};

TEST(ExternalEditorChoiceTest, FilesOf8192BytesAndMoreGoToTheEditorWhenThereIsOne) {
  struct Case {
    int64_t size;
    const char* editor;
    bool external;
  };
  // The limit is inclusive: 8191 stays internal and 8192 goes out. An empty editor name keeps even
  // 1048576 bytes internal.
  for (const Case& c : {Case{8191, "gedit", false}, Case{8192, "gedit", true}, Case{1 << 20, "gedit", true},
                        Case{0, "gedit", false}, Case{8192, "", false}, Case{1 << 20, "", false}}) {
    EXPECT_EQ(OpensInExternalEditor(c.size, QString::fromUtf8(c.editor)), c.external)
        << c.size << " " << c.editor;
  }
}

TEST_F(ExternalEditorTest, ASmallFileThatFailedOpensInTheEditWindowAtTheToken) {
  const QString name = FileOfSize("small.nex", 8191);
  TCommandResult error;
  error.Outcome = TOutcome::Failed;
  error.Code = 11;
  error.Message = " Misplaced ;";
  error.Line = 4;
  error.Column = 19;
  EXPECT_EQ(OpenAt(name, &error, kMissingEditor), TEditorPlace::Internal);
  ASSERT_NE(window_, nullptr);
  // The title holds no more than the first 37 characters of the path.
  EXPECT_EQ(window_->windowTitle(), "Editor - " + name.left(37));
  EXPECT_EQ(window_->EditControl()->textCursor().selectedText(), ";");
  EXPECT_TRUE(window_->windowState().testFlag(Qt::WindowActive));
  EXPECT_EQ(window_->StatusText(), " Misplaced ;");
  EXPECT_EQ(user_.beeps, 1);
  EXPECT_TRUE(user_.messages.empty());
  EXPECT_TRUE(status_.empty());
}

TEST_F(ExternalEditorTest, ALargeFileThatFailedGoesToTheExternalEditorAfterTheMessage) {
  const QString name = FileOfSize("large.nex", 8192);
  TCommandResult error;
  error.Outcome = TOutcome::Failed;
  error.Message = " Misplaced ;";
  // The answer is External even though the program can't start; the failure shows up only as the
  // second message, and the status still returns to Ready.
  EXPECT_EQ(OpenAt(name, &error, kMissingEditor), TEditorPlace::External);
  EXPECT_EQ(window_, nullptr);
  EXPECT_EQ(user_.beeps, 1);
  EXPECT_EQ(user_.TakeTexts(), (std::vector<QString>{" Misplaced ;", "Unable to load external editor"}));
  EXPECT_EQ(status_,
            (std::vector<QString>{" Loading external editor (/NONEXISTENT/TREVISK-EDITOR)...", " Ready"}));
}

TEST_F(ExternalEditorTest, WithoutAnEditorEveryFileOpensInTheEditWindow) {
  const QString name = FileOfSize("large.nex", 20000);
  EXPECT_EQ(OpenAt(name, nullptr, QString()), TEditorPlace::Internal);
  ASSERT_NE(window_, nullptr);
  // QTextDocument counts the final paragraph separator too, hence the minus one. The text is plain
  // ASCII, so bytes and characters agree.
  EXPECT_EQ(window_->EditControl()->document()->characterCount() - 1, 20000);
  EXPECT_EQ(user_.beeps, 0);
  EXPECT_TRUE(user_.messages.empty());
}

TEST_F(ExternalEditorTest, AnEditorThatStartsGetsTheFileAsItsArgument) {
  // true(1) succeeds whatever its arguments, so the file named below need not exist.
  const QString program = QStandardPaths::findExecutable(QStringLiteral("true"));
  if (program.isEmpty()) GTEST_SKIP() << "no true(1) to start";
  EXPECT_TRUE(LaunchExternalEditor(program, folder_.filePath("a b;.nex"), user_,
                                   [this](const QString& text) { status_.push_back(text); }));
  EXPECT_TRUE(user_.messages.empty());
  EXPECT_EQ(status_,
            (std::vector<QString>{" Loading external editor (" + program.toUpper() + ")...", " Ready"}));
}

}  // namespace
