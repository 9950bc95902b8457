/*
 * Checks the matrix that records which clusters of a table can stand together in one tree, and the
 * search for maximal cliques in it. Clusters are numbered from 1 in slot order, and matrix rows,
 * clique members and set bits use that numbering. Small matrices are compared with a trial of all
 * subsets, which settles what is found, and larger ones with a plain reference search, which also
 * settles the order. Clusters and matrices come from generators with fixed seeds, so a failing
 * index or seed can be run again.
 */
#include "compare/compatibility.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "core/cluster_table.h"
#include "core/leaf_set.h"
#include "output/text_sink.h"

namespace {

// ASSERT_EQ leaves only this helper when an Add() fails; the calling test continues with the
// clusters added so far.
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
  // Unsigned 32-bit arithmetic wraps by definition, so a seed gives the same clusters on every
  // platform.
  uint32_t state = seed * 2654435761u + 7;
  std::vector<TLeafSet> out;
  for (int k = 0; k < count; ++k) {
    TLeafSet s;
    for (int leaf = 1; leaf <= n; ++leaf) {
      state = state * 1103515245u + 12345u;
      // The low bits of such a generator repeat in short cycles, so the draw uses the bits from 16
      // up. A leaf gets in about one time in three.
      if ((state >> 16) % 3 == 0) s.Include(leaf);
    }
    // Single leaves and the full leaf set overlap no cluster and would add nothing to test. The
    // result can therefore be shorter than count, and it may hold the same cluster more than once.
    if (s.Count() >= 2 && s.Count() < n) out.push_back(s);
  }
  return out;
}

