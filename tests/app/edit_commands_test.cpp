/*
 * Puts an edited tree back into the current profile and checks what follows for the stored trees,
 * the profile's flags, its outgroup and the saved file. Most tests first take the state of the
 * stored tree with StoredTreeState, then pass an edited tree and that state to KeepEditedTree,
 * which updates the state in place. Both trees of the small file are binary and have {a,b,c}
 * opposite {d,e,f}, so one edit is enough to break either property.
 */
#include "app/commands/edit_commands.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "app/commands/file_commands.h"
#include "app/commands/profile_commands.h"
#include "app/commands/session.h"
#include "core/tree_storage.h"
#include "files/tree_file.h"
#include "profile/profile.h"
#include "tests/app/command_fixture.h"
#include "tests/app/example_folder.h"
#include "tests/core/tree_builder.h"

namespace {

using tree_test::BuildTree;
using tree_test::CanonicalText;

// Leaves a..f are leaves 1..6, in the TAXA block's order.
constexpr const char* kFile = R"(#NEXUS
BEGIN TAXA;
  DIMENSIONS NTAX=6;
  TAXLABELS a b c d e f;
END;
BEGIN TREES;
  TREE one = (((a,b),c),((d,e),f));
  TREE two = (((a,c),b),((d,f),e));
END;
)";

class EditCommandsTest : public TCommandTest {
 protected:
  // The folder member exists before SetUp runs and has made itself the current folder, so the
  // relative file name lands there. Dialog names recorded while opening are dropped, so that tests
  // see just those of their own commands.
  void SetUp() override {
    TCommandTest::SetUp();
    std::ofstream("edited.nex") << kFile;
    ASSERT_TRUE(OpenFile(session_, {"edited.nex"}).Ok());
    front_end_.names.clear();
  }
  TProfile& Profile() { return *session_.CurrentProfile(); }
  // Gives a stored tree as text over leaf numbers, so tree two of the file reads
  // (((1,3),2),((4,6),5)).
  std::string Stored(const TProfile& profile, int i) {
    TTree tree;
    EXPECT_TRUE(profile.Trees.Decode(i, tree));
    return CanonicalText(tree);
  }
  // The tree the editor would hand over: `text` over the leaf numbers.
  TCommandResult Keep(const std::string& text) {
    TTree edited;
    EXPECT_TRUE(BuildTree(edited, text));
    return KeepEditedTree(session_, edited, state_);
  }

  // The file and its saves in a folder of the test's own, never where the tests were started.
  TExampleFolder folder_{"trevisk_edit_"};
  // Stands between the folder and the session on purpose: the session keeps its address and is
  // destroyed before it, and the folder is removed last.
  TRecordingFrontEnd front_end_;
  TSession session_{&front_end_};
  TEditedTreeState state_;
};

TEST_F(EditCommandsTest, AKeptTreeTakesTheSlotOfTheCurrentTreeAndIsSavedAsNexus) {
  state_ = StoredTreeState(session_);
  EXPECT_FALSE(state_.Unresolved);
  const TCommandResult result = Keep("(((1,2),(3,4)),(5,6))");
  ASSERT_TRUE(result.Ok()) << result.Message;
  EXPECT_TRUE(result.Changed(chTreesChanged));
  EXPECT_EQ(Stored(Profile(), 1), "(((1,2),(3,4)),(5,6))");
  // The other tree must be untouched by the replacement.
  EXPECT_EQ(Stored(Profile(), 2), "(((1,3),2),((4,6),5))");
  EXPECT_TRUE(session_.Modified(1));
  EXPECT_TRUE(session_.ActiveDocument()->HasAll(dfWriteNexus));

  // Saving without a name writes back to edited.nex. Reading that file into a second session shows
  // that the edit reached the disk and not just the memory of the first.
  ASSERT_TRUE(SaveDocument(session_, {}).Ok());
  TSession reopened;
  ASSERT_TRUE(ExecuteFile(reopened, {"edited.nex"}).Ok());
  EXPECT_EQ(Stored(*reopened.CurrentProfile(), 1), "(((1,2),(3,4)),(5,6))");
  EXPECT_EQ(Stored(*reopened.CurrentProfile(), 2), "(((1,3),2),((4,6),5))");
}

