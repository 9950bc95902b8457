/*
 * Checks a histogram of whole numbers 0 to 5000, where real values are kept as whole thousandths
 * in the same bins. Values go in through Add or AddReal; MakeClasses then groups the bins into
 * classes and ComputeStatistics derives mean and spread, and the getters are read after those
 * calls. Report needs neither call first, so the report tests compare its text straight after
 * filling. Other tests set the results beside tables worked out by hand or beside a direct
 * computation on random data, and the rest cover overflow, empty input and titles.
 */
#include "output/histogram.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "output/text_sink.h"

namespace {

// Only fills the bins. A caller that reads classes or statistics must still call MakeClasses or
// ComputeStatistics on the result.
THistogram Filled(uint8_t kind, const std::vector<int32_t>& values) {
  THistogram h(kind);
  for (int32_t v : values) h.Add(v);
  return h;
}

std::string ReportText(THistogram& h) {
  TStringSink sink;
  h.Report(sink);
  return sink.Text();
}

// The fullest class gets 30 blocks and the others a proportional share: counts 2 and 1 give 30 and
// 15. The sd divides by n - 1: the squared distances from 4/3 add up to 2/3, half of that is 1/3,
// and its root is 0.577.
TEST(Histogram, ReportOfOneOneTwoDrawsBarsOfThirtyAndFifteen) {
  THistogram h = Filled(THistogram::hkInteger, {1, 1, 2});
  EXPECT_EQ(ReportText(h), R"(Histogram

Class

      1 │░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░(2)
      2 │░░░░░░░░░░░░░░░(1)
        └────────────────────────────────────────

Summary statistics

   n:          3
Mean:          1.333
  sd:          0.577
 min:          1
 max:          2

)");
}

// The ignored 6000 must not reach n, mean or max, or widen the classes. Class 1 is empty but keeps
// its line, so the axis has no gaps.
TEST(Histogram, ValuesAboveTheLimitAreWarnedOfAndLeftOut) {
  THistogram h = Filled(THistogram::hkInteger, {0, 2, 6000});
  EXPECT_EQ(ReportText(h), R"(Histogram

WARNING: The range of allowed data (0-5000) was exceeded!
         1 values were ignored.

Class

      0 │░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░(1)
      1 │
      2 │░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░(1)
        └────────────────────────────────────────

Summary statistics

   n:          2
Mean:          1.000
  sd:          1.414
 min:          0
 max:          2

)");
}

// 0.25 and 0.30 fall in classes 5 and 6 of width 0.05; 1.5 lies beyond the last class (1.000) but
// counts in the statistics.
TEST(Histogram, RealDataHasTwentyOneClassesOfWidthFiveHundredths) {
  // 0.25 is kept as 250 thousandths and 250 / 50 = 5, its class. The mean still takes in 1.5: 2.05
  // / 3 = 0.683.
  THistogram h(THistogram::hkReal);
  for (double x : {0.25, 0.30, 1.5}) h.AddReal(x);
  EXPECT_EQ(ReportText(h), R"(Histogram

Class

  0.000 │
  0.050 │
  0.100 │
  0.150 │
  0.200 │
  0.250 │░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░(1)
  0.300 │░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░(1)
  0.350 │
  0.400 │
  0.450 │
  0.500 │
  0.550 │
  0.600 │
  0.650 │
  0.700 │
  0.750 │
  0.800 │
  0.850 │
  0.900 │
  0.950 │
  1.000 │
        └────────────────────────────────────────

Summary statistics

   n:          3
Mean:          0.683
  sd:          0.708
 min:          0.250
 max:          1.500

)");
}

// For 3 to 240 the width is NiceWidth(237 / 100 + 1) = NiceWidth(3) = 5 and the start is 3 rounded
// down to 0, so 240 falls in class 48.
TEST(Histogram, ClassTextIsOneLineAClassWithBoundTabAndCount) {
  THistogram h = Filled(THistogram::hkInteger, {3, 3, 3, 7, 240});
  h.MakeClasses();
  std::string expected;
  for (int k = 0; k <= 48; ++k) {
    // The three 3s share class 0 (0 to 4), 7 is in class 1 (5 to 9) and 240 opens class 48; the
    // classes between are listed with count 0.
    const int count = k == 0 ? 3 : k == 1 ? 1 : k == 48 ? 1 : 0;
    expected += std::to_string(5 * k) + "\t" + std::to_string(count) + "\n";
  }
  EXPECT_EQ(h.ClassText(), expected);

  THistogram r(THistogram::hkReal);
  r.AddReal(0.25);
  r.AddReal(0.25);
  r.AddReal(1.0);
  r.MakeClasses();
  const std::string text = r.ClassText();
  // A line for a real class with a one-digit count is 10 bytes: a bound padded to 7, a tab, the
  // digit and a newline. So 20 bytes are the first two lines.
  EXPECT_EQ(text.substr(0, 20), "  0.000\t0\n  0.050\t0\n");
  EXPECT_NE(text.find("\n  0.250\t2\n  0.300\t0\n"), std::string::npos);
  EXPECT_EQ(text.substr(text.size() - 10), "  1.000\t1\n");
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 21);
}

