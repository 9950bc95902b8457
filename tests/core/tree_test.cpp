/*
 * Exercises a leaf-labelled tree kept as first-child and next-sibling links, along with the
 * limited pool its nodes come from, its node stack and its walks. A typical case builds a tree
 * from parenthesised text, runs one operation, then compares the text written back and expects an
 * empty string from CheckTree. Expected results come from small tables or from slower independent
 * methods, such as plain recursion, exhaustive search or edits made one at a time, run over a
 * shared list of trees. Where node ownership matters, a test drains NewNode until it returns null
 * and compares the count with the pool limit, so a node still held shows up as a shortfall.
 */
#include "core/tree.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/labels.h"
#include "output/text_sink.h"
#include "tests/core/tree_builder.h"

using tree_test::BuildTree;
using tree_test::CheckTree;
using tree_test::MakeTree;
using tree_test::RandomTreeText;
using tree_test::TreeText;

namespace {

// The node whose subtree is written `text` (leaves by label), or nullptr.
TNode* NodeOf(TTree& tree, const std::string& text) {
  // Labels do not repeat within a built tree, so no two of its nodes are written alike and the
  // first match is the only one.
  for (TNode* v : Preorder(tree.Root)) {
    if (TreeText(v) == text) return v;
  }
  return nullptr;
}

// Reference order for the stack walk and the Postorder range. The loop starts at v's first child
// and v's own Sib is not followed, so the walk stays inside v's subtree; ((1,2),3) gives 1, 2,
// (1,2), 3, root.
void RecursivePostorder(TNode* v, std::vector<TNode*>& out) {
  for (TNode* c = v->Child; c != nullptr; c = c->Sib) RecursivePostorder(c, out);
  out.push_back(v);
}

// Reference order for the Preorder range and for pairing a copy with its source; ((1,2),3) gives
// root, (1,2), 1, 2, 3.
void RecursivePreorder(TNode* v, std::vector<TNode*>& out) {
  out.push_back(v);
  for (TNode* c = v->Child; c != nullptr; c = c->Sib) RecursivePreorder(c, out);
}

// In-order over the Child/Sib pointers read as a binary tree.
void BinaryInorder(TNode* v, std::vector<TNode*>& out) {
  // A null link ends a child chain and a sibling chain alike. For ((1,2),(3,4)) the order is 1, 2,
  // (1,2), 3, 4, (3,4), root, which is the post-order of the tree itself.
  if (v == nullptr) return;
  BinaryInorder(v->Child, out);
  out.push_back(v);
  BinaryInorder(v->Sib, out);
}

// Shared input for the tests that compare against a reference method. The fixed texts cover a lone
// leaf, stars, a balanced tree, chains leaning each way and a three-way node below the root.
std::vector<std::string> SomeTrees() {
  std::vector<std::string> trees = {
      "1", "(1,2)", "(1,2,3)", "((1,2),(3,4))", "(1,(2,(3,(4,5))))", "((((1,2),3),4),5)", "(1,(2,3,4),5)"};
  // The seed drives all three arguments, so sizes run from 2 to 41 leaves and the last argument
  // from 2 to 5. Seed 41, for instance, asks for 2 + 1 = 3 leaves with a last argument of 3.
  for (uint32_t seed = 1; seed <= 60; ++seed) {
    trees.push_back(RandomTreeText(2 + static_cast<int>(seed % 40), seed, 2 + static_cast<int>(seed % 4)));
  }
  return trees;
}

}  // namespace

// The other tests build their input and read their results through these helpers, so a failure
// here makes their verdicts doubtful too.
TEST(TreeBuilder, DescriptionsRoundTripAndSatisfyTheInvariants) {
  for (const std::string& text : SomeTrees()) {
    auto tree = MakeTree(text);
    ASSERT_NE(tree, nullptr) << text;
    EXPECT_EQ(TreeText(*tree), text);
    EXPECT_EQ(CheckTree(*tree), "") << text;
  }
}

TEST(TreeBuilder, RefusesMalformedDescriptions) {
  TTree tree;
  // The accepted form is one complete item with nothing after it, with no empty entries and with
  // distinct labels from 1 to 100. The same tree is reused, so each attempt starts from whatever
  // the previous refusal left behind.
  for (const char* text :
       {"", "(", "(1,2", "(1,2))", "(1,,2)", "(1,1)", "(0,1)", "(1,101)", "1,2", "(1,2)x"}) {
    EXPECT_FALSE(BuildTree(tree, text)) << text;
  }
}

// --- the node pool ---

TEST(NodePool, HandsOutFreshNodesAndReusesFreedOnes) {
  TNodePool pool;
  TNode* p = pool.Allocate();
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(pool.Live(), 1);
  // The fields are filled with non-default values before the node is freed, so the checks after
  // the next Allocate can tell a reset node from one handed back as it was.
  p->Flags = nfLeaf | nfMarked;
  p->Weight = 7;
  p->Label = 9;
  p->Length = 2.5;
  p->Cluster.Include(3);
  p->Child = p;
  pool.Free(p);
  EXPECT_EQ(pool.Live(), 0);
  TNode* q = pool.Allocate();
  // Getting the same address back matters for the checks that follow: they look at the very fields
  // that were just filled.
  EXPECT_EQ(q, p);
  EXPECT_EQ(q->Flags, nfInternal);
  EXPECT_EQ(q->Weight, 0);
  EXPECT_EQ(q->Label, 0);
  EXPECT_EQ(q->Length, 0);
  EXPECT_TRUE(q->Cluster.IsEmpty());
  EXPECT_EQ(q->Child, nullptr);
  EXPECT_EQ(q->Sib, nullptr);
  // Freeing null has to leave the count alone; q is still out, so one node remains live.
  pool.Free(nullptr);
  EXPECT_EQ(pool.Live(), 1);
}

TEST(NodePool, RefusesNodesBeyondItsLimit) {
  TNodePool pool;
  std::vector<TNode*> nodes;
  for (int i = 0; i < TNodePool::kPoolLimit; ++i) {
    TNode* p = pool.Allocate();
    ASSERT_NE(p, nullptr) << i;
    nodes.push_back(p);
  }
  // A full pool answers with null and does not grow, which is what the draining loops in the other
  // tests rely on to end.
  EXPECT_EQ(pool.Allocate(), nullptr);
  // Sorting puts a node handed out twice next to itself for adjacent_find, and lets the last
  // comparison ignore the order in which nodes are given out.
  std::sort(nodes.begin(), nodes.end());
  EXPECT_EQ(std::adjacent_find(nodes.begin(), nodes.end()), nodes.end());
  // With the pool full, the one node given back is the only one the next Allocate can return.
  pool.Free(nodes[10]);
  EXPECT_EQ(pool.Allocate(), nodes[10]);
  pool.FreeAll();
  EXPECT_EQ(pool.Live(), 0);
  // Every node comes back after FreeAll, with no new chunk needed.
  std::vector<TNode*> again;
  for (int i = 0; i < TNodePool::kPoolLimit; ++i) again.push_back(pool.Allocate());
  std::sort(again.begin(), again.end());
  EXPECT_EQ(again, nodes);
}

TEST(NodePool, DecodingTheSameTreeRepeatedlyKeepsTheLiveCountAtTheTreeSize) {
  TTree tree;
  const std::string text = RandomTreeText(60, 3);
  // Each round builds once over a tree that still holds nodes and, after Done, once over an
  // emptied one. If either path kept old nodes, the shortage would grow with the rounds and show
  // in the final count.
  for (int round = 0; round < 20; ++round) {
    ASSERT_TRUE(BuildTree(tree, text));
    tree.Done();
    ASSERT_TRUE(BuildTree(tree, text));
  }
  // What the pool still gives is what the last tree left.
  int more = 0;
  while (tree.NewNode() != nullptr) ++more;
  // The two counters are read after the draining loop. This works because NewNode takes from the
  // pool without counting the node as a leaf or an internal node.
  EXPECT_EQ(more, TNodePool::kPoolLimit - (tree.LeafCount + tree.InternalCount));
}

