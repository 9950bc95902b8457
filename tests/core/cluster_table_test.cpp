/*
 * Tests a hash table that counts how often each cluster of leaves occurs, from its probing and
 * growth to its printed report and the two ways of filling it from trees. Results are compared
 * with plain slot scans, with maps keyed by the members of a cluster, or with a recursive count
 * over small trees. Add returns 0 when a cluster was counted and -1 when there is no room for a
 * new one. A walk starts with FirstCluster and goes on with NextCluster; its position is kept in
 * the table, and growth ends it.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "core/cluster_table.h"
#include "core/tree.h"
#include "core/tree_storage.h"
#include "output/text_sink.h"
#include "tests/core/tree_builder.h"

namespace {

using tree_test::MakeTree;

// A cluster of three leaves below 31 whose hash is `target`, and a second cluster with the same
// key (leaf i and leaf i + 31 add the same power of two), so the two collide.
bool FindCollidingPair(int target, TLeafSet& first, TLeafSet& twin) {
  // Stopping at leaf 30 keeps i + 31 apart from j and k, so the twin also has three leaves. Both
  // outputs stay untouched when no set has the wanted hash.
  for (int i = 1; i <= 30; ++i) {
    for (int j = i + 1; j <= 30; ++j) {
      for (int k = j + 1; k <= 30; ++k) {
        const TLeafSet s({i, j, k});
        if (s.Hash(TClusterTable::kSlots) != target) continue;
        first = s;
        twin = TLeafSet({i + 31, j, k});
        return true;
      }
    }
  }
  return false;
}

// Every cluster of the table by a plain scan of the slots.
std::vector<TLeafSet> SlotScan(const TClusterTable& table) {
  std::vector<TLeafSet> clusters;
  for (int i = 0; i < table.SlotCount(); ++i) {
    if (!table.SlotIsEmpty(i)) clusters.push_back(table.ClusterOf(i));
  }
  return clusters;
}

// The table is not const because a walk moves a position inside it. An empty table ends the loop
// at FirstCluster and gives an empty list.
std::vector<TLeafSet> Iterated(TClusterTable& table) {
  std::vector<TLeafSet> clusters;
  TLeafSet set;
  int freq = 0;
  for (bool more = table.FirstCluster(set, freq); more; more = table.HasMoreClusters() && table.NextCluster(set, freq)) {
    clusters.push_back(set);
  }
  return clusters;
}

TEST(ClusterTable, CountsTheSameClusterInOneRecord) {
  TClusterTable table;
  for (int tree = 0; tree < 3; ++tree) EXPECT_EQ(table.Add({1, 2}), 0);
  EXPECT_EQ(table.ClusterCount(), 1);
  TLeafSet set;
  int freq = 0;
  ASSERT_TRUE(table.FirstCluster(set, freq));
  EXPECT_EQ(set, TLeafSet({1, 2}));
  EXPECT_EQ(freq, 3);
  EXPECT_FALSE(table.HasMoreClusters());
}

TEST(ClusterTable, KeepsAClusterOfHashZeroInSlotZeroAndReturnsItFirst) {
  TLeafSet zero;
  TLeafSet twin;
  ASSERT_TRUE(FindCollidingPair(0, zero, twin));
  TClusterTable table;
  // {40, 41} is added first and yet must not be returned first, since a walk follows the slots and
  // not the order of adding.
  EXPECT_EQ(table.Add({40, 41}), 0);
  EXPECT_EQ(table.Add(zero), 0);
  EXPECT_EQ(table.Add(twin), 0);
  EXPECT_FALSE(table.SlotIsEmpty(0));
  EXPECT_EQ(table.ClusterOf(0), zero);
  EXPECT_EQ(table.ClusterOf(1), twin);  // the next slot of the probe
  EXPECT_EQ(table.FrequencyOf(0), 1);

  TLeafSet set;
  int freq = 0;
  ASSERT_TRUE(table.FirstCluster(set, freq));
  EXPECT_EQ(set, zero);
}

TEST(ClusterTable, ProbesFromTheLastSlotToSlotZero) {
  TLeafSet last;
  TLeafSet twin;
  ASSERT_TRUE(FindCollidingPair(TClusterTable::kSlots - 1, last, twin));
  TClusterTable table;
  EXPECT_EQ(table.Add(last), 0);
  EXPECT_EQ(table.Add(twin), 0);
  // The second Add of twin must take the same path, past the full last slot to slot 0, to find its
  // record; otherwise a third record would appear.
  EXPECT_EQ(table.Add(twin), 0);
  EXPECT_EQ(table.ClusterOf(TClusterTable::kSlots - 1), last);
  EXPECT_EQ(table.ClusterOf(0), twin);
  EXPECT_EQ(table.FrequencyOf(0), 2);
  EXPECT_EQ(table.ClusterCount(), 2);
}

// The space after each number keeps keys apart: {1, 2} gives "1 2 " and {12} gives "12 ".
std::string Key(const TLeafSet& s) {
  std::string key;
  for (int m = s.Members.NextMember(1); m > 0; m = s.Members.NextMember(m + 1)) key += std::to_string(m) + " ";
  return key;
}

// Every cluster sits in its own probe run: the slots from its hash to its slot are all used.
std::string MisplacedCluster(const TClusterTable& table) {
  const int size = table.SlotCount();
  for (int slot = 0; slot < size; ++slot) {
    if (table.SlotIsEmpty(slot)) continue;
    // A search that stops at the first empty slot would miss a cluster lying beyond it, and adding
    // that cluster again would make a second record. The step leads from the last slot back to 0.
    // A completely full table passes whatever its order.
    for (int i = table.HomeSlot(table.ClusterOf(slot)); i != slot; i = i + 1 == size ? 0 : i + 1) {
      if (table.SlotIsEmpty(i)) return Key(table.ClusterOf(slot));
    }
  }
  return "";
}

// The first `count` two-leaf clusters, {1,2}, {1,3}, ..., the k-th added 1 + k mod 3 times.
std::map<std::string, int> FillWithPairs(TClusterTable& table, int count, std::vector<TLeafSet>& added) {
  // The list must be empty on entry, since its size counts the clusters made so far. It stays
  // shorter than count if the pairs run out.
  std::map<std::string, int> expected;
  for (int i = 1; i <= kMaxLeaves && static_cast<int>(added.size()) < count; ++i) {
    for (int j = i + 1; j <= kMaxLeaves && static_cast<int>(added.size()) < count; ++j) {
      added.push_back(TLeafSet({i, j}));
      // The size is read after the push, so {1, 2} is added 1 + 1 = 2 times, {1, 3} 3 times and
      // {1, 4} once.
      const int times = 1 + static_cast<int>(added.size()) % 3;
      for (int t = 0; t < times; ++t) EXPECT_EQ(table.Add(added.back()), 0);
      expected[Key(added.back())] = times;
    }
  }
  return expected;
}

// Two records of one cluster would leave a single entry here, holding the later frequency, so the
// tests compare ClusterCount as well.
std::map<std::string, int> Contents(const TClusterTable& table) {
  std::map<std::string, int> counts;
  for (int i = 0; i < table.SlotCount(); ++i) {
    if (!table.SlotIsEmpty(i)) counts[Key(table.ClusterOf(i))] = table.FrequencyOf(i);
  }
  return counts;
}

TEST(ClusterTable, FillsEverySlotBeforeGrowing) {
  TClusterTable table;
  std::vector<TLeafSet> added;
  const std::map<std::string, int> expected = FillWithPairs(table, TClusterTable::kSlots, added);
  // Filling up does not start growth; that takes a new cluster which finds no free slot.
  EXPECT_EQ(table.ClusterCount(), 1991);
  EXPECT_EQ(table.SlotCount(), 1991);
  EXPECT_EQ(Contents(table), expected);
  EXPECT_EQ(MisplacedCluster(table), "");
}

TEST(ClusterTable, The1992ndClusterGrowsTheTableAndEveryClusterKeepsItsFrequency) {
  TClusterTable table;
  std::vector<TLeafSet> added;
  std::map<std::string, int> expected = FillWithPairs(table, TClusterTable::kSlots, added);
  TLeafSet set;
  int freq = 0;
  // Starts a walk and leaves it unfinished, so that the next Add grows the table in the middle of
  // it.
  ASSERT_TRUE(table.FirstCluster(set, freq));

  EXPECT_EQ(table.Add({1, 2, 3}), 0);
  expected[Key(TLeafSet({1, 2, 3}))] = 1;
  // Four times 1992 is 7968, which 4096 slots do not reach and 8192 do.
  EXPECT_EQ(table.ClusterCount(), 1992);
  EXPECT_EQ(table.SlotCount(), 8192);  // the first power of two of four times the clusters
  EXPECT_EQ(Contents(table), expected);
  EXPECT_EQ(MisplacedCluster(table), "");
  // Growing ended the walk begun before; a new one visits the new slot order.
  EXPECT_TRUE(table.HasMoreClusters());
  EXPECT_EQ(Iterated(table), SlotScan(table));
  EXPECT_EQ(Iterated(table).size(), 1992u);

  // A cluster stored before the growth must be found in its new slot; a miss would raise the count
  // to 1993.
  EXPECT_EQ(table.Add(added.front()), 0);
  EXPECT_EQ(table.ClusterCount(), 1992);
}

TEST(ClusterTable, KeepsGrowingAndCountsAsABruteForceMapDoes) {
  TClusterTable table;
  std::map<std::string, int> expected;
  uint32_t state = 12345;
  for (int k = 0; k < 60000; ++k) {
    // Unsigned arithmetic wraps at 2^32, so the sequence is well defined and the same in each run.
    // Equal picks merge, so a set has one to three of the 40 leaves, which allows at most 9880 +
    // 780 + 40 = 10700 different sets.
    state = state * 1103515245u + 12345u;
    TLeafSet s;
    // Few leaves and a skewed choice of them, so that many clusters repeat.
    for (int m = 0; m < 3; ++m) s.Include(1 + static_cast<int>((state >> (8 + 6 * m)) % 40));
    ASSERT_EQ(table.Add(s), 0);
    ++expected[Key(s)];
  }
  EXPECT_EQ(table.ClusterCount(), static_cast<int>(expected.size()));
  EXPECT_EQ(Contents(table), expected);
  EXPECT_EQ(MisplacedCluster(table), "");
  // A grown table with room to grow further stays at most half full, unlike the first one, which
  // fills all its 1991 slots.
  EXPECT_LE(2 * table.ClusterCount(), table.SlotCount());
  EXPECT_EQ(Iterated(table), SlotScan(table));
  table.Init();
  EXPECT_EQ(table.SlotCount(), 1991);
  EXPECT_EQ(table.ClusterCount(), 0);
}

TEST(ClusterTable, KeepsLeafBitsAboveTheLastLeafApartFromTheFrequencyItStopsAtTheTop) {
  TClusterTable table;
  const TLeafSet high({1, kLeafSetBits - 1});
  // 40000 is above 32767, where the frequency stops while Add still returns 0. A count running
  // into the leaf bits, or the highest leaf bit running into the count, would change one of the
  // values read below.
  for (int k = 0; k < 40000; ++k) ASSERT_EQ(table.Add(high), 0);
  ASSERT_EQ(table.ClusterCount(), 1);
  const int slot = table.HomeSlot(high);
  EXPECT_EQ(table.ClusterOf(slot), high);
  EXPECT_EQ(table.FrequencyOf(slot), 32767);
}

TEST(ClusterTable, ThatCannotGrowRefusesNewClustersButStillCountsKnownOnes) {
  // The argument limits the number of slots, so this table may not grow beyond its first 1991.
  TClusterTable table(TClusterTable::kSlots);
  std::vector<TLeafSet> added;
  FillWithPairs(table, TClusterTable::kSlots, added);
  EXPECT_EQ(table.Add({1, 2, 3}), -1);
  EXPECT_EQ(table.ClusterCount(), 1991);
  EXPECT_EQ(table.SlotCount(), 1991);
  EXPECT_EQ(table.Add(added.back()), 0);

  const std::vector<TLeafSet> visited = Iterated(table);
  EXPECT_EQ(visited, SlotScan(table));
  std::map<std::string, int> seen;
  for (const TLeafSet& s : visited) ++seen[Key(s)];
  EXPECT_EQ(seen.size(), added.size());

  // The root and the leaves are skipped, so {1, 2, 3} is the one cluster this tree brings, and its
  // refusal becomes the result.
  auto tree = MakeTree("((1,2,3),4)");
  ASSERT_NE(tree, nullptr);
  EXPECT_EQ(AddTreeClusters(table, *tree), -1);
}

TEST(ClusterTable, AtItsSizeLimitUsesTheLastFreeSlotsBeforeRefusing) {
  // The limit allows one growth, to the largest power of two up to 5000 (4096).
  TClusterTable table(5000);
  std::vector<TLeafSet> added;
  FillWithPairs(table, 4096, added);
  // The table is now full, far beyond the half at which one without this limit would have grown
  // again. Being unable to grow must not lead to a refusal while slots are free.
  EXPECT_EQ(table.SlotCount(), 4096);
  EXPECT_EQ(table.ClusterCount(), 4096);
  EXPECT_EQ(MisplacedCluster(table), "");
  EXPECT_EQ(table.Add({1, 2, 3}), -1);
  EXPECT_EQ(table.Add(added[7]), 0);
}

TEST(ClusterTable, IteratesInSlotOrder) {
  TClusterTable table;
  TLeafSet set;
  // A start value other than 0 shows that FirstCluster clears freq when the table is empty.
  int freq = 7;
  EXPECT_FALSE(table.FirstCluster(set, freq));
  EXPECT_EQ(freq, 0);
  EXPECT_FALSE(table.HasMoreClusters());

  for (const TLeafSet& s : {TLeafSet({11, 12}), TLeafSet({1}), TLeafSet({1, 2, 3, 4, 5, 6, 7, 8, 9, 10}), TLeafSet({1})}) {
    EXPECT_EQ(table.Add(s), 0);
  }
  const std::vector<TLeafSet> visited = Iterated(table);
  // {1} was added twice, so four calls leave three clusters.
  EXPECT_EQ(visited.size(), 3u);
  EXPECT_EQ(visited, SlotScan(table));
  EXPECT_FALSE(table.NextCluster(set, freq));
}

TEST(ClusterTable, InitFreesEveryRecord) {
  TClusterTable table;
  EXPECT_EQ(table.Add({1, 2}), 0);
  EXPECT_EQ(table.Add({3, 4}), 0);
  table.Init();
  EXPECT_EQ(table.ClusterCount(), 0);
  EXPECT_TRUE(SlotScan(table).empty());
  EXPECT_EQ(table.Add({1, 2}), 0);
  EXPECT_EQ(table.ClusterCount(), 1);
}

TEST(ClusterTableReport, ListsEveryClusterUnderTheRuler) {
  // Slot order: {1} (hash 2), {1..10} (hash 55), {11, 12} (hash 171).
  TClusterTable table;
  // For these leaves, leaf m adds 2^m to the hash, taken modulo the 1991 slots: {1} gives 2,
  // {1..10} gives 2046 - 1991 = 55 and {11, 12} gives 6144 - 3 * 1991 = 171. The rows follow these
  // slots, not the order of adding.
  for (int i = 0; i < 3; ++i) EXPECT_EQ(table.Add({1}), 0);
  EXPECT_EQ(table.Add({11, 12}), 0);
  EXPECT_EQ(table.Add({11, 12}), 0);
  EXPECT_EQ(table.Add({1, 2, 3, 4, 5, 6, 7, 8, 9, 10}), 0);
  TStringSink sink;
  table.Report(sink, 12);
  EXPECT_EQ(sink.Text(),
            "\n"
            "Cluster table\n"
            "\n"
            "             1 11\n"
            "    1234567890 12\n"
            "    ---------- --\n"
            "  1 *......... ..    3\n"
            "  2 ********** ..    1\n"
            "  3 .......... **    2\n"
            "\n");
}

// A grown table's rows, in slot order, as PrintPresence and IntText write them.
TEST(ClusterTableReport, OfAGrownTableListsEveryClusterInSlotOrder) {
  TClusterTable table;
  std::vector<TLeafSet> added;
  FillWithPairs(table, 3000, added);
  ASSERT_TRUE(table.IsGrown());
  TStringSink expected;
  Write(expected, "\n");
  WriteLn(expected, "Cluster table");
  WriteLn(expected, "");
  // The ruler is indented by 4, the three columns of the row number and the space after it, so
  // that its digits stand above the leaves.
  PrintRuler(expected, 4, 10, 100);
  int row = 0;
  for (int i = 0; i < table.SlotCount(); ++i) {
    if (table.SlotIsEmpty(i)) continue;
    TStringSink presence;
    PrintPresence(presence, 100, table.ClusterOf(i));
    WriteLn(expected, IntText(++row, 3), " ", presence.Text(), IntText(table.FrequencyOf(i), 5));
  }
  WriteLn(expected, "");
  TStringSink sink;
  table.Report(sink, 100);
  EXPECT_EQ(row, 3000);
  EXPECT_EQ(sink.Text(), expected.Text());
}

TEST(ClusterTableReport, OfAnEmptyTableHasOnlyTheHeading) {
  TClusterTable table;
  TStringSink sink;
  table.Report(sink, 3);
  EXPECT_EQ(sink.Text(), "\nCluster table\n\n    123\n    ---\n\n");
}

// A rooted tree as nested lists, for the brute-force count.
struct TShape {
  // Leaf is read when Kids is empty; an inner node leaves it at 0.
  int Leaf = 0;
  std::vector<TShape> Kids;
};

// Writes two Kids, so an inner node must have exactly two. Insertions keeps to that.
std::string Text(const TShape& t) {
  if (t.Kids.empty()) return std::to_string(t.Leaf);
  return JoinText("(", Text(t.Kids[0]), ",", Text(t.Kids[1]), ")");
}

// Works from the leaves up: the set of a node is the union of the sets of its Kids. Keys made of
// sorted members keep this count independent of the hashing under test.
TLeafSet Clusters(const TShape& t, bool isRoot, std::map<std::vector<int>, int>& count) {
  if (t.Kids.empty()) return TLeafSet({t.Leaf});
  TLeafSet s;
  for (const TShape& k : t.Kids) AddTo(Clusters(k, false, count), s);
  if (!isRoot) {
    std::vector<int> members;
    for (int m = 1; m <= kMaxLeaves; ++m) {
      if (s.Contains(m)) members.push_back(m);
    }
    ++count[members];
  }
  return s;
}

// Every tree made by hanging leaf `leaf` above some node of t.
std::vector<TShape> Insertions(const TShape& t, int leaf) {
  // There is one result for each node of t, as the leaf goes above t itself or into one of its
  // subtrees. (1,2) has 3 nodes and gives 3 trees; each of those has 5 nodes and gives 5, which
  // makes 15 trees of four leaves.
  std::vector<TShape> out;
  TShape above;
  above.Kids = {t, TShape{leaf, {}}};
  out.push_back(above);
  for (std::size_t c = 0; c < t.Kids.size(); ++c) {
    for (const TShape& v : Insertions(t.Kids[c], leaf)) {
      TShape copy = t;
      copy.Kids[c] = v;
      out.push_back(copy);
    }
  }
  return out;
}

TEST(AddTreeClusters, OverAllRootedTreesOfFourLeavesMatchesABruteForceCount) {
  std::vector<TShape> trees = {TShape{0, {TShape{1, {}}, TShape{2, {}}}}};
  for (int leaf = 3; leaf <= 4; ++leaf) {
    std::vector<TShape> next;
    for (const TShape& t : trees) {
      for (const TShape& v : Insertions(t, leaf)) next.push_back(v);
    }
    trees = next;
  }
  ASSERT_EQ(trees.size(), 15u);

  std::map<std::vector<int>, int> expected;
  TClusterTable table;
  for (const TShape& t : trees) {
    Clusters(t, true, expected);
    auto tree = MakeTree(Text(t));
    ASSERT_NE(tree, nullptr) << Text(t);
    ASSERT_EQ(AddTreeClusters(table, *tree), 0);
  }
  EXPECT_EQ(table.ClusterCount(), static_cast<int>(expected.size()));
  int total = 0;
  for (int i = 0; i < table.SlotCount(); ++i) {
    if (table.SlotIsEmpty(i)) continue;
    std::vector<int> members;
    for (int m = 1; m <= kMaxLeaves; ++m) {
      if (table.ClusterOf(i).Contains(m)) members.push_back(m);
    }
    // For members missing from the map operator[] inserts 0, which differs from the frequency of a
    // stored cluster, so such a cluster fails here.
    EXPECT_EQ(table.FrequencyOf(i), expected[members]);
    total += table.FrequencyOf(i);
  }
  // The 6 pairs and 4 triples of leaves occur 3 times each, which also gives 10 * 3 = 30.
  EXPECT_EQ(total, 30);  // two clusters besides the root in each of the 15 trees
}

TEST(AddTreeClusters, SkipsTheRootAndTheLeaves) {
  auto tree = MakeTree("((1,2),(3,(4,5)))");
  ASSERT_NE(tree, nullptr);
  TClusterTable table;
  ASSERT_EQ(AddTreeClusters(table, *tree), 0);
  // These are {1, 2}, {4, 5} and {3, 4, 5}. The bounds below exclude single leaves and the root
  // with its 5 leaves.
  EXPECT_EQ(SlotScan(table).size(), 3u);
  for (const TLeafSet& s : SlotScan(table)) {
    EXPECT_GE(s.Count(), 2);
    EXPECT_LT(s.Count(), 5);
  }
}

// Trees added from their stored vectors must fill a table exactly as the decoded trees do, slot
// for slot: the slots depend on the order in which a tree's clusters arrive.
TEST(AddVectorClusters, FillsTheTableSlotForSlotAsTheDecodedTreesDo) {
  TClusterTable fromVectors;
  TClusterTable fromTrees;
  TTree decoded;
  int trees = 0;
  for (int maxDegree : {2, 3, 6}) {
    for (uint32_t seed = 1; seed <= 150; ++seed) {
      // 37 and 100 share no factor, so the 150 seeds reach every size from 1 to 100 leaves; seed
      // 100 gives the single leaf.
      const int n = 1 + static_cast<int>(seed * 37 % 100);
      auto tree = MakeTree(tree_test::RandomTreeText(n, seed, maxDegree));
      ASSERT_NE(tree, nullptr);
      const TParentVector vector = EncodeTree(*tree);
      // The second table is filled from the decoded tree, not from the one first built, because
      // children in another order would bring the clusters in another order and so change the
      // slots.
      ASSERT_TRUE(DecodeTree(vector, decoded));
      // Every third tree twice, so that some trees bring only clusters the table knows.
      for (int copy = seed % 3 == 0 ? 0 : 1; copy < 2; ++copy) {
        ASSERT_EQ(AddVectorClusters(fromVectors, vector), 0);
        ASSERT_EQ(AddTreeClusters(fromTrees, decoded), 0);
        ++trees;
      }
    }
  }
  ASSERT_TRUE(fromTrees.IsGrown()) << "too few clusters to test the grown table";
  ASSERT_EQ(fromVectors.SlotCount(), fromTrees.SlotCount());
  for (int i = 0; i < fromTrees.SlotCount(); ++i) {
    ASSERT_EQ(fromVectors.SlotIsEmpty(i), fromTrees.SlotIsEmpty(i)) << "slot " << i;
    if (fromTrees.SlotIsEmpty(i)) continue;
    ASSERT_EQ(fromVectors.ClusterOf(i), fromTrees.ClusterOf(i)) << "slot " << i;
    ASSERT_EQ(fromVectors.FrequencyOf(i), fromTrees.FrequencyOf(i)) << "slot " << i;
  }
  // For each degree 100 seeds are used once and 50 twice, which makes 200 trees, and three degrees
  // make 600.
  EXPECT_EQ(trees, 600);
}

TEST(AddVectorClusters, CountsTheClusterOfAOneChildNodeAndNothingForALeaf) {
  // ((1),2): leaf 1 under node 3, which alone is under the root 4.
  const TParentVector oneChild = {2, 2, 3, 4, 4, kRootMark, 0};
  // The entries 3, 4, 4 and kRootMark are the parents of nodes 1 to 4.
  ASSERT_TRUE(IsValidParentVector(oneChild));
  TClusterTable table;
  ASSERT_EQ(AddVectorClusters(table, oneChild), 0);
  // Node 3 is neither a leaf nor the root, so its cluster counts although it holds a single leaf.
  EXPECT_EQ(SlotScan(table), std::vector<TLeafSet>{TLeafSet({1})});
  const TParentVector leaf = {1, 0, kRootMark, 0};
  ASSERT_EQ(AddVectorClusters(table, leaf), 0);
  // A lone leaf is the root as well and brings no cluster, so the count stays at 1.
  EXPECT_EQ(table.ClusterCount(), 1);
}

}  // namespace
