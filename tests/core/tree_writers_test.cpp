#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "core/labels.h"
#include "core/tree.h"
#include "output/text_sink.h"
#include "tests/core/tree_builder.h"

using tree_test::CheckTree;
using tree_test::MakeTree;
using tree_test::RandomTreeText;
using tree_test::TreeText;

namespace {

// Labels A, B, C, ... for leaves 1, 2, 3, ...
TLabelTable Letters(int n) {
  TLabelTable labels;
  labels.Init();
  for (int i = 1; i <= n; ++i) labels.AddLabel(std::string(1, static_cast<char>('A' + i - 1)), i);
  return labels;
}

// Labels t1, t2, ... so that a written tree can be read back by the test builder.
TLabelTable Numbered(int n) {
  TLabelTable labels;
  labels.Init();
  for (int i = 1; i <= n; ++i) labels.AddLabel(JoinText("t", std::to_string(i)), i);
  return labels;
}

std::string Newick(const TTree& tree, const TLabelTable& labels) {
  TStringSink sink;
  tree.WriteNewick(sink, labels);
  return sink.Text();
}

std::string Phylip(const TTree& tree, const TLabelTable& labels) {
  TStringSink sink;
  tree.WritePhylip(sink, labels);
  return sink.Text();
}

bool Balanced(const std::string& text) {
  int depth = 0;
  for (char c : text) {
    if (c == '(') ++depth;
    if (c == ')' && --depth < 0) return false;
  }
  return depth == 0;
}

// The splits of a tree read as unrooted: each edge's cluster, taken on the side without leaf 1,
// leaving out the trivial ones.
std::set<std::string> Splits(const TTree& tree) {
  std::set<std::string> splits;
  TLeafSet all;
  for (const TNode* v : Preorder(static_cast<const TNode*>(tree.Root))) {
    if (v->IsLeaf()) all.Include(v->Label);
  }
  for (const TNode* v : Preorder(static_cast<const TNode*>(tree.Root))) {
    TLeafSet side;
    for (const TNode* w : Preorder(v)) {
      if (w->IsLeaf()) side.Include(w->Label);
    }
    if (side.Contains(1)) Difference(all, side, side);
    const int size = side.Count();
    if (size < 2 || size > all.Count() - 2) continue;
    std::string key;
    for (int m = side.First(); m != 0; m = side.HasNext() ? side.Next() : 0) key += std::to_string(m) + ",";
    splits.insert(key);
  }
  return splits;
}

}  // namespace

TEST(WriteNewick, WritesTheTreeWithQuotedLabels) {
  const TLabelTable letters = Letters(5);
  struct Case {
    const char* tree;
    const char* text;
  };
  const std::vector<Case> cases = {
      {"((1,2),3)", "((A,B),C)"},
      {"(1,(2,3,4),5)", "(A,(B,C,D),E)"},
      {"(3,1)", "(C,A)"},
      {"1", "A"},
  };
  for (const Case& c : cases) {
    auto tree = MakeTree(c.tree);
    ASSERT_NE(tree, nullptr);
    EXPECT_EQ(Newick(*tree, letters), c.text);
  }
  TLabelTable odd;
  odd.Init();
  odd.AddLabel("Homo sapiens", 1);
  odd.AddLabel("O'Brien", 2);
  odd.AddLabel("3a", 3);
  auto tree = MakeTree("((1,2),3)");
  EXPECT_EQ(Newick(*tree, odd), "(('Homo sapiens','O''Brien'),'3a')");
}

TEST(WriteNumbered, WritesLeafIndices) {
  auto tree = MakeTree("((3,1),(2,4))");
  ASSERT_NE(tree, nullptr);
  TStringSink sink;
  tree->WriteNumbered(sink);
  EXPECT_EQ(sink.Text(), "((3,1),(2,4))");
  // After a deletion the indices are renumbered: labels 2, 3, 4 become 1, 2, 3.
  tree->DeleteLeaf(1);
  sink.Clear();
  tree->WriteNumbered(sink);
  EXPECT_EQ(sink.Text(), "(2,(1,3))");
}

