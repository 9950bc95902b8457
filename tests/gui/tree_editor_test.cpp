/*
 * Checks tree editing at three levels. The first tests call the editing functions on bare trees
 * built from text and compare the results with leaf sets worked out separately. The next ones
 * drive an editor on a plain widget with mouse and key events and record its signals and beeps.
 * The last ones go through a window over a session: menu command, tool box, keep question and
 * saved file. Clicks name nodes by pre-order position, so a number has a meaning only for the tree
 * as it stands at that moment.
 */
#include "app/gui/tree_editor.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QMdiArea>
#include <QMenu>
#include <QTemporaryDir>
#include <QWidget>
#include <QtTest/QTest>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "app/commands/file_commands.h"
#include "app/commands/session.h"
#include "app/gui/command_ids.h"
#include "app/gui/control_id.h"
#include "app/gui/edit_tools.h"
#include "app/gui/speed_bar.h"
#include "app/gui/tool_box.h"
#include "app/gui/tree_window.h"
#include "core/labels.h"
#include "core/leaf_selection.h"
#include "core/tree_storage.h"
#include "files/tree_file.h"
#include "output/display_buffer.h"
#include "output/error_info.h"
#include "profile/profile.h"
#include "tests/core/tree_builder.h"
#include "tests/gui/scripted_dialogs.h"

