/*
 * Checks the heuristic search for host trees: leaves are added stepwise, then the best trees are
 * swapped on by NNI or SPR, and the trees of the minimal value are kept in a store with a limit of
 * 1000. The search asks a THostTreeEvaluator for each tree's value, so small stub evaluators give
 * it problems whose optimum and counts can be worked out by hand. Other evaluators compare the
 * fast block evaluator with the plain mapper, and regrafts valued from shared work with whole
 * trees. The last part runs SearchHostTrees on a small document and checks trees, reports, notes
 * and flags. Progress display, cancel request, error info and display buffer are global, so the
 * fixtures reset around each test.
 */
#include "mapping/host_search.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "core/labels.h"
#include "core/tree_storage.h"
#include "files/tree_file.h"
#include "generate/all_trees.h"
#include "output/display_buffer.h"
#include "output/error_info.h"
#include "output/progress.h"
#include "output/text_sink.h"
#include "profile/profile.h"
#include "tests/core/tree_builder.h"
#include "tests/mapping/mapping_fixture.h"
#include "tests/test_support.h"

namespace {

using tree_test::CanonicalText;
using tree_test::TreeText;

// The clusters of a tree's internal nodes, leaves taken by Label, the root's included.
std::vector<TLeafBits> Clusters(const TTree& tree) {
  // The tree ((1,3),(2,4)) gives {1,3}, {2,4} and {1,2,3,4}, in postorder; single leaves are not
  // listed.
  std::vector<TLeafBits> clusters;
  // Leaf set of each node visited so far. Postorder puts children before their parent, so the scan
  // for a child's entry finds it; the scan makes this quadratic, which is fine for trees of a few
  // leaves.
  std::vector<std::pair<const TNode*, TLeafBits>> below;
  for (const TNode* v : Postorder(tree.Root)) {
    TLeafBits set;
    if (v->IsLeaf()) {
      set.Include(v->Label);
    } else {
      for (const TNode* c : Children(v)) {
        for (const auto& [node, bits] : below) {
          if (node == c) set = set | bits;
        }
      }
      clusters.push_back(set);
    }
    // Leaves are entered too, or the set of their parent would come out short.
    below.emplace_back(v, set);
  }
  return clusters;
}

// Stored trees are compared by canonical text, so that child order does not matter. EXPECT is used
// in these helpers because ASSERT needs a function returning void; after a failure the helper
// still goes on and returns some text.
std::string CanonicalOf(std::span<const uint8_t> vector) {
  TTree tree;
  EXPECT_TRUE(DecodeTree(vector, tree));
  return CanonicalText(tree);
}

std::string CanonicalOf(const std::string& text) {
  TTree tree;
  EXPECT_TRUE(tree_test::BuildTree(tree, text)) << text;
  return CanonicalText(tree);
}

// Items are numbered from 1. A set hides duplicates, so a test that must rule them out compares
// Store().Count() as well.
std::set<std::string> StoredTrees(const THostTreeStore& store) {
  std::set<std::string> trees;
  for (int i = 1; i <= store.Count(); ++i) trees.insert(CanonicalOf(store.Item(i)));
  return trees;
}

// Every rooted binary tree on leaves 1..n, as the all-trees generator makes them.
std::vector<TParentVector> AllRootedTrees(int n) {
  TLabelTable labels;
  labels.DefaultLabels(n);
  TTreeList list;
  TTreeEnumerator enumerator(n, true, labels, list);
  enumerator.Run();
  // Error is read after Run, since an enumeration that stopped early would leave a short list. For
  // n = 5 the list must hold 3 * 5 * 7 = 105 trees.
  EXPECT_EQ(enumerator.Error, 0);
  std::vector<TParentVector> trees;
  for (int i = 1; i <= list.Count(); ++i) trees.push_back(list.Vector(i));
  return trees;
}

// Rearrangements an SPR pass over `tree` tries: each non-root node x is regrafted on every branch
// of the tree left without x's subtree and its joint, 2n - 2w(x) - 1 branches for w(x) leaves.
int SprRearrangements(const TTree& tree) {
  int count = 0;
  for (const TNode* v : Preorder(tree.Root)) {
    // Without x's subtree n - w leaves remain, hence 2(n - w) - 1 nodes, each with a place above
    // it, the root's included. In (1,(2,3)) each leaf has 6 - 2 - 1 = 3 places and the node (2,3)
    // has 6 - 4 - 1 = 1, together 10.
    if (v != tree.Root) count += 2 * tree.LeafCount - 2 * v->Weight - 1;
  }
  return count;
}

// Every tree ties at 0, so what the search does depends only on the order of its steps and on the
// store. Evaluations counts the calls.
class TConstantEvaluator : public THostTreeEvaluator {
 public:
  void SetHostLeaves(const TLeafSet&) override {}
  int Evaluate(const TTree&) override {
    ++Evaluations;
    return 0;
  }
  int Evaluations = 0;
};

// The clusters of a target tree, restricted to the host leaves present, that the tree evaluated
// lacks: 0 exactly for the target itself (on the leaves present).
class TMissingClusters : public THostTreeEvaluator {
 public:
  // With onlyComplete set, a tree that still lacks host leaves is worth 0 whatever its shape, so
  // partial trees give the addition no hint of the target. Without it, partial trees are judged by
  // the target cut down to their leaves.
  explicit TMissingClusters(const std::string& target, bool onlyComplete = false)
      : only_complete_(onlyComplete) {
    TTree tree;
    EXPECT_TRUE(tree_test::BuildTree(tree, target)) << target;
    target_ = Clusters(tree);
    leaf_count_ = tree.LeafCount;
  }
  // Must come before Evaluate whenever the leaves present change, since the target's clusters are
  // cut down to this set.
  void SetHostLeaves(const TLeafSet& hostLeaves) override { leaves_ = hostLeaves.Members; }
  int Evaluate(const TTree& work) override {
    ++Evaluations;
    if (only_complete_ && leaves_.Count() < leaf_count_) return 0;
    const std::vector<TLeafBits> have = Clusters(work);
    int missing = 0;
    for (const TLeafBits& c : target_) {
      // Target ((1,3),(2,4)) with leaves 1 to 3 present: {1,3} stays, {2,4} shrinks to {2} and is
      // skipped, and the root's cluster becomes {1,2,3}. The tree (2,(1,3)) has both and is worth
      // 0; (1,(2,3)) lacks {1,3} and is worth 1.
      const TLeafBits restricted = c & leaves_;
      // A cluster cut down to one leaf or none is no internal node of any tree and must not count
      // as missing.
      if (restricted.Count() < 2) continue;
      if (std::find(have.begin(), have.end(), restricted) == have.end()) ++missing;
    }
    return missing;
  }
  int Evaluations = 0;

