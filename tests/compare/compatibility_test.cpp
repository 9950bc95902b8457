#include "compare/compatibility.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "core/cluster_table.h"
#include "core/leaf_set.h"
#include "output/text_sink.h"

namespace {

void AddAll(TClusterTable& table, const std::vector<TLeafSet>& clusters) {
  for (const TLeafSet& c : clusters) ASSERT_EQ(table.Add(c), 0);
}

// The clusters of `table` in slot order, the numbering of the matrix.
std::vector<TLeafSet> Numbered(const TClusterTable& table) {
  std::vector<TLeafSet> out;
  for (int i = 0; i < table.SlotCount(); ++i) {
    if (!table.SlotIsEmpty(i)) out.push_back(table.ClusterOf(i));
  }
  return out;
}

// A reproducible stream of clusters over leaves 1..n.
std::vector<TLeafSet> RandomClusters(int n, int count, uint32_t seed) {
  uint32_t state = seed * 2654435761u + 7;
  std::vector<TLeafSet> out;
  for (int k = 0; k < count; ++k) {
    TLeafSet s;
    for (int leaf = 1; leaf <= n; ++leaf) {
      state = state * 1103515245u + 12345u;
      if ((state >> 16) % 3 == 0) s.Include(leaf);
    }
    if (s.Count() >= 2 && s.Count() < n) out.push_back(s);
  }
  return out;
}

// Every maximal set of mutually compatible clusters (vertex masks), by trying all subsets.
std::set<std::vector<int>> BruteMaximalCliques(const TCompatibilityMatrix& m) {
  const int n = m.ClusterCount;
  std::set<std::vector<int>> cliques;
  for (uint32_t mask = 0; mask < (1u << n); ++mask) {
    auto in = [&](int v) { return ((mask >> (v - 1)) & 1u) != 0; };
    bool clique = true;
    for (int a = 1; a <= n && clique; ++a)
      for (int b = a + 1; b <= n && clique; ++b)
        if (in(a) && in(b) && !m.Compatible(a, b)) clique = false;
    if (!clique) continue;
    bool maximal = true;
    for (int v = 1; v <= n && maximal; ++v) {
      if (in(v)) continue;
      bool joins = true;
      for (int a = 1; a <= n && joins; ++a)
        if (in(a) && !m.Compatible(a, v)) joins = false;
      if (joins) maximal = false;
    }
    if (!maximal) continue;
    std::vector<int> members;
    for (int v = 1; v <= n; ++v)
      if (in(v)) members.push_back(v);
    cliques.insert(members);
  }
  return cliques;
}

std::vector<int> Sorted(std::vector<int> v) {
  std::sort(v.begin(), v.end());
  return v;
}

TEST(CompatibilityMatrix, StartsWithTheDiagonalAndUnitWeights) {
  TCompatibilityMatrix m;
  EXPECT_EQ(m.ClusterCount, 0);
  EXPECT_EQ(m.Status, 0);
  for (int i = 1; i <= kMaxMatrixClusters; ++i) {
    EXPECT_TRUE(m.Compatible(i, i));
    EXPECT_FALSE(m.Conflicts(i));
    EXPECT_EQ(m.Weight[static_cast<std::size_t>(i - 1)], 1);
  }
  EXPECT_FALSE(m.Compatible(1, 2));
  EXPECT_FALSE(m.Compatible(0, 0));
  EXPECT_FALSE(m.Compatible(241, 241));
}

TEST(CompatibilityMatrix, HoldsCompatibilityConflictsAndFrequencies) {
  for (uint32_t seed = 1; seed <= 20; ++seed) {
    TClusterTable table;
    const std::vector<TLeafSet> added = RandomClusters(7, 25, seed);
    AddAll(table, added);
    AddAll(table, std::vector<TLeafSet>(added.begin(), added.begin() + 5));
    TCompatibilityMatrix m;
    m.Build(table);
    const std::vector<TLeafSet> clusters = Numbered(table);
    ASSERT_EQ(m.ClusterCount, clusters.size());
    for (int i = 1; i <= m.ClusterCount; ++i) {
      const TLeafSet& a = clusters[static_cast<std::size_t>(i - 1)];
      const int freq = static_cast<int>(std::count(added.begin(), added.end(), a)) +
                       static_cast<int>(std::count(added.begin(), added.begin() + 5, a));
      EXPECT_EQ(m.Weight[static_cast<std::size_t>(i - 1)], freq);
      bool conflict = false;
      for (int j = 1; j <= m.ClusterCount; ++j) {
        const TLeafSet& b = clusters[static_cast<std::size_t>(j - 1)];
        const bool overlap = !(a.Members & b.Members).IsEmpty() && !ContainsSet(a, b) && !ContainsSet(b, a);
        EXPECT_EQ(m.Compatible(i, j), !overlap) << i << " " << j;
        conflict = conflict || overlap;
      }
      EXPECT_EQ(m.Conflicts(i), conflict) << i;
    }
  }
}

// Clusters over 9 leaves, numbered in the table's slot order ({4,5} counted twice):
//   1 {1,2}  2 {2,3}  3 {1,2,3}  4 {1,2,3,4}  5 {4,5}  6 {5,6}  7 {1..6}  8 {7,8}  9 {5..8}
//   10 {1..8}  11 {7,8,9}
// Only 3 and 8 overlap no other cluster.
TEST(CompatibilityMatrix, ReportsTheLowerTriangleRulerAndConflicts) {
  const std::vector<TLeafSet> clusters = {{1, 2},
                                          {2, 3},
                                          {1, 2, 3},
                                          {1, 2, 3, 4},
                                          {4, 5},
                                          {5, 6},
                                          {1, 2, 3, 4, 5, 6},
                                          {7, 8},
                                          {5, 6, 7, 8},
                                          {1, 2, 3, 4, 5, 6, 7, 8},
                                          {7, 8, 9}};
  TClusterTable table;
  AddAll(table, clusters);
  ASSERT_EQ(table.Add({4, 5}), 0);
  const std::vector<TLeafSet> order = Numbered(table);
  ASSERT_EQ(order, clusters);
  TCompatibilityMatrix m;
  m.Build(table);
  EXPECT_EQ(m.Weight[4], 2);
  EXPECT_EQ(m.Weight[0], 1);
  TStringSink sink;
  m.Report(sink);
  EXPECT_EQ(sink.Text(),
            "\nCompatibility matrix\n\n"
            "  2| .\n"
            "  3| 11\n"
            "  4| 111\n"
            "  5| 111.\n"
            "  6| 1111.\n"
            "  7| 111111\n"
            "  8| 1111111\n"
            "  9| 1111.1.1\n"
            " 10| 111111111\n"
            " 11| 11111111.. \n"
            "\n"
            "              1 1\n"
            "     1234567890 1\n"
            "     ---------- -\n"
            "     ..*....*.. .\n\n");
}

TEST(CompatibilityMatrix, AnEmptyTableGivesAnEmptyReport) {
  TClusterTable table;
  TCompatibilityMatrix m;
  m.Build(table);
  TStringSink sink;
  m.Report(sink);
  EXPECT_EQ(sink.Text(), "\nCompatibility matrix\n\n\n     \n     \n\n");
}

TEST(CompatibilityMatrix, MoreThan240ClustersLeaveTheMatrixEmptyWithStatus3) {
  for (int total : {240, 241, 300}) {
    TClusterTable table;
    int added = 0;
    for (int a = 1; a <= 30 && added < total; ++a)
      for (int b = a + 1; b <= 30 && added < total; ++b, ++added) ASSERT_EQ(table.Add({a, b}), 0);
    TCompatibilityMatrix m;
    m.Build(table);
    TStringSink sink;
    m.Report(sink);
    if (total == 240) {
      EXPECT_EQ(m.Status, 0);
      EXPECT_EQ(m.ClusterCount, 240);
      continue;
    }
    EXPECT_EQ(m.Status, TCompatibilityMatrix::msTooManyClusters) << total;
    EXPECT_EQ(m.ClusterCount, 0);
    EXPECT_FALSE(m.Compatible(1, 2));
    EXPECT_EQ(sink.Text(),
              "\nCompatibility matrix\n\nToo many clusters (more than 240) for the compatibility matrix: "
              "semi-strict and Nelson consensus not computed\n\n");
  }
}

// Every maximal clique exactly once, against all subsets.
TEST(CliqueSearch, FindsEveryMaximalCliqueOnce) {
  for (uint32_t seed = 1; seed <= 60; ++seed) {
    TClusterTable table;
    AddAll(table, RandomClusters(6 + seed % 3, 4 + seed % 13, seed));
    TCompatibilityMatrix m;
    m.Build(table);
    std::vector<std::vector<int>> found;
    m.EnumerateCliques([&](const std::vector<int>& c) {
      found.push_back(Sorted(c));
      return true;
    });
    const std::set<std::vector<int>> distinct(found.begin(), found.end());
    EXPECT_EQ(distinct.size(), found.size()) << seed;
    EXPECT_EQ(distinct, BruteMaximalCliques(m)) << seed;
  }
}

// A path 1 - 2 - 3 of compatibilities: the fixed point is 2 (no non-neighbour among the
// candidates), so {1,2} is found and then {2,3}, each grown from 2.
TEST(CliqueSearch, BranchesOnTheElementWithFewestNonNeighbours) {
  TCompatibilityMatrix m;
  m.ClusterCount = 3;
  m.Bits[0][0] |= 2;  // (1,2)
  m.Bits[1][0] |= 1;  // (2,1)
  m.Bits[1][0] |= 4;  // (2,3)
  m.Bits[2][0] |= 2;  // (3,2)
  std::vector<std::vector<int>> found;
  m.EnumerateCliques([&](const std::vector<int>& c) {
    found.push_back(c);
    return true;
  });
  EXPECT_EQ(found, (std::vector<std::vector<int>>{{2, 1}, {2, 3}}));
}

std::vector<std::string> FileLines(std::FILE* file) {
  std::vector<std::string> lines;
  std::string line;
  for (int c = std::fgetc(file); c != EOF; c = std::fgetc(file)) {
    if (c == '\n') {
      lines.push_back(line);
      line.clear();
    } else {
      line += static_cast<char>(c);
    }
  }
  EXPECT_TRUE(line.empty());
  return lines;
}

// The file holds exactly the maximal cliques of the highest score, members in 4 characters.
TEST(CliqueSearch, KeepsTheCliquesOfTheBestScore) {
  for (uint32_t seed = 1; seed <= 60; ++seed) {
    TClusterTable table;
    const std::vector<TLeafSet> clusters = RandomClusters(6 + seed % 3, 4 + seed % 13, seed);
    AddAll(table, clusters);
    for (std::size_t k = 0; k < clusters.size(); k += 1 + seed % 3) ASSERT_EQ(table.Add(clusters[k]), 0);
    TCompatibilityMatrix m;
    m.Build(table);
    const std::set<std::vector<int>> all = BruteMaximalCliques(m);
    int best = 0;
    for (const auto& c : all) best = std::max(best, m.Score(c));
    std::set<std::vector<int>> expected;
    for (const auto& c : all)
      if (m.Score(c) == best) expected.insert(c);

    ASSERT_TRUE(m.FindCliques());
    std::set<std::vector<int>> written;
    for (const std::string& line : FileLines(m.CliqueFile())) {
      ASSERT_EQ(line.size() % 4, 0u) << line;
      std::vector<int> members;
      for (std::size_t p = 0; p < line.size(); p += 4) members.push_back(std::stoi(line.substr(p, 4)));
      EXPECT_EQ(IntText(members.front(), 4), line.substr(0, 4));
      written.insert(Sorted(members));
    }
    m.CloseCliques();
    EXPECT_EQ(written, expected) << seed;
    EXPECT_EQ(m.Status, 0);
  }
}

TEST(ClusterSet, PrintsRunsInBracketNotation) {
  TClusterSet set;
  for (int i : {1, 3, 4, 5, 7, 8, 10, 238, 239, 240}) set.set(static_cast<std::size_t>(i));
  TStringSink sink;
  PrintClusterSet(sink, "   T:", set);
  PrintClusterSet(sink, "     ", TClusterSet());
  EXPECT_EQ(sink.Text(), "   T:[ 1 3..5 7 8 10 238..240 ]\n     [ ]\n");
}

}  // namespace
