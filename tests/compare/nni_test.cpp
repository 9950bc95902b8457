#include "compare/nni.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <memory>
#include <queue>
#include <string>
#include <vector>

#include "core/tree.h"
#include "tests/core/tree_builder.h"

namespace {

using tree_test::CheckTree;
using tree_test::MakeTree;
using tree_test::RandomTreeText;
using tree_test::TreeText;

std::unique_ptr<TTree> Tree(const std::string& text, bool rooted = true) {
  auto tree = MakeTree(text, rooted);
  EXPECT_NE(tree, nullptr) << text;
  return tree;
}

struct TAllThree {
  int Dra;
  int Drs;
  int Dus;
};

TAllThree Distances(const TTree& a, const TTree& b) { return {Dra(a, b), Drs(a, b), Dus(a, b)}; }

// Independent reference: the true NNI distance between unrooted binary trees, by breadth-first
// search over NNI moves. A tree is an adjacency list over vertices 0..n-1 (leaf i+1) and the
// internal vertices; two trees are the same topology when their sets of splits agree.
using TAdjacency = std::vector<std::vector<int>>;

TAdjacency Unrooted(const TTree& tree) {
  std::map<const TNode*, int> id;
  int next = tree.LeafCount;
  for (const TNode* v : Preorder(tree.Root)) id[v] = v->IsLeaf() ? v->Index - 1 : next++;
  TAdjacency adj(static_cast<std::size_t>(next));
  auto link = [&](int a, int b) {
    adj[static_cast<std::size_t>(a)].push_back(b);
    adj[static_cast<std::size_t>(b)].push_back(a);
  };
  for (const TNode* v : Preorder(tree.Root)) {
    if (v->Anc != nullptr && v->Anc != tree.Root) link(id[v], id[v->Anc]);
  }
  std::vector<int> top;
  for (const TNode* c : Children(tree.Root)) top.push_back(id[c]);
  if (top.size() == 2) {
    link(top[0], top[1]);
  } else {
    for (int c : top) link(c, id[tree.Root]);
  }
  // A suppressed two-child root leaves an isolated vertex; it is harmless to the search.
  return adj;
}

uint32_t Side(const TAdjacency& adj, int from, int v, int n) {
  uint32_t mask = v < n ? uint32_t{1} << v : 0;
  for (int w : adj[static_cast<std::size_t>(v)]) {
    if (w != from) mask |= Side(adj, v, w, n);
  }
  return mask;
}

std::vector<uint32_t> Splits(const TAdjacency& adj, int n) {
  const uint32_t all = (uint32_t{1} << n) - 1;
  std::vector<uint32_t> splits;
  for (int u = n; u < static_cast<int>(adj.size()); ++u) {
    for (int v : adj[static_cast<std::size_t>(u)]) {
      if (v < n) continue;
      uint32_t s = Side(adj, u, v, n);
      if ((s & 1u) != 0) s = all ^ s;
      splits.push_back(s);
    }
  }
  std::sort(splits.begin(), splits.end());
  splits.erase(std::unique(splits.begin(), splits.end()), splits.end());
  return splits;
}

void Replace(std::vector<int>& list, int from, int to) { *std::find(list.begin(), list.end(), from) = to; }

int TrueNniDistance(const TTree& a, const TTree& b) {
  const int n = a.LeafCount;
  const std::vector<uint32_t> goal = Splits(Unrooted(b), n);
  std::map<std::vector<uint32_t>, int> seen;
  std::queue<TAdjacency> queue;
  TAdjacency start = Unrooted(a);
  seen[Splits(start, n)] = 0;
  queue.push(start);
  while (!queue.empty()) {
    TAdjacency t = queue.front();
    queue.pop();
    const int d = seen[Splits(t, n)];
    if (Splits(t, n) == goal) return d;
    for (int u = n; u < static_cast<int>(t.size()); ++u) {
      for (int v : t[static_cast<std::size_t>(u)]) {
        if (v < n || v < u) continue;
        int a0 = -1;
        for (int w : t[static_cast<std::size_t>(u)]) {
          if (w != v) a0 = w;
        }
        for (int c : t[static_cast<std::size_t>(v)]) {
          if (c == u) continue;
          TAdjacency s = t;
          Replace(s[static_cast<std::size_t>(u)], a0, c);
          Replace(s[static_cast<std::size_t>(v)], c, a0);
          Replace(s[static_cast<std::size_t>(a0)], u, v);
          Replace(s[static_cast<std::size_t>(c)], v, u);
          auto key = Splits(s, n);
          if (seen.emplace(key, d + 1).second) queue.push(s);
        }
      }
    }
  }
  return -1;
}

// Every internal node's children swapped or kept, by the bits of `pattern`.
std::string Rotated(const std::string& text, uint32_t pattern) {
  auto tree = Tree(text);
  for (TNode* v : Preorder(tree->Root)) {
    if (v->IsInternal()) {
      if ((pattern & 1u) != 0) tree->Rotate(v);
      pattern = (pattern >> 1) | (pattern << 31);
    }
  }
  return TreeText(*tree);
}

TEST(NniLabelTable, CombinationIgnoresTheOrderOfTheChildren) {
  for (int a = 0; a <= 12; ++a) {
    for (int b = 0; b <= 12; ++b) {
      EXPECT_EQ(CombineNniLabels(a, b).Cost, CombineNniLabels(b, a).Cost) << a << " " << b;
      EXPECT_EQ(CombineNniLabels(a, b).Label, CombineNniLabels(b, a).Label) << a << " " << b;
      EXPECT_LE(CombineNniLabels(a, b).Label, 12);
    }
  }
}

TEST(NniLabelTable, EntriesAcrossTheTable) {
  struct Case {
    int h, l, cost, label;
  };
  const std::vector<Case> cases{{0, 0, 0, 0},  {1, 0, 0, 3},  {2, 1, 0, 5},   {3, 3, 3, 3},  {4, 1, 0, 7},
                                {5, 0, 0, 6},  {6, 6, 6, 6},  {7, 0, 2, 11},  {7, 6, 7, 12}, {8, 2, 1, 8},
                                {9, 0, 2, 12}, {10, 9, 6, 8}, {11, 10, 6, 6}, {12, 0, 1, 6}, {12, 12, 6, 12}};
  for (const Case& c : cases) {
    EXPECT_EQ(CombineNniLabels(c.l, c.h).Cost, c.cost) << c.h << "/" << c.l;
    EXPECT_EQ(CombineNniLabels(c.l, c.h).Label, c.label) << c.h << "/" << c.l;
  }
  EXPECT_EQ(CombineNniLabels(13, 0).Cost, 0);
  EXPECT_EQ(CombineNniLabels(-1, 0).Label, 0);
}

// Rooted on leaf 1 both become caterpillars: (1,(2,(3,4))) and (1,(3,(2,4))). The first cherry of
// the second tree, (2,4), holds exactly half the leaves, so there are two parts, {2,4} and {1,3}.
// In the first tree their common ancestor is (2,(3,4)): the cherry (3,4) combines labels 0 and 1
// at no cost into label 3; its parent combines 1 and 3 at cost 1. The pieces have 3 leaves.
TEST(NniApproximations, OneInterchangeOnFourLeaves) {
  auto a = Tree("((1,2),(3,4))");
  auto b = Tree("((1,3),(2,4))");
  EXPECT_EQ(NniCost(*a, *b, 1), 1);
  EXPECT_EQ(Dra(*a, *b), 1);
  EXPECT_EQ(Drs(*a, *b), 1);
  EXPECT_EQ(Dus(*a, *b), 1);
  EXPECT_EQ(TrueNniDistance(*a, *b), 1);
}

// (3,(((4,6),(2,1)),5)) and ((5,((4,1),2)),(6,3)) share no split, so they are at least 3
// interchanges apart (and are exactly 3). Rooted on leaf 1:
//   T1 = (1,(2,((4,6),(5,3))))      T2 = (1,(4,(2,(5,(6,3)))))
// T2's first node with 3 leaves is (5,(6,3)): parts {3,5,6} and {1,2,4}. Their ancestor in T1 is
// M = ((4,6),(5,3)), which scores 1 and still holds leaf 4 of part 0. Piece 0 of T1 keeps leaf 4
// beside the placeholder, (1,(2,(4,P))), against (1,(4,(2,P))) of T2: one more. The pieces on
// {3,5,6,P}, ((6,(5,3)),P) and (P,(5,(6,3))), cost the third.
TEST(NniApproximations, PartZeroLeavesBelowTheAncestorStayBesideThePlaceholder) {
  auto a = Tree("(3,(((4,6),(2,1)),5))");
  auto b = Tree("((5,((4,1),2)),(6,3))");
  EXPECT_EQ(NniCost(*a, *b, 1), 3);
  EXPECT_EQ(TrueNniDistance(*a, *b), 3);
}

TEST(NniApproximations, IdenticalTreesAreAtDistanceZero) {
  for (const char* text : {"((1,2),(3,4))", "(1,(2,(3,(4,5))))", "(((1,2),(3,4)),((5,6),(7,8)))",
                           "((((1,2),3),4),(5,(6,(7,(8,9)))))"}) {
    auto a = Tree(text);
    auto b = Tree(text);
    const TAllThree d = Distances(*a, *b);
    EXPECT_EQ(d.Dra, 0) << text;
    EXPECT_EQ(d.Drs, 0) << text;
    EXPECT_EQ(d.Dus, 0) << text;
  }
}

TEST(NniApproximations, FewerThanFourLeavesGiveZero) {
  const std::vector<std::pair<std::string, std::string>> pairs{
      {"1", "1"}, {"(1,2)", "(2,1)"}, {"((1,2),3)", "(1,(2,3))"}, {"((1,3),2)", "(1,2,3)"}};
  for (const auto& [x, y] : pairs) {
    auto a = Tree(x);
    auto b = Tree(y);
    const TAllThree d = Distances(*a, *b);
    EXPECT_EQ(d.Dra, 0) << x << " " << y;
    EXPECT_EQ(d.Drs, 0) << x << " " << y;
    EXPECT_EQ(d.Dus, 0) << x << " " << y;
  }
}

TEST(NniApproximations, TreesThatAreNotBinaryOverTheSameLeavesHaveNoValue) {
  const std::vector<std::pair<std::string, std::string>> pairs{
      {"((1,2),(3,4,5))", "((1,2),(3,(4,5)))"},  // a polytomy
      {"(1,2,(3,4))", "((1,2),(3,4))"},          // a rooted tree with a basal trichotomy
      {"((1,2),(3,4))", "((1,2),(3,(4,5)))"},    // different leaf counts
  };
  for (const auto& [x, y] : pairs) {
    auto a = Tree(x);
    auto b = Tree(y);
    EXPECT_EQ(Dra(*a, *b), kNniUndefined) << x << " " << y;
    EXPECT_EQ(Drs(*b, *a), kNniUndefined) << x << " " << y;
    EXPECT_EQ(Dus(*a, *b), kNniUndefined) << x << " " << y;
  }
  auto a = Tree("((1,2),(3,4))");
  EXPECT_EQ(NniCost(*a, *a, 0), kNniUndefined);
  EXPECT_EQ(NniCost(*a, *a, 5), kNniUndefined);
  TTree empty;
  EXPECT_EQ(Dus(empty, empty), kNniUndefined);
}

// A basal trichotomy is the unrooted form Unroot makes; it is the same tree as a two-child root.
TEST(NniApproximations, UnrootedTrichotomyCountsAsBinary) {
  auto three = Tree("((1,2),(3,4),(5,6))", false);
  auto two = Tree("((1,2),((3,4),(5,6)))", false);
  auto other = Tree("((1,3),((2,4),(5,6)))", false);
  EXPECT_EQ(Dus(*three, *two), 0);
  EXPECT_EQ(Dra(*three, *other), Dra(*two, *other));
  EXPECT_EQ(Dus(*other, *three), Dus(*other, *two));
}

TEST(NniApproximations, CallersTreesAreLeftUnchanged) {
  const std::string x = "(((1,2),(3,4)),((5,6),(7,8)))";
  const std::string y = "(((1,5),(3,7)),((2,6),(4,8)))";
  auto a = Tree(x);
  auto b = Tree(y);
  EXPECT_GT(Dus(*a, *b), 0);
  EXPECT_GT(Dra(*b, *a), 0);
  EXPECT_EQ(TreeText(*a), x);
  EXPECT_EQ(TreeText(*b), y);
  EXPECT_EQ(CheckTree(*a), "");
  EXPECT_EQ(CheckTree(*b), "");
}

struct TPair {
  std::string First;
  std::string Second;
  int Leaves;
};

std::vector<TPair> RandomPairs(int maxLeaves = 12, uint32_t seeds = 25) {
  std::vector<TPair> pairs;
  for (int n = 4; n <= maxLeaves; ++n) {
    for (uint32_t seed = 1; seed <= seeds; ++seed) {
      pairs.push_back({RandomTreeText(n, seed * 97 + static_cast<uint32_t>(n), 2),
                       RandomTreeText(n, seed * 131 + 7 * static_cast<uint32_t>(n), 2), n});
    }
  }
  return pairs;
}

TEST(NniApproximations, ZeroForTheSameTreeRotatedAndRerooted) {
  uint32_t pattern = 0x9e3779b9u;
  for (const TPair& p : RandomPairs()) {
    for (bool rooted : {true, false}) {
      auto a = Tree(p.First, rooted);
      pattern = pattern * 1664525u + 1013904223u;
      auto rotated = Tree(Rotated(p.First, pattern), rooted);
      const TAllThree d = Distances(*a, *rotated);
      EXPECT_EQ(d.Dra, 0) << p.First << " " << TreeText(*rotated);
      EXPECT_EQ(d.Drs, 0) << p.First << " " << TreeText(*rotated);
      EXPECT_EQ(d.Dus, 0) << p.First << " " << TreeText(*rotated);

      auto rerooted = Tree(p.First, rooted);
      rerooted->Reroot(rerooted->NthNode(1 + static_cast<int>(pattern % static_cast<uint32_t>(p.Leaves))));
      ASSERT_EQ(CheckTree(*rerooted), "");
      EXPECT_EQ(Dus(*a, *rerooted), 0) << p.First << " " << TreeText(*rerooted);
      EXPECT_EQ(Dus(*rerooted, *a), 0) << p.First << " " << TreeText(*rerooted);
    }
  }
}

TEST(NniApproximations, VariantsAreOrderedAndTheSymmetricOnesSymmetric) {
  for (const TPair& p : RandomPairs()) {
    for (bool rooted : {true, false}) {
      auto a = Tree(p.First, rooted);
      auto b = Tree(p.Second, rooted);
      const TAllThree ab = Distances(*a, *b);
      const TAllThree ba = Distances(*b, *a);
      EXPECT_LE(ab.Dus, ab.Drs) << p.First << " " << p.Second;
      EXPECT_LE(ab.Drs, ab.Dra) << p.First << " " << p.Second;
      EXPECT_LE(ab.Drs, ba.Dra) << p.First << " " << p.Second;
      EXPECT_EQ(ab.Drs, ba.Drs) << p.First << " " << p.Second;
      EXPECT_EQ(ab.Dus, ba.Dus) << p.First << " " << p.Second;
      EXPECT_GE(ab.Dus, 0);
    }
  }
}

// The caller's rooting plays no part: a tree rerooted beforehand on the leaf the cost roots on
// gives the same cost.
TEST(NniApproximations, CostDoesNotDependOnTheInputRooting) {
  for (const TPair& p : RandomPairs(9, 10)) {
    auto b = Tree(p.Second);
    for (int k = 1; k <= p.Leaves; ++k) {
      auto a = Tree(p.First);
      auto rerooted = Tree(p.First);
      rerooted->Reroot(rerooted->NthNode(k));
      EXPECT_EQ(NniCost(*rerooted, *b, k), NniCost(*a, *b, k)) << p.First << " " << p.Second << " " << k;
      EXPECT_EQ(NniCost(*b, *rerooted, k), NniCost(*b, *a, k)) << p.First << " " << p.Second << " " << k;
    }
  }
}

// The decomposition approximates from above: no variant is below the true distance, and trees of
// different topology are never at distance zero.
TEST(NniApproximations, NeverBelowTheTrueDistance) {
  for (const TPair& p : RandomPairs(7, 150)) {
    auto a = Tree(p.First);
    auto b = Tree(p.Second, false);
    const int truth = TrueNniDistance(*a, *b);
    ASSERT_GE(truth, 0);
    const TAllThree d = Distances(*a, *b);
    EXPECT_GE(d.Dus, truth) << p.First << " " << p.Second;
    EXPECT_GE(d.Drs, truth) << p.First << " " << p.Second;
    EXPECT_GE(d.Dra, truth) << p.First << " " << p.Second;
  }
}

}  // namespace