TEST(NodePool, ATreeThatRunsOutOfNodesReportsError1) {
  TTree tree;
  int made = 0;
  while (tree.NewNode() != nullptr) ++made;
  EXPECT_EQ(made, TNodePool::kPoolLimit);
  EXPECT_EQ(tree.Error, 1);

  // Error stays set until it is cleared, so it is zeroed by hand to show that StartTree reports
  // the shortage itself.
  tree.Error = 0;
  tree.StartTree();
  EXPECT_EQ(tree.Error, 1);

  tree.Init();
  EXPECT_EQ(tree.Error, 0);
  // Exactly three nodes are left: one for the root, one for its first child and one for the first
  // sibling. The second AddSibling is then the first call that finds the pool empty.
  for (int i = 0; i < TNodePool::kPoolLimit - 3; ++i) ASSERT_NE(tree.NewNode(), nullptr);
  tree.StartTree();
  tree.AddChild();
  tree.AddSibling(tree.Root);
  EXPECT_EQ(tree.Error, 0);
  tree.AddSibling(tree.Root);
  EXPECT_EQ(tree.Error, 1);

  TTree full;
  while (full.NewNode() != nullptr) {
  }
  // The drain has already set Error, so it must be cleared before the call for the final check to
  // say anything about MakeStar.
  full.Error = 0;
  full.MakeStar(4);
  EXPECT_EQ(full.Error, 1);
}

// --- construction ---

TEST(Tree, InitEmptiesAUsedTree) {
  // Built as an unrooted tree, so the tfRooted flag expected after Init can only have been set by
  // Init.
  auto tree = MakeTree("((1,2),(3,4))", false);
  ASSERT_NE(tree, nullptr);
  TLabelTable labels;
  tree->LabelTable = &labels;
  tree->SetName("T1");
  tree->Error = 1;
  // A node is left on the stack so that Init has something to clear there, just as the name and
  // the error code were set beforehand.
  tree->Stack.Push(tree->Root);
  tree->Init();
  EXPECT_EQ(tree->Flags, tfRooted);
  EXPECT_EQ(tree->Error, 0);
  EXPECT_EQ(tree->Root, nullptr);
  EXPECT_EQ(tree->Cursor, nullptr);
  EXPECT_EQ(tree->LeafCount, 0);
  EXPECT_EQ(tree->InternalCount, 0);
  EXPECT_EQ(tree->PrunedCount, 0);
  EXPECT_EQ(tree->NextId, 0);
  EXPECT_TRUE(tree->Name.empty());
  EXPECT_TRUE(tree->Stack.IsEmpty());
  EXPECT_EQ(std::count(tree->Nodes.begin(), tree->Nodes.end(), nullptr), kNodeTableSize);
  // The label table belongs to the caller, and Init keeps the pointer while it resets the rest of
  // the tree.
  EXPECT_EQ(tree->LabelTable, &labels);
  int more = 0;
  while (tree->NewNode() != nullptr) ++more;
  EXPECT_EQ(more, TNodePool::kPoolLimit);
}

TEST(Tree, StarTrees) {
  // Zero leaves is a valid star: a root without children that still counts as one internal node.
  for (int n : {0, 1, 2, 5, 100}) {
    TTree tree;
    tree.InitStar(n);
    EXPECT_EQ(tree.LeafCount, n);
    EXPECT_EQ(tree.InternalCount, 1);
    ASSERT_NE(tree.Root, nullptr);
    EXPECT_EQ(tree.Cursor, tree.Root);
    EXPECT_EQ(tree.Root->Id, 1);
    EXPECT_EQ(tree.Root->Degree, n);
    EXPECT_EQ(tree.Root->Weight, n);
    EXPECT_EQ(CheckTree(tree), "") << n;
    for (int i = 1; i <= n; ++i) {
      ASSERT_NE(tree.Nodes[i], nullptr);
      EXPECT_EQ(tree.Nodes[i]->Index, i);
      // The root takes Id 1, so the leaves follow one step behind their index: leaf 1 has Id 2 and
      // leaf 100 has Id 101.
      EXPECT_EQ(tree.Nodes[i]->Id, i + 1);
      EXPECT_EQ(tree.Nodes[i]->Flags, nfLeaf);
      EXPECT_EQ(tree.Nodes[i]->Anc, tree.Root);
    }
    // The star without leaves has no first child to compare.
    if (n > 0) {
      EXPECT_EQ(tree.Root->Child, tree.Nodes[1]);
    }
  }
}

// Binary means exactly two children, so a root with a single child fails just as a three-way root
// does. Each InitStar call also has to replace the star left by the one before.
TEST(Tree, StarOfOneLeafIsNotBinaryAndOfTwoIs) {
  TTree tree;
  tree.InitStar(1);
  EXPECT_FALSE(tree.IsBinary());
  tree.InitStar(2);
  EXPECT_TRUE(tree.IsBinary());
  tree.InitStar(3);
  EXPECT_FALSE(tree.IsBinary());
}

// A root of three children is fully resolved in an unrooted tree only, and only when every other
// internal node has two.
TEST(Tree, FullyResolvedAllowsAThreeWayRootOnlyInAnUnrootedTree) {
  struct Case {
    const char* tree;
    bool rooted;
    bool unrooted;
  };
  const Case cases[] = {
      {"((1,2),(3,4))", true, true},    {"(1,(2,(3,(4,5))))", true, true},
      {"(1,2,(3,(4,5)))", false, true}, {"((1,2),3,(4,5))", false, true},
      {"(1,2,3)", false, true},         {"(1,2,3,4)", false, false},
      {"(1,2,(3,4,5))", false, false},  {"((1,2),(3,4,5))", false, false},
      {"(1,(2,3,4))", false, false},    {"((1,2,3),4,(5,6))", false, false},
  };
  for (const Case& c : cases) {
    // Each text is tried both ways because the answer depends on the rooted flag: (1,2,3) passes
    // only as unrooted, while ((1,2),(3,4)) passes either way. In (1,2,(3,4,5)) the three-way node
    // below the root fails both.
    for (const bool rooted : {true, false}) {
      auto tree = MakeTree(c.tree, rooted);
      ASSERT_NE(tree, nullptr) << c.tree;
      EXPECT_EQ(tree->IsFullyResolved(), rooted ? c.rooted : c.unrooted)
          << c.tree << (rooted ? " rooted" : "");
    }
  }
}

TEST(Tree, StarBeyondOneHundredLeavesStopsAtOneHundred) {
  TTree tree;
  // A count above 100 is cut down to 100, and what is built must still be a consistent tree.
  tree.InitStar(150);
  EXPECT_EQ(tree.LeafCount, 100);
  EXPECT_EQ(CheckTree(tree), "");
}

TEST(Tree, DoneFreesEveryNodeAndEmptiesTheTree) {
  TTree tree;
  ASSERT_TRUE(BuildTree(tree, RandomTreeText(40, 8)));
  // After Done the pool must be able to give its full limit again, which shows that neither the
  // leaves nor the internal nodes are still held.
  tree.Done();
  EXPECT_EQ(tree.Root, nullptr);
  EXPECT_EQ(tree.LeafCount, 0);
  EXPECT_EQ(tree.InternalCount, 0);
  EXPECT_EQ(tree.Nodes[1], nullptr);
  int more = 0;
  while (tree.NewNode() != nullptr) ++more;
  EXPECT_EQ(more, TNodePool::kPoolLimit);
}

TEST(Tree, DiscardPartialFreesEachNodeOnce) {
  // A description read as far as "((1,2),(3": the leaves are in the table, the open nodes on the
  // stack, and everything is linked below the root.
  TTree tree;
  tree.StartTree();
  // The stack holds the nodes whose lists are still open. Its top is the parent handed to
  // AddSibling, while Cursor is the child that the new node is placed after.
  tree.Stack.Push(tree.Root);
  tree.AddChild();
  tree.Stack.Push(tree.Cursor);
  tree.AddChild();
  tree.Cursor->MakeLeaf();
  tree.Nodes[1] = tree.Cursor;
  tree.IncLeafCount();
  tree.AddSibling(tree.Stack.Top());
  tree.Cursor->MakeLeaf();
  tree.Nodes[2] = tree.Cursor;
  tree.IncLeafCount();
  // Closing the list makes (1,2) the cursor again, so the next AddSibling links the new node after
  // it under the root, and not after leaf 2.
  tree.Cursor = tree.Stack.Pop();
  tree.AddSibling(tree.Stack.Top());
  tree.Stack.Push(tree.Cursor);
  tree.AddChild();
  tree.Cursor->MakeLeaf();
  tree.Nodes[3] = tree.Cursor;
  tree.IncLeafCount();
  tree.Stack.Push(tree.Cursor);  // a leaf on the stack as well as in the table
  ASSERT_EQ(tree.Error, 0);
  // Leaf 3 can now be reached through the links, the table and the stack. Freeing it once per
  // route would upset the pool's count, so the drain below must give exactly the limit.
  tree.DiscardPartial();
  EXPECT_EQ(tree.Root, nullptr);
  EXPECT_TRUE(tree.Stack.IsEmpty());
  EXPECT_EQ(tree.LeafCount, 0);
  EXPECT_EQ(tree.Nodes[1], nullptr);
  int more = 0;
  while (tree.NewNode() != nullptr) ++more;
  EXPECT_EQ(more, TNodePool::kPoolLimit);
}