TEST(WriteHennig, OrdersLighterSubtreesFirstAndWritesIndicesLessOne) {
  struct Case {
    const char* tree;
    const char* text;
    const char* orderedTree;
  };
  const std::vector<Case> cases = {
      // ((C,D),A) with A = 1, C = 3, D = 4
      {"((3,4),1)", "(0 (2 3 ))", "(1,(3,4))"},
      {"(1,(2,3))", "(0 (1 2 ))", "(1,(2,3))"},
      // equal weights keep the first in front and reverse the others
      {"(((1,2),3),(4,5,6))", "((2 (0 1 ))(3 5 4 ))", "((3,(1,2)),(4,6,5))"},
  };
  for (const Case& c : cases) {
    auto tree = MakeTree(c.tree);
    ASSERT_NE(tree, nullptr);
    TStringSink sink;
    tree->WriteHennig(sink);
    EXPECT_EQ(sink.Text(), c.text) << c.tree;
    EXPECT_EQ(TreeText(*tree), c.orderedTree) << c.tree;
  }
}

TEST(WritePhylip, RootedTreesAreWrittenAsNewick) {
  const TLabelTable letters = Letters(5);
  for (const char* text : {"(1,(2,(3,4)))", "((1,2),(3,4))", "(1,2,3)", "((1,2),3)"}) {
    auto tree = MakeTree(text);
    ASSERT_NE(tree, nullptr);
    EXPECT_EQ(Phylip(*tree, letters), Newick(*tree, letters)) << text;
  }
}

TEST(WritePhylip, UnrootedTreesGetABasalMultifurcation) {
  const TLabelTable letters = Letters(5);
  struct Case {
    const char* tree;
    const char* text;
  };
  const std::vector<Case> cases = {
      {"(1,(2,(3,4)))", "(A,B,(C,D))"},  // the stored form of unrooted random trees
      {"((1,2),(3,4))", "((A,B),C,D)"},  // equal weights: the second child goes
      {"((1,2),(3,(4,5)))", "((A,B),C,(D,E))"},
      {"(((1,2),3),(4,5))", "((A,B),C,(D,E))"},  // the heavier first child goes
      {"((1,2),3)", "(A,B,C)"},
      {"(((1,2),3),4)", "((A,B),C,D)"},
      {"(1,2,(3,4))", "(A,B,(C,D))"},  // already a multifurcation
      {"(1,2)", "(A,B)"},
      {"1", "A"},
  };
  for (const Case& c : cases) {
    auto tree = MakeTree(c.tree, false);
    ASSERT_NE(tree, nullptr);
    EXPECT_EQ(Phylip(*tree, letters), c.text) << c.tree;
  }
}

TEST(WritePhylip, UnrootedOutputIsBalancedAndKeepsEverySplit) {
  for (uint32_t seed = 1; seed <= 200; ++seed) {
    const int n = 2 + static_cast<int>(seed % 30);
    const std::string text = RandomTreeText(n, seed, 2 + static_cast<int>(seed % 3));
    auto tree = MakeTree(text, false);
    ASSERT_NE(tree, nullptr);
    const TLabelTable labels = Numbered(n);
    const std::string written = Phylip(*tree, labels);
    ASSERT_TRUE(Balanced(written)) << text << " -> " << written;
    std::string digits;
    for (char c : written) {
      if (c != 't') digits += c;
    }
    auto back = MakeTree(digits);
    ASSERT_NE(back, nullptr) << text << " -> " << written;
    EXPECT_EQ(back->LeafCount, n) << text;
    EXPECT_EQ(Splits(*back), Splits(*tree)) << text << " -> " << written;
    if (tree->Root->Degree == 2 && n > 2) {
      EXPECT_GE(back->Root->Degree, 3) << text << " -> " << written;
    }
  }
}

