#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "core/shape_counts.h"
#include "core/tree.h"
#include "output/text_sink.h"
#include "tests/core/tree_builder.h"

namespace {

using shape_counts::T;
using tree_test::CheckTree;
using tree_test::MakeTree;
using tree_test::TreeText;

// The lowest node whose cluster is exactly `set` (one-child nodes repeat a cluster), by a plain scan.
TNode* NodeWith(TTree& tree, const TLeafSet& set) {
  TNode* found = nullptr;
  for (TNode* v : Preorder(tree.Root)) {
    if (v->Cluster == set) found = v;
  }
  return found;
}

int NodeCount(const TTree& tree) {
  int n = 0;
  for (const TNode* v : Preorder(static_cast<const TNode*>(tree.Root))) {
    (void)v;
    ++n;
  }
  return n;
}

// Refuses nodes once its budget is spent, and counts the nodes it holds.
class TCountingTree : public TTree {
 public:
  int Budget = 1 << 20;
  int Live = 0;
  TNode* NewNode() override {
    if (Budget <= 0) return nullptr;
    --Budget;
    TNode* p = TTree::NewNode();
    if (p != nullptr) ++Live;
    return p;
  }
  void DisposeNode(TNode* p) override {
    if (p != nullptr) --Live;
    TTree::DisposeNode(p);
  }
};

// A caterpillar with the heavier part first: ((...((1,2),3)...),n).
std::string HeavyFirstCaterpillar(int n) {
  std::string s = "1";
  for (int i = 2; i <= n; ++i) s = "(" + s + "," + std::to_string(i) + ")";
  return s;
}

struct RerootCase {
  const char* tree;
  bool rooted;
  TLeafSet above;  // cluster of the node to reroot above
  const char* expected;
  friend void PrintTo(const RerootCase& c, std::ostream* os) { *os << c.tree; }
};

class RerootTest : public testing::TestWithParam<RerootCase> {};

TEST_P(RerootTest, TurnsThePathAroundAndKeepsTheTreeConsistent) {
  const RerootCase& c = GetParam();
  TCountingTree tree;
  ASSERT_TRUE(tree_test::BuildTree(tree, c.tree, c.rooted));
  const int leaves = tree.LeafCount;
  TNode* a = NodeWith(tree, c.above);
  ASSERT_NE(a, nullptr);

  tree.Reroot(a);

  EXPECT_EQ(TreeText(tree), c.expected);
  EXPECT_EQ(CheckTree(tree), "");
  EXPECT_TRUE(tree.HasAll(tfRooted));
  EXPECT_EQ(tree.Error, 0);
  EXPECT_EQ(tree.LeafCount, leaves);
  EXPECT_EQ(tree.Cursor, tree.Root);
  EXPECT_EQ(tree.Live, NodeCount(tree));  // every old path node was freed
  for (const TNode* v : Preorder(static_cast<const TNode*>(tree.Root))) EXPECT_FALSE(v->HasAll(nfMarked));
}

INSTANTIATE_TEST_SUITE_P(
    Trees, RerootTest,
    testing::Values(
        // ((((1,2),3),4),5) above 1: the caterpillar turns into its mirror image.
        RerootCase{"((((1,2),3),4),5)", true, {1}, "(1,(2,(3,(4,5))))"},
        // An unrooted basal trichotomy: the old root is a vertex of the tree and stays, holding its
        // other children, so the split {1,2}|{3,4} survives.
        RerootCase{"((1,2),3,4)", false, {1}, "(1,(2,(3,4)))"},
        // Above a leaf of a binary rooted tree: still binary, the old root is gone.
        RerootCase{"((1,2),(3,4))", true, {3}, "(3,(4,(1,2)))"},
        RerootCase{"((1,(2,3)),(4,5))", true, {2}, "(2,(3,(1,(4,5))))"},
        RerootCase{"((1,2,3),4,(5,6))", false, {2}, "(2,(1,3,(4,(5,6))))"},
        // Above an internal node.
        RerootCase{"(((1,2),3),(4,5))", true, {1, 2}, "((1,2),(3,(4,5)))"},
        RerootCase{"((((1,2),3),4),(5,6))", true, {1, 2}, "((1,2),(3,(4,(5,6))))"},
        // Above a child of the root: nothing moves (the flag is checked by the test).
        RerootCase{"((1,2),(3,4))", false, {1, 2}, "((1,2),(3,4))"},
        RerootCase{"((1,2),3,4)", false, {3}, "((1,2),3,4)"},
        // One-child nodes above the path leave nothing to carry: no childless node remains.
        RerootCase{"(((1,2)))", true, {1}, "(1,(2))"},
        RerootCase{"((((1,2))),3)", true, {1}, "(1,(2,((3))))"},
        RerootCase{"(((1)))", true, {1}, "(1)"}));

TEST(Reroot, OnANodeThatIsNotThereOrTheRootDoesNothing) {
  auto tree = MakeTree("((1,2),(3,4))", false);
  ASSERT_NE(tree, nullptr);
  tree->Reroot(nullptr);
  tree->Reroot(tree->Root);
  EXPECT_EQ(TreeText(*tree), "((1,2),(3,4))");
  EXPECT_FALSE(tree->HasAll(tfRooted));
}

TEST(Reroot, AboveAChildOfTheRootOnlySetsTheRootedFlag) {
  auto tree = MakeTree("((1,2),3,4)", false);
  ASSERT_NE(tree, nullptr);
  const TNode* root = tree->Root;
  tree->Reroot(tree->Nodes[3]);
  EXPECT_TRUE(tree->HasAll(tfRooted));
  EXPECT_EQ(tree->Root, root);
  EXPECT_EQ(tree->Root->Degree, 3);
}

TEST(Reroot, KeepsInternalCountForEveryPossibleBranch) {
  // Rerooting above every node of a tree, and back above the remembered first child, keeps the
  // counts and restores the same rooted tree.
  const char* text = "(((1,2),(3,(4,5))),((6,7),8))";
  auto probe = MakeTree(text);
  ASSERT_NE(probe, nullptr);
  std::vector<TLeafSet> clusters;
  for (const TNode* v : Preorder(static_cast<const TNode*>(probe->Root))) {
    if (v != probe->Root) clusters.push_back(v->Cluster);
  }
  for (const TLeafSet& above : clusters) {
    TCountingTree tree;
    ASSERT_TRUE(tree_test::BuildTree(tree, text));
    const TLeafSet firstChild = tree.Root->Child->Cluster;
    tree.Reroot(NodeWith(tree, above));
    EXPECT_EQ(CheckTree(tree), "");
    EXPECT_EQ(tree.InternalCount, 7);
    EXPECT_TRUE(tree.IsBinary());
    EXPECT_EQ(tree.Live, NodeCount(tree));
    TNode* back = NodeWith(tree, firstChild);
    if (back == nullptr) {
      TLeafSet complement;
      Difference(TLeafSet(LeafRange(8)), firstChild, complement);
      back = NodeWith(tree, complement);
    }
    ASSERT_NE(back, nullptr);
    tree.Reroot(back);
    EXPECT_EQ(tree_test::CanonicalText(tree), tree_test::CanonicalText(*probe));
  }
}

// The splits of an unrooted tree, each as the side without leaf 1.
std::set<std::string> Splits(const TTree& tree) {
  std::set<std::string> splits;
  const TLeafSet all(LeafRange(tree.LeafCount));
  for (const TNode* v : Postorder(static_cast<const TNode*>(tree.Root))) {
    if (v == tree.Root) continue;
    TLeafSet side = v->Cluster;
    if (side.Contains(1)) Difference(all, v->Cluster, side);
    if (side.Count() < 2 || side.Count() > tree.LeafCount - 2) continue;
    std::string key;
    for (int i = 1; i <= tree.LeafCount; ++i) key += side.Contains(i) ? '*' : '.';
    splits.insert(key);
  }
  return splits;
}

// Rerooting an unrooted tree changes where it hangs, never which splits it has, whatever the
// degree of its root.
TEST(Reroot, KeepsEverySplitOfAnUnrootedTree) {
  for (uint32_t seed = 1; seed <= 80; ++seed) {
    const int n = 4 + static_cast<int>(seed % 12);
    const std::string text = tree_test::RandomTreeText(n, seed, 2 + static_cast<int>(seed % 4));
    for (int leaf = 1; leaf <= n; ++leaf) {
      auto tree = tree_test::MakeTree(text, false);
      ASSERT_NE(tree, nullptr) << text;
      const std::set<std::string> before = Splits(*tree);
      tree->Reroot(tree->Nodes[leaf]);
      ASSERT_EQ(tree_test::CheckTree(*tree), "") << text << " above " << leaf;
      EXPECT_EQ(Splits(*tree), before) << text << " above " << leaf;
    }
  }
}

struct RerootBinaryCase {
  const char* tree;
  int leaf;
  const char* expected;
};

// Above a child of a root of three or more children the root is split, the child first; every
// other rerooting is Reroot's.
TEST(RerootBinary, GivesARootOfTwoChildrenAboveEveryLeaf) {
  const RerootBinaryCase cases[] = {
      {"(1,2,(3,(4,5)))", 1, "(1,(2,(3,(4,5))))"},   {"(2,1,(3,(4,5)))", 1, "(1,(2,(3,(4,5))))"},
      {"((3,(4,5)),2,1)", 1, "(1,((3,(4,5)),2))"},   {"(1,2,3,4)", 3, "(3,(1,2,4))"},
      {"((1,2),3,(4,5))", 1, "(1,(2,(3,(4,5))))"},   {"((1,2),(3,(4,5)))", 1, "(1,(2,(3,(4,5))))"},
      {"(1,(2,(3,(4,5))))", 1, "(1,(2,(3,(4,5))))"}, {"((2,3),1)", 1, "((2,3),1)"},
  };
  for (const RerootBinaryCase& c : cases) {
    TCountingTree tree;
    ASSERT_TRUE(tree_test::BuildTree(tree, c.tree, false)) << c.tree;
    tree.RerootBinary(tree.Nodes[static_cast<std::size_t>(c.leaf)]);
    EXPECT_EQ(TreeText(tree), c.expected) << c.tree;
    EXPECT_EQ(CheckTree(tree), "") << c.tree;
    EXPECT_TRUE(tree.HasAll(tfRooted)) << c.tree;
    EXPECT_EQ(tree.Root->Degree, 2) << c.tree;
    EXPECT_EQ(tree.Live, NodeCount(tree)) << c.tree;
  }
}

// However an unrooted tree is written, rerooted above one leaf it is the same tree with the same
// clusters.
TEST(RerootBinary, AboveALeafGivesOneRootedTreeForEveryWritingOfAnUnrootedTree) {
  for (uint32_t seed = 1; seed <= 60; ++seed) {
    const int n = 4 + static_cast<int>(seed % 10);
    const std::string text = tree_test::RandomTreeText(n, seed, 2 + static_cast<int>(seed % 3));
    auto reference = MakeTree(text, false);
    ASSERT_NE(reference, nullptr);
    reference->RerootBinary(reference->Nodes[1]);
    const std::string expected = tree_test::CanonicalText(*reference);
    for (int leaf = 1; leaf <= n; ++leaf) {
      // The same unrooted tree hung from the branch above another leaf, and from a root of
      // three or more children where that branch meets the rest of the tree.
      auto written = MakeTree(text, false);
      ASSERT_NE(written, nullptr);
      written->Reroot(written->Nodes[static_cast<std::size_t>(leaf)]);
      for (const bool basal : {false, true}) {
        auto tree = MakeTree(TreeText(*written), false);
        ASSERT_NE(tree, nullptr);
        if (basal) tree->Unroot();
        tree->RerootBinary(tree->Nodes[1]);
        ASSERT_EQ(CheckTree(*tree), "") << TreeText(*written);
        EXPECT_EQ(tree_test::CanonicalText(*tree), expected)
            << TreeText(*written) << (basal ? " unrooted" : "");
      }
    }
  }
}

TEST(Reroot, WhenANodeIsRefusedLeavesTheTreeAsItWas) {
  for (int budget = 0; budget < 3; ++budget) {  // the path needs three new nodes
    TCountingTree tree;
    ASSERT_TRUE(tree_test::BuildTree(tree, "((((1,2),3),4),5)", false));
    tree.Budget = budget;
    tree.Reroot(tree.Nodes[1]);
    EXPECT_EQ(tree.Error, 1);
    EXPECT_EQ(TreeText(tree), "((((1,2),3),4),5)");
    EXPECT_EQ(CheckTree(tree), "");
    EXPECT_FALSE(tree.HasAll(tfRooted));
    EXPECT_EQ(tree.Live, NodeCount(tree));
  }
}

TEST(Reroot, IgnoresMarksLeftOnOtherNodes) {
  auto tree = MakeTree("(((1,2),3),(4,5))");
  ASSERT_NE(tree, nullptr);
  tree->Nodes[3]->SetFlags(nfMarked, true);
  tree->Reroot(tree->Nodes[1]);
  EXPECT_EQ(TreeText(*tree), "(1,(2,(3,(4,5))))");
  EXPECT_EQ(CheckTree(*tree), "");
}

TEST(MakeRootBinary, GroupsAllButTheFirstChild) {
  auto tree = MakeTree("(1,(2,3),4,5)", false);
  ASSERT_NE(tree, nullptr);
  tree->MakeRootBinary();
  EXPECT_EQ(TreeText(*tree), "(1,((2,3),4,5))");
  EXPECT_EQ(tree->InternalCount, 3);
  EXPECT_EQ(CheckTree(*tree), "");
}

TEST(MakeRootBinary, LeavesABinaryRootAlone) {
  auto tree = MakeTree("(1,(2,3))", false);
  ASSERT_NE(tree, nullptr);
  tree->MakeRootBinary();
  EXPECT_EQ(TreeText(*tree), "(1,(2,3))");
  EXPECT_EQ(tree->InternalCount, 2);
}

TEST(MakeRootBinary, WhenTheNodeIsRefusedChangesNothing) {
  TCountingTree tree;
  ASSERT_TRUE(tree_test::BuildTree(tree, "(1,2,3)", false));
  tree.Budget = 0;
  tree.MakeRootBinary();
  EXPECT_EQ(tree.Error, 1);
  EXPECT_EQ(TreeText(tree), "(1,2,3)");
  EXPECT_EQ(CheckTree(tree), "");
}

TEST(MakeRootBinary, UndoesUnroot) {
  auto tree = MakeTree("(1,((2,3),4))", false);
  ASSERT_NE(tree, nullptr);
  tree->Unroot();
  tree->MakeRootBinary();
  EXPECT_EQ(TreeText(*tree), "(1,((2,3),4))");
  EXPECT_EQ(CheckTree(*tree), "");
}

struct TextCase {
  const char* tree;
  const char* expected;
  friend void PrintTo(const TextCase& c, std::ostream* os) { *os << c.tree; }
};

class UnrootTest : public testing::TestWithParam<TextCase> {};

TEST_P(UnrootTest, DissolvesTheHeavierChildOfTheRoot) {
  auto tree = MakeTree(GetParam().tree);
  ASSERT_NE(tree, nullptr);
  const int internals = tree->InternalCount;
  tree->Unroot();
  EXPECT_EQ(TreeText(*tree), GetParam().expected);
  EXPECT_EQ(CheckTree(*tree), "");
  EXPECT_EQ(tree->InternalCount, internals - 1);
}

INSTANTIATE_TEST_SUITE_P(Trees, UnrootTest,
                         testing::Values(
                             // Equal weights dissolve the first child.
                             TextCase{"((1,2),(3,4))", "(1,2,(3,4))"},
                             TextCase{"((1,2),(3,(4,5)))", "((1,2),3,(4,5))"},
                             TextCase{"(1,(2,3))", "(1,2,3)"},
                             TextCase{"(((1,2),3),4)", "((1,2),3,4)"}));

TEST(Unroot, LeavesATwoLeafTreeAlone) {
  auto tree = MakeTree("(1,2)");
  ASSERT_NE(tree, nullptr);
  tree->Unroot();
  EXPECT_EQ(TreeText(*tree), "(1,2)");
  EXPECT_EQ(tree->InternalCount, 1);
}

struct OrderCase {
  int mode;
  std::string tree;
  std::string expected;
  friend void PrintTo(const OrderCase& c, std::ostream* os) { *os << c.mode << " " << c.tree; }
};

class OrderTest : public testing::TestWithParam<OrderCase> {};

TEST_P(OrderTest, SortsTheChildrenOfEveryNode) {
  auto tree = MakeTree(GetParam().tree);
  ASSERT_NE(tree, nullptr);
  tree->Order(GetParam().mode);
  EXPECT_EQ(TreeText(*tree), GetParam().expected);
  EXPECT_EQ(CheckTree(*tree), "");
}

INSTANTIATE_TEST_SUITE_P(
    Modes, OrderTest,
    testing::Values(
        OrderCase{1, "(1,(2,3))", "((2,3),1)"},
        OrderCase{2, "((2,3),1)", "(1,(2,3))"},
        OrderCase{4, "((3,4),(1,2))", "((1,2),(3,4))"},
        OrderCase{4, "(4,3,2,1)", "(1,2,3,4)"},
        OrderCase{4, "((5,(4,2)),(3,1))", "((1,3),((2,4),5))"},
        // A run of equal children keeps its first in front and the others reversed.
        OrderCase{1, "(1,2,3,4)", "(1,4,3,2)"},
        OrderCase{2, "(1,2,3,4)", "(1,4,3,2)"},
        OrderCase{5, "(1,2,3,4)", "(1,4,3,2)"},
        OrderCase{2, "((1,2,3),(4,5),6)", "(6,(4,5),(1,3,2))"},
        OrderCase{1, "(6,(4,5),(1,2,3))", "((1,3,2),(4,5),6)"},
        OrderCase{1, "((1,(2,3)),4)", "(((2,3),1),4)"},
        OrderCase{2, "(((1,2),3),(4,(5,6),7,8))", "((3,(1,2)),(4,8,7,(5,6)))"},
        OrderCase{5, "((1,(2,3)),(4,5))", "((4,5),(1,(2,3)))"},
        // Equal weights: the caterpillar (shape 1) before the balanced tree (shape 2). The
        // caterpillar is given heavy side first, so its number is right only when it was ordered
        // before the root's children were compared.
        OrderCase{5, "(((1,2),(3,4)),(((7,8),6),5))", "((5,(6,(7,8))),((1,2),(3,4)))"},
        OrderCase{0, "(((1,2),(3,4)),(((7,8),6),5))", "(((1,2),(3,4)),(((7,8),6),5))"},
        OrderCase{3, "((2,3),1)", "((2,3),1)"},
        // Mode 5 is defined up to 20 leaves.
        OrderCase{5, HeavyFirstCaterpillar(21), HeavyFirstCaterpillar(21)},
        OrderCase{2, HeavyFirstCaterpillar(3), "(3,(1,2))"}));

TEST(Order, LeftLightRootedOnTwentyLeavesPutsTheLightSideFirst) {
  auto tree = MakeTree(HeavyFirstCaterpillar(20));
  ASSERT_NE(tree, nullptr);
  tree->Order(5);
  EXPECT_EQ(tree->Root->Child->Weight, 1);
  EXPECT_EQ(tree->Root->Child->Label, 20);
}

TEST(OrderSubtree, OrdersOnlyTheSubtreeBelowTheNode) {
  // (((2,3),1),((4,5),6)): only the first child of the root is ordered.
  auto tree = MakeTree("(((2,3),1),((4,5),6))");
  ASSERT_NE(tree, nullptr);
  tree->OrderSubtree(2, tree->Root->Child);
  EXPECT_EQ(TreeText(*tree), "((1,(2,3)),((4,5),6))");
  tree->OrderSubtree(1, tree->Nodes[4]->Anc);
  EXPECT_EQ(TreeText(*tree), "((1,(2,3)),((4,5),6))");
}

TEST(OrderSubtree, LeftLightRootedDependsOnTheSubtreeWeight) {
  // A 21-leaf caterpillar beside leaf 22: too heavy. Its 20-leaf part can be ordered, although
  // the tree has more than 20 leaves.
  const std::string text = JoinText("(", HeavyFirstCaterpillar(21), ",22)");
  auto tree = MakeTree(text);
  ASSERT_NE(tree, nullptr);
  tree->OrderSubtree(5, tree->Root->Child);
  EXPECT_EQ(TreeText(*tree), text);
  tree->Order(5);
  EXPECT_EQ(TreeText(*tree), text);

  TNode* twenty = tree->Root->Child->Child;
  ASSERT_EQ(twenty->Weight, 20);
  tree->OrderSubtree(5, twenty);
  EXPECT_EQ(twenty->Child->Label, 20);
  EXPECT_EQ(tree->Root->Child->Child, twenty);  // the rest keeps its order
  EXPECT_EQ(TreeText(tree->Root->Child->Child->Sib), "21");
  EXPECT_EQ(CheckTree(*tree), "");
}

TEST(ShapeCounts, FollowTheWedderburnEtheringtonRecurrence) {
  std::vector<int64_t> t(21, 0);
  t[1] = 1;
  for (int n = 2; n <= 20; ++n) {
    for (int i = 1; 2 * i < n; ++i) t[n] += t[i] * t[n - i];
    if (n % 2 == 0) t[n] += t[n / 2] * (t[n / 2] + 1) / 2;
  }
  for (int n = 1; n <= 20; ++n) EXPECT_EQ(T(n), t[n]) << n;
  EXPECT_EQ(T(0), 0);
  EXPECT_EQ(T(21), 0);
  EXPECT_EQ(shape_counts::C2(98), 4851);
  EXPECT_EQ(shape_counts::C3(6), 56);
  EXPECT_EQ(shape_counts::C2(T(20)), int64_t{293547} * 293548 / 2);
}

// Every rooted binary shape of n leaves, each once, with "x" for a leaf: pairs of shapes of
// a ≤ b leaves, the pair of two shapes of equal size taken once.
std::vector<std::string> Shapes(int n) {
  if (n == 1) return {"x"};
  std::vector<std::string> out;
  for (int a = 1; 2 * a <= n; ++a) {
    const std::vector<std::string> left = Shapes(a);
    const std::vector<std::string> right = Shapes(n - a);
    for (std::size_t i = 0; i < left.size(); ++i) {
      for (std::size_t j = a == n - a ? i : 0; j < right.size(); ++j) out.push_back("(" + left[i] + "," + right[j] + ")");
    }
  }
  return out;
}

// Numbers the leaves left to right; `mirror` also reverses every child pair.
std::string Numbered(const std::string& shape, bool mirror) {
  std::function<std::string(std::size_t&)> parse = [&](std::size_t& pos) -> std::string {
    if (shape[pos] == 'x') {
      ++pos;
      return "x";
    }
    ++pos;  // (
    std::string a = parse(pos);
    ++pos;  // ,
    std::string b = parse(pos);
    ++pos;  // )
    return mirror ? "(" + b + "," + a + ")" : "(" + a + "," + b + ")";
  };
  std::size_t pos = 0;
  std::string s = parse(pos);
  std::string out;
  int leaf = 0;
  for (char ch : s) out += ch == 'x' ? std::to_string(++leaf) : std::string(1, ch);
  return out;
}

TEST(ShapeNumber, NumbersTheShapesOfEachSizeOneToT) {
  for (int n = 1; n <= 10; ++n) {
    const std::vector<std::string> shapes = Shapes(n);
    ASSERT_EQ(static_cast<int64_t>(shapes.size()), T(n)) << n;
    std::set<int32_t> numbers;
    for (const std::string& shape : shapes) {
      int32_t number[2] = {0, 0};
      for (bool mirror : {false, true}) {
        auto tree = MakeTree(Numbered(shape, mirror));
        ASSERT_NE(tree, nullptr) << shape;
        tree->Order(5);
        number[mirror ? 1 : 0] = tree->ShapeNumber(tree->Root);
      }
      EXPECT_EQ(number[0], number[1]) << shape;
      numbers.insert(number[0]);
    }
    EXPECT_EQ(static_cast<int64_t>(numbers.size()), T(n)) << n;
    EXPECT_EQ(*numbers.begin(), 1) << n;
    EXPECT_EQ(*numbers.rbegin(), T(n)) << n;
  }
}

TEST(ShapeNumber, OfFourLeavesIsOneForTheCaterpillarAndTwoForTheBalancedTree) {
  auto caterpillar = MakeTree("(1,(2,(3,4)))");
  auto balanced = MakeTree("((1,2),(3,4))");
  ASSERT_NE(caterpillar, nullptr);
  ASSERT_NE(balanced, nullptr);
  EXPECT_EQ(caterpillar->ShapeNumber(caterpillar->Root), 1);
  EXPECT_EQ(balanced->ShapeNumber(balanced->Root), 2);
  EXPECT_EQ(balanced->ShapeNumber(balanced->Nodes[1]), 1);
  EXPECT_EQ(balanced->ShapeNumber(balanced->Root->Child), 1);
}

TEST(ShapeNumber, OfTwentyLeavesStaysWithinT) {
  // The first shape of 20 leaves (the caterpillar) and the last (two copies of the last shape of
  // 10 leaves).
  auto caterpillar = MakeTree(HeavyFirstCaterpillar(20));
  ASSERT_NE(caterpillar, nullptr);
  caterpillar->Order(5);
  EXPECT_EQ(caterpillar->ShapeNumber(caterpillar->Root), 1);

  const std::vector<std::string> tens = Shapes(10);
  std::string last = "(" + tens.back() + "," + tens.back() + ")";
  auto tree = MakeTree(Numbered(last, false));
  ASSERT_NE(tree, nullptr);
  tree->Order(5);
  EXPECT_EQ(tree->ShapeNumber(tree->Root), T(20));
}

}  // namespace
