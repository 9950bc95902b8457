/*
 * Checks the triplet and quartet counts of tree pairs against a slow count that visits every
 * subset of three or four leaves, and then checks the text written from such counts. TBruteForce
 * classifies one subset in one tree, Tally compares the classes of that subset in both trees, and
 * ExpectCounts compares the totals and the ratios derived from them with the result under test.
 * Trees come from fixed text or from random text with a fixed seed. Leaf indexes must run from 1
 * to LeafCount in both trees, because the slow count looks leaves up by index.
 */
#include "compare/triplets.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "core/tree.h"
#include "output/text_sink.h"
#include "tests/core/tree_builder.h"

namespace {

using tree_test::BuildTree;
using tree_test::RandomTreeText;

// The five counts by looking at every subset, from depths and lowest common ancestors found by
// walking parent pointers (no clusters, no keys).
class TBruteForce {
 public:
  // Entry 0 stays null because leaf indexes start at 1, hence the size LeafCount + 1. Leaves are
  // found by walking the tree, so holes in its node table do not matter; an index above LeafCount
  // makes at() throw.
  explicit TBruteForce(const TTree& tree) : leaves_(static_cast<std::size_t>(tree.LeafCount) + 1) {
    for (const TNode* v : Preorder(tree.Root)) {
      if (v->IsLeaf()) leaves_.at(v->Index) = v;
    }
  }

  // 0 unresolved, 1 xy|z, 2 xz|y, 3 yz|x.
  int Triplet(int x, int y, int z) const {
    // Two of the three ancestors coincide and the third is at least as deep, so the deepest names
    // the pair that joins first. In ((1,2),3) the depths are xy = 1, xz = 0, yz = 0, which gives
    // 1; in (1,2,3) all are 0, which gives 0.
    const int xy = Depth(Lca(x, y)), xz = Depth(Lca(x, z)), yz = Depth(Lca(y, z));
    if (xy > xz) return 1;
    if (xz > xy) return 2;
    if (yz > xy) return 3;
    return 0;
  }

  // By the four-point condition on edge counts: 0 unresolved, 1 wx|yz, 2 wy|xz, 3 wz|xy.
  int Quartet(int w, int x, int y, int z) const {
    // In a tree the two largest of these sums are equal and the smallest names the split. For
    // ((1,2),(3,4)) a = 2 + 2 = 4 while b = c = 4 + 4 = 8, so the answer is 1; in (1,2,3,4) all
    // three are 4 and the quartet is unresolved. A root of two children merely lengthens a path,
    // so the place of the root does not change the answer.
    const int a = Distance(w, x) + Distance(y, z);
    const int b = Distance(w, y) + Distance(x, z);
    const int c = Distance(w, z) + Distance(x, y);
    if (a < b && a < c) return 1;
    if (b < a && b < c) return 2;
    if (c < a && c < b) return 3;
    return 0;
  }

 private:
  static int Depth(const TNode* v) {
    int depth = 0;
    for (; v->Anc != nullptr; v = v->Anc) ++depth;
    return depth;
  }
  // Both nodes are brought to the same depth first, since stepping up in pairs meets at the common
  // ancestor only from equal depths. Both leaves hang in one tree, so the last loop ends at the
  // root at the latest.
  const TNode* Lca(int x, int y) const {
    const TNode* p = leaves_.at(x);
    const TNode* q = leaves_.at(y);
    while (Depth(p) > Depth(q)) p = p->Anc;
    while (Depth(q) > Depth(p)) q = q->Anc;
    while (p != q) {
      p = p->Anc;
      q = q->Anc;
    }
    return p;
  }
  // The two paths to the root both contain the part above the common ancestor, hence the
  // subtraction. Two leaves under one parent at depth 1 give 2 + 2 - 2 * 1 = 2.
  int Distance(int x, int y) const {
    return Depth(leaves_.at(x)) + Depth(leaves_.at(y)) - 2 * Depth(Lca(x, y));
  }