namespace {

using tree_test::BuildTree;
using tree_test::CheckTree;
using tree_test::RandomTreeText;
using tree_test::TreeText;

using TLabels = std::set<int>;
using TClusters = std::set<TLabels>;

// The fixture: a root of three children, two binary clades and a polytomy.
constexpr const char* kFixture = "((1,2),((3,4),5),(6,7,8))";

// Returns null when the text cannot be built, so a test checks the pointer before using the tree.
std::unique_ptr<TEditTree> EditTreeOf(const std::string& text) {
  auto tree = std::make_unique<TEditTree>();
  if (!BuildTree(*tree, text)) return nullptr;
  return tree;
}

// The nodes are copied out first, so a caller can edit the tree without disturbing a running
// traversal. Trees built from the same text list their nodes in the same order, which lets a loop
// use index k on a fresh tree each time.
std::vector<TNode*> PreorderNodes(TTree& tree) {
  std::vector<TNode*> nodes;
  for (TNode* v : Preorder(tree.Root)) nodes.push_back(v);
  return nodes;
}

// For a leaf the result is the set of its own label.
TLabels LabelsBelow(const TNode* top) {
  TLabels labels;
  for (const TNode* v : Postorder(top)) {
    if (v->IsLeaf()) labels.insert(v->Label);
  }
  return labels;
}

// The leaf sets of the internal nodes, by label.
TClusters Clusters(const TTree& tree) {
  // Sets of sets ignore the order of children, so rotating or ladderizing a tree leaves its
  // clusters equal. The root's full leaf set is among them.
  TClusters clusters;
  for (const TNode* v : Preorder(static_cast<const TNode*>(tree.Root))) {
    if (v->IsInternal()) clusters.insert(LabelsBelow(v));
  }
  return clusters;
}

// The nontrivial splits of the tree taken as unrooted, each as the side without the smallest label.
std::set<TLabels> Splits(const TTree& tree) {
  const TLabels all = LabelsBelow(tree.Root);
  std::set<TLabels> splits;
  for (const TNode* v : Preorder(static_cast<const TNode*>(tree.Root))) {
    // The root has no branch above it and so makes no split.
    if (v == tree.Root) continue;
    TLabels side = LabelsBelow(v);
    // The two sides of a branch describe one split, so the side holding the smallest label is
    // replaced by the other. In ((1,2),(3,4)) the root's children give {1,2} and {3,4}; the first
    // is flipped to {3,4}, and the set keeps a single entry.
    if (side.count(*all.begin()) != 0) {
      TLabels other;
      for (int x : all) {
        if (side.count(x) == 0) other.insert(x);
      }
      side = other;
    }
    // Both sides need at least two leaves. With four leaves, leaf 2 gives a side of 1, and leaf 1,
    // flipped to {2,3,4}, gives 3 + 2 > 4; both are dropped.
    if (side.size() >= 2 && side.size() + 2 <= all.size()) splits.insert(side);
  }
  return splits;
}

// An empty `small` is included in any set.
bool Includes(const TLabels& big, const TLabels& small) {
  for (int x : small) {
    if (big.count(x) == 0) return false;
  }
  return true;
}

TLabels Minus(const TLabels& a, const TLabels& b) {
  TLabels r;
  for (int x : a) {
    if (b.count(x) == 0) r.insert(x);
  }
  return r;
}

// `a` is taken by value, so the caller's set stays as it was.
TLabels Union(TLabels a, const TLabels& b) {
  a.insert(b.begin(), b.end());
  return a;
}

// The clusters a move of clade S onto the branch into a node of leaves t must give, computed from
// the tree with S pruned by the logic: the pruned tree's clusters, those strictly above the target
// gaining S, the new node's t' + S, and the clade's own clusters.
TClusters ExpectedAfterMove(const std::string& text, const TNode* node, const TNode* target) {
  const TLabels s = LabelsBelow(node);
  // The target may be an ancestor of the node, so the clade's own leaves are taken out. Moving
  // leaf 3 onto (3,4,5) in ((1,2),(3,4,5)) gives s = {3} and t = {4,5}. The pruned tree
  // ((1,2),(4,5)) then has {1,2,4,5} grown to {1,2,3,4,5}, {1,2} and {4,5} kept, and {3,4,5}
  // added.
  const TLabels t = Minus(LabelsBelow(target), s);
  TTree pruned;
  EXPECT_TRUE(BuildTree(pruned, text));
  TLeafSet keep;
  for (int x : LabelsBelow(pruned.Root)) {
    if (s.count(x) == 0) keep.Include(x);
  }
  pruned.PruneTo(keep);
  pruned.ComputeWeights();
  TClusters expected;
  for (const TLabels& c : Clusters(pruned)) {
    // The size test is strict because the clade joins above the target: the target's own cluster,
    // equal to t, must stay without S, while larger clusters around it gain S.
    expected.insert(c.size() > t.size() && Includes(c, t) ? Union(c, s) : c);
  }
  expected.insert(Union(t, s));
  // The clade travels whole, so its inner clusters are read from the unpruned tree. For a leaf
  // this adds nothing.
  for (const TNode* v : Postorder(node)) {
    if (v->IsInternal()) expected.insert(LabelsBelow(v));
  }
  return expected;
}

// --- the tools' rules ---

TEST(EditToolsTest, EachToolAcceptsTheNodesOfItsRule) {
  // The fixture's nodes in pre-order: root, (1,2), 1, 2, ((3,4),5), (3,4), 3, 4, 5, (6,7,8), 6, 7, 8.
  struct Case {
    int Tool;
    bool Zoomed;
    const char* Accepted;
  };
  // One character per node, in the order above. Move takes all but the root, and collapse branch
  // the internal nodes below the root. Collapse clade needs an internal node inside, so (1,2) and
  // (6,7,8) are refused. Reroot refuses the root and its children. Rotate takes the binary nodes,
  // and exchange the children of a polytomy, here those of the root and of (6,7,8). The ladder
  // tools refuse pairs of leaves. Expand takes the same nodes as they do except the root, and once
  // zoomed the root alone.
  const Case cases[] = {
      {toolMove, false, "0111111111111"},          {toolCollapseBranch, false, "0100110001000"},
      {toolCollapseClade, false, "1000100000000"}, {toolReroot, false, "0011011110111"},
      {toolRotate, false, "0100110000000"},        {toolExchange, false, "0100100001111"},
      {toolLadderLeft, false, "1000100001000"},    {toolLadderRight, false, "1000100001000"},
      {toolExpand, false, "0000100001000"},        {toolExpand, true, "1000000000000"},
  };
  auto tree = EditTreeOf(kFixture);
  ASSERT_NE(tree, nullptr);
  const std::vector<TNode*> nodes = PreorderNodes(*tree);
  // Eight leaves and five internal nodes; each Accepted string has the same length.
  ASSERT_EQ(nodes.size(), 13u);
  for (const Case& c : cases) {
    std::string accepted;
    for (const TNode* v : nodes) accepted += ToolAccepts(c.Tool, *tree, v, c.Zoomed) ? '1' : '0';
    EXPECT_EQ(accepted, c.Accepted) << "tool " << c.Tool << (c.Zoomed ? " zoomed" : "");
  }
}

TEST(EditToolsTest, EditorTreesMakeEditorNodes) {
  auto tree = EditTreeOf(kFixture);
  ASSERT_NE(tree, nullptr);
  for (const TNode* v : PreorderNodes(*tree)) EXPECT_EQ(v->Kind, TNodeKind::Editor);
}

TEST(EditToolsTest, HitTestFindsEveryBranchAtItsMiddleAndNothingAway) {
  auto tree = EditTreeOf(kFixture);
  ASSERT_NE(tree, nullptr);
  TTreeLayout layout;
  layout.Left = 30;
  layout.Top = 30;
  layout.BoxWidth = 500;
  layout.BoxHeight = 350;
  layout.TreeWidth = 400;
  // Sets the X and Y from which the points below are computed, so it has to come before them.
  Layout(*tree, layout, dsSlanted);
  for (TNode* v : PreorderNodes(*tree)) {
    // The root has no parent, so its branch is taken as a level line from x = 0 at its own height.
    const int x0 = v->Anc != nullptr ? v->Anc->X : 0;
    const int y0 = v->Anc != nullptr ? v->Anc->Y : v->Y;
    const int x = (x0 + v->X) / 2;
    // The height of the slanted line at x, by linear interpolation from parent to node. The max
    // keeps the division valid if both ends share one X.
    const int y = y0 + (v->Y - y0) * (x - x0) / std::max(1, v->X - x0);
    EXPECT_EQ(HitTest(*tree, x, y, 2), v) << TreeText(v);
    EXPECT_EQ(HitTest(*tree, x, y + 12, 2), nullptr) << TreeText(v);
  }
  EXPECT_EQ(HitTest(*tree, 600, 10, 2), nullptr);
  // The tolerance includes its limit: 2 pixels below the root's level branch still hits, 3 pixels
  // misses.
  EXPECT_EQ(HitTest(*tree, 5, tree->Root->Y + 2, 2), tree->Root);
  EXPECT_EQ(HitTest(*tree, 5, tree->Root->Y + 3, 2), nullptr);
}

TEST(EditToolsTest, CollapsingABranchRemovesExactlyItsCluster) {
  for (uint32_t seed = 1; seed <= 12; ++seed) {
    const std::string text = RandomTreeText(14, seed, 3);
    auto original = EditTreeOf(text);
    ASSERT_NE(original, nullptr);
    const int count = static_cast<int>(PreorderNodes(*original).size());
    // Starts at 1 because the root has no branch to collapse.
    for (int k = 1; k < count; ++k) {
      auto tree = EditTreeOf(text);
      TNode* v = PreorderNodes(*tree)[static_cast<std::size_t>(k)];
      if (!v->IsInternal()) continue;
      // Taken before the edit, because the collapse takes `v` out of the tree and its leaves could
      // no longer be read from it.
      TClusters expected = Clusters(*tree);
      expected.erase(LabelsBelow(v));
      const int internal = tree->InternalCount;
      CollapseBranch(*tree, v);
      EXPECT_EQ(CheckTree(*tree), "") << text << " at " << k;
      EXPECT_EQ(tree->InternalCount, internal - 1);
      EXPECT_EQ(Clusters(*tree), expected) << text << " at " << k;
    }
  }
}

TEST(EditToolsTest, CollapsingABinaryCladeOfKLeavesLeavesAPolytomyOfK) {
  auto tree = EditTreeOf("((((1,2),(3,4)),5),(6,7))");
  ASSERT_NE(tree, nullptr);
  TNode* clade = tree->Root->Child;  // (((1,2),(3,4)),5): 5 leaves, 4 internal nodes
  const int internal = tree->InternalCount;
  CollapseClade(*tree, clade);
  EXPECT_EQ(CheckTree(*tree), "");
  // The clade's own node stays and its three inner nodes go, so four internal nodes become one.
  // The pointer `clade` is still good afterwards, unlike the node given to CollapseBranch.
  EXPECT_EQ(tree->InternalCount, internal - 3);
  EXPECT_EQ(TreeText(*tree), "((1,2,3,4,5),(6,7))");
  EXPECT_EQ(clade->Degree, 5);
}

TEST(EditToolsTest, CollapsingACladeRemovesEveryClusterInsideIt) {
  for (uint32_t seed = 1; seed <= 12; ++seed) {
    const std::string text = RandomTreeText(14, seed, 3);
    auto probe = EditTreeOf(text);
    ASSERT_NE(probe, nullptr);
    const std::size_t count = PreorderNodes(*probe).size();
    // Starts at 0, since a clade collapse is allowed at the root. ToolAccepts is not asked, so
    // clades with no internal node inside are passed too, and they must come out unchanged.
    for (std::size_t k = 0; k < count; ++k) {
      auto tree = EditTreeOf(text);
      TNode* v = PreorderNodes(*tree)[k];
      if (!v->IsInternal()) continue;
      const TLabels clade = LabelsBelow(v);
      TClusters expected;
      for (const TLabels& c : Clusters(*tree)) {
        // Clusters of a tree are nested or disjoint, so those not inside the clade are the ones
        // around or beside it. The clade itself is kept by the first test, as it includes itself.
        if (c == clade || !Includes(clade, c)) expected.insert(c);
      }
      CollapseClade(*tree, v);
      EXPECT_EQ(CheckTree(*tree), "") << text << " at " << k;
      EXPECT_EQ(Clusters(*tree), expected) << text << " at " << k;
      EXPECT_EQ(v->Degree, static_cast<int>(clade.size()));
    }
  }
}

TEST(EditToolsTest, MovesAreRefusedOntoTheParentOrSiblingOfABinaryParentOnly) {
  auto tree = EditTreeOf("((1,2),(3,4,5))");
  ASSERT_NE(tree, nullptr);
  TNode* pair = tree->Root->Child;
  TNode* leaf1 = pair->Child;
  TNode* leaf2 = leaf1->Sib;
  TNode* polytomy = pair->Sib;
  TNode* leaf3 = polytomy->Child;
  TNode* leaf4 = leaf3->Sib;
  // Leaf 1 already hangs beside leaf 2 under a binary parent, so dropping it on either the parent
  // or the sibling would only give the same tree again.
  EXPECT_FALSE(CanMoveTo(*tree, leaf1, pair));
  EXPECT_FALSE(CanMoveTo(*tree, leaf1, leaf2));
  EXPECT_FALSE(CanMoveTo(*tree, leaf1, leaf1));
  // The target lies inside the clade being moved, which cannot be grafted onto itself.
  EXPECT_FALSE(CanMoveTo(*tree, pair, leaf1));
  EXPECT_TRUE(CanMoveTo(*tree, leaf1, leaf4));
  EXPECT_TRUE(CanMoveTo(*tree, leaf3, polytomy));
  EXPECT_TRUE(CanMoveTo(*tree, leaf3, leaf4));
  // Under a polytomy a move onto the parent or a sibling makes a new node joining the two.
  ASSERT_TRUE(MoveClade(*tree, leaf3, polytomy));
  EXPECT_EQ(TreeText(*tree), "((1,2),(3,(4,5)))");
  EXPECT_EQ(CheckTree(*tree), "");
  // The move above left (4,5) as a pair, so leaf 4 is now in the position leaf 1 had at the start.
  // A refused move returns false and leaves the tree alone.
  EXPECT_FALSE(MoveClade(*tree, leaf4, tree->Nodes[5]));  // now under a binary parent: refused
  EXPECT_EQ(TreeText(*tree), "((1,2),(3,(4,5)))");
}

TEST(EditToolsTest, EveryMoveGivesTheClustersOfTheCladeGraftedOnThePrunedTree) {
  for (uint32_t seed = 1; seed <= 6; ++seed) {
    const std::string text = RandomTreeText(9, seed, 3);
    auto probe = EditTreeOf(text);
    ASSERT_NE(probe, nullptr);
    const std::size_t count = PreorderNodes(*probe).size();
    // The moved node starts at 1: the root cannot move and has no Anc to read below. The target
    // may be the root, so `b` starts at 0.
    for (std::size_t a = 1; a < count; ++a) {
      for (std::size_t b = 0; b < count; ++b) {
        auto tree = EditTreeOf(text);
        const std::vector<TNode*> nodes = PreorderNodes(*tree);
        TNode* node = nodes[a];
        TNode* target = nodes[b];
        if (!CanMoveTo(*tree, node, target)) continue;
        // Worked out before the move, while both nodes still have their old places and leaves.
        const TClusters expected = ExpectedAfterMove(text, node, target);
        const int internal = tree->InternalCount;
        // Also read beforehand, because the move gives the node another parent.
        const bool binaryParent = node->Anc->Degree == 2;
        ASSERT_TRUE(MoveClade(*tree, node, target));
        EXPECT_EQ(CheckTree(*tree), "") << text << " " << a << " onto " << b;
        EXPECT_EQ(Clusters(*tree), expected) << text << " " << a << " onto " << b;
        // Each move makes one new node. A binary parent left with a single child disappears, so
        // the count stays the same; a polytomy keeps its node, so the count grows by one. Taking
        // leaf 3 out of (3,4,5) is the second case.
        EXPECT_EQ(tree->InternalCount, internal + (binaryParent ? 0 : 1));
      }
    }
  }
}

TEST(EditToolsTest, TheRedrawNodeOfAMoveCoversBothPlaces) {
  auto tree = EditTreeOf("(((1,2),3),(4,5))");
  ASSERT_NE(tree, nullptr);
  TNode* left = tree->Root->Child;
  TNode* pair = left->Child;
  TNode* right = left->Sib;
  // A binary parent vanishes when its child leaves, so the redraw has to start at the parent's
  // parent or higher, and it must also cover the target's parent. For leaf 1 both are `left`. For
  // `pair` the parent's parent is already the root.
  EXPECT_EQ(MoveRedrawNode(tree->Nodes[1], tree->Nodes[3]), left);
  EXPECT_EQ(MoveRedrawNode(pair, right), tree->Root);
  EXPECT_EQ(MoveRedrawNode(left, right), nullptr);              // from the root's parent: a full repaint
  // The new node goes in above `left`, so redrawing from `left` would miss it; the target's parent
  // is needed.
  EXPECT_EQ(MoveRedrawNode(tree->Nodes[1], left), tree->Root);  // onto an ancestor
}

TEST(EditToolsTest, RerootingKeepsTheSplitsAndPutsTheBranchAtTheRoot) {
  for (uint32_t seed = 1; seed <= 10; ++seed) {
    const std::string text = RandomTreeText(12, seed, 3);
    auto probe = EditTreeOf(text);
    ASSERT_NE(probe, nullptr);
    const std::size_t count = PreorderNodes(*probe).size();
    for (std::size_t k = 0; k < count; ++k) {
      auto tree = EditTreeOf(text);
      TNode* v = PreorderNodes(*tree)[k];
      // Skips the root and its children, which the reroot tool refuses.
      if (!ToolAccepts(toolReroot, *tree, v, false)) continue;
      const std::set<TLabels> splits = Splits(*tree);
      // Rerooting turns around the path from the old root to the branch, so clusters on it change
      // while splits do not. The leaves below `v` must be noted first and then found below one
      // child of the new root.
      const TLabels side = LabelsBelow(v);
      RerootAbove(*tree, v);
      EXPECT_EQ(CheckTree(*tree), "") << text << " at " << k;
      EXPECT_EQ(Splits(*tree), splits) << text << " at " << k;
      bool atRoot = false;
      for (const TNode* c : Children(tree->Root)) atRoot = atRoot || LabelsBelow(c) == side;
      EXPECT_TRUE(atRoot) << text << " at " << k;
    }
  }
}

TEST(EditToolsTest, LadderizingTheRootIsTheLogicsLadderizeOrder) {
  for (uint32_t seed = 1; seed <= 10; ++seed) {
    const std::string text = RandomTreeText(15, seed, 4);
    for (bool left : {true, false}) {
      auto tree = EditTreeOf(text);
      TTree logic;
      ASSERT_TRUE(BuildTree(logic, text));
      LadderizeClade(*tree, tree->Root, left);
      logic.Order(left ? omLadderizeLeft : omLadderizeRight);
      // Compared as text, because ladderizing changes nothing but the order of children, which
      // clusters would not show.
      EXPECT_EQ(TreeText(*tree), TreeText(logic)) << text;
    }
  }
}

TEST(EditToolsTest, ExchangingSwapsTwoMembersOfAPolytomy) {
  auto tree = EditTreeOf("(1,(2,3),4,5)");
  ASSERT_NE(tree, nullptr);
  TNode* first = tree->Root->Child;
  TNode* last = tree->Nodes[5];
  EXPECT_TRUE(ExchangeSiblings(first, last));
  EXPECT_EQ(TreeText(*tree), "(5,(2,3),4,1)");
  // `first` is still leaf 1, now at the end, so its parent's second child is (2,3). This swaps two
  // neighbours, whose Sib links depend on each other, where the swap above exchanged the two ends.
  EXPECT_TRUE(ExchangeSiblings(tree->Nodes[4], first->Anc->Child->Sib));
  EXPECT_EQ(TreeText(*tree), "(5,4,(2,3),1)");
  // Leaves 2 and 4 have different parents, so the exchange is refused.
  EXPECT_FALSE(ExchangeSiblings(tree->Nodes[2], tree->Nodes[4]));
  EXPECT_EQ(CheckTree(*tree), "");
}

TEST(EditToolsTest, ShrinkingAnExpandedCladeGivesTheFullTreeWithTheChangesKept) {
  auto tree = EditTreeOf("((1,2),(((3,4),5),6),(7,8))");
  ASSERT_NE(tree, nullptr);
  const std::string before = TreeText(*tree);
  TNode* clade = tree->Root->Child->Sib;
  tree->Expand(clade);
  EXPECT_TRUE(tree->Zoomed());
  EXPECT_EQ(tree->Root, clade);
  // While expanded, the clade is the whole tree to its users: Root is the clade's node, and
  // LeafCount counts just leaves 3, 4, 5 and 6.
  EXPECT_EQ(tree->LeafCount, 4);
  EXPECT_EQ(CheckTree(*tree), "");
  // The path counts children from 0: the clade is the second child of the full tree's root.
  EXPECT_EQ(tree->CladePath(), std::vector<int>{1});
  tree->Shrink();
  EXPECT_EQ(TreeText(*tree), before);
  EXPECT_EQ(CheckTree(*tree), "");

  tree->Expand(tree->Root->Child->Sib);
  CollapseClade(*tree, tree->Root);
  RerootAbove(*tree, tree->Nodes[3]);
  // The clade's text is taken after both edits, and Shrink must put exactly that back between its
  // former neighbours (1,2) and (7,8).
  const std::string inside = TreeText(*tree);
  tree->Shrink();
  EXPECT_EQ(TreeText(*tree), "((1,2)," + inside + ",(7,8))");
  EXPECT_EQ(CheckTree(*tree), "");
}

TEST(EditToolsTest, ACopyOfAnExpandedTreeIsExpandedAtTheSameClade) {
  auto tree = EditTreeOf("((1,2),(((3,4),5),6),(7,8))");
  ASSERT_NE(tree, nullptr);
  tree->Expand(tree->Root->Child->Sib->Child);
  TEditTree copy;
  ASSERT_TRUE(CopyEditTree(*tree, copy));
  EXPECT_TRUE(copy.Zoomed());
  EXPECT_EQ(TreeText(copy), TreeText(*tree));
  EXPECT_EQ(CheckTree(copy), "");
  // Shrinking both shows that the copy also holds the part of the tree hidden by the expansion,
  // not just the visible clade.
  copy.Shrink();
  tree->Shrink();
  EXPECT_EQ(TreeText(copy), TreeText(*tree));
  EXPECT_EQ(CheckTree(copy), "");
  for (const TNode* v : PreorderNodes(copy)) EXPECT_EQ(v->Kind, TNodeKind::Editor);
}

// --- the editor on a window's area ---

class TreeEditorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    labels_.DefaultLabels(8);
    area_.resize(640, 420);
    area_.show();
    Open(kFixture);
  }

  void Open(const std::string& text) {
    // The old editor goes first, so two editors never share the area. Its signal connections go
    // with it.
    editor_.reset();
    auto tree = EditTreeOf(text);
    ASSERT_NE(tree, nullptr);
    editor_ = std::make_unique<TTreeEditor>(area_, 0, std::move(tree), labels_, user_);
    QObject::connect(editor_.get(), &TTreeEditor::statusText,
                     [this](const QString& s) { status_.push_back(s); });
    QObject::connect(editor_.get(), &TTreeEditor::undoState, [this](const QString& s, bool on) {
      undo_text_ = s;
      undo_enabled_ = on;
    });
    // Chosen only after the connections are made, so that the status line and the undo text it
    // sends are recorded.
    editor_->SelectTool(toolMove);
  }

  // The middle of the branch into `v` as the editor lays it out.
  static QPoint On(const TNode* v) {
    const int x0 = v->Anc != nullptr ? v->Anc->X : 0;
    const int y0 = v->Anc != nullptr ? v->Anc->Y : v->Y;
    const int x = (x0 + v->X) / 2;
    return {x, y0 + (v->Y - y0) * (x - x0) / std::max(1, v->X - x0)};
  }
  // Looked up anew at each call: after an edit the same number may be another node, and with a
  // clade expanded the count starts at that clade's root.
  TNode* Node(int preorder) { return PreorderNodes(editor_->EditTree())[static_cast<std::size_t>(preorder)]; }
  std::string Text() { return TreeText(editor_->EditTree()); }
  void Click(int preorder) { QTest::mouseClick(&area_, Qt::LeftButton, {}, On(Node(preorder))); }

  TLabelTable labels_;
  QWidget area_;
  TScriptedDialogs user_;
  std::unique_ptr<TTreeEditor> editor_;
  std::vector<QString> status_;
  QString undo_text_;
  bool undo_enabled_ = true;
};