TEST(Tree, AllocateNodesFillsTheTableAndStopsAt199) {
  TTree tree;
  tree.AllocateNodes(5);
  EXPECT_EQ(tree.Error, 0);
  for (int i = 1; i <= 5; ++i) EXPECT_NE(tree.Nodes[i], nullptr);
  EXPECT_EQ(tree.Nodes[6], nullptr);
  // Entry 0 stays empty because the table is used from index 1.
  EXPECT_EQ(tree.Nodes[0], nullptr);

  tree.Init();
  // kMaxNodes is itself a usable index, so this request fills the table to its last entry without
  // an error.
  tree.AllocateNodes(kMaxNodes);
  EXPECT_EQ(tree.Error, 0);
  EXPECT_NE(tree.Nodes[kMaxNodes], nullptr);

  tree.Init();
  // A request that is too large still fills the table up to kMaxNodes and reports the rest through
  // Error, so callers have to check Error and not just the entries.
  tree.AllocateNodes(1000);
  EXPECT_EQ(tree.Error, 1);
  EXPECT_NE(tree.Nodes[kMaxNodes], nullptr);

  tree.Init();
  // Three nodes are left for ten entries. Entries 1 to 3 are filled and stay filled, entry 4 is
  // empty and Error is set, so a failed call leaves a partial table behind.
  for (int i = 0; i < TNodePool::kPoolLimit - 3; ++i) tree.NewNode();
  tree.AllocateNodes(10);
  EXPECT_EQ(tree.Error, 1);
  EXPECT_NE(tree.Nodes[3], nullptr);
  EXPECT_EQ(tree.Nodes[4], nullptr);
}

TEST(Tree, BuildersNumberNodesAndLinkThem) {
  TTree tree;
  tree.StartTree();
  TNode* root = tree.Root;
  EXPECT_EQ(tree.Cursor, root);
  EXPECT_EQ(root->Id, 1);
  EXPECT_EQ(tree.NextId, 1);
  tree.AddChild();
  TNode* a = tree.Cursor;
  EXPECT_EQ(a->Id, 2);
  EXPECT_EQ(a->Anc, root);
  EXPECT_EQ(root->Child, a);
  EXPECT_EQ(root->Degree, 1);
  // The weight is set before AddSibling because that call adds the weight of the child it is
  // leaving to the parent; the root therefore shows 3 while b has contributed nothing yet.
  a->Weight = 3;
  tree.AddSibling(root);
  TNode* b = tree.Cursor;
  EXPECT_EQ(b->Id, 3);
  EXPECT_EQ(a->Sib, b);
  EXPECT_EQ(b->Anc, root);
  EXPECT_EQ(root->Degree, 2);
  EXPECT_EQ(root->Weight, 3);
  EXPECT_EQ(tree.NextId, 3);
}

TEST(Tree, StackRefusesThe200thPush) {
  TNodeStack stack;
  TNode node;
  // Pop and Top on an empty stack return null, so a caller can tell the end without looking at
  // Count first.
  EXPECT_EQ(stack.Pop(), nullptr);
  EXPECT_EQ(stack.Top(), nullptr);
  for (int i = 0; i < 199; ++i) stack.Push(&node);
  EXPECT_EQ(stack.Count, 199);
  EXPECT_EQ(stack.Overflow, 0);
  // Null is pushed so that a wrongly accepted entry would show: Top must still be the node from
  // the 199th push, and the refusal is recorded in Overflow.
  stack.Push(nullptr);
  EXPECT_EQ(stack.Count, 199);
  EXPECT_EQ(stack.Overflow, 1);
  EXPECT_EQ(stack.Top(), &node);
  // Clear resets the overflow mark as well as the entries, so an old refusal does not carry over
  // to the next use.
  stack.Clear();
  EXPECT_TRUE(stack.IsEmpty());
  EXPECT_EQ(stack.Overflow, 0);
}

TEST(Tree, ADescriptionNestedDeeperThanTheStackIsRefused) {
  // 199 open lists fit, 200 do not.
  auto nested = [](int depth) {
    return std::string(static_cast<std::size_t>(depth), '(') + "1,2" +
           std::string(static_cast<std::size_t>(depth), ')');
  };
  TTree tree;
  EXPECT_TRUE(BuildTree(tree, nested(150)));
  EXPECT_FALSE(BuildTree(tree, nested(200)));
  // The overflow mark is still set after the refusal, so the cause can be read from the tree.
  EXPECT_EQ(tree.Stack.Overflow, 1);
}

TEST(Tree, SetNameKeeps255BytesAndNeverCutsACharacter) {
  TTree tree;
  tree.SetName(std::string(300, 'x'));
  EXPECT_EQ(tree.Name.size(), 255u);
  // 254 ASCII bytes then a two-byte character straddling the limit.
  tree.SetName(std::string(254, 'a') + "\xC3\xA9" + "b");
  // The first byte of the character would fit as byte 255 but the second would not, so both are
  // dropped and the name ends at 254 bytes. The b that follows is not moved up to fill the gap.
  EXPECT_EQ(tree.Name, std::string(254, 'a'));
  tree.SetName("short");
  EXPECT_EQ(tree.Name, "short");
}

TEST(Tree, LeafLabelTextUsesTheTableWhenThereIsOne) {
  auto tree = MakeTree("(1,2)");
  ASSERT_NE(tree, nullptr);
  // Without a label table the text is the leaf's label number.
  EXPECT_EQ(tree->LeafLabelText(tree->Nodes[2]), "2");
  TLabelTable labels;
  labels.Init();
  ASSERT_EQ(labels.AddLabel("Homo_sapiens", 1), 0);
  ASSERT_EQ(labels.AddLabel("Pan", 2), 0);
  tree->LabelTable = &labels;
  // Underscores in a stored label come out as spaces.
  EXPECT_EQ(tree->LeafLabelText(tree->Nodes[1]), "Homo sapiens");
  EXPECT_EQ(tree->LeafLabelText(tree->Nodes[2]), "Pan");
}

// --- derived data ---

TEST(Tree, ComputeWeightsAndClustersRestoreTheInvariants) {
  for (const std::string& text : SomeTrees()) {
    auto tree = MakeTree(text);
    ASSERT_NE(tree, nullptr);
    for (TNode* v : Preorder(tree->Root)) {
      // These values cannot be right for the trees used here: none has 77 leaves, and leaf labels
      // end at 100, so a leftover member 101 would stand out. Both Compute calls therefore have to
      // replace the old content and not add to it.
      v->Weight = 77;
      v->Degree = 9;
      v->Cluster.Include(101);
    }
    tree->ComputeWeights();
    tree->ComputeClusters();
    EXPECT_EQ(CheckTree(*tree), "") << text;
  }
}

TEST(Tree, LabelClustersAndLabelCluster) {
  // ((1,2),(3,4)) with the leaves relabelled 10, 20, 30, 40.
  auto tree = MakeTree("((1,2),(3,4))");
  ASSERT_NE(tree, nullptr);
  // Only Label changes. The clusters keep the numbers 1 to 4, which is what separates the two
  // kinds of answer below.
  for (int i = 1; i <= 4; ++i) tree->Nodes[i]->Label = static_cast<uint8_t>(10 * i);
  TNode* cherry = tree->Root->Child;
  TLeafSet set;
  tree->LabelCluster(cherry, set);
  EXPECT_EQ(set, TLeafSet({1, 2}));  // not pruned: the cluster itself
  // With tfPruned set, LabelCluster gathers the labels of the leaves below the node, so the cherry
  // gives 10 and 20 where its cluster still holds 1 and 2. The same set is passed again, so the
  // old members must be gone from it.
  tree->SetFlags(tfPruned, true);
  tree->LabelCluster(cherry, set);
  EXPECT_EQ(set, TLeafSet({10, 20}));
  // Unlike LabelCluster, which fills a set of the caller's, this rewrites the Cluster stored in
  // the nodes.
  tree->ComputeLabelClusters();
  EXPECT_EQ(tree->Root->Cluster, TLeafSet({10, 20, 30, 40}));
  EXPECT_EQ(cherry->Sib->Cluster, TLeafSet({30, 40}));
}