// The cases sit on both sides of each step: 20 stays 20 but 21 gives 50, and 50 stays 50 but 51
// gives 100.
TEST(Histogram, NiceWidthRoundsUpToOneTwoOrFiveTimesAPowerOfTen) {
  const std::vector<std::pair<int, int>> cases = {
      {1, 1},   {2, 2},    {3, 5},    {5, 5},     {6, 10},    {7, 10},   {9, 10},  {10, 10},
      {11, 20}, {12, 20},  {19, 20},  {20, 20},   {21, 50},   {29, 50},  {30, 50}, {31, 100},
      {50, 50}, {51, 100}, {60, 100}, {100, 100}, {101, 200}, {250, 500}};
  for (auto [a, width] : cases) EXPECT_EQ(THistogram::NiceWidth(a), width) << "a = " << a;
}

// The smallest and largest value put in, and what MakeClasses must make of them; classes is a
// number of classes, one more than LastClass().
struct ClassCase {
  int32_t min, max;
  int32_t width, start, classes;
};

// Worked example, 99 to 1099: 1000 / 100 + 1 = 11 gives width 20, 99 rounds down to start 80, and
// (1099 - 80) / 20 = 50 is the last class, so 51 classes. The row 195 to 1194 reaches the limit of
// 101, because its start moves down to 190.
TEST(Histogram, ClassWidthFollowsTheRangeOfTheValues) {
  const std::vector<ClassCase> cases = {
      {1, 2, 1, 1, 2},           {3, 240, 5, 0, 49},         {0, 99, 1, 0, 100},   {0, 100, 2, 0, 51},
      {0, 199, 2, 0, 100},       {1, 299, 5, 0, 60},         {7, 7, 1, 7, 1},      {99, 1099, 20, 80, 51},
      {195, 1194, 10, 190, 101}, {1000, 3100, 50, 1000, 43}, {0, 1900, 20, 0, 96}, {0, 2000, 50, 0, 41},
      {4999, 5000, 1, 4999, 2},  {0, 5000, 100, 0, 51},
  };
  for (const ClassCase& c : cases) {
    THistogram h = Filled(THistogram::hkInteger, {c.min, c.max});
    h.MakeClasses();
    SCOPED_TRACE(std::to_string(c.min) + ".." + std::to_string(c.max));
    EXPECT_EQ(h.Width(), c.width);
    EXPECT_EQ(h.Start(), c.start);
    // End is the largest value itself, not the upper bound of the last class.
    EXPECT_EQ(h.End(), c.max);
    EXPECT_EQ(h.LastClass() + 1, c.classes);
  }
}

// Every range of the bins: the classes start at or below the smallest value on a multiple of the
// width, the largest value falls in the last class, and there are never more than 101.
TEST(Histogram, EveryRangeFitsInAtMostOneHundredAndOneClasses) {
  for (int32_t lo : {0, 1, 9, 37, 195, 999, 2500}) {
    for (int32_t hi = lo; hi <= THistogram::kMaxValue; ++hi) {
      THistogram h = Filled(THistogram::hkInteger, {lo, hi});
      h.MakeClasses();
      ASSERT_LE(h.LastClass(), 100) << lo << ".." << hi;
      ASSERT_EQ(h.Start() % h.Width(), 0);
      ASSERT_LE(h.Start(), lo);
      ASSERT_GT(h.Start() + h.Width(), lo);
      ASSERT_EQ((hi - h.Start()) / h.Width(), h.LastClass());
      // The two values lie in the first and the last class. With a single class, as for 37 to 37,
      // these are the same one, and adding both would count it twice.
      ASSERT_EQ(h.ClassCount(0) + (h.LastClass() == 0 ? 0 : h.ClassCount(h.LastClass())), 2u);
    }
  }
}

