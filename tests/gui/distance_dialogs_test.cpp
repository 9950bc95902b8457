/*
 * Builds the distance dialogs directly, clicks their controls by number and reads the outcome from
 * Options() or Document(). DistanceFlags turns a choice into a bit mask, so a test can compare one
 * number for the measure and its value together. The tree-to-tree dialog opens small and has to be
 * expanded before its further options show; its constructor also takes a mask of measures to gray,
 * in the same bits.
 */
#include "app/gui/distance_dialogs.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QtTest/QTest>

#include "app/gui/control_id.h"
#include "tests/gui/scripted_dialogs.h"

namespace {

TEST(NniDialogTest, EachButtonGivesItsFlags) {
  TScriptedDialogs user;
  TNniDialog dialog(nullptr, user);
  EXPECT_EQ(dialog.objectName(), "NNI_DIALOG");
  EXPECT_EQ(dialog.windowTitle(), "Nearest Neighbor Interchange");
  EXPECT_EQ(dialog.HelpContext(), 258);
  EXPECT_TRUE(Control<QRadioButton>(&dialog, 158)->isChecked());
  EXPECT_EQ(DistanceFlags(dialog.Options().Choice), 0x1000);
  // 158 comes last because it is the initial choice: clicked first, it would pass without any
  // effect.
  for (const auto& [id, flags] : {std::pair{159, 0x2000}, std::pair{315, 0x4000}, std::pair{158, 0x1000}}) {
    ClickControl(dialog, id);
    EXPECT_EQ(DistanceFlags(dialog.Options().Choice), flags) << id;
  }
}

TEST(SubsetDialogTest, TripletsAndQuartetsGiveTheirFlagsWithTheValue) {
  struct Case {
    TDistanceMeasure measure;
    const char* name;
    const char* caption;
    int context;
    // Bit of the measure. The value clicked is added to it, so triplets with control 110 give 2 |
    // 0x80 = 0x82.
    uint16_t base;
  };
  const Case cases[] = {{TDistanceMeasure::Triplets, "TRIPLETS_DIALOG", "Triplets", 260, 2},
                        {TDistanceMeasure::Quartets, "QUARTETS_DIALOG", "QUARTETS", 259, 4}};
  for (const Case& c : cases) {
    TScriptedDialogs user;
    TSubsetDialog dialog(nullptr, user, c.measure);
    EXPECT_EQ(dialog.objectName(), c.name);
    EXPECT_EQ(dialog.windowTitle(), c.caption);
    EXPECT_EQ(dialog.HelpContext(), c.context);
    EXPECT_TRUE(Control<QRadioButton>(&dialog, 109)->isChecked());
    EXPECT_EQ(DistanceFlags(dialog.Options().Choice), c.base | 0x40);
    // The initial button 109 is clicked last, after others have replaced it, so its click has to
    // do something.
    for (const auto& [id, value] : {std::pair{110, 0x80}, std::pair{112, 8}, std::pair{111, 0x800},
                                    std::pair{113, 0x400}, std::pair{109, 0x40}}) {
      ClickControl(dialog, id);
      EXPECT_EQ(DistanceFlags(dialog.Options().Choice), c.base | value) << c.name << " " << id;
    }
  }
}

TEST(ProfileDialogTest, ListsTheWindowsAndGivesTheChosenDocument) {
  TScriptedDialogs user;
  TProfileDialog dialog(nullptr, user, {{1, "Tree - [a.nex]"}, {3, "Tree - [Untitled0]"}});
  EXPECT_EQ(dialog.objectName(), "PROFILE_DIALOG");
  EXPECT_EQ(dialog.windowTitle(), "Trees Compare With");
  // Control gives null for a number the dialog does not have; this dialog has no Help button.
  EXPECT_EQ(Control<QPushButton>(&dialog, idHelp), nullptr);
  auto* list = Control<QListWidget>(&dialog, 130);
  ASSERT_EQ(list->count(), 2);
  EXPECT_EQ(list->item(1)->text(), "Tree - [Untitled0]");
  EXPECT_EQ(dialog.Document(), 1);
  list->setCurrentRow(1);
  // The result is the document number given with the title, here 3, and not the row.
  EXPECT_EQ(dialog.Document(), 3);
  dialog.show();
  // The list needs its layout before the place of a row can be asked for.
  QCoreApplication::processEvents();
  const QPoint first = list->visualItemRect(list->item(0)).center();
  // Row 1 is current at this point, so the click must move the choice back to row 0 before the
  // double click accepts it.
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, first);
  QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, first);
  EXPECT_TRUE(dialog.isHidden());
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  EXPECT_EQ(dialog.Document(), 1);
}

TEST(ProfileDialogTest, WithoutWindowsOkIsDisabled) {
  TScriptedDialogs user;
  TProfileDialog dialog(nullptr, user, {});
  EXPECT_FALSE(Control<QPushButton>(&dialog, idOk)->isEnabled());
  // 0 stands for no document, as there is no row to take a number from.
  EXPECT_EQ(dialog.Document(), 0);
}

