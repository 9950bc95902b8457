/*
 * Tests the two dialogs that move leaves between a left and a right list, one for the outgroup and
 * one for pruning. Each is built from a pair of label lists, and Options() gives back the labels
 * that are in the right list at that moment. The left list may not shrink below a minimum, 2 for
 * the outgroup and 3 for pruning.
 */
#include "app/gui/leaf_dialogs.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QListWidget>
#include <QPushButton>

#include "app/gui/control_id.h"
#include "tests/gui/scripted_dialogs.h"

namespace {

// Selects `label` in list `id` and presses `button`.
void Move(QWidget& dialog, int id, const QString& label, int button) {
  // The button acts on the list's current item, so the item is set before the click. A missing or
  // repeated label fails the assertion, which leaves this helper but not the calling test.
  auto* list = Control<QListWidget>(&dialog, id);
  const QList<QListWidgetItem*> found = list->findItems(label, Qt::MatchExactly);
  ASSERT_EQ(found.size(), 1) << label.toStdString();
  list->setCurrentItem(found[0]);
  ClickControl(dialog, button);
}

TEST(OutgroupDialogTest, ShowsTheListsAndGivesTheOutgroup) {
  TScriptedDialogs user;
  TOutgroupDialog dialog(nullptr, user, {{"Homo", "Pan", "Gorilla", "Pongo"}, {"Hylobates"}});
  EXPECT_EQ(dialog.objectName(), "OUTGROUP_DIALOG");
  EXPECT_EQ(dialog.windowTitle(), "Trees Define Outgroup");
  EXPECT_EQ(dialog.HelpContext(), 297);
  EXPECT_EQ(dialog.Minimum(), 2);
  EXPECT_EQ(Control<QLabel>(&dialog, 126)->text(), " I&ngroup leaves:");
  EXPECT_EQ(Control<QLabel>(&dialog, 127)->text(), " O&utgroup leaves:");
  EXPECT_EQ(Control<QPushButton>(&dialog, 129)->text(), "&Outgroup>>");
  EXPECT_EQ(Control<QPushButton>(&dialog, 128)->text(), "<<&Ingroup");
  EXPECT_EQ(dialog.Options().Labels, (std::vector<std::string>{"Hylobates"}));
  // The ingroup goes from four leaves to three, still above the minimum of 2, so the move is
  // allowed; Hylobates then goes back and Pongo is left alone in the outgroup.
  Move(dialog, 124, "Pongo", 129);
  Move(dialog, 125, "Hylobates", 128);
  EXPECT_EQ(dialog.Options().Labels, (std::vector<std::string>{"Pongo"}));
}

TEST(OutgroupDialogTest, TwoLeavesStayInTheIngroup) {
  TScriptedDialogs user;
  TOutgroupDialog dialog(nullptr, user, {{"a", "b", "c"}, {}});
  dialog.show();
  // Three leaves less one is the minimum of 2, so the button that moves to the outgroup must now
  // be disabled.
  Move(dialog, 124, "c", 129);
  EXPECT_FALSE(Control<QPushButton>(&dialog, 129)->isEnabled());
  EXPECT_EQ(dialog.Options().Labels, (std::vector<std::string>{"c"}));
}

TEST(DeleteRestoreDialogTest, ShowsTheListsAndGivesThePrunedLeaves) {
  TScriptedDialogs user;
  TDeleteRestoreDialog dialog(nullptr, user, {{"a", "b", "c", "d", "e"}, {}});
  EXPECT_EQ(dialog.objectName(), "DELETE_RESTORE_DIALOG");
  EXPECT_EQ(dialog.windowTitle(), "Trees Prune/Regraft Leaves");
  EXPECT_EQ(dialog.HelpContext(), 296);
  EXPECT_EQ(dialog.Minimum(), 3);
  EXPECT_EQ(Control<QLabel>(&dialog, 126)->text(), " &Unpruned leaves:");
  EXPECT_EQ(Control<QLabel>(&dialog, 127)->text(), " Pruned &leaves:");
  EXPECT_EQ(Control<QPushButton>(&dialog, 129)->text(), ">>&Prune>>");
  EXPECT_EQ(Control<QPushButton>(&dialog, 128)->text(), "<<&Regraft<<");
  EXPECT_TRUE(dialog.Options().Labels.empty());
  dialog.show();
  // With five leaves and a minimum of 3 just two can be pruned; the second move uses up that
  // allowance.
  Move(dialog, 124, "b", 129);
  Move(dialog, 124, "e", 129);
  EXPECT_FALSE(Control<QPushButton>(&dialog, 129)->isEnabled());
  EXPECT_EQ(dialog.Options().Labels, (std::vector<std::string>{"b", "e"}));
}

}  // namespace
