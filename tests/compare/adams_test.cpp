#include "compare/adams.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>
#include <vector>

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
using tree_test::CanonicalText;
using tree_test::RandomTreeText;

using compare_test::KeyOf;
using compare_test::TBitsKey;

// The Adams tests take working copies in their decoded child order, without reordering.
void Fill(TProfile& profile, int n, const std::vector<std::string>& trees, bool rooted) {
  compare_test::Fill(profile, n, trees, rooted);
  profile.SetOrderMethod(omNone);
}

std::vector<std::unique_ptr<TTree>> WorkingCopies(const TProfile& profile) {
  std::vector<std::unique_ptr<TTree>> copies;
  for (int i = 1; i <= profile.TreeCount(); ++i) {
    if (!profile.Trees.IsActive(i)) continue;
    auto tree = std::make_unique<TTree>();
    EXPECT_TRUE(profile.GetTree(i, *tree, true));
    if (!profile.HasAll(pfRooted)) tree->RerootBinary(tree->FirstLeaf());
    copies.push_back(std::move(tree));
  }
  return copies;
}

// The smallest node whose cluster holds `set`, found by looking at every node.
const TNode* SmallestAbove(const TTree& tree, const TLeafSet& set) {
  const TNode* best = nullptr;
  for (const TNode* v : Preorder(static_cast<const TNode*>(tree.Root))) {
    if (ContainsSet(v->Cluster, set) && (best == nullptr || v->Cluster.Count() < best->Cluster.Count())) best = v;
  }
  return best;
}

// The child of `top` holding leaf x.
const TNode* ChildHolding(const TNode* top, int x) {
  for (const TNode* c : Children(top)) {
    if (c->Cluster.Contains(x)) return c;
  }
  return nullptr;
}

// Adams clusters from their definition: the leaves of S split into classes of leaves that every
// tree keeps in one child of the smallest node above S, and each class of 3 or more is split again.
void AdamsClusters(const std::vector<std::unique_ptr<TTree>>& trees, const TLeafSet& s, std::set<TBitsKey>& out) {
  std::vector<int> leaves;
  for (int k = 1; k <= kMaxLeaves; ++k) {
    if (s.Contains(k)) leaves.push_back(k);
  }
  std::vector<bool> done(leaves.size(), false);
  for (std::size_t a = 0; a < leaves.size(); ++a) {
    if (done[a]) continue;
    TLeafSet block;
    for (std::size_t b = a; b < leaves.size(); ++b) {
      bool together = true;
      for (const auto& t : trees) {
        const TNode* top = SmallestAbove(*t, s);
        together = together && ChildHolding(top, leaves[a]) == ChildHolding(top, leaves[b]);
      }
      if (together) {
        done[b] = true;
        block.Include(leaves[b]);
      }
    }
    if (block == s) continue;  // cannot happen for trees over S, kept against an endless descent
    if (block.Count() >= 2) out.insert(KeyOf(block));
    if (block.Count() >= 3) AdamsClusters(trees, block, out);
  }
}

std::set<TBitsKey> TreeClusters(const TTree& tree) {
  std::set<TBitsKey> clusters;
  for (const TNode* v : Preorder(static_cast<const TNode*>(tree.Root))) {
    if (v->IsInternal() && v != tree.Root) clusters.insert(KeyOf(v->Cluster));
  }
  return clusters;
}

// A nests in B (A ⊊ B) when the smallest node above A lies strictly below the one above B.
bool Nests(const TTree& tree, const TLeafSet& a, const TLeafSet& b) {
  const TNode* low = SmallestAbove(tree, a);
  const TNode* high = SmallestAbove(tree, b);
  return low != high && ContainsSet(high->Cluster, low->Cluster);
}

TLeafSet FromMask(unsigned mask) {
  TLeafSet s;
  for (int k = 0; k < 8; ++k) {
    if ((mask >> k) & 1u) s.Include(k + 1);
  }
  return s;
}

std::string Draw(TConsensus& method) {
  TStringSink sink;
  EXPECT_TRUE(method.Compute(sink));
  return sink.Text();
}