TEST(Histogram, StatisticsAndClassesAgreeWithADirectComputationOnRandomData) {
  // A fixed seed gives the same values in every run, so a failing round can be repeated.
  std::mt19937 random(20261222);
  for (int round = 0; round < 50; ++round) {
    const int n = 2 + static_cast<int>(random() % 400);
    const int32_t lo = static_cast<int32_t>(random() % 3000);
    // lo + spread is at most kMaxValue, so no value overflows and Count must equal n. A spread of
    // 0 is possible and makes all values equal.
    const int32_t spread = static_cast<int32_t>(random() % (THistogram::kMaxValue - lo + 1));
    std::vector<int32_t> values;
    for (int i = 0; i < n; ++i) values.push_back(lo + static_cast<int32_t>(random() % (spread + 1)));
    THistogram h = Filled(THistogram::hkInteger, values);
    h.MakeClasses();
    h.ComputeStatistics();

    double sum = 0;
    for (int32_t v : values) sum += v;
    const double mean = sum / n;
    double squares = 0;
    for (int32_t v : values) squares += (v - mean) * (v - mean);
    const int32_t min = *std::min_element(values.begin(), values.end());
    const int32_t max = *std::max_element(values.begin(), values.end());
    // There are 101 slots because there can be that many classes. Slots past the last class stay
    // 0, and ClassCount must return 0 there too.
    std::vector<uint32_t> classes(101, 0);
    for (int32_t v : values) ++classes[static_cast<size_t>((v - h.Start()) / h.Width())];

    SCOPED_TRACE("round " + std::to_string(round));
    EXPECT_EQ(h.Count(), static_cast<uint32_t>(n));
    EXPECT_NEAR(h.Mean(), mean, 1e-9 * std::max(1.0, mean));
    // n is at least 2, so n - 1 is never 0.
    EXPECT_NEAR(h.SD(), std::sqrt(squares / (n - 1)), 1e-6);
    EXPECT_EQ(h.Low(), min);
    EXPECT_EQ(h.High(), max);
    EXPECT_EQ(h.Width(), THistogram::NiceWidth((max - min) / 100 + 1));
    for (int k = 0; k <= 100; ++k) EXPECT_EQ(h.ClassCount(k), classes[static_cast<size_t>(k)]) << k;
    EXPECT_EQ(h.MaxClassCount(), *std::max_element(classes.begin(), classes.end()));
  }
}

TEST(Histogram, RealStatisticsUseTheTruncatedThousandths) {
  std::mt19937 random(7);
  std::uniform_real_distribution<double> uniform(0.0, 5.0);
  THistogram h(THistogram::hkReal);
  std::vector<double> kept;
  std::vector<uint32_t> classes(101, 0);
  for (int i = 0; i < 1000; ++i) {
    const double x = uniform(random);
    h.AddReal(x);
    // The expected statistics come from the truncated value, not from x: 1.2349 counts as 1.234.
    const int stored = static_cast<int>(std::trunc(x * 1000));
    kept.push_back(stored / 1000.0);
    // Values above 1.000 belong to no class. The test must come before the division, since 1001 to
    // 1049 would also divide to 20, the class that holds 1.000 alone.
    if (stored <= 1000) ++classes[static_cast<size_t>(stored / 50)];
  }
  h.MakeClasses();
  h.ComputeStatistics();
  double sum = 0;
  for (double x : kept) sum += x;
  const double mean = sum / 1000;
  double squares = 0;
  for (double x : kept) squares += (x - mean) * (x - mean);
  EXPECT_EQ(h.Count(), 1000u);
  EXPECT_NEAR(h.Mean(), mean, 1e-9);
  EXPECT_NEAR(h.SD(), std::sqrt(squares / 999), 1e-9);
  // Compared without a tolerance: Low and High must be exactly the stored thousandths divided by
  // 1000.0.
  EXPECT_EQ(h.Low(), *std::min_element(kept.begin(), kept.end()));
  EXPECT_EQ(h.High(), *std::max_element(kept.begin(), kept.end()));
  EXPECT_EQ(h.LastClass(), 20);
  for (int k = 0; k <= 100; ++k) EXPECT_EQ(h.ClassCount(k), classes[static_cast<size_t>(k)]) << k;
}

// Only 5000 and -0.0005 land in bins, which makes N 2. The other six, NaN among them, add to
// Overflow and must leave MinValue and MaxValue as they are.
TEST(Histogram, ValuesOutsideTheBinsOnlyCountAsOverflow) {
  THistogram h;
  h.Add(5000);
  h.Add(5001);
  h.Add(6000);
  h.Add(-1);
  h.AddReal(5.5);
  h.AddReal(-2.0);
  h.AddReal(std::nan(""));
  h.AddReal(-0.0005);  // truncates to 0
  EXPECT_EQ(h.N(), 2u);
  EXPECT_EQ(h.Overflow(), 6u);
  EXPECT_EQ(h.Counts(5000), 1u);
  EXPECT_EQ(h.Counts(0), 1u);
  EXPECT_EQ(h.MinValue(), 0);
  EXPECT_EQ(h.MaxValue(), 5000);
  EXPECT_NE(ReportText(h).find("\n         6 values were ignored.\n"), std::string::npos);
}

