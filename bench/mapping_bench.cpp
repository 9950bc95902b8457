// Mapping and the heuristic search on the benchmark workload gene60_host30_dist.nex
// (make_workloads.py; the folder is $TREVISK_WORKLOADS, else /tmp/wl): a gene tree of 60 leaves in
// a DISTRIBUTION block over 30 hosts, and one host tree. Reading the file is not timed. A search
// evaluates one mapping per rearrangement, so rearrangements per second is the search's speed.
//
// SPR searches also run on blocks made here: parasites in 1 to 4 random hosts each, on a random
// tree. The regrafts of one pruned subtree are valued from what they share; the _Full cases value
// every tree in full, as the search did before, and find the same trees.
#include <benchmark/benchmark.h>

#include <map>
#include <memory>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "bench/bench_support.h"
#include "files/nexus_reader.h"
#include "files/tree_file.h"
#include "mapping/host_search.h"
#include "mapping/map_trees.h"
#include "output/display_buffer.h"
#include "output/error_info.h"
#include "output/text_sink.h"
#include "profile/profile.h"

namespace {

// A fresh copy of the workload document (the search replaces its host trees); nullptr when the
// file cannot be read.
std::unique_ptr<TTreeFile> GeneDocument() {
  auto document = std::make_unique<TTreeFile>();
  ResetErrorInfo();
  ReadFile(*document, WorkloadPath("gene60_host30_dist.nex"));
  if (HasError() || document->LastProfile < 1) {
    ResetErrorInfo();
    return nullptr;
  }
  return document;
}

void BM_MapGene60OntoHost30(benchmark::State& state) {
  const std::unique_ptr<TTreeFile> document = GeneDocument();
  if (document == nullptr) {
    state.SkipWithError(("cannot read " + WorkloadPath("gene60_host30_dist.nex")).c_str());
    return;
  }
  TTree host, associate;
  const TProfile& block = *document->Profile(1);
  if (!document->Main()->GetTree(1, host, true) || !block.GetTree(1, associate, true)) {
    state.SkipWithError("cannot decode the trees");
    return;
  }
  host.Resolve();
  host.NumberInternalNodes();
  associate.Resolve();
  associate.NumberInternalNodes();
  TLeafSet hosts;
  hosts.FillTo(host.LeafCount);
  TTreeMapper mapper;
  mapper.SetAssociate(associate, block, hosts, TMapOptions{});
  TReconcileStats stats;
  for (auto _ : state) {
    mapper.Map(host, stats);
    benchmark::DoNotOptimize(stats);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_MapGene60OntoHost30);

// The whole search as the command runs it, items being rearrangements tried.
void Search(benchmark::State& state, int swapping) {
  int64_t rearrangements = 0;
  for (auto _ : state) {
    state.PauseTiming();
    std::unique_ptr<TTreeFile> document = GeneDocument();
    if (document == nullptr) {
      state.SkipWithError(("cannot read " + WorkloadPath("gene60_host30_dist.nex")).c_str());
      return;
    }
    DisplayBuffer().Init("TREVISK 2.0");
    THostSearchOptions options;
    options.Swapping = swapping;
    state.ResumeTiming();
    const THostSearchSummary summary = SearchHostTrees(*document, 1, options);
    if (!summary.TreesStored) state.SkipWithError("the search stored no trees");
    rearrangements += summary.Rearrangements;
    state.counters["trees_found"] = summary.TreesFound;
    state.counters["minimal_value"] = summary.BestValue;
  }
  ResetErrorInfo();
  state.SetItemsProcessed(rearrangements);
}

void BM_SearchSprGene60Host30(benchmark::State& state) { Search(state, swSpr); }
BENCHMARK(BM_SearchSprGene60Host30)->Unit(benchmark::kMillisecond);

void BM_SearchNniGene60Host30(benchmark::State& state) { Search(state, swNni); }
BENCHMARK(BM_SearchNniGene60Host30)->Unit(benchmark::kMillisecond);

// A DISTRIBUTION block of `associates` parasites over `hosts` hosts, each in 1 to 4 of them, and
// its tree.
const TProfile& MadeBlock(int hosts, int associates) {
  static std::map<std::pair<int, int>, std::unique_ptr<TProfile>> blocks;
  auto& block = blocks[{hosts, associates}];
  if (block != nullptr) return *block;
  block = std::make_unique<TProfile>();
  block->Init();
  block->LeafCount = static_cast<int16_t>(associates);
  block->Labels.DefaultLabels(associates);
  block->Selection.Init(associates);
  block->SetFlags(pfDistribution, true);
  std::mt19937_64 rng(20261226);
  std::uniform_int_distribution<int> count(1, 4);
  std::uniform_int_distribution<int> host(1, hosts);
  for (int a = 1; a <= associates; ++a) {
    for (int k = count(rng); k > 0; --k) block->Ranges[static_cast<std::size_t>(a)].Include(host(rng));
  }
  TTree tree;
  RandomJoinTree(tree, rng, associates);
  block->Trees.Add(tree);
  return *block;
}

// The block evaluator with every tree valued in full.
class TFullEvaluator : public THostTreeEvaluator {
 public:
  explicit TFullEvaluator(TBlockEvaluator& inner) : inner_(inner) {}
  void SetHostLeaves(const TLeafSet& hostLeaves) override { inner_.SetHostLeaves(hostLeaves); }
  int Evaluate(const TTree& work) override { return inner_.Evaluate(work); }

 private:
  TBlockEvaluator& inner_;
};

// Arguments: hosts, associates, criterion (0 duplications, 1 leaves added, 2 losses).
void SprSearch(benchmark::State& state, bool full) {
  const int hosts = static_cast<int>(state.range(0));
  const TProfile& block = MadeBlock(hosts, static_cast<int>(state.range(1)));
  int64_t rearrangements = 0;
  for (auto _ : state) {
    TBlockEvaluator evaluator;
    std::vector<bool> resolved;
    if (!evaluator.Prepare({&block}, false, static_cast<int>(state.range(2)), TMapOptions{}, resolved)) {
      state.SkipWithError("the block's tree cannot be read");
      return;
    }
    TFullEvaluator fullEvaluator(evaluator);
    TStringSink report;
    THostTreeSearch search(hosts, swSpr, full ? static_cast<THostTreeEvaluator&>(fullEvaluator) : evaluator, report);
    if (!search.Run([] { return true; })) state.SkipWithError("the search failed");
    rearrangements += search.Rearrangements();
    state.counters["rearrangements"] = static_cast<double>(search.Rearrangements());
    state.counters["trees_found"] = search.TreesFound();
    state.counters["minimal_value"] = search.BestValue();
  }
  ResetErrorInfo();
  state.SetItemsProcessed(rearrangements);
}

void BM_SprSearch(benchmark::State& state) { SprSearch(state, false); }
BENCHMARK(BM_SprSearch)
    ->ArgsProduct({{20}, {16}, {crDuplications, crLeavesAdded, crLosses}})
    ->ArgsProduct({{50}, {40}, {crDuplications, crLeavesAdded, crLosses}})
    ->Args({100, 60, crLosses})
    ->Unit(benchmark::kMillisecond);

void BM_SprSearch_Full(benchmark::State& state) { SprSearch(state, true); }
BENCHMARK(BM_SprSearch_Full)
    ->ArgsProduct({{20}, {16}, {crDuplications, crLeavesAdded, crLosses}})
    ->ArgsProduct({{50}, {40}, {crDuplications, crLeavesAdded, crLosses}})
    ->Unit(benchmark::kMillisecond);

}  // namespace
