/*
 * Tests the dialogs that set the options for mapping trees and for the heuristic search. Each test
 * builds a dialog, checks which buttons are on at the start, clicks others by control number and
 * reads the choice back through Options(). No dialog is run or accepted, so Options() has to
 * reflect the buttons as they stand at the time of the call.
 */
#include "app/gui/mapping_dialogs.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QPushButton>
#include <QRadioButton>

#include "app/gui/control_id.h"
#include "tests/gui/scripted_dialogs.h"

namespace {

TEST(MapOptionsDialogTest, ShowsAndGivesTheDocumentsOptions) {
  // All four combinations are tried, because the two mixed ones would show if the two constructor
  // arguments were swapped.
  for (bool missing : {true, false}) {
    for (bool widespread : {true, false}) {
      TScriptedDialogs user;
      TMapOptionsDialog dialog(nullptr, user, missing, widespread);
      EXPECT_EQ(dialog.objectName(), "MAP_OPTIONS_DIALOG");
      EXPECT_EQ(dialog.windowTitle(), "Map Trees Options");
      EXPECT_EQ(dialog.HelpContext(), 319);
      EXPECT_EQ(Control<QRadioButton>(&dialog, 322)->isChecked(), missing);
      EXPECT_EQ(Control<QRadioButton>(&dialog, 323)->isChecked(), !missing);
      EXPECT_EQ(Control<QCheckBox>(&dialog, 330)->isChecked(), widespread);
      EXPECT_EQ(dialog.Options().AbsenceIsMissing, missing);
      EXPECT_EQ(dialog.Options().MapWidespread, widespread);
      // The radio button that is off gets the click, since clicking the checked one would change
      // nothing. The check box simply toggles, so both options end up reversed.
      ClickControl(dialog, missing ? 323 : 322);
      ClickControl(dialog, 330);
      EXPECT_EQ(dialog.Options().AbsenceIsMissing, !missing);
      EXPECT_EQ(dialog.Options().MapWidespread, !widespread);
    }
  }
}

TEST(MapOntoDialogTest, AllBlocksOrTheCurrentOne) {
  TScriptedDialogs user;
  TMapOntoDialog dialog(nullptr, user);
  EXPECT_EQ(dialog.objectName(), "MAP_ONTO_DIALOG");
  EXPECT_EQ(dialog.windowTitle(), "Map Onto All Trees");
  // Control gives null for a control the dialog does not have; this one has no Help button.
  EXPECT_EQ(Control<QPushButton>(&dialog, idHelp), nullptr);
  EXPECT_TRUE(dialog.Options().AllBlocks);
  ClickControl(dialog, 328);
  EXPECT_FALSE(dialog.Options().AllBlocks);
  ClickControl(dialog, 327);
  EXPECT_TRUE(dialog.Options().AllBlocks);
}

TEST(HeuristicDialogTest, StartsWithNniLeavesAddedAndAllBlocks) {
  TScriptedDialogs user;
  THeuristicDialog dialog(nullptr, user, true);
  EXPECT_EQ(dialog.objectName(), "HEURISTIC_DIALOG");
  EXPECT_EQ(dialog.windowTitle(), "Heuristic Search Options ");
  EXPECT_EQ(dialog.HelpContext(), 318);
  // These three are the starting choices of three separate groups: 138 is Nni swapping, 325 the
  // leaves added criterion and 327 all blocks.
  for (int id : {138, 325, 327}) EXPECT_TRUE(Control<QRadioButton>(&dialog, id)->isChecked()) << id;
  const TSearchOptions options = dialog.Options();
  EXPECT_EQ(options.Swapping, TSwapping::Nni);
  EXPECT_EQ(options.Criterion, TSearchCriterion::LeavesAdded);
  EXPECT_TRUE(options.AllBlocks);
}

TEST(HeuristicDialogTest, TheButtonsGiveTheOptions) {
  struct Case {
    int swap_id;
    int criterion_id;
    int blocks_id;
    TSwapping swapping;
    TSearchCriterion criterion;
    bool all_blocks;
  };
  // Between them the cases press each swapping and each criterion button. The third one clicks 138
  // and 325, which are already on, and they must stay on.
  const Case cases[] = {{139, 326, 328, TSwapping::Spr, TSearchCriterion::Losses, false},
                        {140, 324, 327, TSwapping::None, TSearchCriterion::Duplications, true},
                        {138, 325, 328, TSwapping::Nni, TSearchCriterion::LeavesAdded, false}};
  for (const Case& c : cases) {
    TScriptedDialogs user;
    THeuristicDialog dialog(nullptr, user, true);
    // One button from each group is clicked, and Options() is read after all three clicks. If two
    // groups were joined, a later click would switch off an earlier choice and the case would
    // fail.
    for (int id : {c.swap_id, c.criterion_id, c.blocks_id}) ClickControl(dialog, id);
    const TSearchOptions options = dialog.Options();
    EXPECT_EQ(options.Swapping, c.swapping);
    EXPECT_EQ(options.Criterion, c.criterion);
    EXPECT_EQ(options.AllBlocks, c.all_blocks);
  }
}

TEST(HeuristicDialogTest, TheIncludeButtonsAreGrayedWithOneBlock) {
  TScriptedDialogs user;
  // The last argument is false here, for a document with one block. The dialog then reports
  // AllBlocks as false although nothing was clicked, while the swapping buttons remain usable.
  THeuristicDialog dialog(nullptr, user, false);
  EXPECT_FALSE(Control<QRadioButton>(&dialog, 327)->isEnabled());
  EXPECT_FALSE(Control<QRadioButton>(&dialog, 328)->isEnabled());
  EXPECT_TRUE(Control<QRadioButton>(&dialog, 138)->isEnabled());
  EXPECT_FALSE(dialog.Options().AllBlocks);
}

}  // namespace
