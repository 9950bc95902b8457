/*
 * Runs the random tree generator on small profiles and reads the trees back, either as stored
 * vectors or decoded into nodes and written in a canonical text form. Fixed seeds pin exact trees,
 * reports and notes, a parameter table checks structure over models, rootings and sizes, and
 * tallies of forms check frequencies. Error info, display buffer and current progress are reached
 * through global functions, so the fixture calls ResetGlobals on both sides of a test. The tests
 * at the end leave the fixture and call the shape counts and shape writers directly.
 */
#include "generate/random_trees.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "core/shape_counts.h"
#include "core/tree_storage.h"
#include "generate/random.h"
#include "generate/shapes.h"
#include "output/display_buffer.h"
#include "output/error_info.h"
#include "output/progress.h"
#include "profile/profile.h"
#include "tests/test_support.h"
#include "tree_forms.h"

namespace {

class RandomTreesTest : public ::testing::Test {
 protected:
  void SetUp() override { ResetGlobals(); }
  void TearDown() override { ResetGlobals(); }

  // Generates as the dialog does, into a new profile with a new generator (kept in `random_`).
  std::unique_ptr<TProfile> Generate(int model, int rooting, int32_t seed, int trees, int leaves) {
    auto profile = tree_forms::NewProfile();
    // A reference into the profile, so what generation leaves in the settings can be read from the
    // returned profile. The clock seed and dendrogram tests depend on this.
    TGeneration& settings = profile->Generation;
    // The initialiser goes by position: model, seed, trees, leaves, rooting. The casts narrow to 8
    // or 16 bits; the largest values used here, 10001 trees and 101 leaves, still fit, so refused
    // settings reach the generator unchanged.
    settings = {static_cast<uint8_t>(model), seed, static_cast<int16_t>(trees), static_cast<int16_t>(leaves),
                static_cast<uint8_t>(rooting)};
    // Without a new generator here, a second call in the same test could start from the state the
    // first one left.
    random_ = TRandom{};
    GenerateRandomTrees(*profile, random_, settings, Output());
    return profile;
  }

