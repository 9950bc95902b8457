// Mapping and the heuristic search on the benchmark workload gene60_host30_dist.nex
// (make_workloads.py; the folder is $TREVISK_WORKLOADS, else /tmp/wl): a gene tree of 60 leaves in
// a DISTRIBUTION block over 30 hosts, and one host tree. Reading the file is not timed. A search
// evaluates one full mapping per rearrangement, so rearrangements per second is the search's speed.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "bench/bench_support.h"
#include "files/nexus_reader.h"
#include "files/tree_file.h"
#include "mapping/host_search.h"
#include "mapping/map_trees.h"
#include "output/display_buffer.h"
#include "output/error_info.h"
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

}  // namespace