TEST(Tree, RenumberLeavesSkipsEmptyEntries) {
  auto tree = MakeTree("((1,2),(3,4))");
  ASSERT_NE(tree, nullptr);
  TNode* third = tree->Nodes[3];
  tree->Nodes[7] = tree->Nodes[4];
  tree->Nodes[4] = nullptr;
  tree->Nodes[3] = nullptr;
  tree->Nodes[5] = third;
  // The occupied entries are now 1, 2, 5 and 7. Index is a leaf's rank among them and not its
  // position, so entry 5 gets 3 and entry 7 gets 4.
  tree->RenumberLeaves();
  EXPECT_EQ(tree->Nodes[1]->Index, 1);
  EXPECT_EQ(tree->Nodes[2]->Index, 2);
  EXPECT_EQ(third->Index, 3);
  EXPECT_EQ(tree->Nodes[7]->Index, 4);
}

TEST(Tree, RebuildLeafTablePlacesLeavesByLabelAndIgnoresLabelsOutsideTheLeaves) {
  auto tree = MakeTree("((1,2),3)");
  ASSERT_NE(tree, nullptr);
  TNode* a = tree->Nodes[1];
  TNode* c = tree->Nodes[3];
  // The table is emptied first, so whatever is found later was placed by RebuildLeafTable. It
  // files leaf a under its new label 9, while label 200 lies beyond the leaf range and puts c
  // nowhere at all.
  tree->ClearTable();
  a->Label = 9;
  c->Label = 200;
  tree->RebuildLeafTable();
  EXPECT_EQ(tree->Nodes[9], a);
  EXPECT_NE(tree->Nodes[2], nullptr);
  EXPECT_EQ(std::count(tree->Nodes.begin(), tree->Nodes.end(), c), 0);
}

TEST(Tree, NumberInternalNodesInPreorderAfterTheLeaves) {
  //        root(5)
  //       /      \.
  //    (6)        (7)
  //   /   \      /   \.
  //  1     2    3     4
  auto tree = MakeTree("((1,2),(3,4))");
  ASSERT_NE(tree, nullptr);
  tree->NumberInternalNodes();
  // Numbering starts just after the leaf count, so with four leaves the root gets 5 and its two
  // internal children 6 and 7; the same number is also the index in Nodes.
  EXPECT_EQ(tree->Root->Label, 5);
  EXPECT_EQ(tree->Root->Child->Label, 6);
  EXPECT_EQ(tree->Root->Child->Sib->Label, 7);
  EXPECT_EQ(tree->Nodes[5], tree->Root);
  EXPECT_EQ(tree->Nodes[7], tree->Root->Child->Sib);
  for (int i = 1; i <= 4; ++i) EXPECT_EQ(tree->Nodes[i]->Index, i);
}

TEST(Tree, NumberInternalNodesNeverWritesPastTheTable) {
  // 100 leaves under a chain of 150 single-child nodes: 100 + 151 node numbers.
  std::string text = std::string(150, '(') + "(";
  for (int i = 1; i <= 100; ++i) text += JoinText(i > 1 ? "," : "", std::to_string(i));
  text += ")" + std::string(150, ')');
  auto tree = MakeTree(text);
  ASSERT_NE(tree, nullptr);
  tree->NumberInternalNodes();
  int numbered = 0;
  for (TNode* v : Preorder(tree->Root)) {
    // Label 0 marks an internal node that got no number. The table has room for 199 - 100 = 99 of
    // the 151 internal nodes, so 52 are left at 0.
    if (v->IsInternal() && v->Label != 0) {
      ++numbered;
      EXPECT_EQ(tree->Nodes[v->Label], v);
    }
  }
  EXPECT_EQ(numbered, kMaxNodes - 100);
}

TEST(Tree, ClearingIdsMarksAndTheTable) {
  auto tree = MakeTree("((1,2),(3,4))");
  ASSERT_NE(tree, nullptr);
  tree->SetFlagsAll(nfMarked | nfAgreementMark, true);
  for (TNode* v : Preorder(tree->Root)) {
    EXPECT_TRUE(v->HasAll(nfMarked | nfAgreementMark));
    // Leaves and internal nodes get the same Id, so the later check shows that ClearInternalIds
    // resets the internal ones and passes over the leaves.
    v->Id = 5;
  }
  tree->ClearInternalIds();
  // Removes nfMarked alone; nfAgreementMark has to survive until SetFlagsAll clears it.
  tree->ClearMarks();
  for (TNode* v : Preorder(tree->Root)) {
    EXPECT_EQ(v->Id, v->IsLeaf() ? 5 : 0);
    EXPECT_FALSE(v->HasAny(nfMarked));
    EXPECT_TRUE(v->HasAll(nfAgreementMark));
  }
  tree->SetFlagsAll(nfAgreementMark, false);
  EXPECT_FALSE(tree->Root->HasAny(nfAgreementMark));
  // Numbering puts the root in entry 5, beyond the four leaves. ClearTable empties the leaf
  // entries and that one stays.
  tree->NumberInternalNodes();
  tree->ClearTable();
  for (int i = 1; i <= 4; ++i) EXPECT_EQ(tree->Nodes[i], nullptr);
  EXPECT_NE(tree->Nodes[5], nullptr);
}

TEST(Tree, MarkPathMarksTheNodeAndItsAncestors) {
  auto tree = MakeTree("((1,2),(3,4))");
  ASSERT_NE(tree, nullptr);
  // The path goes from the leaf up to and including the root, so three nodes are marked, and
  // pre-order lists them from the top down.
  tree->MarkPath(tree->Nodes[3]);
  std::string marked;
  for (TNode* v : Preorder(tree->Root)) {
    if (v->HasAll(nfMarked)) marked += TreeText(v) + " ";
  }
  EXPECT_EQ(marked, "((1,2),(3,4)) (3,4) 3 ");
}

TEST(Tree, MarkPathBetween) {
  struct Case {
    const char* tree;
    const char* a;
    const char* b;
    const char* marked;  // in pre-order
  };
  // The path leaves out the node where the two sides meet: between 1 and 4 in (((1,2),3),4) the
  // root stays unmarked. When one end is an ancestor of the other, nothing is marked, in whichever
  // order they are given.
  const std::vector<Case> cases = {
      {"((1,2),(3,4))", "1", "3", "(1,2) 1 (3,4) 3 "},
      {"((1,2),(3,4))", "1", "2", "1 2 "},
      {"(((1,2),3),4)", "1", "4", "((1,2),3) (1,2) 1 4 "},
      {"((1,2),(3,4))", "1", "(1,2)", ""},
      {"((1,2),(3,4))", "(1,2)", "1", ""},
  };
  for (const Case& c : cases) {
    auto tree = MakeTree(c.tree);
    ASSERT_NE(tree, nullptr);
    tree->MarkPathBetween(NodeOf(*tree, c.a), NodeOf(*tree, c.b));
    std::string marked;
    for (TNode* v : Preorder(tree->Root)) {
      if (v->HasAll(nfMarked)) marked += TreeText(v) + " ";
    }
    EXPECT_EQ(marked, c.marked) << c.tree << " " << c.a << " " << c.b;
  }
}

// --- queries ---

TEST(Tree, NodeQueries) {
  //        root
  //      /  |   \.
  //     1 (2,3,4) 5
  auto tree = MakeTree("(1,(2,3,4),5)");
  ASSERT_NE(tree, nullptr);
  TNode* middle = NodeOf(*tree, "(2,3,4)");
  // This points into the tree's own table, so it also shows the changes made by DeleteLeaf further
  // down.
  TNode* const* n = tree->Nodes.data();
  EXPECT_TRUE(tree->IsRoot(tree->Root));
  EXPECT_FALSE(tree->IsRoot(middle));
  EXPECT_TRUE(tree->IsFirstChild(n[1]));
  EXPECT_FALSE(tree->IsFirstChild(middle));
  // The root is nobody's child, so it does not count as a first child either.
  EXPECT_FALSE(tree->IsFirstChild(tree->Root));
  EXPECT_TRUE(tree->HasSibling(middle));
  EXPECT_FALSE(tree->HasSibling(n[5]));
  EXPECT_EQ(tree->LeftSibling(n[5]), middle);
  EXPECT_EQ(tree->LeftSibling(n[4]), n[3]);
  EXPECT_EQ(tree->LeftSibling(n[1]), nullptr);
  EXPECT_EQ(tree->FirstLeaf(), n[1]);
  EXPECT_EQ(tree->NthNode(3), n[3]);
  EXPECT_EQ(tree->LastLeaf(), n[5]);
  EXPECT_EQ(tree->NthNode(0), nullptr);
  EXPECT_EQ(tree->NthNode(6), nullptr);

  // Deleting leaf 1 empties its entry without moving the others. FirstLeaf and NthNode count
  // occupied entries, so the second leaf is now the one in entry 3.
  tree->DeleteLeaf(1);
  EXPECT_EQ(tree->FirstLeaf(), n[2]);
  EXPECT_EQ(tree->NthNode(2), n[3]);
  EXPECT_EQ(tree->LastLeaf(), n[5]);
}

