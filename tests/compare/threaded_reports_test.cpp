// The long reports computed on several threads: every byte, the histogram, the error and the
// progress the same as on one thread, and a cancel leaving what a cancel on one thread leaves.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "compare/distance_measure.h"
#include "compare/distance_report.h"
#include "compare/profile_comparison.h"
#include "compare/triplets.h"
#include "output/error_info.h"
#include "output/histogram.h"
#include "output/progress.h"
#include "output/text_sink.h"
#include "tests/compare/profile_fixture.h"
#include "tests/core/tree_builder.h"
#include "tests/thread_count.h"

namespace {

using compare_test::Fill;
using thread_test::ScopedThreads;
using tree_test::RandomTreeText;

// Everything a report leaves behind.
struct TOutcome {
  std::string Text;
  std::string Histogram;  // its summary, or "none"
  int Error = 0;
  int MeterDone = 0;
  int Updates = 0;

  bool operator==(const TOutcome&) const = default;
};

std::string Summary(THistogram* histogram) {
  if (histogram == nullptr) return "none";
  TStringSink sink;
  histogram->Report(sink);
  return sink.Text();
}

class ThreadedReports : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetErrorInfo();
    SetCancelRequested(false);
  }
  void TearDown() override {
    SetCurrentProgress(nullptr);
    SetCancelRequested(false);
    ResetErrorInfo();
  }

  // The distance table of `flags` on `threads` threads; the display cancels at its update
  // `cancelAt` (0: never).
  TOutcome Table(TProfile& profile, uint16_t flags, int threads, int cancelAt = 0) {
    ScopedThreads scoped(threads);
    ResetErrorInfo();
    TRecordingProgress progress;
    progress.CancelAtUpdate(cancelAt);
    SetCurrentProgress(&progress);
    TStringSink sink;
    const std::unique_ptr<THistogram> histogram = DistanceTable(sink, profile, flags, true);
    SetCurrentProgress(nullptr);
    SetCancelRequested(false);
    return {sink.Text(), Summary(histogram.get()), ErrorInfo().Code, progress.MeterDone(),
            progress.Updates()};
  }

  TOutcome Comparison(const TProfile& p1, const TProfile& p2, uint16_t flags, bool all, int threads,
                      int cancelAt = 0) {
    ScopedThreads scoped(threads);
    ResetErrorInfo();
    TRecordingProgress progress;
    progress.CancelAtUpdate(cancelAt);
    SetCurrentProgress(&progress);
    TStringSink sink;
    int16_t error = 0;
    const std::unique_ptr<THistogram> histogram = CompareProfiles(sink, p1, p2, flags, all, true, error);
    SetCurrentProgress(nullptr);
    SetCancelRequested(false);
    EXPECT_EQ(error, ErrorInfo().Code);
    return {sink.Text(), Summary(histogram.get()), error, progress.MeterDone(), progress.Updates()};
  }
};

// Random trees over n leaves; degree 2 gives binary trees.
std::vector<std::string> RandomTrees(int count, int n, uint32_t seed, int degree) {
  std::vector<std::string> trees;
  for (int k = 0; k < count; ++k)
    trees.push_back(RandomTreeText(n, seed + static_cast<uint32_t>(k) * 7919u, degree));
  return trees;
}

// A profile as a user leaves it: rooted or not, some leaves pruned, some trees inactive.
struct TProfileCase {
  const char* Name;
  int Trees, Leaves, Degree;
  bool Rooted, Pruned, Inactive;
};

constexpr TProfileCase kProfiles[] = {
    {"rooted binary", 34, 14, 2, true, false, false},
    {"unrooted binary, pruned", 30, 16, 2, false, true, false},
    {"rooted binary, pruned, inactive", 33, 13, 2, true, true, true},
    {"rooted polytomies, inactive", 32, 12, 4, true, false, true},
    {"unrooted polytomies, pruned", 30, 15, 3, false, true, false},
};

void Make(TProfile& profile, const TProfileCase& c, uint32_t seed) {
  Fill(profile, c.Leaves, RandomTrees(c.Trees, c.Leaves, seed, c.Degree), c.Rooted);
  if (c.Pruned) {
    TLeafSet present;
    for (int leaf = 1; leaf <= c.Leaves; ++leaf) {
      if (leaf % 5 != 2) present.Include(leaf);
    }
    profile.SetPresentLeaves(present);
  }
  if (c.Inactive) {
    for (int i = 3; i <= c.Trees; i += 4) profile.Trees.Deactivate(i);
  }
  profile.SetFlags(pfFullyResolved, c.Degree == 2);
}

std::vector<uint16_t> AllFlags(bool binary) {
  std::vector<uint16_t> flags{dfPartition};
  for (uint16_t kind : {dfTriplets, dfQuartets}) {
    for (uint16_t value : {tqSD, tqDC, tqEA, tqSJA, tqResolvedDifferent, tqResolvedSame, tqAllValues})
      flags.push_back(static_cast<uint16_t>(kind | value));
  }
  if (binary) {
    for (uint16_t nni : {dfNniDra, dfNniDrs, dfNniDus}) flags.push_back(nni);
    flags.push_back(dfAgreement);
  }
  return flags;
}

