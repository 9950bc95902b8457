/*
 * Checks the size and the leaf set that the agreement functions give for two trees against an
 * exhaustive search, hand-worked pairs and results known beforehand for larger trees. The
 * exhaustive search cuts both trees down to each leaf subset and compares sorted lists of clusters
 * when rooted, or of splits when unrooted. Agreement() picks the function under test from the same
 * flag, so one test body can cover both kinds.
 */
#include "compare/agreement.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "core/tree.h"
#include "output/error_info.h"
#include "output/progress.h"
#include "tests/core/tree_builder.h"

namespace {

using tree_test::BuildTree;
using tree_test::RandomTreeText;

using TBitsKey = std::pair<uint64_t, uint64_t>;

// Bit i stands for leaf i + 1, so mask 5 (binary 101) gives {1,3}.
TLeafBits SubsetBits(unsigned mask) {
  TLeafBits s;
  for (int i = 0; i < 32; ++i)
    if ((mask >> i) & 1u) s.Include(i + 1);
  return s;
}

// The clusters of the tree restricted to s: every node's cluster cut down to s.
std::vector<TBitsKey> RestrictedClusters(const TTree& tree, const TLeafBits& s) {
  std::vector<TBitsKey> keys;
  for (const TNode* v : Preorder(static_cast<const TNode*>(tree.Root))) {
    const TLeafBits c = v->Cluster.Members & s;
    if (!c.IsEmpty()) keys.emplace_back(c.W[0], c.W[1]);
  }
  std::sort(keys.begin(), keys.end());
  // Different nodes can shrink to the same cluster: in ((1,2),3) cut down to {1,3}, both {1,2} and
  // leaf 1 become {1}. Unless repeats are removed, equal restrictions would compare as different;
  // unique() needs the sorted order.
  keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
  return keys;
}

// The splits of the unrooted tree restricted to s, each as its side without the least member of s.
std::vector<TBitsKey> RestrictedSplits(const TTree& tree, const TLeafBits& s) {
  const int least = s.NextMember(1);
  std::vector<TBitsKey> keys;
  for (const TNode* v : Preorder(static_cast<const TNode*>(tree.Root))) {
    TLeafBits c = v->Cluster.Members & s;
    // Which side of an edge lies below it depends on the root, so one side is chosen by rule: over
    // {1,2,3,4}, both {1,2} and {3,4} become {3,4}. The root turns into the empty set, as do nodes
    // without a leaf in s, so the empty key is in the list of any tree that covers s and needs no
    // filter.
    if (c.Contains(least)) c = s - c;
    keys.emplace_back(c.W[0], c.W[1]);
  }
  std::sort(keys.begin(), keys.end());
  keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
  return keys;
}

// Clusters determine a rooted tree and splits an unrooted one, so equal lists mean equal
// restricted trees.
bool Agree(const TTree& a, const TTree& b, const TLeafBits& s, bool rooted) {
  return rooted ? RestrictedClusters(a, s) == RestrictedClusters(b, s) : RestrictedSplits(a, s) == RestrictedSplits(b, s);
}

// The largest size of a leaf subset of 1..n on which both trees agree.
int BruteForceAgreement(const TTree& a, const TTree& b, int n, bool rooted) {
  int best = 0;
  // The work doubles with each leaf; the cross-check stops at 10 leaves, which is 1023 subsets.
  // The shift needs n below 32.
  for (unsigned mask = 1; mask < (1u << n); ++mask) {
    const TLeafBits s = SubsetBits(mask);
    if (s.Count() > best && Agree(a, b, s, rooted)) best = s.Count();
  }
  return best;
}

int Agreement(const TTree& a, const TTree& b, int n, bool rooted, TLeafSet& leaves) {
  return rooted ? RootedAgreement(a, b, n, leaves) : UnrootedAgreement(a, b, n, leaves);
}

class AgreementCrossCheck : public ::testing::TestWithParam<bool> {};

TEST_P(AgreementCrossCheck, SizeMatchesBruteForceAndLeavesAgree) {
  const bool rooted = GetParam();
  for (uint32_t seed = 1; seed <= 300; ++seed) {
    const int n = 3 + static_cast<int>(seed % 8);  // 3..10 leaves
    TTree a, b;
    const std::string textA = RandomTreeText(n, seed, 2);
    // The offset is larger than the 300 seeds of the loop, so the second tree never reuses a seed
    // of the first.
    const std::string textB = RandomTreeText(n, seed + 1000, 2);
    ASSERT_TRUE(BuildTree(a, textA, rooted));
    ASSERT_TRUE(BuildTree(b, textB, rooted));
    SCOPED_TRACE(textA + " / " + textB);
    TLeafSet leaves;
    const int size = Agreement(a, b, n, rooted, leaves);
    EXPECT_EQ(size, BruteForceAgreement(a, b, n, rooted));
    // Several subsets can share the largest size, so the leaves are not compared with one fixed
    // answer but checked for count, range and agreement.
    EXPECT_EQ(leaves.Count(), size);
    EXPECT_TRUE(ContainsSet(TLeafSet(LeafRange(n)), leaves));
    EXPECT_TRUE(Agree(a, b, leaves.Members, rooted));
  }
}

INSTANTIATE_TEST_SUITE_P(RootedAndUnrooted, AgreementCrossCheck, ::testing::Values(true, false),
                         [](const auto& info) { return info.param ? "Rooted" : "Unrooted"; });

struct TAgreementCase {
  const char* First;
  const char* Second;
  bool Rooted;
  int Size;
};

TEST(Agreement, KnownPairs) {
  // In the first pair each choice of three leaves is resolved differently, {1,2,3} as ((1,2),3)
  // and ((1,3),2), so two leaves are the most. In the fifth, dropping leaf 2 leaves (1,(3,4)) in
  // both trees. Unrooted, three leaves have only one shape, so two conflicting four-leaf trees
  // still give 3.
  const TAgreementCase cases[] = {
      {"((1,2),(3,4))", "((1,3),(2,4))", true, 2},
      {"((1,2),(3,4))", "((1,2),(3,4))", true, 4},
      // Same leaves below the root, other pairing: only one cherry and one leaf survive.
      {"(((1,2),3),4)", "(((1,3),2),4)", true, 3},
      // Rooted differently but the same unrooted tree (the split 12|34).
      {"((1,2),(3,4))", "(1,(2,(3,4)))", false, 4},
      {"((1,2),(3,4))", "(1,(2,(3,4)))", true, 3},
      // A basal trichotomy against a two-child root.
      {"(1,2,(3,4))", "((1,2),(3,4))", false, 4},
      {"(1,3,(2,4))", "((1,2),(3,4))", false, 3},
      {"(1,2)", "(2,1)", true, 2},
      {"(1,2)", "(1,2)", false, 2},
      {"1", "1", true, 1},
      {"1", "1", false, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.First) + " / " + c.Second);
    TTree a, b;
    ASSERT_TRUE(BuildTree(a, c.First, c.Rooted));
    ASSERT_TRUE(BuildTree(b, c.Second, c.Rooted));
    TLeafSet leaves;
    EXPECT_EQ(Agreement(a, b, a.LeafCount, c.Rooted, leaves), c.Size);
    EXPECT_EQ(leaves.Count(), c.Size);
  }
}