 private:
  std::vector<TLeafBits> target_;
  TLeafBits leaves_;
  int leaf_count_ = 0;
  bool only_complete_;
};

// Writes down every tree it is asked about, as it stands (child order included).
class TRecordingEvaluator : public TConstantEvaluator {
 public:
  // The text is taken at the time of the call because the search goes on changing the same working
  // tree; value and count are left to the base class.
  int Evaluate(const TTree& work) override {
    Trees.push_back(TreeText(work));
    return TConstantEvaluator::Evaluate(work);
  }
  std::vector<std::string> Trees;
};

// Tests here install local progress displays, cancel searches and write to the display buffer,
// which are all global; the reset on both sides keeps one test from steering the next.
class HostTreeSearchTest : public ::testing::Test {
 protected:
  void SetUp() override { ResetGlobals(); }
  void TearDown() override { ResetGlobals(); }
  // Takes what a search writes itself. Searches made in the same test share it, so tests that
  // compare reports use one search or sinks of their own.
  TStringSink report_;
};

// Fixes the order of the addition as well as its result: 3 trees are evaluated for leaf 3 and 5
// for leaf 4, and the new leaf is the first child of its joint. An equal value must not replace
// the tree kept earlier, or the second row would start from another tree.
TEST_F(HostTreeSearchTest, StepwiseAdditionTriesEveryBranchInPreorder) {
  TRecordingEvaluator evaluator;
  THostTreeSearch search(4, swNone, evaluator, report_);
  ASSERT_TRUE(search.Run([] { return true; }));
  // Leaf 3 above the root, leaf 1, leaf 2; every value ties, so the first, (3,(1,2)), is kept,
  // and leaf 4 goes above each of its five nodes in preorder.
  const std::vector<std::string> expected = {"(3,(1,2))",     "((3,1),2)",     "(1,(3,2))",
                                             "(4,(3,(1,2)))", "((4,3),(1,2))", "(3,(4,(1,2)))",
                                             "(3,((4,1),2))", "(3,(1,(4,2)))"};
  EXPECT_EQ(evaluator.Trees, expected);
  ASSERT_EQ(search.Store().Count(), 1);
  EXPECT_EQ(CanonicalOf(search.Store().Item(1)), CanonicalOf("(4,(3,(1,2)))"));
  EXPECT_EQ(search.TreesFound(), 1);
  EXPECT_EQ(search.Rearrangements(), 0);
  EXPECT_EQ(report_.Text(), "");
}

// The smallest case: nothing is left to add. NNI has no node with a grandparent, so it tries
// nothing, while SPR counts 2 * 2 - 2 * 1 - 1 = 1 place for each of the two leaves.
TEST_F(HostTreeSearchTest, TwoHostLeavesKeepTheTreeOfLeavesOneAndTwo) {
  for (int swapping : {swNone, swNni, swSpr}) {
    SCOPED_TRACE(swapping);
    TConstantEvaluator evaluator;
    THostTreeSearch search(2, swapping, evaluator, report_);
    ASSERT_TRUE(search.Run([] { return true; }));
    ASSERT_EQ(search.Store().Count(), 1);
    EXPECT_EQ(CanonicalOf(search.Store().Item(1)), "(1,2)");
    EXPECT_EQ(search.TreesFound(), 1);
    // SPR prunes each leaf and can only put it back beside the other.
    EXPECT_EQ(search.Rearrangements(), swapping == swSpr ? 2 : 0);
  }
}

// Target's leaves must be numbered 1..n without gaps, because n is taken from its leaf count and
// the search adds leaves 1 to n.
struct TIsolatedCase {
  std::string Target;
  int Swapping;
};

// Combines the resetting fixture and its report_ with a parameter, so that each shape and swapping
// method runs as a test of its own.
class IsolatedOptimum : public HostTreeSearchTest, public ::testing::WithParamInterface<TIsolatedCase> {};

// Every neighbour of the target is worse, so the search swaps on the target alone: one tree, and
// one pass of rearrangements.
TEST_P(IsolatedOptimum, OneTreeFoundAfterOnePass) {
  const TIsolatedCase& c = GetParam();
  // Partial trees are judged too, so at each step the target cut down to the leaves present is the
  // only tree of value 0. The addition therefore arrives at the target itself, and swapping begins
  // there.
  TMissingClusters evaluator(c.Target);
  TTree target;
  ASSERT_TRUE(tree_test::BuildTree(target, c.Target));
  const int n = target.LeafCount;
  THostTreeSearch search(n, c.Swapping, evaluator, report_);
  ASSERT_TRUE(search.Run([] { return true; }));
  EXPECT_EQ(search.BestValue(), 0);
  EXPECT_EQ(search.TreesFound(), 1);
  ASSERT_EQ(search.Store().Count(), 1);
  EXPECT_EQ(CanonicalOf(search.Store().Item(1)), CanonicalText(target));
  // Nodes with a grandparent: all but the root and its two children.
  EXPECT_EQ(search.Rearrangements(), c.Swapping == swNni ? 2 * n - 4 : SprRearrangements(target));
  EXPECT_FALSE(search.Interrupted());
}

// NNI's count depends only on the number of leaves, SPR's on the shape too: with 8 leaves the
// ladder has 140 regrafts and the balanced tree 162. Both shapes are therefore among the SPR
// cases.
INSTANTIATE_TEST_SUITE_P(Shapes, IsolatedOptimum,
                         ::testing::Values(TIsolatedCase{"(1,(2,3))", swNni},
                                           TIsolatedCase{"(1,(2,3))", swSpr},
                                           TIsolatedCase{"((1,3),(2,4))", swNni},
                                           TIsolatedCase{"((1,3),(2,4))", swSpr},
                                           TIsolatedCase{"(((5,2),(1,4)),(3,6))", swNni},
                                           TIsolatedCase{"(((5,2),(1,4)),(3,6))", swSpr},
                                           TIsolatedCase{"(8,(7,(6,(5,(4,(3,(2,1)))))))", swNni},
                                           TIsolatedCase{"(8,(7,(6,(5,(4,(3,(2,1)))))))", swSpr},
                                           TIsolatedCase{"(((1,2),(3,4)),((5,6),(7,8)))", swSpr}));

// With every tree of equal value the search wanders over all rooted trees on 5 leaves, each
// stored and swapped on once.
TEST_F(HostTreeSearchTest, AFlatCriterionFindsEveryTree) {
  const std::vector<TParentVector> all = AllRootedTrees(5);
  ASSERT_EQ(all.size(), 105u);
  std::set<std::string> everyTree;
  // A total over all 105 trees: SPR's count differs from shape to shape, so it cannot be one
  // number times 105.
  int sprPerTree = 0;
  for (const TParentVector& vector : all) {
    everyTree.insert(CanonicalOf(vector));
    TTree tree;
    ASSERT_TRUE(DecodeTree(vector, tree));
    sprPerTree += SprRearrangements(tree);
  }
  for (int swapping : {swNni, swSpr}) {
    SCOPED_TRACE(swapping);
    TConstantEvaluator evaluator;
    THostTreeSearch search(5, swapping, evaluator, report_);
    ASSERT_TRUE(search.Run([] { return true; }));
    EXPECT_EQ(search.TreesFound(), 105);
    // The count and the set below belong together: 105 items that make up a set of 105 trees leave
    // no room for a duplicate or a missing tree.
    EXPECT_EQ(search.Store().Count(), 105);
    EXPECT_EQ(StoredTrees(search.Store()), everyTree);
    // On 5 leaves each tree has 2 * 5 - 4 = 6 interchanges, so 630 in all; a tree swapped on twice
    // or skipped would change the sum.
    EXPECT_EQ(search.Rearrangements(), swapping == swNni ? 105 * 6 : sprPerTree);
    // SwapCount is the number of trees still waiting to be swapped on, and a search that ran to
    // its end leaves none.
    EXPECT_EQ(search.SwapCount(), 0);
  }
}

TEST_F(HostTreeSearchTest, ABetterTreeEmptiesTheStore) {
  // The addition sees no difference and builds the ladder (6,(5,(4,(3,(1,2))))); swapping then
  // finds its way to the target.
  const std::string target = "((1,(3,5)),(2,(4,6)))";
  for (int swapping : {swNni, swSpr}) {
    SCOPED_TRACE(swapping);
    // The second argument makes trees short of a leaf all worth 0, so ties and not the target
    // shape the addition up to the last leaf, and the search has to swap its way to the target.
    TMissingClusters evaluator(target, true);
    THostTreeSearch search(6, swapping, evaluator, report_);
    ASSERT_TRUE(search.Run([] { return true; }));
    EXPECT_EQ(search.BestValue(), 0);
    // The worse trees stored on the way must be gone: a better value empties the store and starts
    // the count again, instead of adding to them.
    EXPECT_EQ(search.TreesFound(), 1);
    EXPECT_EQ(StoredTrees(search.Store()), std::set<std::string>{CanonicalOf(target)});
  }
}

TEST_F(HostTreeSearchTest, AFullStoreKeepsItsTreesAndTheSearchGoesOn) {
  TConstantEvaluator evaluator;
  // There are 3 * 5 * 7 * 9 * 11 = 10395 rooted trees on 7 leaves and all tie, so the store is
  // sure to meet its limit of 1000.
  THostTreeSearch search(7, swNni, evaluator, report_);
  // The function passed to Run is asked when the store is full; true lets the search go on with
  // the trees it holds, false stops it.
  ASSERT_TRUE(search.Run([] { return true; }));
  EXPECT_EQ(search.TreesFound(), 1000);
  EXPECT_EQ(search.Store().Count(), 1000);
  EXPECT_FALSE(search.Interrupted());
  // Each of the 1000 trees is swapped on once, with its 10 interchanges.
  EXPECT_EQ(search.Rearrangements(), 10000);
  EXPECT_EQ(report_.Text(),
            "Limit of 1000 trees reached: the search goes on, but further trees of the minimal value are not "
            "stored\n");
}

TEST_F(HostTreeSearchTest, AStoreThatFillsAgainAsksAgainButReportsTheLimitOnce) {
  // Every tree has the value 1 until the store is first full; from then on every tree is better,
  // 0, so the store is emptied and fills again.
  class TLoweringEvaluator : public THostTreeEvaluator {
   public:
    void SetHostLeaves(const TLeafSet&) override {}
    int Evaluate(const TTree&) override { return lowered ? 0 : 1; }
    bool lowered = false;
  };
  // The order is: 1000 trees of value 1, the first question, which lowers the value, then a tree
  // of value 0 that empties the store, 1000 trees of value 0, and the second question.
  TLoweringEvaluator evaluator;
  THostTreeSearch search(7, swNni, evaluator, report_);
  int asked = 0;
  ASSERT_TRUE(search.Run([&] {
    ++asked;
    evaluator.lowered = true;
    return true;
  }));
  // The question is put each time the store fills, whereas the message below stands in the report
  // once.
  EXPECT_EQ(asked, 2);
  EXPECT_EQ(search.BestValue(), 0);
  EXPECT_EQ(search.Store().Count(), 1000);
  EXPECT_EQ(report_.Text(),
            "Limit of 1000 trees reached: the search goes on, but further trees of the minimal value are not "
            "stored\n");
}

TEST_F(HostTreeSearchTest, AFullStoreCanStopTheSearchAsAnInterruption) {
  TConstantEvaluator evaluator;
  THostTreeSearch search(7, swNni, evaluator, report_);
  // Run returns true for an interrupted search as well; Interrupted() is what tells the two
  // endings apart.
  ASSERT_TRUE(search.Run([] { return false; }));
  EXPECT_TRUE(search.Interrupted());
  EXPECT_EQ(search.Store().Count(), 1000);
  // Trees stored but not yet swapped on when the store filled. The number is read back from the
  // search, as the report must name the same one.
  EXPECT_GT(search.SwapCount(), 0);
  // The whole report: when the answer is false, the message about the limit is not written.
  EXPECT_EQ(report_.Text(), "\n***Search interrupted***\n(" + std::to_string(search.SwapCount()) +
                                " tree(s) remain to be swapped on)\n\n");
  EXPECT_EQ(ErrorInfo().Code, 0) << "no user cancelled";
}

TEST_F(HostTreeSearchTest, ACancelWhileSwappingKeepsTheTreesFound) {
  TRecordingProgress display;
  // The display is a local object reached through a global pointer, so it has to live until Run
  // has returned.
  SetCurrentProgress(&display);
  // The cancel comes with the 40th update, late enough for a first complete tree to have been
  // stored, which the checks on the store rely on.
  display.CancelAtUpdate(40);
  TConstantEvaluator evaluator;
  THostTreeSearch search(6, swSpr, evaluator, report_);
  ASSERT_TRUE(search.Run([] { return true; }));
  EXPECT_TRUE(search.Interrupted());
  // Unlike the stop at a full store, a cancel by the user also leaves its code in the error info.
  EXPECT_EQ(ErrorInfo().Code, kErrUserInterrupt);
  EXPECT_GE(search.Store().Count(), 1);
  // The count of trees found must not run ahead of the store when the search is cut off in the
  // middle of a pass.
  EXPECT_EQ(search.TreesFound(), search.Store().Count());
  EXPECT_EQ(report_.Text(), "\n***Search interrupted***\n(" + std::to_string(search.SwapCount()) +
                                " tree(s) remain to be swapped on)\n\n");
  // The cancel is seen right after the rearrangement during which it came.
  EXPECT_EQ(display.Number(piSearchRearrangements), search.Rearrangements());
}

TEST_F(HostTreeSearchTest, ACancelWhileAddingLeavesLeavesNoTree) {
  TRecordingProgress display;
  SetCurrentProgress(&display);
  display.CancelAtUpdate(1);  // the report of leaf 3
  TConstantEvaluator evaluator;
  THostTreeSearch search(6, swNni, evaluator, report_);
  ASSERT_TRUE(search.Run([] { return true; }));
  EXPECT_TRUE(search.Interrupted());
  // One of the three places for leaf 3 was tried before the cancel was seen. No tree with all six
  // leaves exists yet, so nothing may be stored, though the interruption is still reported, with 0
  // trees remaining.
  EXPECT_EQ(evaluator.Evaluations, 1);
  EXPECT_EQ(search.Store().Count(), 0);
  EXPECT_EQ(search.TreesFound(), 0);
  EXPECT_EQ(report_.Text(), "\n***Search interrupted***\n(0 tree(s) remain to be swapped on)\n\n");
}

// A flat criterion on 5 leaves has a known end, 105 trees of value 0 with none left to swap on, so
// the last numbers shown must be these. A display updated only now and then still has to receive
// the final values.
TEST_F(HostTreeSearchTest, ProgressShowsTheCounters) {
  TRecordingProgress display;
  SetCurrentProgress(&display);
  TConstantEvaluator evaluator;
  THostTreeSearch search(5, swSpr, evaluator, report_);
  ASSERT_TRUE(search.Run([] { return true; }));
  EXPECT_EQ(display.Number(piSearchLeaf), 5);
  EXPECT_EQ(display.Number(piSearchTrees), 105);
  EXPECT_EQ(display.Number(piSearchValue), 0);
  EXPECT_EQ(display.Number(piSearchToSwap), 0);
  EXPECT_EQ(display.Number(piSearchRearrangements), search.Rearrangements());
  EXPECT_EQ(display.Text(piSearchMethod), "SPR");
  EXPECT_EQ(display.Text(piStatus), "Swapping on tree(s)");
}

TEST_F(HostTreeSearchTest, TheSameSearchRunsWithoutADisplay) {
  // Each search gets its own evaluator, because Evaluations adds up over the evaluator's whole
  // life and is compared below.
  TMissingClusters withDisplay("((1,(3,5)),(2,(4,6)))", true);
  TMissingClusters withoutDisplay("((1,(3,5)),(2,(4,6)))", true);
  TRecordingProgress display;
  SetCurrentProgress(&display);
  THostTreeSearch first(6, swSpr, withDisplay, report_);
  ASSERT_TRUE(first.Run([] { return true; }));
  // No display at all is allowed; the search must then take the same steps and not depend on the
  // display for its counters.
  SetCurrentProgress(nullptr);
  THostTreeSearch second(6, swSpr, withoutDisplay, report_);
  ASSERT_TRUE(second.Run([] { return true; }));
  EXPECT_EQ(first.Rearrangements(), second.Rearrangements());
  EXPECT_EQ(withDisplay.Evaluations, withoutDisplay.Evaluations);
  EXPECT_EQ(StoredTrees(first.Store()), StoredTrees(second.Store()));
}

// A SPR pass evaluates every rearrangement but the one that puts the subtree back where it was.
TEST_F(HostTreeSearchTest, SprDoesNotEvaluateTheTreeItStartedFrom) {
  const std::string target = "(((5,2),(1,4)),(3,6))";
  TMissingClusters evaluator(target);
  THostTreeSearch search(6, swSpr, evaluator, report_);
  ASSERT_TRUE(search.Run([] { return true; }));
  // The addition evaluates 3 + 5 + 7 + 9 trees; the pass skips one rearrangement per node
  // other than the root.
  EXPECT_EQ(evaluator.Evaluations, 24 + search.Rearrangements() - 10);
}

// A block whose associates live in hosts 1 and 2 of the host tree ((1,2),(3,4)), absence taken
// as primitive: on its own it has too few hosts carrying associates and counts nothing; among
// several blocks its usable hosts are all four and its loss counts.
TEST_F(HostTreeSearchTest, FewHostsWithAssociatesCountOnlyAmongSeveralBlocks) {
  TProfile block;
  mapping_test::FillBlock(block, {{1}, {2}});
  TTree associate;
  ASSERT_TRUE(tree_test::BuildTree(associate, "(1,2)"));
  ASSERT_TRUE(block.Trees.Add(associate));
  const TMapOptions absent{false, true};
  TBlockEvaluator alone, amongSeveral;
  std::vector<bool> resolved;
  // Both evaluators get the same single block; only the second argument differs, so it is this
  // flag and not the number of profiles that selects the rule.
  ASSERT_TRUE(alone.Prepare({&block}, false, crLosses, absent, resolved));
  ASSERT_TRUE(amongSeveral.Prepare({&block}, true, crLosses, absent, resolved));
  // One entry per block, false because (1,2) is already binary. There is still one entry after two
  // calls, so Prepare replaces the vector's contents and does not append.
  EXPECT_EQ(resolved, std::vector<bool>{false});
  TLeafSet hosts;
  hosts.FillTo(4);
  alone.SetHostLeaves(hosts);
  amongSeveral.SetHostLeaves(hosts);
  TTree host;
  mapping_test::NumberedTree(host, "((1,2),(3,4))");
  EXPECT_EQ(alone.Evaluate(host), 0);
  EXPECT_EQ(amongSeveral.Evaluate(host), 1);
}

// A reproducible random DISTRIBUTION block over hosts 1..hosts: most associates in one host, some
// in two or three, and its tree (with polytomies) stored as tree 1.
void RandomBlock(TProfile& block, int associates, int hosts, uint32_t seed) {
  // A small generator of its own makes the blocks the same on every platform; unsigned arithmetic
  // wraps by definition. Each draw moves the state, so adding or reordering draws changes all
  // later data of a seed.
  uint32_t state = seed * 747796405u + 2891336453u;
  auto draw = [&](int bound) {
    state = state * 1103515245u + 12345u;
    // Gives 0 to bound - 1, and bound must not be 0. The lowest bits of such a generator repeat
    // after short periods, hence the shift.
    return static_cast<int>((state >> 8) % static_cast<uint32_t>(bound));
  };
  std::vector<std::vector<int>> ranges;
  for (int a = 0; a < associates; ++a) {
    std::vector<int> range{1 + draw(hosts)};
    // A second or third host is drawn without a look at the earlier ones, so a range may name the
    // same host twice.
    if (draw(5) == 0) range.push_back(1 + draw(hosts));
    if (draw(9) == 0) range.push_back(1 + draw(hosts));
    ranges.push_back(range);
  }
  mapping_test::FillBlock(block, ranges);
  TTree tree;
  // The tree must have exactly the leaves 1..associates that the ranges describe. A failed ASSERT
  // leaves only this helper, and the calling test goes on.
  ASSERT_TRUE(tree_test::BuildTree(tree, tree_test::RandomTreeText(associates, seed, 3)));
  ASSERT_TRUE(block.Trees.Add(tree));
}

// The internal node numbers of a numbered tree handed out again in another order, as a search's
// rearrangements leave them.
void ShuffleInternalNumbers(TTree& tree, uint32_t seed) {
  // The nodes are gathered first and their labels swapped afterwards, so the same numbers stay in
  // use, each once. Leaf labels are host numbers and must not move.
  std::vector<TNode*> internal;
  for (TNode* v : Preorder(tree.Root)) {
    if (v->IsInternal()) internal.push_back(v);
  }
  // A Fisher-Yates shuffle: k runs down to 2 and the partner is one of the first k nodes, possibly
  // the node itself. A tree with a single internal node stays as it is.
  for (std::size_t k = internal.size(); k > 1; --k) {
    seed = seed * 1103515245u + 12345u;
    std::swap(internal[k - 1]->Label, internal[(seed >> 8) % k]->Label);
  }
}

// The criterion as the mapper alone computes it, for one block.
class TMapperEvaluator : public THostTreeEvaluator {
 public:
  // Keeps a reference to the block, which must outlive the evaluator. Polytomies are resolved
  // before the numbering, so that the numbers are given out on the final binary tree.
  TMapperEvaluator(const TProfile& block, int criterion, const TMapOptions& options)
      : block_(block), criterion_(criterion), options_(options) {
    EXPECT_TRUE(block.GetTree(1, associate_, true));
    associate_.Resolve();
    associate_.NumberInternalNodes();
  }
  void SetHostLeaves(const TLeafSet& hostLeaves) override {
    // The associate is set anew for each set of host leaves; Evaluate then only maps it onto the
    // host tree it is given.
    mapper_.SetAssociate(associate_, block_, hostLeaves, options_);
  }
  int Evaluate(const TTree& work) override {
    // The rule for a block on its own: with associates in fewer than three hosts it counts 0.
    // Among several blocks the test is on UsableHosts() instead, which is why the comparison below
    // works out that case itself.
    if (mapper_.HostsWithAssociates() < 3) return 0;
    TReconcileStats stats;
    mapper_.Map(work, stats);
    return criterion_ == crDuplications ? stats.Duplications
           : criterion_ == crLosses     ? stats.Losses
                                        : stats.LeavesAdded;
  }

