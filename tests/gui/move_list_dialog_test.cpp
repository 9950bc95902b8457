/*
 * Tests the general dialog with two lists and a button for each direction. The left side can give
 * a label while it has more than the minimum, and the right side while it is not empty; list,
 * label and button of a side are enabled and disabled together. The tests move labels by button,
 * by double click and by a direct call, then read both lists back with Left() and Right().
 */
#include "app/gui/move_list_dialog.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QtTest/QTest>

#include "app/gui/control_id.h"
#include "tests/gui/scripted_dialogs.h"

namespace {

// The order is left label, right label, button to the right, button to the left. The tests reuse
// these texts whatever the dialog's name, since the dialog just displays them.
const TMoveListTexts kTexts{" I&ngroup leaves:", " O&utgroup leaves:", "&Outgroup>>", "<<&Ingroup"};

// Whether each side's list, label and button are enabled, all three alike.
std::pair<bool, bool> Sides(const QDialog& dialog) {
  const bool left = Control<QListWidget>(&dialog, idLeftList)->isEnabled();
  const bool right = Control<QListWidget>(&dialog, idRightList)->isEnabled();
  // The label and button are compared with the list, so the returned pair can stand for all three
  // controls of each side.
  EXPECT_EQ(Control<QLabel>(&dialog, idLeftLabel)->isEnabled(), left);
  EXPECT_EQ(Control<QPushButton>(&dialog, idMoveRight)->isEnabled(), left);
  EXPECT_EQ(Control<QLabel>(&dialog, idRightLabel)->isEnabled(), right);
  EXPECT_EQ(Control<QPushButton>(&dialog, idMoveLeft)->isEnabled(), right);
  return {left, right};
}

void Select(QDialog& dialog, int list, const QString& label) {
  auto* widget = Control<QListWidget>(&dialog, list);
  const auto found = widget->findItems(label, Qt::MatchExactly);
  ASSERT_EQ(found.size(), 1);
  // Making the item current also selects it, which is what the move buttons need. If the label was
  // not found exactly once, the assertion has already left this helper and the caller goes on
  // without a new selection.
  widget->setCurrentItem(found[0]);
}

TEST(MoveListDialogTest, TheSidesAreEnabledByWhatTheirListsCanGive) {
  struct Case {
    QStringList left, right;
    int minimum;
    bool leftEnabled, rightEnabled;
  };
  // With A, B, C and a minimum of 2 the left side has one to spare, since 3 > 2. With A, B it has
  // none, and only C can move back. A alone is already below the minimum and the right list is
  // empty, so both sides are off.
  for (const Case& c : {Case{{"A", "B", "C"}, {}, 2, true, false}, Case{{"A", "B"}, {"C"}, 2, false, true},
                        Case{{"A", "B", "C"}, {"D"}, 3, false, true},
                        Case{{"A", "B", "C", "D"}, {}, 3, true, false}, Case{{"A"}, {}, 2, false, false}}) {
    TScriptedDialogs user;
    TMoveListDialog dialog(nullptr, user, "OUTGROUP_DIALOG", "Trees Define Outgroup", 297, kTexts, c.left,
                           c.right, c.minimum);
    EXPECT_EQ(Sides(dialog), std::pair(c.leftEnabled, c.rightEnabled)) << c.left.join(",").toStdString();
  }
}

TEST(MoveListDialogTest, MovingRightStopsAtTheMinimumAndMovingLeftReopens) {
  TScriptedDialogs user;
  TMoveListDialog dialog(nullptr, user, "DELETE_RESTORE_DIALOG", "Trees Prune/Regraft Leaves", 296, kTexts,
                         {"A", "B", "C", "D", "E"}, {}, 3);
  dialog.show();
  EXPECT_EQ(dialog.objectName(), "DELETE_RESTORE_DIALOG");
  EXPECT_EQ(Control<QLabel>(&dialog, idLeftLabel)->text(), kTexts.LeftLabel);
  EXPECT_EQ(Control<QPushButton>(&dialog, idMoveRight)->text(), kTexts.MoveRight);

  // Five labels with a minimum of 3: after this move four are left, so both directions stay open.
  Select(dialog, idLeftList, "B");
  ClickControl(dialog, idMoveRight);
  EXPECT_EQ(dialog.Left(), (QStringList{"A", "C", "D", "E"}));
  EXPECT_EQ(dialog.Right(), QStringList{"B"});
  EXPECT_EQ(Sides(dialog), std::pair(true, true));

  Select(dialog, idLeftList, "E");
  ClickControl(dialog, idMoveRight);
  EXPECT_EQ(dialog.Right(), (QStringList{"B", "E"}));
  EXPECT_EQ(Sides(dialog), std::pair(false, true)) << "3 left: the minimum";
  // A click on the disabled button would never arrive, so the method is called directly. The left
  // list must keep its three labels even then.
  dialog.MoveRight();
  EXPECT_EQ(dialog.Left().size(), 3);

  Select(dialog, idRightList, "B");
  ClickControl(dialog, idMoveLeft);
  // A label that comes back is added at the end and does not return to its old place between A and
  // C.
  EXPECT_EQ(dialog.Left(), (QStringList{"A", "C", "D", "B"}));
  EXPECT_EQ(Sides(dialog), std::pair(true, true));
  Select(dialog, idRightList, "E");
  ClickControl(dialog, idMoveLeft);
  EXPECT_EQ(dialog.Right(), QStringList{});
  EXPECT_EQ(Sides(dialog), std::pair(true, false));
}

TEST(MoveListDialogTest, NothingMovesWithoutASelection) {
  TScriptedDialogs user;
  TMoveListDialog dialog(nullptr, user, "OUTGROUP_DIALOG", "Trees Define Outgroup", 297, kTexts,
                         {"A", "B", "C"}, {}, 2);
  dialog.show();
  // Three labels against a minimum of 2 leave the button enabled, so the click does get through
  // and it is the missing selection that stops the move.
  ClickControl(dialog, idMoveRight);
  EXPECT_EQ(dialog.Left().size(), 3);
  EXPECT_TRUE(dialog.Right().isEmpty());
}

TEST(MoveListDialogTest, ADoubleClickMovesTheLabel) {
  TScriptedDialogs user;
  TMoveListDialog dialog(nullptr, user, "OUTGROUP_DIALOG", "Trees Define Outgroup", 297, kTexts,
                         {"Homo", "Pan", "Gorilla"}, {"Pongo"}, 2);
  dialog.resize(400, 300);
  dialog.show();
  // The order matters: moving Pan takes the left list down to its minimum of 2, and Pongo then
  // brings it back to three as the last entry.
  for (const auto& [from, label] : {std::pair{idLeftList, "Pan"}, std::pair{idRightList, "Pongo"}}) {
    auto* list = Control<QListWidget>(&dialog, from);
    QListWidgetItem* item = list->findItems(label, Qt::MatchExactly).value(0);
    // On an empty search result value(0) gives null instead of reading past the end, and the test
    // stops here.
    ASSERT_NE(item, nullptr);
    const QPoint at = list->visualItemRect(item).center();
    // The item's rectangle is in viewport coordinates, so the mouse events go to the viewport and
    // not to the list itself. The first click makes the item current before the double click lands
    // on the same spot.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
  }
  EXPECT_EQ(dialog.Left(), (QStringList{"Homo", "Gorilla", "Pongo"}));
  EXPECT_EQ(dialog.Right(), QStringList{"Pan"});
}

TEST(MoveListDialogTest, OkGivesTheListsBack) {
  TScriptedDialogs user;
  TMoveListDialog dialog(nullptr, user, "OUTGROUP_DIALOG", "Trees Define Outgroup", 297, kTexts,
                         {"A", "B", "C"}, {}, 2);
  // The handler plays the user while Run shows the dialog. It is found by the dialog's object
  // name, and the result it returns is what Run gives back.
  user.OnDialog("OUTGROUP_DIALOG", [](QDialog& shown) {
    Select(shown, idLeftList, "A");
    ClickControl(shown, idMoveRight);
    ClickControl(shown, idOk);
    return shown.result();
  });
  EXPECT_EQ(user.Run(dialog), QDialog::Accepted);
  // The lists are read after the dialog has been accepted; closing it does not empty them.
  EXPECT_EQ(dialog.Left(), (QStringList{"B", "C"}));
  EXPECT_EQ(dialog.Right(), QStringList{"A"});
}

}  // namespace
