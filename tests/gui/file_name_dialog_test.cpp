/*
 * Checks the file name dialogs against a scripted user: the name checks that run when a dialog is
 * accepted, the captions, filters, proposals and help pages of the dialogs the program makes, and
 * the format lists of import and export. A fixture supplies a temporary directory with one
 * existing file, and a helper drives a dialog by selecting a name and accepting it directly. The
 * scripted user is passed to each dialog; it gives the queued answers and records messages and
 * help pages for the tests to compare. Answers and handlers therefore have to be queued before the
 * dialog is accepted or run.
 */
#include "app/gui/file_name_dialog.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest/QTest>

#include "app/gui/control_id.h"
#include "app/gui/help_dialog.h"
#include "tests/gui/scripted_dialogs.h"

namespace {

// Only old.nex exists in the new directory, so a test picks the existing or the missing case by
// the name alone.
struct FileFixture : ::testing::Test {
  FileFixture() {
    // Members are initialized before the constructor's body runs, so directory is ready for Path()
    // although it is declared further down.
    QFile file(Path("old.nex"));
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("#NEXUS\n");
  }
  QString Path(const QString& name) const { return directory.filePath(name); }
  // Types `name` into the dialog and presses its accept button; true when it closed.
  static bool Choose(TFileNameDialog& dialog, const QString& name) {
    // A dialog that was never shown counts as hidden, so without show() the test of isHidden()
    // below would hold even when the name was refused.
    dialog.show();
    dialog.selectFile(name);
    dialog.accept();
    // A refused name leaves the dialog visible; the result is tested as well because a rejected
    // dialog is hidden too.
    return dialog.isHidden() && dialog.result() == QDialog::Accepted;
  }