class AdamsTest : public ::testing::Test {
 protected:
  void SetUp() override { ResetGlobals(); }
  void TearDown() override { ResetGlobals(); }
  TProfile profile;
};

TEST_F(AdamsTest, WorkedExamples) {
  struct TCase {
    int n;
    std::vector<std::string> trees;
    std::string adams;
  };
  const std::vector<TCase> cases = {
      {4, {"((1,2),(3,4))", "((1,3),(2,4))"}, "(1,2,3,4)"},
      // {1,2} is not a cluster of the second tree, but both keep 1 and 2 apart from 3 and 4, 5.
      {5, {"((1,2),(3,(4,5)))", "((1,(2,3)),(4,5))"}, "((1,2),3,(4,5))"},
      // 5 wanders from the top to the bottom; the two trees share no cluster at all.
      {5, {"(5,(1,(2,(3,4))))", "(1,(2,(3,(4,5))))"}, "(1,(2,(3,4)),5)"},
      {6, {"(((1,2),3),(4,(5,6)))"}, "(((1,2),3),(4,(5,6)))"},
      {6, {"(((1,2),3),(4,(5,6)))", "(((1,2),3),(4,(5,6)))", "(((1,2),3),(4,(5,6)))"}, "(((1,2),3),(4,(5,6)))"},
      {6, {"(((1,2),3),(4,(5,6)))", "(1,2,3,4,5,6)"}, "(1,2,3,4,5,6)"},
      {6, {"(1,2,3,4,5,6)", "((1,2),(3,4),(5,6))"}, "(1,2,3,4,5,6)"},
      {3, {"((1,2),3)", "(1,(2,3))"}, "(1,2,3)"},
      {2, {"(1,2)"}, "(1,2)"},
      {1, {"1"}, "(1)"},
  };
  for (const TCase& c : cases) {
    Fill(profile, c.n, c.trees, true);
    TAdams adams(profile);
    Draw(adams);
    EXPECT_EQ(CanonicalText(*adams.Tree), c.adams) << c.trees.front();
    EXPECT_EQ(tree_test::CheckTree(*adams.Tree), "") << c.trees.front();
  }
}

// Small profiles of random trees: the tree holds exactly the classes of the definition; every
// nesting common to all trees, over all pairs of leaf sets, is one of the Adams tree; and every
// nesting between two clusters of the Adams tree holds in every tree.
TEST_F(AdamsTest, MatchesTheDefinitionAndKeepsOnlyNestingsOfAllTrees) {
  for (int round = 0; round < 120; ++round) {
    const int n = 4 + round % 5;
    const int count = 1 + round % 4;
    const bool rooted = round % 3 != 2;
    std::vector<std::string> trees;
    for (int t = 0; t < count; ++t) trees.push_back(RandomTreeText(n, static_cast<uint32_t>(round * 13 + t), 2 + round % 2));
    Fill(profile, n, trees, rooted);
    SCOPED_TRACE("round " + std::to_string(round));
    const auto copies = WorkingCopies(profile);
    std::set<TBitsKey> expected;
    AdamsClusters(copies, TLeafSet(LeafRange(n)), expected);

    TAdams adams(profile);
    Draw(adams);
    ASSERT_EQ(tree_test::CheckTree(*adams.Tree), "");
    EXPECT_EQ(TreeClusters(*adams.Tree), expected);
    EXPECT_EQ(adams.Tree->HasAll(tfRooted), rooted);

    const unsigned all = (1u << n) - 1;
    std::set<unsigned> clusters;
    for (const TNode* v : Preorder(static_cast<const TNode*>(adams.Tree->Root))) {
      clusters.insert(static_cast<unsigned>(v->Cluster.Members.W[0] >> 1));
    }
    for (unsigned b = 1; b <= all; ++b) {
      for (unsigned a = (b - 1) & b; a != 0; a = (a - 1) & b) {
        bool everywhere = true;
        for (const auto& t : copies) everywhere = everywhere && Nests(*t, FromMask(a), FromMask(b));
        const bool inAdams = Nests(*adams.Tree, FromMask(a), FromMask(b));
        if (everywhere) {
          ASSERT_TRUE(inAdams) << a << " in " << b;
        }
        if (inAdams && clusters.count(a) != 0 && clusters.count(b) != 0) {
          ASSERT_TRUE(everywhere) << a << " in " << b;
        }
      }
    }
  }
}