  std::vector<const TNode*> leaves_;
};

// The order of the fields matters, because the table in EdgeCases fills them by position. u, d, s,
// r1 and r2 split the Q subsets without overlap, and Resolved1 equals d + s + r1.
struct TExpected {
  int32_t u = 0, d = 0, s = 0, r1 = 0, r2 = 0, Resolved1 = 0, Q = 0;
};

// Both codes must come from the same leaves passed in the same order, since 1 to 3 depend on which
// leaf stands in which place.
void Tally(int c1, int c2, TExpected& e) {
  ++e.Q;
  if (c1 != 0) ++e.Resolved1;
  if (c1 == 0 && c2 == 0) ++e.u;
  if (c1 != 0 && c2 == 0) ++e.r1;
  if (c1 == 0 && c2 != 0) ++e.r2;
  // The conditional yields the field itself, not a copy, so the increment reaches e. Codes 1 and 1
  // add to s, 1 and 3 add to d.
  if (c1 != 0 && c2 != 0) ++(c1 == c2 ? e.s : e.d);
}

TExpected BruteTriplets(const TTree& t1, const TTree& t2) {
  const TBruteForce b1(t1), b2(t2);
  TExpected e;
  // The leaf count of t1 serves for both trees, so t2 must have the same leaves. The ascending
  // loops visit each subset once: 4 leaves make 4 triplets.
  const int n = t1.LeafCount;
  for (int x = 1; x <= n; ++x)
    for (int y = x + 1; y <= n; ++y)
      for (int z = y + 1; z <= n; ++z) Tally(b1.Triplet(x, y, z), b2.Triplet(x, y, z), e);
  return e;
}

TExpected BruteQuartets(const TTree& t1, const TTree& t2) {
  const TBruteForce b1(t1), b2(t2);
  TExpected e;
  const int n = t1.LeafCount;
  for (int w = 1; w <= n; ++w)
    for (int x = w + 1; x <= n; ++x)
      for (int y = x + 1; y <= n; ++y)
        for (int z = y + 1; z <= n; ++z) Tally(b1.Quartet(w, x, y, z), b2.Quartet(w, x, y, z), e);
  return e;
}

void ExpectCounts(const TExpected& e, const TTripletCounts& c, const std::string& what) {
  SCOPED_TRACE(what);
  EXPECT_EQ(c.Q, e.Q);
  EXPECT_EQ(c.u, e.u);
  EXPECT_EQ(c.d, e.d);
  EXPECT_EQ(c.s, e.s);
  EXPECT_EQ(c.r1, e.r1);
  EXPECT_EQ(c.r2, e.r2);
  EXPECT_EQ(c.Resolved1, e.Resolved1);
  // A subset resolved in both trees counts twice, one resolved in a single tree once. With d = 1,
  // s = 2, r1 = 1 and r2 = 0 the sum is 7 and SD is 3/7. A ratio with divisor 0 is skipped here;
  // EdgeCases checks the values used then.
  const double resolved = 2.0 * e.d + 2.0 * e.s + e.r1 + e.r2;
  if (resolved > 0) {
    EXPECT_DOUBLE_EQ(c.SD, (2.0 * e.d + e.r1 + e.r2) / resolved);
  }
  if (e.Q > 0) {
    // EA is the share of subsets not resolved alike in both trees, so those unresolved in both
    // count as well.
    EXPECT_DOUBLE_EQ(c.EA, (1.0 * e.d + e.r1 + e.r2 + e.u) / e.Q);
    EXPECT_DOUBLE_EQ(c.DC, 1.0 * e.d / e.Q);
  }
  if (e.d + e.s > 0) {
    EXPECT_DOUBLE_EQ(c.SJA, 1.0 * e.d / (e.d + e.s));
  }
}

TEST(TripletsAndQuartets, AgreeWithEveryTripletAndQuartetOfRandomTreePairs) {
  int compared = 0;
  for (int n = 4; n <= 12; ++n) {
    for (int maxDegree : {2, 3, 4, 6}) {
      for (uint32_t seed = 1; seed <= 6; ++seed) {
        for (bool rooted : {true, false}) {
          const std::string text1 = RandomTreeText(n, seed, maxDegree);
          const std::string text2 = RandomTreeText(n, seed + 1000, 2 + (seed % 3));
          TTree t1, t2;
          ASSERT_TRUE(BuildTree(t1, text1, rooted));
          ASSERT_TRUE(BuildTree(t2, text2, rooted));
          const std::string what = text1 + " vs " + text2;
          // One record serves both calls, so the quartet count must replace everything the triplet
          // count left in it.
          TTripletCounts counts;
          ASSERT_TRUE(CountTriplets(t1, t2, counts));
          ExpectCounts(BruteTriplets(t1, t2), counts, "triplets " + what);
          ASSERT_TRUE(CountQuartets(t1, t2, counts));
          ExpectCounts(BruteQuartets(t1, t2), counts, "quartets " + what);
          ++compared;
        }
      }
    }
  }
  EXPECT_EQ(compared, 9 * 4 * 6 * 2);
}

// Larger trees reach the shapes small ones rarely have: long paths between polytomies, roots
// of two children one of which is a leaf.
TEST(TripletsAndQuartets, QuartetsAgreeWithEveryQuartetOfLargerTrees) {
  for (int n : {17, 30}) {
    for (uint32_t seed = 1; seed <= 8; ++seed) {
      const std::string text1 = RandomTreeText(n, seed * 31, 2 + static_cast<int>(seed % 4));
      // Even seeds hang leaf n beside a tree of the other n - 1 leaves, which gives the root of
      // two children, one of them a leaf.
      const std::string text2 =
          seed % 2 == 0 ? JoinText("(", std::to_string(n), ",", RandomTreeText(n - 1, seed * 37), ")")
                        : RandomTreeText(n, seed * 37, 2);
      TTree t1, t2;
      ASSERT_TRUE(BuildTree(t1, text1, false));
      ASSERT_TRUE(BuildTree(t2, text2, false));
      TTripletCounts counts;
      ASSERT_TRUE(CountQuartets(t1, t2, counts));
      ExpectCounts(BruteQuartets(t1, t2), counts, "quartets " + text1 + " vs " + text2);
      // With the trees exchanged r1 and r2 trade places, while u, d, s and Q must stay the same.
      ASSERT_TRUE(CountQuartets(t2, t1, counts));
      ExpectCounts(BruteQuartets(t2, t1), counts, "quartets " + text2 + " vs " + text1);
    }
  }
}

TEST(TripletsAndQuartets, AgreeAfterLeavesWerePrunedFromTheTable) {
  // Pruning leaves holes in the node table and renumbers the remaining leaves.
  for (uint32_t seed = 1; seed <= 10; ++seed) {
    TTree t1, t2;
    ASSERT_TRUE(BuildTree(t1, RandomTreeText(10, seed, 3)));
    ASSERT_TRUE(BuildTree(t2, RandomTreeText(10, seed + 50, 2)));
    // Leaves 3, 6 and 8 go. The brute force relies on the seven left being numbered 1 to 7; they
    // make 35 triplets and 35 quartets.
    const TLeafSet kept{1, 2, 4, 5, 7, 9, 10};
    t1.PruneTo(kept);
    t2.PruneTo(kept);
    ASSERT_EQ(t1.LeafCount, 7);
    TTripletCounts counts;
    ASSERT_TRUE(CountTriplets(t1, t2, counts));
    ExpectCounts(BruteTriplets(t1, t2), counts, "triplets seed " + std::to_string(seed));
    ASSERT_TRUE(CountQuartets(t1, t2, counts));
    ExpectCounts(BruteQuartets(t1, t2), counts, "quartets seed " + std::to_string(seed));
  }
}

TEST(TripletsAndQuartets, IdenticalTreesAreAtDistanceZero) {
  for (const char* text :
       {"((1,2),(3,4))", "(((1,2),3),(4,(5,6)))", "((1,2,3),(4,5),6,7)", "(1,(2,(3,(4,5))))"}) {
    SCOPED_TRACE(text);
    TTree t1, t2;
    ASSERT_TRUE(BuildTree(t1, text));
    ASSERT_TRUE(BuildTree(t2, text));
    for (bool triplets : {true, false}) {
      TTripletCounts c;
      ASSERT_TRUE(triplets ? CountTriplets(t1, t2, c) : CountQuartets(t1, t2, c));
      EXPECT_EQ(c.d, 0);
      EXPECT_EQ(c.r1, 0);
      EXPECT_EQ(c.r2, 0);
      // Each subset resolved in the first tree is resolved alike in the second, so s equals
      // Resolved1. What remains of Q is the unresolved subsets that polytomies such as (1,2,3)
      // bring.
      EXPECT_EQ(c.s, c.Resolved1);
      EXPECT_EQ(c.s + c.u, c.Q);
      EXPECT_EQ(c.SD, 0.0);
      EXPECT_EQ(c.DC, 0.0);
      if (c.s > 0) {
        EXPECT_EQ(c.SJA, 0.0);
      }
    }
  }
}

TEST(TripletsAndQuartets, QuartetsIgnoreWhereTheTreeIsRooted) {
  // One unrooted tree 1,2 | 3 | 4,5 stored with three different roots.
  TTree t1, t2, t3;
  ASSERT_TRUE(BuildTree(t1, "((1,2),3,(4,5))", false));
  ASSERT_TRUE(BuildTree(t2, "(1,(2,(3,(4,5))))", false));
  ASSERT_TRUE(BuildTree(t3, "(((1,2),3),(4,5))", false));
  for (TTree* other : {&t2, &t3}) {
    TTripletCounts c;
    ASSERT_TRUE(CountQuartets(t1, *other, c));
    // Five leaves have five quartets, and no vertex of the unrooted tree has more than three
    // branches, so all five are resolved.
    EXPECT_EQ(c.Q, 5);
    EXPECT_EQ(c.s, 5);
    EXPECT_EQ(c.d + c.r1 + c.r2 + c.u, 0);
  }
}

TEST(TripletsAndQuartets, EdgeCases) {
  // The ratios stand beside the counts because ExpectCounts skips those whose divisor is 0. The
  // table holds the value expected there: 0 for SD, EA and DC, and -1 for SJA.
  struct TCase {
    const char* Tree1;
    const char* Tree2;
    bool Triplets;
    TExpected Expected;
    double SD, EA, DC, SJA;
  };
  const TCase cases[] = {
      // Identical binary trees on 4 leaves.
      {"((1,2),(3,4))", "((1,2),(3,4))", true, {0, 0, 4, 0, 0, 4, 4}, 0, 0, 0, 0},
      // A bush against a binary tree: nothing resolved in both, SJA has no pairs to divide.
      {"(1,2,3,4)", "((1,2),(3,4))", true, {0, 0, 0, 0, 4, 0, 4}, 1, 1, 0, -1},
      {"((1,2),(3,4))", "((1,3),(2,4))", false, {0, 1, 0, 0, 0, 1, 1}, 1, 1, 1, 1},
      // Two bushes: no subset is resolved, SD divides nothing.
      {"(1,2,3,4,5)", "(1,2,3,4,5)", true, {10, 0, 0, 0, 0, 0, 10}, 0, 1, 0, -1},
      {"(1,2,3,4,5)", "(1,2,3,4,5)", false, {5, 0, 0, 0, 0, 0, 5}, 0, 1, 0, -1},
      // Too few leaves: no subsets, and every division has its fixed result.
      {"(1,2)", "(1,2)", true, {}, 0, 0, 0, -1},
      {"(1,(2,3))", "((1,2),3)", false, {}, 0, 0, 0, -1},
      {"1", "1", true, {}, 0, 0, 0, -1},
  };
  for (const TCase& tc : cases) {
    const std::string what =
        std::string(tc.Triplets ? "triplets " : "quartets ") + tc.Tree1 + " vs " + tc.Tree2;
    TTree t1, t2;
    ASSERT_TRUE(BuildTree(t1, tc.Tree1));
    ASSERT_TRUE(BuildTree(t2, tc.Tree2));
    TTripletCounts c;
    ASSERT_TRUE(tc.Triplets ? CountTriplets(t1, t2, c) : CountQuartets(t1, t2, c)) << what;
    ExpectCounts(tc.Expected, c, what);
    EXPECT_DOUBLE_EQ(c.SD, tc.SD) << what;
    EXPECT_DOUBLE_EQ(c.EA, tc.EA) << what;
    EXPECT_DOUBLE_EQ(c.DC, tc.DC) << what;
    EXPECT_DOUBLE_EQ(c.SJA, tc.SJA) << what;
  }
}

TEST(TripletsAndQuartets, RefuseTreesOverDifferentLeaves) {
  TTree t1, t2;
  ASSERT_TRUE(BuildTree(t1, "((1,2),(3,4))"));
  ASSERT_TRUE(BuildTree(t2, "((1,2),(3,(4,5)))"));
  TTripletCounts c;
  // A value set beforehand shows that a refused call clears the counts instead of leaving old
  // ones.
  c.s = 7;
  EXPECT_FALSE(CountTriplets(t1, t2, c));
  EXPECT_EQ(c.s, 0);
  EXPECT_EQ(c.Q, 0);
  EXPECT_EQ(c.SJA, -1.0);
  EXPECT_FALSE(CountQuartets(t2, t1, c));
  // Same number of leaves, but one index twice and stale clusters.
  TTree t3;
  ASSERT_TRUE(BuildTree(t3, "((1,2),(3,4))"));
  // LeafCount is still 4 and the clusters are not computed again, so neither of them reveals the
  // duplicate.
  t3.Nodes[4]->Index = 3;
  EXPECT_FALSE(CountQuartets(t1, t3, c));
  EXPECT_FALSE(CountTriplets(t3, t1, c));
}

// Counting only reads the trees, so that many threads may count with the same trees: a mark
// left on a node neither changes the counts nor goes away.
TEST(TripletsAndQuartets, OnlyReadTheTrees) {
  TTree t1, t2;
  ASSERT_TRUE(BuildTree(t1, RandomTreeText(9, 3, 3)));
  ASSERT_TRUE(BuildTree(t2, RandomTreeText(9, 4, 2)));
  t1.Root->SetFlags(nfMarked, true);
  TTripletCounts c;
  ASSERT_TRUE(CountQuartets(t1, t2, c));
  ExpectCounts(BruteQuartets(t1, t2), c, "quartets");
  ASSERT_TRUE(CountTriplets(t1, t2, c));
  ExpectCounts(BruteTriplets(t1, t2), c, "triplets");
  for (const TTree* t : {&t1, &t2}) {
    // The comparison is true for one node of the two trees, so a mark cleared by counting and a
    // mark added by it both fail here.
    for (const TNode* v : Preorder(t->Root)) EXPECT_EQ(v->HasAny(nfMarked), v == t1.Root);
  }
}

// Binary trees take the sums over pairs of nodes alone; each pair of kinds of tree is checked
// against every subset, with the counts the same whichever tree comes first.
TEST(TripletsAndQuartets, AgreeWithEverySubsetForBinaryAndOtherTrees) {
  for (uint32_t seed = 1; seed <= 24; ++seed) {
    const int n = 4 + static_cast<int>(seed % 9);
    for (const auto& [degree1, degree2] : {std::pair{2, 2}, std::pair{2, 4}, std::pair{4, 2}}) {
      TTree t1, t2;
      ASSERT_TRUE(BuildTree(t1, RandomTreeText(n, seed, degree1)));
      ASSERT_TRUE(BuildTree(t2, RandomTreeText(n, seed + 100, degree2)));
      const std::string what = std::to_string(n) + " leaves, seed " + std::to_string(seed) + ", degrees " +
                               std::to_string(degree1) + "/" + std::to_string(degree2);
      TTripletCounts c;
      ASSERT_TRUE(CountTriplets(t1, t2, c));
      ExpectCounts(BruteTriplets(t1, t2), c, "triplets, " + what);
      ASSERT_TRUE(CountQuartets(t1, t2, c));
      ExpectCounts(BruteQuartets(t1, t2), c, "quartets, " + what);
      // The same trees unrooted: a basal trichotomy is a vertex of three branches.
      t1.Unroot();
      t2.Unroot();
      // Unroot may change the nodes, so the clusters are computed again before the next count.
      t1.ComputeClusters();
      t2.ComputeClusters();
      ASSERT_TRUE(CountQuartets(t1, t2, c));
      ExpectCounts(BruteQuartets(t1, t2), c, "quartets unrooted, " + what);
    }
  }
}

// One counter and trees made ready once give, pair after pair, what a fresh count gives.
TEST(TripletsAndQuartets, ACounterAndLoadedTreesServeManyPairs) {
  constexpr int kTrees = 6;
  std::vector<TTree> trees(kTrees);
  std::vector<TSubsetTree> forms(kTrees);
  for (int k = 0; k < kTrees; ++k) {
    ASSERT_TRUE(BuildTree(trees[static_cast<std::size_t>(k)],
                          RandomTreeText(11, 40 + static_cast<uint32_t>(k), 2 + k % 3)));
    ASSERT_TRUE(forms[static_cast<std::size_t>(k)].Load(trees[static_cast<std::size_t>(k)]));
  }
  TSubsetCounter counter;
  // All 36 ordered pairs are counted, a tree with itself included, and triplets and quartets
  // alternate on one counter, so anything left from an earlier count would show up as a wrong
  // number.
  for (std::size_t i = 0; i < kTrees; ++i) {
    for (std::size_t j = 0; j < kTrees; ++j) {
      TTripletCounts c;
      ASSERT_TRUE(counter.Triplets(forms[i], forms[j], c));
      ExpectCounts(BruteTriplets(trees[i], trees[j]), c, "triplets");
      ASSERT_TRUE(counter.Quartets(forms[i], forms[j], c));
      ExpectCounts(BruteQuartets(trees[i], trees[j]), c, "quartets");
    }
  }
}

TEST(MeasureLine, WritesTheTenValuesInFixedColumns) {
  // T1 a bush on 4 leaves, T2 ((1,2),(3,4)): every triplet resolved in T2 only.
  TTree t1, t2;
  ASSERT_TRUE(BuildTree(t1, "(1,2,3,4)"));
  ASSERT_TRUE(BuildTree(t2, "((1,2),(3,4))"));
  TTripletCounts c;
  ASSERT_TRUE(CountTriplets(t1, t2, c));
  TStringSink sink;
  WriteMeasureLine(sink, c);
  // Each value takes six columns, so -1.000 fills its own and touches the value before it.
  EXPECT_EQ(sink.Text(), " 1.000 1.000 0.000-1.000     4     0     0     0     4     0\n");

  TTripletCounts mixed;
  mixed.SD = 0.25;
  mixed.EA = 0.5;
  mixed.DC = 0.0626;
  mixed.SJA = 1.0 / 3;
  // Seven digits do not fit six columns: the number is written in full right after 0.333 and moves
  // the rest of the line by one.
  mixed.Q = 3921225;
  mixed.s = 12;
  mixed.d = 345;
  mixed.r1 = 6;
  mixed.r2 = 78901;
  mixed.u = 0;
  sink.Clear();
  WriteMeasureLine(sink, mixed);
  EXPECT_EQ(sink.Text(), " 0.250 0.500 0.063 0.3333921225    12   345     6 78901     0\n");
}

TEST(MeasureLine, HeadingIsIndented) {
  TStringSink sink;
  WriteMeasureHeading(sink, 3);
  EXPECT_EQ(sink.Text(),
            "       SD    EA    DC   SJA     Q     s     d    r1    r2     u\n"
            "   ------------------------------------------------------------\n");
  sink.Clear();
  WriteMeasureHeading(sink, 0);
  EXPECT_EQ(sink.Text(),
            "    SD    EA    DC   SJA     Q     s     d    r1    r2     u\n"
            "------------------------------------------------------------\n");
}

TEST(MeasureLegend, NamesTheKindAndTheValuesAskedFor) {
  struct TCase {
    uint16_t Flags;
    const char* Text;
  };
  // Without tqTriplets the heading says quartets. The lines have an order of their own, with DC
  // before EA although the measure line puts EA first, and the 4 in the fourth case adds no line.
  const TCase cases[] = {
      {tqTriplets | tqSD, "Triplet measures: \n   SD  (Symmetric Difference)\n"},
      {tqSJA, "Quartet measures: \n   SJA (Strict Joint Assertions)\n"},
      {tqTriplets | tqResolvedDifferent, "Triplet measures: \n   d   (resolved and different)\n"},
      {4 | tqResolvedSame, "Quartet measures: \n   s   (resolved and same)\n"},
      {tqDC | tqEA, "Quartet measures: \n   DC  (Do not Conflict)\n   EA  (Explicitly Agree)\n"},
      {tqTriplets | tqAllValues,
       "Triplet measures: \n"
       "   SD  (Symmetric Difference)\n"
       "   DC  (Do not Conflict)\n"
       "   EA  (Explicitly Agree)\n"
       "   SJA (Strict Joint Assertions)\n"
       "   Q   (maximum possible resolved)\n"
       "   d   (resolved and different)\n"
       "   s   (resolved and same)\n"
       "   r1  (only resolved in T1)\n"
       "   r2  (only resolved in T2)\n"
       "   u   (unresolved in both T1 and T2)\n"},
  };
  for (const TCase& tc : cases) {
    TStringSink sink;
    WriteMeasureLegend(sink, tc.Flags);
    EXPECT_EQ(sink.Text(), tc.Text) << tc.Flags;
  }
}

TEST(MeasureValue, PicksTheValueTheFlagsName) {
  TTripletCounts c;
  c.SD = 0.1;
  c.EA = 0.2;
  c.DC = 0.3;
  c.SJA = 0.4;
  c.d = 5;
  c.s = 6;
  struct TCase {
    uint16_t Flags;
    double Value;
  };
  // tqTriplets does not affect which field is picked, and without a value flag the result is 0.
  const TCase cases[] = {
      {tqSD, 0.1},     {tqEA | tqTriplets, 0.2}, {tqDC, 0.3},
      {tqSJA, 0.4},    {tqResolvedDifferent, 5}, {tqResolvedSame | tqTriplets, 6},
      {tqTriplets, 0},
  };
  for (const TCase& tc : cases) EXPECT_EQ(MeasureValue(c, tc.Flags), tc.Value) << tc.Flags;
}

}  // namespace
