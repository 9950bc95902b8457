/*
 * Checks PartitionDistance against a slow count made straight from the definition. Each tree is
 * reduced to a set of keys, one per cluster or split, and the keys found in just one of two sets
 * are counted. Random pairs go through both ways of counting, small pairs have their distance
 * written out, and a damaged tree must give -1.
 */
#include "compare/partition.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>
#include <vector>

#include "core/tree.h"
#include "tests/core/tree_builder.h"

namespace {

using tree_test::BuildTree;
using tree_test::RandomTreeText;

using TBitsKey = std::pair<uint64_t, uint64_t>;

// Rooted: the clusters of 2..n−1 leaves. Unrooted: the splits with two or more leaves on each
// side, each written as its side without leaf 1.
std::set<TBitsKey> Parts(const TTree& tree, int n, bool rooted) {
  std::set<TBitsKey> parts;
  const TLeafBits all = LeafRange(n);
  for (const TNode* v : Preorder(static_cast<const TNode*>(tree.Root))) {
    if (v == tree.Root || !v->IsInternal()) continue;
    TLeafBits side = v->Cluster.Members;
    // A split can be met from either side. Unrooted ((1,2),(3,4)) yields {1,2}, turned into {3,4},
    // and then {3,4} itself, so the set keeps one key for the two nodes.
    if (!rooted && side.Contains(1)) side = all - side;
    const int size = side.Count();
    if (size < 2 || size > (rooted ? n - 1 : n - 2)) continue;
    parts.insert({side.W[0], side.W[1]});
  }
  return parts;
}

int SymmetricDifference(const std::set<TBitsKey>& a, const std::set<TBitsKey>& b) {
  int d = 0;
  for (const TBitsKey& k : a) d += b.count(k) == 0 ? 1 : 0;
  for (const TBitsKey& k : b) d += a.count(k) == 0 ? 1 : 0;
  return d;
}

TEST(PartitionDistance, EqualsTheSymmetricDifferenceOfClustersOrSplits) {
  for (int round = 0; round < 400; ++round) {
    const bool rooted = round % 2 == 0;
    const int n = 3 + round % 60;
    const int maxDegree = 2 + round % 4;
    TTree t1;
    TTree t2;
    ASSERT_TRUE(BuildTree(t1, RandomTreeText(n, static_cast<uint32_t>(round), maxDegree), rooted));
    // Every third pair differs only a little: the second tree is the first with two leaves swapped.
    std::string second = RandomTreeText(n, static_cast<uint32_t>(round + 1000), maxDegree);
    // Both texts now come from the same arguments. The swap is made only below ten leaves, where
    // '1' and '2' are whole leaf numbers and not digits of 12 or 21; from ten on the pair stays
    // identical and the expected distance is 0.
    if (round % 3 == 0) {
      second = RandomTreeText(n, static_cast<uint32_t>(round), maxDegree);
      const std::size_t a = second.find('1');
      const std::size_t b = second.find('2');
      if (a != std::string::npos && b != std::string::npos && n < 10) std::swap(second[a], second[b]);
    }
    ASSERT_TRUE(BuildTree(t2, second, rooted));
    const int expected = SymmetricDifference(Parts(t1, n, rooted), Parts(t2, n, rooted));
    EXPECT_EQ(PartitionDistance(t1, t2), expected) << "round " << round << " " << second;
    EXPECT_EQ(t1.HasAll(tfRooted), rooted);
  }
}

TEST(PartitionDistance, OfSmallPairs) {
  struct TCase {
    const char* First;
    const char* Second;
    bool Rooted;
    int Distance;
  };
  // In the first pair {1,2} and {3,4} stand against {1,3} and {2,4}: four clusters when rooted,
  // but one split each, so 2, when unrooted.
  const std::vector<TCase> cases = {
      {"((1,2),(3,4))", "((1,3),(2,4))", true, 4},
      {"((1,2),(3,4))", "((1,3),(2,4))", false, 2},
      {"((1,2),(3,4))", "((1,2),(3,4))", true, 0},
      {"((1,2),(3,4))", "(1,2,3,4)", true, 2},
      // One unrooted tree, rooted in two places.
      {"((1,2),(3,(4,5)))", "(((1,2),3),(4,5))", false, 0},
      {"(1,(2,(3,(4,5))))", "((1,2),(3,(4,5)))", false, 0},
      {"(1,(2,(3,(4,5))))", "((1,2),(3,(4,5)))", true, 2},
      {"(1,2)", "(2,1)", true, 0},
  };
  for (const TCase& c : cases) {
    TTree t1;
    TTree t2;
    ASSERT_TRUE(BuildTree(t1, c.First, c.Rooted));
    ASSERT_TRUE(BuildTree(t2, c.Second, c.Rooted));
    EXPECT_EQ(PartitionDistance(t1, t2), c.Distance) << c.First << " " << c.Second << " " << c.Rooted;
  }
}

TEST(PartitionDistance, RefusesAFirstTreeWithABadLeafIndex) {
  TTree t1;
  TTree t2;
  ASSERT_TRUE(BuildTree(t1, "((1,2),3)"));
  ASSERT_TRUE(BuildTree(t2, "((1,2),3)"));
  // Both trees come from one description, so without this change the distance would be 0. The -1
  // cannot be mistaken for a count.
  t1.Nodes[2]->Index = 1;
  EXPECT_EQ(PartitionDistance(t1, t2), -1);
}

}  // namespace
