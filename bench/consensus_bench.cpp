// The consensus run on the benchmark workloads (make_workloads.py; the folder is $TREVISK_WORKLOADS,
// else /tmp/wl): 16 384 Yule trees on 100 leaves, almost every cluster distinct, and a posterior-like
// sample of 16 384 trees sharing 1531 clusters. Reading the file is not timed. The report goes to
// the display buffer, as the command writes it, or (the _Discarded cases) to a sink that drops it,
// which leaves the consensus run's own work.
//
// Nelson consensus, whose clique search is the costly part, runs on profiles made here: bootstrap-
// like samples of 33 leaves (a random tree and copies of it with a few leaves moved), and two
// random trees, which share no cluster, so that every maximal clique scores 0 and is listed.
#include <benchmark/benchmark.h>

#include <map>
#include <memory>
#include <random>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "bench/bench_support.h"
#include "compare/consensus_run.h"
#include "core/cluster_table.h"
#include "files/nexus_reader.h"
#include "files/tree_file.h"
#include "output/display_buffer.h"
#include "output/error_info.h"
#include "output/text_sink.h"
#include "profile/profile.h"

namespace {

// The main profile of a workload file, read once; nullptr when the file cannot be read.
TProfile* Workload(const std::string& name) {
  static std::map<std::string, std::unique_ptr<TTreeFile>> documents;
  auto& document = documents[name];
  if (document == nullptr) {
    document = std::make_unique<TTreeFile>();
    ResetErrorInfo();
    ReadFile(*document, WorkloadPath(name));
    if (HasError()) {
      ResetErrorInfo();
      document.reset();
      return nullptr;
    }
  }
  return document->Main();
}

class TDiscardingSink : public TTextSink {
 public:
  void Put(std::string_view text) override { bytes_ += text.size(); }
  std::size_t Bytes() const { return bytes_; }

 private:
  std::size_t bytes_ = 0;
};

void RunOn(benchmark::State& state, TProfile& profile, unsigned methods, bool display) {
  TDiscardingSink discarded;
  for (auto _ : state) {
    DisplayBuffer().Init("TREVISK 2.0");
    if (!RunConsensus(profile, methods, "", display ? Output() : discarded)) {
      state.SkipWithError("consensus run failed");
    }
  }
  benchmark::DoNotOptimize(discarded.Bytes());
  ResetErrorInfo();
  state.SetItemsProcessed(state.iterations() * profile.ActiveCount());
}

void RunOn(benchmark::State& state, const std::string& name, unsigned methods, bool display = true) {
  TProfile* profile = Workload(name);
  if (profile == nullptr) {
    state.SkipWithError(("cannot read " + WorkloadPath(name)).c_str());
    return;
  }
  RunOn(state, *profile, methods, display);
}

// `trees` rooted binary trees on `leaves` leaves: with `moves` > 0 a random tree and copies of it in
// which `moves` times two leaves next to each other in its drawing trade places, so that the
// replicates differ from the tree near its tips, as a bootstrap's do; with `moves` = 0 independent
// random trees.
TProfile& MadeProfile(int leaves, int trees, int moves) {
  static std::map<std::vector<int>, std::unique_ptr<TProfile>> profiles;
  auto& profile = profiles[{leaves, trees, moves}];
  if (profile != nullptr) return *profile;
  profile = std::make_unique<TProfile>();
  profile->Labels.DefaultLabels(leaves);
  profile->Selection.Init(leaves);
  profile->LeafCount = leaves;
  std::mt19937_64 rng(20261225);
  TTree base;
  RandomJoinTree(base, rng, leaves);
  std::vector<TLeafSet> clusters;
  std::vector<int> drawn;  // the leaves from top to bottom
  for (const TNode* v : Preorder(static_cast<const TNode*>(base.Root))) {
    if (v->IsLeaf()) drawn.push_back(v->Index);
    if (v->IsInternal() && v != base.Root) clusters.push_back(v->Cluster);
  }
  TTree tree;
  for (int t = 0; t < trees; ++t) {
    if (moves == 0) {
      RandomJoinTree(tree, rng, leaves);
      profile->Trees.Add(tree);
      continue;
    }
    std::vector<int> place(static_cast<std::size_t>(leaves) + 1);
    for (int i = 1; i <= leaves; ++i) place[static_cast<std::size_t>(i)] = i;
    std::uniform_int_distribution<std::size_t> row(1, drawn.size() - 1);
    for (int k = 0; k < moves; ++k) {
      const std::size_t r = row(rng);
      std::swap(place[static_cast<std::size_t>(drawn[r - 1])], place[static_cast<std::size_t>(drawn[r])]);
    }
    tree.InitStar(leaves);
    for (const TLeafSet& c : clusters) {
      TLeafSet moved;
      for (int i = 1; i <= leaves; ++i) {
        if (c.Contains(i)) moved.Include(place[static_cast<std::size_t>(i)]);
      }
      tree.InsertCluster(moved);
    }
    tree.ComputeWeights();
    tree.ComputeClusters();
    profile->Trees.Add(tree);
  }
  return *profile;
}

void RunNelson(benchmark::State& state, int leaves, int trees, int moves) {
  TProfile& profile = MadeProfile(leaves, trees, moves);
  RunOn(state, profile, cmNelson, false);
  if (profile.GetClusters()) state.counters["clusters"] = profile.ClusterTable->ClusterCount();
  profile.FreeClusters();
}

void BM_StrictAndMajorityRule_Yule(benchmark::State& state) {
  RunOn(state, "yule100x16384.nex", cmStrict | cmMajorityRule);
}
BENCHMARK(BM_StrictAndMajorityRule_Yule)->Unit(benchmark::kMillisecond);

void BM_StrictAndMajorityRule_Yule_Discarded(benchmark::State& state) {
  RunOn(state, "yule100x16384.nex", cmStrict | cmMajorityRule, false);
}
BENCHMARK(BM_StrictAndMajorityRule_Yule_Discarded)->Unit(benchmark::kMillisecond);

void BM_StrictAndMajorityRule_Posterior(benchmark::State& state) {
  RunOn(state, "post100x16384.nex", cmStrict | cmMajorityRule);
}
BENCHMARK(BM_StrictAndMajorityRule_Posterior)->Unit(benchmark::kMillisecond);

void BM_StrictAlone_Yule(benchmark::State& state) { RunOn(state, "yule100x16384.nex", cmStrict); }
BENCHMARK(BM_StrictAlone_Yule)->Unit(benchmark::kMillisecond);

void BM_StrictAlone_Posterior(benchmark::State& state) { RunOn(state, "post100x16384.nex", cmStrict); }
BENCHMARK(BM_StrictAlone_Posterior)->Unit(benchmark::kMillisecond);

void BM_Adams_Posterior(benchmark::State& state) { RunOn(state, "post100x16384.nex", cmAdams); }
BENCHMARK(BM_Adams_Posterior)->Unit(benchmark::kMillisecond);

void BM_Nelson_Bootstrap33(benchmark::State& state) {
  RunNelson(state, 33, static_cast<int>(state.range(0)), 2);
}
BENCHMARK(BM_Nelson_Bootstrap33)->Arg(200)->Arg(1001)->Unit(benchmark::kMillisecond);

// Bound by its report: every maximal clique is listed.
void BM_Nelson_TwoRandomTrees(benchmark::State& state) { RunNelson(state, static_cast<int>(state.range(0)), 2, 0); }
BENCHMARK(BM_Nelson_TwoRandomTrees)->Arg(50)->Unit(benchmark::kMillisecond);

}  // namespace
