/*
 * Checks the numbering of binary trees by shape and by labelled topology, and the count of ways to
 * resolve polytomies, against trees built or listed independently. Small sizes are enumerated in
 * full: a generator fills a profile, its trees are read back one by one into a reused tree, and a
 * range check plus a tally of the numbers seen show that the numbering is one-to-one. Larger sizes
 * are sampled by building a tree from a chosen number and asking for that number back. Several
 * tests also compare the tree before and after the call, by its text, its invariants or its set of
 * clusters or splits. The same sets recognise refinements in the last test.
 */
#include "core/tree_numbering.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "core/shape_counts.h"
#include "core/tree_storage.h"
#include "generate/all_trees.h"
#include "generate/random_trees.h"
#include "generate/shapes.h"
#include "output/display_buffer.h"
#include "output/error_info.h"
#include "output/text_sink.h"
#include "profile/profile.h"
#include "tree_builder.h"

namespace {

using tree_test::CanonicalText;
using tree_test::MakeTree;

// The product k(k − 2)(k − 4)... down to 1, and 1 for any k below 2. There are (2n − 3)!! rooted
// and (2n − 5)!! unrooted binary trees on n labelled leaves, so 4 leaves give 5!! = 15 and 3!! =
// 3. The largest argument used here is 33, for 18 rooted leaves; 35!! no longer fits in 64 bits.
int64_t DoubleFactorial(int k) { return k <= 1 ? 1 : k * DoubleFactorial(k - 2); }

// Every tree (model 1) or every shape (model 3) of n leaves, as the Generate All trees dialog asks.
std::unique_ptr<TProfile> AllTrees(int model, bool rooted, int n) {
  // The error record is shared by the whole program, so it is cleared first; the check of Code
  // after the generation then speaks for this call alone.
  ResetErrorInfo();
  auto profile = std::make_unique<TProfile>();
  profile->SetFlags(pfHasTrees, true);
  // A reference into the profile, so the settings passed to the generator are also the ones the
  // profile keeps.
  TGeneration& settings = profile->Generation;
  settings.Model = static_cast<uint8_t>(model);
  settings.Rooting = rooted ? 1 : 2;
  settings.LeafTotal = static_cast<int16_t>(n);
  GenerateAllTrees(*profile, settings, Output());
  EXPECT_EQ(ErrorInfo().Code, 0);
  return profile;
}

using TKey = std::pair<uint64_t, uint64_t>;
// Turns the two words of a leaf set into a pair, which std::set can order and compare without help
// from the bit type.
TKey KeyOf(const TLeafBits& bits) { return {bits.W[0], bits.W[1]}; }

// The clusters of a rooted tree, or the splits of an unrooted one as the side without leaf 1.
std::set<TKey> Branches(const TTree& tree) {
  // An edge of an unrooted tree can be described by either of its two sides. Taking the one
  // without leaf 1 gives the same key wherever the root lies. In ((1,2),(3,4)) the side {1,2} is
  // turned into {3,4}, which its sibling gives too, so the two halves of the root's edge become
  // one entry.
  std::set<TKey> branches;
  for (const TNode* v : Preorder(tree.Root)) {
    TLeafBits side = v->Cluster.Members;
    if (!tree.HasAll(tfRooted)) {
      // No edge lies above the root. Its cluster holds all the leaves and would be turned into an
      // empty side.
      if (v == tree.Root) continue;
      if (side.Contains(1)) side = LeafRange(tree.LeafCount) - side;
    }
    branches.insert(KeyOf(side));
  }
  return branches;
}

// The tree built by the equiprobable model's insertions whose choices (b − 1) are the digits of
// `number`, most significant first: leaf i goes above leaf b, or above the reserved parent of
// leaf b − i + 2 when b > i − 1.
std::unique_ptr<TTree> TreeOfSourdisNumber(int n, int64_t number) {
  // Indexed by leaf number; entries 0 to 2 stay unused, because leaves 1 and 2 form the starting
  // pair and offer no choice.
  std::vector<int64_t> digit(static_cast<std::size_t>(n + 1));
  // Leaf i can go in 2i − 3 places, so the number is read in mixed radix with the digit of leaf n
  // the least significant. For n = 4 and number 7, leaf 4 gets 7 mod 5 = 2 and leaf 3 gets (7 / 5)
  // mod 3 = 1. Then b is 2 for leaf 3 and 3 for leaf 4, which builds (1,(2,(3,4))).
  for (int i = n; i >= 3; --i) {
    digit[static_cast<std::size_t>(i)] = number % (2 * i - 3);
    number /= 2 * i - 3;
  }
  TGeneratedTree work;
  EXPECT_TRUE(work.Init(n));
  work.StartPair(true);
  for (int i = 3; i <= n; ++i) {
    const int b = static_cast<int>(digit[static_cast<std::size_t>(i)]) + 1;
    // The first i − 1 choices are the leaves present so far, the other i − 2 the parents of leaves
    // 2 to i − 1. The parent of leaf j is node n + j − 1: with n = 4, i = 4 and b = 5, leaf 3 is
    // meant and the node is 6.
    work.Insert(i, work.Node(b <= i - 1 ? b : b + n - i + 1));
  }
  auto tree = std::make_unique<TTree>();
  EXPECT_TRUE(DecodeTree(work.Encode(), *tree));
  tree->SetFlags(tfRooted, true);
  return tree;
}

TEST(TopologyNumber, RootedShapesOfAllTreesAreNumberedOneToTInTheirOrdinalOrder) {
  for (int n = 3; n <= 12; ++n) {
    SCOPED_TRACE(n);
    const auto generated = AllTrees(3, true, n);
    const TProfile& profile = *generated;
    ASSERT_EQ(profile.TreeCount(), shape_counts::T(n));
    // One slot more than there are shapes, since the numbers start at 1; slot 0 stays unused.
    std::vector<int> seen(static_cast<std::size_t>(shape_counts::T(n)) + 1);
    TTree tree;
    for (int i = 1; i <= profile.TreeCount(); ++i) {
      ASSERT_TRUE(profile.GetTree(i, tree, false));
      const int32_t number = RootedTopologyNumber(tree);
      // These two stop the test on failure, because the number is used as an index just below.
      ASSERT_GE(number, 1);
      ASSERT_LE(number, shape_counts::T(n));
      ++seen[static_cast<std::size_t>(number)];
      // The generator builds tree i from ordinal i.
      EXPECT_EQ(number, i);
    }
    // With as many trees as numbers, a count of one in each slot means that no number is missing
    // or given twice.
    for (std::size_t r = 1; r < seen.size(); ++r) EXPECT_EQ(seen[r], 1) << "number " << r;
  }
}

TEST(TopologyNumber, UnrootedShapesOfAllTreesAreNumberedOneToUInTheirOrdinalOrder) {
  for (int n = 4; n <= 14; ++n) {
    SCOPED_TRACE(n);
    const auto generated = AllTrees(3, false, n);
    const TProfile& profile = *generated;
    const auto count = static_cast<int>(shape_counts::U(n));
    ASSERT_EQ(profile.TreeCount(), count);
    // Depends on n alone, so it is computed once and handed to each call.
    const auto v = static_cast<int32_t>(shape_counts::V(n));
    std::vector<int> seen(static_cast<std::size_t>(count) + 1);
    TTree tree;
    for (int i = 1; i <= count; ++i) {
      ASSERT_TRUE(profile.GetTree(i, tree, false));
      const int32_t number = UnrootedTopologyNumber(tree, v);
      ASSERT_GE(number, 1);
      ASSERT_LE(number, count);
      ++seen[static_cast<std::size_t>(number)];
      EXPECT_EQ(number, i);
    }
    for (std::size_t r = 1; r < seen.size(); ++r) EXPECT_EQ(seen[r], 1) << "number " << r;
  }
}

// These sizes are sampled rather than enumerated: for each n, five ordinals spread over the range
// are turned into shapes, and the tree must give the ordinal back.
TEST(TopologyNumber, ShapesBuiltFromAnOrdinalUpToTwentyLeavesGetThatOrdinal) {
  for (int n = 13; n <= shape_counts::kMaxShapeLeaves; ++n) {
    SCOPED_TRACE(n);
    const auto rootedTotal = shape_counts::ShapeCount(n);
    const auto unrootedTotal = shape_counts::U(n);
    const auto v = static_cast<int32_t>(shape_counts::V(n));
    for (const auto fraction : {0, 1, 2, 3, 4}) {
      for (const bool rooted : {true, false}) {
        const auto total = rooted ? rootedTotal : unrootedTotal;
        // Ordinals start at 1, so fraction 0 stands for the first shape and fraction 4 for the
        // last. A total of 10 would give 1, 2, 5, 7 and 10, the quarters being rounded down.
        const shape_counts::TShapeCount r = fraction == 0 ? 1 : total * static_cast<unsigned>(fraction) / 4;
        TShapeParents shape;
        if (rooted) {
          WriteRootedShape(n, r, shape);
        } else {
          WriteUnrootedShape(n, r, shape);
        }
        // The shape passes through the generator's encoding and its decoder, as a tree read from
        // storage would, before it is numbered.
        TGeneratedTree work;
        ASSERT_TRUE(work.Init(n));
        work.Build(shape, rooted);
        TTree tree;
        ASSERT_TRUE(DecodeTree(work.Encode(), tree));
        tree.SetFlags(tfRooted, rooted);
        EXPECT_EQ(rooted ? RootedTopologyNumber(tree) : UnrootedTopologyNumber(tree, v), static_cast<int32_t>(r))
            << (rooted ? "rooted " : "unrooted ") << static_cast<int64_t>(r);
      }
    }
  }
}

// The rooted flag sets how the tree is built and also which of the two numbering functions is
// asked.
struct TNumberCase {
  const char* tree;
  bool rooted;
  int32_t number;
};

TEST(TopologyNumber, SmallTreesHaveTheirListedNumbers) {
  const TNumberCase cases[] = {
      {"(1,(2,(3,4)))", true, 1},       // caterpillar, split 1|3
      {"((1,2),(3,4))", true, 2},       // balanced, split 2|2
      {"((4,(1,3)),2)", true, 1},       // the caterpillar in another child order
      {"((1,2),((3,4),(5,6)))", false, 1},  // three cherries around one vertex
      {"((1,2),(3,4),(5,6))", false, 1},    // the same with a root of degree 3
      {"((1,(2,3)),((4,5),6))", false, 2},  // the central edge splits 3|3
      {"(1,(2,(3,(4,(5,6)))))", false, 2},  // the caterpillar also halves at its middle edge
      {"(1,2,3)", false, 1},
      {"(1,(2,3))", false, 1},
      {"(1,2,(3,4))", false, 1},
  };
  for (const TNumberCase& c : cases) {
    auto tree = MakeTree(c.tree, c.rooted);
    ASSERT_NE(tree, nullptr) << c.tree;
    // Taken from the tree's own leaf count, as the cases differ in size.
    const auto v = static_cast<int32_t>(shape_counts::V(tree->LeafCount));
    EXPECT_EQ(c.rooted ? RootedTopologyNumber(*tree) : UnrootedTopologyNumber(*tree, v), c.number) << c.tree;
  }
}

// Zero is the answer for a tree with a polytomy, with too few leaves or with too many. A root of
// three children is a polytomy only in a rooted tree: (1,2,3) gives 0 here when rooted, but counts
// as shape 1 when unrooted.
TEST(TopologyNumber, TreesOutsideTheNumberingGiveZero) {
  // A maximum degree of 2 makes this tree binary, so its size is the only reason for a zero. The
  // string has to outlive the cases, which keep a pointer into it.
  const std::string twentyOne = tree_test::RandomTreeText(21, 7, 2);
  const std::pair<const char*, bool> cases[] = {
      {"((1,2,3),4)", true},    {"((1,2,3),4)", false}, {"(1,2,3)", true},
      {"((1,2,3,4),5)", true},  {"((1,2,3,4),5)", false}, {"(1,2,3,4)", false},
      {"(1)", true},            {"(1)", false},          {"(1,2)", false},
      {twentyOne.c_str(), true}, {twentyOne.c_str(), false},
  };
  for (const auto& [text, rooted] : cases) {
    auto tree = MakeTree(text, rooted);
    ASSERT_NE(tree, nullptr) << text;
    const auto v = static_cast<int32_t>(shape_counts::V(tree->LeafCount));
    EXPECT_EQ(rooted ? RootedTopologyNumber(*tree) : UnrootedTopologyNumber(*tree, v), 0) << text;
  }
}

TEST(TopologyNumber, RootedNumberingOnlyReordersChildren) {
  for (uint32_t seed = 1; seed <= 20; ++seed) {
    auto tree = MakeTree(tree_test::RandomTreeText(11, seed, 2));
    ASSERT_NE(tree, nullptr);
    // The canonical text sorts every child list, so it ignores a new child order but shows any
    // change in the grouping of the leaves. CheckTree then covers what the text cannot show, such
    // as parent links, weights and clusters.
    const std::string before = CanonicalText(*tree);
    EXPECT_GE(RootedTopologyNumber(*tree), 1);
    EXPECT_EQ(CanonicalText(*tree), before);
    EXPECT_EQ(tree_test::CheckTree(*tree), "");
  }
}

TEST(TopologyNumber, UnrootedNumberingKeepsTheTreeAndItsRootBranch) {
  for (uint32_t seed = 1; seed <= 20; ++seed) {
    for (const int n : {7, 10, 15}) {
      auto tree = MakeTree(tree_test::RandomTreeText(n, seed, 2), false);
      ASSERT_NE(tree, nullptr);
      const auto v = static_cast<int32_t>(shape_counts::V(n));
      const std::set<TKey> splits = Branches(*tree);
      // A copy, not a reference, as the numbering may rearrange the nodes. Splits do not depend on
      // the root's place, so a root moved to another edge would pass the comparison of Branches;
      // the cluster of the first child reveals it.
      const TLeafSet side = tree->Root->Child->Cluster;
      const int32_t number = UnrootedTopologyNumber(*tree, v);
      EXPECT_EQ(Branches(*tree), splits);
      EXPECT_EQ(tree->Root->Child->Cluster, side);
      EXPECT_FALSE(tree->HasAll(tfRooted));
      EXPECT_EQ(tree_test::CheckTree(*tree), "");
      // Rooted elsewhere, with a root of degree 3, the number stays.
      tree->Reroot(tree->Nodes[static_cast<std::size_t>(n)]);
      tree->Unroot();
      // Branches reads this flag: with it set, it would return clusters, the root's included, and
      // the comparison with the saved splits would fail.
      tree->SetFlags(tfRooted, false);
      EXPECT_EQ(UnrootedTopologyNumber(*tree, v), number);
      EXPECT_EQ(Branches(*tree), splits);
    }
  }
}

TEST(SourdisNumber, RootedLabelledTreesAreNumberedZeroToTheirCountEachOnce) {
  for (int n = 3; n <= 7; ++n) {
    SCOPED_TRACE(n);
    const auto generated = AllTrees(1, true, n);
    const TProfile& profile = *generated;
    const int64_t count = DoubleFactorial(2 * n - 3);
    ASSERT_EQ(profile.TreeCount(), count);
    // These numbers start at 0, so the vector has exactly one slot for each tree.
    std::vector<int> seen(static_cast<std::size_t>(count));
    TTree tree;
    for (int i = 1; i <= profile.TreeCount(); ++i) {
      ASSERT_TRUE(profile.GetTree(i, tree, false));
      // The plain text keeps the order of the children, so this asks for more than the canonical
      // text would: even that order must be unchanged after the call.
      const std::string before = tree_test::TreeText(tree);
      const int64_t number = SourdisNumber(tree);
      ASSERT_GE(number, 0);
      ASSERT_LT(number, count);
      ++seen[static_cast<std::size_t>(number)];
      EXPECT_EQ(tree_test::TreeText(tree), before);
    }
    for (std::size_t r = 0; r < seen.size(); ++r) EXPECT_EQ(seen[r], 1) << "number " << r;
  }
}

TEST(SourdisNumber, UnrootedLabelledTreesAreNumberedZeroToTheirCountEachOnce) {
  for (int n = 4; n <= 8; ++n) {
    SCOPED_TRACE(n);
    const auto generated = AllTrees(1, false, n);
    const TProfile& profile = *generated;
    // One more leaf than in the rooted case gives the same count: 8 unrooted leaves and 7 rooted
    // ones both have 11!! = 10395 trees.
    const int64_t count = DoubleFactorial(2 * n - 5);
    ASSERT_EQ(profile.TreeCount(), count);
    std::vector<int> seen(static_cast<std::size_t>(count));
    TTree tree;
    for (int i = 1; i <= profile.TreeCount(); ++i) {
      ASSERT_TRUE(profile.GetTree(i, tree, false));
      // Only the splits are compared here, so the test leaves open whether the order of children
      // or the place of the root changes.
      const std::set<TKey> splits = Branches(tree);
      const int64_t number = SourdisNumber(tree);
      ASSERT_GE(number, 0);
      ASSERT_LT(number, count);
      ++seen[static_cast<std::size_t>(number)];
      EXPECT_EQ(Branches(tree), splits);
      EXPECT_FALSE(tree.HasAll(tfRooted));
    }
    for (std::size_t r = 0; r < seen.size(); ++r) EXPECT_EQ(seen[r], 1) << "number " << r;
  }
}

// The tree is built from the digits of the number, so the function under test must recover the
// choice made at each insertion.
TEST(SourdisNumber, IsTheSequenceOfInsertionsThatBuildsTheTree) {
  for (const int n : {5, 9, 13, 18}) {
    const int64_t count = DoubleFactorial(2 * n - 3);
    // Both ends of the range and three values inside it. For n = 5 the count is 105 and the
    // numbers are 0, 104, 52, 42 and 9.
    for (const int64_t number : {int64_t{0}, count - 1, count / 2, count / 3 + 7, count / 11}) {
      auto tree = TreeOfSourdisNumber(n, number);
      EXPECT_EQ(SourdisNumber(*tree), number) << n << " leaves";
    }
  }
}

TEST(SourdisNumber, UnrootedTreeIsNumberedAsRootedAboveItsLastLeafWithoutIt) {
  for (uint32_t seed = 1; seed <= 30; ++seed) {
    // Sizes run from 5 to 17 leaves, below the 19 at which the result is −1.
    const int n = 5 + static_cast<int>(seed % 13);
    auto tree = MakeTree(tree_test::RandomTreeText(n, seed, 2), false);
    ASSERT_NE(tree, nullptr);
    const int64_t number = SourdisNumber(*tree);
    ASSERT_GE(number, 0);
    EXPECT_LT(number, DoubleFactorial(2 * n - 5));
    // Another rooting, with a root of degree 3, of the same unrooted tree.
    auto other = MakeTree(tree_test::TreeText(*tree), false);
    // Leaf 1 is as far as possible from the leaf the numbering depends on, namely the last, so the
    // result must not lean on where the root happens to be.
    other->Reroot(other->Nodes[1]);
    other->Unroot();
    other->SetFlags(tfRooted, false);
    EXPECT_EQ(SourdisNumber(*other), number);
    // The rooted tree of leaves 1..n−1 hanging where leaf n was.
    tree->Reroot(tree->Nodes[static_cast<std::size_t>(n)]);
    // Rerooting at leaf n puts the root on its edge, so deleting it leaves the rest rooted there,
    // with leaves 1 to n − 1 and no gap. Both trees draw from equally many numbers, since 2(n − 1)
    // − 3 = 2n − 5. For ((1,4),(2,3)) the rest is (1,(2,3)), and both have number 1.
    tree->DeleteLeaf(n);
    EXPECT_EQ(SourdisNumber(*tree), number);
  }
}

// A number of −1 marks a tree that has none, because it is not binary or has too many leaves; 0 is
// a valid number.
struct TSourdisCase {
  const char* tree;
  bool rooted;
  int64_t number;
};

TEST(SourdisNumber, SmallTreesAndTreesOutsideTheNumbering) {
  const std::string nineteen = tree_test::RandomTreeText(19, 3, 2);
  // Each leaf i joins above the whole tree so far, which is the highest of its 2i − 3 choices. All
  // digits are then at their maximum, which gives the last number for 18 leaves, 33!! − 1.
  const std::string eighteenLadder = [] {
    std::string s = "1";
    for (int i = 2; i <= 18; ++i) s = "(" + s + "," + std::to_string(i) + ")";
    return s;
  }();
  const TSourdisCase cases[] = {
      {"((1,2),3)", true, 2},  // leaf 3 above the node of leaves 1 and 2
      {"((1,3),2)", true, 0},
      {"(1,(2,3))", true, 1},
      {"(1,2)", true, 0},
      {"(1,2,3)", false, 0},
      {"((1,2),(3,4))", false, 2},
      {"(1,(2,(3,4)))", false, 2},  // the split {1,2}|{3,4} again
      {"((1,4),(2,3))", false, 1},
      {"((1,3),(2,4))", false, 0},
      {eighteenLadder.c_str(), true, DoubleFactorial(33) - 1},  // every leaf above the root so far
      {nineteen.c_str(), true, -1},
      {nineteen.c_str(), false, -1},
      {"((1,2,3),4)", true, -1},
      {"(1,2,3)", true, -1},
      {"(1,2,3,4)", false, -1},
  };
  for (const TSourdisCase& c : cases) {
    auto tree = MakeTree(c.tree, c.rooted);
    ASSERT_NE(tree, nullptr) << c.tree;
    EXPECT_EQ(SourdisNumber(*tree), c.number) << c.tree;
  }
}

// A count of −1 is expected where the product does not fit in 64 bits.
struct TResolutionCase {
  const char* tree;
  bool rooted;
  int64_t count;
};

TEST(ResolutionCount, IsTheProductOfTheResolutionsOfEachPolytomy) {
  // Thirty children of a rooted node have 57!! resolutions, far beyond 64 bits, while the 18 of
  // the next star have 33!!, which still fits.
  std::string star30 = "(1";
  for (int i = 2; i <= 30; ++i) star30 += JoinText(",", std::to_string(i));
  star30 += ")";
  std::string star18 = "(1";
  for (int i = 2; i <= 18; ++i) star18 += JoinText(",", std::to_string(i));
  star18 += ")";
  // A node with k children contributes (2k − 3)!!, but the root of an unrooted tree only (2k −
  // 5)!!, as it has no edge above it. So ((1,2,3),(4,5,6,7)) has 3!! · 5!! = 3 · 15 resolutions
  // either way: its root has two children and adds no choice.
  const TResolutionCase cases[] = {
      {"((1,2),(3,4))", true, 1},
      {"((1,2),3,4)", true, 3},
      {"(((1,2,3,4),5),6)", true, 15},  // one polytomy of 4 children
      {"(1,2,3,4,5)", false, 15},       // the unrooted star of 5 leaves
      {"(1,2,3)", false, 1},
      {"(1,2,(3,4,5))", false, 3},
      {"((1,2,3),(4,5,6,7))", true, 3 * 15},
      {"((1,2,3),(4,5,6,7))", false, 3 * 15},
      {star18.c_str(), true, DoubleFactorial(33)},
      {star30.c_str(), true, -1},
  };
  for (const TResolutionCase& c : cases) {
    auto tree = MakeTree(c.tree, c.rooted);
    ASSERT_NE(tree, nullptr) << c.tree;
    EXPECT_EQ(ResolutionCount(*tree), c.count) << c.tree;
  }
}

// Counts the binary trees of all labelled trees of n leaves that hold every branch of the tree.
TEST(ResolutionCount, AgreesWithTheBinaryTreesThatRefineTheTree) {
  for (const bool rooted : {true, false}) {
    for (int n = 5; n <= 7; ++n) {
      const auto generated = AllTrees(1, rooted, n);
      const TProfile& profile = *generated;
      // The branch sets of all binary trees are gathered once for each n and then reused for the
      // twelve random trees.
      std::vector<std::set<TKey>> binary;
      TTree work;
      for (int i = 1; i <= profile.TreeCount(); ++i) {
        ASSERT_TRUE(profile.GetTree(i, work, false));
        binary.push_back(Branches(work));
      }
      for (uint32_t seed = 1; seed <= 12; ++seed) {
        // Up to five children a node, so that polytomies of different sizes, and several in one
        // tree, can occur.
        auto tree = MakeTree(tree_test::RandomTreeText(n, seed * 31 + static_cast<uint32_t>(n), 5), rooted);
        ASSERT_NE(tree, nullptr);
        // Built with the same rooting as the binary trees, so that clusters are matched with
        // clusters and splits with splits.
        const std::set<TKey> required = Branches(*tree);
        int64_t refinements = 0;
        for (const auto& branches : binary) {
          bool holds = true;
          // A binary tree refines this one when it has all of its branches; extra ones are
          // expected, as they are what resolves the polytomies. The unrooted star of 5 leaves
          // requires only the 5 leaf edges, which all 15 binary trees have.
          for (const TKey& k : required) holds = holds && branches.count(k) != 0;
          refinements += holds ? 1 : 0;
        }
        EXPECT_EQ(ResolutionCount(*tree), refinements) << tree_test::TreeText(*tree) << (rooted ? " rooted" : " unrooted");
      }
    }
  }
}

}  // namespace