TEST_F(TreeEditorTest, ChoosingAToolShowsItsTextsAndGraysUndo) {
  struct Case {
    int Tool;
    const char* Undo;
  };
  // The tools that have their own undo text are the ones whose edits count as a change of the
  // tree. The others just reorder or zoom and show the plain text.
  const Case cases[] = {{toolMove, "&Undo branch move"},
                        {toolCollapseBranch, "&Undo branch collapse"},
                        {toolCollapseClade, "&Undo clade collapse"},
                        {toolReroot, "&Undo rerooting"},
                        {toolRotate, "&Undo"},
                        {toolExchange, "&Undo"},
                        {toolLadderLeft, "&Undo"},
                        {toolLadderRight, "&Undo"},
                        {toolExpand, "&Undo"}};
  for (const Case& c : cases) {
    editor_->SelectTool(c.Tool);
    EXPECT_EQ(undo_text_, QString(c.Undo) + "\tAlt+BkSp");
    EXPECT_FALSE(undo_enabled_);
    EXPECT_EQ(status_.back(), ToolStatusText(c.Tool));
  }
  EXPECT_EQ(status_.back(), " Expand clade: Click on branch below clade you want to expand");
}

TEST_F(TreeEditorTest, ThePointerHighlightsTheNodesTheToolAccepts) {
  const QColor red(255, 0, 0);
  for (int tool = kFirstTool; tool <= kLastTool; ++tool) {
    editor_->SelectTool(tool);
    // Hovering edits nothing, so one list of nodes serves for the whole round with this tool.
    const std::vector<TNode*> nodes = PreorderNodes(editor_->EditTree());
    for (const TNode* v : nodes) {
      editor_->MouseMove(On(v));
      const bool accepted = ToolAccepts(tool, editor_->EditTree(), v, false);
      EXPECT_EQ(editor_->HighlightedNode(), accepted ? v : nullptr) << tool << " " << TreeText(v);
      // Checks the picture as well as the node: the middle of the branch must be red exactly when
      // the tool accepts it, so a highlight left behind on a refused branch would show.
      EXPECT_EQ(editor_->Picture().pixelColor(On(v)) == red, accepted) << tool << " " << TreeText(v);
    }
    // A point away from all branches; leaving a highlighted branch has to clear it.
    editor_->MouseMove({2, 2});
    EXPECT_EQ(editor_->HighlightedNode(), nullptr);
  }
  EXPECT_EQ(user_.beeps, 0);
}