TEST_F(ThreadedReports, DistanceTablesAreTheSameOnAnyNumberOfThreads) {
  uint32_t seed = 11;
  for (const TProfileCase& c : kProfiles) {
    TProfile profile;
    Make(profile, c, seed += 101);
    for (uint16_t flags : AllFlags(c.Degree == 2)) {
      SCOPED_TRACE(std::string(c.Name) + ", flags " + std::to_string(flags));
      const TOutcome one = Table(profile, flags, 1);
      ASSERT_FALSE(one.Text.empty());
      EXPECT_EQ(one.Error, 0);
      for (int threads : {2, 3, 8}) EXPECT_EQ(Table(profile, flags, threads), one) << threads << " threads";
    }
  }
}

// The display's n-th update presses Cancel: one thread and several stop at the same cell, with
// the same text, error 99 and no histogram.
TEST_F(ThreadedReports, ACancelDuringATableLeavesWhatOneThreadLeaves) {
  TProfile profile;
  Make(profile, kProfiles[0], 5);
  for (uint16_t flags : {dfPartition, static_cast<uint16_t>(dfQuartets | tqSD),
                         static_cast<uint16_t>(dfTriplets | tqAllValues), dfAgreement}) {
    for (int cancelAt : {3, 4, 17, 60}) {
      SCOPED_TRACE("flags " + std::to_string(flags) + ", cancel at update " + std::to_string(cancelAt));
      const TOutcome one = Table(profile, flags, 1, cancelAt);
      EXPECT_EQ(one.Error, kErrUserInterrupt);
      EXPECT_EQ(one.Histogram, "none");
      EXPECT_EQ(one.Text.back(), '\n');
      for (int threads : {2, 6})
        EXPECT_EQ(Table(profile, flags, threads, cancelAt), one) << threads << " threads";
    }
  }
}

// A cancel pressed at any moment, seen first by the workers or first by the writing thread:
// the report is the whole table cut after one of its cells, its row ended.
TEST_F(ThreadedReports, ACancelAtAnyMomentCutsTheTableAfterACell) {
  TProfile profile;
  Fill(profile, 60, RandomTrees(70, 60, 3, 2), true);
  const uint16_t flags = dfQuartets | tqResolvedDifferent;
  const TOutcome whole = Table(profile, flags, 4);
  ASSERT_EQ(whole.Error, 0);
  std::mt19937 rng(7);
  for (int run = 0; run < 6; ++run) {
    ScopedThreads scoped(4);
    ResetErrorInfo();
    SetCancelRequested(false);
    TStringSink sink;
    const auto delay = std::chrono::microseconds(std::uniform_int_distribution<int>(0, 20000)(rng));
    std::thread presser([delay] {
      std::this_thread::sleep_for(delay);
      SetCancelRequested(true);
    });
    const std::unique_ptr<THistogram> histogram = DistanceTable(sink, profile, flags, true);
    presser.join();
    const std::string& text = sink.Text();
    if (ErrorInfo().Code == 0) {
      EXPECT_EQ(text, whole.Text);  // the table was done before the press
      continue;
    }
    EXPECT_EQ(ErrorInfo().Code, kErrUserInterrupt);
    EXPECT_EQ(histogram, nullptr);
    ASSERT_FALSE(text.empty());
    ASSERT_EQ(text.back(), '\n');
    // Every line but the last is the whole table's; the last is the start of its line, ending
    // after a cell (a row number, "│ " and cells, each as wide as the row number).
    const std::size_t lastStart = text.rfind('\n', text.size() - 2) + 1;
    ASSERT_EQ(whole.Text.compare(0, text.size() - 1, text, 0, text.size() - 1), 0) << text.substr(lastStart);
    const std::string last = text.substr(lastStart, text.size() - 1 - lastStart);
    const std::size_t bar = last.find("│ ");
    ASSERT_NE(bar, std::string::npos) << last;
    const std::size_t cells = last.size() - bar - std::string("│ ").size();
    EXPECT_GT(cells, 0u);
    EXPECT_EQ(cells % bar, 0u) << last;
  }
}

