/*
 * Exercises a profile from its initial state through rooting, pruning, outgroup choice, the check
 * for full resolution, cluster counting and tree listing. Most tests load small trees with Fill,
 * change the leaf selection, rooting or active trees, and then look at the working copies, flags
 * and messages that result. Two numberings meet here: the profile's own leaf numbers, and
 * positions among the leaves left after pruning, which working copies and their clusters use.
 * Cluster tables are compared with a separate count made from the working copies, and recording
 * progress objects show how many trees a step looked at or cancel it midway.
 */
#include "profile/profile.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "../core/tree_builder.h"
#include "output/error_info.h"
#include "output/progress.h"
#include "output/text_sink.h"
#include "tests/test_support.h"

namespace {

using tree_test::BuildTree;
using tree_test::Drawing;
using tree_test::TreeText;

// A profile over leaves labelled A, B, C, ... holding the given trees (leaf numbers as in
// tree_builder: "((1,2),3)").
void Fill(TProfile& profile, int leaves, const std::vector<std::string>& trees) {
  // Starts from a clean profile, so a test may call Fill again to drop the trees, pruning, rooting
  // and flags of its earlier part.
  profile.Init();
  for (int i = 1; i <= leaves; ++i) {
    // Leaf i gets the letter 'A' + i - 1, so leaf 1 is A and leaf 6 is F; past 26 leaves this runs
    // out of letters. A failed ASSERT leaves only this helper, not the calling test.
    ASSERT_EQ(profile.Labels.AddLabel(std::string(1, static_cast<char>('A' + i - 1)), i), 0);
  }
  profile.Labels.SetHasLabels();
  profile.LeafCount = static_cast<int16_t>(leaves);
  profile.Selection.Init(leaves);
  TTree tree;
  for (const std::string& text : trees) {
    ASSERT_TRUE(BuildTree(tree, text)) << text;
    profile.Trees.Add(tree);
  }
  profile.StoredTreeCount = static_cast<int16_t>(profile.TreeCount());
}

TLeafSet Set(std::initializer_list<int> members) { return TLeafSet(members); }

// Returns the text of tree i after pruning, rooting and ordering have been applied. The numbers in
// it are those of the working copy, which differ from the profile's once a leaf is pruned.
std::string Working(const TProfile& profile, int i) {
  TTree tree;
  EXPECT_TRUE(profile.GetTree(i, tree, true));
  return TreeText(tree.Root);
}

class ProfileTest : public ::testing::Test {
 protected:
  void SetUp() override { ResetGlobals(); }
  void TearDown() override { ResetGlobals(); }
  TProfile profile;
  TStringSink sink;
  std::string message;
};

TEST_F(ProfileTest, NewProfileIsRootedAndFullyResolved) {
  EXPECT_EQ(profile.RootingState(), rsRooted);
  EXPECT_TRUE(profile.HasAll(pfRooted | pfFullyResolved));
  // The current tree number starts at 1 even though the profile holds no tree yet.
  EXPECT_EQ(profile.CurrentTreeNumber(), 1);
  EXPECT_EQ(profile.FileType, ftOwnBlock);
  EXPECT_FALSE(profile.OutgroupValid);
  EXPECT_EQ(profile.ClusterTable, nullptr);
}

TEST_F(ProfileTest, SetRootingFollowsTheThreeStates) {
  profile.SetRooting(rsUnrooted);
  EXPECT_EQ(profile.RootingState(), rsUnrooted);
  profile.SetRooting(rsOutgroup);
  EXPECT_EQ(profile.RootingState(), rsOutgroup);
  // UseOutgroup has to move together with the rooting state: 1 for outgroup rooting, 0 once the
  // profile is plainly rooted.
  EXPECT_EQ(profile.Selection.UseOutgroup, 1);
  profile.SetRooting(rsRooted);
  EXPECT_EQ(profile.RootingState(), rsRooted);
  EXPECT_EQ(profile.Selection.UseOutgroup, 0);
  // 7 is none of the three states; the profile, rooted by the step before, is still rooted
  // afterwards.
  profile.SetRooting(7);
  EXPECT_EQ(profile.RootingState(), rsRooted);
}

TEST_F(ProfileTest, StatusLineCountsActiveTrees) {
  // Ten trees less the four switched off leave 6 active. The expected text begins with a blank.
  Fill(profile, 4, std::vector<std::string>(10, "((1,2),(3,4))"));
  for (int i : {2, 3, 5, 9}) profile.Trees.Deactivate(i);
  EXPECT_EQ(profile.StatusText(), " Ready (10 trees of which 6 are active)");
}

TEST_F(ProfileTest, GetTreeDecodesWithoutStatusAndAppliesItWhenAsked) {
  //      /---- A
  //   /--+
  //   |  \---- B          leaves 1..6 = A..F
  // --+    /-- C
  //   \----+  /-- D
  //        \--+  /-- E
  //           \--+
  //              \-- F
  Fill(profile, 6, {"((1,2),(3,(4,(5,6))))"});
  TTree raw;
  // With false the stored tree comes back whole, all six leaves in it, and its label table is the
  // profile's own object rather than another one with equal content.
  ASSERT_TRUE(profile.GetTree(1, raw, false));
  EXPECT_EQ(raw.LeafCount, 6);
  EXPECT_EQ(raw.LabelTable, &profile.Labels);
  EXPECT_TRUE(raw.HasAll(tfRooted));

  // Prune B; root on the clade {E, F}, which is leaves 5 and 6 but indices 4 and 5 once B is gone.
  profile.SetPresentLeaves(Set({1, 3, 4, 5, 6}));
  // The outgroup is kept in the profile's leaf numbers. It and its validity are written directly
  // here, since ChooseOutgroup, which would check it against the trees, is not used.
  profile.Selection.Outgroup = Set({5, 6});
  profile.OutgroupValid = true;
  profile.SetRooting(rsOutgroup);
  TTree tree;
  ASSERT_TRUE(profile.GetTree(1, tree, true));
  EXPECT_EQ(tree.LeafCount, 5);
  EXPECT_TRUE(tree.HasAll(tfPruned | tfRooted));
  TNode* node = nullptr;
  ASSERT_TRUE(tree.FindCluster(Set({4, 5}), node));
  EXPECT_EQ(node->Anc, tree.Root) << "the outgroup hangs from the root";
}

TEST_F(ProfileTest, UnrootedProfileGivesUnrootedWorkingCopies) {
  Fill(profile, 4, {"((1,2),(3,4))"});
  profile.SetRooting(rsUnrooted);
  TTree tree;
  ASSERT_TRUE(profile.GetTree(1, tree, true));
  EXPECT_FALSE(tree.HasAll(tfRooted));
  // A number past the last tree makes GetTree return false.
  EXPECT_FALSE(profile.GetTree(2, tree, true)) << "there is no tree 2";
}

TEST_F(ProfileTest, WorkingCopiesAreOrderedByTheOrderMode) {
  Fill(profile, 4, {"(4,(3,(1,2)))"});
  profile.SetOrderMethod(omInput);
  // Input order is not the order of the text: at each node the child holding the lowest leaf
  // number comes first, so the clade with leaf 1 moves ahead of 3 and then of 4.
  EXPECT_EQ(Working(profile, 1), "(((1,2),3),4)");
  profile.SetOrderMethod(omLadderizeRight);
  // Here the larger child goes last at each node, which puts the single leaves 4 and 3 in front.
  EXPECT_EQ(Working(profile, 1), "(4,(3,(1,2)))");
}

TEST_F(ProfileTest, OutgroupPositionsCountActiveLeavesOnly) {
  Fill(profile, 6, {"(1,2,3,4,5,6)"});
  profile.SetPresentLeaves(Set({1, 2, 4, 5, 6}));
  // First holds the active leaves outside the outgroup and Second those in it, so Second is empty
  // until one is set. Pruned C is in neither list.
  const TLeafLists lists = profile.LeafListsForOutgroup();
  EXPECT_EQ(lists.First, (std::vector<std::string>{"A", "B", "D", "E", "F"}));
  EXPECT_TRUE(lists.Second.empty());
  // Position 3 of the active leaves A, B, D, E, F is D, which is leaf 4 in the profile; that
  // number is what gets stored.
  profile.SetOutgroup(Set({3}), true);
  EXPECT_EQ(profile.Selection.Outgroup, Set({4}));

  // For pruning, the lists split active leaves from pruned ones, and D stays in the first although
  // it is now the outgroup.
  const TLeafLists pruning = profile.LeafListsForPruning();
  EXPECT_EQ(pruning.First, (std::vector<std::string>{"A", "B", "D", "E", "F"}));
  EXPECT_EQ(pruning.Second, (std::vector<std::string>{"C"}));
}

TEST_F(ProfileTest, ReportsListTheChosenLabels) {
  Fill(profile, 6, {"(1,2,3,4,5,6)"});
  profile.SetPresentLeaves(Set({1, 2, 4, 5, 6}));
  // The set returned here holds the profile's leaf numbers, unlike the one ReportOutgroup returns
  // below. Four labels fill a row, so F starts a second one.
  EXPECT_EQ(profile.ReportActiveLeaves(sink, {"A", "B", "D", "E", "F"}), Set({1, 2, 4, 5, 6}));
  EXPECT_EQ(sink.Text(),
            "Currently active leaves:\n"
            "   A                  B                  D                  E               \n"
            "   F               \n");
  sink.Clear();
  // D and F are leaves 4 and 6, but third and fifth among A, B, D, E, F.
  EXPECT_EQ(profile.ReportOutgroup(sink, {"D", "F"}), Set({3, 5})) << "positions among active leaves";
  EXPECT_EQ(sink.Text(), "Current outgroup:\n\tD\tF\n");
}

TEST_F(ProfileTest, ChoosingOneLeafNeedsNoCheck) {
  // A single leaf always roots a tree, so the trees are not looked at.
  Fill(profile, 4, {"((1,2),(3,4))", "((1,3),(2,4))"});
  EXPECT_EQ(profile.ChooseOutgroup(sink, {"A"}, message), TOutgroupChoice::Stored);
  EXPECT_TRUE(profile.OutgroupValid);
  EXPECT_TRUE(message.empty());
  // Choosing a set that is already stored and valid is reported as Unchanged.
  EXPECT_EQ(profile.ChooseOutgroup(sink, {"A"}, message), TOutgroupChoice::Unchanged);
  profile.SetRooting(rsOutgroup);
  // Rooting ((A,C),(B,D)) on A leaves C joined to (B,D) on the other side; the clade with leaf 2
  // is then placed before 3.
  EXPECT_EQ(Working(profile, 2), "(1,((2,4),3))");
}

TEST_F(ProfileTest, AnOutgroupThatDoesNotRootEveryTreeIsRefused) {
  Fill(profile, 4, {"((1,2),(3,4))", "((1,3),(2,4))"});
  ASSERT_EQ(profile.ChooseOutgroup(sink, {"A"}, message), TOutgroupChoice::Stored);
  profile.SetRooting(rsOutgroup);

  // The first tree has the clade {A, B}, but the second pairs A with C and B with D, and one
  // failing tree is enough for a refusal.
  EXPECT_EQ(profile.ChooseOutgroup(sink, {"A", "B"}, message), TOutgroupChoice::Refused);
  EXPECT_EQ(message, "Unable to root trees with this outgroup.");
  EXPECT_EQ(profile.Selection.Outgroup, Set({1})) << "the previous outgroup stays";
  // The kept outgroup {A} would still root both trees, yet a refusal withdraws its validity and
  // the outgroup rooting. It has to be chosen again before it counts.
  EXPECT_FALSE(profile.OutgroupValid);
  EXPECT_EQ(profile.RootingState(), rsUnrooted);
}

TEST_F(ProfileTest, TheOutgroupKeptInvalidAfterARefusalCanBeChosenAgain) {
  // {A, B} roots both trees, {A, C} neither.
  Fill(profile, 4, {"((1,2),(3,4))", "(((1,2),3),4)"});
  ASSERT_EQ(profile.ChooseOutgroup(sink, {"A", "B"}, message), TOutgroupChoice::Stored);
  ASSERT_EQ(profile.ChooseOutgroup(sink, {"A", "C"}, message), TOutgroupChoice::Refused);
  ASSERT_EQ(profile.Selection.Outgroup, Set({1, 2}));
  ASSERT_FALSE(profile.OutgroupValid);

  // The set equals the stored one, but as that is marked invalid the trees are checked again and
  // the answer is Stored, not Unchanged. The message left by the refusal is cleared.
  EXPECT_EQ(profile.ChooseOutgroup(sink, {"A", "B"}, message), TOutgroupChoice::Stored);
  EXPECT_TRUE(message.empty());
  EXPECT_TRUE(profile.OutgroupValid);
  EXPECT_EQ(profile.Selection.Outgroup, Set({1, 2}));
  EXPECT_EQ(profile.ChooseOutgroup(sink, {"A", "B"}, message), TOutgroupChoice::Unchanged);

  // An outgroup kept invalid that still does not root every tree is refused again.
  Fill(profile, 4, {"((1,2),(3,4))", "((1,3),(2,4))"});
  // Written directly, so that the profile holds {A, B} without any tree having been checked for
  // it. The second tree, ((A,C),(B,D)), cannot be rooted on it.
  profile.Selection.Outgroup = Set({1, 2});
  EXPECT_EQ(profile.ChooseOutgroup(sink, {"A", "B"}, message), TOutgroupChoice::Refused);
  EXPECT_EQ(message, "Unable to root trees with this outgroup.");
  EXPECT_FALSE(profile.OutgroupValid);
}

TEST_F(ProfileTest, AnOutgroupThatRootsEveryTreeIsStored) {
  // {A, B} is a clade of the first tree and the complement of a clade of the second.
  Fill(profile, 4, {"((1,2),(3,4))", "(((3,4),1),2)"});
  profile.Trees.Deactivate(2);  // inactive trees are checked too
  EXPECT_EQ(profile.ChooseOutgroup(sink, {"A", "B"}, message), TOutgroupChoice::Stored);
  EXPECT_TRUE(profile.OutgroupValid);
  EXPECT_EQ(profile.Selection.Outgroup, Set({1, 2}));
}

TEST_F(ProfileTest, AnEmptyOutgroupIsInvalid) {
  Fill(profile, 4, {"((1,2),(3,4))"});
  ASSERT_EQ(profile.ChooseOutgroup(sink, {"C"}, message), TOutgroupChoice::Stored);
  // An empty choice is accepted and replaces {C}, but it can root nothing, so validity goes with
  // it.
  EXPECT_EQ(profile.ChooseOutgroup(sink, {}, message), TOutgroupChoice::Stored);
  EXPECT_TRUE(profile.Selection.Outgroup.IsEmpty());
  EXPECT_FALSE(profile.OutgroupValid);
}

TEST_F(ProfileTest, CheckTreesWithNoActiveTreeLeavesBothTrue) {
  Fill(profile, 4, {"(1,2,3,4)"});
  profile.Trees.DeactivateAll();
  // Both answers are set to false first, so finding them true shows that CheckTrees wrote them.
  // The only tree, a star of four leaves, would fail both questions if it were looked at.
  profile.SetFlags(pfFullyResolved, false);
  profile.OutgroupValid = false;
  ASSERT_TRUE(profile.CheckTrees(true, true, Set({1, 2})));
  EXPECT_TRUE(profile.HasAll(pfFullyResolved));
  EXPECT_TRUE(profile.OutgroupValid);
}

TEST_F(ProfileTest, CheckTreesLooksAtPrunedTrees) {
  // Pruning D from ((A,B),C,D) leaves the binary ((A,B),C).
  Fill(profile, 4, {"((1,2),3,4)"});
  profile.SetPresentLeaves(Set({1, 2, 3}));
  ASSERT_TRUE(profile.CheckTrees(true, false, TLeafSet()));
  EXPECT_TRUE(profile.HasAll(pfFullyResolved));
  // With D back the root has three children again. The answer follows the present selection at
  // each call and is not carried over from the pruned state.
  profile.SetPresentLeaves(Set({1, 2, 3, 4}));
  ASSERT_TRUE(profile.CheckTrees(true, false, TLeafSet()));
  EXPECT_FALSE(profile.HasAll(pfFullyResolved));
}

// A root of three children and every other node of two: resolved unrooted, not rooted.
TEST_F(ProfileTest, CheckTreesJudgesARootOfThreeChildrenByTheRooting) {
  // Only the first tree has a root of three children; the second is binary throughout, so the
  // first alone decides the rooted answer.
  Fill(profile, 5, {"(1,2,(3,(4,5)))", "((1,2),(3,(4,5)))"});
  profile.SetRooting(rsUnrooted);
  ASSERT_TRUE(profile.CheckTrees(true, false, TLeafSet()));
  EXPECT_TRUE(profile.HasAll(pfFullyResolved));
  profile.SetRooting(rsRooted);
  ASSERT_TRUE(profile.CheckTrees(true, false, TLeafSet()));
  EXPECT_FALSE(profile.HasAll(pfFullyResolved));

  // The trees are judged with their pruned leaves removed.
  Fill(profile, 6, {"(1,2,(3,(4,(5,6))))", "(1,(2,3,4),(5,6))"});
  // In the second tree the node over leaves 2, 3 and 4 has three children, which counts as
  // unresolved under either rooting. Pruning leaf 4 leaves it two.
  profile.SetRooting(rsUnrooted);
  ASSERT_TRUE(profile.CheckTrees(true, false, TLeafSet()));
  EXPECT_FALSE(profile.HasAll(pfFullyResolved));
  profile.SetPresentLeaves(Set({1, 2, 3, 5, 6}));
  ASSERT_TRUE(profile.CheckTrees(true, false, TLeafSet()));
  EXPECT_TRUE(profile.HasAll(pfFullyResolved)) << "(1,2,(3,(5,6))) and (1,(2,3),(5,6)) without leaf 4";
}

// Towards unrooted trees a profile not fully resolved is judged again, towards rooted trees one
// that is; the other changes cannot alter the answer and look at no tree.
TEST_F(ProfileTest, ChangingTheRootingJudgesFullResolutionAgainWhenItCanChange) {
  Fill(profile, 5, {"(1,2,(3,(4,5)))", "((1,2),(3,(4,5)))"});
  ASSERT_TRUE(profile.CheckTrees(true, false, TLeafSet()));
  ASSERT_FALSE(profile.HasAll(pfFullyResolved));

  TRecordingProgress progress;
  SetCurrentProgress(&progress);
  ASSERT_TRUE(profile.ChooseRooting(rsUnrooted));
  EXPECT_TRUE(profile.HasAll(pfFullyResolved));
  // A yes needs every tree, so both are looked at, with one update for each.
  EXPECT_EQ(progress.Updates(), 2);
  ASSERT_TRUE(profile.ChooseRooting(rsUnrooted));
  EXPECT_EQ(progress.Updates(), 2) << "the same rooting again";
  ASSERT_TRUE(profile.ChooseRooting(rsRooted));
  EXPECT_FALSE(profile.HasAll(pfFullyResolved));
  // The first tree has a root of three children, which is enough for a no when rooted. The pass
  // ends there, and the count goes from 2 to 3.
  EXPECT_EQ(progress.Updates(), 3) << "the first tree answers";

  // Rooted binary trees stay binary unrooted, and not binary unrooted trees stay so rooted.
  Fill(profile, 4, {"((1,2),(3,4))", "(1,(2,(3,4)))"});
  // A new recorder starts from zero, and its count at the end covers all the changes of rooting
  // below it.
  TRecordingProgress none;
  SetCurrentProgress(&none);
  ASSERT_TRUE(profile.ChooseRooting(rsUnrooted));
  EXPECT_TRUE(profile.HasAll(pfFullyResolved));
  Fill(profile, 4, {"(1,2,3,4)"});
  // SetRooting only changes the state, while ChooseRooting also judges the trees again where
  // needed. Using the plain setter prepares an unrooted, unresolved profile without touching the
  // recorder.
  profile.SetRooting(rsUnrooted);
  profile.SetFlags(pfFullyResolved, false);
  ASSERT_TRUE(profile.ChooseRooting(rsRooted));
  ASSERT_TRUE(profile.ChooseRooting(rsOutgroup));
  EXPECT_FALSE(profile.HasAll(pfFullyResolved));
  EXPECT_EQ(none.Updates(), 0);
}

// An outgroup refused, or one lost to pruning, leaves the trees unrooted, judged as such.
TEST_F(ProfileTest, FallingBackToUnrootedTreesJudgesFullResolutionAgain) {
  Fill(profile, 5, {"(1,2,(3,(4,5)))", "((1,2),(3,(4,5)))"});
  ASSERT_TRUE(profile.CheckTrees(true, false, TLeafSet()));
  ASSERT_FALSE(profile.HasAll(pfFullyResolved));
  // Neither tree has {C, D} on one side of a branch, so the refusal makes the profile unrooted.
  // The first tree's root of three children then no longer counts against it, and the flag turns
  // true.
  ASSERT_EQ(profile.ChooseOutgroup(sink, {"C", "D"}, message), TOutgroupChoice::Refused);
  EXPECT_EQ(profile.RootingState(), rsUnrooted);
  EXPECT_TRUE(profile.HasAll(pfFullyResolved));

  // {D, E} roots both trees while C is pruned, and not once it is back.
  Fill(profile, 5, {"(1,2,(3,(4,5)))", "((1,2),((3,4),5))"});
  // Without C the trees are (A,B,(D,E)) and ((A,B),(D,E)), both with the clade {D, E}. With C
  // back, the second tree joins D to C before E, which breaks that clade.
  ASSERT_TRUE(profile.PruneOrGraft(sink, {"A", "B", "D", "E"}, message));
  ASSERT_EQ(profile.ChooseOutgroup(sink, {"D", "E"}, message), TOutgroupChoice::Stored);
  profile.SetRooting(rsOutgroup);
  ASSERT_TRUE(profile.PruneOrGraft(sink, {"A", "B", "C", "D", "E"}, message));
  EXPECT_EQ(message, "No longer able to root trees with outgroup.");
  EXPECT_EQ(profile.RootingState(), rsUnrooted);
  EXPECT_TRUE(profile.HasAll(pfFullyResolved)) << "(1,2,(3,(4,5))) is resolved unrooted only";
}

// The readers judge every tree as a rooted one: an unrooted profile they left not fully resolved
// is judged again, a rooted one is not.
TEST_F(ProfileTest, AJudgementOfRootedTreesIsRedoneForAnUnrootedProfile) {
  Fill(profile, 5, {"((1,2),3,(4,5))"});
  // Puts the flag where a reader would leave it for this tree, whose root has three children.
  // Rejudging keeps it false while the profile is rooted and turns it true once unrooted.
  profile.SetFlags(pfFullyResolved, false);
  ASSERT_TRUE(profile.RejudgeFullResolution(true));
  EXPECT_FALSE(profile.HasAll(pfFullyResolved));
  profile.SetRooting(rsUnrooted);
  ASSERT_TRUE(profile.RejudgeFullResolution(true));
  EXPECT_TRUE(profile.HasAll(pfFullyResolved));

  // Three equal trees, so that a cancel at the second update falls inside the pass. Each would
  // count as resolved unrooted, so the flag staying false comes from the cancel alone.
  Fill(profile, 5, std::vector<std::string>(3, "((1,2),3,(4,5))"));
  profile.SetRooting(rsUnrooted);
  profile.SetFlags(pfFullyResolved, false);
  TRecordingProgress cancelling;
  SetCurrentProgress(&cancelling);
  cancelling.CancelAtUpdate(2);
  EXPECT_FALSE(profile.RejudgeFullResolution(true));
  EXPECT_EQ(ErrorInfo().Code, kErrUserInterrupt);
  EXPECT_FALSE(profile.HasAll(pfFullyResolved)) << "not known after a cancel";
}

TEST_F(ProfileTest, CheckTreesStopsWithErrorWhenCancelled) {
  Fill(profile, 4, std::vector<std::string>(5, "(1,2,3,4)"));
  TRecordingProgress progress;
  SetCurrentProgress(&progress);
  SetCancelRequested(true);
  // The trees are stars, so a finished check would clear this flag. Setting it beforehand shows
  // that a cancelled one leaves it alone.
  profile.SetFlags(pfFullyResolved, true);
  EXPECT_FALSE(profile.CheckTrees(true, false, TLeafSet()));
  EXPECT_EQ(ErrorInfo().Code, kErrUserInterrupt);
  EXPECT_TRUE(profile.HasAll(pfFullyResolved)) << "a cancelled check changes nothing";
}

TEST_F(ProfileTest, PruningKeepsFullResolutionWithoutCheckingAndLosesTheOutgroupClade) {
  //  tree 1: ((A,B),(C,D),E)   tree 2: (((A,C),B),(D,E))
  Fill(profile, 5, {"((1,2),(3,4),5)", "(((1,3),2),(4,5))"});
  profile.SetFlags(pfFullyResolved, false);
  // Naming all five leaves prunes nothing, and the flag stays as it was set.
  ASSERT_TRUE(profile.PruneOrGraft(sink, {"A", "B", "C", "D", "E"}, message));
  EXPECT_FALSE(profile.HasAll(pfFullyResolved));

  // {A, B} roots both trees once C is pruned, and no longer once it is back.
  profile.SetPresentLeaves(Set({1, 2, 4, 5}));
  ASSERT_EQ(profile.ChooseOutgroup(sink, {"A", "B"}, message), TOutgroupChoice::Stored);
  profile.SetRooting(rsOutgroup);
  ASSERT_TRUE(profile.PruneOrGraft(sink, {"A", "B", "C", "D", "E"}, message));
  EXPECT_EQ(message, "No longer able to root trees with outgroup.");
  EXPECT_FALSE(profile.OutgroupValid);
  EXPECT_EQ(profile.RootingState(), rsUnrooted);
  EXPECT_EQ(profile.Selection.Outgroup, Set({1, 2})) << "the outgroup itself is kept";
}

TEST_F(ProfileTest, PruningTheWholeOutgroupInvalidatesIt) {
  Fill(profile, 4, {"((1,2),(3,4))"});
  ASSERT_EQ(profile.ChooseOutgroup(sink, {"D"}, message), TOutgroupChoice::Stored);
  profile.SetRooting(rsOutgroup);
  ASSERT_TRUE(profile.PruneOrGraft(sink, {"A", "B", "C"}, message));
  // This is a different message from the one for an outgroup that no longer roots the trees: here
  // none of its leaves is left. Its leading blank is part of the text.
  EXPECT_EQ(message, " Outgroup has been pruned and is no longer valid.");
  EXPECT_FALSE(profile.OutgroupValid);
  EXPECT_EQ(profile.RootingState(), rsUnrooted);
  EXPECT_EQ(profile.Selection.ActiveCount, 3);
}

// Writes a set as a text of kMaxLeaves characters, so {1, 3} starts with "*.*" and goes on in
// dots. The fixed length makes keys comparable whatever the number of leaves, and a mismatch can
// be read in the failure output.
std::string Key(const TLeafSet& set) {
  std::string key;
  for (int m = 1; m <= kMaxLeaves; ++m) key += set.Contains(m) ? '*' : '.';
  return key;
}

// Clusters of every active tree, counted independently: the leaf sets of the internal nodes below
// the root of each working copy. An unrooted tree has instead one cluster for each split of two or
// more leaves on the side without leaf 1, wherever the tree has its root; the split of leaf 1 from
// the others among them.
std::map<std::string, int> BruteClusters(const TProfile& profile) {
  std::map<std::string, int> counts;
  TTree tree;
  for (int i = 1; i <= profile.TreeCount(); ++i) {
    if (!profile.Trees.IsActive(i)) continue;
    EXPECT_TRUE(profile.GetTree(i, tree, true));
    // Complements are taken within the leaves of the working copy. With one of five leaves pruned
    // this is 1 to 4, not the profile's 1 to 5.
    const TLeafSet all(LeafRange(tree.LeafCount));
    // A set, because the two branches at a root of two children are one split: in ((1,2),(3,4,5))
    // the cluster {1,2} turns into {3,4,5}, which the other child gives as well.
    std::set<std::string> splits;
    for (const TNode* v : Postorder(tree.Root)) {
      if (v == tree.Root) continue;
      if (profile.HasAll(pfRooted)) {
        if (!v->IsLeaf()) ++counts[Key(v->Cluster)];
        continue;
      }
      TLeafSet side = v->Cluster;
      // Each split is named by its side without leaf 1, so {1,2} of five leaves becomes {3,4,5}.
      // Leaf 1 itself becomes all the others, while any other single leaf stays at size one and is
      // dropped below.
      if (side.Contains(1)) Difference(all, v->Cluster, side);
      if (side.Count() >= 2) splits.insert(Key(side));
    }
    if (!profile.HasAll(pfRooted)) {
      TLeafSet rest;
      Difference(all, TLeafSet({1}), rest);
      // Leaf 1 as a node below the root has already given this split; adding it outright keeps it
      // independent of where the root is, and the set absorbs the repeat.
      splits.insert(Key(rest));
    }
    // Each tree adds one at most to a split, so the counts are numbers of trees, not of branches.
    for (const std::string& split : splits) ++counts[split];
  }
  return counts;
}

// Turns the table into the same map BruteClusters returns. The map sorts by key, so the order of
// the slots has no effect on the comparison.
std::map<std::string, int> TableClusters(const TClusterTable& table) {
  std::map<std::string, int> counts;
  for (int slot = 0; slot < table.SlotCount(); ++slot) {
    if (table.SlotIsEmpty(slot)) continue;
    // Assigned rather than added: if one cluster sat in two slots, only the later count would
    // remain and the comparison with the other count would fail.
    counts[Key(table.ClusterOf(slot))] = table.FrequencyOf(slot);
  }
  return counts;
}

TEST_F(ProfileTest, GetClustersCountsTheWorkingCopies) {
  const std::vector<std::string> trees = {"((1,2),(3,(4,5)))", "(((1,2),3),(4,5))", "((1,(2,3)),(4,5))",
                                          "(1,(2,(3,(4,5))))"};
  for (const int rooting : {rsRooted, rsUnrooted}) {
    // Filled anew for each rooting, since Fill undoes the deactivation and pruning, which are then
    // applied again. Without leaf 3 the first tree becomes ((1,2),(3,4)) in the numbers of the
    // working copy.
    Fill(profile, 5, trees);
    profile.Trees.Deactivate(3);
    profile.SetPresentLeaves(Set({1, 2, 4, 5}));
    profile.SetRooting(rooting);
    ASSERT_TRUE(profile.GetClusters());
    ASSERT_NE(profile.ClusterTable, nullptr);
    EXPECT_EQ(TableClusters(*profile.ClusterTable), BruteClusters(profile)) << "rooting " << rooting;
    profile.FreeClusters();
    EXPECT_EQ(profile.ClusterTable, nullptr);
  }
}

// One unrooted tree written three ways: from a root of three children beside leaf A, from a root
// of three children away from it, and from a root of two.
TEST_F(ProfileTest, GetClustersCountsEachSplitOfAnUnrootedTreeOnceHoweverTheTreeIsWritten) {
  Fill(profile, 5, {"(1,2,(3,(4,5)))", "((1,2),3,(4,5))", "((1,2),(3,(4,5)))", "(2,1,(3,(4,5)))"});
  profile.SetRooting(rsUnrooted);
  ASSERT_TRUE(profile.GetClusters());
  // In the second tree, {4,5} is a child of the root, {1,2} turns into {3,4,5}, and leaf 1 turns
  // into {2,3,4,5}. The other three trees give the same three splits, hence 4 for each.
  const std::map<std::string, int> expected = {
      {Key(Set({4, 5})), 4}, {Key(Set({3, 4, 5})), 4}, {Key(Set({2, 3, 4, 5})), 4}};
  EXPECT_EQ(TableClusters(*profile.ClusterTable), expected);
  EXPECT_EQ(BruteClusters(profile), expected);
}

// Random trees, each hung from a random branch or vertex: the table holds every split of two or
// more leaves as often as the trees have it.
TEST_F(ProfileTest, GetClustersOfAnUnrootedProfileMatchAnIndependentSplitCount) {
  for (uint32_t round = 0; round < 60; ++round) {
    // Runs through 4 to 12 leaves as the rounds go on.
    const int n = 4 + static_cast<int>(round % 9);
    std::vector<std::string> trees;
    for (uint32_t t = 0; t < 6; ++t) {
      // Three topologies, so that splits recur across the trees.
      const int maxDegree = 2 + static_cast<int>(round % 3);
      // t % 3 gives three seeds for six trees, so each topology is made twice, by t and t + 3.
      const std::string text = tree_test::RandomTreeText(n, round * 3 + t % 3, maxDegree);
      TTree written;
      ASSERT_TRUE(BuildTree(written, text, false));
      // The index stays within 1 to n. For t and t + 3 it differs, as n is at least 4, so the two
      // copies of a topology are hung from different nodes.
      written.Reroot(written.Nodes[static_cast<std::size_t>(1 + (round + t) % static_cast<uint32_t>(n))]);
      // t and t + 3 differ in parity, so exactly one of the two copies goes through Unroot.
      if (t % 2 == 1) written.Unroot();
      trees.push_back(TreeText(written.Root));
    }
    Fill(profile, n, trees);
    profile.SetRooting(rsUnrooted);
    // Every fourth round prunes leaf 1, the leaf that decides which side of a split is kept. The
    // working copies are renumbered, so the former leaf 2 takes that part.
    if (round % 4 == 1) profile.SetPresentLeaves(TLeafSet(LeafRange(n) - Set({1}).Members));
    ASSERT_TRUE(profile.GetClusters());
    EXPECT_EQ(TableClusters(*profile.ClusterTable), BruteClusters(profile)) << "round " << round;
  }
}

TEST_F(ProfileTest, GetClustersReportsProgressAndStopsOnCancel) {
  Fill(profile, 4, std::vector<std::string>(6, "((1,2),(3,4))"));
  TRecordingProgress progress;
  SetCurrentProgress(&progress);
  ASSERT_TRUE(profile.GetClusters());
  EXPECT_EQ(progress.Text(piStatus), "Getting clusters");
  EXPECT_EQ(progress.MeterTotal(), 6);
  EXPECT_EQ(progress.MeterDone(), 6);
  EXPECT_EQ(progress.Number(piTreeNumber), 6);

  TRecordingProgress cancelling;
  SetCurrentProgress(&cancelling);
  cancelling.CancelAtUpdate(4);
  EXPECT_FALSE(profile.GetClusters());
  EXPECT_EQ(profile.Error, kErrUserInterrupt);
  EXPECT_EQ(ErrorInfo().Code, kErrUserInterrupt);
  // The table of the completed pass above is gone too: after a cancel there is none, rather than
  // an old or a partial one.
  EXPECT_EQ(profile.ClusterTable, nullptr);
}

// Caterpillars over 100 leaves in 30 leaf orders: far more distinct clusters than the table's first
// 1991 slots, so it grows while the pass runs.
TEST_F(ProfileTest, GetClustersGrowsTheTableAndCountsEveryCluster) {
  std::vector<std::string> trees;
  for (int shift = 0; shift < 30; ++shift) {
    std::string text;
    for (int k = 0; k < 100; ++k) {
      // 7 and 100 share no factor, so k from 0 to 99 reaches each leaf once, and shift moves the
      // starting leaf by 13. Shift 0 begins with 1, then (1,8), then ((1,8),15).
      const int leaf = (k * 7 + shift * 13) % 100 + 1;
      text = k == 0 ? std::to_string(leaf) : "(" + text + "," + std::to_string(leaf) + ")";
    }
    trees.push_back(text);
  }
  // Fill is not used because its one-letter labels end long before 100 leaves.
  profile.Init();
  profile.Labels.DefaultLabels(100);
  profile.Selection.Init(100);
  TTree tree;
  for (const std::string& text : trees) {
    ASSERT_TRUE(BuildTree(tree, text));
    profile.Trees.Add(tree);
  }
  for (const int rooting : {rsRooted, rsUnrooted}) {
    profile.SetRooting(rooting);
    // The rooted table is still there when the unrooted pass starts, so GetClusters has to replace
    // it and not add to its counts.
    ASSERT_TRUE(profile.GetClusters());
    ASSERT_NE(profile.ClusterTable, nullptr);
    // Proves that the table grew. Each rooted caterpillar has 98 clusters below its root, so 30 of
    // them give at most 2940, against 1991 first slots.
    EXPECT_GT(profile.ClusterTable->ClusterCount(), TClusterTable::kSlots);
    EXPECT_EQ(TableClusters(*profile.ClusterTable), BruteClusters(profile)) << "rooting " << rooting;
  }
}

// Trees drawn as the Trees Show command lists them.
class ListTreesTest : public ProfileTest {
 protected:
  void SetUp() override {
    // The base set-up resets the globals, so the recorder is installed after it.
    ProfileTest::SetUp();
    SetCurrentProgress(&progress);
  }
  TRecordingProgress progress;
};

// The three drawings belong to ((1,2),3), (1,(2,3)) and (1,2,3), the trees most tests below load
// in that order. Changing one side means changing the other.
const std::string kTree1 = Drawing("TREE  = ", R"(
 ┌─A
┌┤
│└─B
┤
└──C)");
const std::string kTree2 = Drawing("TREE  = ", R"(
┌──A
┤
│┌─B
└┤
 └─C)");
const std::string kTree3 = Drawing("TREE  = ", R"(
┌──A
┤
├──B
│
└──C)");

TEST_F(ListTreesTest, ListsTheActiveTreesOfTheRange) {
  Fill(profile, 3, {"((1,2),3)", "(1,(2,3))", "(1,2,3)"});
  profile.Trees.Deactivate(2);
  ASSERT_TRUE(profile.ListTrees(sink, 1, 3, false, false));
  EXPECT_EQ(sink.Text(), "Tree 1\n" + kTree1 + "Tree 3\n" + kTree3);
  // Skipped tree 2 still counts as a step of the meter, which therefore ends at 3 with two trees
  // written.
  EXPECT_EQ(progress.MeterTotal(), 3);
  EXPECT_EQ(progress.MeterDone(), 3);
}

TEST_F(ListTreesTest, IncludesInactiveTreesWhenAsked) {
  Fill(profile, 3, {"((1,2),3)", "(1,(2,3))", "(1,2,3)"});
  profile.Trees.Deactivate(2);
  ASSERT_TRUE(profile.ListTrees(sink, 1, 3, false, true));
  // Only an inactive tree carries a note in its heading, and it keeps its own number.
  EXPECT_EQ(sink.Text(), "Tree 1\n" + kTree1 + "Tree 2 (Inactive)\n" + kTree2 + "Tree 3\n" + kTree3);
}

TEST_F(ListTreesTest, TakesTheRangeInEitherOrderAndOnlyTheTreesThere) {
  Fill(profile, 3, {"((1,2),3)", "(1,(2,3))", "(1,2,3)"});
  ASSERT_TRUE(profile.ListTrees(sink, 3, 2, false, false));
  EXPECT_EQ(sink.Text(), "Tree 2\n" + kTree2 + "Tree 3\n" + kTree3);
  // The total comes from the range once put in order: 3 down to 2 is two trees, listed from the
  // lower number up.
  EXPECT_EQ(progress.MeterTotal(), 2);
  sink.Clear();
  ASSERT_TRUE(profile.ListTrees(sink, 0, 99, false, false));
  EXPECT_EQ(sink.Text(), "Tree 1\n" + kTree1 + "Tree 2\n" + kTree2 + "Tree 3\n" + kTree3);
  sink.Clear();
  // No tree lies in 7 to 9, which gives an empty listing and not an error.
  ASSERT_TRUE(profile.ListTrees(sink, 7, 9, false, false));
  EXPECT_EQ(sink.Text(), "");
}

TEST_F(ListTreesTest, DrawsTheWorkingCopiesCompressedWhenAsked) {
  Fill(profile, 4, {"((1,2),(3,4))"});
  // Pruning C turns ((A,B),(C,D)) into ((A,B),D). The drawing keeps the label D, although that
  // leaf is number 3 in the working copy.
  profile.SetPresentLeaves(TLeafSet({1, 2, 4}));
  profile.SetRooting(rsUnrooted);
  ASSERT_TRUE(profile.ListTrees(sink, 1, 1, true, false));
  EXPECT_EQ(sink.Text(), "Tree 1\n" + Drawing("UTREE  = ", R"(
┌┬─A
│└─B
└──D)"));
}

TEST_F(ListTreesTest, StopsWhenTheUserCancels) {
  Fill(profile, 3, {"((1,2),3)", "(1,(2,3))", "(1,2,3)"});
  progress.CancelAtUpdate(2);  // the meter's total, then the first tree's position
  EXPECT_FALSE(profile.ListTrees(sink, 1, 3, false, false));
  EXPECT_EQ(ErrorInfo().Code, kErrUserInterrupt);
  // The cancel takes effect after the first tree is fully written, and that text is not taken
  // back.
  EXPECT_EQ(sink.Text(), "Tree 1\n" + kTree1);
}

}  // namespace