// An edit may repaint just a part of the picture. Whatever it draws must match, pixel for pixel, a
// full repaint of the same tree, so traces of old branches or unshifted labels make this fail.
TEST_F(TreeEditorTest, ARedrawnCladeLooksAsTheWholeTreeRedrawn) {
  struct Case {
    int Tool;
    int Node;  // in pre-order; for a move, onto Target
    int Target;
    const char* After;
  };
  const Case cases[] = {
      {toolCollapseClade, 4, -1, "((1,2),(3,4,5),(6,7,8))"},
      {toolCollapseBranch, 5, -1, "((1,2),(3,4,5),(6,7,8))"},
      {toolRotate, 4, -1, "((1,2),(5,(3,4)),(6,7,8))"},
      {toolLadderRight, 0, -1, "((1,2),(6,8,7),(5,(3,4)))"},
      {toolMove, 6, 3, "((1,(3,2)),(4,5),(6,7,8))"},  // the parent's parent: from the root
      {toolMove, 10, 11, "((1,2),((3,4),5),((6,7),8))"},
  };
  for (const Case& c : cases) {
    Open(kFixture);
    editor_->SelectTool(c.Tool);
    if (c.Target < 0) {
      Click(c.Node);
    } else {
      QTest::mousePress(&area_, Qt::LeftButton, {}, On(Node(c.Node)));
      QTest::mouseRelease(&area_, Qt::LeftButton, {}, On(Node(c.Target)));
    }
    EXPECT_EQ(Text(), c.After) << c.Tool;
    // A copy of the picture as the edit left it; QImage shares data until one side is written, so
    // RepaintAll cannot alter it.
    const QImage redrawn = editor_->Picture();
    editor_->RepaintAll();
    EXPECT_EQ(redrawn, editor_->Picture()) << c.Tool << " " << c.After;
  }
  EXPECT_EQ(user_.beeps, 0);
}

