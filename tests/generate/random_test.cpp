/*
 * Checks the random generator and the permutation built on it. The generator's state x steps to
 * 16807 x mod (2^31 - 1), Uniform returns the new state over the modulus, and Between scales one
 * such draw to an integer range. Many tests run a second generator from the same seed beside the
 * object under test: equal states afterwards show that both consumed the same number of draws,
 * which the reproducibility of a noted seed depends on. Seeds taken from the clock are made
 * repeatable by setting TREVISK_CLOCK.
 */
#include "generate/random.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "../clock_variable.h"

namespace {

// The step in 32-bit arithmetic only, splitting x into 16-bit halves so that no intermediate value
// exceeds 32 bits: an independent route to 16807 x mod (2^31 - 1).
int32_t SplitStep(int32_t x) {
  const int32_t hi = x / 65536;
  // The low half is at most 65535, so the product is at most 1101446745 and fits in 31 bits.
  const int32_t loProduct = (x - hi * 65536) * 16807;
  const int32_t carry = loProduct / 65536;
  const int32_t f = hi * 16807 + carry;
  // The full product is f * 65536 plus the low 16 bits. Every 32768 in f is worth 2^31, which is 1
  // modulo 2^31 - 1, so k such parts are taken out of f and added back as plain k.
  const int32_t k = f / 32768;
  // The modulus is subtracted first, while the value is small; adding the high part before that
  // could pass 2^31 - 1 and overflow.
  x = ((loProduct - carry * 65536) - 2147483647) + (f - k * 32768) * 65536 + k;
  // A negative value means that the sum was below the modulus and the subtraction came too early.
  // From x = 1 the line above gives 16807 - 2147483647, and this restores 16807.
  if (x < 0) x += 2147483647;
  return x;
}

TRandom Seeded(int32_t s) {
  TRandom rng;
  rng.SetSeed(s);
  return rng;
}

std::vector<int> ItemsOf(const TPermutation& p) {
  std::vector<int> items;
  for (int i = 1; i <= p.Count(); ++i) items.push_back(p.Item(i));
  return items;
}

TEST(RandomTest, FromSeedOneTheFirstStatesAreTheMinimalStandardOnes) {
  TRandom rng = Seeded(1);
  EXPECT_DOUBLE_EQ(rng.Uniform(), 16807.0 / 2147483647.0);
  EXPECT_EQ(rng.GetSeed(), 16807);
  rng.Uniform();
  EXPECT_EQ(rng.GetSeed(), 282475249);
  rng.Uniform();
  EXPECT_EQ(rng.GetSeed(), 1622650073);
}

// A long run from a known start: a single wrong step anywhere in it would change all the states
// after it.
TEST(RandomTest, FromSeedOneTheTenThousandthStateIs1043618065) {
  TRandom rng = Seeded(1);
  for (int i = 0; i < 10000; ++i) rng.Uniform();
  EXPECT_EQ(rng.GetSeed(), 1043618065);
}

TEST(RandomTest, TheLargestSeedStepsTo2147466840) {
  TRandom rng = Seeded(2147483646);
  rng.Uniform();
  // The seed is -1 modulo 2147483647, so one step gives -16807, that is 2147483647 - 16807.
  EXPECT_EQ(rng.GetSeed(), 2147466840);
}

TEST(RandomTest, StepAgreesWithThe32BitSplitMethod) {
  // Chosen around the places where arithmetic can go wrong: both sides of the 16-bit split, the
  // middle and the top of the range, and the quotient and remainder of the modulus by 16807 (16807
  // * 127773 + 2836 = 2147483647).
  std::vector<int32_t> states = {1, 2, 16807, 65535, 65536, 65537, 127773, 2836,
                                 1073741823, 1073741824, 2147483645, 2147483646};
  TRandom walk = Seeded(123456789);
  for (int i = 0; i < 100000; ++i) {
    walk.Uniform();
    states.push_back(walk.GetSeed());
  }
  for (int32_t x : states) {
    TRandom rng = Seeded(x);
    rng.Uniform();
    ASSERT_EQ(rng.GetSeed(), SplitStep(x)) << "from " << x;
  }
}

TEST(RandomTest, UniformIsStrictlyBetweenZeroAndOneAndIsTheStateOverTheModulus) {
  for (int32_t s : {1, 2147483646, 48271, 1043618065}) {
    TRandom rng = Seeded(s);
    for (int i = 0; i < 10000; ++i) {
      const double u = rng.Uniform();
      ASSERT_GT(u, 0.0);
      ASSERT_LT(u, 1.0);
      // GetSeed is read after the draw, because Uniform steps first and returns the new state.
      ASSERT_DOUBLE_EQ(u, rng.GetSeed() / 2147483647.0);
    }
  }
}

// The stored seed is the given one modulo 2147483647, with a result of 0 replaced by 1. INT32_MIN
// is one below minus the modulus, so it counts as -1 and becomes 2147483646.
TEST(RandomTest, SeedsOutsideTheUsedRangeAreReducedIntoIt) {
  struct Case {
    int32_t given, stored;
  };
  const Case cases[] = {
      {1, 1},
      {2147483646, 2147483646},
      {0, 1},                        // 0 would be a fixed point
      {2147483647, 1},               // the modulus itself is 0
      {-1, 2147483646},
      {-2147483647, 1},
      {INT32_MIN, 2147483646},
      {-16807, 2147483647 - 16807},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Seeded(c.given).GetSeed(), c.stored) << "seed " << c.given;
  }
  TRandom fromZero = Seeded(0);
  fromZero.Uniform();
  EXPECT_EQ(fromZero.GetSeed(), 16807) << "a seed of 0 must not freeze the generator";
}