TEST(Tree, LeafByLabelFindsLeavesOnly) {
  auto tree = MakeTree("((1,2),(3,4))");
  ASSERT_NE(tree, nullptr);
  // The search goes by Label and not by table position: 40 finds the leaf in entry 2, and 2 no
  // longer finds anything.
  tree->Nodes[2]->Label = 40;
  EXPECT_EQ(tree->LeafByLabel(40), tree->Nodes[2]);
  EXPECT_EQ(tree->LeafByLabel(3), tree->Nodes[3]);
  EXPECT_EQ(tree->LeafByLabel(2), nullptr);
  tree->NumberInternalNodes();  // internal nodes now carry 5, 6, 7 in Label
  EXPECT_EQ(tree->LeafByLabel(6), nullptr);
}

TEST(Tree, IsAncestorOfAndInFirstChildSubtree) {
  //           root
  //         /      \.
  //     (1,2)     (3,(4,5))
  //                 /   \.
  //                3   (4,5)
  auto tree = MakeTree("((1,2),(3,(4,5)))");
  ASSERT_NE(tree, nullptr);
  TNode* left = NodeOf(*tree, "(1,2)");
  TNode* right = NodeOf(*tree, "(3,(4,5))");
  TNode* const* n = tree->Nodes.data();
  EXPECT_TRUE(tree->IsAncestorOf(tree->Root, n[4]));
  EXPECT_TRUE(tree->IsAncestorOf(right, n[5]));
  EXPECT_TRUE(tree->IsAncestorOf(tree->Root, left));
  EXPECT_FALSE(tree->IsAncestorOf(left, n[4]));
  // A node is not its own ancestor, which holds for a leaf and for the root alike.
  EXPECT_FALSE(tree->IsAncestorOf(n[4], n[4]));
  EXPECT_FALSE(tree->IsAncestorOf(n[4], right));
  EXPECT_FALSE(tree->IsAncestorOf(tree->Root, tree->Root));

  EXPECT_TRUE(tree->InFirstChildSubtree(tree->Root, n[2]));
  // The first child itself counts as part of its subtree, not just the nodes below it.
  EXPECT_TRUE(tree->InFirstChildSubtree(tree->Root, left));
  EXPECT_FALSE(tree->InFirstChildSubtree(tree->Root, n[4]));
  EXPECT_TRUE(tree->InFirstChildSubtree(right, n[3]));
  EXPECT_FALSE(tree->InFirstChildSubtree(right, n[5]));
  EXPECT_FALSE(tree->InFirstChildSubtree(right, n[1]));
  // A leaf has no first child, so nothing can lie in that subtree.
  EXPECT_FALSE(tree->InFirstChildSubtree(n[1], n[1]));
}

TEST(Tree, FindLca) {
  struct Case {
    const char* tree;
    TLeafSet set;
    const char* lca;
  };
  // A single member gives the leaf itself, and the empty set gives the root and not null.
  const std::vector<Case> cases = {
      {"((1,2),(3,4))", {1, 2}, "(1,2)"},
      {"((1,2),(3,4))", {1}, "1"},
      {"((1,2),(3,4))", {3}, "3"},
      {"((1,2),(3,4))", {1, 3}, "((1,2),(3,4))"},
      {"((1,2),(3,4))", {2, 3, 4}, "((1,2),(3,4))"},
      {"((1,2),(3,4))", {3, 4}, "(3,4)"},
      {"((1,2),(3,4))", {}, "((1,2),(3,4))"},
      {"(1,(2,3,4),5)", {2, 3}, "(2,3,4)"},
      {"(1,(2,3,4),5)", {4}, "4"},
      {"(((1,2),3),(4,5))", {1, 3}, "((1,2),3)"},
  };
  for (const Case& c : cases) {
    auto tree = MakeTree(c.tree);
    ASSERT_NE(tree, nullptr);
    EXPECT_EQ(TreeText(tree->FindLca(c.set)), c.lca) << c.tree;
  }
}

TEST(Tree, FindLcaAgreesWithTheSmallestContainingCluster) {
  for (const std::string& text : SomeTrees()) {
    auto tree = MakeTree(text);
    ASSERT_NE(tree, nullptr);
    // Every pair of leaves: the smallest cluster holding both.
    for (int a = 1; a <= tree->LeafCount; ++a) {
      for (int b = a + 1; b <= tree->LeafCount; ++b) {
        TLeafSet pair{a, b};
        TNode* best = tree->Root;
        for (TNode* v : Preorder(tree->Root)) {
          // The clusters that hold both leaves belong to their common ancestors, which lie on one
          // path to the root, so the lightest of them is the lowest.
          if (ContainsSet(v->Cluster, pair) && v->Weight < best->Weight) best = v;
        }
        ASSERT_EQ(tree->FindLca(pair), best) << text << " " << a << " " << b;
      }
    }
  }
}

TEST(Tree, FindCluster) {
  struct Case {
    const char* tree;
    TLeafSet set;
    const char* found;  // nullptr: not found
  };
  // When the lowest common ancestor is the root, the rest of the leaves is tried instead: {1,2} in
  // (1,2,(3,4,5)) leaves {3,4,5}, which is a node. In ((1,2,3),(4,5)) the ancestor of {1,2} is
  // (1,2,3), which is not the root and holds too much, so the search fails.
  const std::vector<Case> cases = {
      {"((1,2),(3,4))", {1, 2}, "(1,2)"},
      {"((1,2),(3,4))", {1, 2, 3}, "4"},  // the root is the LCA; found through its complement
      {"((1,2),(3,4))", {1, 3}, nullptr},
      {"((1,2),(3,4))", {}, nullptr},
      {"((1,2),(3,4))", {2}, "2"},
      {"((1,2),(3,4))", {3, 4}, "(3,4)"},
      {"((1,2),(3,4))", {5}, nullptr},
      {"((1,2),(3,4))", {1, 2, 3, 4}, nullptr},
      {"(1,2,(3,4,5))", {1, 2}, "(3,4,5)"},
      {"(1,2,(3,4,5))", {1, 3}, nullptr},
      {"((1,2,3),(4,5))", {1, 2}, nullptr},
  };
  for (const Case& c : cases) {
    auto tree = MakeTree(c.tree);
    ASSERT_NE(tree, nullptr);
    // The output starts as a real node, so the null expected after a failed search must have been
    // written by FindCluster.
    TNode* node = tree->Root;
    const bool found = tree->FindCluster(c.set, node);
    EXPECT_EQ(found, c.found != nullptr) << c.tree;
    if (found) {
      EXPECT_EQ(TreeText(node), c.found) << c.tree;
    } else {
      EXPECT_EQ(node, nullptr);
    }
  }
}

TEST(Tree, FindClusterFindsEveryClusterOfTheTree) {
  for (const std::string& text : SomeTrees()) {
    auto tree = MakeTree(text);
    ASSERT_NE(tree, nullptr);
    for (TNode* v : Preorder(tree->Root)) {
      // The root is left out because a search for the full leaf set does not succeed.
      if (v == tree->Root) continue;
      TNode* node = nullptr;
      ASSERT_TRUE(tree->FindCluster(v->Cluster, node)) << text << " " << TreeText(v);
      // Under a two-child root each child's cluster is the complement of the other's, so this also
      // shows that a direct match wins over the sibling.
      EXPECT_EQ(node, v) << text << " " << TreeText(v);
    }
  }
}