TEST_F(TreeEditorTest, CollapsingABranchTakesAnUndoCopyAndLeavesBeep) {
  editor_->SelectTool(toolCollapseBranch);
  Click(2);  // a leaf
  Click(0);  // the root
  // Both clicks are refused with a beep each, and neither counts as a change.
  EXPECT_EQ(user_.beeps, 2);
  EXPECT_FALSE(editor_->TreeChanged());
  Click(5);  // (3,4)
  EXPECT_EQ(Text(), "((1,2),(3,4,5),(6,7,8))");
  EXPECT_TRUE(editor_->TreeChanged());
  EXPECT_TRUE(undo_enabled_);
  EXPECT_EQ(undo_text_, "&Undo branch collapse\tAlt+BkSp");
}

TEST_F(TreeEditorTest, UndoTwiceReturnsToTheEditedTree) {
  editor_->SelectTool(toolCollapseClade);
  Click(0);
  EXPECT_EQ(Text(), "(1,2,3,4,5,6,7,8)");
  editor_->Undo();
  EXPECT_EQ(Text(), kFixture);
  // The undo copy and the edited tree trade places, so a second undo brings the edit back instead
  // of going further into the past.
  editor_->Undo();
  EXPECT_EQ(Text(), "(1,2,3,4,5,6,7,8)");
}

TEST_F(TreeEditorTest, RerootingOnAChildOfTheRootBeeps) {
  editor_->SelectTool(toolReroot);
  // Node 1 is (1,2), a child of the root, which the tool refuses.
  Click(1);
  EXPECT_EQ(user_.beeps, 1);
  EXPECT_EQ(Text(), kFixture);
  // Leaf 1 is deeper than the root's children and is accepted, so the beep count stays at 1.
  Click(2);
  EXPECT_EQ(user_.beeps, 1);
  EXPECT_TRUE(editor_->TreeChanged());
  EXPECT_EQ(Splits(editor_->EditTree()), Splits(*EditTreeOf(kFixture)));
}