 private:
  const TProfile& block_;
  int criterion_;
  TMapOptions options_;
  TTree associate_;
  TTreeMapper mapper_;
};

// Duplications and leaves added are counted without the mapper's loss sweep; they must be the
// mapper's counts on any host tree, whatever its node numbers, under every option.
TEST_F(HostTreeSearchTest, TheCountsWithoutLossesAreTheMappersCounts) {
  int compared = 0;
  int counted = 0;
  for (uint32_t seed = 1; seed <= 150; ++seed) {
    // Hosts range from 3 to 12 and the host tree has up to two leaves fewer, but at least 3. Seed
    // 5 gives 8 hosts and 8 - 2 = 6 leaves, so associates in hosts 7 and 8 drop out.
    const int hosts = 3 + static_cast<int>(seed % 10);
    // Associates in hosts above the host tree's leaves are left out of the mapping.
    const int hostLeaves = std::max(3, hosts - static_cast<int>(seed % 3));
    TProfile block;
    RandomBlock(block, 2 + static_cast<int>(seed % 19), hosts, seed);
    TTree host;
    mapping_test::NumberedTree(host, tree_test::RandomTreeText(hostLeaves, seed + 1000, 3));
    // The counts must not depend on internal nodes being numbered in any particular order, as
    // swapping leaves them mixed.
    ShuffleInternalNumbers(host, seed);
    TLeafSet leaves;
    leaves.FillTo(hostLeaves);
    for (int options = 0; options < 4; ++options) {
      // The two bits of options run through all four combinations of the two settings.
      const TMapOptions mapOptions{(options & 1) != 0, (options & 2) != 0};
      for (int criterion : {crDuplications, crLeavesAdded, crLosses}) {
        for (bool allBlocks : {false, true}) {
          SCOPED_TRACE("seed " + std::to_string(seed) + " options " + std::to_string(options));
          TBlockEvaluator evaluator;
          std::vector<bool> resolved;
          ASSERT_TRUE(evaluator.Prepare({&block}, allBlocks, criterion, mapOptions, resolved));
          evaluator.SetHostLeaves(leaves);
          TMapperEvaluator direct(block, criterion, mapOptions);
          direct.SetHostLeaves(leaves);
          TTreeMapper mapper;
          TTree associate;
          ASSERT_TRUE(block.GetTree(1, associate, true));
          associate.Resolve();
          associate.NumberInternalNodes();
          mapper.SetAssociate(associate, block, leaves, mapOptions);
          // Right for a block on its own. With allBlocks the value is replaced below, because
          // another rule then decides when a block counts nothing.
          int expected = direct.Evaluate(host);
          if (allBlocks) {
            TReconcileStats stats;
            mapper.Map(host, stats);
            expected = mapper.UsableHosts() <= 2     ? 0
                       : criterion == crDuplications ? stats.Duplications
                       : criterion == crLosses       ? stats.Losses
                                                     : stats.LeavesAdded;
          }
          EXPECT_EQ(evaluator.Evaluate(host), expected) << tree_test::TreeText(host);
          ++compared;
          if (expected > 0) ++counted;
        }
      }
    }
  }
  EXPECT_EQ(compared, 150 * 4 * 3 * 2);
  // Guards against an empty success: if nearly all values were 0, the equalities above would show
  // little. More than 1800 of the 3600 must be above 0.
  EXPECT_GT(counted, compared / 2) << "most cases count something";
}

TEST_F(HostTreeSearchTest, TheSearchFindsWhatTheMapperAloneFinds) {
  for (uint32_t seed = 1; seed <= 3; ++seed) {
    for (int criterion : {crDuplications, crLeavesAdded}) {
      SCOPED_TRACE("seed " + std::to_string(seed) + " criterion " + std::to_string(criterion));
      TProfile block;
      RandomBlock(block, 14, 8, seed);
      // Seed 1 gives {false, true}, seed 2 {true, true} and seed 3 {false, false}; seed 2 swaps by
      // SPR, the other two by NNI.
      const TMapOptions options{seed % 2 == 0, seed % 3 != 0};
      TBlockEvaluator fast;
      std::vector<bool> resolved;
      ASSERT_TRUE(fast.Prepare({&block}, false, criterion, options, resolved));
      TMapperEvaluator direct(block, criterion, options);
      THostTreeSearch first(8, seed % 2 == 0 ? swSpr : swNni, fast, report_);
      THostTreeSearch second(8, seed % 2 == 0 ? swSpr : swNni, direct, report_);
      ASSERT_TRUE(first.Run([] { return true; }));
      ASSERT_TRUE(second.Run([] { return true; }));
      EXPECT_EQ(first.BestValue(), second.BestValue());
      EXPECT_EQ(first.TreesFound(), second.TreesFound());
      EXPECT_EQ(first.Rearrangements(), second.Rearrangements());
      ASSERT_EQ(first.Store().Count(), second.Store().Count());
      // The vectors are compared item by item, not as a set: equal values at every step must lead
      // both searches to store the same trees in the same order.
      for (int i = 1; i <= first.Store().Count(); ++i)
        EXPECT_EQ(first.Store().Item(i), second.Store().Item(i));
    }
  }
}

// Values every regraft of an SPR pass from what the regrafts share and, beside it, in full (by the
// block evaluator's full count and by the mapper alone), noting where they differ; the search goes
// on with the full value, and is cancelled after `limit` regrafts.
class TRegraftChecker : public THostTreeEvaluator {
 public:
  TRegraftChecker(TBlockEvaluator& shared, TBlockEvaluator& full, THostTreeEvaluator* mapper, int limit)
      : shared_(shared), full_(full), mapper_(mapper), limit_(limit) {}
  // All evaluators must know the same leaves, or their values could not be compared.
  void SetHostLeaves(const TLeafSet& hostLeaves) override {
    shared_.SetHostLeaves(hostLeaves);
    full_.SetHostLeaves(hostLeaves);
    if (mapper_ != nullptr) mapper_->SetHostLeaves(hostLeaves);
  }
  int Evaluate(const TTree& work) override { return full_.Evaluate(work); }
  // Passed on to the shared evaluator alone, as the others value whole trees. It has to come
  // before the EvaluateRegraft calls for the same pruned subtree.
  void PrepareRegrafts(const TTree& rest, const TNode& subtree, const TNode& joint) override {
    shared_.PrepareRegrafts(rest, subtree, joint);
  }
  // The tree in work already has the subtree in its new place, so it can be valued in full; target
  // tells the shared evaluator which regraft this is.
  int EvaluateRegraft(const TTree& work, const TNode& target) override {
    const int value = full_.Evaluate(work);
    const int shared = shared_.EvaluateRegraft(work, target);
    // The test for equality raises the global cancel request once, at the limit. The search then
    // ends as interrupted, which is enough here because the values have been compared.
    if (++Regrafts == limit_) SetCancelRequested(true);
    // Five entries at most, to keep a failure readable. An entry ending in "3 for 4" means the
    // shared way gave 3 and the full count 4.
    if (shared != value && Mismatches.size() < 5) Mismatches.push_back(TreeText(work) + ": " + std::to_string(shared) + " for " + std::to_string(value));
    if (mapper_ != nullptr && mapper_->Evaluate(work) != value && Mismatches.size() < 5)
      Mismatches.push_back(TreeText(work) + ": the mapper differs");
    return value;
  }
  std::vector<std::string> Mismatches;
  int Regrafts = 0;