TEST(RandomTest, TheSameSeedGivesTheSameSequence) {
  TRandom a = Seeded(20261222);
  TRandom b = Seeded(20261222);
  for (int i = 0; i < 1000; ++i) {
    ASSERT_EQ(a.Uniform(), b.Uniform());
    // Mixing both kinds of draw also shows that they advance one common state.
    ASSERT_EQ(a.Between(-7, 93), b.Between(-7, 93));
  }
}

// The result is certain, yet a number is drawn all the same, so the count of draws never depends
// on the bounds.
TEST(RandomTest, BetweenOneAndOneIsOneAndConsumesOneDraw) {
  TRandom rng = Seeded(42);
  TRandom reference = Seeded(42);
  for (int i = 0; i < 100; ++i) {
    EXPECT_EQ(rng.Between(1, 1), 1);
    reference.Uniform();
    ASSERT_EQ(rng.GetSeed(), reference.GetSeed());
  }
}

TEST(RandomTest, BetweenIsLoPlusTheTruncatedScaledDraw) {
  TRandom rng = Seeded(1);
  // First draw 16807 / (2^31 - 1) ~ 7.8e-6: any width below 128 000 gives lo.
  EXPECT_EQ(rng.Between(10, 20), 10);
  // Second draw ~0.1315: 1 + Trunc(100 * 0.1315) = 14.
  EXPECT_EQ(rng.Between(1, 100), 14);
  // Third draw ~0.7556.
  EXPECT_EQ(rng.Between(0, 9), 7);
}

TEST(RandomTest, BetweenStaysWithinItsBoundsAndReachesBoth) {
  struct Case {
    int32_t lo, hi;
    bool bothEndsExpected;
  };
  // The ranges at both ends of int32_t, and the two of 2^31 values or more, have widths or sums
  // that would overflow in 32-bit arithmetic. In those two wide ranges 100000 draws cannot be
  // expected to hit either exact end, so only the bounds are checked.
  const Case cases[] = {
      {1, 2, true},
      {0, 9, true},
      {-5, 5, true},
      {1, 100, true},
      {-2147483647 - 1, -2147483647 + 2, true},
      {2147483647 - 3, 2147483647, true},
      {-2147483647 - 1, 2147483647, false},
      {0, 2147483647, false},
  };
  for (const Case& c : cases) {
    TRandom rng = Seeded(31337);
    bool sawLo = false, sawHi = false;
    for (int i = 0; i < 100000; ++i) {
      const int32_t v = rng.Between(c.lo, c.hi);
      ASSERT_GE(v, c.lo) << c.lo << ".." << c.hi;
      ASSERT_LE(v, c.hi) << c.lo << ".." << c.hi;
      sawLo = sawLo || v == c.lo;
      sawHi = sawHi || v == c.hi;
    }
    if (c.bothEndsExpected) {
      EXPECT_TRUE(sawLo && sawHi) << c.lo << ".." << c.hi;
    }
  }
}