TEST(Agreement, IdenticalTreesKeepEveryLeaf) {
  for (uint32_t seed = 1; seed <= 5; ++seed) {
    const std::string text = RandomTreeText(100, seed, 2);
    for (const bool rooted : {true, false}) {
      TTree a, b;
      ASSERT_TRUE(BuildTree(a, text, rooted));
      ASSERT_TRUE(BuildTree(b, text, rooted));
      TLeafSet leaves;
      EXPECT_EQ(Agreement(a, b, 100, rooted, leaves), 100);
      EXPECT_EQ(leaves, TLeafSet(LeafRange(100)));
    }
  }
}

TEST(Agreement, UnrootedTreesThatDifferOnlyByTheirRootAgreeEverywhere) {
  for (uint32_t seed = 1; seed <= 10; ++seed) {
    const std::string text = RandomTreeText(40, seed, 2);
    TTree a, b;
    ASSERT_TRUE(BuildTree(a, text, false));
    ASSERT_TRUE(BuildTree(b, text, false));
    // Seeds 1 to 10 pick nodes 2 to 11 as the new root. The flag is cleared afterwards so that b
    // counts as unrooted whatever Reroot() left in it.
    b.Reroot(b.Nodes[1 + seed % 40]);
    b.SetFlags(tfRooted, false);
    ASSERT_EQ(tree_test::CheckTree(b), "");
    TLeafSet leaves;
    EXPECT_EQ(UnrootedAgreement(a, b, 40, leaves), 40);
  }
}

