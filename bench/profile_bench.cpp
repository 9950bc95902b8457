// The inner loop of every command: stored trees decoded into one reused working tree with the
// leaf selection applied, and the cluster pass over a whole profile.
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "core/tree.h"
#include "profile/profile.h"

namespace {

constexpr int kLeaves = 100;
constexpr int kTrees = 16384;

// A rooted binary tree by random joining: two of the remaining subtrees, chosen uniformly, are
// joined until one is left.
void RandomJoinTree(TTree& tree, std::mt19937_64& rng) {
  tree.InitStar(kLeaves);
  std::vector<TLeafSet> parts;
  for (int i = 1; i <= kLeaves; ++i) parts.push_back(TLeafSet({i}));
  while (parts.size() > 2) {
    std::uniform_int_distribution<std::size_t> pick(0, parts.size() - 1);
    const std::size_t a = pick(rng);
    std::size_t b = pick(rng);
    while (b == a) b = pick(rng);
    AddTo(parts[b], parts[a]);
    tree.InsertCluster(parts[a]);
    parts[b] = parts.back();
    parts.pop_back();
  }
}

// 16 384 trees; with `distinctTrees` > 0 only that many different trees, repeated, so that their
// clusters fit the cluster table (as a posterior sample's do).
TProfile& Profile(int distinctTrees) {
  static TProfile profiles[2];
  TProfile& profile = profiles[distinctTrees > 0 ? 1 : 0];
  if (profile.TreeCount() == 0) {
    profile.Labels.DefaultLabels(kLeaves);
    profile.Selection.Init(kLeaves);
    profile.LeafCount = kLeaves;
    std::mt19937_64 rng(20261222);
    TTree tree;
    std::vector<TParentVector> base;
    for (int i = 0; i < kTrees; ++i) {
      if (distinctTrees > 0 && i >= distinctTrees) {
        profile.Trees.AddEncoded(base[static_cast<std::size_t>(i % distinctTrees)]);
        continue;
      }
      RandomJoinTree(tree, rng);
      profile.Trees.Add(tree);
      base.push_back(TTreeList::Encode(tree));
    }
  }
  return profile;
}

enum Selection { kAllLeaves, kPrunedWithOutgroup, kUnrooted };

void BM_GetTree(benchmark::State& state) {
  TProfile& profile = Profile(0);
  profile.SetPresentLeaves(TLeafSet(LeafRange(kLeaves)));
  profile.SetRooting(rsRooted);
  if (state.range(0) == kPrunedWithOutgroup) {
    TLeafSet active(LeafRange(kLeaves));
    for (int i = 5; i <= kLeaves; i += 10) active.Exclude(i);
    profile.SetPresentLeaves(active);
    profile.Selection.Outgroup = TLeafSet({1});
    profile.OutgroupValid = true;
    profile.SetRooting(rsOutgroup);
  } else if (state.range(0) == kUnrooted) {
    profile.SetRooting(rsUnrooted);
  }
  TTree tree;
  int leaves = 0;
  for (auto _ : state) {
    for (int i = 1; i <= profile.TreeCount(); ++i) {
      if (!profile.GetTree(i, tree, true)) state.SkipWithError("decode failed");
      leaves += tree.LeafCount;
    }
  }
  benchmark::DoNotOptimize(leaves);
  state.SetItemsProcessed(state.iterations() * profile.TreeCount());
  profile.SetPresentLeaves(TLeafSet(LeafRange(kLeaves)));
  profile.SetRooting(rsRooted);
}
BENCHMARK(BM_GetTree)->Arg(kAllLeaves)->Arg(kPrunedWithOutgroup)->Arg(kUnrooted)->Unit(benchmark::kMillisecond);

void BM_DecodeOnly(benchmark::State& state) {
  TProfile& profile = Profile(0);
  TTree tree;
  for (auto _ : state) {
    for (int i = 1; i <= profile.TreeCount(); ++i) {
      if (!profile.GetTree(i, tree, false)) state.SkipWithError("decode failed");
    }
  }
  state.SetItemsProcessed(state.iterations() * profile.TreeCount());
}
BENCHMARK(BM_DecodeOnly)->Unit(benchmark::kMillisecond);

void BM_GetClusters(benchmark::State& state) {
  TProfile& profile = Profile(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    if (!profile.GetClusters()) state.SkipWithError("cluster pass failed");
  }
  state.counters["clusters"] = profile.ClusterTable->ClusterCount();
  state.SetItemsProcessed(state.iterations() * profile.TreeCount());
}
BENCHMARK(BM_GetClusters)->Arg(16)->Unit(benchmark::kMillisecond);

}  // namespace
