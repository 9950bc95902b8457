/*
 * Checks how a dialog in two parts opens small and grows on request, using a small subclass with
 * two radio buttons in the main part and two check boxes in the extension. Each test builds it
 * afresh, finds controls by number and clicks through ClickControl. The dialog is shown, or run
 * with a script, before its state is read, since Qt reports children of an unshown window as not
 * visible.
 */
#include "app/gui/expanding_dialog.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "app/gui/control_id.h"
#include "tests/gui/scripted_dialogs.h"

namespace {

// Two measures in view, two options beyond them.
class TTwoPartDialog : public TExpandingDialog {
 public:
  explicit TTwoPartDialog(TUserDialogs& user)
      : TExpandingDialog(nullptr, user, "PROFILE_TREE_TO_TREE_DIALOG",
                         "Between Profile Tree-to-tree Distances", 0) {
    auto* main = new QVBoxLayout(MainPart());
    main->addWidget(WithId(new QRadioButton("&Partitions", MainPart()), 161));
    main->addWidget(WithId(new QRadioButton("&Triplets", MainPart()), 162));
    auto* more = new QVBoxLayout(Extension());
    more->addWidget(WithId(new QCheckBox("Pai&rs", Extension()), 170));
    more->addWidget(WithId(new QCheckBox("Histo&gram", Extension()), 171));
  }
};

TEST(ExpandingDialogTest, OpensWithoutItsExtension) {
  TScriptedDialogs user;
  TTwoPartDialog dialog(user);
  dialog.show();
  EXPECT_EQ(dialog.objectName(), "PROFILE_TREE_TO_TREE_DIALOG");
  EXPECT_FALSE(dialog.Expanded());
  for (int id : {170, 171}) {
    EXPECT_FALSE(Control<QCheckBox>(&dialog, id)->isVisible()) << id;
    // Hidden and disabled are separate states in Qt, so both are checked.
    EXPECT_FALSE(Control<QCheckBox>(&dialog, id)->isEnabled()) << id;
  }
  EXPECT_TRUE(Control<QRadioButton>(&dialog, 161)->isVisible());
  auto* options = Control<QPushButton>(&dialog, idOptions);
  ASSERT_NE(options, nullptr);
  EXPECT_EQ(options->text(), "&Options >>");
  EXPECT_TRUE(options->isEnabled());
}

TEST(ExpandingDialogTest, OptionsShowsTheRestMovesTheFocusAndDisablesItself) {
  TScriptedDialogs user;
  TTwoPartDialog dialog(user);
  dialog.show();
  const QSize small = dialog.size();
  // Focus starts on the button so that finding it on 170 afterwards proves the click moved it.
  Control<QPushButton>(&dialog, idOptions)->setFocus();
  ClickControl(dialog, idOptions);
  EXPECT_TRUE(dialog.Expanded());
  for (int id : {170, 171}) {
    EXPECT_TRUE(Control<QCheckBox>(&dialog, id)->isVisible()) << id;
    EXPECT_TRUE(Control<QCheckBox>(&dialog, id)->isEnabled()) << id;
  }
  EXPECT_GT(dialog.size().height(), small.height());
  EXPECT_FALSE(Control<QPushButton>(&dialog, idOptions)->isEnabled());
  // QDialog's focusWidget() gives the child last given focus even if the window is not active, so
  // this holds without a window manager.
  EXPECT_EQ(dialog.focusWidget(), Control<QCheckBox>(&dialog, 170));
}

TEST(ExpandingDialogTest, ItsExtensionCountsOnceExpanded) {
  TScriptedDialogs user;
  TTwoPartDialog dialog(user);
  // The handler must be registered before Run, which is where the dialog is shown to it. It
  // returns the result that the OK click left.
  user.OnDialog("PROFILE_TREE_TO_TREE_DIALOG", [](QDialog& shown) {
    ClickControl(shown, idOptions);
    Control<QCheckBox>(&shown, 171)->setChecked(true);
    ClickControl(shown, idOk);
    return shown.result();
  });
  EXPECT_EQ(user.Run(dialog), QDialog::Accepted);
  EXPECT_TRUE(Control<QCheckBox>(&dialog, 171)->isChecked());
}

}  // namespace