TEST(RandomTest, BetweenWithReversedBoundsGivesLoAndStillDraws) {
  TRandom rng = Seeded(5);
  TRandom reference = Seeded(5);
  EXPECT_EQ(rng.Between(9, 3), 9);
  reference.Uniform();
  EXPECT_EQ(rng.GetSeed(), reference.GetSeed());
}

TEST(RandomTest, ClockSeedIsInRangeAndReproducibleUnderAFixedClock) {
  ClockVariable restore;
  setenv("TREVISK_CLOCK", "2026-12-22 13:45:07", 1);
  TRandom a, b;
  a.InitFromClock();
  b.InitFromClock();
  EXPECT_EQ(a.GetSeed(), b.GetSeed());
  EXPECT_GE(a.GetSeed(), 1);
  EXPECT_LE(a.GetSeed(), 2147483646);

  // The last argument 1 makes setenv replace the value set above; with 0 the old time would stay.
  setenv("TREVISK_CLOCK", "2026-12-22 13:45:08", 1);
  TRandom c;
  c.InitFromClock();
  EXPECT_NE(c.GetSeed(), a.GetSeed()) << "a second later should give another seed";
}

TEST(RandomTest, ClockSeedsOverManyClockTimesStayInRange) {
  ClockVariable restore;
  for (int minute = 0; minute < 60; ++minute) {
    for (int second = 0; second < 60; ++second) {
      char text[32];
      std::snprintf(text, sizeof text, "2026-12-22 07:%02d:%02d", minute, second);
      setenv("TREVISK_CLOCK", text, 1);
      TRandom rng;
      rng.InitFromClock();
      // State 0 would step to itself for ever, and the modulus itself is 0 in this arithmetic, so
      // neither may come out of any clock time.
      ASSERT_GE(rng.GetSeed(), 1) << text;
      ASSERT_LE(rng.GetSeed(), 2147483646) << text;
    }
  }
}

TEST(PermutationTest, InitGivesTheIdentityAndKeepsTheSeed) {
  TPermutation p;
  p.Init(7, 99);
  EXPECT_EQ(p.Count(), 7);
  EXPECT_EQ(p.GetStartSeed(), 99);
  EXPECT_EQ(ItemsOf(p), (std::vector<int>{1, 2, 3, 4, 5, 6, 7}));
}

TEST(PermutationTest, InitWithSeedZeroTakesTheClockSeedAsStartSeed) {
  ClockVariable restore;
  setenv("TREVISK_CLOCK", "2026-12-22 13:45:07", 1);
  TRandom clock;
  clock.InitFromClock();

  TPermutation p;
  p.Init(10, 0);
  EXPECT_EQ(p.GetStartSeed(), clock.GetSeed());

  // Typing the noted seed in again reproduces the shuffle.
  TPermutation again;
  // A clock seed is at least 1, so this call is not taken as another request for the clock, which
  // a seed of 0 would be.
  again.Init(10, p.GetStartSeed());
  p.Shuffle();
  again.Shuffle();
  EXPECT_EQ(ItemsOf(p), ItemsOf(again));
}

// Lengths outside the range are cut to it rather than refused: 250 becomes the maximum and -3
// becomes 0. The second Init reuses the object, so nothing of the longer permutation may remain,
// and shuffling no items must be harmless.
TEST(PermutationTest, LengthIsClampedToTheLeafLimit) {
  TPermutation p;
  p.Init(250, 1);
  EXPECT_EQ(p.Count(), kMaxPermutationItems);
  p.Shuffle();
  std::vector<int> items = ItemsOf(p);
  std::sort(items.begin(), items.end());
  for (int i = 0; i < kMaxPermutationItems; ++i) EXPECT_EQ(items[i], i + 1);

  p.Init(-3, 1);
  EXPECT_EQ(p.Count(), 0);
  p.Shuffle();
  EXPECT_TRUE(ItemsOf(p).empty());
}

TEST(PermutationTest, ShuffleOfOneItemChangesNothing) {
  TPermutation p;
  p.Init(1, 12345);
  for (int i = 0; i < 10; ++i) {
    p.Shuffle();
    EXPECT_EQ(ItemsOf(p), (std::vector<int>{1}));
  }
}

