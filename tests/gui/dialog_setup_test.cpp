// The dialogs set up from a document the program has opened, as a tree window sets them up.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QRadioButton>

#include "app/commands/file_commands.h"
#include "app/commands/profile_commands.h"
#include "app/commands/session.h"
#include "app/gui/control_id.h"
#include "app/gui/distance_dialogs.h"
#include "app/gui/leaf_dialogs.h"
#include "app/gui/mapping_dialogs.h"
#include "app/gui/trees_dialogs.h"
#include "output/display_buffer.h"
#include "output/error_info.h"
#include "profile/profile.h"
#include "tests/gui/scripted_dialogs.h"

namespace {

// Gives each test its own session and a scripted user that records messages. Tests change the
// session by commands and then build a new dialog, instead of looking again at the one built
// before.
class DialogSetupTest : public ::testing::Test {
 protected:
  // Opens examples/`name` as the active document.
  TProfile& Open(const char* name) {
    DisplayBuffer().Init("TREVISK");
    const TCommandResult result = OpenFile(session_, {std::string(TREVISK_EXAMPLES) + "/" + name, false});
    EXPECT_TRUE(result.Ok()) << result.Message;
    // Clears whatever opening left in the global error info before the test runs its own commands.
    ResetErrorInfo();
    // The profile belongs to the session, so later selecting or pruning through session_ shows in
    // this reference.
    return *session_.CurrentProfile();
  }

  TSession session_;
  TScriptedDialogs user_;
};

// primates.nex: five trees of six leaves; the last, star_apes, is not fully resolved.
TEST_F(DialogSetupTest, TreesDialogsFollowTheProfile) {
  TProfile& profile = Open("primates.nex");
  ASSERT_EQ(profile.TreeCount(), 5);
  EXPECT_FALSE(profile.HasAll(pfFullyResolved));

  auto order = OrderDialog(nullptr, user_, profile);
  EXPECT_TRUE(Control<QRadioButton>(order.get(), 102)->isChecked());
  // The star tree is still among the active trees, and one unresolved tree is enough to disable
  // this choice.
  EXPECT_FALSE(Control<QRadioButton>(order.get(), 313)->isEnabled());

  auto show = ShowTreesDialog(nullptr, user_, profile);
  EXPECT_EQ(Control<QLineEdit>(show.get(), 168)->text(), "5");

  auto compare = CompareTreeWithDialog(nullptr, user_, profile);
  EXPECT_EQ(Control<QLineEdit>(compare.get(), 175)->text(), "2");
  EXPECT_FALSE(Control<QCheckBox>(compare.get(), 160)->isEnabled());

  auto select = SelectTreesDialog(nullptr, user_, profile);
  EXPECT_TRUE(Control<QRadioButton>(select.get(), 169)->isChecked());
  // Trees 2 to 4 leave out the fifth, the star tree; the checks on resolved trees further down
  // depend on this step.
  ASSERT_TRUE(SelectActiveTrees(session_, {false, "2-4"}).Ok());
  auto some = SelectTreesDialog(nullptr, user_, profile);
  EXPECT_TRUE(Control<QRadioButton>(some.get(), 170)->isChecked());
  // Trimmed, so blanks around the list in the field do not matter.
  EXPECT_EQ(Control<QLineEdit>(some.get(), 167)->text().trimmed(), "2-4");
  EXPECT_TRUE(user_.messages.empty());

  // Without the star tree the trees are resolved: LLR and the last two measures are offered.
  auto order2 = OrderDialog(nullptr, user_, profile);
  EXPECT_TRUE(Control<QRadioButton>(order2.get(), 313)->isEnabled());
  auto compare2 = CompareTreeWithDialog(nullptr, user_, profile);
  EXPECT_TRUE(Control<QCheckBox>(compare2.get(), 174)->isEnabled());

  auto notes = AddCommentsDialog(nullptr, user_, profile);
  // The dialog opens with the profile's existing notes, so accepting it unchanged would keep them.
  EXPECT_EQ(Control<QPlainTextEdit>(notes.get(), 317)->toPlainText().toStdString(), profile.Notes);
}

TEST_F(DialogSetupTest, LeafDialogsListTheProfilesLeaves) {
  TProfile& profile = Open("primates.nex");
  auto outgroup = OutgroupDialog(nullptr, user_, profile);
  EXPECT_EQ(Control<QListWidget>(outgroup.get(), 124)->count(), 6);
  ASSERT_TRUE(ChooseOutgroupLeaves(session_, {{"Macaca mulatta"}}).Ok());
  auto again = OutgroupDialog(nullptr, user_, profile);
  ASSERT_EQ(Control<QListWidget>(again.get(), 125)->count(), 1);
  EXPECT_EQ(Control<QListWidget>(again.get(), 125)->item(0)->text(), "Macaca mulatta");
  // Nothing was clicked: the options start from the outgroup already stored, not from an empty
  // list.
  EXPECT_EQ(again->Options().Labels, (std::vector<std::string>{"Macaca mulatta"}));

  ASSERT_TRUE(PruneLeaves(session_, {{"Pongo"}}).Ok());
  auto prune = DeleteRestoreDialog(nullptr, user_, profile);
  // One of the six leaves is pruned, so five are listed here, and the pruned one is what the
  // options name.
  EXPECT_EQ(Control<QListWidget>(prune.get(), 124)->count(), 5);
  EXPECT_EQ(prune->Options().Labels, (std::vector<std::string>{"Pongo"}));
}

TEST_F(DialogSetupTest, MappingDialogsFollowTheDocument) {
  Open("gophers.nex");
  const TTreeFile& document = *session_.ActiveDocument();
  // The checks at the end compare with LastProfile > 1; with 2 blocks they expect true.
  EXPECT_EQ(document.LastProfile, 2);  // two DISTRIBUTION blocks
  ASSERT_TRUE(ChooseMapOptions(session_, {false, true}).Ok());
  auto options = MapOptionsDialog(nullptr, user_, document);
  EXPECT_TRUE(Control<QRadioButton>(options.get(), 323)->isChecked());
  EXPECT_TRUE(Control<QCheckBox>(options.get(), 330)->isChecked());
  auto search = HeuristicDialog(nullptr, user_, document);
  EXPECT_EQ(Control<QRadioButton>(search.get(), 327)->isEnabled(), document.LastProfile > 1);
  // With more than one block it must be asked which are meant, so this has to agree with the
  // choice enabled in the dialog.
  EXPECT_EQ(AsksWhichBlocks(document), document.LastProfile > 1);
}

TEST_F(DialogSetupTest, TheProfileMeasuresAreGrayedForTheOtherDocument) {
  // The order matters: primates.nex, opened last, is the active document, and document 1 in the
  // dialog below is the gophers file.
  Open("gophers.nex");
  Open("primates.nex");
  // The gophers and the apes share no labels, and the star tree is not resolved.
  auto dialog = ProfileTreeToTreeDialog(nullptr, user_, session_, 1);
  // These are the quartets, nearest neighbour and agreement choices, the three that can be grayed.
  EXPECT_FALSE(Control<QRadioButton>(dialog.get(), 163)->isEnabled());
  EXPECT_FALSE(Control<QRadioButton>(dialog.get(), 160)->isEnabled());
  EXPECT_FALSE(Control<QRadioButton>(dialog.get(), 174)->isEnabled());
  EXPECT_EQ(dialog->Options().Document, 1);
}

}  // namespace