TEST_F(ThreadedReports, ProfileComparisonsAreTheSameOnAnyNumberOfThreads) {
  // P2's leaves are P1's in another order, two of them unknown to P1 and one of P1's missing.
  const int n = 14;
  uint32_t seed = 3;
  for (const TProfileCase& c : kProfiles) {
    TProfile p1, p2;
    Make(p1, c, seed += 17);
    Fill(p2, n, RandomTrees(c.Trees - 7, n, seed + 5, c.Degree), c.Rooted);
    p2.Labels.Init();
    for (int k = 1; k <= n; ++k) {
      const int other = (k * 5) % n + 1;
      const std::string label =
          other > c.Leaves - 1 ? "x" + std::to_string(k) : std::string(p1.Labels.LabelText(other));
      ASSERT_EQ(p2.Labels.AddLabel(label, k), 0) << label;
    }
    p2.Labels.SetHasLabels();
    if (c.Inactive) p2.Trees.Deactivate(2);
    p2.SetFlags(pfFullyResolved, c.Degree == 2);
    std::vector<uint16_t> flags{dfPartition, static_cast<uint16_t>(dfTriplets | tqSD),
                                static_cast<uint16_t>(dfQuartets | tqResolvedDifferent),
                                static_cast<uint16_t>(dfTriplets | tqSJA)};
    if (c.Degree == 2) {
      flags.push_back(dfNniDus);
      flags.push_back(dfAgreement);
    }
    for (uint16_t f : flags) {
      for (bool all : {true, false}) {
        SCOPED_TRACE(std::string(c.Name) + ", flags " + std::to_string(f) + (all ? ", all" : ", pairs"));
        const TOutcome one = Comparison(p1, p2, f, all, 1);
        EXPECT_EQ(one.Error, 0);
        for (int threads : {2, 5})
          EXPECT_EQ(Comparison(p1, p2, f, all, threads), one) << threads << " threads";
        // The values are those of the single pairs, in some order: their histograms agree.
        if (!all) continue;
        const TProfile& columns = p1.ActiveCount() >= p2.ActiveCount() ? p1 : p2;
        const TProfile& rows = &columns == &p1 ? p2 : p1;
        TProfileComparison single(columns, rows, f, false);
        single.MatchLeaves();
        THistogram expected(RealValued(f) ? THistogram::hkReal : THistogram::hkInteger);
        expected.SetTitles(HistogramAxisLabel(f), "Pairs", "Tree-to-tree distances");
        for (int i = columns.Trees.NextActiveAfter(0); i != 0; i = columns.Trees.NextActiveAfter(i)) {
          for (int j = rows.Trees.NextActiveAfter(0); j != 0; j = rows.Trees.NextActiveAfter(j)) {
            double value = 0;
            ASSERT_TRUE(single.PairValue(i, j, value));
            if (RealValued(f)) {
              expected.AddReal(value);
            } else {
              expected.Add(static_cast<int32_t>(value));
            }
          }
        }
        EXPECT_EQ(one.Histogram, Summary(&expected));
      }
    }
  }
}

// The partition metric takes many rows an item: more rows than one item holds (P2, with more
// active trees, gives the columns, so P1's 90 trees are the rows), some trees inactive.
TEST_F(ThreadedReports, ComparisonsOfManyRowsAreTheSameOnAnyNumberOfThreads) {
  TProfile p1, p2;
  Fill(p1, 10, RandomTrees(90, 10, 21, 3), true);
  Fill(p2, 10, RandomTrees(150, 10, 22, 2), false);
  p2.Trees.Deactivate(70);
  for (uint16_t flags : {dfPartition, static_cast<uint16_t>(dfTriplets | tqResolvedSame)}) {
    SCOPED_TRACE("flags " + std::to_string(flags));
    const TOutcome one = Comparison(p1, p2, flags, true, 1);
    EXPECT_EQ(one.Error, 0);
    EXPECT_NE(one.Text.find("\n    90 │"), std::string::npos);
    for (int threads : {3, 8})
      EXPECT_EQ(Comparison(p1, p2, flags, true, threads), one) << threads << " threads";
  }
  // A cancel inside the second item of rows.
  const TOutcome one = Comparison(p1, p2, dfPartition, true, 1, 5);
  EXPECT_EQ(one.Error, kErrUserInterrupt);
  EXPECT_EQ(Comparison(p1, p2, dfPartition, true, 4, 5), one);
}

TEST_F(ThreadedReports, ACancelDuringAComparisonLeavesWhatOneThreadLeaves) {
  TProfile p1, p2;
  Fill(p1, 12, RandomTrees(36, 12, 9, 2), true);
  Fill(p2, 12, RandomTrees(31, 12, 10, 2), true);
  for (bool all : {true, false}) {
    for (int cancelAt : {3, 5, 12, 25}) {
      SCOPED_TRACE(std::string(all ? "all" : "pairs") + ", cancel at update " + std::to_string(cancelAt));
      const TOutcome one = Comparison(p1, p2, dfQuartets | tqSD, all, 1, cancelAt);
      EXPECT_EQ(one.Error, kErrUserInterrupt);
      EXPECT_EQ(one.Histogram, "none");
      for (int threads : {2, 7}) {
        EXPECT_EQ(Comparison(p1, p2, dfQuartets | tqSD, all, threads, cancelAt), one)
            << threads << " threads";
      }
    }
  }
}

}  // namespace