  // Kept outside Generate so that a test can look at the seed after the run; it belongs to the
  // latest call.
  TRandom random_;
};

// Copies the vectors in tree order, counting trees from 1, so two results compare equal when they
// hold the same trees in the same order.
std::vector<std::vector<uint8_t>> Vectors(const TProfile& profile) {
  std::vector<std::vector<uint8_t>> all;
  for (int i = 1; i <= profile.Trees.Count(); ++i) {
    const auto v = profile.Trees.Vector(i);
    all.emplace_back(v.begin(), v.end());
  }
  return all;
}

std::string LabelledForm(const TProfile& profile, int i) {
  TTree tree;
  // EXPECT and not ASSERT, because a fatal assertion can stand only in a function that returns
  // void.
  EXPECT_TRUE(profile.Trees.Decode(i, tree));
  return tree_forms::Labelled(tree.Root);
}

TEST_F(RandomTreesTest, SeedOneOnThreeLeavesInsertsLeafThreeAboveLeafOne) {
  // One draw: 16807 / (2^31 - 1) * 3 truncates to 0, so b = 1.
  const auto generated = Generate(1, 1, 1, 1, 3);
  ASSERT_EQ(ErrorInfo().Code, 0);
  // Leaf 3 can go above leaf 1, above leaf 2 or above the root, which is the factor 3 in the draw.
  EXPECT_EQ(LabelledForm(*generated, 1), "((1,3),2)");
  // One step from seed 1 leaves 1 * 16807. A second draw would have moved the seed on, so this
  // also pins the number of draws.
  EXPECT_EQ(random_.GetSeed(), 16807);
}

// Model 1 is equiprobable, 2 Markovian and 3 unlabelled. Rooting 1 asks for rooted trees; 0 and 2
// ask for unrooted ones, which model 2 does not give.
struct TShapeCase {
  int model;
  int rooting;
  int leaves;
};

// WithParamInterface adds just the parameter. TestWithParam would bring in ::testing::Test a
// second time beside the fixture's own base.
class RandomTreeForms : public RandomTreesTest, public ::testing::WithParamInterface<TShapeCase> {};

// Every model, rooting and size gives binary trees on all n leaves; equiprobable unrooted trees
// keep a root of degree 2 with leaf 1 as a child.
TEST_P(RandomTreeForms, AreBinaryOnAllLeavesInTheirRooting) {
  const TShapeCase c = GetParam();
  const auto generated = Generate(c.model, c.rooting, 4711, 200, c.leaves);
  ASSERT_EQ(ErrorInfo().Code, 0);
  const TProfile& profile = *generated;
  ASSERT_EQ(profile.Trees.Count(), 200);
  // Markovian trees come out rooted even when rooting is 0, as in the case {2, 0, 12}.
  const bool rooted = c.rooting == 1 || c.model == 2;
  EXPECT_EQ(profile.HasAll(pfRooted), rooted);
  for (int i = 1; i <= profile.Trees.Count(); ++i) {
    const auto v = profile.Trees.Vector(i);
    // The vector begins with the number of leaves and the number of internal nodes. A binary tree
    // with a root of degree 2 has n - 1 internal nodes, so 17 leaves give 16; unrooted results
    // pass too because they keep such a root.
    ASSERT_EQ(v[0], c.leaves);
    ASSERT_EQ(v[1], c.leaves - 1);  // binary
    TTree tree;
    ASSERT_TRUE(profile.Trees.Decode(i, tree));
    // Stored in the canonical numbering, so that equal trees have equal vectors.
    ASSERT_EQ(EncodeTree(tree), std::vector<uint8_t>(v.begin(), v.end()));
    ASSERT_EQ(tree.Root->Weight, c.leaves);
    ASSERT_EQ(tree.Root->Degree, 2);
    for (const TNode* node : Preorder(tree.Root)) {
      ASSERT_TRUE(node->IsLeaf() || node->Degree == 2);
    }
    // Root->Child is the first child, so leaf 1 must come first and not merely be one of the two.
    // Unrooted trees of model 3 are left out, as no place of leaf 1 is expected there.
    if (c.model == 1 && !rooted) {
      ASSERT_TRUE(tree.Root->Child->IsLeaf());
      ASSERT_EQ(tree.Root->Child->Label, 1);
    }
  }
}

// The smallest sizes are 3 leaves for rooted and 4 for unrooted trees, and 100 is the largest; one
// step beyond is refused in a later test. Sizes 35 and 36 lie where the wide counts test sees the
// unrooted count pass 2147483647.
INSTANTIATE_TEST_SUITE_P(AllModels, RandomTreeForms,
                         ::testing::Values(TShapeCase{1, 1, 3}, TShapeCase{1, 1, 17}, TShapeCase{1, 1, 100},
                                           TShapeCase{1, 0, 4}, TShapeCase{1, 2, 9}, TShapeCase{1, 0, 100},
                                           TShapeCase{2, 1, 3}, TShapeCase{2, 0, 12}, TShapeCase{2, 1, 100},
                                           TShapeCase{3, 1, 3}, TShapeCase{3, 1, 20}, TShapeCase{3, 1, 31},
                                           TShapeCase{3, 1, 100}, TShapeCase{3, 0, 4}, TShapeCase{3, 0, 35},
                                           TShapeCase{3, 0, 36}, TShapeCase{3, 0, 100}));

TEST_F(RandomTreesTest, TheSameSeedGivesTheSameTreesAndAnotherSeedOthers) {
  for (int model = 1; model <= 3; ++model) {
    for (int rooting : {1, 2}) {
      const auto a = Generate(model, rooting, 97, 50, 40);
      const auto b = Generate(model, rooting, 97, 50, 40);
      // Differs from the other two runs by one in the seed, so even neighbouring seeds have to
      // part.
      const auto c = Generate(model, rooting, 98, 50, 40);
      EXPECT_EQ(Vectors(*a), Vectors(*b)) << model << " " << rooting;
      EXPECT_NE(Vectors(*a), Vectors(*c)) << model << " " << rooting;
    }
  }
}

// Weak uniformity checks: 15 000 draws over 15 trees (or 3 shapes), each count within a third of
// its expectation (about ten standard deviations).
std::map<std::string, int> Tally(const std::vector<const TProfile*>& profiles, bool unlabelled) {
  // Keyed by canonical form, so trees that differ only in the order of children fall together and
  // the size of the map is the number of different trees seen.
  std::map<std::string, int> counts;
  for (const TProfile* profile : profiles) {
    for (int i = 1; i <= profile->Trees.Count(); ++i) {
      TTree tree;
      EXPECT_TRUE(profile->Trees.Decode(i, tree));
      ++counts[unlabelled ? tree_forms::Shape(tree.Root) : tree_forms::Labelled(tree.Root)];
    }
  }
  return counts;
}

TEST_F(RandomTreesTest, EquiprobableRootedTreesOnFourLeavesAreAboutEquallyFrequent) {
  // Two runs with different seeds, because one run takes at most 10000 trees.
  const auto a = Generate(1, 1, 1, 10000, 4);
  const auto b = Generate(1, 1, 2, 5000, 4);
  const auto counts = Tally({a.get(), b.get()}, false);
  // There are 1 * 3 * 5 = 15 rooted binary trees on four labelled leaves, so each is expected
  // 15000 / 15 = 1000 times; the limits are 1000 less and plus a third.
  ASSERT_EQ(counts.size(), 15u);
  for (const auto& [form, count] : counts) {
    EXPECT_GT(count, 667) << form;
    EXPECT_LT(count, 1333) << form;
  }
}

TEST_F(RandomTreesTest, EquiprobableUnrootedTreesOnFiveLeavesAreAboutEquallyFrequent) {
  // The root sits on leaf 1's edge, so equal unrooted trees have equal rooted forms.
  const auto a = Generate(1, 2, 5, 10000, 5);
  const auto b = Generate(1, 2, 6, 5000, 5);
  const auto counts = Tally({a.get(), b.get()}, false);
  // An unrooted tree on five leaves is a rooted tree on leaves 2 to 5 hung from leaf 1, hence 15
  // again.
  ASSERT_EQ(counts.size(), 15u);
  for (const auto& [form, count] : counts) {
    EXPECT_GT(count, 667) << form;
    EXPECT_LT(count, 1333) << form;
  }
}

TEST_F(RandomTreesTest, UnlabelledShapesOnFiveLeavesAreAboutEquallyFrequent) {
  const auto a = Generate(3, 1, 3, 10000, 5);
  const auto b = Generate(3, 1, 4, 5000, 5);
  const auto counts = Tally({a.get(), b.get()}, true);
  // Shape drops the labels, which leaves three forms with 15000 / 3 = 5000 expected for each.
  ASSERT_EQ(counts.size(), 3u);
  for (const auto& [form, count] : counts) {
    EXPECT_GT(count, 3333) << form;
    EXPECT_LT(count, 6667) << form;
  }
}

TEST_F(RandomTreesTest, UnlabelledUnrootedSixLeavesGiveBothShapes) {
  const auto generated = Generate(3, 2, 11, 400, 6);
  std::set<int> cherries;
  const TProfile& profile = *generated;
  for (int i = 1; i <= profile.Trees.Count(); ++i) {
    TTree tree;
    ASSERT_TRUE(profile.Trees.Decode(i, tree));
    // The cherry count tells the two shapes apart: the caterpillar has 2 and the tree of three
    // cherries around a centre has 3.
    cherries.insert(tree_forms::Cherries(tree));
  }
  EXPECT_EQ(cherries, (std::set<int>{2, 3}));
}

// Markovian trees (Yule): the labels are shuffled, so both leaves of the first cherry are no
// longer always 1 and 2; every labelled tree on 4 leaves of the balanced shape appears.
TEST_F(RandomTreesTest, MarkovianTreesCarryShuffledLabels) {
  const auto generated = Generate(2, 1, 3, 3000, 4);
  const auto counts = Tally({generated.get()}, false);
  int balanced = 0;
  for (const auto& [form, count] : counts) {
    // "((1,2),(3,4))" starts with two brackets and has "),(" in the middle. A caterpillar such as
    // "(((1,2),3),4)" meets the first condition but not the second.
    if (form.rfind("((", 0) == 0 && form.find("),(") != std::string::npos) ++balanced;
  }
  // Only the presence of all 15 trees is checked, not their frequency, since the Yule model
  // favours the balanced shape: 3 balanced trees share a third of the draws and 12 caterpillars
  // the rest.
  EXPECT_EQ(counts.size(), 15u);
  EXPECT_EQ(balanced, 3);
}

TEST_F(RandomTreesTest, ReportAndNotesForAUserSeed) {
  DisplayBuffer().Clear();
  // What the buffer holds after Clear is noted, so that only the text added by the run is
  // compared.
  const std::string before = DisplayBuffer().Text();
  const auto generated = Generate(1, 1, 12, 5, 10);
  ASSERT_EQ(ErrorInfo().Code, 0);
  EXPECT_EQ(DisplayBuffer().Text().substr(before.size()),
            "Random trees\n"
            "   Model = Equiprobable (uniform labeled trees)\n"
            "   Number of trees = 5\n"
            "   Number of leaves = 10\n"
            "   Trees are rooted\n"
            "   User supplied seed = 12\n");
  const TProfile& profile = *generated;
  EXPECT_EQ(profile.Notes,
            ">Random trees settings:\n"
            ">  MODEL = EQUIPROBABLE\n"
            ">  Seed for random number generator = 12\n"
            ">  Trees are rooted\n");
  EXPECT_EQ(profile.StoredTreeCount, 5);
  EXPECT_EQ(profile.LeafCount, 10);
  EXPECT_TRUE(profile.HasAll(pfRooted | pfFullyResolved | pfRandomTrees | pfMain | pfHasTrees));
  EXPECT_FALSE(profile.HasAny(pfAllTrees));
  EXPECT_EQ(profile.Selection.LeafTotal, 10);
  EXPECT_EQ(profile.Selection.ActiveCount, 10);
  // The profile had no labels of its own; the leaves are lettered from "a", so the tenth is "j".
  EXPECT_EQ(profile.Labels.LabelText(1), "a");
  EXPECT_EQ(profile.Labels.LabelText(10), "j");
}

TEST_F(RandomTreesTest, ReportAndNotesForAClockSeedShowTheSeedUsed) {
  for (int model : {2, 3}) {
    DisplayBuffer().Clear();
    const std::string before = DisplayBuffer().Text();
    const auto generated = Generate(model, 0, 0, 2, 6);
    ASSERT_EQ(ErrorInfo().Code, 0);
    const TProfile& profile = *generated;
    const int32_t seed = profile.Generation.Seed;
    // Seed 0 asks for a seed from the clock, and the one chosen is left in the settings. The range
    // is that of the multiplicative generator modulo 2147483647, where a seed of 0 would stay 0.
    EXPECT_GE(seed, 1);
    EXPECT_LE(seed, 2147483646);
    const std::string rooting = model == 2 ? "rooted" : "unrooted";
    const std::string name = model == 2 ? "MARKOVIAN" : "UNLABELED";
    const std::string text = model == 2 ? "Markovian (labeled dendrograms)" : "Unlabeled (uniform unlabeled trees)";
    EXPECT_EQ(DisplayBuffer().Text().substr(before.size()),
              "Random trees\n   Model = " + text +
                  "\n   Number of trees = 2\n   Number of leaves = 6\n   Trees are " + rooting +
                  "\n   Seed from system clock = " + std::to_string(seed) + "\n");
    EXPECT_EQ(profile.Notes, ">Random trees settings:\n>  MODEL = " + name +
                                 "\n>  Seed for random number generator = " + std::to_string(seed) +
                                 "\n>  Trees are " + rooting + "\n");
    // The seed reported reproduces the trees.
    const auto again = Generate(model, 0, seed, 2, 6);
    EXPECT_EQ(Vectors(*again), Vectors(profile));
  }
}

TEST_F(RandomTreesTest, CancellingStopsWithTheTreesSoFar) {
  TRecordingProgress progress;
  // Update 1 is the meter total, then two updates a tree: the 7th is the meter of tree 3.
  progress.CancelAtUpdate(7);
  // Generate is given no progress object, so this one has to be the current one before the run
  // starts.
  SetCurrentProgress(&progress);
  const auto generated = Generate(1, 1, 5, 100, 8);
  EXPECT_EQ(ErrorInfo().Code, 99);
  // Tree 3 is already stored when its meter update cancels, so it counts.
  EXPECT_EQ(generated->Trees.Count(), 3);
  EXPECT_EQ(progress.MeterTotal(), 100);
  EXPECT_EQ(progress.Number(piTreeNumber), 3);
  // A complete run sets this flag, as the report test shows; a cancelled one leaves it off.
  EXPECT_FALSE(generated->HasAny(pfRandomTrees));
}

TEST_F(RandomTreesTest, SettingsTheCommandWouldRefuseAreRefusedBeforeAnyReport) {
  struct TCase {
    int model, rooting, trees, leaves;
    // Expected error: 80 for the model, 77 for the number of trees, 78 for the number of leaves,
    // 79 for a leaf count outside the unrooted range. Thus 3 leaves pass when rooted and give 79
    // when unrooted.
    int16_t code;
  };
  for (const TCase& c : {TCase{0, 1, 5, 5, 80}, TCase{4, 1, 5, 5, 80}, TCase{1, 1, 0, 5, 77},
                         TCase{1, 1, 10001, 5, 77}, TCase{1, 1, 5, 2, 78}, TCase{1, 1, 5, 101, 78},
                         TCase{1, 0, 5, 3, 79}, TCase{3, 2, 5, 101, 79}}) {
    // Cleared in each round, or the code left by one case could satisfy the next.
    ResetErrorInfo();
    DisplayBuffer().Clear();
    const std::string before = DisplayBuffer().Text();
    const auto generated = Generate(c.model, c.rooting, 1, c.trees, c.leaves);
    EXPECT_EQ(ErrorInfo().Code, c.code) << c.model << " " << c.trees << " " << c.leaves;
    EXPECT_EQ(DisplayBuffer().Text(), before);
    EXPECT_EQ(generated->Trees.Count(), 0);
  }
}

TEST_F(RandomTreesTest, DendrogramsFromTheDialogAreRootedWhateverTheBox) {
  const auto generated = Generate(2, 0, 9, 3, 5);
  // The settings went in with rooting 0, so the stored value was changed to match the trees.
  EXPECT_EQ(generated->Generation.Rooting, 1);
  EXPECT_TRUE(generated->HasAll(pfRooted));
}

// --- shape counts and shapes ---

// Decimal text of a 128-bit count.
std::string Decimal(shape_counts::TShapeCount x) {
  // The loop below writes no digit for zero.
  if (x == 0) return "0";
  std::string s;
  while (x != 0) {
    // Digits come lowest first, so each goes to the front: 120 grows as "0", "20", "120".
    s.insert(s.begin(), static_cast<char>('0' + static_cast<int>(x % 10)));
    x /= 10;
  }
  return s;
}

TEST(ShapeCounts, WideCountsAgreeWithKnownValues) {
  for (int n = 1; n <= shape_counts::kMaxShapeLeaves; ++n) {
    EXPECT_EQ(shape_counts::ShapeCount(n), static_cast<shape_counts::TShapeCount>(shape_counts::T(n))) << n;
  }
  // Wedderburn–Etherington numbers (OEIS A001190).
  EXPECT_EQ(Decimal(shape_counts::ShapeCount(30)), "1406818759");
  EXPECT_EQ(Decimal(shape_counts::ShapeCount(40)), "8099766813570");
  // Entry 0 belongs to n = 3, so the 17 values run to n = 19.
  const std::vector<int> unrooted = {1, 1, 1, 2, 2, 4, 6, 11, 18, 37, 66, 135, 265, 552, 1132, 2410, 5098};
  for (int n = 3; n < 3 + static_cast<int>(unrooted.size()); ++n) {
    EXPECT_EQ(shape_counts::U(n), static_cast<shape_counts::TShapeCount>(unrooted[n - 3])) << n;
  }
  EXPECT_EQ(shape_counts::V(6), 1u);
  EXPECT_EQ(shape_counts::E(6), 1u);
  EXPECT_LT(shape_counts::U(35), static_cast<shape_counts::TShapeCount>(2147483647));
  EXPECT_GT(shape_counts::U(36), static_cast<shape_counts::TShapeCount>(2147483647));
  // A count that had overflowed could come out smaller than its neighbour. Beyond 100 leaves the
  // function gives 0.
  EXPECT_GT(shape_counts::ShapeCount(100), shape_counts::ShapeCount(99));
  EXPECT_EQ(shape_counts::ShapeCount(101), 0u);
}

TEST(ShapeCounts, BeforeCountsTheEarlierTriples) {
  // n = 9: centroid triples (1,4,4), (2,3,4), (3,3,3).
  using shape_counts::Before;
  using shape_counts::W;
  EXPECT_EQ(Before(9, 1, 4), 0u);
  EXPECT_EQ(Before(9, 2, 3), W(1, 4, 4));
  EXPECT_EQ(Before(9, 3, 3), W(1, 4, 4) + W(2, 3, 4));
  // The arguments are the two smaller parts. (4, 4) lies after the last triple, so everything is
  // counted: 3 + 2 + 1 = 6.
  EXPECT_EQ(Before(9, 4, 4), shape_counts::V(9));
  EXPECT_EQ(W(1, 4, 4), 3u);  // C2(T(4)) = C2(2)
  EXPECT_EQ(W(2, 3, 4), 2u);
  EXPECT_EQ(W(3, 3, 3), 1u);
}

TEST(Shapes, PairsComeInLexicographicOrder) {
  shape_counts::TShapeCount l = 0;
  shape_counts::TShapeCount q = 0;
  std::vector<std::pair<int, int>> pairs;
  // Four items give 4 * 5 / 2 = 10 unordered pairs with repetition, so ordinals 0 to 9 cover them
  // all.
  for (int o = 0; o < 10; ++o) {
    SelectPair(static_cast<shape_counts::TShapeCount>(o), 4, l, q);
    pairs.emplace_back(static_cast<int>(l), static_cast<int>(q));
  }
  EXPECT_EQ(pairs, (std::vector<std::pair<int, int>>{
                       {0, 0}, {0, 1}, {0, 2}, {0, 3}, {1, 1}, {1, 2}, {1, 3}, {2, 2}, {2, 3}, {3, 3}}));
}

std::vector<int> Parents(const TShapeParents& shape) {
  // Parent is read from index 1, since nodes are numbered from 1, and up to the nodes in use: 4
  // leaves and 3 internal nodes give 7 entries.
  return {shape.Parent.begin() + 1, shape.Parent.begin() + 1 + shape.LeafCount + shape.InternalCount};
}

TEST(Shapes, RootedShapesOfFourLeavesAreTheCaterpillarThenTheBalancedTree) {
  TShapeParents shape;
  WriteRootedShape(4, 1, shape);  // (1,(2,(3,4))), nodes 5 6 7 from the root down
  // Entry by entry, leaves 1 to 4 hang from 5, 6, 7 and 7, the root 5 has parent 0, node 6 hangs
  // from 5 and node 7 from 6.
  EXPECT_EQ(Parents(shape), (std::vector<int>{5, 6, 7, 7, 0, 5, 6}));
  WriteRootedShape(4, 2, shape);  // ((1,2),(3,4))
  EXPECT_EQ(Parents(shape), (std::vector<int>{6, 6, 7, 7, 0, 5, 5}));
}

TEST(Shapes, UnrootedSixLeavesAreThreeCherriesThenTwoHalves) {
  TShapeParents shape;
  // Three cherries 8, 9, 10 around the root 7; the root made binary by 11 over cherries 9 and 10.
  WriteUnrootedShape(6, 1, shape);
  // The node that makes the root binary takes the next free number, 11, so leaves and the other
  // inner nodes keep theirs and both six-leaf shapes have 5 internal nodes.
  EXPECT_EQ(Parents(shape), (std::vector<int>{8, 8, 9, 9, 10, 10, 0, 7, 11, 11, 7}));
  // Two halves (1,(2,3)) and (4,(5,6)) joined at the root.
  WriteUnrootedShape(6, 2, shape);
  EXPECT_EQ(Parents(shape), (std::vector<int>{8, 9, 9, 10, 11, 11, 0, 7, 8, 7, 10}));
}

}  // namespace