TEST_F(TreeEditorTest, RotatingAndLadderizingAloneDoNotChangeTheTree) {
  editor_->SelectTool(toolRotate);
  Click(4);
  EXPECT_EQ(Text(), "((1,2),(5,(3,4)),(6,7,8))");
  // Rotating node 4 reordered only its own five nodes, so (6,7,8) is still number 9.
  Click(9);  // a polytomy does not rotate
  EXPECT_EQ(user_.beeps, 1);
  for (int tool : {toolLadderLeft, toolLadderRight}) {
    TTree logic;
    // The reference is built from the current text, not from the fixture, so both orderings start
    // from the same order of children.
    ASSERT_TRUE(BuildTree(logic, Text()));
    logic.Order(tool == toolLadderLeft ? omLadderizeLeft : omLadderizeRight);
    editor_->SelectTool(tool);
    Click(0);
    EXPECT_EQ(Text(), TreeText(logic));
  }
  // The order of siblings is not part of the tree's shape: these tools neither mark the tree
  // changed nor take an undo copy.
  EXPECT_FALSE(editor_->TreeChanged());
  EXPECT_FALSE(editor_->CanUndo());
}

TEST_F(TreeEditorTest, ADragMovesTheBranchAndEscapeEndsItWithoutAChange) {
  // Both points are computed once and serve both drags, because the first one ends without moving
  // a node.
  const QPoint from = On(Node(2));  // leaf 1
  const QPoint to = On(Node(12));   // leaf 8
  QTest::mousePress(&area_, Qt::LeftButton, {}, from);
  EXPECT_TRUE(editor_->Dragging());
  // The cursor during the drag is recognised by its hot spot.
  EXPECT_EQ(area_.cursor().hotSpot(), MoveCursor().hotSpot());
  QTest::keyClick(&area_, Qt::Key_Escape);
  EXPECT_FALSE(editor_->Dragging());
  EXPECT_EQ(area_.cursor().shape(), Qt::ArrowCursor);
  // The button comes up over a valid target, yet after Escape there is no drag left to complete.
  QTest::mouseRelease(&area_, Qt::LeftButton, {}, to);
  EXPECT_EQ(Text(), kFixture);
  EXPECT_FALSE(editor_->TreeChanged());

  QTest::mousePress(&area_, Qt::LeftButton, {}, from);
  editor_->MouseMove(to);
  // The rubber band is drawn over the editor's picture, not into it.
  EXPECT_NE(area_.grab().toImage().convertToFormat(QImage::Format_RGB32), editor_->Picture());
  QTest::mouseRelease(&area_, Qt::LeftButton, {}, to);
  // Once the button is up the band must be gone, so what the widget shows equals the stored
  // picture again. RGB32 is used for both, as images of different formats never compare equal.
  EXPECT_EQ(area_.grab().toImage().convertToFormat(QImage::Format_RGB32), editor_->Picture());
  EXPECT_EQ(Text(), "(2,((3,4),5),(6,7,(1,8)))");
  EXPECT_TRUE(editor_->TreeChanged());
  EXPECT_EQ(undo_text_, "&Undo branch move\tAlt+BkSp");
  EXPECT_TRUE(undo_enabled_);
  EXPECT_EQ(user_.beeps, 0);
}

TEST_F(TreeEditorTest, RefusedDropsAndRootPressesBeep) {
  QTest::mousePress(&area_, Qt::LeftButton, {}, On(Node(2)));
  QTest::mouseRelease(&area_, Qt::LeftButton, {}, On(Node(3)));  // its sibling under a binary parent
  // A refused target beeps at the release, since the press itself was allowed. The root cannot be
  // moved at all, so there the press beeps and no drag begins.
  EXPECT_EQ(user_.beeps, 1);
  QTest::mousePress(&area_, Qt::LeftButton, {}, On(Node(0)));
  EXPECT_FALSE(editor_->Dragging());
  EXPECT_EQ(user_.beeps, 2);
  EXPECT_EQ(Text(), kFixture);
}

TEST_F(TreeEditorTest, AnExchangeSwapsMembersOfAPolytomyOnly) {
  editor_->SelectTool(toolExchange);
  QTest::mousePress(&area_, Qt::LeftButton, {}, On(Node(10)));
  QTest::mouseRelease(&area_, Qt::LeftButton, {}, On(Node(12)));
  EXPECT_EQ(Text(), "((1,2),((3,4),5),(8,7,6))");
  // (1,2) is a child of the root's polytomy, so the press is accepted; the leaf it is dropped on
  // belongs to another parent, and that is what beeps.
  QTest::mousePress(&area_, Qt::LeftButton, {}, On(Node(1)));
  QTest::mouseRelease(&area_, Qt::LeftButton, {}, On(Node(10)));  // not a sibling
  EXPECT_EQ(user_.beeps, 1);
  EXPECT_FALSE(editor_->TreeChanged());
}

TEST_F(TreeEditorTest, ExpandingAndShrinkingGiveBackTheFullTreeWithItsChanges) {
  editor_->SelectTool(toolExpand);
  // Node 4 is ((3,4),5). From here on number 0 is this clade's root, not the full tree's.
  Click(4);
  EXPECT_TRUE(editor_->Zoomed());
  EXPECT_EQ(Text(), "((3,4),5)");
  EXPECT_EQ(status_.back(), " Shrink clade: Click on root of tree to shrink tree");
  editor_->SelectTool(toolCollapseClade);
  Click(0);
  EXPECT_EQ(Text(), "(3,4,5)");
  // Undo keeps the expanded state its copy was taken in.
  editor_->Undo();
  EXPECT_EQ(Text(), "((3,4),5)");
  editor_->Undo();
  EXPECT_EQ(Text(), "(3,4,5)");
  EXPECT_TRUE(editor_->Zoomed());
  editor_->SelectTool(toolExpand);
  // Choosing a tool drops the undo copy, even with a clade expanded and changed.
  EXPECT_FALSE(editor_->CanUndo());
  EXPECT_EQ(status_.back(), " Shrink clade: Click on root of tree to shrink tree");
  // While zoomed the expand tool accepts the root alone, so a click on leaf 3 beeps.
  Click(1);
  EXPECT_EQ(user_.beeps, 1);
  Click(0);
  EXPECT_FALSE(editor_->Zoomed());
  // The collapse made inside the clade is kept in the full tree, which still counts as changed
  // after the shrink.
  EXPECT_EQ(Text(), "((1,2),(3,4,5),(6,7,8))");
  EXPECT_EQ(status_.back(), " Expand clade: Click on branch below clade you want to expand");
  EXPECT_TRUE(editor_->TreeChanged());
}

}  // namespace

namespace {

// Leaves a..f are leaves 1..6.
constexpr const char* kWindowFile = R"(#NEXUS
BEGIN TAXA;
  DIMENSIONS NTAX=6;
  TAXLABELS a b c d e f;
END;
BEGIN TREES;
  TREE one = (((a,b),c),((d,e),f));
  TREE two = (((a,c),b),((d,f),e));
END;
)";

