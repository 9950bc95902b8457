/*
 * Checks that the print dialogs open with the values they are given and hand back what the user
 * picks. Each dialog is built directly with a scripted user and is not run modally, so the tests
 * read and click its controls by number and take the result from accessors such as Choice(). The
 * grid chooser is tried first on its own, where its signal shows when the choice changes, and then
 * inside the layout dialog.
 */
#include "app/gui/print_dialogs.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QLabel>
#include <QListWidget>
#include <QSignalSpy>
#include <QtTest/QTest>

#include "app/gui/control_id.h"
#include "draw/tree_layout.h"
#include "tests/gui/scripted_dialogs.h"

namespace {

// The id must name a button of this dialog, because the pointer is used at once. Radio buttons and
// check boxes both qualify.
bool Checked(const QWidget& dialog, int id) { return Control<QAbstractButton>(&dialog, id)->isChecked(); }
QString Text(const QWidget& dialog, int id) { return Control<QLabel>(&dialog, id)->text(); }

TEST(GridChooserTest, AClickOrADragChoosesTheGridUpToTheCell) {
  TGridChooser grid(nullptr, 10, 10);
  QSignalSpy chosen(&grid, &TGridChooser::gridChosen);
  // Cells are counted from 1 with the column first, so the centre of cell (3, 2) has to give 3
  // columns and 2 rows.
  QTest::mouseClick(&grid, Qt::LeftButton, {}, grid.CellCentre(3, 2));
  ASSERT_EQ(chosen.count(), 1);
  EXPECT_EQ(chosen[0][0].toInt(), 3);
  EXPECT_EQ(chosen[0][1].toInt(), 2);
  // The same cell again changes nothing.
  QTest::mouseClick(&grid, Qt::LeftButton, {}, grid.CellCentre(3, 2));
  EXPECT_EQ(chosen.count(), 1);
  // Far past the last cell: the largest grid.
  QTest::mouseClick(&grid, Qt::LeftButton, {}, QPoint(1000, 1000));
  EXPECT_EQ(grid.Columns(), 10);
  EXPECT_EQ(grid.Rows(), 10);
}

TEST(LayoutDialogTest, ShowsTheGridAndItsProductAsTheyAreChosen) {
  TScriptedDialogs user;
  TLayoutDialog dialog(nullptr, user, {4, 3, false});
  EXPECT_EQ(dialog.objectName(), "LAYOUT_DIALOG");
  EXPECT_EQ(dialog.windowTitle(), "Layout");
  EXPECT_EQ(Text(dialog, 191), "4");
  EXPECT_EQ(Text(dialog, 192), "3");
  EXPECT_EQ(Text(dialog, 182), "12");
  EXPECT_FALSE(Checked(dialog, 359));
  auto* grid = Control<TGridChooser>(&dialog, 320);
  // Label 182 follows the click at once, without OK: 4 x 3 = 12 before it, 5 x 6 = 30 after.
  QTest::mouseClick(grid, Qt::LeftButton, {}, grid->CellCentre(5, 6));
  EXPECT_EQ(Text(dialog, 182), "30");
  const TLayoutChoice choice = dialog.Choice();
  EXPECT_EQ(choice.Columns, 5);
  EXPECT_EQ(choice.Rows, 6);
  EXPECT_FALSE(choice.ShowNumbers);
}

TEST(TreeStyleDialogTest, PreselectsTheStyleAndLineWidth) {
  struct Case {
    int style;
    int width;
    int styleId;
    int widthId;
  };
  for (const Case& c :
       {Case{dsRectangular, 1, 187, 188}, Case{dsSlanted, 2, 186, 189}, Case{dsSlanted, 3, 186, 190}}) {
    TScriptedDialogs user;
    TTreeStyleDialog dialog(nullptr, user, c.style, c.width);
    EXPECT_EQ(dialog.windowTitle(), "Tree Style");
    EXPECT_TRUE(Checked(dialog, c.styleId)) << c.styleId;
    EXPECT_TRUE(Checked(dialog, c.widthId)) << c.widthId;
    EXPECT_EQ(dialog.Style(), c.style);
    EXPECT_EQ(dialog.LineWidth(), c.width);
  }
}

TEST(FontDialogTest, OffersTheFacesAndTheEightSizes) {
  TScriptedDialogs user;
  TFontDialog dialog(nullptr, user, {"Beta", 14, true, false}, {"Alpha", "Beta", "Gamma"});
  EXPECT_EQ(dialog.objectName(), "FONT_DIALOG");
  EXPECT_EQ(dialog.windowTitle(), "Fonts");
  auto* faces = Control<QListWidget>(&dialog, 183);
  auto* sizes = Control<QListWidget>(&dialog, 184);
  EXPECT_EQ(faces->currentItem()->text(), "Beta");
  QStringList texts;
  for (int i = 0; i < sizes->count(); ++i) texts.append(sizes->item(i)->text());
  // One-digit sizes carry a leading space, so a lookup by text has to use " 6" and not "6".
  EXPECT_EQ(texts, QStringList({" 6", " 8", "10", "12", "14", "16", "18", "24"}));
  EXPECT_EQ(sizes->currentItem()->text(), "14");
  EXPECT_TRUE(Checked(dialog, 194));
  EXPECT_FALSE(Checked(dialog, 193));
  // A face not offered: the first one.
  TFontDialog other(nullptr, user, {"Omega", 6, false, false}, {"Alpha", "Beta"});
  EXPECT_EQ(other.Choice().Face, "Alpha");
  EXPECT_EQ(other.Choice().Size, 6);
}

TEST(EdgeThicknessDialogTest, PreselectsTheThicknessAndGivesTheChoice) {
  struct Case {
    int thickness;
    int id;
  };
  // Button 190 means a thickness of 5 here, while in the tree style dialog the same number means a
  // line width of 3.
  for (const Case& c : {Case{1, 188}, Case{2, 189}, Case{5, 190}}) {
    TScriptedDialogs user;
    TEdgeThicknessDialog dialog(nullptr, user, c.thickness);
    EXPECT_EQ(dialog.objectName(), "EDGE_THICKNESS_DIALOG");
    EXPECT_TRUE(Checked(dialog, c.id));
    EXPECT_EQ(dialog.Thickness(), c.thickness);
  }
}

}  // namespace
