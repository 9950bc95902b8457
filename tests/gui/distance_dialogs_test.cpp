#include "app/gui/distance_dialogs.h"

#include <gtest/gtest.h>

#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QtTest/QTest>

#include "app/gui/control_id.h"
#include "tests/gui/dialog_shots.h"
#include "tests/gui/scripted_dialogs.h"

namespace {

TEST(NniDialogTest, EachButtonGivesItsFlags) {
  TScriptedDialogs user;
  TNniDialog dialog(nullptr, user);
  SaveShot(dialog);
  EXPECT_EQ(dialog.objectName(), "NNI_DIALOG");
  EXPECT_EQ(dialog.windowTitle(), "Nearest Neighbor Interchange");
  EXPECT_EQ(dialog.HelpContext(), 258);
  EXPECT_TRUE(Control<QRadioButton>(&dialog, 158)->isChecked());
  EXPECT_EQ(DistanceFlags(dialog.Options().Choice), 0x1000);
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
    uint16_t base;
  };
  const Case cases[] = {{TDistanceMeasure::Triplets, "TRIPLETS_DIALOG", "Triplets", 260, 2},
                        {TDistanceMeasure::Quartets, "QUARTETS_DIALOG", "QUARTETS", 259, 4}};
  for (const Case& c : cases) {
    TScriptedDialogs user;
    TSubsetDialog dialog(nullptr, user, c.measure);
    SaveShot(dialog);
    EXPECT_EQ(dialog.objectName(), c.name);
    EXPECT_EQ(dialog.windowTitle(), c.caption);
    EXPECT_EQ(dialog.HelpContext(), c.context);
    EXPECT_TRUE(Control<QRadioButton>(&dialog, 109)->isChecked());
    EXPECT_EQ(DistanceFlags(dialog.Options().Choice), c.base | 0x40);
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
  SaveShot(dialog);
  EXPECT_EQ(dialog.objectName(), "PROFILE_DIALOG");
  EXPECT_EQ(dialog.windowTitle(), "Trees Compare With");
  EXPECT_EQ(Control<QPushButton>(&dialog, idHelp), nullptr);
  auto* list = Control<QListWidget>(&dialog, 130);
  ASSERT_EQ(list->count(), 2);
  EXPECT_EQ(list->item(1)->text(), "Tree - [Untitled0]");
  EXPECT_EQ(dialog.Document(), 1);
  list->setCurrentRow(1);
  EXPECT_EQ(dialog.Document(), 3);
  dialog.show();
  QCoreApplication::processEvents();
  const QPoint first = list->visualItemRect(list->item(0)).center();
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
  EXPECT_EQ(dialog.Document(), 0);
}

}  // namespace