// Opens a file with two trees in a session and shows one window on it inside an MDI area. `mdi_`
// is declared after the session and the dialogs, so it and the windows it owns are destroyed while
// those still exist. The maps and the list keep what the window last told the main menu.
class TreeWindowEditorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The error information and the display buffer are shared by the whole process and could still
    // hold what an earlier test left.
    ResetErrorInfo();
    DisplayBuffer().Clear();
    ASSERT_TRUE(folder_.isValid());
    file_ = folder_.filePath("edit.nex").toStdString();
    // The unnamed stream is closed at the end of the statement, so the file is complete before
    // OpenFile reads it.
    std::ofstream(file_) << kWindowFile;
    ASSERT_TRUE(OpenFile(session_, {file_, false}).Ok());
    mdi_.resize(900, 640);
    mdi_.show();
    window_ = new TTreeWindow(session_, *session_.ActiveDocument(), user_);
    // Connected before the window is activated, so the menu states sent from then on are recorded.
    QObject::connect(window_, &TStatusChild::checkCommand, [this](int id, bool on) { checked_[id] = on; });
    QObject::connect(window_, &TStatusChild::enableCommand, [this](int id, bool on) { enabled_[id] = on; });
    QObject::connect(window_, &TStatusChild::renameCommand,
                     [this](int id, const QString& t) { texts_[id] = t; });
    QObject::connect(window_, &TStatusChild::treeEditing, [this](TStatusChild* w) { editing_.push_back(w); });
    mdi_.addSubWindow(window_);
    window_->resize(640, 480);
    window_->show();
    mdi_.setActiveSubWindow(window_);
  }

  // Valid only while the tree is being edited; the window's pointer is null at other times.
  TTreeEditor& Editor() { return *window_->Editor(); }
  // Clicks the branch into node `preorder` of the edited tree with the current tool.
  void Click(int preorder) {
    const TNode* v = PreorderNodes(Editor().EditTree())[static_cast<std::size_t>(preorder)];
    const int x0 = v->Anc != nullptr ? v->Anc->X : 0;
    const int y0 = v->Anc != nullptr ? v->Anc->Y : v->Y;
    const int x = (x0 + v->X) / 2;
    const QPoint point(x, y0 + (v->Y - y0) * (x - x0) / std::max(1, v->X - x0));
    QTest::mouseClick(&window_->TreeArea(), Qt::LeftButton, {}, point);
  }
  // Clicks the button itself, so the choice reaches the editor through the tool box, as it does
  // for a user.
  void Choose(int tool) {
    QTest::mouseClick(Control<QWidget>(&window_->ToolBox(), tool), Qt::LeftButton, {}, QPoint(16, 16));
  }
  // Decodes stored tree `i`, counted from 1, so it shows what the profile holds, not what the
  // editor displays. The canonical text does not depend on the order in which decoding lists the
  // children.
  std::string Stored(const TProfile& profile, int i) {
    TTree tree;
    EXPECT_TRUE(profile.Trees.Decode(i, tree));
    return tree_test::CanonicalText(tree);
  }

  QTemporaryDir folder_;
  std::string file_;
  TSession session_;
  TScriptedDialogs user_;
  QMdiArea mdi_;
  TTreeWindow* window_ = nullptr;
  std::map<int, bool> checked_, enabled_;
  std::map<int, QString> texts_;
  std::vector<TStatusChild*> editing_;
};

TEST_F(TreeWindowEditorTest, EditTreeOpensTheEditorWithItsToolBoxAndClosesIt) {
  // The command toggles: the first call opens the editor, and the same one later closes it.
  ASSERT_TRUE(window_->Command(cmEditTree));
  ASSERT_NE(window_->Editor(), nullptr);
  EXPECT_TRUE(window_->Editing());
  EXPECT_TRUE(window_->ToolBox().isVisible());
  EXPECT_EQ(window_->ToolBox().geometry().bottomLeft(), QPoint(0, window_->TreeArea().height() - 1));
  EXPECT_EQ(window_->ToolBox().PressedTool(), toolMove);
  EXPECT_FALSE(window_->SpeedBar().isEnabled());
  EXPECT_TRUE(checked_[cmEditTree]);
  ASSERT_FALSE(editing_.empty());
  EXPECT_EQ(editing_.back(), window_);
  EXPECT_EQ(window_->StatusText(), ToolStatusText(toolMove));
  EXPECT_EQ(texts_[cmUndo], "&Undo branch move\tAlt+BkSp");
  EXPECT_FALSE(enabled_[cmUndo]);

  const auto closeItem = [this] {
    // The system menu's close item is found by its standard shortcut. The cast gives both returns
    // of the lambda one type, and a null result means no such item.
    for (QAction* action : window_->systemMenu()->actions()) {
      if (action->shortcuts().contains(QKeySequence::Close)) return action;
    }
    return static_cast<QAction*>(nullptr);
  };
  ASSERT_NE(closeItem(), nullptr);
  EXPECT_FALSE(closeItem()->isEnabled());

  // Closing the window is refused while the editor is open.
  EXPECT_FALSE(window_->close());
  ASSERT_EQ(user_.messages.size(), 1u);
  EXPECT_TRUE(user_.messages.back().Text.startsWith("You must exit the tree editor"));

  // Nothing changed: no question.
  ASSERT_TRUE(window_->Command(cmEditTree));
  EXPECT_EQ(window_->Editor(), nullptr);
  EXPECT_FALSE(window_->Editing());
  EXPECT_FALSE(window_->ToolBox().isVisible());
  EXPECT_TRUE(window_->SpeedBar().isEnabled());
  EXPECT_FALSE(checked_[cmEditTree]);
  EXPECT_EQ(editing_.back(), nullptr);
  EXPECT_EQ(texts_[cmUndo], "Undo\tAlt+BkSp");
  EXPECT_TRUE(closeItem()->isEnabled());
  // Still the one message from the refused close: leaving with an unchanged tree asked nothing.
  EXPECT_EQ(user_.messages.size(), 1u);
}