TEST(Tree, CommonAncestor) {
  auto tree = MakeTree("((1,2),(3,4))");
  auto other = MakeTree("(1,(2,3),4)");
  ASSERT_NE(tree, nullptr);
  ASSERT_NE(other, nullptr);
  TNode* cherry = NodeOf(*tree, "(1,2)");
  TNode* const* n = tree->Nodes.data();
  // When one node is an ancestor of the other, that ancestor is the answer in either argument
  // order. The same node given twice, or nodes of two different trees, give null.
  EXPECT_EQ(tree->CommonAncestor(n[1], cherry), cherry);
  EXPECT_EQ(tree->CommonAncestor(cherry, n[1]), cherry);
  EXPECT_EQ(tree->CommonAncestor(n[1], n[2]), cherry);
  EXPECT_EQ(tree->CommonAncestor(n[1], n[3]), tree->Root);
  EXPECT_EQ(tree->CommonAncestor(n[1], n[1]), nullptr);
  EXPECT_EQ(tree->CommonAncestor(cherry, NodeOf(*other, "(2,3)")), nullptr);
}

TEST(Tree, FindHeavyNodeIsTheFirstHeavyInternalNodeInOrder) {
  for (const std::string& text : SomeTrees()) {
    auto tree = MakeTree(text);
    ASSERT_NE(tree, nullptr);
    std::vector<TNode*> order;
    BinaryInorder(tree->Root, order);
    TNode* expected = nullptr;
    for (TNode* v : order) {
      // The threshold is a whole-number division: with five leaves it is 2, so a node of weight 2
      // already counts as heavy.
      if (v->IsInternal() && v->Weight >= tree->LeafCount / 2) {
        expected = v;
        break;
      }
    }
    bool exactHalf = true;
    TNode* heavy = tree->FindHeavyNode(exactHalf);
    EXPECT_EQ(heavy, expected) << text;
    // The lone leaf has no internal node, so no heavy node is expected and exactHalf is not looked
    // at.
    if (expected != nullptr) {
      EXPECT_EQ(exactHalf, tree->LeafCount % 2 == 0 && expected->Weight == tree->LeafCount / 2) << text;
    }
  }
  auto tree = MakeTree("((1,2),(3,4))");
  bool exactHalf = false;
  EXPECT_EQ(TreeText(tree->FindHeavyNode(exactHalf)), "(1,2)");
  EXPECT_TRUE(exactHalf);
  tree = MakeTree("((1,2),(3,(4,5)))");
  // Weight 2 reaches the threshold 5 / 2 = 2, yet it is not half of five leaves, so exactHalf must
  // change from the true left by the previous call to false.
  EXPECT_EQ(TreeText(tree->FindHeavyNode(exactHalf)), "(1,2)");
  EXPECT_FALSE(exactHalf);
}

// --- edits ---

TEST(Tree, InsertCluster) {
  struct Case {
    const char* tree;
    TLeafSet set;
    const char* result;  // nullptr: unchanged
  };
  const std::vector<Case> cases = {
      {"(1,2,3,4)", {1, 2}, "((1,2),3,4)"},
      {"(1,2,3,4)", {2, 4}, "(1,(2,4),3)"},  // takes 2's place; 4 moves under it, 3 follows it
      {"(1,2,3,4)", {1, 2, 3}, "((1,2,3),4)"},
      {"(1,2,3,4,5)", {1, 3, 5}, "((1,3,5),2,4)"},
      {"((1,2,3),4,5)", {1, 2, 3, 4}, "(((1,2,3),4),5)"},
      {"((1,2,3,4),5)", {2, 3}, "((1,(2,3),4),5)"},
      {"((1,2),3,4)", {1, 2}, nullptr},  // already present
      {"((1,2),3,4)", {2, 3}, nullptr},  // overlaps (1,2)
      {"(1,(2,3),4)", {1, 2}, nullptr},  // overlaps a later sibling of 1
      {"(1,2,3,4)", {1}, nullptr},       // fewer than two members
      {"(1,2,3,4)", {}, nullptr},
      {"(1,2,3,4)", {1, 2, 3, 4}, nullptr},  // the whole tree
      {"(1,2,3,4)", {4, 5}, nullptr},        // a leaf the tree does not have
  };
  for (const Case& c : cases) {
    auto tree = MakeTree(c.tree);
    ASSERT_NE(tree, nullptr);
    const int internals = tree->InternalCount;
    // Cursor is cleared first because InsertCluster leaves it on the new node. If it is still null
    // afterwards, nothing was inserted.
    tree->Cursor = nullptr;
    tree->InsertCluster(c.set);
    EXPECT_EQ(TreeText(*tree), c.result != nullptr ? c.result : c.tree);
    EXPECT_EQ(CheckTree(*tree), "") << c.tree;
    if (c.result == nullptr) {
      EXPECT_EQ(tree->InternalCount, internals) << c.tree;
      EXPECT_EQ(tree->Cursor, nullptr) << c.tree;
      continue;
    }
    ASSERT_NE(tree->Cursor, nullptr);
    EXPECT_EQ(tree->Cursor->Cluster, c.set);
    EXPECT_TRUE(tree->Cursor->HasAll(nfAdded | nfInternal));
    // Ids run on from the last node made: (1,2,3,4) has five nodes, so the inserted one gets 6,
    // which equals the new total.
    EXPECT_EQ(tree->Cursor->Id, tree->InternalCount + tree->LeafCount);
  }
}

TEST(Tree, InsertingEveryClusterOfATreeIntoTheStarRebuildsIt) {
  for (const std::string& text : SomeTrees()) {
    auto tree = MakeTree(text);
    ASSERT_NE(tree, nullptr);
    // A lone leaf is its own root, whereas a star of one leaf has an internal root above it, so
    // the two could not match.
    if (tree->LeafCount < 2) continue;
    TTree star;
    star.InitStar(tree->LeafCount);
    for (int i = 1; i <= star.LeafCount; ++i) star.Nodes[i]->Label = static_cast<uint8_t>(i);
    // Pre-order inserts larger clusters before the ones they contain. The first one, the whole
    // leaf set, is ignored because it adds no node.
    for (TNode* v : Preorder(tree->Root)) {
      if (v->IsInternal()) star.InsertCluster(v->Cluster);
    }
    EXPECT_EQ(CheckTree(star), "") << text;
    // The canonical text is compared because an inserted node takes the place of its first member,
    // which can leave children in a different order from the original.
    EXPECT_EQ(tree_test::CanonicalText(star), tree_test::CanonicalText(*tree)) << text;
    EXPECT_EQ(star.InternalCount, tree->InternalCount) << text;
  }
}

TEST(Tree, DeleteLeaf) {
  struct Case {
    const char* tree;
    int leaf;
    const char* result;
  };
  const std::vector<Case> cases = {
      {"((1,2),(3,4))", 1, "(2,(3,4))"},  // the cherry's node goes too
      {"((1,2),3)", 3, "(1,2)"},          // two-child root: the other child is the root
      {"(1,(2,3))", 1, "(2,3)"},
      {"(1,2,3,4)", 2, "(1,3,4)"},  // polytomy parent
      {"((1,2,3),4)", 2, "((1,3),4)"},
      {"(((1,2),3),(4,5))", 2, "((1,3),(4,5))"},
      {"(1,2)", 1, "2"},
      {"((1,2),3)", 5, "((1,2),3)"},  // empty entry
      {"((1,2),3)", 0, "((1,2),3)"},
      {"((1,2),3)", -4, "((1,2),3)"},
      {"((1,2),3)", 250, "((1,2),3)"},
  };
  for (const Case& c : cases) {
    auto tree = MakeTree(c.tree);
    ASSERT_NE(tree, nullptr);
    const int leaves = tree->LeafCount;
    tree->DeleteLeaf(c.leaf);
    EXPECT_EQ(TreeText(*tree), c.result) << c.tree << " - " << c.leaf;
    EXPECT_EQ(CheckTree(*tree), "") << c.tree << " - " << c.leaf;
    // A deletion always removes a label from the text, so equal texts mean nothing was deleted.
    // Empty entries and numbers outside the table, such as -4 and 250, must then leave both
    // counters as they were.
    const bool changed = std::string(c.result) != c.tree;
    EXPECT_EQ(tree->LeafCount, leaves - (changed ? 1 : 0));
    EXPECT_EQ(tree->PrunedCount, changed ? 1 : 0);
    if (changed) {
      EXPECT_EQ(tree->Nodes[c.leaf], nullptr);
    }
  }
}