namespace {

// No cost of any rooting and direction exceeds the bound, on random pairs and on pairs of
// caterpillars, the trees farthest apart by interchanges.
TEST(NniApproximations, NoCostExceedsTheUpperBound) {
  EXPECT_EQ(NniUpperBound(3), 0);
  EXPECT_EQ(NniUpperBound(4), 15);  // 7 * 2 + 1, pieces of 3 leaves
  EXPECT_EQ(NniUpperBound(5), 37);  // 7 * 3 + 1 + the bound of 4 leaves
  std::vector<TPair> pairs = RandomPairs(40, 6);
  // The caterpillar whose leaves hang off in the order `order`: (((a,b),c),...).
  auto caterpillar = [](const std::vector<int>& order) {
    std::string text(order.size() - 1, '(');
    text.append(std::to_string(order[0]));
    for (std::size_t k = 1; k < order.size(); ++k)
      text.append(",").append(std::to_string(order[k])).append(")");
    return text;
  };
  for (int n = 4; n <= 40; n += 3) {
    std::vector<int> order(static_cast<std::size_t>(n));
    for (int k = 0; k < n; ++k) order[static_cast<std::size_t>(k)] = k + 1;
    const std::string forward = caterpillar(order);
    std::reverse(order.begin(), order.end());
    pairs.push_back({forward, caterpillar(order), n});
  }
  int largest = 0;
  for (const TPair& p : pairs) {
    auto a = Tree(p.First, false);
    auto b = Tree(p.Second, false);
    for (int k = 1; k <= p.Leaves; ++k) {
      for (const int cost : {NniCost(*a, *b, k), NniCost(*b, *a, k)}) {
        EXPECT_GE(cost, 0);
        EXPECT_LE(cost, NniUpperBound(p.Leaves)) << p.First << " " << p.Second << " " << k;
        largest = std::max(largest, cost);
      }
    }
  }
  EXPECT_GT(largest, 2 * 40 - 7);  // well above what the tables once allowed for
}

}  // namespace