TEST_F(AdamsTest, DrawsAPlainTreeNamedAdams) {
  Fill(profile, 4, {"((1,2),(3,4))", "((1,2),3,4)"}, true);
  TAdams adams(profile);
  EXPECT_EQ(Draw(adams),
            "\nTREE Adams = \n\n"
            "  ┌─a\n"
            "┌─┤\n"
            "│ └─b\n"
            "┤\n"
            "├───c\n"
            "│\n"
            "└───d\n\n");

  Fill(profile, 4, {"((1,2),(3,4))"}, false);
  TAdams unrooted(profile);
  EXPECT_NE(Draw(unrooted).find("UTREE Adams = "), std::string::npos);
}

// Leaf k is the k-th active leaf, and inactive trees are not read.
TEST_F(AdamsTest, WorksOnActiveLeavesAndTrees) {
  Fill(profile, 5, {"((1,3),(2,4,5))", "(1,2,3,4,5)", "((1,(2,3)),(4,5))"}, true);
  profile.Trees.Deactivate(2);
  profile.SetPresentLeaves(TLeafSet({1, 3, 4, 5}));
  TAdams adams(profile);
  Draw(adams);
  EXPECT_EQ(adams.Tree->LeafCount, 4);
  EXPECT_EQ(CanonicalText(*adams.Tree), "((1,3),(4,5))");
}

// The walk splits the root, then {1,2,3}; {4,5} has too few leaves to be split.
TEST_F(AdamsTest, CountsTheNodesSplitAndTheTreesRead) {
  Fill(profile, 5, {"(((1,2),3),(4,5))", "(((1,2),3),(4,5))"}, true);
  TRecordingProgress progress;
  SetCurrentProgress(&progress);
  TAdams adams(profile);
  Draw(adams);
  EXPECT_EQ(adams.Step, 2);
  EXPECT_EQ(progress.Number(piCluster), 2);
  EXPECT_EQ(progress.Number(piTreeNumber), 2);
}

TEST_F(AdamsTest, CancellingStopsWithError99) {
  Fill(profile, 4, std::vector<std::string>(3, "((1,2),(3,4))"), true);
  TRecordingProgress progress;
  SetCurrentProgress(&progress);
  progress.CancelAtUpdate(2);
  TAdams adams(profile);
  TStringSink sink;
  EXPECT_FALSE(adams.Compute(sink));
  EXPECT_EQ(ErrorInfo().Code, kErrUserInterrupt);
  EXPECT_EQ(sink.Text(), "");
}

TEST_F(AdamsTest, ProductPartitionSplitsBlocksByThePreviousLabels) {
  TProductPartition p;
  const TLeafSet s({1, 2, 3, 4, 5, 6});
  p.Start(s, 6);
  p.NextTree();
  p.Split(TLeafSet({1, 2, 3}));
  p.Split(TLeafSet({4, 5, 6}));
  p.Close();
  p.NextTree();
  p.Split(TLeafSet({1, 4}));
  p.Split(TLeafSet({2, 3, 5, 6}));
  p.Close();
  ASSERT_EQ(p.BlockTotal, 4);
  EXPECT_EQ(p.Block(1, s), TLeafSet({1}));
  EXPECT_EQ(p.Block(2, s), TLeafSet({4}));
  EXPECT_EQ(p.Block(3, s), TLeafSet({2, 3}));
  EXPECT_EQ(p.Block(4, s), TLeafSet({5, 6}));
  // Labels of leaves outside the subset do not leak into its blocks.
  EXPECT_EQ(p.Block(3, TLeafSet({2})), TLeafSet({2}));
}

}  // namespace