TEST(Tree, DeletingALeafTwiceChangesNothingTheSecondTime) {
  auto tree = MakeTree("(1,2,(3,4))");
  ASSERT_NE(tree, nullptr);
  tree->DeleteLeaf(3);
  tree->DeleteLeaf(3);
  EXPECT_EQ(TreeText(*tree), "(1,2,4)");
  EXPECT_EQ(tree->LeafCount, 3);
  EXPECT_EQ(tree->PrunedCount, 1);
  // Removing leaf 3 leaves (3,4) with one child, so that node goes too and the root is the only
  // internal node left.
  EXPECT_EQ(tree->InternalCount, 1);
  EXPECT_EQ(tree->Nodes[4]->Index, 3);
}

TEST(Tree, DeletingLeavesGivesTheNodesBack) {
  TTree tree;
  ASSERT_TRUE(BuildTree(tree, RandomTreeText(30, 5)));
  for (int i = 1; i <= 30; ++i) {
    tree.DeleteLeaf(i);
    // The check also runs after the last deletion, so an empty tree with a null root has to pass
    // it.
    ASSERT_EQ(CheckTree(tree), "") << i;
  }
  EXPECT_EQ(tree.Root, nullptr);
  EXPECT_EQ(tree.LeafCount, 0);
  EXPECT_EQ(tree.InternalCount, 0);
  int more = 0;
  while (tree.NewNode() != nullptr) ++more;
  EXPECT_EQ(more, TNodePool::kPoolLimit);
}

TEST(Tree, PruneToKeepsTheLeavesOfTheSet) {
  auto tree = MakeTree("((1,2),(3,(4,5)))");
  ASSERT_NE(tree, nullptr);
  // Dropping 2 turns (1,2) into just 1, and dropping 4 turns (4,5) into just 5, so the right side
  // becomes (3,5).
  tree->PruneTo(TLeafSet{1, 3, 5});
  EXPECT_EQ(TreeText(*tree), "(1,(3,5))");
  EXPECT_TRUE(tree->HasAll(tfPruned));
  EXPECT_EQ(tree->LeafCount, 3);
  EXPECT_EQ(tree->PrunedCount, 2);
  EXPECT_EQ(CheckTree(*tree), "");
  EXPECT_EQ(tree->Nodes[5]->Index, 3);
  TLeafSet labels;
  tree->LabelCluster(tree->Root, labels);
  EXPECT_EQ(labels, TLeafSet({1, 3, 5}));
}

// Deleting many leaves at once must leave exactly the tree that deleting them one by one leaves.
TEST(Tree, DeleteLeavesMatchesDeletingOneByOne) {
  for (uint32_t seed = 1; seed <= 60; ++seed) {
    const int n = 3 + static_cast<int>(seed % 40);
    const std::string text = RandomTreeText(n, seed, 4);
    TLeafSet doomed;
    for (int i = 1; i <= n; ++i) {
      // A fixed mix of leaf number and seed picks the leaves, so the choice is the same on each
      // run. The product is unsigned, so it wraps around instead of overflowing.
      if ((i * 2654435761u + seed) % 3 == 0) doomed.Include(i);
    }
    auto bulk = MakeTree(text);
    auto single = MakeTree(text);
    ASSERT_NE(bulk, nullptr);
    ASSERT_NE(single, nullptr);
    bulk->DeleteLeaves(doomed);
    for (int i = 1; i <= n; ++i) {
      if (doomed.Contains(i)) single->DeleteLeaf(i);
    }
    ASSERT_EQ(CheckTree(*bulk), "") << text;
    EXPECT_EQ(TreeText(*bulk), TreeText(*single)) << text;
    EXPECT_EQ(bulk->PrunedCount, single->PrunedCount);
    for (int i = 1; i <= n; ++i) {
      // The texts already agree at this point, so a leaf present in one table belongs in the other
      // as well, and single's entry can be read without its own check.
      if (bulk->Nodes[i] != nullptr) {
        EXPECT_EQ(bulk->Nodes[i]->Index, single->Nodes[i]->Index) << text;
      }
    }
  }
}

TEST(Tree, Resolve) {
  struct Case {
    const char* tree;
    const char* result;
  };
  // The first two children are joined repeatedly until two remain: (1,2,3,4) becomes ((1,2),3,4),
  // then (((1,2),3),4). A node with k children needs k - 2 new nodes, so the second case adds one
  // at the root and two below it.
  const std::vector<Case> cases = {
      {"(1,2,3,4)", "(((1,2),3),4)"},
      {"(1,(2,3,4,5),6)", "((1,(((2,3),4),5)),6)"},
      {"((1,2),(3,4))", "((1,2),(3,4))"},
      {"(1,2)", "(1,2)"},
  };
  for (const Case& c : cases) {
    auto tree = MakeTree(c.tree);
    ASSERT_NE(tree, nullptr);
    const bool wasBinary = tree->IsBinary();
    const int internals = tree->InternalCount;
    tree->Resolve();
    EXPECT_EQ(TreeText(*tree), c.result);
    EXPECT_EQ(CheckTree(*tree), "") << c.tree;
    EXPECT_TRUE(tree->IsBinary()) << c.tree;
    // The flag tells that Resolve changed something; a tree that was already binary does not get
    // it.
    EXPECT_EQ(tree->HasAll(tfResolved), !wasBinary) << c.tree;
    int added = 0;
    for (TNode* v : Preorder(tree->Root)) added += v->HasAll(nfAdded) ? 1 : 0;
    EXPECT_EQ(added, tree->InternalCount - internals) << c.tree;
  }
}

TEST(Tree, ResolveMakesEveryTreeBinary) {
  for (const std::string& text : SomeTrees()) {
    auto tree = MakeTree(text);
    ASSERT_NE(tree, nullptr);
    if (tree->LeafCount < 2) continue;
    tree->Resolve();
    EXPECT_TRUE(tree->IsBinary()) << text;
    EXPECT_EQ(CheckTree(*tree), "") << text;
  }
}

TEST(Tree, ResolvingAStarOfOneHundredLeavesFillsTheNodeLimit) {
  TTree tree;
  tree.InitStar(100);
  tree.Resolve();
  EXPECT_EQ(tree.Error, 0);
  EXPECT_TRUE(tree.IsBinary());
  // The 100 leaves need 99 internal nodes, the star's root and 98 new ones, which comes to exactly
  // 199.
  EXPECT_EQ(tree.LeafCount + tree.InternalCount, kMaxNodes);
  EXPECT_EQ(CheckTree(tree), "");
}

TEST(Tree, ResolveWithoutNodesStopsWithError1AndAConsistentTree) {
  TTree tree;
  ASSERT_TRUE(BuildTree(tree, "(1,2,3,4,5,6)"));
  // The tree uses seven nodes, six leaves and the root, and two more are kept free. A six-way root
  // needs four, so Resolve stops halfway.
  for (int i = 0; i < TNodePool::kPoolLimit - 7 - 2; ++i) ASSERT_NE(tree.NewNode(), nullptr);
  tree.Resolve();
  EXPECT_EQ(tree.Error, 1);
  EXPECT_EQ(TreeText(tree), "(((1,2),3),4,5,6)");  // two nodes were left
  // The flag stays clear after a partial run, while the two joins already made are kept.
  EXPECT_FALSE(tree.HasAll(tfResolved));
  EXPECT_EQ(CheckTree(tree), "");
}

TEST(Tree, RotateSwapsTheTwoChildrenOfABinaryNode) {
  auto tree = MakeTree("(1,(2,3))");
  ASSERT_NE(tree, nullptr);
  EXPECT_TRUE(tree->Rotate(tree->Root));
  EXPECT_EQ(TreeText(*tree), "((2,3),1)");
  EXPECT_TRUE(tree->Rotate(tree->Root->Child));
  EXPECT_EQ(TreeText(*tree), "((3,2),1)");
  EXPECT_EQ(CheckTree(*tree), "");
  // A leaf, a null pointer and a three-way node are all refused with false, and the star's
  // children keep their order.
  EXPECT_FALSE(tree->Rotate(tree->Nodes[1]));
  EXPECT_FALSE(tree->Rotate(nullptr));
  auto star = MakeTree("(1,2,3)");
  EXPECT_FALSE(star->Rotate(star->Root));
  EXPECT_EQ(TreeText(*star), "(1,2,3)");
}

