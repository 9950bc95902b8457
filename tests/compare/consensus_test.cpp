#include "compare/consensus.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "compare/compatibility.h"
#include "core/tree.h"
#include "output/error_info.h"
#include "output/progress.h"
#include "output/text_sink.h"
#include "profile/profile.h"
#include "tests/compare/profile_fixture.h"
#include "tests/core/tree_builder.h"
#include "tests/test_support.h"

namespace {

using tree_test::BuildTree;
using tree_test::RandomTreeText;

using compare_test::Fill;
using compare_test::KeyOf;
using compare_test::TBitsKey;

// For each non-trivial cluster of the working copies, the number of active trees holding it:
// counted from the trees themselves, one set of clusters per tree. An unrooted tree has instead a
// cluster for each of its splits, the side without leaf 1, found from every node wherever the tree
// has its root; the side of all leaves but leaf 1 among them.
std::map<TBitsKey, int> BruteCounts(const TProfile& profile) {
  std::map<TBitsKey, int> counts;
  const int n = profile.Selection.ActiveCount;
  const bool rooted = profile.HasAll(pfRooted);
  const TLeafSet all(LeafRange(n));
  TTree tree;
  for (int i = 1; i <= profile.TreeCount(); ++i) {
    if (!profile.Trees.IsActive(i)) continue;
    EXPECT_TRUE(profile.GetTree(i, tree, true));
    std::set<TBitsKey> own;
    if (!rooted) own.insert(KeyOf(TLeafSet(all.Members - TLeafSet({1}).Members)));
    for (const TNode* v : Preorder(static_cast<const TNode*>(tree.Root))) {
      if (v == tree.Root) continue;
      if (rooted) {
        const int size = v->Cluster.Count();
        if (v->IsInternal() && size >= 2 && size < n) own.insert(KeyOf(v->Cluster));
        continue;
      }
      TLeafSet side = v->Cluster;
      if (side.Contains(1)) Difference(all, v->Cluster, side);
      if (side.Count() >= 2) own.insert(KeyOf(side));
    }
    for (const TBitsKey& k : own) ++counts[k];
  }
  return counts;
}

// The clusters of the consensus tree's internal nodes below the root, with their Symbol.
std::map<TBitsKey, int> TreeClusters(const TTree& tree) {
  std::map<TBitsKey, int> clusters;
  for (const TNode* v : Preorder(static_cast<const TNode*>(tree.Root))) {
    if (v->IsInternal() && v != tree.Root) clusters[KeyOf(v->Cluster)] = v->Symbol;
  }
  return clusters;
}

std::string Draw(TConsensus& method) {
  TStringSink sink;
  EXPECT_TRUE(method.Compute(sink));
  return sink.Text();
}

class ConsensusTest : public ::testing::Test {
 protected:
  void SetUp() override { ResetGlobals(); }
  void TearDown() override { ResetGlobals(); }
  TProfile profile;
};

// Many profiles: small ones whose random trees share clusters by chance, larger ones whose trees
// are drawn from a pool of three, so clusters occur in some, most or all of the trees.
TEST_F(ConsensusTest, StrictAndMajorityRuleTreesHoldExactlyTheClustersOfAllAndOfMoreThanHalf) {
  for (int round = 0; round < 160; ++round) {
    const bool rooted = round % 2 == 0;
    const int n = round < 80 ? 4 + round % 5 : 10 + round % 40;
    const int count = 1 + round % 9;
    std::vector<std::string> trees;
    for (int t = 0; t < count; ++t) {
      const uint32_t seed = round < 80 ? static_cast<uint32_t>(round * 31 + t) : static_cast<uint32_t>(round * 7 + t % 3);
      trees.push_back(RandomTreeText(n, seed, 2 + round % 3));
    }
    Fill(profile, n, trees, rooted);
    if (round % 5 == 3 && count > 2) profile.Trees.Deactivate(2);
    if (round % 7 == 4) profile.SetPresentLeaves(TLeafSet(LeafRange(n) - TLeafSet({2}).Members));
    const int active = profile.ActiveCount();
    const std::map<TBitsKey, int> counts = BruteCounts(profile);
    SCOPED_TRACE("round " + std::to_string(round));

    std::map<TBitsKey, int> strict;
    std::map<TBitsKey, int> majority;
    for (const auto& [cluster, c] : counts) {
      if (c == active) strict[cluster] = 0;
      if (2 * c > active) majority[cluster] = c * 100 / active;
    }

    TStrictConsensus day(profile);
    Draw(day);
    EXPECT_EQ(TreeClusters(*day.Tree), strict);
    EXPECT_EQ(day.Tree->Name, "Strict");
    EXPECT_EQ(day.Tree->HasAll(tfRooted), rooted);
    EXPECT_EQ(tree_test::CheckTree(*day.Tree), "");
    EXPECT_EQ(day.Tree->LeafCount, profile.Selection.ActiveCount);

    ASSERT_TRUE(profile.GetClusters());
    TMajorityRule rule(profile);
    Draw(rule);
    EXPECT_EQ(TreeClusters(*rule.Tree), majority);
    EXPECT_EQ(rule.Tree->Name, rule.Threshold == active ? "Strict" : "MajRule");
    EXPECT_EQ(tree_test::CheckTree(*rule.Tree), "");

    TMajorityRule all(profile, 1.0);
    Draw(all);
    std::map<TBitsKey, int> hundred = strict;
    for (auto& [cluster, percent] : hundred) percent = 100;
    EXPECT_EQ(TreeClusters(*all.Tree), hundred);
    EXPECT_EQ(all.Tree->Name, "Strict");
    profile.FreeClusters();
  }
}

// The unrooted tree of `text` written from another root: the branch above a node chosen by
// `seed`, or a root of three or more children (the branch's lighter end dissolved into it).
std::string RandomWriting(const std::string& text, uint32_t seed) {
  auto tree = tree_test::MakeTree(text, false);
  std::vector<TNode*> nodes;
  for (TNode* v : Preorder(tree->Root)) {
    if (v != tree->Root) nodes.push_back(v);
  }
  tree->Reroot(nodes[seed % nodes.size()]);
  if (seed / 7 % 2 == 1) tree->Unroot();
  return tree_test::TreeText(*tree);
}

// The splits of a consensus tree of an unrooted profile: each as its side without leaf 1, the
// trivial ones left out.
std::set<TBitsKey> Splits(const TTree& tree) {
  const TLeafSet all(LeafRange(tree.LeafCount));
  std::set<TBitsKey> splits;
  for (const TNode* v : Preorder(static_cast<const TNode*>(tree.Root))) {
    if (v == tree.Root) continue;
    TLeafSet side = v->Cluster;
    if (side.Contains(1)) Difference(all, v->Cluster, side);
    if (side.Count() >= 2 && side.Count() <= tree.LeafCount - 2) splits.insert(KeyOf(side));
  }
  return splits;
}

// Whether the tree's root has two children, leaf 1 and the node of all other leaves.
bool HangsFromLeaf1(const TTree& tree) {
  const TNode* first = tree.Root->Child;
  return tree.Root->Degree == 2 && (first->Cluster == TLeafSet({1}) || first->Sib->Cluster == TLeafSet({1}));
}

// Unrooted profiles whose trees are written from random roots: strict and majority-rule trees hold
// exactly the splits of all and of more than half of the trees, and every one of them hangs from
// leaf 1 as every tree has its split from the others.
TEST_F(ConsensusTest, UnrootedConsensusTreesHoldTheSplitsOfTheTreesHoweverTheTreesAreWritten) {
  for (uint32_t round = 0; round < 150; ++round) {
    const int n = 4 + static_cast<int>(round % 12);
    const int count = 1 + static_cast<int>(round % 7);
    std::vector<std::string> trees;
    for (int t = 0; t < count; ++t) {
      // Few topologies, so that most splits occur in several trees.
      const uint32_t topology = round * 5 + static_cast<uint32_t>(t % (1 + round % 3));
      const std::string text = RandomTreeText(n, topology, 2 + static_cast<int>(round % 3));
      trees.push_back(RandomWriting(text, round * 11 + static_cast<uint32_t>(t) * 3));
    }
    Fill(profile, n, trees, false);
    const int active = profile.ActiveCount();
    std::map<TBitsKey, int> splits;
    for (const auto& [side, c] : BruteCounts(profile)) {
      if (TLeafSet(TLeafBits{{side.first, side.second}}).Count() <= n - 2) splits[side] = c;
    }
    std::set<TBitsKey> strict;
    std::set<TBitsKey> majority;
    for (const auto& [side, c] : splits) {
      if (c == active) strict.insert(side);
      if (2 * c > active) majority.insert(side);
    }
    SCOPED_TRACE("round " + std::to_string(round));

    TStrictConsensus day(profile);
    Draw(day);
    EXPECT_EQ(Splits(*day.Tree), strict);
    ASSERT_TRUE(profile.GetClusters());
    TMajorityRule all(profile, 1.0);
    Draw(all);
    EXPECT_EQ(Splits(*all.Tree), strict);
    EXPECT_EQ(tree_test::CanonicalText(*all.Tree), tree_test::CanonicalText(*day.Tree));
    TMajorityRule rule(profile);
    Draw(rule);
    EXPECT_EQ(Splits(*rule.Tree), majority);
    EXPECT_TRUE(HangsFromLeaf1(*day.Tree));
    EXPECT_TRUE(HangsFromLeaf1(*all.Tree));
    EXPECT_TRUE(HangsFromLeaf1(*rule.Tree));
    profile.FreeClusters();
  }
}

// One unrooted tree written three ways: the split of leaf 1 from the others is in every tree, so
// the strict and majority-rule trees are the tree itself, hung from leaf 1 alike.
TEST_F(ConsensusTest, OneUnrootedTreeWrittenThreeWaysIsItsOwnConsensus) {
  Fill(profile, 5, {"(1,2,(3,(4,5)))", "((1,2),3,(4,5))", "((1,2),(3,(4,5)))"}, false);
  TStrictConsensus day(profile);
  Draw(day);
  EXPECT_EQ(tree_test::CanonicalText(*day.Tree), "(1,(2,(3,(4,5))))");
  ASSERT_TRUE(profile.GetClusters());
  TMajorityRule rule(profile);
  Draw(rule);
  EXPECT_EQ(tree_test::CanonicalText(*rule.Tree), "(1,(2,(3,(4,5))))");
  for (const auto& [cluster, percent] : TreeClusters(*rule.Tree)) EXPECT_EQ(percent, 100);
}

TEST_F(ConsensusTest, ThresholdsKeepClustersOfMoreThanHalfTheTrees) {
  const std::vector<std::pair<int, int>> cases = {{1, 1}, {2, 2}, {3, 2}, {4, 3}, {5, 3}, {6, 4}};
  for (const auto& [active, threshold] : cases) {
    Fill(profile, 4, std::vector<std::string>(static_cast<std::size_t>(active), "((1,2),3,4)"), true);
    EXPECT_EQ(TMajorityRule(profile).Threshold, threshold) << active;
    EXPECT_EQ(TMajorityRule(profile, 1.0).Threshold, active) << active;
  }
}

// {1,2} in 3 of 4 trees stays, {3,4} in 2 of 4 goes; over 5 trees {1,2} in 3 stays at 60.
TEST_F(ConsensusTest, MajorityRuleOfFourAndFiveTrees) {
  Fill(profile, 5, {"((1,2),(3,4),5)", "((1,2),(3,4),5)", "((1,2),3,4,5)", "(1,2,3,4,5)"}, true);
  TMajorityRule four(profile);
  Draw(four);
  EXPECT_EQ(TreeClusters(*four.Tree), (std::map<TBitsKey, int>{{KeyOf({1, 2}), 75}}));
  EXPECT_EQ(four.Tree->Name, "MajRule");

  Fill(profile, 5, {"((1,2),(3,4),5)", "((1,2),(3,4),5)", "((1,2),3,4,5)", "(1,2,3,4,5)", "(1,(2,3),4,5)"}, true);
  TMajorityRule five(profile);
  Draw(five);
  EXPECT_EQ(TreeClusters(*five.Tree), (std::map<TBitsKey, int>{{KeyOf({1, 2}), 60}}));
}

TEST_F(ConsensusTest, OneTreeGivesThatTreeEverywhereWithAllPercentagesAt100) {
  Fill(profile, 6, {"(((1,2),3),(4,(5,6)))"}, true);
  TStrictConsensus day(profile);
  Draw(day);
  EXPECT_EQ(tree_test::CanonicalText(*day.Tree), "(((1,2),3),(4,(5,6)))");
  TMajorityRule rule(profile);
  Draw(rule);
  EXPECT_EQ(tree_test::CanonicalText(*rule.Tree), "(((1,2),3),(4,(5,6)))");
  for (const auto& [cluster, percent] : TreeClusters(*rule.Tree)) EXPECT_EQ(percent, 100);
  EXPECT_EQ(rule.Tree->Name, "Strict");
}

TEST_F(ConsensusTest, BushesGiveTheBush) {
  Fill(profile, 4, {"(1,2,3,4)", "(1,2,3,4)"}, true);
  TStrictConsensus day(profile);
  Draw(day);
  EXPECT_EQ(tree_test::TreeText(*day.Tree), "(1,2,3,4)");
  TMajorityRule rule(profile);
  Draw(rule);
  EXPECT_EQ(tree_test::TreeText(*rule.Tree), "(1,2,3,4)");
  EXPECT_EQ(rule.Profile->ClusterTable->ClusterCount(), 0);
}

// Leaf k of the consensus tree is the k-th active leaf: with leaf 2 pruned, label 3 follows 1.
TEST_F(ConsensusTest, LeavesStandForTheActiveLeaves) {
  Fill(profile, 5, {"((1,3),(2,4,5))", "((1,(2,3)),(4,5))"}, true);
  profile.SetPresentLeaves(TLeafSet({1, 3, 4, 5}));
  profile.SetOrderMethod(omNone);
  TStrictConsensus day(profile);
  Draw(day);
  EXPECT_EQ(tree_test::CanonicalText(*day.Tree), "((1,3),(4,5))");
  EXPECT_EQ(day.Tree->LeafCount, 4);
}

// Percentages at internal nodes; in the unrooted drawing the node of all leaves but leaf 1 is
// drawn as a plain branch.
TEST_F(ConsensusTest, MajorityRuleDrawsPercentages) {
  Fill(profile, 4, {"((1,2),(3,4))", "((1,2),(3,4))", "((1,2),3,4)"}, true);
  TMajorityRule rule(profile);
  EXPECT_EQ(Draw(rule),
            "\nTREE MajRule = \n\n"
            "  ┌─a\n"
            "┌─100\n"
            "│ └─b\n"
            "┤\n"
            "│ ┌─c\n"
            "└─66\n"
            "  └─d\n\n");

  Fill(profile, 4, {"(1,(2,(3,4)))", "(1,(2,(3,4)))", "(1,((2,3),4))"}, false);
  TMajorityRule unrooted(profile);
  EXPECT_EQ(Draw(unrooted),
            "\nUTREE MajRule = \n\n"
            "┌───a\n"
            "│\n"
            "│┌──b\n"
            "└┤\n"
            " │┌─c\n"
            " └66\n"
            "  └─d\n\n");

  TStrictConsensus day(profile);
  const std::string plain = Draw(day);
  EXPECT_NE(plain.find("UTREE Strict = "), std::string::npos) << plain;
  EXPECT_EQ(plain.find("100"), std::string::npos) << plain;
}

// The strict method stops reading trees once no cluster is left.
TEST_F(ConsensusTest, StrictStopsReadingWhenNoClusterIsLeft) {
  Fill(profile, 4, {"((1,2),(3,4))", "((1,3),(2,4))", "((1,2),(3,4))", "((1,2),(3,4))"}, true);
  TRecordingProgress progress;
  SetCurrentProgress(&progress);
  TStrictConsensus day(profile);
  Draw(day);
  EXPECT_EQ(progress.Number(piTreeNumber), 2);
  EXPECT_EQ(day.Table.Count, 0);
}

TEST_F(ConsensusTest, CancellingStopsWithError99) {
  Fill(profile, 4, std::vector<std::string>(5, "((1,2),(3,4))"), true);
  TRecordingProgress progress;
  SetCurrentProgress(&progress);
  progress.CancelAtUpdate(2);
  TStrictConsensus day(profile);
  TStringSink sink;
  EXPECT_FALSE(day.Compute(sink));
  EXPECT_EQ(ErrorInfo().Code, kErrUserInterrupt);

  ResetErrorInfo();
  SetCurrentProgress(nullptr);
  SetCancelRequested(false);
  ASSERT_TRUE(profile.GetClusters());
  TRecordingProgress again;
  SetCurrentProgress(&again);
  again.CancelAtUpdate(1);
  TMajorityRule rule(profile);
  EXPECT_FALSE(rule.Compute(sink));
  EXPECT_EQ(ErrorInfo().Code, kErrUserInterrupt);
}

bool Overlap(const TBitsKey& a, const TBitsKey& b) {
  const TLeafSet x(TLeafBits{{a.first, a.second}});
  const TLeafSet y(TLeafBits{{b.first, b.second}});
  return !Compatible(x, y);
}

// Semi-strict: the clusters of the active trees that overlap no cluster of any active tree.
// Nelson: the clusters shared by every maximal set of mutually compatible clusters of the highest
// total of (count − 1), found by trying every subset.
TEST_F(ConsensusTest, SemiStrictAndNelsonMatchTheirDefinitions) {
  int profiles = 0;
  int scored = 0;  // profiles whose best cliques score above 0
  int tied = 0;    // profiles with more than one best clique
  for (int round = 0; round < 400 && profiles < 150; ++round) {
    const bool rooted = round % 3 != 0;
    const int n = 4 + round % 4;
    const int count = 2 + round % 4;
    std::vector<std::string> trees;
    for (int t = 0; t < count; ++t) {
      const uint32_t seed = static_cast<uint32_t>(round * 13 + (t % 2 == 0 ? 0 : t));
      trees.push_back(RandomTreeText(n, seed, 2 + round % 3));
    }
    Fill(profile, n, trees, rooted);
    const int active = profile.ActiveCount();
    const std::map<TBitsKey, int> counts = BruteCounts(profile);
    if (counts.size() > 16) continue;
    ++profiles;
    SCOPED_TRACE("round " + std::to_string(round));

    std::map<TBitsKey, int> semi;
    for (const auto& [a, ca] : counts) {
      bool alone = true;
      for (const auto& [b, cb] : counts) alone = alone && !Overlap(a, b);
      if (alone) semi[a] = ca * 100 / active;
    }

    const std::vector<std::pair<TBitsKey, int>> list(counts.begin(), counts.end());
    const int k = static_cast<int>(list.size());
    auto fits = [&](uint32_t mask, int v) {
      for (int u = 0; u < k; ++u)
        if (((mask >> u) & 1u) != 0 &&
            Overlap(list[static_cast<std::size_t>(u)].first, list[static_cast<std::size_t>(v)].first))
          return false;
      return true;
    };
    int best = -1;
    uint32_t common = 0;
    int bestCount = 0;
    for (uint32_t mask = 0; mask < (1u << k); ++mask) {
      bool clique = true;
      bool maximal = true;
      int score = 0;
      for (int v = 0; v < k; ++v) {
        const bool in = ((mask >> v) & 1u) != 0;
        if (in) {
          clique = clique && fits(mask & ~(1u << v), v);
          score += list[static_cast<std::size_t>(v)].second - 1;
        } else if (fits(mask, v)) {
          maximal = false;
        }
      }
      if (!clique || !maximal) continue;
      if (score > best) {
        best = score;
        common = mask;
        bestCount = 1;
      } else if (score == best) {
        common &= mask;
        ++bestCount;
      }
    }
    if (best > 0) ++scored;
    if (bestCount > 1) ++tied;
    std::map<TBitsKey, int> nelson;
    for (int v = 0; v < k; ++v) {
      const auto& [cluster, c] = list[static_cast<std::size_t>(v)];
      if (((common >> v) & 1u) != 0) nelson[cluster] = c * 100 / active;
    }

    ASSERT_TRUE(profile.GetClusters());
    TCompatibilityMatrix matrix;
    matrix.Build(*profile.ClusterTable);
    TSemiStrict semiStrict(profile, matrix);
    Draw(semiStrict);
    EXPECT_EQ(TreeClusters(*semiStrict.Tree), semi);
    EXPECT_EQ(semiStrict.Tree->Name, "SemiStrict");
    EXPECT_EQ(tree_test::CheckTree(*semiStrict.Tree), "");

    TNelson nelsonMethod(profile, matrix);
    const std::string text = Draw(nelsonMethod);
    EXPECT_EQ(TreeClusters(*nelsonMethod.Tree), nelson);
    EXPECT_EQ(nelsonMethod.Tree->Name, "Nelson");
    EXPECT_EQ(tree_test::CheckTree(*nelsonMethod.Tree), "");
    const std::size_t from = text.find("Largest cliques\n\n");
    const std::size_t to = text.find("\nCluster partitions");
    ASSERT_NE(from, std::string::npos);
    ASSERT_NE(to, std::string::npos);
    const std::string lines = text.substr(from, to - from);
    EXPECT_EQ(std::count(lines.begin(), lines.end(), '['), bestCount) << text;
    EXPECT_EQ(matrix.Status, 0);
    profile.FreeClusters();
  }
  EXPECT_GE(profiles, 100);
  EXPECT_GE(scored, 20);
  EXPECT_GE(tied, 20);
}

// {1,2} and {1,3} occur once each and overlap: both maximal cliques score 0 and are listed, no
// cluster is in both, and both consensus trees are the bush.
TEST_F(ConsensusTest, NelsonListsEveryCliqueOfScoreZeroAndTheirPartition) {
  Fill(profile, 4, {"((1,2),3,4)", "((1,3),2,4)"}, true);
  ASSERT_TRUE(profile.GetClusters());
  TCompatibilityMatrix matrix;
  matrix.Build(*profile.ClusterTable);
  TSemiStrict semi(profile, matrix);
  Draw(semi);
  EXPECT_EQ(tree_test::TreeText(*semi.Tree), "(1,2,3,4)");
  TNelson nelson(profile, matrix);
  const std::string text = Draw(nelson);
  EXPECT_EQ(text.substr(0, text.find("\nTREE")),
            "\nLargest cliques\n\n"
            "     [ 1 ]\n"
            "     [ 2 ]\n"
            "\n"
            "Cluster partitions\n\n"
            "   T:[ ]\n"
            "   A:[ 1 2 ]\n"
            "   F:[ ]\n");
  EXPECT_EQ(tree_test::TreeText(*nelson.Tree), "(1,2,3,4)");
}

// No clusters: one empty clique line, every partition empty, the bush.
TEST_F(ConsensusTest, NelsonOfBushesPrintsAnEmptyClique) {
  Fill(profile, 4, {"(1,2,3,4)", "(1,2,3,4)"}, true);
  ASSERT_TRUE(profile.GetClusters());
  TCompatibilityMatrix matrix;
  matrix.Build(*profile.ClusterTable);
  TNelson nelson(profile, matrix);
  const std::string text = Draw(nelson);
  EXPECT_EQ(text.substr(0, text.find("\nTREE")),
            "\nLargest cliques\n\n     [ ]\n\nCluster partitions\n\n   T:[ ]\n   A:[ ]\n   F:[ ]\n");
  EXPECT_EQ(tree_test::TreeText(*nelson.Tree), "(1,2,3,4)");
  TSemiStrict semi(profile, matrix);
  Draw(semi);
  EXPECT_EQ(tree_test::TreeText(*semi.Tree), "(1,2,3,4)");
}

// One tree: semi-strict and Nelson give it back with every percentage at 100.
TEST_F(ConsensusTest, SemiStrictAndNelsonOfOneTreeGiveThatTree) {
  Fill(profile, 6, {"(((1,2),3),(4,(5,6)))"}, true);
  ASSERT_TRUE(profile.GetClusters());
  TCompatibilityMatrix matrix;
  matrix.Build(*profile.ClusterTable);
  TSemiStrict semi(profile, matrix);
  Draw(semi);
  TNelson nelson(profile, matrix);
  Draw(nelson);
  for (const TTree* tree : {semi.Tree.get(), nelson.Tree.get()}) {
    EXPECT_EQ(tree_test::CanonicalText(*tree), "(((1,2),3),(4,(5,6)))");
    for (const auto& [cluster, percent] : TreeClusters(*tree)) EXPECT_EQ(percent, 100);
  }
}

// 45 random binary trees on 12 leaves (ten clusters each, few shared) give more than 240
// clusters: the matrix is empty with status 3 and both methods refuse without an error.
TEST_F(ConsensusTest, MoreThan240ClustersSkipSemiStrictAndNelson) {
  std::vector<std::string> trees;
  for (int t = 0; t < 45; ++t) trees.push_back(RandomTreeText(12, static_cast<uint32_t>(900 + t), 2));
  Fill(profile, 12, trees, true);
  ASSERT_TRUE(profile.GetClusters());
  ASSERT_GT(profile.ClusterTable->ClusterCount(), 240);
  TCompatibilityMatrix matrix;
  matrix.Build(*profile.ClusterTable);
  EXPECT_EQ(matrix.Status, TCompatibilityMatrix::msTooManyClusters);
  EXPECT_EQ(matrix.ClusterCount, 0);
  TStringSink sink;
  TSemiStrict semi(profile, matrix);
  EXPECT_FALSE(semi.Compute(sink));
  TNelson nelson(profile, matrix);
  EXPECT_FALSE(nelson.Compute(sink));
  EXPECT_EQ(sink.Text(), "");
  EXPECT_EQ(semi.Tree, nullptr);
  EXPECT_EQ(nelson.Tree, nullptr);
  EXPECT_EQ(ErrorInfo().Code, 0);
}

//        ┌─ 1        Leaves get positions 1..5 in postorder (here their numbers).
//   ┌────┤            {1,2} is a first child: row 2 (its right end).
//   │    └─ 2         {3,4,5} is a second child: row 3 (its left end).
// ──┤  ┌─ 3           {4,5} is a second child: row 4.
//   └──┤  ┌─ 4
//      └──┤
//         └─ 5
TEST(IntervalTable, StoresEachClusterInItsOwnRow) {
  TTree tree;
  ASSERT_TRUE(BuildTree(tree, "((1,2),(3,(4,5)))"));
  TIntervalTable table;
  ASSERT_TRUE(table.Fill(tree));
  EXPECT_EQ(table.Count, 3);
  EXPECT_EQ(table.ClusterOfRow(2), TLeafSet({1, 2}));
  EXPECT_EQ(table.ClusterOfRow(3), TLeafSet({3, 4, 5}));
  EXPECT_EQ(table.ClusterOfRow(4), TLeafSet({4, 5}));
  EXPECT_TRUE(table.ClusterOfRow(1).IsEmpty());
  EXPECT_TRUE(table.ClusterOfRow(5).IsEmpty());

  TTree other;
  ASSERT_TRUE(BuildTree(other, "((4,5),(1,2,3))"));
  int clusters = 0;
  EXPECT_EQ(table.SharedClusters(other, clusters), 1);
  EXPECT_EQ(clusters, 2);
  table.KeepClustersOf(other);
  EXPECT_EQ(table.Count, 1);
  EXPECT_EQ(table.ClusterOfRow(4), TLeafSet({4, 5}));
}

TEST(IntervalTable, RefusesLeafNumbersOutsideTheRange) {
  TTree tree;
  ASSERT_TRUE(BuildTree(tree, "((1,2),3)"));
  tree.Nodes[3]->Index = 0;
  TIntervalTable table;
  EXPECT_FALSE(table.Fill(tree));
  EXPECT_EQ(table.Count, 0);
}

}  // namespace