 private:
  TBlockEvaluator& shared_;
  TBlockEvaluator& full_;
  // May be null: the mapper evaluator knows one block only, so it is left out when two blocks are
  // searched.
  THostTreeEvaluator* mapper_;
  int limit_;
};

// Regrafts valued from what they share are valued as the whole trees are, on the trees an SPR search
// meets: random blocks, one or two, every option and criterion.
TEST_F(HostTreeSearchTest, RegraftsAreValuedAsTheWholeTrees) {
  int regrafts = 0;
  for (uint32_t seed = 1; seed <= 12; ++seed) {
    // Between 4 and 14 hosts. Searches on few hosts may end by themselves, larger ones stop at the
    // limit of 800 regrafts.
    const int hosts = 4 + static_cast<int>(seed % 11);
    TProfile first, second;
    RandomBlock(first, 3 + static_cast<int>(seed * 7 % 17), hosts, seed);
    RandomBlock(second, 2 + static_cast<int>(seed % 5), hosts, seed + 500);
    for (int options = 0; options < 4; ++options) {
      const TMapOptions mapOptions{(options & 1) != 0, (options & 2) != 0};
      for (int criterion : {crDuplications, crLeavesAdded, crLosses}) {
        for (bool allBlocks : {false, true}) {
          SCOPED_TRACE("seed " + std::to_string(seed) + " options " + std::to_string(options) + " criterion " +
                       std::to_string(criterion) + (allBlocks ? " two blocks" : " one block"));
          // The evaluators get pointers to the profiles, which therefore stand outside the loops
          // and outlive each search.
          std::vector<const TProfile*> blocks{&first};
          if (allBlocks) blocks.push_back(&second);
          TBlockEvaluator shared, full;
          std::vector<bool> resolved;
          ASSERT_TRUE(shared.Prepare(blocks, allBlocks, criterion, mapOptions, resolved));
          ASSERT_TRUE(full.Prepare(blocks, allBlocks, criterion, mapOptions, resolved));
          TMapperEvaluator mapper(first, criterion, mapOptions);
          TRegraftChecker checker(shared, full, allBlocks ? nullptr : &mapper, 800);
          TStringSink report;
          THostTreeSearch search(hosts, swSpr, checker, report);
          ASSERT_TRUE(search.Run([] { return true; }));
          EXPECT_EQ(checker.Mismatches, std::vector<std::string>{});
          regrafts += checker.Regrafts;
          // The checker's cancel request stays set after the search and would stop the next one at
          // its start; the error info it left behind is cleared with it.
          SetCancelRequested(false);
          ResetErrorInfo();
        }
      }
    }
  }
  // The loops make 12 * 4 * 3 * 2 = 288 searches; the bound shows that they really swapped and
  // that the empty lists of mismatches mean something.
  EXPECT_GT(regrafts, 100000);
}

// The block evaluator with every tree valued in full, as before regrafts were valued from what they
// share.
class TFullEvaluator : public THostTreeEvaluator {
 public:
  // Does not override PrepareRegrafts or EvaluateRegraft, so the search gets the base class's
  // versions and the inner evaluator's shortcut is never reached through this wrapper.
  explicit TFullEvaluator(TBlockEvaluator& inner) : inner_(inner) {}
  void SetHostLeaves(const TLeafSet& hostLeaves) override { inner_.SetHostLeaves(hostLeaves); }
  int Evaluate(const TTree& work) override { return inner_.Evaluate(work); }