TEST(Agreement, LargeTreesGiveAnAgreementSet) {
  for (uint32_t seed = 1; seed <= 6; ++seed) {
    for (const bool rooted : {true, false}) {
      const int n = rooted ? 100 : 50;
      TTree a, b;
      ASSERT_TRUE(BuildTree(a, RandomTreeText(n, seed, 2), rooted));
      ASSERT_TRUE(BuildTree(b, RandomTreeText(n, seed + 77, 2), rooted));
      TLeafSet leaves;
      const int size = Agreement(a, b, n, rooted, leaves);
      // Two leaves form the same rooted tree everywhere, and three the same unrooted one; the
      // unrooted bound asks for one leaf more than that.
      EXPECT_GE(size, rooted ? 2 : 4);
      EXPECT_EQ(leaves.Count(), size);
      EXPECT_TRUE(Agree(a, b, leaves.Members, rooted));
    }
  }
}

TEST(Agreement, UnsuitableTreesGiveSizeZero) {
  struct TBadCase {
    const char* First;
    const char* Second;
    int N;
  };
  const TBadCase cases[] = {
      {"((1,2,3),4)", "((1,2),(3,4))", 4},  // a polytomy below the root
      {"(1,2,3,4)", "((1,2),(3,4))", 4},    // a star
      {"((1,2),(3,5))", "((1,2),(3,4))", 5},  // other leaves
      {"((1,2),(3,4))", "((1,2),(3,4))", 3},  // a leaf above n
  };
  for (const auto& c : cases) {
    for (const bool rooted : {true, false}) {
      SCOPED_TRACE(std::string(c.First) + " / " + c.Second + (rooted ? " rooted" : " unrooted"));
      TTree a, b;
      ASSERT_TRUE(BuildTree(a, c.First, rooted));
      ASSERT_TRUE(BuildTree(b, c.Second, rooted));
      // Starts with a leaf in it, so that the check for an empty set shows the function clears its
      // result.
      TLeafSet leaves{1};
      EXPECT_EQ(Agreement(a, b, c.N, rooted, leaves), 0);
      EXPECT_TRUE(leaves.IsEmpty());
    }
  }
  TTree empty, b;
  ASSERT_TRUE(BuildTree(b, "((1,2),(3,4))"));
  TLeafSet leaves;
  EXPECT_EQ(RootedAgreement(empty, b, 4, leaves), 0);
  EXPECT_EQ(UnrootedAgreement(empty, b, 4, leaves), 0);
}

TEST(Agreement, CancelStopsWithUserInterrupt) {
  TTree a, b;
  ASSERT_TRUE(BuildTree(a, RandomTreeText(30, 3, 2)));
  ASSERT_TRUE(BuildTree(b, RandomTreeText(30, 4, 2)));
  for (const bool rooted : {true, false}) {
    // Without this the second round could pass on the error code left by the first.
    ResetErrorInfo();
    SetCancelRequested(true);
    TLeafSet leaves;
    // A cancelled run answers -1, which keeps it apart from the 0 given for unsuitable trees.
    EXPECT_EQ(Agreement(a, b, 30, rooted, leaves), -1);
    // EXPECT above, unlike ASSERT, goes on after a failure, so the request is withdrawn in either
    // case and cannot stop a later computation.
    SetCancelRequested(false);
    EXPECT_TRUE(leaves.IsEmpty());
    EXPECT_EQ(ErrorInfo().Code, kErrUserInterrupt);
  }
  ResetErrorInfo();
}

}  // namespace