TEST_F(TreeWindowEditorTest, TheEditorDoesNotOpenOnAMissingTree) {
  const TProfile& profile = *session_.CurrentProfile();
  QWidget area;
  // The file holds two trees, so 3 is past the end and 0 comes before the first; both give null
  // instead of an editor.
  EXPECT_EQ(TTreeEditor::Open(area, 0, profile.Trees, 3, profile.Labels, user_), nullptr);
  EXPECT_EQ(TTreeEditor::Open(area, 0, profile.Trees, 0, profile.Labels, user_), nullptr);
  auto editor = TTreeEditor::Open(area, 0, profile.Trees, 2, profile.Labels, user_);
  ASSERT_NE(editor, nullptr);
  EXPECT_EQ(tree_test::CanonicalText(editor->EditTree()), "(((1,3),2),((4,6),5))");
  for (const TNode* v : PreorderNodes(editor->EditTree())) EXPECT_EQ(v->Kind, TNodeKind::Editor);
}

TEST_F(TreeWindowEditorTest, TheToolBoxChoosesTheToolAndUndoComesFromTheMenu) {
  ASSERT_TRUE(window_->Command(cmEditTree));
  Choose(toolCollapseClade);
  EXPECT_EQ(Editor().CurrentTool(), toolCollapseClade);
  EXPECT_EQ(window_->StatusText(), ToolStatusText(toolCollapseClade));
  Click(0);
  EXPECT_EQ(tree_test::CanonicalText(Editor().EditTree()), "(1,2,3,4,5,6)");
  EXPECT_TRUE(enabled_[cmUndo]);
  EXPECT_EQ(texts_[cmUndo], "&Undo clade collapse\tAlt+BkSp");
  ASSERT_TRUE(window_->Command(cmUndo));
  // The original tree is back, although the undo came through the window's command and not from
  // the editor directly.
  EXPECT_EQ(tree_test::CanonicalText(Editor().EditTree()), "(((1,2),3),((4,5),6))");
  user_.Answer(TAnswer::No);
  ASSERT_TRUE(window_->Command(cmEditTree));
}

TEST_F(TreeWindowEditorTest, TheToolBoxShowsOnlyWhileItsWindowIsActive) {
  ASSERT_TRUE(window_->Command(cmEditTree));
  Choose(toolCollapseClade);
  Click(0);
  ASSERT_TRUE(enabled_[cmUndo]);
  auto* other = new TTreeWindow(session_, *session_.ActiveDocument(), user_);
  mdi_.addSubWindow(other);
  other->show();
  mdi_.setActiveSubWindow(other);
  // The editor stays open in the inactive window, but its box is hidden and the menu's undo no
  // longer applies to it. Coming back must restore the box, the undo state and the undo text.
  EXPECT_FALSE(window_->ToolBox().isVisible());
  EXPECT_FALSE(enabled_[cmUndo]);
  mdi_.setActiveSubWindow(window_);
  EXPECT_TRUE(window_->ToolBox().isVisible());
  EXPECT_TRUE(enabled_[cmUndo]);
  EXPECT_EQ(texts_[cmUndo], "&Undo clade collapse\tAlt+BkSp");
  EXPECT_EQ(editing_.back(), window_);
  // Queued before the command, because the changed tree makes it ask whether to keep the tree.
  user_.Answer(TAnswer::No);
  ASSERT_TRUE(window_->Command(cmEditTree));
}

TEST_F(TreeWindowEditorTest, RotatingAloneAsksNothingAndKeepsTheStoredOrder) {
  ASSERT_TRUE(window_->Command(cmEditTree));
  Choose(toolRotate);
  Click(1);
  // A new order alone is no change, so closing asks nothing, stores nothing and leaves the session
  // unmodified.
  EXPECT_FALSE(Editor().TreeChanged());
  ASSERT_TRUE(window_->Command(cmEditTree));
  EXPECT_TRUE(user_.messages.empty());
  EXPECT_EQ(Stored(*session_.CurrentProfile(), 1), "(((1,2),3),((4,5),6))");
  EXPECT_FALSE(session_.Modified(1));
}

TEST_F(TreeWindowEditorTest, TheKeepQuestionCancelsDiscardsOrKeepsAndSaveWritesTheEditedTree) {
  ASSERT_TRUE(window_->Command(cmEditTree));
  // Decoded from storage, a node's leaves come before its other children: (3,(1,2)).
  Choose(toolCollapseBranch);
  // Counting in pre-order: 0 is the root, 1 is (3,(1,2)), 2 is leaf 3 and 3 is (1,2).
  Click(3);  // (a,b)
  ASSERT_TRUE(Editor().TreeChanged());

  user_.Answer(TAnswer::Cancel);
  // Returns true although the answer is Cancel: the result says that the command was handled, not
  // that the editor closed.
  ASSERT_TRUE(window_->Command(cmEditTree));
  EXPECT_NE(window_->Editor(), nullptr);
  ASSERT_EQ(user_.messages.size(), 1u);
  EXPECT_EQ(user_.messages[0].Text, "Tree being edited has changed. Keep tree?");
  EXPECT_EQ(user_.messages[0].Buttons, TMessageButtons::YesNoCancel);
  EXPECT_EQ(user_.messages[0].Icon, TMessageIcon::Question);

  user_.Answer(TAnswer::No);
  ASSERT_TRUE(window_->Command(cmEditTree));
  EXPECT_EQ(window_->Editor(), nullptr);
  EXPECT_EQ(Stored(*session_.CurrentProfile(), 1), "(((1,2),3),((4,5),6))");

  // After No the editor starts again from the stored tree, so node 3 is (a,b) once more and the
  // same collapse can be repeated.
  ASSERT_TRUE(window_->Command(cmEditTree));
  Choose(toolCollapseBranch);
  Click(3);
  user_.Answer(TAnswer::Yes);
  ASSERT_TRUE(window_->Command(cmEditTree));
  EXPECT_EQ(window_->Editor(), nullptr);
  EXPECT_EQ(Stored(*session_.CurrentProfile(), 1), "((1,2,3),((4,5),6))");
  EXPECT_TRUE(session_.Modified(1));
  // The stored tree now has the polytomy (1,2,3), so the profile can no longer claim that all its
  // trees are fully resolved.
  EXPECT_FALSE(session_.CurrentProfile()->HasAll(pfFullyResolved));
  EXPECT_FALSE(enabled_[cmNni]) << "the Trees menu follows the profile";

  ASSERT_TRUE(window_->Save());
  // A second session reads the file from disk, so the check does not rest on what the first one
  // holds in memory. Tree two must come back untouched.
  TSession reopened;
  ASSERT_TRUE(ExecuteFile(reopened, {file_}).Ok());
  EXPECT_EQ(Stored(*reopened.CurrentProfile(), 1), "((1,2,3),((4,5),6))");
  EXPECT_EQ(Stored(*reopened.CurrentProfile(), 2), "(((1,3),2),((4,6),5))");
  // Cancel, No and Yes were each asked for once; an unused answer would mean that a question was
  // skipped.
  EXPECT_TRUE(user_.AllUsed());
}

}  // namespace