// Every maximal set of mutually compatible clusters (vertex masks), by trying all subsets.
std::set<std::vector<int>> BruteMaximalCliques(const TCompatibilityMatrix& m) {
  const int n = m.ClusterCount;
  std::set<std::vector<int>> cliques;
  // Bit v - 1 stands for cluster v. The work doubles with each cluster, so this is only for small
  // matrices; the tests here draw at most 16 clusters.
  for (uint32_t mask = 0; mask < (1u << n); ++mask) {
    auto in = [&](int v) { return ((mask >> (v - 1)) & 1u) != 0; };
    bool clique = true;
    for (int a = 1; a <= n && clique; ++a)
      for (int b = a + 1; b <= n && clique; ++b)
        if (in(a) && in(b) && !m.Compatible(a, b)) clique = false;
    if (!clique) continue;
    // A clique is maximal when no cluster outside it is compatible with all its members. The empty
    // clique fails this as soon as there is one cluster.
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

// The clique search as first written, without a bound: Bron and Kerbosch's version 2 over lists
// of cluster numbers, every maximal clique in the order found, members in the order added. The
// search of the matrix must give exactly these cliques in this order, less those it may leave out
// for their score.
class TReferenceSearch {
 public:
  explicit TReferenceSearch(const TCompatibilityMatrix& m) : m_(m) {}

  std::vector<std::vector<int>> Run() {
    std::vector<int> all;
    for (int i = 1; i <= m_.ClusterCount; ++i) all.push_back(i);
    // In an empty matrix ce is 0, which leaves the branch count at 0, so no clique is recorded,
    // not even an empty one.
    Extend(all, 0, m_.ClusterCount);
    // Returned by value, so a caller can run the search on a temporary object and keep the list.
    // found_ is not cleared, so a second Run() would add the same cliques again.
    return found_;
  }

 private:
  // old[0..ne) holds clusters that fit all of compsub_ but were branched on before, and
  // old[ne..ce) the candidates still to be tried. A clique is maximal only when both parts are
  // empty. If just the first part is left, the clique can still grow by a cluster already tried,
  // so the branch ends without recording it.
  void Extend(std::vector<int>& old, int ne, int ce) {
    int minnod = ce;
    int nod = 0;
    int fixp = 0;
    int s = 0;
    // Finds the fixed point, the element of either part with the fewest incompatible candidates.
    // Counting stops once it reaches the best count so far, and the loop stops at a count of 0,
    // which cannot be beaten.
    for (int i = 0; i < ce && minnod != 0; ++i) {
      const int p = old[static_cast<std::size_t>(i)];
      int count = 0;
      int pos = 0;
      for (int j = ne; j < ce && count < minnod; ++j) {
        if (!m_.Compatible(p, old[static_cast<std::size_t>(j)])) {
          ++count;
          pos = j;
        }
      }
      if (count < minnod) {
        fixp = p;
        minnod = count;
        // A fixed point that was tried before cannot be selected again, so the first branch takes
        // a candidate incompatible with it, the one at pos. A fixed point among the candidates is
        // selected itself, and nod adds that branch. Since i rises through the tried part first,
        // nod never has to go back to 0.
        if (i < ne) {
          s = pos;
        } else {
          s = i;
          nod = 1;
        }
      }
    }
    std::vector<int> next(static_cast<std::size_t>(ce));
    // A maximal clique here contains the fixed point or something incompatible with it, so these
    // branches are enough: one for each incompatible candidate, and one for the fixed point if it
    // is a candidate.
    for (nod = minnod + nod; nod >= 1; --nod) {
      // Puts the selected cluster on the border between the two parts, so that ++ne below turns it
      // from a candidate into a tried one. These swaps also shape the order in which cliques are
      // found, which the tests compare.
      std::swap(old[static_cast<std::size_t>(s)], old[static_cast<std::size_t>(ne)]);
      const int sel = old[static_cast<std::size_t>(ne)];
      int newne = 0;
      for (int i = 0; i < ne; ++i) {
        if (m_.Compatible(sel, old[static_cast<std::size_t>(i)]))
          next[static_cast<std::size_t>(newne++)] = old[static_cast<std::size_t>(i)];
      }
      int newce = newne;
      // Starts after sel itself, which the diagonal of the matrix would report as compatible with
      // itself and so keep as a candidate.
      for (int i = ne + 1; i < ce; ++i) {
        if (m_.Compatible(sel, old[static_cast<std::size_t>(i)]))
          next[static_cast<std::size_t>(newce++)] = old[static_cast<std::size_t>(i)];
      }
      compsub_.push_back(sel);
      if (newce == 0) {
        found_.push_back(compsub_);
      } else if (newne < newce) {
        std::vector<int> part(next.begin(), next.begin() + newce);
        Extend(part, newne, newce);
      }
      compsub_.pop_back();
      ++ne;
      if (nod > 1) {
        // The next branch needs a candidate incompatible with the fixed point. The scan starts
        // again at the new border because the swaps have moved elements.
        s = ne;
        while (s < ce && m_.Compatible(fixp, old[static_cast<std::size_t>(s)])) ++s;
        if (s == ce) break;
      }
    }
  }

  const TCompatibilityMatrix& m_;
  std::vector<int> compsub_;
  std::vector<std::vector<int>> found_;
};

std::vector<std::vector<int>> Enumerated(const TCompatibilityMatrix& m, int minScore) {
  std::vector<std::vector<int>> found;
  m.EnumerateCliques(minScore, [&](const std::vector<int>& c) {
    found.push_back(c);
    // Answering true tells the search to go on.
    return true;
  });
  return found;
}

// Clusters of bootstrap-like trees: a random rooted binary tree on `leaves` leaves, and `trees`
// copies of it with a few leaves swapped, so that most clusters recur with many frequencies and
// the others are rare; as many replicates as keep the table within the matrix.
void AddBootstrapLike(TClusterTable& table, std::mt19937& rng, int leaves, int trees, int swaps) {
  std::vector<TLeafSet> parts;
  std::vector<TLeafSet> base;
  for (int i = 1; i <= leaves; ++i) parts.push_back(TLeafSet({i}));
  while (parts.size() > 1) {
    const std::size_t a = rng() % parts.size();
    // Draws from one place fewer and steps over a, so b always differs from a: with 5 parts and a
    // = 2, the draws 0 to 3 become 0, 1, 3 and 4.
    std::size_t b = rng() % (parts.size() - 1);
    if (b >= a) ++b;
    AddTo(parts[b], parts[a]);  // parts[a] := the two joined
    // The last join gives the set of all leaves, which conflicts with nothing, so it is left out.
    // A tree on 8 leaves thus gives 6 clusters.
    if (parts.size() > 2) base.push_back(parts[a]);
    // The last part fills the gap at b. This also works when the joined part is the last one,
    // since it is copied to b before the end is removed.
    parts[b] = parts.back();
    parts.pop_back();
  }
  for (int t = 0; t < trees; ++t) {
    std::vector<int> image(static_cast<std::size_t>(leaves) + 1);
    for (int i = 1; i <= leaves; ++i) image[static_cast<std::size_t>(i)] = i;
    for (int k = 0; k < swaps; ++k) {
      // Swaps keep image a permutation, so moved clusters keep their sizes and nesting and each
      // replicate is again the cluster set of a tree. Both draws may hit the same leaf, which
      // changes nothing.
      std::swap(image[1 + rng() % static_cast<unsigned>(leaves)], image[1 + rng() % static_cast<unsigned>(leaves)]);
    }
    std::vector<TLeafSet> replicate;
    for (const TLeafSet& c : base) {
      TLeafSet moved;
      for (int i = 1; i <= leaves; ++i) {
        if (c.Contains(i)) moved.Include(image[static_cast<std::size_t>(i)]);
      }
      replicate.push_back(moved);
    }
    // The replicate is added to a copy first, so the table never holds part of a tree. The first
    // replicate that would exceed the limit ends the filling.
    TClusterTable trial = table;
    for (const TLeafSet& c : replicate) ASSERT_EQ(trial.Add(c), 0);
    if (trial.ClusterCount() > kMaxMatrixClusters) return;
    table = trial;
  }
}

// A matrix with ClusterCount n, each pair compatible with the probability given in percent, and
// weights 1..maxWeight.
TCompatibilityMatrix RandomMatrix(std::mt19937& rng, int n, unsigned percent, unsigned maxWeight) {
  TCompatibilityMatrix m;
  m.ClusterCount = static_cast<uint8_t>(n);
  auto set = [&m](int i, int j) {
    // Clusters count from 1 and bits from 0, so cluster 10 is bit 1 of byte 1.
    m.Bits[static_cast<std::size_t>(i - 1)][static_cast<std::size_t>((j - 1) / 8)] |=
        static_cast<uint8_t>(1u << ((j - 1) % 8));
  };
  for (int i = 1; i <= n; ++i) {
    m.Weight[static_cast<std::size_t>(i - 1)] = static_cast<int16_t>(1 + rng() % maxWeight);
    // Only pairs above the diagonal are drawn, and each is set in both directions because the
    // search relies on a symmetric matrix. The diagonal is already set by the constructor.
    for (int j = i + 1; j <= n; ++j) {
      if (rng() % 100 >= percent) continue;
      set(i, j);
      set(j, i);
    }
  }
  return m;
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
  // Numbers outside 1..240 are answered with false, even where both are equal.
  EXPECT_FALSE(m.Compatible(0, 0));
  EXPECT_FALSE(m.Compatible(241, 241));
}

TEST(CompatibilityMatrix, HoldsCompatibilityConflictsAndFrequencies) {
  for (uint32_t seed = 1; seed <= 20; ++seed) {
    TClusterTable table;
    const std::vector<TLeafSet> added = RandomClusters(7, 25, seed);
    AddAll(table, added);
    // The first five are added a second time so that some frequencies exceed 1. This relies on at
    // least five of the 25 draws having passed the filter in RandomClusters().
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
        // Two clusters conflict when they share a leaf and neither contains the other: {1,2} and
        // {2,3} do, {1,2} and {1,2,3} do not.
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
  // The expected text below depends on the numbering, so the test stops here if the slots come in
  // another order.
  ASSERT_EQ(order, clusters);
  TCompatibilityMatrix m;
  m.Build(table);
  EXPECT_EQ(m.Weight[4], 2);
  EXPECT_EQ(m.Weight[0], 1);
  TStringSink sink;
  m.Report(sink);
  // Row i covers columns 1 to i - 1, with a dot for a conflict: row 9, {5..8}, has dots at 5 for
  // {4,5} and at 7 for {1..6}. Columns are grouped in tens, so row 11 ends in a blank. In the last
  // line a star marks a cluster without conflicts.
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
    // The pairs of 30 leaves give 435 different clusters, enough for the largest total.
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
    // The lowest possible floor keeps the search from leaving out any clique for its score.
    m.EnumerateCliques(std::numeric_limits<int>::min(), [&](const std::vector<int>& c) {
      found.push_back(Sorted(c));
      return true;
    });
    const std::set<std::vector<int>> distinct(found.begin(), found.end());
    // The set alone would hide a clique that was found twice.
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
  m.EnumerateCliques(std::numeric_limits<int>::min(), [&](const std::vector<int>& c) {
    found.push_back(c);
    return true;
  });
  // Cluster 2 has no incompatible candidate, so the top level has a single branch and 2 leads both
  // cliques. Below it 1 and 3 conflict, and each gets a branch of its own.
  EXPECT_EQ(found, (std::vector<std::vector<int>>{{2, 1}, {2, 3}}));
}

// Every cluster set of the cases below: random clusters (mostly overlapping), bootstrap-like
// profiles (mostly compatible, weights spread), and random matrices of any density.
std::vector<TCompatibilityMatrix> SearchCases() {
  std::vector<TCompatibilityMatrix> cases;
  for (uint32_t seed = 1; seed <= 40; ++seed) {
    TClusterTable table;
    const std::vector<TLeafSet> clusters = RandomClusters(6 + seed % 5, 6 + seed % 19, seed);
    AddAll(table, clusters);
    // The step varies the weights: seed 4 adds every cluster again, seed 3 only each fourth one.
    for (std::size_t k = 0; k < clusters.size(); k += 1 + seed % 4) EXPECT_EQ(table.Add(clusters[k]), 0);
    cases.emplace_back();
    cases.back().Build(table);
  }
  // One generator runs through both loops, so a change to the first also changes the matrices
  // drawn in the second.
  std::mt19937 rng(20261225);
  for (int k = 0; k < 60; ++k) {
    TClusterTable table;
    AddBootstrapLike(table, rng, 8 + k % 13, 2 + k % 11, 1 + k % 2);
    cases.emplace_back();
    cases.back().Build(table);
  }
  for (int k = 0; k < 60; ++k) {
    // Densities run from 10 to 85 percent in steps of 15. When k % 5 is 0, all weights are 1.
    cases.push_back(RandomMatrix(rng, 1 + k % 40, 10 + 15 * static_cast<unsigned>(k % 6), 1 + k % 5));
  }
  return cases;
}

// Without a floor the search gives every maximal clique of the full search, in its order and with
// its members in the order added; with a floor, exactly those that reach it.
TEST(CliqueSearch, GivesTheCliquesOfTheFullSearchInItsOrder) {
  int index = 0;
  for (const TCompatibilityMatrix& m : SearchCases()) {
    ++index;
    const std::vector<std::vector<int>> all = TReferenceSearch(m).Run();
    ASSERT_EQ(Enumerated(m, std::numeric_limits<int>::min()), all) << index;
    int best = 0;
    for (const auto& c : all) best = std::max(best, m.Score(c));
    EXPECT_EQ(m.BestScore(), best) << index;
    // No clique reaches best + 1, so the last floor must give an empty list.
    for (int floor : {best, best - 1, best / 2 + 1, best + 1}) {
      std::vector<std::vector<int>> reaching;
      for (const auto& c : all)
        if (m.Score(c) >= floor) reaching.push_back(c);
      EXPECT_EQ(Enumerated(m, floor), reaching) << index << " floor " << floor;
    }
  }
}

// The file holds the lines the full search writes when it keeps the best cliques as it finds them:
// the cliques of the best score in the order found, each member in 4 characters.
TEST(CliqueSearch, WritesTheFileOfTheFullSearch) {
  int index = 0;
  for (TCompatibilityMatrix& m : SearchCases()) {
    ++index;
    std::string expected;
    int best = 0;
    for (const auto& c : TReferenceSearch(m).Run()) {
      const int score = m.Score(c);
      if (score < best) continue;
      // A better clique discards the lines gathered so far, while an equal one adds its line to
      // them.
      if (score > best) {
        best = score;
        expected.clear();
      }
      for (int member : c) expected += IntText(member, 4);
      expected += '\n';
    }
    ASSERT_TRUE(m.FindCliques());
    std::string written;
    // The file has to be read before CloseCliques(). Keeping c as an int lets EOF differ from
    // every character.
    for (int c = std::fgetc(m.CliqueFile()); c != EOF; c = std::fgetc(m.CliqueFile())) written += static_cast<char>(c);
    m.CloseCliques();
    EXPECT_EQ(written, expected) << index;
  }
}

// The search stops at once when the caller answers false.
TEST(CliqueSearch, StopsWhenTheCallerAsks) {
  std::mt19937 rng(7);
  const TCompatibilityMatrix m = RandomMatrix(rng, 30, 60, 1);
  const std::vector<std::vector<int>> all = TReferenceSearch(m).Run();
  // With three cliques or fewer, the search would end by itself and the stop would not be tested.
  ASSERT_GT(all.size(), 3u);
  std::vector<std::vector<int>> found;
  m.EnumerateCliques(0, [&](const std::vector<int>& c) {
    found.push_back(c);
    // The clique is stored before the answer, so the third one still arrives and the false takes
    // effect after it.
    return found.size() < 3;
  });
  EXPECT_EQ(found, std::vector<std::vector<int>>(all.begin(), all.begin() + 3));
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
  // Text left over here would mean that the last line lacks its newline.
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
      // Members are written without separators, so a line can be cut into fields only if its
      // length is a multiple of 4: "   2   1" holds 2 and 1.
      ASSERT_EQ(line.size() % 4, 0u) << line;
      std::vector<int> members;
      for (std::size_t p = 0; p < line.size(); p += 4) members.push_back(std::stoi(line.substr(p, 4)));
      // stoi skips leading blanks and would accept other padding, so the first field is also
      // compared as text.
      EXPECT_EQ(IntText(members.front(), 4), line.substr(0, 4));
      written.insert(Sorted(members));
    }
    m.CloseCliques();
    EXPECT_EQ(written, expected) << seed;
    EXPECT_EQ(m.Status, 0);
  }
}

// The same text as PrintRuns, on random sets of every density.
TEST(ClusterSet, WritesWhatPrintRunsWrites) {
  std::mt19937 rng(11);
  for (int k = 0; k < 200; ++k) {
    TClusterSet set;
    // Gives 0, 11, 22 and so on up to 99 percent; k % 10 at 0 yields the empty set.
    const unsigned percent = static_cast<unsigned>(k % 10) * 11;
    for (int i = 1; i <= kMaxMatrixClusters; ++i) {
      if (rng() % 100 < percent) set.set(static_cast<std::size_t>(i));
    }
    TStringSink ours, runs;
    PrintClusterSet(ours, "   A:", set);
    PrintRuns(runs, "   A:", kMaxMatrixClusters, [&set](int i) { return set.test(static_cast<std::size_t>(i)); });
    EXPECT_EQ(ours.Text(), runs.Text());
  }
}

TEST(ClusterSet, PrintsRunsInBracketNotation) {
  TClusterSet set;
  // Three or more in a row are joined, as 3..5, while the pair 7 8 is written out. The run up to
  // 240 ends at the highest number, where no gap follows to close it.
  for (int i : {1, 3, 4, 5, 7, 8, 10, 238, 239, 240}) set.set(static_cast<std::size_t>(i));
  TStringSink sink;
  PrintClusterSet(sink, "   T:", set);
  PrintClusterSet(sink, "     ", TClusterSet());
  EXPECT_EQ(sink.Text(), "   T:[ 1 3..5 7 8 10 238..240 ]\n     [ ]\n");
}

}  // namespace
