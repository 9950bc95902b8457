/*
 * Checks three small dialogs: the choice between viewing and editing, the question about an
 * existing output file, and the about box, together with the drawn program icon. Most tests show a
 * dialog, click a control by its number and read the result. In the first two dialogs the result
 * is the number of the button clicked, while OK in the about box gives the usual Accepted.
 */
#include "app/gui/file_mode_dialogs.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>

#include "app/gui/about_dialog.h"
#include "app/gui/control_id.h"
#include "tests/gui/scripted_dialogs.h"

namespace {

TEST(FileModeDialogTest, EachButtonEndsTheDialogWithItsId) {
  TScriptedDialogs user;
  for (int id : {idViewTrees, idEditFile}) {
    // A new dialog for each button, so no result is left over from the previous round.
    TFileModeDialog dialog(nullptr, user);
    EXPECT_EQ(dialog.objectName(), "FILEMODE_DIALOG");
    EXPECT_EQ(dialog.windowTitle(), "File Open Mode");
    dialog.show();
    ClickControl(dialog, id);
    EXPECT_EQ(dialog.result(), id);
    EXPECT_TRUE(dialog.isHidden());
  }
}

TEST(FileModeDialogTest, AsksTheQuestionWithTreeFirst) {
  TScriptedDialogs user;
  TFileModeDialog dialog(nullptr, user);
  bool asked = false;
  // The label is searched for by its text among all labels; once found, later ones can't reset the
  // flag.
  for (const QLabel* label : dialog.findChildren<QLabel*>())
    asked = asked || label->text() == "Do you want to edit the file or view the trees?";
  EXPECT_TRUE(asked);
  EXPECT_EQ(Control<QPushButton>(&dialog, idViewTrees)->text(), "&Tree");
  EXPECT_EQ(Control<QPushButton>(&dialog, idEditFile)->text(), "&Edit");
  EXPECT_TRUE(Control<QPushButton>(&dialog, idViewTrees)->isDefault());
}

TEST(ReplaceAppendDialogTest, ShowsTheFileAndEndsWithTheButtonsId) {
  TScriptedDialogs user;
  for (int id : {idReplace, idAppend, idCancel}) {
    TReplaceAppendDialog dialog(nullptr, user, "/tmp/LOG.OUT");
    EXPECT_EQ(dialog.objectName(), "REPLACE_APPEND_DIALOG");
    EXPECT_EQ(dialog.windowTitle(), "TREVISK");
    // The path is shown in full, folder included, not just the file name.
    EXPECT_EQ(Control<QLabel>(&dialog, 101)->text(), "Output file /tmp/LOG.OUT already exists.");
    dialog.show();
    ClickControl(dialog, id);
    EXPECT_EQ(dialog.result(), id);
  }
}

TEST(ReplaceAppendDialogTest, HelpSaysThereIsNone) {
  TScriptedDialogs user;
  TReplaceAppendDialog dialog(nullptr, user, "LOG.OUT");
  dialog.show();
  ClickControl(dialog, idHelp);
  EXPECT_EQ(user.TakeTexts(), std::vector<QString>{"No help available (HelpContextID = HELP_NULL)"});
  // Unlike the other buttons, Help leaves the dialog open after its message, so the question still
  // awaits an answer.
  EXPECT_FALSE(dialog.isHidden());
}

TEST(AboutDialogTest, ShowsTheVersionTextAndThePanels) {
  struct Case {
    QString version;
    QString shown;
  };
  // With an empty version the label is just "Version", with no trailing space.
  for (const Case& c : {Case{"", "Version"}, Case{"2.0 (Linux)", "Version 2.0 (Linux)"}}) {
    TScriptedDialogs user;
    TAboutDialog dialog(nullptr, user, c.version);
    EXPECT_EQ(dialog.objectName(), "ABOUT_DIALOG");
    EXPECT_EQ(dialog.windowTitle(), "About TREVISK");
    EXPECT_EQ(Control<QLabel>(&dialog, 356)->text(), c.shown);
    EXPECT_TRUE(Control<QLabel>(&dialog, 667)->text().contains("TREVISK"));
    EXPECT_TRUE(Control<QLabel>(&dialog, 668)->text().contains("Copyright"));
    // Control gives null when there is no such button: OK is the one clicked here, and Cancel must
    // be absent.
    EXPECT_EQ(Control<QPushButton>(&dialog, idCancel), nullptr);
    dialog.show();
    ClickControl(dialog, idOk);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
  }
}

TEST(AboutDialogTest, TheIconIsDrawn) {
  const QImage icon = ProgramIcon(64).toImage();
  // The rounded green face fills the middle; the corners stay transparent.
  EXPECT_EQ(qAlpha(icon.pixel(0, 0)), 0);
  // At size 64 this point is halfway down and 8 pixels in from the left edge, so it samples the
  // face near its side. It must be fully opaque and more green than red.
  const QColor middle = icon.pixelColor(8, 32);
  EXPECT_GT(middle.green(), middle.red());
  EXPECT_EQ(middle.alpha(), 255);
}

}  // namespace