// 7000 overflows, so the histogram stays empty though something was added. Report then writes
// nothing, not even the warning. WriteHistogram and WriteSummary, called directly, must cope with
// a count of 0 without printing a NaN or a bar.
TEST(Histogram, EmptyHistogramReportsNothingAndHasDefinedResults) {
  for (uint8_t kind : {THistogram::hkInteger, THistogram::hkReal}) {
    THistogram h(kind);
    h.Add(7000);
    EXPECT_EQ(ReportText(h), "");
    h.MakeClasses();
    h.ComputeStatistics();
    EXPECT_EQ(h.MaxClassCount(), 0u);
    EXPECT_EQ(h.Count(), 0u);
    EXPECT_EQ(h.Mean(), 0);
    EXPECT_EQ(h.SD(), 0);
    EXPECT_EQ(h.Low(), 0);
    EXPECT_EQ(h.High(), 0);
    TStringSink sink;
    h.WriteHistogram(sink);
    h.WriteSummary(sink);
    EXPECT_EQ(sink.Text().find("nan"), std::string::npos);
    EXPECT_EQ(sink.Text().find("░"), std::string::npos);
  }
  THistogram h;
  h.MakeClasses();
  EXPECT_EQ(h.Start(), 0);
  EXPECT_EQ(h.Width(), 1);
  EXPECT_EQ(h.ClassText(), "0\t0\n");
}

// With one value n - 1 is 0, so the sd is defined as 0 instead of being divided out, and Report
// stays silent as it does for no values.
TEST(Histogram, SingleValueReportsNothingAndHasNoSpread) {
  THistogram h;
  h.Add(42);
  EXPECT_EQ(ReportText(h), "");
  h.MakeClasses();
  h.ComputeStatistics();
  EXPECT_EQ(h.ClassText(), "42\t1\n");
  EXPECT_EQ(h.Mean(), 42);
  EXPECT_EQ(h.SD(), 0);
  EXPECT_EQ(h.Low(), 42);
  EXPECT_EQ(h.High(), 42);
}

TEST(Histogram, EqualRealValuesHaveZeroSpreadNotANumber) {
  THistogram h(THistogram::hkReal);
  // Three times 0.006: the sum of squares less S²/N rounds to a little below zero.
  for (int i = 0; i < 3; ++i) h.AddReal(0.0065);
  h.MakeClasses();
  h.ComputeStatistics();
  // The square root of that slightly negative number would be NaN, so the sd has to come out as
  // exactly 0.
  EXPECT_EQ(h.SD(), 0);
  TStringSink sink;
  h.WriteSummary(sink);
  EXPECT_NE(sink.Text().find("\n  sd:          0.000\n"), std::string::npos);
}

TEST(Histogram, InitStartsOverWithTheDefaultTitles) {
  THistogram h;
  h.SetTitles("Distance", "Pairs", std::string(100, 't'));
  h.Add(3);
  h.Add(9000);
  h.Init(THistogram::hkReal);
  EXPECT_EQ(h.Kind(), THistogram::hkReal);
  EXPECT_EQ(h.N(), 0u);
  EXPECT_EQ(h.Overflow(), 0u);
  EXPECT_EQ(h.Counts(3), 0u);
  // An empty histogram has its minimum at the top of the range and its maximum at 0, so the first
  // value added replaces both.
  EXPECT_EQ(h.MinValue(), 5000);
  EXPECT_EQ(h.MaxValue(), 0);
  EXPECT_EQ(h.XTitle(), "x axis");
  EXPECT_EQ(h.YTitle(), "y axis");
  EXPECT_EQ(h.Title(), "Title");
}

// The title is 81 bytes long. A plain cut at 80 would keep half of the last character, so that
// character goes entirely and 79 bytes remain.
TEST(Histogram, TitlesAreCutToEightyBytesAtACharacterBoundary) {
  THistogram h;
  std::string long_title(79, 'a');
  long_title += "é";  // two bytes: bytes 80 and 81
  h.SetTitles("Distance", "Pairs", long_title);
  EXPECT_EQ(h.XTitle(), "Distance");
  EXPECT_EQ(h.YTitle(), "Pairs");
  EXPECT_EQ(h.Title(), std::string(79, 'a'));
}

}  // namespace