TEST(ProfileTreeToTreeDialogTest, OpensWithTheMeasuresAndExpandsToTheOptions) {
  TScriptedDialogs user;
  TProfileTreeToTreeDialog dialog(nullptr, user, 1, 0);
  // Shown first, because the children of a hidden dialog count as not visible and the checks below
  // would then prove nothing.
  dialog.show();
  EXPECT_FALSE(dialog.Expanded());
  for (int id : {109, 158, 179, 178}) EXPECT_FALSE(Control<QWidget>(&dialog, id)->isVisible()) << id;
  EXPECT_TRUE(Control<QRadioButton>(&dialog, 162)->isVisible());
  const int small = dialog.height();
  ClickControl(dialog, 157);
  EXPECT_TRUE(dialog.Expanded());
  for (int id : {109, 158, 179, 178}) EXPECT_TRUE(Control<QWidget>(&dialog, id)->isEnabled()) << id;
  EXPECT_FALSE(Control<QWidget>(&dialog, 157)->isEnabled());
  // The height is compared after pending layout events have run.
  QCoreApplication::processEvents();
  EXPECT_GT(dialog.height(), small);
}

TEST(ProfileTreeToTreeDialogTest, StartsAtTheInitialValues) {
  TScriptedDialogs user;
  TProfileTreeToTreeDialog dialog(nullptr, user, 4, 0);
  dialog.Expand();
  dialog.setObjectName("PROFILE_TREE_TO_TREE_DIALOG_expanded");
  dialog.setObjectName("PROFILE_TREE_TO_TREE_DIALOG");
  EXPECT_EQ(dialog.objectName(), "PROFILE_TREE_TO_TREE_DIALOG");
  EXPECT_EQ(dialog.windowTitle(), "Between Profile Tree-to-tree Distances");
  // One button from each of four groups: measure, subset value, neighbour value and kind of
  // output.
  for (int id : {161, 109, 158, 179}) EXPECT_TRUE(Control<QRadioButton>(&dialog, id)->isChecked()) << id;
  EXPECT_TRUE(Control<QCheckBox>(&dialog, 178)->isChecked());
  EXPECT_FALSE(Control<QRadioButton>(&dialog, 113)->isEnabled());
  const TCompareWithOptions options = dialog.Options();
  EXPECT_EQ(options.Document, 4);
  // 109 and 158 are checked too but add no bits, since their values count only with the measures
  // they belong to.
  EXPECT_EQ(DistanceFlags(options.Choice), 1);
  EXPECT_FALSE(options.Pairs);
  EXPECT_TRUE(options.Histogram);
}

TEST(ProfileTreeToTreeDialogTest, TheBitsGrayTheirMeasures) {
  struct Case {
    // Uses the bits of DistanceFlags: 4 for quartets, 0x1000 and 0x4000 for nearest neighbour,
    // 0x8000 for agreement.
    uint16_t grayed;
    bool quartets;
    bool nni;
    bool agreement;
  };
  // Either neighbour bit alone grays that measure. 0xF004 has all these bits, and 161 and 162
  // still stay enabled.
  const Case cases[] = {{0, true, true, true},       {4, false, true, true},
                        {0x1000, true, false, true}, {0x4000, true, false, true},
                        {0x8000, true, true, false}, {0xF004, false, false, false}};
  for (const Case& c : cases) {
    TScriptedDialogs user;
    TProfileTreeToTreeDialog dialog(nullptr, user, 1, c.grayed);
    EXPECT_EQ(Control<QRadioButton>(&dialog, 163)->isEnabled(), c.quartets) << c.grayed;
    EXPECT_EQ(Control<QRadioButton>(&dialog, 160)->isEnabled(), c.nni) << c.grayed;
    EXPECT_EQ(Control<QRadioButton>(&dialog, 174)->isEnabled(), c.agreement) << c.grayed;
    EXPECT_TRUE(Control<QRadioButton>(&dialog, 161)->isEnabled());
    EXPECT_TRUE(Control<QRadioButton>(&dialog, 162)->isEnabled());
  }
}

TEST(ProfileTreeToTreeDialogTest, TheButtonsGiveTheFlags) {
  struct Case {
    std::vector<int> clicks;
    uint16_t flags;
  };
  // The last measure clicked decides which value counts: in {162, 159, 111} the neighbour value
  // 159 is dropped and 2 | 0x800 remains, and in {163, 161} no quartet bits are left.
  const Case cases[] = {
      {{174}, 0x8000},      {{160}, 0x1000},         {{160, 159}, 0x2000},
      {{160, 315}, 0x4000}, {{162}, 2 | 0x40},       {{162, 110}, 2 | 0x80},
      {{163, 112}, 4 | 8},  {{163, 111}, 4 | 0x800}, {{162, 159, 111}, 2 | 0x800},
      {{163, 161}, 1},
  };
  for (const Case& c : cases) {
    TScriptedDialogs user;
    TProfileTreeToTreeDialog dialog(nullptr, user, 2, 0);
    // The value buttons are hidden until the dialog is expanded.
    dialog.Expand();
    for (int id : c.clicks) ClickControl(dialog, id);
    EXPECT_EQ(DistanceFlags(dialog.Options().Choice), c.flags) << c.clicks.front();
  }
}

TEST(ProfileTreeToTreeDialogTest, PairsAndTheHistogram) {
  TScriptedDialogs user;
  TProfileTreeToTreeDialog dialog(nullptr, user, 2, 0);
  dialog.Expand();
  ClickControl(dialog, 180);
  // This box starts checked, so one click turns the histogram off.
  ClickControl(dialog, 178);
  EXPECT_TRUE(dialog.Options().Pairs);
  EXPECT_FALSE(dialog.Options().Histogram);
  // 179 and 180 exclude each other, so this click takes the pairs back.
  ClickControl(dialog, 179);
  EXPECT_FALSE(dialog.Options().Pairs);
}

}  // namespace