TEST_F(EditCommandsTest, AnOutgroupTheEditSplitsIsNoLongerValid) {
  // Leaves d, e, f are 4, 5, 6, which form a group in both trees, so the outgroup starts out
  // valid. The edit below pairs 4 with 3, after which no branch separates 4, 5, 6 from the rest.
  ASSERT_TRUE(ChooseOutgroupLeaves(session_, {{"d", "e", "f"}}).Ok());
  ASSERT_TRUE(Profile().OutgroupValid);
  // Clears the messages from choosing the outgroup, so the comparison below sees the one from the
  // edit alone.
  front_end_.messages.clear();
  state_ = StoredTreeState(session_);
  EXPECT_TRUE(state_.OutgroupOk);
  ASSERT_TRUE(Keep("(((1,2),(3,4)),(5,6))").Ok());
  EXPECT_FALSE(Profile().OutgroupValid);
  EXPECT_EQ(front_end_.messages, std::vector<std::string>{"Current outgroup is no longer valid."});
  EXPECT_NE(Profile().RootingState(), rsOutgroup);
  EXPECT_FALSE(state_.OutgroupOk);

  // Put back, the outgroup roots every tree again: the trees are examined and it is valid.
  ASSERT_TRUE(Keep("(((1,2),3),((4,5),6))").Ok());
  EXPECT_TRUE(Profile().OutgroupValid);
  EXPECT_EQ(front_end_.names.back(), "CHECK_OUTGRP_DIALOG");
  EXPECT_TRUE(state_.OutgroupOk);
}

TEST_F(EditCommandsTest, FullResolutionIsLostWithAPolytomyAndRegainedByExamination) {
  ASSERT_TRUE(Profile().HasAll(pfFullyResolved));
  state_ = StoredTreeState(session_);
  ASSERT_TRUE(Keep("((1,2,3),((4,5),6))").Ok());
  // One polytomy is enough to clear the flag, so no other tree is examined and no dialog opens.
  // Setting it again depends on every active tree, which is why the second edit brings up the
  // examination dialog.
  EXPECT_FALSE(Profile().HasAll(pfFullyResolved));
  EXPECT_TRUE(state_.Unresolved);
  EXPECT_TRUE(front_end_.names.empty());
  ASSERT_TRUE(Keep("(((1,2),3),((4,5),6))").Ok());
  EXPECT_EQ(front_end_.names, std::vector<std::string>{"CHECK_OUTGRP_DIALOG"});
  EXPECT_TRUE(Profile().HasAll(pfFullyResolved));
  EXPECT_FALSE(state_.Unresolved);
}

TEST_F(EditCommandsTest, AnInactiveTreeIsStoredWithoutChecks) {
  Profile().Trees.Deactivate(1);
  state_ = StoredTreeState(session_);
  ASSERT_TRUE(Keep("((1,2,3),((4,5),6))").Ok());
  // The stored tree now has the polytomy (1,2,3), yet the flag stays set, because an inactive tree
  // does not count for it.
  EXPECT_TRUE(Profile().HasAll(pfFullyResolved));
  EXPECT_EQ(Stored(Profile(), 1), "((1,2,3),((4,5),6))");
}

TEST_F(EditCommandsTest, KeepingAGeneratedTreeMakesTheProfileWriteItsTrees) {
  TRandomOptions options;
  options.LeafTotal = 6;
  options.TreeTotal = 3;
  options.Seed = 11;
  ASSERT_TRUE(GenerateRandom(session_, options).Ok());
  // The generated profile is now the current one and is marked as random; keeping an edit must
  // clear that mark, since the trees can no longer be produced again from the generator's
  // settings.
  ASSERT_TRUE(Profile().HasAny(pfRandomTrees));
  ASSERT_TRUE(Keep("(((1,2),3),((4,5),6))").Ok());
  EXPECT_FALSE(Profile().HasAny(pfRandomTrees | pfAllTrees));
  EXPECT_TRUE(session_.ActiveDocument()->HasAll(dfWriteNexus));
}

}  // namespace
