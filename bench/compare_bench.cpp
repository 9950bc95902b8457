// The tree-to-tree measures on pairs of random trees of 100 leaves, and whole distance tables.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "bench/bench_support.h"
#include "compare/agreement.h"
#include "compare/distance_measure.h"
#include "compare/distance_report.h"
#include "compare/nni.h"
#include "compare/partition.h"
#include "compare/triplets.h"
#include "core/tree.h"
#include "output/histogram.h"
#include "output/text_sink.h"
#include "profile/profile.h"

namespace {

// Labels, selection, leaf count and trees of a profile must all agree on this number, and the
// agreement calls are given it too.
constexpr int kLeaves = 100;

// A profile of `count` random trees (made once per count).
TProfile& Profile(int count) {
  // The vector holds pointers, so a reference returned earlier stays valid when the vector grows.
  // The profiles are shared by all benchmarks and keep the rooting last set, which is why every
  // user of Profile sets the rooting it needs before going on.
  static std::vector<std::unique_ptr<TProfile>> profiles;
  for (const auto& p : profiles) {
    if (p->TreeCount() == count) return *p;
  }
  auto profile = std::make_unique<TProfile>();
  profile->Labels.DefaultLabels(kLeaves);
  profile->Selection.Init(kLeaves);
  profile->LeafCount = kLeaves;
  // The seed depends on the count alone, so repeated runs with the same standard library measure
  // the same trees, while profiles of 2 and of 100 trees get different sequences.
  std::mt19937_64 rng(20261222 + static_cast<unsigned>(count));
  TTree tree;
  for (int i = 0; i < count; ++i) {
    // RandomJoinTree starts again from a star, so nothing of the previous tree is left in the
    // reused object.
    RandomJoinTree(tree, rng, kLeaves);
    profile->Trees.Add(tree);
  }
  profiles.push_back(std::move(profile));
  return *profiles.back();
}

// Working copies of trees 1 and 2.
struct TPair {
  TTree First, Second;
  // The rooting must be set before GetTree, so that the copies are taken under it. A failed copy
  // aborts the program, because timing a tree that was not loaded would give a meaningless figure.
  explicit TPair(bool rooted) {
    TProfile& profile = Profile(2);
    profile.SetRooting(rooted ? rsRooted : rsUnrooted);
    if (!profile.GetTree(1, First, true) || !profile.GetTree(2, Second, true)) std::abort();
    First.ComputeClusters();
    Second.ComputeClusters();
  }
};

void BM_PartitionDistance(benchmark::State& state) {
  // Arg(1) is the rooted case and Arg(0) the unrooted one. The pair is made before the loop, so
  // the time is that of the comparison alone.
  TPair pair(state.range(0) != 0);
  int sum = 0;
  for (auto _ : state) sum += PartitionDistance(pair.First, pair.Second);
  benchmark::DoNotOptimize(sum);
}
BENCHMARK(BM_PartitionDistance)->Arg(1)->Arg(0);

void BM_Triplets(benchmark::State& state) {
  TPair pair(true);
  TTripletCounts counts;
  for (auto _ : state) benchmark::DoNotOptimize(CountTriplets(pair.First, pair.Second, counts));
}
BENCHMARK(BM_Triplets)->Unit(benchmark::kMicrosecond);

void BM_Quartets(benchmark::State& state) {
  // The pair is taken as rooted here as well, so the times of triplets and quartets come from the
  // same two trees in the same state.
  TPair pair(true);
  TTripletCounts counts;
  for (auto _ : state) benchmark::DoNotOptimize(CountQuartets(pair.First, pair.Second, counts));
}
BENCHMARK(BM_Quartets)->Unit(benchmark::kMicrosecond);

// The same with the trees made ready once and one counter, as a table counts its pairs.
void BM_TripletsReady(benchmark::State& state) {
  TPair pair(true);
  TSubsetTree first, second;
  // Loading stays outside the loop. The difference from BM_Triplets therefore shows what preparing
  // the two trees costs for each pair.
  if (!first.Load(pair.First) || !second.Load(pair.Second)) std::abort();
  TSubsetCounter counter;
  TTripletCounts counts;
  for (auto _ : state) benchmark::DoNotOptimize(counter.Triplets(first, second, counts));
}
BENCHMARK(BM_TripletsReady)->Unit(benchmark::kMicrosecond);

void BM_QuartetsReady(benchmark::State& state) {
  TPair pair(true);
  TSubsetTree first, second;
  if (!first.Load(pair.First) || !second.Load(pair.Second)) std::abort();
  TSubsetCounter counter;
  TTripletCounts counts;
  for (auto _ : state) benchmark::DoNotOptimize(counter.Quartets(first, second, counts));
}
BENCHMARK(BM_QuartetsReady)->Unit(benchmark::kMicrosecond);

void BM_Agreement(benchmark::State& state) {
  // One flag sets the rooting of the pair and picks the function, so the two cannot disagree.
  const bool rooted = state.range(0) != 0;
  TPair pair(rooted);
  TLeafSet leaves;
  for (auto _ : state) {
    benchmark::DoNotOptimize(rooted ? RootedAgreement(pair.First, pair.Second, kLeaves, leaves)
                                    : UnrootedAgreement(pair.First, pair.Second, kLeaves, leaves));
  }
}
BENCHMARK(BM_Agreement)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);