TEST(PermutationTest, ShuffleOfTwoItemsSwapsExactlyWhenTheDrawIsBelowOneHalf) {
  // One draw u a shuffle: Items[2] is exchanged with Items[Trunc(2u) + 1], which is Items[1] for
  // u < 1/2 and itself otherwise.
  TPermutation p;
  p.Init(2, 777);
  TRandom draws = Seeded(777);
  // Kept across the rounds, as each shuffle starts from the order the last one left, not from the
  // identity.
  std::vector<int> expected = {1, 2};
  for (int i = 0; i < 200; ++i) {
    if (draws.Uniform() < 0.5) std::swap(expected[0], expected[1]);
    p.Shuffle();
    ASSERT_EQ(ItemsOf(p), expected) << "shuffle " << i;
  }
}

TEST(PermutationTest, ShuffleFillsPositionsFromTheBackDrawingNMinusOneNumbers) {
  // Successive shuffles only line up with this if each one consumes exactly N - 1 draws.
  for (int n : {3, 5, 17, 100}) {
    TPermutation p;
    p.Init(n, 4242);
    TRandom draws = Seeded(4242);
    // One element more than needed, so that the indices run from 1 as the items do; element 0 is
    // skipped in the comparison.
    std::vector<int> expected(n + 1);
    for (int i = 1; i <= n; ++i) expected[i] = i;
    for (int round = 0; round < 20; ++round) {
      for (int k = n; k >= 2; --k) {
        // The draw is below 1, so j lies in 1..k and an item may stay in place. With k = 5 a draw
        // of 0.7556 gives 3.778, truncated to 3, so j = 4.
        const int j = static_cast<int>(draws.Uniform() * k) + 1;
        std::swap(expected[k], expected[j]);
      }
      p.Shuffle();
      ASSERT_EQ(ItemsOf(p), std::vector<int>(expected.begin() + 1, expected.end()))
          << "n " << n << " round " << round;
    }
  }
}

TEST(PermutationTest, EveryShuffleIsAPermutation) {
  for (int n : {2, 3, 10, 64, 99, 100}) {
    TPermutation p;
    p.Init(n, 2718281);
    for (int round = 0; round < 200; ++round) {
      p.Shuffle();
      std::vector<bool> seen(n + 1, false);
      for (int i = 1; i <= n; ++i) {
        const int v = p.Item(i);
        // The range must be checked before v is used as an index into seen. Then n values in 1..n
        // with none repeated are a permutation.
        ASSERT_GE(v, 1);
        ASSERT_LE(v, n);
        ASSERT_FALSE(seen[v]) << v << " twice, n " << n;
        seen[v] = true;
      }
    }
  }
}

TEST(PermutationTest, EachPositionTakesEachValueAboutEquallyOften) {
  constexpr int kN = 6;
  constexpr int kRounds = 60000;
  TPermutation p;
  p.Init(kN, 161803);
  std::array<std::array<int, kN + 1>, kN + 1> counts{};
  for (int round = 0; round < kRounds; ++round) {
    p.Shuffle();
    for (int i = 1; i <= kN; ++i) ++counts[i][p.Item(i)];
  }
  const double expected = static_cast<double>(kRounds) / kN;
  for (int i = 1; i <= kN; ++i) {
    for (int v = 1; v <= kN; ++v) {
      // The expected count is 60000 / 6 = 10000, give or take 500. Chance alone spreads it by
      // about 91, and the seed is fixed, so the outcome is the same on every run.
      EXPECT_NEAR(counts[i][v], expected, 0.05 * expected) << "position " << i << " value " << v;
    }
  }
}

TEST(PermutationTest, AllOrdersOfThreeAreAboutEquallyLikely) {
  // A biased swap rule (j drawn from all N positions) skews the six orders by a third or more.
  constexpr int kRounds = 60000;
  TPermutation p;
  p.Init(3, 8675309);
  std::map<std::vector<int>, int> counts;
  for (int round = 0; round < kRounds; ++round) {
    p.Shuffle();
    ++counts[ItemsOf(p)];
  }
  // An order that never came up has no entry in the map, so the loop below could not notice it;
  // the count of entries does.
  ASSERT_EQ(counts.size(), 6u);
  for (const auto& [order, count] : counts) {
    // With j drawn from all three positions the two draws would have 9 equally likely outcomes of
    // about 6667 rounds each, and no whole number of those comes near 10000.
    EXPECT_NEAR(count, kRounds / 6.0, 0.05 * kRounds / 6.0);
  }
}

}  // namespace