 private:
  TBlockEvaluator& inner_;
};

// Whole SPR searches find the same trees in the same order, with the same counts, whether the
// regrafts are valued from what they share or in full.
TEST_F(HostTreeSearchTest, SprSearchesFindWhatFullEvaluationsFind) {
  for (uint32_t seed = 1; seed <= 6; ++seed) {
    const int hosts = 5 + static_cast<int>(seed % 4);
    TProfile first, second;
    RandomBlock(first, 8 + static_cast<int>(seed % 7), hosts, seed + 40);
    RandomBlock(second, 4 + static_cast<int>(seed % 3), hosts, seed + 90);
    for (int criterion : {crDuplications, crLeavesAdded, crLosses}) {
      SCOPED_TRACE("seed " + std::to_string(seed) + " criterion " + std::to_string(criterion));
      const TMapOptions options{seed % 2 == 0, seed % 3 != 0};
      // Both blocks are searched for seeds 1 and 4, the first alone for the others.
      const bool allBlocks = seed % 3 == 1;
      std::vector<const TProfile*> blocks{&first};
      if (allBlocks) blocks.push_back(&second);
      TBlockEvaluator shared, inner;
      std::vector<bool> resolved;
      ASSERT_TRUE(shared.Prepare(blocks, allBlocks, criterion, options, resolved));
      ASSERT_TRUE(inner.Prepare(blocks, allBlocks, criterion, options, resolved));
      TFullEvaluator full(inner);
      TStringSink sharedReport, fullReport;
      THostTreeSearch one(hosts, swSpr, shared, sharedReport);
      THostTreeSearch other(hosts, swSpr, full, fullReport);
      ASSERT_TRUE(one.Run([] { return true; }));
      ASSERT_TRUE(other.Run([] { return true; }));
      EXPECT_EQ(one.BestValue(), other.BestValue());
      EXPECT_EQ(one.TreesFound(), other.TreesFound());
      EXPECT_EQ(one.Rearrangements(), other.Rearrangements());
      // Each search writes to its own sink, so the texts can be compared.
      EXPECT_EQ(sharedReport.Text(), fullReport.Text());
      ASSERT_EQ(one.Store().Count(), other.Store().Count());
      // Equal vectors at equal positions: a single regraft valued differently could change which
      // tree is stored first, even if the final sets agreed.
      for (int i = 1; i <= one.Store().Count(); ++i) EXPECT_EQ(one.Store().Item(i), other.Store().Item(i));
    }
  }
}

// --- the search with the mapping of DISTRIBUTION blocks ---

// Five hosts; the parasites' tree disagrees with the old host tree, a6 lives in two hosts, and the
// mites' tree has a polytomy.
constexpr const char* kHostsAndParasites = R"(#NEXUS
BEGIN TAXA;
  DIMENSIONS NTAX=5;
  TAXLABELS h1 h2 h3 h4 h5;
END;
BEGIN DISTRIBUTION;
  TITLE = parasites;
  NTAX = 6;
  RANGE a1 : h1, a2 : h2, a3 : h3, a4 : h4, a5 : h5, a6 : h1 h3;
  TREE p = ((a1,(a2,a6)),((a3,a4),a5));
ENDBLOCK;
BEGIN DISTRIBUTION;
  NTAX = 5;
  RANGE m1 : 1, m2 : 2, m3 : 3, m4 : 4 5, m5 : 5;
  TREE m = ((m1,m3),(m2,m4,m5));
ENDBLOCK;
BEGIN TREES;
  TREE old = ((h1,h2),((h3,h4),h5));
ENDBLOCK;
)";

