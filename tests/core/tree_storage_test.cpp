/*
 * Checks the byte form of rooted trees and the two containers that hold it, TTreeList and
 * TTopologySet. A tree with n leaves and m internal nodes becomes a vector of n, m, the parent
 * number of each node 1 to n+m and a closing zero, with kRootMark (219 in the literal vectors) in
 * place of the root's parent. Most tests parse a text into a tree, encode it, pass the vector
 * through a decoder, list, set or stream, and compare the result with one worked out separately.
 * The list tests keep a plain array of expected vectors or numbers beside the list and compare the
 * two. Random tests use fixed seeds, so a failure can be repeated.
 */
#include "core/tree_storage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "core/tree.h"
#include "generate/random_trees.h"
#include "output/error_info.h"
#include "output/text_sink.h"
#include "tests/core/tree_builder.h"

namespace {

using tree_test::CanonicalText;
using tree_test::CheckTree;
using tree_test::MakeTree;
using tree_test::RandomTreeText;
using tree_test::TreeText;

// A text that does not parse is recorded as a test failure and yields an empty vector, so the
// encoder is not handed a null tree.
TParentVector EncodeText(const std::string& text) {
  auto tree = MakeTree(text);
  EXPECT_NE(tree, nullptr) << text;
  return tree == nullptr ? TParentVector{} : EncodeTree(*tree);
}

// The clusters of the internal nodes, sorted: equal for trees with the same rooted topology.
std::vector<TLeafBits> ClustersOf(const TTree& tree) {
  // Preorder depends on the order of children, so the clusters are sorted by their bit words
  // before two trees are compared. Leaves are left out because they say nothing about the shape.
  std::vector<TLeafBits> clusters;
  for (const TNode* v : Preorder(tree.Root)) {
    if (v->IsInternal()) clusters.push_back(v->Cluster.Members);
  }
  std::sort(clusters.begin(), clusters.end(),
            [](const TLeafBits& a, const TLeafBits& b) { return a.W < b.W; });
  return clusters;
}

// The same tree with every child list reversed.
std::string Reversed(const TNode* v) {
  // The recursion builds each child's text first, then joins the parts from last to first:
  // ((1,2),3) gives (3,(2,1)). A comma is added once s holds more than the opening bracket, so
  // none precedes the first part.
  if (v->IsLeaf()) return std::to_string(v->Label);
  std::vector<std::string> parts;
  for (const TNode* c : Children(v)) parts.push_back(Reversed(c));
  std::string s = "(";
  for (auto it = parts.rbegin(); it != parts.rend(); ++it) s += (s.size() > 1 ? "," : "") + *it;
  return s + ")";
}

// Every rooted tree on five leaves (236 of them, 105 binary): each compatible family of clusters of
// two to four leaves, inserted into the star largest first.
std::vector<std::unique_ptr<TTree>> AllTreesOnFiveLeaves() {
  // Bit leaf-1 of a subset stands for that leaf, so 6 (binary 110) is the cluster {2,3}. Stopping
  // at 30 leaves out 31, the full leaf set, which the star's root already has. The sizes two to
  // four give 10 + 10 + 5 = 25 candidates.
  std::vector<unsigned> subsets;
  for (unsigned s = 1; s < 31; ++s) {
    const int size = std::popcount(s);
    if (size >= 2 && size <= 4) subsets.push_back(s);
  }
  // Two clusters fit in one rooted tree when they are disjoint or one contains the other. {1,2}
  // goes with {3,4} and with {1,2,3}, but not with {2,3}.
  auto compatible = [](unsigned a, unsigned b) { return (a & b) == 0 || (a & b) == a || (a & b) == b; };
  std::vector<std::vector<unsigned>> families;
  std::vector<unsigned> family;
  // Backtracking search that takes itself as an argument, because a lambda cannot name itself. The
  // family is recorded on entry, so each compatible prefix counts as a tree, beginning with the
  // empty family, which is the plain star. Going on from i + 1 keeps a family from turning up
  // again in another order.
  auto extend = [&](auto&& self, std::size_t from) -> void {
    families.push_back(family);
    for (std::size_t i = from; i < subsets.size(); ++i) {
      if (!std::all_of(family.begin(), family.end(), [&](unsigned c) { return compatible(c, subsets[i]); }))
        continue;
      family.push_back(subsets[i]);
      self(self, i + 1);
      family.pop_back();
    }
  };
  extend(extend, 0);

  std::vector<std::unique_ptr<TTree>> trees;
  // Each family is copied, since the sort reorders it. With larger clusters first, {1,2,3} is in
  // the tree before {1,2} has to be placed inside it.
  for (std::vector<unsigned> clusters : families) {
    std::sort(clusters.begin(), clusters.end(),
              [](unsigned a, unsigned b) { return std::popcount(a) > std::popcount(b); });
    auto tree = std::make_unique<TTree>();
    tree->InitStar(5);
    for (unsigned c : clusters) {
      TLeafSet set;
      for (int leaf = 1; leaf <= 5; ++leaf) {
        if ((c >> (leaf - 1)) & 1u) set.Include(leaf);
      }
      tree->InsertCluster(set);
    }
    // A star's leaves have no label of their own; as in a decoded tree, label = index.
    for (int leaf = 1; leaf <= 5; ++leaf) tree->Nodes[leaf]->Label = static_cast<uint8_t>(leaf);
    trees.push_back(std::move(tree));
  }
  return trees;
}

// Pins the numbering rule to literal bytes. From leaf 1 upwards, each leaf's walk to the root
// gives the next free number to nodes without one and stops at the first numbered node. The order
// of children has no influence, so the first three texts share one vector. In "1" the leaf itself
// carries the root mark and there are no internal nodes; one-child nodes, as in ((1,2)), are kept
// and numbered like others.
TEST(ParentVector, EncodesToTheDocumentedBytes) {
  const struct {
    std::string tree;
    TParentVector bytes;
  } cases[] = {
      // Leaf 1 numbers its parent 5 and the root 6; leaf 2 stops at 5; leaf 3 numbers 7 and stops.
      {"((1,2),(3,4))", {4, 3, 5, 5, 7, 7, 6, 219, 6, 0}},
      {"((3,4),(1,2))", {4, 3, 5, 5, 7, 7, 6, 219, 6, 0}},
      {"((2,1),(4,3))", {4, 3, 5, 5, 7, 7, 6, 219, 6, 0}},
      {"(1,2,3)", {3, 1, 4, 4, 4, 219, 0}},
      {"(1,(2,3))", {3, 2, 4, 5, 5, 219, 4, 0}},
      {"((2,3),1)", {3, 2, 4, 5, 5, 219, 4, 0}},
      {"(((1,2),3),4)", {4, 3, 5, 5, 6, 7, 6, 7, 219, 0}},
      {"(1)", {1, 1, 2, 219, 0}},
      {"1", {1, 0, 219, 0}},
      {"((1,2))", {2, 2, 3, 3, 4, 219, 0}},
  };
  for (const auto& c : cases) EXPECT_EQ(EncodeText(c.tree), c.bytes) << c.tree;
}

// The numbers belong to the vector and must not stay behind on the tree: after encoding, internal
// nodes have Id 0.
TEST(ParentVector, EncodingLeavesNoNodeIds) {
  auto tree = MakeTree("((1,2),(3,(4,5)))");
  ASSERT_NE(tree, nullptr);
  EncodeTree(*tree);
  for (const TNode* v : Preorder(tree->Root)) {
    if (v->IsInternal()) {
      EXPECT_EQ(v->Id, 0);
    }
  }
}

TEST(ParentVector, LeavesAreNumberedByTheirPlaceInTheTable) {
  // (2,(3,4)) after leaf 1 was deleted: its leaves are 1..3 in table order.
  auto tree = MakeTree("((1,2),(3,4))");
  ASSERT_NE(tree, nullptr);
  // Deleting leaf 1 leaves an empty slot in the node table. The encoder closes the gap, so the old
  // leaves 2, 3 and 4 count as 1, 2 and 3, and the vector equals that of (1,(2,3)).
  tree->DeleteLeaf(1);
  ASSERT_EQ(tree->Nodes[1], nullptr);
  EXPECT_EQ(EncodeTree(*tree), (TParentVector{3, 2, 4, 5, 5, 219, 4, 0}));
}

// A vector holds no child order, so decoding has to choose one: leaf children first, then internal
// ones, both by number. In ((5,6),(4,(1,2)),3) the walks number (1,2) 7, its parent 8, the root 9
// and (5,6) 10, so the root lists 3, 8, 10.
TEST(ParentVector, DecodedChildrenComeLeavesFirstInNumberOrder) {
  const struct {
    std::string tree;
    std::string decoded;
  } cases[] = {
      {"((3,4),(1,2))", "((1,2),(3,4))"},
      {"((2,3),1)", "(1,(2,3))"},
      {"(4,(3,(2,1)))", "(4,(3,(1,2)))"},
      {"((5,6),(4,(1,2)),3)", "(3,(4,(1,2)),(5,6))"},
      {"1", "1"},
      {"(1)", "(1)"},
  };
  for (const auto& c : cases) {
    TTree tree;
    ASSERT_TRUE(DecodeTree(EncodeText(c.tree), tree)) << c.tree;
    EXPECT_EQ(TreeText(tree), c.decoded) << c.tree;
    EXPECT_EQ(CheckTree(tree), "") << c.tree;
  }
}

// Unlike an encoded tree, a decoded one keeps the numbers: node k sits in Nodes[k] with Id k.
// Leaves also have k as Label and Index, while both are 0 for internal nodes.
TEST(ParentVector, DecodedNodesCarryTheirNumbers) {
  TTree tree;
  ASSERT_TRUE(DecodeTree(TParentVector{4, 3, 5, 5, 7, 7, 6, 219, 6, 0}, tree));
  EXPECT_EQ(tree.LeafCount, 4);
  EXPECT_EQ(tree.InternalCount, 3);
  EXPECT_TRUE(tree.HasAll(tfRooted));
  for (int k = 1; k <= 7; ++k) {
    ASSERT_NE(tree.Nodes[k], nullptr);
    EXPECT_EQ(tree.Nodes[k]->Id, k);
    EXPECT_EQ(tree.Nodes[k]->IsLeaf(), k <= 4);
    EXPECT_EQ(tree.Nodes[k]->Label, k <= 4 ? k : 0);
    EXPECT_EQ(tree.Nodes[k]->Index, k <= 4 ? k : 0);
  }
  // The root need not have the highest number. Leaf 1's walk reaches it right after node 5, so it
  // is 6, and the parent of leaves 3 and 4 gets 7 later.
  EXPECT_EQ(tree.Root, tree.Nodes[6]);
  EXPECT_EQ(tree.Nodes[5]->Cluster, (TLeafSet{1, 2}));
  EXPECT_EQ(tree.Nodes[7]->Cluster, (TLeafSet{3, 4}));
  EXPECT_EQ(tree.Root->Weight, 4);
}

TEST(ParentVector, EveryTreeOnFiveLeavesSurvivesTheRoundTrip) {
  const auto trees = AllTreesOnFiveLeaves();
  ASSERT_EQ(trees.size(), 236u);
  // 105 is 3 * 5 * 7, the number of binary rooted trees on five labelled leaves, which
  // cross-checks the generator above.
  EXPECT_EQ(std::count_if(trees.begin(), trees.end(), [](const auto& t) { return t->IsBinary(); }), 105);
  std::set<std::string> distinct;  // the vectors' bytes
  TTree decoded;                   // reused, as the commands reuse their working tree
  for (const auto& tree : trees) {
    const std::string text = TreeText(*tree);
    const TParentVector vector = EncodeTree(*tree);
    // Two count bytes, one byte per node and the closing zero: 9 bytes for the star with its
    // single internal node, 12 for a binary tree with four.
    EXPECT_EQ(vector.size(), static_cast<std::size_t>(5 + tree->InternalCount + 3)) << text;
    EXPECT_TRUE(IsValidParentVector(vector)) << text;
    distinct.emplace(vector.begin(), vector.end());

    ASSERT_TRUE(DecodeTree(vector, decoded)) << text;
    EXPECT_EQ(CheckTree(decoded), "") << text;
    // Clusters and canonical text are compared, not plain text, because decoding may reorder
    // children. Encoding the decoded tree again must then give the same bytes.
    EXPECT_EQ(ClustersOf(decoded), ClustersOf(*tree)) << text;
    EXPECT_EQ(CanonicalText(decoded), CanonicalText(*tree)) << text;
    EXPECT_EQ(EncodeTree(decoded), vector) << text;

    // Reversing the child lists changes the drawing but not the topology, so the vector must stay
    // the same. TTopologySet needs this to recognise duplicates.
    auto mirror = MakeTree(Reversed(tree->Root));
    ASSERT_NE(mirror, nullptr);
    EXPECT_EQ(EncodeTree(*mirror), vector) << text << " against " << TreeText(*mirror);
  }
  EXPECT_EQ(distinct.size(), trees.size()) << "different topologies give different vectors";
}

TEST(ParentVector, LargeAndUnusualTreesSurviveTheRoundTrip) {
  // A caterpillar and a balanced tree on 100 leaves, one-child chains, a 100-leaf star.
  std::string caterpillar = "1";
  for (int k = 2; k <= 100; ++k) caterpillar = "(" + caterpillar + "," + std::to_string(k) + ")";
  std::vector<std::string> level;
  for (int k = 1; k <= 100; ++k) level.push_back(std::to_string(k));
  // Joins neighbours in pairs until one text is left. An odd one out moves up unpaired, so 100
  // texts shrink to 50, 25, 13, 7, 4, 2 and 1.
  while (level.size() > 1) {
    std::vector<std::string> up;
    for (std::size_t i = 0; i + 1 < level.size(); i += 2)
      up.push_back("(" + level[i] + "," + level[i + 1] + ")");
    if (level.size() % 2 == 1) up.push_back(level.back());
    level = up;
  }
  std::string star = "(1";
  for (int k = 2; k <= 100; ++k) star += JoinText(",", std::to_string(k));
  star += ")";
  std::string chain = "1";
  // 196 brackets around leaf 1 plus the root make 197 internal nodes; with two leaves that is 199
  // nodes, the largest number a tree may have.
  for (int k = 0; k < 196; ++k) chain = "(" + chain + ")";
  chain = "(" + chain + ",2)";

  for (const std::string& text : {caterpillar, level.front(), star, chain, std::string("((((1,2)),3))")}) {
    auto tree = MakeTree(text);
    ASSERT_NE(tree, nullptr) << text;
    const TParentVector vector = EncodeTree(*tree);
    EXPECT_LE(vector.size(), static_cast<std::size_t>(kMaxParentVector));
    TTree decoded;
    ASSERT_TRUE(DecodeTree(vector, decoded)) << text;
    EXPECT_EQ(CheckTree(decoded), "") << text;
    EXPECT_EQ(CanonicalText(decoded), CanonicalText(*tree)) << text;
  }
  // Both shapes reach the maximum length in different ways: 100 leaves and 99 internal nodes, or 2
  // leaves and 197. Either way 199 node bytes and 3 others make 202.
  EXPECT_EQ(EncodeText(caterpillar).size(), 202u);
  EXPECT_EQ(EncodeText(chain).size(), 202u);
}

// Every vector of up to three leaves and three internal nodes, each parent any number up to one
// past the nodes or the root mark, against the definition checked directly. Walk-numbered vectors
// are accepted by their numbering alone, so both kinds must be among them.
TEST(ParentVector, IsValidExactlyWhenItDescribesATree) {
  // A slow restatement of the rules, independent of the code under test: parents must be internal
  // nodes, exactly one internal node is the root, each internal node has a child, and each reaches
  // the root. It reads v[0] and v[1] unchecked, which the enumeration below allows because its
  // vectors have at least three bytes.
  const auto describesTree = [](const TParentVector& v) {
    const int n = v[0];
    const int m = v[1];
    if (n < 1) return false;
    // Without internal nodes the only tree is a single leaf, which then carries the root mark
    // itself. In all other cases a leaf with the root mark is refused further down.
    if (m == 0) return n == 1 && v[2] == kRootMark;
    const auto parent = [&v](int k) { return static_cast<int>(v[static_cast<std::size_t>(k) + 1]); };
    std::vector<int> children(static_cast<std::size_t>(n + m + 1), 0);
    int roots = 0;
    for (int k = 1; k <= n + m; ++k) {
      const int p = parent(k);
      if (k > n && p == kRootMark) {
        ++roots;
      } else if (p > n && p <= n + m) {
        ++children[static_cast<std::size_t>(p)];
      } else {
        return false;
      }
    }
    if (roots != 1) return false;
    for (int k = n + 1; k <= n + m; ++k) {
      if (children[static_cast<std::size_t>(k)] == 0) return false;
      int j = k;
      // By now each parent entry is known to be an internal node or the root mark, so following it
      // stays within the vector. A path without a repeated node has at most n+m steps, so a walk
      // still going after that many is caught in a cycle.
      for (int steps = 0; j != kRootMark && steps <= n + m; ++steps) j = parent(j);
      if (j != kRootMark) return false;
    }
    return true;
  };
  int valid = 0;
  int walkNumbered = 0;
  for (int n = 0; n <= 3; ++n) {
    for (int m = 0; m <= 3; ++m) {
      const int entries = n + m;
      // For n = m = 3 there are 9 choices per entry: digits 0 to 7 stand for themselves and 8
      // becomes the root mark. That makes 9^6 = 531441 vectors for this size alone.
      const int choices = n + m + 3;  // 0 .. n+m+1, then the root mark
      std::vector<int> digit(static_cast<std::size_t>(entries), 0);
      for (bool more = true; more;) {
        TParentVector v = {static_cast<uint8_t>(n), static_cast<uint8_t>(m)};
        for (int d : digit) v.push_back(static_cast<uint8_t>(d == choices - 1 ? kRootMark : d));
        v.push_back(0);
        const bool expected = describesTree(v);
        ASSERT_EQ(IsValidParentVector(v), expected) << ::testing::PrintToString(v);
        if (expected) {
          ++valid;
          TTree decoded;
          ASSERT_TRUE(DecodeTree(v, decoded));
          // Encoding numbers nodes by the walks, so the vector returns unchanged just when it was
          // numbered that way already. The others describe the same tree under different internal
          // numbers.
          if (EncodeTree(decoded) == v) ++walkNumbered;
        }
        // Counts up like an odometer: the first digit that can still grow stops the carry, and
        // digits at their limit go back to 0. When all of them wrap, or there are no digits at
        // all, more stays false and the loop ends.
        more = false;
        for (int& d : digit) {
          if (++d < choices) {
            more = true;
            break;
          }
          d = 0;
        }
      }
    }
  }
  EXPECT_GT(walkNumbered, 0);
  EXPECT_GT(valid, walkNumbered);
}

// Each vector breaks a rule of the format. In the cycle of two nodes, nodes 3 and 4 are each
// other's parent while node 5 is a proper root; all three have a child, so counting roots and
// children does not reveal it and the path upwards has to be followed.
TEST(ParentVector, DamagedVectorsAreRefused) {
  const struct {
    std::string what;
    TParentVector bytes;
  } cases[] = {
      {"empty", {}},
      {"too short", {3, 1}},
      {"no leaves", {0, 1, 219, 0}},
      {"101 leaves", {101, 1, 0}},
      {"over 199 nodes", {100, 100, 0}},
      {"no final zero", {3, 1, 4, 4, 4, 219}},
      {"final byte not zero", {3, 1, 4, 4, 4, 219, 7}},
      {"a byte too many", {3, 1, 4, 4, 4, 219, 0, 0}},
      {"leaf below a leaf", {3, 1, 4, 1, 4, 219, 0}},
      {"parent beyond the nodes", {3, 1, 4, 5, 4, 219, 0}},
      {"leaf parent zero", {3, 1, 4, 0, 4, 219, 0}},
      {"leaf marked as root", {3, 1, 4, 219, 4, 219, 0}},
      {"no root", {2, 2, 3, 3, 4, 3, 0}},
      {"two roots", {2, 2, 3, 4, 219, 219, 0}},
      {"node is its own parent", {2, 2, 3, 4, 3, 219, 0}},
      {"cycle of two nodes", {2, 3, 3, 5, 4, 3, 219, 0}},
      {"internal node without child", {2, 2, 3, 3, 219, 3, 0}},
      {"one leaf without internal node but not root", {1, 0, 1, 0}},
      {"two leaves and no internal node", {2, 0, 219, 219, 0}},
  };
  for (const auto& c : cases) {
    EXPECT_FALSE(IsValidParentVector(c.bytes)) << c.what;
    // The target starts out holding a tree, so the checks below show that a refused vector empties
    // it instead of leaving the old nodes in place.
    auto tree = MakeTree("((1,2),3)");
    ASSERT_NE(tree, nullptr);
    EXPECT_FALSE(DecodeTree(c.bytes, *tree)) << c.what;
    EXPECT_EQ(tree->Root, nullptr) << c.what;
    EXPECT_EQ(tree->LeafCount, 0) << c.what;
    EXPECT_EQ(tree->Nodes[1], nullptr) << c.what;
  }
}

// A tree whose nodes can never be made, as when memory has run out.
class TTreeWithoutMemory : public TTree {
 public:
  // Sets the tree's Error and returns null, so decoding fails at the first node it asks for even
  // though the vector is valid.
  TNode* NewNode() override {
    Error = 1;
    return nullptr;
  }
};

TEST(ParentVector, DecodingWithoutMemoryReportsCodeOne) {
  // The error record is reached without any object and outlives the test, so it is reset before
  // the call, to see only this failure, and again afterwards for the tests that follow.
  ResetErrorInfo();
  TTreeWithoutMemory tree;
  EXPECT_FALSE(DecodeTree(TParentVector{3, 1, 4, 4, 4, 219, 0}, tree));
  EXPECT_EQ(ErrorInfo().Code, kErrNoMemory);
  EXPECT_EQ(tree.Root, nullptr);
  EXPECT_EQ(tree.LeafCount, 0);
  ResetErrorInfo();
}

TEST(ParentVector, RandomlyDamagedVectorsDecodeToTreesOrNothing) {
  std::mt19937 random(1234);
  // Nine leaves and six internal nodes, so valid parent numbers run from 10 to 15. The replacement
  // bytes 0 to 19 therefore include good parents, leaves, zero and numbers past the last node.
  const TParentVector good = EncodeText("(((1,2),(3,4)),(5,(6,7,8)),9)");
  int refused = 0;
  // One tree serves all rounds, so a refused vector often follows an accepted one and the null
  // root shows that the earlier tree was dropped.
  TTree tree;
  for (int round = 0; round < 20000; ++round) {
    TParentVector bytes = good;
    // One to three bytes are overwritten. The same place may be hit twice, or a byte may get the
    // value it had, so a round can leave the vector valid.
    const int changes = 1 + static_cast<int>(random() % 3);
    for (int i = 0; i < changes; ++i) {
      bytes[random() % bytes.size()] = static_cast<uint8_t>(random() % 4 == 0 ? 219 : random() % 20);
    }
    if (DecodeTree(bytes, tree)) {
      EXPECT_EQ(CheckTree(tree), "");
      EXPECT_EQ(tree.LeafCount, bytes[0]);
    } else {
      ++refused;
      EXPECT_EQ(tree.Root, nullptr);
    }
  }
  EXPECT_GT(refused, 0);
}

// ---- TTreeList ----

std::unique_ptr<TTree> Tree(const std::string& text) {
  auto tree = MakeTree(text);
  EXPECT_NE(tree, nullptr) << text;
  return tree;
}

// Five trees that encode differently, so a decoded tree shows which one it was.
const std::vector<std::string> kFive = {"(1,2,3,4)", "((1,2),3,4)", "((1,3),2,4)", "((1,4),2,3)",
                                        "((2,3),1,4)"};

// Trees are numbered from 1 in the order of the texts, so texts[k - 1] is tree k.
TTreeList ListOf(const std::vector<std::string>& texts) {
  TTreeList list;
  for (const std::string& text : texts) EXPECT_TRUE(list.Add(*Tree(text))) << text;
  return list;
}

TEST(TreeList, NewListHasEveryBitSetAndNoActiveTree) {
  TTreeList list;
  EXPECT_EQ(list.Count(), 0);
  EXPECT_EQ(list.ActiveCount(), 0);
  EXPECT_EQ(list.Error(), 0);
  TByteWriter out;
  list.Store(out);
  // An empty list in stream form, low byte first: count 0, capacity 1000 (0x03E8), growth step
  // 100, the duplicates byte 1, active count 0, and one bitmap word with all bits set.
  EXPECT_EQ(out.Data(), (std::vector<uint8_t>{0, 0, 0xE8, 0x03, 100, 0, 1, 0, 0, 0xFF, 0xFF}));

  list = ListOf(kFive);
  EXPECT_EQ(list.Count(), 5);
  EXPECT_EQ(list.ActiveCount(), 5);
  for (int i = 1; i <= 5; ++i) EXPECT_TRUE(list.IsActive(i)) << i;
  // Bits 0 and 6 of the bitmap are set as well, so IsActive must compare the number with the count
  // and not rely on the bit alone.
  EXPECT_FALSE(list.IsActive(0));
  EXPECT_FALSE(list.IsActive(6));
}

// The limit holds for each way of adding. A refused tree sets Error but leaves both counts as they
// were, and Init clears the error together with the trees.
TEST(TreeList, RefusesTheTreeAfter16384) {
  TTreeList list;
  auto tree = Tree("((1,2),(3,4))");
  for (int i = 0; i < TTreeList::kMaxTrees; ++i) ASSERT_TRUE(list.Add(*tree));
  EXPECT_EQ(list.Error(), 0);
  EXPECT_EQ(list.Count(), 16384);
  EXPECT_FALSE(list.Add(*tree));
  EXPECT_EQ(list.Error(), kErrTooManyTrees);
  EXPECT_EQ(list.Count(), 16384);
  EXPECT_EQ(list.ActiveCount(), 16384);
  EXPECT_FALSE(list.AddEncoded(EncodeTree(*tree)));
  EXPECT_EQ(list.Count(), 16384);
  EXPECT_EQ(list.NthActive(16384), 16384);
  // The last tree is the edge for a forward search: with 16384 switched off, nothing follows 16383
  // and the answer is 0.
  list.Deactivate(16384);
  EXPECT_EQ(list.NextActiveAfter(16383), 0);
  list.Init();
  EXPECT_EQ(list.Error(), 0);
  EXPECT_EQ(list.Count(), 0);
}

TEST(TreeList, RefusesWhatIsNoTree) {
  TTreeList list;
  EXPECT_TRUE(list.AddEncoded(EncodeText("(1,(2,3))")));
  // Node 3 is its own parent here. Refusing a vector or a tree without a root leaves Error at 0,
  // unlike refusing a tree because the list is full.
  EXPECT_FALSE(list.AddEncoded(TParentVector{2, 2, 3, 4, 3, 219, 0}));
  TTree empty;
  EXPECT_FALSE(list.Add(empty));
  EXPECT_FALSE(list.Replace(1, empty));
  EXPECT_EQ(list.Count(), 1);
  EXPECT_EQ(list.ActiveCount(), 1);
  EXPECT_EQ(list.Error(), 0);
}

TEST(TreeList, WellFormedTreesAreStoredAsAddStoresThem) {
  std::string caterpillar = "1";
  for (int k = 2; k <= 100; ++k) caterpillar = "(" + caterpillar + "," + std::to_string(k) + ")";
  std::string star = "(1";
  for (int k = 2; k <= 100; ++k) star += JoinText(",", std::to_string(k));
  star += ")";
  TTreeList checked;
  TTreeList trusted;
  for (const std::string& text :
       {caterpillar, star, std::string("((1,2),(3,(4,5)))"), std::string("(2,(3,1))")}) {
    SCOPED_TRACE(text);
    auto tree = Tree(text);
    ASSERT_NE(tree, nullptr);
    ASSERT_TRUE(checked.Add(*tree));
    ASSERT_TRUE(trusted.AddWellFormed(*tree));
    const TParentVector a = checked.Vector(checked.Count());
    // The two lists are filled side by side, so the newest tree of each comes from the same text
    // and their vectors must match byte for byte.
    const TParentVector b = trusted.Vector(trusted.Count());
    EXPECT_TRUE(std::equal(a.begin(), a.end(), b.begin(), b.end()));
    for (const TNode* v : Preorder(tree->Root)) {
      if (v->IsInternal()) {
        EXPECT_EQ(v->Id, 0);
      }
    }
  }
  EXPECT_EQ(trusted.ActiveCount(), 4);
  // Four trees are already stored, so this fills the remaining places up to the limit, where
  // AddWellFormed must refuse and set Error just as Add does.
  auto tree = Tree("((1,2),(3,4))");
  while (trusted.Count() < TTreeList::kMaxTrees) ASSERT_TRUE(trusted.AddWellFormed(*tree));
  EXPECT_FALSE(trusted.AddWellFormed(*tree));
  EXPECT_EQ(trusted.Error(), kErrTooManyTrees);
}

// SelectTree takes a rank among the active trees. Current is the tree's number in the list and
// Position its rank, and the two agree as long as no tree is inactive. A rank beyond the last
// fails and empties the target tree.
TEST(TreeList, SelectTreeWithEveryTreeActiveTakesTreeK) {
  TTreeList list = ListOf(kFive);
  TTree tree;
  for (int k = 1; k <= 5; ++k) {
    ASSERT_TRUE(list.SelectTree(k, tree)) << k;
    EXPECT_EQ(EncodeTree(tree), EncodeText(kFive[k - 1])) << k;
    EXPECT_EQ(list.Current(), k);
    EXPECT_EQ(list.Position(), k);
  }
  EXPECT_FALSE(list.SelectTree(6, tree));
  EXPECT_EQ(tree.Root, nullptr);
}

TEST(TreeList, SelectTreeCountsActiveTreesOnly) {
  TTreeList list = ListOf(kFive);
  // Trees 2 and 5 stay active, so rank 2 means tree 5: Current becomes 5 while Position is 2.
  for (int i : {1, 3, 4}) list.Deactivate(i);
  ASSERT_EQ(list.ActiveCount(), 2);
  TTree tree;
  ASSERT_TRUE(list.SelectTree(2, tree));
  EXPECT_EQ(list.Current(), 5);
  EXPECT_EQ(list.Position(), 2);
  EXPECT_EQ(EncodeTree(tree), EncodeText(kFive[4]));

  ASSERT_TRUE(list.SelectTree(1, tree));
  EXPECT_EQ(list.Current(), 2);
  // NextActive goes on from the tree selected last, here from 2 past the inactive 3 and 4 to 5.
  // When no active tree is left it fails and sets Current to 0.
  ASSERT_TRUE(list.NextActive(tree));
  EXPECT_EQ(list.Current(), 5);
  EXPECT_EQ(list.Position(), 2);
  EXPECT_EQ(EncodeTree(tree), EncodeText(kFive[4]));
  EXPECT_FALSE(list.NextActive(tree)) << "no active tree after 5";
  EXPECT_EQ(list.Current(), 0);
  EXPECT_FALSE(list.SelectTree(3, tree));
}

// Adding a tree sets its own bit, whatever was done to the earlier ones, so tree 6 is the one
// active tree and has rank 1.
TEST(TreeList, TreesAddedAfterDeactivateAllAreActive) {
  TTreeList list = ListOf(kFive);
  list.DeactivateAll();
  EXPECT_EQ(list.ActiveCount(), 0);
  ASSERT_TRUE(list.Add(*Tree("(1,2)")));
  EXPECT_EQ(list.ActiveCount(), 1);
  EXPECT_TRUE(list.IsActive(6));
  EXPECT_EQ(list.NthActive(1), 6);
  list.ActivateAll();
  EXPECT_EQ(list.ActiveCount(), 6);
  EXPECT_EQ(list.NthActive(6), 6);
}

// The active count is kept beside the bitmap, so switching a bit that already has the wanted value
// must not count twice. Numbers outside the list, including 20000, which is above the limit,
// change nothing.
TEST(TreeList, ActivationChangesTheCountOnlyWhenTheBitChanges) {
  TTreeList list = ListOf(kFive);
  list.Deactivate(2);
  list.Deactivate(2);
  EXPECT_EQ(list.ActiveCount(), 4);
  list.Activate(2);
  list.Activate(2);
  EXPECT_EQ(list.ActiveCount(), 5);
  for (int i : {0, -1, 6, 20000}) {
    list.Deactivate(i);
    list.Activate(i);
  }
  EXPECT_EQ(list.ActiveCount(), 5);
}

TEST(TreeList, NthActiveAndNextActiveAfterAgreeWithAScan) {
  std::mt19937 random(99);
  const TParentVector vector = EncodeText("(1,2)");
  // Tree i has bit i % 16 of word i / 16, so the counts around 16 and 32 put the last tree on
  // either side of a word boundary: 15 is the top bit of word 0 and 16 the lowest bit of word 1.
  for (int count : {1, 15, 16, 17, 31, 32, 33, 100, 1000, 16384}) {
    for (double density : {0.0, 0.02, 0.5, 0.97, 1.0}) {
      TTreeList list;
      for (int i = 0; i < count; ++i) ASSERT_TRUE(list.AddEncoded(vector));
      std::vector<bool> active(static_cast<std::size_t>(count) + 1, true);
      for (int i = 1; i <= count; ++i) {
        // At density 0.0 the test is true for every draw, so no tree stays active and each lookup
        // has to answer 0.
        if (std::uniform_real_distribution<double>(0, 1)(random) >= density) {
          list.Deactivate(i);
          active[i] = false;
        }
      }
      std::vector<int> numbers;
      for (int i = 1; i <= count; ++i) {
        if (active[i]) numbers.push_back(i);
      }
      const std::string what = std::to_string(count) + " trees, density " + std::to_string(density);
      ASSERT_EQ(list.ActiveCount(), static_cast<int>(numbers.size())) << what;
      for (std::size_t k = 1; k <= numbers.size(); ++k) {
        ASSERT_EQ(list.NthActive(static_cast<int>(k)), numbers[k - 1]) << what << ", k " << k;
      }
      EXPECT_EQ(list.NthActive(0), 0) << what;
      EXPECT_EQ(list.NthActive(static_cast<int>(numbers.size()) + 1), 0) << what;
      EXPECT_EQ(list.NthActive(-3), 0) << what;
      for (int i = -2; i <= count + 2; ++i) {
        // The first active number greater than i, found in the sorted plain list. Starting at -2
        // and ending at count + 2 covers arguments outside the list: below 1 the answer is the
        // first active tree, past the end it is 0.
        const auto next = std::upper_bound(numbers.begin(), numbers.end(), i);
        ASSERT_EQ(list.NextActiveAfter(i), next == numbers.end() ? 0 : *next) << what << ", after " << i;
      }
    }
  }
}

// Replace works only on existing numbers; 0 and 6 are refused and the count stays 5. Asking for
// the vector of a missing tree gives an empty one.
TEST(TreeList, ReplaceStoresTheNewTree) {
  TTreeList list = ListOf(kFive);
  ASSERT_TRUE(list.Replace(3, *Tree("((1,2),(3,4))")));
  EXPECT_EQ(list.Vector(3), EncodeText("((1,2),(3,4))"));
  EXPECT_FALSE(list.Replace(0, *Tree("(1,2)")));
  EXPECT_FALSE(list.Replace(6, *Tree("(1,2)")));
  EXPECT_EQ(list.Count(), 5);
  EXPECT_TRUE(list.Vector(6).empty());
}

std::vector<std::string> NamesOf(const TTreeList& list) {
  std::vector<std::string> names;
  for (int i = 1; i <= list.Count(); ++i) names.emplace_back(list.Name(i));
  return names;
}

TEST(TreeList, TreesHaveNoNamesUntilOneIsGiven) {
  TTreeList list = ListOf(kFive);
  EXPECT_FALSE(list.HasNames());
  EXPECT_EQ(NamesOf(list), std::vector<std::string>(5));
  // Giving an empty name counts as giving none, so HasNames stays false.
  list.SetName(2, "");
  EXPECT_FALSE(list.HasNames());
}

// A name the object stream could not load back is not kept: a file's tree named with control
// characters or with more than 255 bytes keeps its place and no name.
TEST(TreeList, OnlyStorableNamesAreKept) {
  TTreeList list = ListOf(kFive);
  list.SetName(1, "on\x1c\x1cx");
  list.SetName(2, std::string(256, 'n'));
  // 255 bytes is the longest name that is kept. The 256-byte one is dropped as a whole and not cut
  // short.
  list.SetName(3, std::string(255, 'n'));
  EXPECT_EQ(list.Name(1), "");
  EXPECT_EQ(list.Name(2), "");
  EXPECT_EQ(list.Name(3), std::string(255, 'n'));
}

// Names stay with their trees whichever way trees are added or replaced, and go with Init.
TEST(TreeList, NamesStayWithTheirTrees) {
  TTreeList list = ListOf(kFive);
  list.SetName(2, "gen.10000");
  list.SetName(5, "STATE_1000");
  // Tree 6 does not exist yet, so naming it must leave nothing behind for the tree added next
  // under that number; its name is expected to be empty below.
  for (int i : {0, 6, -1}) list.SetName(i, "none");
  ASSERT_TRUE(list.Add(*Tree("((1,2),(3,4))")));
  ASSERT_TRUE(list.AddWellFormed(*Tree("((1,3),(2,4))")));
  ASSERT_TRUE(list.AddEncoded(EncodeText("((1,4),(2,3))")));
  const TParentVector vector = EncodeText("(1,(2,(3,4)))");
  ASSERT_TRUE(list.AddTrusted(vector));
  list.SetName(9, "last");
  ASSERT_TRUE(list.Replace(2, *Tree("(1,2,3,4)")));
  list.Deactivate(5);
  EXPECT_EQ(NamesOf(list),
            (std::vector<std::string>{"", "gen.10000", "", "", "STATE_1000", "", "", "", "last"}));
  EXPECT_EQ(list.Name(0), "");
  EXPECT_EQ(list.Name(10), "");
  list.SetName(2, "");
  EXPECT_EQ(list.Name(2), "");
  // Init must drop the names with the trees, otherwise the first tree added afterwards would take
  // over an old name.
  list.Init();
  EXPECT_FALSE(list.HasNames());
  ASSERT_TRUE(list.Add(*Tree("(1,2,3)")));
  EXPECT_EQ(list.Name(1), "");
}

TEST(TreeList, DecodeOfAMissingTreeFails) {
  TTreeList list = ListOf(kFive);
  TTree tree;
  for (int i : {0, 6, -1}) {
    EXPECT_FALSE(list.Decode(i, tree)) << i;
    EXPECT_EQ(tree.Root, nullptr);
  }
  ASSERT_TRUE(list.Decode(4, tree));
  EXPECT_EQ(CanonicalText(tree), "((1,4),2,3)");
}

std::vector<uint8_t> StreamOf(const TTreeList& list) {
  TByteWriter out;
  list.Store(out);
  return out.Data();
}

TEST(TreeList, StreamFormOfOneTree) {
  TTreeList list = ListOf({"(1,2,3)"});
  // The layout in bytes: 0-1 count, 2-3 capacity, 4-5 growth, 6-7 vector length, 8-13 the vector
  // without its closing zero, 14 the duplicates byte, 15-16 active count, 17-18 the bitmap word.
  // The damage tests below rely on these offsets.
  EXPECT_EQ(StreamOf(list),
            (std::vector<uint8_t>{1, 0, 0xE8, 0x03, 100, 0, 6, 0, 3, 1, 4, 4, 4, 219, 1, 1, 0, 0xFF, 0xFF}));
}

TEST(TreeList, StoredCapacityIsTheRoomTheListGrewTo) {
  const struct {
    int count;
    int capacity;
  } cases[] = {{0, 1000}, {1000, 1000}, {1001, 1100}, {1100, 1100}, {16384, 16400}};
  const TParentVector vector = EncodeText("(1,2)");
  for (const auto& c : cases) {
    TTreeList list;
    for (int i = 0; i < c.count; ++i) ASSERT_TRUE(list.AddEncoded(vector));
    const std::vector<uint8_t> bytes = StreamOf(list);
    EXPECT_EQ(bytes[2] | (bytes[3] << 8), c.capacity) << c.count;
  }
}

TEST(TreeList, LoadRestoresWhatStoreWrote) {
  const auto trees = AllTreesOnFiveLeaves();
  TTreeList list;
  for (const auto& tree : trees) ASSERT_TRUE(list.Add(*tree));
  for (int i = 1; i <= list.Count(); i += 3) list.Deactivate(i);
  const std::vector<uint8_t> bytes = StreamOf(list);

  // The receiving list already holds a tree, so the equal counts show that Load replaces its
  // contents and does not append to them.
  TTreeList loaded = ListOf({"(1,2)"});
  TByteReader in(bytes);
  loaded.Load(in);
  ASSERT_TRUE(in.Ok());
  EXPECT_EQ(in.Remaining(), 0u);
  ASSERT_EQ(loaded.Count(), list.Count());
  EXPECT_EQ(loaded.ActiveCount(), list.ActiveCount());
  for (int i = 1; i <= list.Count(); ++i) {
    EXPECT_EQ(loaded.IsActive(i), list.IsActive(i)) << i;
    EXPECT_TRUE(std::ranges::equal(loaded.Vector(i), list.Vector(i))) << i;
  }
  EXPECT_EQ(StreamOf(loaded), bytes);
}

TEST(TreeList, LoadRecountsTheActiveTrees) {
  TTreeList list = ListOf(kFive);
  list.Deactivate(2);
  std::vector<uint8_t> bytes = StreamOf(list);
  // The active count lies; bit 0 and bits beyond tree 5 are set in the one bitmap word.
  const std::size_t activeCount = bytes.size() - 4;
  // The stored count claims 200, and 0xFB leaves just bit 2 clear. Load has to count the bits of
  // trees 1 to 5 itself, which gives 1, 3, 4 and 5; the set bits above them must not appear as
  // active trees either.
  bytes[activeCount] = 200;
  bytes[bytes.size() - 2] = 0xFB;  // bit 0, tree 1, trees 3..5 and the unused bits above
  bytes[bytes.size() - 1] = 0xFF;
  TTreeList loaded;
  TByteReader in(bytes);
  loaded.Load(in);
  ASSERT_TRUE(in.Ok());
  EXPECT_EQ(loaded.ActiveCount(), 4);
  EXPECT_EQ(loaded.NthActive(4), 5);
  EXPECT_EQ(loaded.NextActiveAfter(5), 0);
}

// The list starts with two trees, so zero counts afterwards show that a failed Load leaves neither
// the old trees nor part of the new ones.
void ExpectRefused(const std::vector<uint8_t>& bytes, const std::string& what) {
  TTreeList loaded = ListOf({"(1,2)", "(1,2,3)"});
  TByteReader in(bytes);
  loaded.Load(in);
  EXPECT_FALSE(in.Ok()) << what;
  EXPECT_EQ(loaded.Count(), 0) << what;
  EXPECT_EQ(loaded.ActiveCount(), 0) << what;
}

TEST(TreeList, TruncatedStreamIsRefusedAtEveryLength) {
  TTreeList list = ListOf({"((1,2),(3,4))", "(1,2,3)", "(1,(2,3))"});
  list.Deactivate(2);
  const std::vector<uint8_t> bytes = StreamOf(list);
  // Cuts after each possible number of bytes, from none to all but the last, so the data ends once
  // inside every field.
  for (std::size_t length = 0; length < bytes.size(); ++length) {
    ExpectRefused(std::vector<uint8_t>(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(length)),
                  "cut at " + std::to_string(length));
  }
}

TEST(TreeList, DamagedStreamIsRefused) {
  // One tree (1,2,3): count, capacity, growth, length 6, the vector 3 1 4 4 4 219, duplicates
  // byte, active count, one bitmap word.
  const std::vector<uint8_t> good = StreamOf(ListOf({"(1,2,3)"}));
  {
    TTreeList control;
    TByteReader in(good);
    control.Load(in);
    ASSERT_TRUE(in.Ok()) << "the undamaged stream loads";
  }
  // Each case changes one byte of the valid stream. 0x41 in the high byte makes the count 0x4101 =
  // 16641, above 16384. Length 202 is one more than the longest stored vector, as the closing zero
  // is not written, and length 5 does not fit the six bytes that three leaves and one internal
  // node need.
  const struct {
    std::string what;
    std::size_t offset;
    uint8_t value;
  } cases[] = {
      {"count 16385 and more", 1, 0x41},
      {"vector length 202", 6, 202},
      {"vector length beyond the data", 6, 100},
      {"vector length too short", 6, 5},
      {"leaf count zero", 8, 0},
      {"leaf below a leaf", 10, 2},
      {"internal node below itself", 13, 4},
      {"duplicates byte not 1", 14, 0},
  };
  for (const auto& c : cases) {
    std::vector<uint8_t> bytes = good;
    bytes[c.offset] = c.value;
    ExpectRefused(bytes, c.what);
  }

  // (((1,2),3),4) is stored as 4 3 5 5 6 7 6 7 219; with node 6 below node 5 instead of the root
  // 7, nodes 5 and 6 form a cycle that never reaches the root.
  std::vector<uint8_t> cycle = StreamOf(ListOf({"(((1,2),3),4)"}));
  // The vector starts at byte 8, so the parent of node k is at byte 9 + k, which is 15 for node 6.
  ASSERT_EQ(cycle[15], 7);
  cycle[15] = 5;
  ExpectRefused(cycle, "a vector with a cycle");
}

// ---- TTreeList: stored forms ----

// Leaves wrapped in one-child nodes, at random and within the 199 nodes a tree may have.
std::string WithChains(const std::string& text, std::mt19937& rng) {
  // Each opening bracket is one internal node, so brackets, commas and one more add up to all the
  // nodes of the text.
  int nodes = static_cast<int>(std::count(text.begin(), text.end(), '('));
  for (char c : text) nodes += c == ',' ? 1 : 0;
  ++nodes;  // the leaves are the commas plus one
  std::string out;
  for (std::size_t i = 0; i < text.size();) {
    if (std::isdigit(static_cast<unsigned char>(text[i])) == 0) {
      out += text[i++];
      continue;
    }
    std::size_t end = i;
    while (end < text.size() && std::isdigit(static_cast<unsigned char>(text[end])) != 0) ++end;
    // Three leaves in four stay bare and the others get 0 to 3 wrappers. The min cuts this to the
    // room left under kMaxNodes, and adding the wrappers to nodes keeps the limit right for the
    // leaves that follow.
    const int wraps = std::min<int>(static_cast<int>(rng() % 4 == 0 ? rng() % 4 : 0), kMaxNodes - nodes);
    nodes += wraps;
    out += std::string(static_cast<std::size_t>(wraps), '(') + text.substr(i, end - i) +
           std::string(static_cast<std::size_t>(wraps), ')');
    i = end;
  }
  return out;
}

// A random rooted binary tree from the generators' work tree: leaf k joins above a node drawn
// among those already placed.
TParentVector RandomGeneratedVector(int n, std::mt19937& rng) {
  // Needs n of at least 2, because StartPair puts the first two leaves in place before the loop
  // begins at leaf 3.
  TGeneratedTree work;
  EXPECT_TRUE(work.Init(n));
  work.StartPair(true);
  for (int leaf = 3; leaf <= n; ++leaf) {
    // Placed so far: leaves 1..leaf-1 and internal nodes n+1..n+leaf-2.
    const auto pick = static_cast<int>(rng() % static_cast<unsigned>(2 * leaf - 3));
    // There are (leaf - 1) + (leaf - 2) = 2 * leaf - 3 placed nodes. With n = 10 and leaf = 4,
    // picks 0 to 2 are leaves 1 to 3, and picks 3 and 4 are nodes 11 and 12.
    work.Insert(leaf, work.Node(pick < leaf - 1 ? pick + 1 : n + 1 + pick - (leaf - 1)));
  }
  return work.Encode();
}

// The same tree with its internal nodes renumbered by `order` (a shuffle of n+1..n+m): still
// valid, but no longer numbered by the walks from the leaves.
TParentVector Renumbered(const TParentVector& vector, std::mt19937& rng) {
  const int n = vector[0];
  const int m = vector[1];
  std::vector<int> order(static_cast<std::size_t>(m));
  for (int j = 0; j < m; ++j) order[static_cast<std::size_t>(j)] = n + 1 + j;
  std::shuffle(order.begin(), order.end(), rng);
  // The root mark is no node number and passes through unchanged; other parents are internal, so p
  // - n - 1 is a valid index into order.
  auto renumber = [&](int p) { return p == kRootMark ? p : order[static_cast<std::size_t>(p - n - 1)]; };
  TParentVector out(vector.size(), 0);
  out[0] = vector[0];
  out[1] = vector[1];
  for (int k = 1; k <= n + m; ++k) {
    // Both the place of an entry and the parent it holds must be translated. Swapping 4 and 5 in 3
    // 2 4 5 5 219 4 0 gives 3 2 5 4 4 5 219 0: the root mark moves from node 4's place to node
    // 5's.
    const int at = k <= n ? k : renumber(k);
    out[static_cast<std::size_t>(at) + 1] =
        static_cast<uint8_t>(renumber(vector[static_cast<std::size_t>(k) + 1]));
  }
  return out;
}

// The vector as the list gives it back, by each way there is of reading it.
void ExpectHolds(const TTreeList& list, int i, const TParentVector& expected) {
  SCOPED_TRACE("tree " + std::to_string(i));
  EXPECT_EQ(list.Vector(i), expected);
  TVectorBuffer buffer;
  // Filling the buffer with a pattern first means that bytes the list fails to write do not pass
  // for zeros. The view must begin at the buffer, so it lasts no longer than the buffer does.
  buffer.fill(0xAA);
  const std::span<const uint8_t> view = list.Vector(i, buffer);
  EXPECT_TRUE(std::ranges::equal(view, expected));
  EXPECT_EQ(view.data(), buffer.data());
  TTree fromList;
  TTree fromVector;
  ASSERT_TRUE(list.Decode(i, fromList));
  ASSERT_TRUE(DecodeTree(expected, fromVector));
  EXPECT_EQ(CheckTree(fromList), "");
  // Plain text is compared, not canonical text, so decoding from the list must also give the same
  // order of children as decoding the vector.
  EXPECT_EQ(TreeText(fromList), TreeText(fromVector));
}

// Leaf 1 sits deepest, so its walk alone numbers all n - 1 internal nodes.
std::string Caterpillar(int n) {
  std::string text = "1";
  for (int k = 2; k <= n; ++k) text = "(" + text + "," + std::to_string(k) + ")";
  return text;
}

std::string Star(int n) {
  std::string text = "(1";
  for (int k = 2; k <= n; ++k) text += JoinText(",", std::to_string(k));
  return text + ")";
}

TEST(TreeList, EveryKindOfTreeComesBackExactly) {
  std::vector<std::string> texts = {"1",
                                    "(1)",
                                    "((1))",
                                    "(1,2)",
                                    "((1,2))",
                                    "(2,1)",
                                    "(1,(2,3))",
                                    "((2,3),1)",
                                    "(((1,2),3),4)",
                                    "((1,2),(3,4))",
                                    "((((1,2)),3))",
                                    Caterpillar(100),
                                    Star(100),
                                    Star(2),
                                    RandomTreeText(100, 7, 2)};
  // The caterpillar with its leaves in the reverse order: every walk but the first numbers one node.
  std::string reversed = "100";
  for (int k = 99; k >= 1; --k) reversed = "(" + reversed + "," + std::to_string(k) + ")";
  texts.push_back(reversed);
  // 196 one-child nodes above leaf 1: 199 nodes, the longest walk there is.
  std::string chain = "1";
  for (int k = 0; k < 196; ++k) chain = "(" + chain + ")";
  texts.push_back("(" + chain + ",2)");
  // Removes the outer brackets of the chain and puts them back, so this is the previous tree with
  // leaf 2 written first.
  texts.push_back("(2,(" + chain.substr(1, chain.size() - 2) + "))");
  // One-child nodes above the last leaf, and between polytomies.
  std::string tail = "3";
  for (int k = 0; k < 100; ++k) tail = "(" + tail + ")";
  texts.push_back("((1,2)," + tail + ")");
  texts.push_back("((((1,2,3)),(4,5,6,(7)),8))");

  TTreeList list;
  std::vector<TParentVector> expected;
  for (const std::string& text : texts) {
    const TParentVector vector = EncodeText(text);
    ASSERT_TRUE(list.AddEncoded(vector)) << text;
    expected.push_back(vector);
  }
  for (const auto& tree : AllTreesOnFiveLeaves()) {
    ASSERT_TRUE(list.Add(*tree));
    expected.push_back(EncodeTree(*tree));
  }
  // Valid vectors that the walks do not number; in the last, the walk from leaf 2 stops at a
  // node that no walk has numbered yet.
  for (const TParentVector& vector :
       {TParentVector{4, 3, 6, 6, 7, 7, 219, 5, 5, 0}, TParentVector{2, 2, 4, 4, 219, 3, 0},
        TParentVector{3, 2, 5, 5, 4, 219, 4, 0}, TParentVector{3, 3, 4, 6, 5, 219, 6, 4, 0}}) {
    // The list must return these bytes and not a renumbered equivalent. Rebuilt from its tree, 2 2
    // 4 4 219 3 0 would come back as 2 2 3 3 4 219 0.
    ASSERT_TRUE(IsValidParentVector(vector));
    ASSERT_TRUE(list.AddEncoded(vector));
    expected.push_back(vector);
  }
  ASSERT_EQ(list.Count(), static_cast<int>(expected.size()));
  for (int i = 1; i <= list.Count(); ++i) ExpectHolds(list, i, expected[static_cast<std::size_t>(i - 1)]);
}

// Mixes trees from all four ways of adding in one list, then reads them in shuffled order, so that
// getting one tree right cannot depend on having just read the one before it.
TEST(TreeList, ManyRandomTreesComeBackExactlyInAnyOrder) {
  std::mt19937 rng(20261222);
  TTreeList list;
  std::vector<TParentVector> expected;
  for (int t = 0; t < 6000; ++t) {
    const int n = 1 + static_cast<int>(rng() % 100);
    const int kind = t % 5;
    // Kinds 0 and 4 need two leaves or more; a single leaf falls through to the last branch and is
    // added there as plain text.
    if (kind == 0 && n >= 2) {
      const TParentVector vector = RandomGeneratedVector(n, rng);
      ASSERT_TRUE(list.AddTrusted(vector));
      expected.push_back(vector);
    } else if (kind == 4 && n >= 2) {
      const TParentVector vector = Renumbered(EncodeText(RandomTreeText(n, rng(), 4)), rng);
      ASSERT_TRUE(list.AddEncoded(vector));
      expected.push_back(vector);
    } else {
      // Binary or with polytomies; with one-child nodes through Add, which checks, and without
      // them through AddWellFormed, which trusts.
      const std::string plain = RandomTreeText(n, rng(), kind == 1 ? 2 : 5);
      const std::string text = kind == 3 ? WithChains(plain, rng) : plain;
      auto tree = Tree(text);
      ASSERT_NE(tree, nullptr) << text;
      if (kind == 3) {
        ASSERT_TRUE(list.Add(*tree)) << text;
      } else {
        tree->ClearInternalIds();  // as a reader hands its trees over
        ASSERT_TRUE(list.AddWellFormed(*tree)) << text;
      }
      expected.push_back(EncodeTree(*tree));
    }
  }
  ASSERT_EQ(list.Count(), 6000);
  EXPECT_EQ(list.ActiveCount(), 6000);
  std::vector<int> order(6000);
  for (int i = 0; i < 6000; ++i) order[static_cast<std::size_t>(i)] = i + 1;
  std::shuffle(order.begin(), order.end(), rng);
  for (int i : order) {
    ASSERT_EQ(list.Vector(i), expected[static_cast<std::size_t>(i - 1)]) << "tree " << i;
  }
  // Every vector was compared above. The buffer and decoding reads are checked on a sample of
  // trees 1, 98, 195 and so on.
  for (int i = 1; i <= 6000; i += 97) ExpectHolds(list, i, expected[static_cast<std::size_t>(i - 1)]);
}

TEST(TreeList, ReplacingTreesOverAndOverKeepsEveryTree) {
  std::mt19937 rng(7);
  TTreeList list;
  std::vector<TParentVector> expected;
  for (int t = 0; t < 400; ++t) {
    const TParentVector vector = EncodeText(RandomTreeText(1 + static_cast<int>(rng() % 100), rng(), 3));
    ASSERT_TRUE(list.AddEncoded(vector));
    expected.push_back(vector);
  }
  for (int i = 1; i <= 400; i += 3) list.Deactivate(i);
  const int active = list.ActiveCount();
  // Enough replacements, larger and smaller by turns, for the space of replaced trees to be
  // reclaimed several times over.
  for (int r = 0; r < 6000; ++r) {
    const int i = 1 + static_cast<int>(rng() % 400);
    // Even rounds store a tree of 90 to 100 leaves and odd rounds one of 1 to 10, so the space a
    // tree needs keeps changing.
    const int n = r % 2 == 0 ? 90 + static_cast<int>(rng() % 11) : 1 + static_cast<int>(rng() % 10);
    std::string text = RandomTreeText(n, rng(), r % 3 == 0 ? 2 : 4);
    if (r % 7 == 0) text = WithChains(text, rng);
    auto tree = Tree(text);
    ASSERT_NE(tree, nullptr);
    ASSERT_TRUE(list.Replace(i, *tree));
    expected[static_cast<std::size_t>(i - 1)] = EncodeTree(*tree);
    // A replacement that damages another tree would not show in the replaced one, so the whole
    // list is compared every 500 rounds.
    if (r % 500 == 0) {
      for (int j = 1; j <= 400; ++j)
        ASSERT_EQ(list.Vector(j), expected[static_cast<std::size_t>(j - 1)]) << r;
    }
  }
  for (int j = 1; j <= 400; ++j) ExpectHolds(list, j, expected[static_cast<std::size_t>(j - 1)]);
  EXPECT_EQ(list.Count(), 400);
  EXPECT_EQ(list.ActiveCount(), active);
  // Trees 1, 4, 7 and so on were switched off at the start, and replacing a tree must leave its
  // active bit as it was.
  for (int i = 1; i <= 400; ++i) EXPECT_EQ(list.IsActive(i), i % 3 != 1) << i;
  // Trees added after the replacements go where they should too.
  const TParentVector last = EncodeText(Caterpillar(100));
  ASSERT_TRUE(list.AddEncoded(last));
  ExpectHolds(list, 401, last);
  // Reads the former last tree again, to show that adding one behind it did not overwrite its end.
  ExpectHolds(list, 400, expected.back());
}

// The stream written by hand from the plain vectors, as the list must write it.
std::vector<uint8_t> StreamOfVectors(const std::vector<TParentVector>& vectors, const TTreeList& bits) {
  TByteWriter out;
  const int count = static_cast<int>(vectors.size());
  out.U16(static_cast<uint16_t>(count));
  // Rounds the trees beyond 1000 up to whole hundreds in integer arithmetic: 1204 gives 1000 +
  // (204 + 99) / 100 * 100 = 1300.
  out.U16(static_cast<uint16_t>(count <= 1000 ? 1000 : 1000 + (count - 1000 + 99) / 100 * 100));
  out.U16(100);
  for (const TParentVector& vector : vectors) {
    // The closing zero is left out of both the length and the bytes, so a reader has to put it
    // back.
    out.U16(static_cast<uint16_t>(vector.size() - 1));
    out.Bytes(std::span(vector).first(vector.size() - 1));
  }
  out.U8(1);
  out.U16(static_cast<uint16_t>(bits.ActiveCount()));
  // Bit 0 of the first word belongs to no tree, so count / 16 + 1 words are needed: 15 trees fit
  // in one word, 16 need a second.
  for (int w = 0; w <= count / 16; ++w) {
    uint16_t word = 0;
    for (int b = 0; b < 16; ++b) {
      const int i = w * 16 + b;
      // Bits of numbers without a tree are as a new list has them, set.
      if (i < 1 || i > count ? true : bits.IsActive(i)) word = static_cast<uint16_t>(word | (1u << b));
    }
    out.U16(word);
  }
  return out.Data();
}

TEST(TreeList, StreamHoldsThePlainVectorsWhateverTheStoredForm) {
  std::mt19937 rng(11);
  TTreeList list;
  std::vector<TParentVector> vectors;
  // Keeps the list and the plain copy in step. A failed ASSERT leaves just this lambda, before the
  // copy is extended.
  auto add = [&](const TParentVector& vector) {
    ASSERT_TRUE(list.AddEncoded(vector));
    vectors.push_back(vector);
  };
  add(EncodeText("1"));
  add(EncodeText(Caterpillar(100)));
  add(EncodeText(Star(100)));
  add(TParentVector{4, 3, 6, 6, 7, 7, 219, 5, 5, 0});
  for (int t = 0; t < 1200; ++t) {
    const TParentVector vector =
        EncodeText(RandomTreeText(1 + static_cast<int>(rng() % 100), rng(), 2 + t % 4));
    add(t % 10 == 0 ? Renumbered(vector, rng) : vector);
  }
  for (int i = 5; i <= list.Count(); i += 7) list.Deactivate(i);
  auto tree = Tree("((1,2),(3,(4,5)))");
  // Replaces the 100-leaf caterpillar by a five-leaf tree, so the stream must carry the new,
  // shorter vector in place 2 whatever space the old one took.
  ASSERT_TRUE(list.Replace(2, *tree));
  vectors[1] = EncodeTree(*tree);

  TByteWriter out;
  list.Store(out);
  EXPECT_EQ(out.Data(), StreamOfVectors(vectors, list));

  TTreeList loaded;
  TByteReader in(out.Data());
  loaded.Load(in);
  ASSERT_TRUE(in.Ok());
  ASSERT_EQ(loaded.Count(), list.Count());
  EXPECT_EQ(loaded.ActiveCount(), list.ActiveCount());
  for (int i = 1; i <= loaded.Count(); ++i) {
    ASSERT_EQ(loaded.Vector(i), vectors[static_cast<std::size_t>(i - 1)]) << i;
  }
  // Storing the loaded list again must give identical bytes, which includes the capacity of 1300
  // for its 1204 trees.
  TByteWriter again;
  loaded.Store(again);
  EXPECT_EQ(again.Data(), out.Data());
}

TEST(TreeList, TrustedVectorLongerThanAnyTreeIsRefused) {
  TTreeList list;
  // One byte more than the longest vector. AddTrusted still checks the length, and refusing for
  // that reason leaves Error at 0.
  const TParentVector tooLong(kMaxParentVector + 1, 1);
  EXPECT_FALSE(list.AddTrusted(tooLong));
  EXPECT_EQ(list.Count(), 0);
  EXPECT_EQ(list.ActiveCount(), 0);
  EXPECT_EQ(list.Error(), 0);
  // What a checked reader hands over is kept as it is.
  const TParentVector longest = EncodeText(Caterpillar(100));
  ASSERT_EQ(longest.size(), static_cast<std::size_t>(kMaxParentVector));
  EXPECT_TRUE(list.AddTrusted(longest));
  EXPECT_EQ(list.Vector(1), longest);
}

// ---- TTopologySet ----

TEST(TopologySet, KeepsDistinctTreesInByteOrder) {
  TTopologySet set;
  set.Init(3);
  // Add returns a pointer to the stored vector, or null both for a duplicate and for a full set;
  // Count does not change in either case. The pointer must stay valid while other trees are added,
  // which the check on first below confirms.
  const TParentVector* first = set.Add(*Tree("((1,2),(3,4))"));
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(*first, EncodeText("((1,2),(3,4))"));
  EXPECT_EQ(set.Add(*Tree("((4,3),(2,1))")), nullptr) << "the same rooted tree";
  ASSERT_NE(set.Add(*Tree("(1,2,3,4)")), nullptr);
  ASSERT_NE(set.Add(*Tree("(((1,2),3),4)")), nullptr);
  EXPECT_EQ(set.Count(), 3);
  EXPECT_EQ(set.Add(*Tree("((1,3),(2,4))")), nullptr) << "the set is full";
  EXPECT_EQ(set.Count(), 3);
  EXPECT_EQ(*first, EncodeText("((1,2),(3,4))")) << "stored vectors stay where they are";
  // Items are numbered from 1 in byte order and not in order of arrival. The star begins 4 1 and
  // comes first, then the caterpillar with 4 3 5 5 6, then the balanced tree with 4 3 5 5 7.
  for (int i = 1; i < set.Count(); ++i) EXPECT_LT(set.Item(i), set.Item(i + 1));

  TTree tree;
  ASSERT_TRUE(TTopologySet::Decode(set.Item(1), tree));
  EXPECT_EQ(EncodeTree(tree), set.Item(1));

  set.FreeAll();
  EXPECT_EQ(set.Count(), 0);
  // The tree refused earlier now fits without another Init, so FreeAll drops the vectors but
  // leaves the set usable.
  EXPECT_NE(set.Add(*Tree("((1,3),(2,4))")), nullptr);
}

TEST(TopologySet, RecognisesEveryTreeOnFiveLeavesOnce) {
  const auto trees = AllTreesOnFiveLeaves();
  TTopologySet set;
  // The limit is well above 236, so a null in the second loop means a recognised duplicate and not
  // a full set.
  set.Init(1000);
  for (const auto& tree : trees) EXPECT_NE(set.Add(*tree), nullptr) << TreeText(*tree);
  EXPECT_EQ(set.Count(), 236);
  for (const auto& tree : trees) {
    auto mirror = MakeTree(Reversed(tree->Root));
    EXPECT_EQ(set.Add(*mirror), nullptr) << TreeText(*mirror);
  }
  EXPECT_EQ(set.Count(), 236);
  for (int i = 1; i < set.Count(); ++i) EXPECT_LT(set.Item(i), set.Item(i + 1));
}

TEST(TopologySet, ZeroLimitHoldsNothing) {
  TTopologySet set;
  set.Init(0);
  EXPECT_EQ(set.Add(*Tree("(1,2)")), nullptr);
  // A negative limit behaves like zero: the set accepts nothing and its count stays 0.
  set.Init(-5);
  EXPECT_EQ(set.Add(*Tree("(1,2)")), nullptr);
  EXPECT_EQ(set.Count(), 0);
}

}  // namespace