// ((1,2),(3,4)), last leaf 4. Rerooting above 4 gives (4,(3,(1,2))); heavier first, (((1,2),3),4).
// Post-order numbers from 5: (1,2) = 5, ((1,2),3) = 6, root = 7. Leaves 1, 2, 3 hang from 5, 5, 6;
// then 2n-2 = 6 for the omitted leaf 4; of the internal nodes only (1,2) is neither the root nor
// its first child, and its parent is 6.
TEST(WriteParentVector, FourLeaves) {
  auto tree = MakeTree("((1,2),(3,4))");
  ASSERT_NE(tree, nullptr);
  TStringSink sink;
  tree->WriteParentVector(sink);
  EXPECT_EQ(sink.Text(), "  5  5  6  6  6\n");
  EXPECT_EQ(TreeText(*tree), "(((1,2),3),4)");
}

// (1,(2,(3,(4,5)))), last leaf 5. Rerooting above 5 gives (5,(4,(3,(2,1)))); heavier first,
// ((((2,1),3),4),5). Post-order numbers: (2,1) = 6, ((2,1),3) = 7, (((2,1),3),4) = 8, root = 9.
// Leaves 1..4 hang from 6, 6, 7, 8; then 8 = 2n-2; then (2,1) under 7 and ((2,1),3) under 8.
TEST(WriteParentVector, FiveLeavesInALadder) {
  auto tree = MakeTree("(1,(2,(3,(4,5))))");
  ASSERT_NE(tree, nullptr);
  TStringSink sink;
  tree->WriteParentVector(sink);
  EXPECT_EQ(sink.Text(), "  6  6  7  8  8  7  8\n");
}

// An unrooted tree stored with a basal trichotomy, the last leaf at the root: ((1,2),3,4) is the
// same unrooted tree as the first case and gets the same vector.
TEST(WriteParentVector, LastLeafOnABasalTrichotomy) {
  auto tree = MakeTree("((1,2),3,4)", false);
  ASSERT_NE(tree, nullptr);
  TStringSink sink;
  tree->WriteParentVector(sink);
  EXPECT_EQ(sink.Text(), "  5  5  6  6  6\n");
  EXPECT_EQ(CheckTree(*tree), "");
}

TEST(WriteParentVector, EveryBinaryTreeGivesAParentVectorOfItsUnrootedTree) {
  for (uint32_t seed = 1; seed <= 100; ++seed) {
    const int n = 3 + static_cast<int>(seed % 25);
    const std::string text = RandomTreeText(n, seed, 2);
    auto tree = MakeTree(text, seed % 2 == 0);
    ASSERT_NE(tree, nullptr);
    const std::set<std::string> splits = Splits(*tree);
    TStringSink sink;
    tree->WriteParentVector(sink);
    const std::string& out = sink.Text();
    ASSERT_EQ(out.size(), static_cast<std::size_t>(3 * (2 * n - 3) + 1)) << text;
    // Node k (1..2n-3) hangs from parent[k] and 2n-2 is the top: leaves 1..n by their number (leaf n
    // is the one given as 2n-2), internal nodes in post-order, so every parent is numbered higher.
    const int top = 2 * n - 2;
    std::vector<int> parent(static_cast<std::size_t>(top), 0);
    for (int k = 1; k < top; ++k) {
      parent[static_cast<std::size_t>(k)] = std::stoi(out.substr(static_cast<std::size_t>(3 * (k - 1)), 3));
      ASSERT_GT(parent[static_cast<std::size_t>(k)], k) << text << " -> " << out;
      ASSERT_LE(parent[static_cast<std::size_t>(k)], top) << text << " -> " << out;
    }
    TLeafSet all;
    all.FillTo(n);
    std::set<std::string> rebuilt;
    for (int j = n + 1; j < top; ++j) {
      TLeafSet side;
      for (int leaf = 1; leaf <= n; ++leaf) {
        for (int v = leaf; v < top; v = parent[static_cast<std::size_t>(v)]) {
          if (v == j) side.Include(leaf);
        }
      }
      if (side.Contains(1)) Difference(all, side, side);
      if (side.Count() < 2 || side.Count() > n - 2) continue;
      std::string key;
      for (int m = side.First(); m != 0; m = side.HasNext() ? side.Next() : 0) key += std::to_string(m) + ",";
      rebuilt.insert(key);
    }
    EXPECT_EQ(rebuilt, splits) << text << " -> " << out;
  }
}