// Profiles 1 and 2 of the document are the two DISTRIBUTION blocks, and Main() holds the host
// trees. The globals are reset before the document is read.
class SearchHostTreesTest : public HostTreeSearchTest {
 protected:
  void SetUp() override {
    HostTreeSearchTest::SetUp();
    Reload();
  }

  // A search replaces the host trees and notes of Main(), so a further search in the same test
  // needs a fresh document. References into the old one end here and must be taken again.
  void Reload() {
    document_ = std::make_unique<TTreeFile>();
    mapping_test::ReadDocument(*document_, kHostsAndParasites);
  }

  // The value of every rooted tree on the five hosts under an evaluator prepared as the search
  // prepares its own.
  std::vector<std::pair<std::string, int>> AllValues(const std::vector<int>& blocks, bool allBlocks,
                                                     int criterion, const TMapOptions& options) {
    std::vector<const TProfile*> profiles;
    for (int b : blocks) profiles.push_back(document_->Profile(b));
    TBlockEvaluator evaluator;
    std::vector<bool> resolved;
    EXPECT_TRUE(evaluator.Prepare(profiles, allBlocks, criterion, options, resolved));
    TLeafSet hosts;
    hosts.FillTo(5);
    // The evaluator needs this order: Prepare, then the host leaves, then trees whose internal
    // nodes are numbered. Decoded trees are therefore numbered before they are valued.
    evaluator.SetHostLeaves(hosts);
    std::vector<std::pair<std::string, int>> values;
    // The trees come in the enumerator's order on each call, so equal positions in two results
    // stand for the same tree.
    for (const TParentVector& vector : AllRootedTrees(5)) {
      TTree tree;
      EXPECT_TRUE(DecodeTree(vector, tree));
      tree.NumberInternalNodes();
      values.emplace_back(CanonicalText(tree), evaluator.Evaluate(tree));
    }
    return values;
  }