TEST(Tree, AssignLabelsRenumbersByLabel) {
  auto tree = MakeTree("((1,2),3)");
  ASSERT_NE(tree, nullptr);
  TNode* first = tree->Nodes[1];
  // Entry i - 1 holds the new label of leaf i: leaf 1 becomes 3, leaf 2 becomes 1 and leaf 3
  // becomes 2. The table is refiled to match, so the former first leaf ends up in entry 3.
  const std::vector<uint8_t> perm = {3, 1, 2};
  tree->AssignLabels(perm);
  EXPECT_EQ(TreeText(*tree), "((3,1),2)");
  EXPECT_EQ(tree->Nodes[3], first);
  for (int i = 1; i <= 3; ++i) {
    EXPECT_EQ(tree->Nodes[i]->Label, i);
    EXPECT_EQ(tree->Nodes[i]->Index, i);
  }
  // The clusters are recomputed before the check, so that they follow the new labels.
  tree->ComputeClusters();
  EXPECT_EQ(CheckTree(*tree), "");
}

TEST(Tree, AssignLabelsFromSetUsesTheMembersInOrder) {
  auto tree = MakeTree("((1,2),3)");
  ASSERT_NE(tree, nullptr);
  // Members are handed out in ascending order, 4, 7, 9, whatever order they were written in.
  tree->AssignLabelsFromSet(TLeafSet{9, 4, 7});
  EXPECT_EQ(TreeText(*tree), "((4,7),9)");
  // A set with fewer members than leaves changes only as many leaves as it has members, so the
  // other two keep 7 and 9.
  tree->AssignLabelsFromSet(TLeafSet{5});
  EXPECT_EQ(TreeText(*tree), "((5,7),9)");
}

TEST(Tree, CopyTreeCopiesShapeFlagsLabelsAndWeights) {
  auto source = MakeTree("((1,2),(3,(4,5)))");
  ASSERT_NE(source, nullptr);
  source->Nodes[4]->SetFlags(nfMarked, true);
  for (TNode* v : Preorder(source->Root)) {
    // Id and Length get non-zero values in the source, so the zeros expected in the copy show that
    // CopyTree does not carry them over.
    v->Id = 42;
    v->Length = 1.5;
  }
  TTree copy;
  // CopyTree takes its nodes from the second tree's pool and returns the top; hanging it on Root
  // is left to the caller.
  copy.Root = TTree::CopyTree(source->Root, copy);
  ASSERT_EQ(copy.Error, 0);
  EXPECT_EQ(TreeText(copy), TreeText(*source));
  std::vector<TNode*> a;
  std::vector<TNode*> b;
  // Both trees are walked in the same order, so equal positions hold a node and its copy.
  RecursivePreorder(source->Root, a);
  RecursivePreorder(copy.Root, b);
  ASSERT_EQ(a.size(), b.size());
  for (std::size_t i = 0; i < a.size(); ++i) {
    EXPECT_NE(a[i], b[i]);
    EXPECT_EQ(b[i]->Flags, a[i]->Flags | nfAdded);
    EXPECT_EQ(b[i]->Label, a[i]->Label);
    EXPECT_EQ(b[i]->Weight, a[i]->Weight);
    EXPECT_EQ(b[i]->Degree, 0);
    EXPECT_EQ(b[i]->Index, 0);
    EXPECT_EQ(b[i]->Id, 0);
    EXPECT_EQ(b[i]->Length, 0);
    EXPECT_TRUE(b[i]->Cluster.IsEmpty());
    for (TNode* c = b[i]->Child; c != nullptr; c = c->Sib) EXPECT_EQ(c->Anc, b[i]);
  }
  // Completed by the caller, the copy is the same tree.
  copy.LeafCount = source->LeafCount;
  copy.InternalCount = source->InternalCount;
  // The table is rebuilt from the labels before RenumberLeaves, which works out each Index from
  // the occupied entries. The other way round, it would find an empty table.
  copy.RebuildLeafTable();
  copy.RenumberLeaves();
  copy.ComputeWeights();
  copy.ComputeClusters();
  EXPECT_EQ(CheckTree(copy), "");
}

TEST(Tree, CopyOfASubtreeLeavesItsSiblingsBehind) {
  auto source = MakeTree("((1,2),(3,(4,5)))");
  ASSERT_NE(source, nullptr);
  TTree copy;
  TNode* top = TTree::CopyTree(source->Root->Child, copy);
  ASSERT_NE(top, nullptr);
  EXPECT_EQ(TreeText(top), "(1,2)");
  // The source node has a parent and a sibling, so both links must be cut in the copy.
  EXPECT_EQ(top->Anc, nullptr);
  EXPECT_EQ(top->Sib, nullptr);
  top = TTree::CopyTree(NodeOf(*source, "(4,5)"), copy);
  EXPECT_EQ(TreeText(top), "(4,5)");
  EXPECT_EQ(TTree::CopyTree(nullptr, copy), nullptr);
}

TEST(Tree, CopyTreeWithoutNodesSetsError1) {
  auto source = MakeTree("((1,2),(3,(4,5)))");
  ASSERT_NE(source, nullptr);
  TTree copy;
  // Four nodes are left for a source of nine. They are used in pre-order for the root, (1,2), 1
  // and 2, which is why the partial copy reads ((1,2)).
  for (int i = 0; i < TNodePool::kPoolLimit - 4; ++i) ASSERT_NE(copy.NewNode(), nullptr);
  TNode* top = TTree::CopyTree(source->Root, copy);
  EXPECT_EQ(copy.Error, 1);
  ASSERT_NE(top, nullptr);
  EXPECT_EQ(TreeText(top), "((1,2))");

  TTree none;
  while (none.NewNode() != nullptr) {
  }
  none.Error = 0;
  // With no node even for the top there is no partial copy to return, so the result is null and
  // Error is set.
  EXPECT_EQ(TTree::CopyTree(source->Root, none), nullptr);
  EXPECT_EQ(none.Error, 1);
}

// --- traversals ---

TEST(Tree, PostorderByTheStackVisitsChildrenBeforeParents) {
  for (const std::string& text : SomeTrees()) {
    auto tree = MakeTree(text);
    ASSERT_NE(tree, nullptr);
    std::vector<TNode*> expected;
    RecursivePostorder(tree->Root, expected);
    std::vector<TNode*> seen;
    // StartPostorder already places Cursor on the first node, so it is recorded before the loop.
    // For a lone leaf HasMore is false at once and the loop does not run.
    tree->StartPostorder();
    seen.push_back(tree->Cursor);
    while (tree->HasMore()) {
      tree->NextPostorder();
      seen.push_back(tree->Cursor);
    }
    EXPECT_EQ(seen, expected) << text;
    // The walk keeps its place on the tree's stack, so it must finish without a refused push.
    EXPECT_EQ(tree->Stack.Overflow, 0);
  }
}

TEST(Tree, PostorderAndPreorderRangesMatchARecursiveWalk) {
  for (const std::string& text : SomeTrees()) {
    auto tree = MakeTree(text);
    ASSERT_NE(tree, nullptr);
    // The whole tree and every subtree; a subtree's walk ends at its top, not at its siblings.
    for (TNode* top : Preorder(tree->Root)) {
      std::vector<TNode*> post;
      std::vector<TNode*> pre;
      RecursivePostorder(top, post);
      RecursivePreorder(top, pre);
      // Begin and end come from two separate range objects, so the iterators have to compare by
      // position in the tree and not by the range that made them.
      std::vector<TNode*> rangePost(Postorder(top).begin(), Postorder(top).end());
      std::vector<TNode*> rangePre(Preorder(top).begin(), Preorder(top).end());
      ASSERT_EQ(rangePost, post) << text << " below " << TreeText(top);
      ASSERT_EQ(rangePre, pre) << text << " below " << TreeText(top);
      // The const overload goes through the same subtree, and here only the number of nodes
      // visited is compared.
      const TNode* constTop = top;
      std::vector<const TNode*> constPost;
      for (const TNode* v : Postorder(constTop)) constPost.push_back(v);
      ASSERT_EQ(constPost.size(), post.size());
    }
  }
}

TEST(Tree, ChildrenRangeListsTheChildrenInOrder) {
  auto tree = MakeTree("(1,(2,3),4)");
  ASSERT_NE(tree, nullptr);
  std::string text;
  // Root is a non-const pointer, so the cast is what selects the const form of Children.
  for (const TNode* c : Children(static_cast<const TNode*>(tree->Root))) text += TreeText(c) + " ";
  EXPECT_EQ(text, "1 (2,3) 4 ");
}