// The size alone, with the scratch kept from pair to pair, as a table computes it.
void BM_AgreementSize(benchmark::State& state) {
  const bool rooted = state.range(0) != 0;
  TPair pair(rooted);
  // Declared outside the loop on purpose: inside it, each iteration would start without the
  // scratch of the one before.
  TAgreementWork work;
  TLeafSet leaves;
  for (auto _ : state) {
    benchmark::DoNotOptimize(rooted ? work.Rooted(pair.First, pair.Second, kLeaves, leaves)
                                    : work.UnrootedSize(pair.First, pair.Second, kLeaves));
  }
}
BENCHMARK(BM_AgreementSize)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);

// These values are the benchmark's arguments and so appear in its name: BM_Nni/0 is Dra, BM_Nni/1
// is Drs and BM_Nni/2 is Dus.
enum { kDra, kDrs, kDus };

void BM_Nni(benchmark::State& state) {
  TPair pair(false);
  for (auto _ : state) {
    switch (state.range(0)) {
      case kDra:
        benchmark::DoNotOptimize(Dra(pair.First, pair.Second));
        break;
      case kDrs:
        benchmark::DoNotOptimize(Drs(pair.First, pair.Second));
        break;
      default:
        benchmark::DoNotOptimize(Dus(pair.First, pair.Second));
        break;
    }
  }
}
BENCHMARK(BM_Nni)->Arg(kDra)->Arg(kDrs)->Arg(kDus)->Unit(benchmark::kMicrosecond);

// A whole table written into a string: args are the number of trees, the flags and 1 for a rooted
// profile.
void BM_DistanceTable(benchmark::State& state) {
  TProfile& profile = Profile(static_cast<int>(state.range(0)));
  profile.SetRooting(state.range(2) != 0 ? rsRooted : rsUnrooted);
  const auto flags = static_cast<uint16_t>(state.range(1));
  std::size_t bytes = 0;
  for (auto _ : state) {
    // A new sink for each iteration keeps bytes the size of one table rather than a running total.
    TStringSink sink;
    const std::unique_ptr<THistogram> histogram = DistanceTable(sink, profile, flags, true);
    bytes = sink.Text().size();
  }
  state.counters["bytes"] = static_cast<double>(bytes);
  const int a = static_cast<int>(state.range(0));
  // An item is a pair of trees: 100 trees make 100 * 99 / 2 = 4950 pairs, and 1000 make 499500.
  // The product starts from the 64-bit iteration count, so it is not computed in int.
  state.SetItemsProcessed(state.iterations() * a * (a - 1) / 2);
}
// One iteration each, since a single table is already long work. The tree counts differ between
// measures, 20 trees being only 190 pairs, so compare the rates per item and not the times.
BENCHMARK(BM_DistanceTable)
    ->Args({1000, dfPartition, 1})
    ->Args({1000, dfPartition, 0})
    ->Args({100, dfTriplets | tqResolvedDifferent, 1})
    ->Args({100, dfQuartets | tqResolvedDifferent, 0})
    ->Args({100, dfAgreement, 1})
    ->Args({20, dfAgreement, 0})
    ->Args({100, dfNniDra, 0})
    ->Args({20, dfNniDus, 0})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

// A table on a given number of threads (TREVISK_THREADS for the run; 0: every hardware thread):
// args are the number of trees, the flags and the threads. Real time, since the work is on other
// threads than the one timed.
void BM_DistanceTableThreads(benchmark::State& state) {
  TProfile& profile = Profile(static_cast<int>(state.range(0)));
  profile.SetRooting(rsRooted);
  const auto flags = static_cast<uint16_t>(state.range(1));
  const int threads = state.range(2) > 0 ? static_cast<int>(state.range(2))
                                         : static_cast<int>(std::thread::hardware_concurrency());
  // Must be set before the loop, where DistanceTable runs. It is removed again afterwards so that
  // this thread count does not carry over to later benchmarks.
  setenv("TREVISK_THREADS", std::to_string(threads).c_str(), 1);
  for (auto _ : state) {
    TStringSink sink;
    const std::unique_ptr<THistogram> histogram = DistanceTable(sink, profile, flags, true);
    benchmark::DoNotOptimize(sink.Text().size());
  }
  unsetenv("TREVISK_THREADS");
  state.counters["threads"] = threads;
  const int a = static_cast<int>(state.range(0));
  state.SetItemsProcessed(state.iterations() * a * (a - 1) / 2);
}
// Each measure runs on one thread and then on all of them over the same 44850 pairs, so the ratio
// of the two real times is the speedup.
BENCHMARK(BM_DistanceTableThreads)
    ->Args({300, dfTriplets | tqResolvedDifferent, 1})
    ->Args({300, dfTriplets | tqResolvedDifferent, 0})
    ->Args({300, dfQuartets | tqResolvedDifferent, 1})
    ->Args({300, dfQuartets | tqResolvedDifferent, 0})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1);

}  // namespace