  std::set<std::string> HostTrees() const {
    std::set<std::string> trees;
    const TProfile& host = *document_->Main();
    for (int i = 1; i <= host.TreeCount(); ++i) {
      TTree tree;
      EXPECT_TRUE(host.GetTree(i, tree, false));
      trees.insert(CanonicalText(tree));
    }
    return trees;
  }

  std::unique_ptr<TTreeFile> document_;
};

TEST_F(SearchHostTreesTest, TheOptimumIsAmongTheTreesFound) {
  for (int criterion : {crDuplications, crLeavesAdded, crLosses}) {
    for (bool absenceIsMissing : {true, false}) {
      SCOPED_TRACE("criterion " + std::to_string(criterion) + (absenceIsMissing ? " missing" : " absent"));
      THostSearchOptions options;
      options.Swapping = swSpr;
      options.Criterion = criterion;
      options.AllBlocks = false;
      options.Map.AbsenceIsMissing = absenceIsMissing;
      const auto values = AllValues({1}, false, criterion, options.Map);
      // Only a start above any value that five hosts can give; the exhaustive minimum replaces it.
      int best = 32767;
      for (const auto& [tree, value] : values) best = std::min(best, value);

      Reload();
      const THostSearchSummary summary = SearchHostTrees(*document_, 1, options);
      ASSERT_TRUE(summary.Ran);
      EXPECT_EQ(summary.BestValue, best);
      const std::set<std::string> found = HostTrees();
      // As many distinct trees as the search says it found, so none was stored twice.
      EXPECT_EQ(static_cast<int>(found.size()), summary.TreesFound);
      for (const auto& [tree, value] : values) {
        // Checks that each tree found is optimal, not that every optimal tree was found, which a
        // heuristic search does not promise.
        if (found.count(tree) != 0) {
          EXPECT_EQ(value, best) << tree;
        }
      }
    }
  }
}

TEST_F(SearchHostTreesTest, AllBlocksAddTheValuesOfEachBlock) {
  THostSearchOptions options;
  options.Swapping = swNni;
  options.Criterion = crLosses;
  const auto both = AllValues({1, 2}, true, crLosses, options.Map);
  // The single blocks are valued with allBlocks true as well, so that the same rule for blocks
  // with few hosts applies to the parts and to the sum.
  const auto parasites = AllValues({1}, true, crLosses, options.Map);
  const auto mites = AllValues({2}, true, crLosses, options.Map);
  for (std::size_t k = 0; k < both.size(); ++k) {
    EXPECT_EQ(both[k].second, parasites[k].second + mites[k].second) << both[k].first;
  }
  // AllBlocks keeps its default, which takes in both blocks, so the best value must match the sums
  // computed above.
  const THostSearchSummary summary = SearchHostTrees(*document_, 1, options);
  ASSERT_TRUE(summary.Ran);
  for (const auto& [tree, value] : both) {
    if (HostTrees().count(tree) != 0) {
      EXPECT_EQ(value, summary.BestValue) << tree;
    }
  }
}