  QTemporaryDir directory;
  TScriptedDialogs user;
};

using FileNameDialogTest = FileFixture;

TEST_F(FileNameDialogTest, TheOpenCheckNeedsAFileThatExists) {
  TFileNameDialog dialog(nullptr, user, "TEST_OPEN", "Test", TFileCheck::Open, Path("*.TRE"));
  EXPECT_FALSE(Choose(dialog, Path("missing.tre")));
  ASSERT_EQ(user.messages.size(), 1u);
  EXPECT_EQ(user.messages[0].Caption, "TREVISK");
  // The message gives the full path in upper case: for /tmp/x/missing.tre it reads "File
  // /TMP/X/MISSING.TRE not found."
  EXPECT_EQ(user.messages[0].Text, "File " + Path("missing.tre").toUpper() + " not found.");
  EXPECT_TRUE(dialog.isVisible()) << "the dialog stays for another name";
  EXPECT_TRUE(Choose(dialog, Path("old.nex")));
  EXPECT_EQ(dialog.FileName(), Path("old.nex"));
  // The count is still one, so accepting the existing file added no message.
  EXPECT_EQ(user.messages.size(), 1u);
}

TEST_F(FileNameDialogTest, TheOpenCheckExpandsARelativeName) {
  TFileNameDialog dialog(nullptr, user, "TEST_OPEN", "Test", TFileCheck::Open, Path("*.TRE"));
  // The relative name is completed from the dialog's directory, which is why the message below
  // holds the full path.
  dialog.setDirectory(directory.path());
  EXPECT_FALSE(Choose(dialog, "nothing.tre"));
  ASSERT_EQ(user.messages.size(), 1u);
  EXPECT_EQ(user.messages[0].Text, "File " + Path("nothing.tre").toUpper() + " not found.");
}

TEST_F(FileNameDialogTest, TheSaveCheckAsksBeforeOverwriting) {
  struct Case {
    TAnswer answer;
    bool closes;
  };
  // No and Cancel have the same effect here: the dialog stays open for another name.
  for (const Case& c : {Case{TAnswer::No, false}, Case{TAnswer::Cancel, false}, Case{TAnswer::Yes, true}}) {
    // This hides the fixture's user on purpose of the count below: each round starts without
    // messages, so exactly one is expected every time.
    TScriptedDialogs user;
    TFileNameDialog dialog(nullptr, user, "TEST_SAVE", "Test", TFileCheck::Save, Path("*.NEX"));
    // The question is asked inside accept(), so its answer has to be waiting before Choose() is
    // called.
    user.Answer(c.answer);
    EXPECT_EQ(Choose(dialog, Path("old.nex")), c.closes);
    ASSERT_EQ(user.messages.size(), 1u);
    EXPECT_EQ(user.messages[0].Caption, "TREVISK");
    // Unlike the "not found" text, the question keeps the path's own case.
    EXPECT_EQ(user.messages[0].Text, "Overwrite existing " + Path("old.nex") + " ?");
    EXPECT_EQ(user.messages[0].Buttons, TMessageButtons::YesNoCancel);
    EXPECT_EQ(user.messages[0].Icon, TMessageIcon::Question);
  }
}

TEST_F(FileNameDialogTest, TheSaveCheckTakesANewNameWhereAFileCanBeMade) {
  TFileNameDialog dialog(nullptr, user, "TEST_SAVE", "Test", TFileCheck::Save, Path("*.NEX"));
  EXPECT_TRUE(Choose(dialog, Path("new.nex")));
  EXPECT_TRUE(user.messages.empty());
  EXPECT_FALSE(QFile::exists(Path("new.nex"))) << "the check leaves no file behind";
}

TEST_F(FileNameDialogTest, TheSaveCheckRefusesAnInvalidPath) {
  // The two saving checks differ in the overwrite question but refuse a bad path with the same
  // message.
  for (TFileCheck check : {TFileCheck::Save, TFileCheck::SavePath}) {
    TScriptedDialogs user;
    TFileNameDialog dialog(nullptr, user, "TEST_SAVE", "Test", check, Path("*.NEX"));
    // The folder is what is missing here, so no file can be made under that name and the overwrite
    // question never arises.
    EXPECT_FALSE(Choose(dialog, Path("no such folder/new.nex")));
    ASSERT_EQ(user.messages.size(), 1u);
    EXPECT_EQ(user.messages[0].Caption, "TREVISK");
    EXPECT_EQ(user.messages[0].Text, "Invalid file or path.");
  }
}

TEST_F(FileNameDialogTest, WithoutOverwriteQuestionAnExistingFileIsTaken) {
  TFileNameDialog dialog(nullptr, user, "TEST_SAVE", "Test", TFileCheck::SavePath, Path("LOG.OUT"));
  // The same existing file makes TFileCheck::Save ask; no answer is queued here, since no question
  // is expected.
  EXPECT_TRUE(Choose(dialog, Path("old.nex")));
  EXPECT_TRUE(user.messages.empty());
}

TEST_F(FileNameDialogTest, ChooseRunsThroughTheUsersDialogs) {
  auto dialog = FileImportDialog(nullptr, user);
  const QString file = Path("old.nex");
  // The handler runs while dialog->Choose() is waiting below. It captures by reference, so file
  // has to live until that call returns.
  user.OnDialog("FILE_IMPORT_DIALOG", [&](QDialog& shown) {
    Control<QComboBox>(&shown, 105)->setCurrentText("PHYLIP tree file");
    // This is the fixture's Choose(), not the dialog's own; its return value is dropped because
    // the handler reports the dialog's result itself.
    Choose(static_cast<TFileNameDialog&>(shown), file);
    return shown.result();
  });
  EXPECT_EQ(dialog->Choose(), file);
  EXPECT_EQ(dialog->Format(), "PHYLIP tree file");
  EXPECT_EQ(ChosenImportFormat(*dialog), TImportFormat::Phylip);

  // The same dialog object is run a second time. Cancelling must give no name at all, not the one
  // chosen in the first run.
  user.OnDialog("FILE_IMPORT_DIALOG", [](QDialog& shown) {
    shown.reject();
    return shown.result();
  });
  EXPECT_EQ(dialog->Choose(), std::nullopt);
  EXPECT_TRUE(user.AllUsed());
}

TEST_F(FileNameDialogTest, HelpButtonAndF1ShowTheDialogsPage) {
  auto import = FileImportDialog(nullptr, user);
  import->show();
  ClickControl(*import, idHelp);
  QTest::keyClick(import.get(), Qt::Key_F1);
  // One entry comes from the button and one from the key, both for the same page.
  EXPECT_EQ(user.help_contexts, (std::vector<int>{317, 317}));
  auto open = FileOpenDialog(nullptr, user);
  EXPECT_EQ(Control<QPushButton>(open.get(), idHelp), nullptr);
}

// Each row below sets exactly one of filter and proposal: a dialog starts either with a pattern or
// with a name.
struct DialogCase {
  const char* name;
  const char* caption;
  TFileCheck check;
  const char* filter;    // the pattern listed, or nullptr
  const char* proposal;  // the name proposed, or nullptr
  // Zero means that the dialog has no help page, and then it must have no Help button either.
  int help;
};

TEST(FileNameDialogsTest, TheProgramsDialogsAreNamedCaptionedAndPropose) {
  TScriptedDialogs user;
  // Declared after user, so the dialogs are destroyed before the user they were built with.
  std::vector<std::pair<DialogCase, std::unique_ptr<TFileNameDialog>>> dialogs;
  dialogs.emplace_back(DialogCase{"File Open", "File Open", TFileCheck::None, "*.nex", nullptr, 0},
                       FileOpenDialog(nullptr, user));
  dialogs.emplace_back(
      DialogCase{"FILE_IMPORT_DIALOG", "File Import", TFileCheck::Open, "*.TRE", nullptr, 317},
      FileImportDialog(nullptr, user));
  dialogs.emplace_back(
      DialogCase{"LOG_SAVE_FILE_DIALOG", "File Save Display Buffer", TFileCheck::Save, "*.out", nullptr, 0},
      LogSaveFileDialog(nullptr, user));
  dialogs.emplace_back(
      DialogCase{"LOG_FILE_DIALOG", "File Output File", TFileCheck::SavePath, nullptr, "LOG.OUT", 0},
      LogFileDialog(nullptr, user, ""));
  dialogs.emplace_back(
      DialogCase{"LOG_FILE_DIALOG", "File Output File", TFileCheck::SavePath, nullptr, "run.log", 0},
      LogFileDialog(nullptr, user, "run.log"));
  dialogs.emplace_back(
      DialogCase{"PROFILE_SAVE_AS_DIALOG", "File Save As", TFileCheck::Save, "*.NEX", nullptr, 0},
      ProfileSaveAsDialog(nullptr, user, ""));
  dialogs.emplace_back(
      DialogCase{"PROFILE_SAVE_AS_DIALOG", "File Save As", TFileCheck::Save, nullptr, "primates.nex", 0},
      ProfileSaveAsDialog(nullptr, user, "primates.nex"));
  dialogs.emplace_back(DialogCase{"File Save As", "File Save As", TFileCheck::Save, nullptr, "notes.nex", 0},
                       EditorSaveAsDialog(nullptr, user, "notes.nex"));
  dialogs.emplace_back(
      DialogCase{"SAVE_CONTREE_DIALOG", "Save Consensus Tree(s)", TFileCheck::Save, "*.NEX", nullptr, 0},
      SaveContreeDialog(nullptr, user));
  dialogs.emplace_back(
      DialogCase{"TREES_EXPORT_DIALOG", "Trees Save to File", TFileCheck::Save, "*.NEX", nullptr, 295},
      TreesExportDialog(nullptr, user, false));
  dialogs.emplace_back(
      DialogCase{"WMF_FILE_SAVE_DIALOG", "Save Picture to Metafile", TFileCheck::Save, "*.WMF", nullptr, 0},
      WmfFileSaveDialog(nullptr, user));
  for (const auto& [c, dialog] : dialogs) {
    // Some rows share a caption or even a name, so the trace narrows a failure down only to the
    // dialog's name, not to the row.
    SCOPED_TRACE(c.name);
    EXPECT_EQ(dialog->objectName(), c.name);
    EXPECT_EQ(dialog->windowTitle(), c.caption);
    EXPECT_EQ(dialog->Check(), c.check);
    EXPECT_EQ(dialog->HelpContext(), c.help);
    EXPECT_EQ(Control<QPushButton>(dialog.get(), idHelp) != nullptr, c.help != 0);
    // The controls looked up here are widgets of Qt's own file dialog; a native one would not have
    // them.
    EXPECT_TRUE(dialog->testOption(QFileDialog::DontUseNativeDialog));
    // TFileCheck::None counts as opening, like TFileCheck::Open.
    EXPECT_EQ(dialog->acceptMode(), c.check == TFileCheck::Save || c.check == TFileCheck::SavePath
                                        ? QFileDialog::AcceptSave
                                        : QFileDialog::AcceptOpen);
    if (c.filter != nullptr) {
      EXPECT_EQ(dialog->nameFilters().value(0), c.filter);
    }
    // Qt gives the name field of its own file dialog this object name.
    auto* name = dialog->findChild<QLineEdit*>("fileNameEdit");
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(name->text(), c.proposal != nullptr ? c.proposal : "");
  }
}

TEST(FileNameDialogsTest, FormatListsOfImportAndExport) {
  TScriptedDialogs user;
  auto import = FileImportDialog(nullptr, user);
  EXPECT_EQ(import->Formats(), (QStringList{"CONTREE", "TREVISK 1.5 tree file", "Hennig86 tree file",
                                            "NEXUS (TREES block)", "PHYLIP tree file"}));
  // The list starts on its third entry, not its first.
  EXPECT_EQ(import->Format(), "Hennig86 tree file");
  EXPECT_EQ(ChosenImportFormat(*import), TImportFormat::Hennig86);
  auto* list = Control<QComboBox>(import.get(), 105);
  ASSERT_NE(list, nullptr);
  // Takes each entry from text to enum value and back to text, so an entry mapped to the wrong
  // format shows up as a different text.
  for (int i = 0; i < list->count(); ++i) {
    list->setCurrentIndex(i);
    EXPECT_STREQ(ImportFormatText(ChosenImportFormat(*import)), list->currentText().toUtf8().constData());
  }

  // The last argument decides the list: false gives three formats, true adds FREQPARS and PHYLIP
  // after them.
  auto partial = TreesExportDialog(nullptr, user, false);
  EXPECT_EQ(partial->Formats(), (QStringList{"NEXUS", "Hennig86 tree file", "NEXUS (TREES block)"}));
  EXPECT_EQ(partial->Format(), "NEXUS");
  auto resolved = TreesExportDialog(nullptr, user, true);
  EXPECT_EQ(resolved->Formats(),
            (QStringList{"NEXUS", "Hennig86 tree file", "NEXUS (TREES block)", "FREQPARS", "PHYLIP"}));
  Control<QComboBox>(resolved.get(), 105)->setCurrentText("NEXUS (TREES block)");
  EXPECT_EQ(ChosenExportFormat(*resolved), TExportFormat::NexusTreesBlock);
  Control<QComboBox>(resolved.get(), 105)->setCurrentText("FREQPARS");
  EXPECT_EQ(ChosenExportFormat(*resolved), TExportFormat::Freqpars);
  auto open = FileOpenDialog(nullptr, user);
  EXPECT_EQ(Control<QComboBox>(open.get(), 105), nullptr);
  // A dialog without a format list answers with an empty name instead of failing.
  EXPECT_EQ(open->Format(), "");
}

}  // namespace
