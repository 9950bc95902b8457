/*
 * Checks both directions between a profile's active trees and a range list such as "1-3 5", and
 * the commands built on them. IsValidRangeList judges a text strictly, ApplySelection reads a text
 * leniently and SelectionText writes the active trees back as text, so the round-trip tests chain
 * all three. SelectTrees and SelectAllTrees are checked for the lines they put in the sink as well
 * as for the trees they leave active. The last tests cover the choice of an order method, which is
 * stored in the profile's Selection.
 */
#include "profile/selection.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../core/tree_builder.h"
#include "core/leaf_selection.h"
#include "output/text_sink.h"
#include "profile/profile.h"

namespace {

// A profile of `count` trees over four leaves, every tree active.
void Fill(TProfile& profile, int count) {
  // Init comes first because the leaf count and the Selection set below are part of the profile it
  // prepares. The function returns void and fills a reference because ASSERT_TRUE can only be used
  // in a function without a return value.
  profile.Init();
  profile.LeafCount = 4;
  profile.Selection.Init(4);
  TTree tree;
  ASSERT_TRUE(tree_test::BuildTree(tree, "((1,2),(3,4))"));
  for (int i = 0; i < count; ++i) ASSERT_TRUE(profile.Trees.Add(tree));
}

// Tree numbers start at 1, so the loop runs up to and including TreeCount(). The result is
// ascending, which lets the tests compare it directly with lists written in order.
std::vector<int> ActiveTrees(const TProfile& profile) {
  std::vector<int> active;
  for (int i = 1; i <= profile.TreeCount(); ++i) {
    if (profile.Trees.IsActive(i)) active.push_back(i);
  }
  return active;
}

// Everything is switched off first, so the active set afterwards is exactly the given list, and an
// empty list leaves no tree active.
void Activate(TProfile& profile, const std::vector<int>& trees) {
  profile.Trees.DeactivateAll();
  for (int i : trees) profile.Trees.Activate(i);
}

std::vector<int> Range(int first, int last) {
  std::vector<int> trees;
  for (int i = first; i <= last; ++i) trees.push_back(i);
  return trees;
}

struct TRangeListCase {
  const char* text;
  int minimum;
  int maximum;
  bool valid;
};

TEST(RangeListCheck, AcceptsWellFormedListsAndRefusesEveryOtherText) {
  // Both bounds are inclusive: "1-10" passes in 1..10 and "1-11" does not. A blank text is valid.
  // Spaces may follow the dash but not precede it, so "1-   4" passes and "3 -5" fails. The
  // numbers of more than twenty digits must be refused, not wrapped round into the range.
  const TRangeListCase cases[] = {
      {"", 1, 10, true},
      {"    ", 1, 10, true},
      {"3-.", 1, 10, true},
      {"3- .", 1, 10, true},
      {"ALL", 1, 10, true},
      {"all", 1, 10, true},
      {"  aLl", 1, 10, true},
      {"2 all 1,2", 1, 10, true},  // the word ends the list
      {"1-3 5", 1, 10, true},
      {" 1 2  7-10 ", 1, 10, true},
      {"5-5", 1, 10, true},
      {"1-   4", 1, 10, true},
      {"1-10", 1, 10, true},
      {"2-1", 1, 10, false},
      {"1,2", 1, 10, false},
      {"1-11", 1, 10, false},
      {"11", 1, 10, false},
      {"0", 1, 10, false},
      {"1", 2, 10, false},
      {"2", 2, 10, true},
      {"3-", 1, 10, false},
      {"3 -5", 1, 10, false},
      {"-3", 1, 10, false},
      {"3-x", 1, 10, false},
      {"1-3x", 1, 10, false},
      {"1-3-5", 1, 10, false},
      {"1-.5", 1, 10, false},
      {"3.", 1, 10, false},
      {"1\t2", 1, 10, false},
      {"alls", 1, 10, false},
      {"some", 1, 10, false},
      {"4 x 6", 1, 10, false},
      {"+3", 1, 10, false},
      {"99999999999999999999999", 1, 16384, false},
      {"1-99999999999999999999999", 1, 16384, false},
  };
  for (const TRangeListCase& c : cases) {
    EXPECT_EQ(IsValidRangeList(c.text, c.minimum, c.maximum), c.valid)
        << '"' << c.text << "\" in " << c.minimum << ".." << c.maximum;
  }
}

TEST(RangeListCheck, RefusalTextsAreThoseOfTheDialog) {
  EXPECT_EQ(kInvalidRangeMessage, "Invalid range");
  EXPECT_EQ(kInvalidRangeCaption, "Data error");
  EXPECT_EQ(kSelectionTooLargeMessage, "The current selection is too large to be displayed.");
  EXPECT_EQ(kSelectionTooLargeCaption, "Warning");
}

struct TApplyCase {
  const char* text;
  std::vector<int> active;
};

TEST(ApplySelection, ActivatesExactlyTheListedTreesOfTen) {
  const std::vector<int> all = Range(1, 10);
  // Applying is more forgiving than checking: "4 x 6" is refused by IsValidRangeList, yet here
  // tree 4 is taken and the reading ends at the x. What was read before the stop stays active, as
  // "1-3 -5 7" shows with trees 1 to 3.
  const TApplyCase cases[] = {
      {"3-1", {}},
      {"2-.", Range(2, 10)},
      {"ALL", all},
      {"4 x 6", {4}},
      {"1-3 5", {1, 2, 3, 5}},
      {"", {}},
      {"   ", {}},
      {"1 2 3", {1, 2, 3}},
      {"5-5", {5}},
      {"2-   4", {2, 3, 4}},
      {"8-. 2", {2, 8, 9, 10}},
      {"2 alL", all},
      {"7 foo 8", {7}},
      {"1-3 -5 7", {1, 2, 3}},
      {"3 9-12 5", {3}},  // a range beyond the last tree ends the reading
      {"12 4", {4}},      // a single number without a tree is passed over
      {"12-. 4", {4}},
      {"4x 6", {}},  // a number glued to another character is not taken
      {"0 3", {}},
      {"40000 3", {}},  // no 16-bit integer
      {"20000 3", {3}},
      {"1-3x 9", {1, 2, 3}},
      {"1,2", {}},
      {"10", {10}},
  };
  TProfile profile;
  Fill(profile, 10);
  for (const TApplyCase& c : cases) {
    // Starting with all ten trees active shows that ApplySelection replaces the selection. If it
    // only added trees, "5-5" would leave ten active instead of one.
    profile.Trees.ActivateAll();
    ApplySelection(c.text, profile);
    EXPECT_EQ(ActiveTrees(profile), c.active) << '"' << c.text << '"';
    // The count is compared separately from the per-tree flags, so a count that drifts from the
    // flags is noticed.
    EXPECT_EQ(profile.ActiveCount(), static_cast<int>(c.active.size())) << '"' << c.text << '"';
  }
}

struct TTextCase {
  std::vector<int> active;
  const char* text;
};

TEST(SelectionText, DescribesTheRunsOfActiveTrees) {
  // Only runs of three or more get a dash: 1, 2, 3, 5, 6, 9 gives " 1-3 5 6 9", with the pair 5, 6
  // written as two numbers. Each run starts with a space; the full selection is the fixed text
  // "1-." without one.
  const TTextCase cases[] = {
      {Range(1, 10), "1-."},
      {Range(5, 10), " 5-10"},
      {{1, 10}, " 1 10"},
      {{1, 2, 3, 5, 6, 9}, " 1-3 5 6 9"},
      {{1, 2}, " 1 2"},
      {{9, 10}, " 9 10"},
      {Range(1, 9), " 1-9"},
      {{4}, " 4"},
      {{}, ""},
  };
  TProfile profile;
  Fill(profile, 10);
  for (const TTextCase& c : cases) {
    Activate(profile, c.active);
    // The old content must be overwritten, which matters most in the last case, where no tree is
    // active and the text has to become empty.
    std::string text = "stale";
    EXPECT_EQ(SelectionText(profile, text), 0);
    EXPECT_EQ(text, c.text);
  }
}

TEST(SelectionText, ReadsBackAsTheSameSelection) {
  TProfile profile;
  Fill(profile, 60);
  uint32_t state = 7;
  for (int round = 0; round < 200; ++round) {
    std::vector<int> chosen;
    for (int i = 1; i <= 60; ++i) {
      // A fixed start value makes the 200 selections the same on every run. The unsigned product
      // wraps modulo 2^32 by definition, and the high bits are used because the low bits of such a
      // generator repeat after short periods.
      state = state * 1103515245u + 12345u;
      if ((state >> 16) % 3 != 0) chosen.push_back(i);
    }
    Activate(profile, chosen);
    std::string text;
    ASSERT_EQ(SelectionText(profile, text), 0);
    ASSERT_TRUE(IsValidRangeList(text, 1, profile.TreeCount())) << text;
    ApplySelection(text, profile);
    EXPECT_EQ(ActiveTrees(profile), chosen) << text;
  }
}

TEST(SelectionText, GivesUpWhenTheRunsDoNotFitTheDialog) {
  TProfile profile;
  // Every other tree of 1000: 500 single-tree runs, 1945 characters, which fit.
  Fill(profile, 1500);
  std::vector<int> odd;
  // The length follows from a space plus the digits for each run: 5 runs of two characters, 45 of
  // three and 450 of four make 10 + 135 + 1800 = 1945.
  for (int i = 1; i <= 999; i += 2) odd.push_back(i);
  Activate(profile, odd);
  std::string text;
  EXPECT_EQ(SelectionText(profile, text), 0);
  EXPECT_EQ(text.size(), 1945u);
  ApplySelection(text, profile);
  EXPECT_EQ(ActiveTrees(profile), odd);

  // Every other tree of 1500: far more than the buffer holds.
  odd.clear();
  for (int i = 1; i <= 1500; i += 2) odd.push_back(i);
  Activate(profile, odd);
  // The 250 further runs from 1001 to 1499 take five characters each, so the full text would need
  // 3195. The result is then -1 with the text "1-.", which does not describe the selection; the
  // active trees themselves stay untouched.
  EXPECT_EQ(SelectionText(profile, text), -1);
  EXPECT_EQ(text, "1-.");
  EXPECT_EQ(ActiveTrees(profile), odd);
}

TEST(SelectionText, NeverExceedsTheBufferNearTheLimit) {
  TProfile profile;
  Fill(profile, 1300);
  // Each step adds one run of five characters, such as " 1003", so the uncut text grows from 1950
  // to 2695 in small steps. Whichever side of the limit a step falls on, the text must either read
  // back exactly or be the fallback.
  for (int last = 1001; last <= 1300; last += 2) {
    std::vector<int> odd;
    for (int i = 1; i <= last; i += 2) odd.push_back(i);
    Activate(profile, odd);
    std::string text;
    const int result = SelectionText(profile, text);
    EXPECT_LE(text.size(), kMaxSelectionText);
    if (result == 0) {
      ApplySelection(text, profile);
      EXPECT_EQ(ActiveTrees(profile), odd);
    } else {
      EXPECT_EQ(text, "1-.");
    }
  }
}

TEST(SelectCommand, AllReportsTheActiveCount) {
  TProfile profile;
  Fill(profile, 7);
  Activate(profile, {2});
  TStringSink sink;
  SelectAllTrees(profile, sink);
  EXPECT_EQ(sink.Text(), "All 7 trees are now active.\n");
  EXPECT_EQ(profile.ActiveCount(), 7);
}

TEST(SelectCommand, RangeListEchoesTheTextAndReportsTheActiveCount) {
  TProfile profile;
  Fill(profile, 7);
  TStringSink sink;
  EXPECT_TRUE(SelectTrees(profile, "1-3 6", sink));
  EXPECT_EQ(sink.Text(), "Selection: 1-3 6\n4 tree(s) are now active.\n");
  EXPECT_EQ(ActiveTrees(profile), (std::vector<int>{1, 2, 3, 6}));
}

TEST(SelectCommand, RefusedListChangesNothing) {
  TProfile profile;
  Fill(profile, 7);
  Activate(profile, {2, 5});
  TStringSink sink;
  // "3 x" would activate tree 3 if it reached ApplySelection, so the check has to come before any
  // change. The sink is shared by all five texts and must still be empty at the end.
  for (const char* text : {"1-8", "2-1", "1,2", "0", "3 x"}) {
    EXPECT_FALSE(SelectTrees(profile, text, sink)) << text;
  }
  EXPECT_EQ(sink.Text(), "");
  EXPECT_EQ(ActiveTrees(profile), (std::vector<int>{2, 5}));
}

TEST(OrderCommand, StoresTheMethodAndEchoesItsName) {
  const struct {
    int mode;
    const char* echo;
  } cases[] = {
      {omInput, "\nCOMMAND: Trees Order Input\n\n"},
      {omLadderizeLeft, "\nCOMMAND: Trees Order Ladderize left\n\n"},
      {omLadderizeRight, "\nCOMMAND: Trees Order Ladderize right\n\n"},
      {omLeftLightRooted, "\nCOMMAND: Trees Order Left light Rooted\n\n"},
  };
  TProfile profile;
  Fill(profile, 1);
  for (const auto& c : cases) {
    TStringSink sink;
    EXPECT_TRUE(ChooseOrderMethod(profile, c.mode, sink));
    EXPECT_EQ(sink.Text(), c.echo);
    EXPECT_EQ(profile.Selection.OrderMode, c.mode);
  }
}

TEST(OrderCommand, RefusesModesThatAreNoMethod) {
  TProfile profile;
  Fill(profile, 1);
  TStringSink first;
  ASSERT_TRUE(ChooseOrderMethod(profile, omLadderizeRight, first));
  // 260 does not fit in eight bits, where it would wrap to 4, so the mode has to be judged before
  // any narrowing. After each refusal the method stored at the start must still be there.
  for (int mode : {0, 3, 6, -1, 260}) {
    TStringSink sink;
    EXPECT_FALSE(ChooseOrderMethod(profile, mode, sink)) << mode;
    EXPECT_EQ(sink.Text(), "");
    EXPECT_EQ(profile.Selection.OrderMode, omLadderizeRight);
  }
}

TEST(OrderCommand, LeftLightRootedOnlyForFewResolvedLeaves) {
  TProfile profile;
  profile.Init();
  profile.Selection.Init(20);
  // Twenty active leaves are too many and nineteen are accepted. The acceptance also relies on
  // pfFullyResolved being set after Init, since the last step clears that flag and the offer
  // disappears.
  EXPECT_FALSE(LeftLightRootedOffered(profile));
  TLeafSet nineteen;
  nineteen.FillTo(19);
  profile.Selection.SetActive(nineteen);
  EXPECT_TRUE(LeftLightRootedOffered(profile));
  profile.SetFlags(pfFullyResolved, false);
  EXPECT_FALSE(LeftLightRootedOffered(profile));
}

}  // namespace