TEST_F(SearchHostTreesTest, ReportsAndNotesOfOneBlock) {
  // Set beforehand so that the check on the flags below shows the search clearing it: the trees
  // stored are no longer the set of all trees.
  document_->Main()->SetFlags(pfAllTrees, true);
  THostSearchOptions options;
  options.Swapping = swNni;
  options.Criterion = crLosses;
  options.AllBlocks = false;
  const THostSearchSummary summary = SearchHostTrees(*document_, 1, options);
  ASSERT_TRUE(summary.Ran);
  ASSERT_TRUE(summary.TreesStored);
  // The counts are read from the summary, so the test ties the report and the notes to it without
  // fixing the numbers themselves.
  const std::string r = std::to_string(summary.Rearrangements);
  const std::string found = std::to_string(summary.TreesFound);
  const std::string value = std::to_string(summary.BestValue);
  EXPECT_NE(
      DisplayBuffer().Text().find("\n\nSearching for optimal tree(s) for tree 1 from block parasites\n\n"),
      std::string::npos);
  EXPECT_NE(DisplayBuffer().Text().find("\n\nHeuristic search settings:\n"
                                        "   Absence is treated as missing data\n"
                                        "   Widespread associates mapped\n"
                                        "   Nearest neigbor interchange (NNI) branch swapping performed\n"
                                        "   Total number of rearrangments tried = " +
                                        r +
                                        "\n"
                                        "   Criterion minimised = number of losses\n"
                                        "   Trees found = " +
                                        found + "\n   Minimal value = " + value + "\n\n"),
            std::string::npos)
      << DisplayBuffer().Text();
  const TProfile& host = *document_->Main();
  // Compared letter for letter. An empty line follows each line of the notes except those that end
  // in a number.
  EXPECT_EQ(host.Notes,
            ">Heuristic search settings:\n\n"
            ">  Trees fitted to block parasites\n\n"
            ">  Absence is treated as missing data\n\n"
            ">  Widespread associates mapped\n\n"
            ">  Nearest neigbor interchange (NNI) branch swapping performed\n\n"
            ">  Total number of rearrangments tried = " +
                r + "\n>  Criterion minimised = number of losses\n\n>  Trees found = " + found +
                "\n>  Minimal value = " + value + "\n");
  EXPECT_EQ(host.TreeCount(), summary.TreesFound);
  EXPECT_EQ(host.ActiveCount(), summary.TreesFound);
  EXPECT_TRUE(host.HasAll(pfFullyResolved | pfRooted | pfHasTrees));
  EXPECT_FALSE(host.HasAny(pfRandomTrees | pfAllTrees));
  // New host trees change the document, so it must be marked for writing.
  EXPECT_TRUE(document_->HasAll(dfWriteNexus));
}

TEST_F(SearchHostTreesTest, WithoutSwappingNoSettingsAreReportedButTheNotesAreReplaced) {
  THostSearchOptions options;
  options.Swapping = swNone;
  options.Criterion = crDuplications;
  options.Map = TMapOptions{false, false};
  const THostSearchSummary summary = SearchHostTrees(*document_, 1, options);
  ASSERT_TRUE(summary.TreesStored);
  EXPECT_EQ(summary.TreesFound, 1);
  // The settings go to the display only when branches were swapped; the notes are written either
  // way, here without a line on rearrangements.
  EXPECT_EQ(DisplayBuffer().Text().find("Heuristic search settings:"), std::string::npos);
  EXPECT_EQ(document_->Main()->Notes,
            ">Heuristic search settings:\n\n"
            ">  Trees fitted to all DISTRIBUTION blocks\n\n"
            ">  Absence is treated as primitively absent\n\n"
            ">  Widespread associates not mapped\n\n"
            ">  No branch swapping performed\n\n"
            ">  Criterion minimised = number of duplications\n\n"
            ">  Trees found = 1\n"
            ">  Minimal value = " +
                std::to_string(summary.BestValue) + "\n");
  EXPECT_EQ(document_->Main()->TreeCount(), 1);
}

TEST_F(SearchHostTreesTest, TheHeadingOfAllBlocksMarksTheResolvedTree) {
  THostSearchOptions options;
  options.Swapping = swNone;
  ASSERT_TRUE(SearchHostTrees(*document_, 1, options).Ran);
  // The polytomy (m2,m4,m5) of the second block has to be resolved before mapping, hence its star.
  // That block has no title and appears as BLOCK 2.
  EXPECT_NE(DisplayBuffer().Text().find("\n\nSearching for optimal tree(s) for all DISTRIBUTION blocks:\n"
                                        "   Tree    1 from block parasites\n"
                                        "   Tree*   1 from block BLOCK 2\n"
                                        "   * = tree has been arbitrarily resolved\n\n"),
            std::string::npos)
      << DisplayBuffer().Text();
}

TEST_F(SearchHostTreesTest, TheOneBlockHeadingSaysWhenItsTreeWasResolved) {
  THostSearchOptions options;
  options.Swapping = swNone;
  options.AllBlocks = false;
  // The second argument picks the block when AllBlocks is false; here it is the one whose tree had
  // to be resolved.
  ASSERT_TRUE(SearchHostTrees(*document_, 2, options).Ran);
  EXPECT_NE(DisplayBuffer().Text().find("Searching for optimal tree(s) for tree 1 from block BLOCK 2\n"
                                        "(Tree has been arbitrarily resolved)\n\n"),
            std::string::npos)
      << DisplayBuffer().Text();
  EXPECT_NE(document_->Main()->Notes.find(">  Trees fitted to block BLOCK 2\n"), std::string::npos);
}

TEST_F(SearchHostTreesTest, AnInterruptedSearchKeepsItsTreesOnlyWhenAsked) {
  for (bool keep : {true, false}) {
    SCOPED_TRACE(keep);
    // The cancel of the first round would otherwise still be in force and stop the second search
    // at once.
    SetCancelRequested(false);
    Reload();
    TRecordingProgress display;
    SetCurrentProgress(&display);
    display.CancelAtUpdate(30);
    THostSearchOptions options;
    options.Swapping = swSpr;
    // Decides what becomes of the trees of an interrupted search: true stores them in the
    // document, false leaves the document as it was.
    options.KeepTreesOfInterruptedSearch = [keep] { return keep; };
    const THostSearchSummary summary = SearchHostTrees(*document_, 1, options);
    // The display ends with this round of the loop, so the global pointer must be taken off it
    // first.
    SetCurrentProgress(nullptr);
    ASSERT_TRUE(summary.Interrupted);
    EXPECT_EQ(ErrorInfo().Code, kErrUserInterrupt);
    const std::string text = DisplayBuffer().Text();
    // The last occurrence is wanted, as the buffer may still hold the first round's report. The
    // settings are reported after the interruption whether or not the trees are kept.
    const std::size_t interrupted = text.rfind("***Search interrupted***");
    ASSERT_NE(interrupted, std::string::npos);
    EXPECT_NE(text.find("Heuristic search settings:", interrupted), std::string::npos);
    const TProfile& host = *document_->Main();
    EXPECT_EQ(summary.TreesStored, keep);
    if (keep) {
      EXPECT_EQ(host.TreeCount(), summary.TreesFound);
      EXPECT_NE(host.Notes.find(">  Search was interupted with " + std::to_string(summary.SwapCount) +
                                " tree(s) remaining to be swapped on\n>  Criterion minimised"),
                std::string::npos)
          << host.Notes;
      EXPECT_EQ(display.Text(piStatus), "Storing tree(s)");
    } else {
      // The host tree read from the file is still there, the notes are empty and nothing is marked
      // for writing.
      EXPECT_EQ(HostTrees(), std::set<std::string>{CanonicalOf("((1,2),((3,4),5))")});
      EXPECT_EQ(host.Notes, "");
      EXPECT_FALSE(document_->HasAll(dfWriteNexus));
    }
  }
}

}  // namespace
