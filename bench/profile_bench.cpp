// The inner loop of every command: stored trees decoded into one reused working tree with the
// leaf selection applied, and the cluster pass over a whole profile. Then the whole-profile work
// of opening a document (its NEXUS text, or its object stream after a save), statistics and
// duplicate removal.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "core/byte_stream.h"
#include "core/tree.h"
#include "files/nexus_reader.h"
#include "files/object_stream.h"
#include "files/tree_file.h"
#include "output/error_info.h"
#include "output/histogram.h"
#include "output/text_sink.h"
#include "profile/profile.h"
#include "profile/statistics.h"

namespace {

constexpr int kLeaves = 100;
// A multiple of 16, so a profile of 16 distinct trees repeats each exactly 1024 times.
constexpr int kTrees = 16384;

// 16 384 trees; with `distinctTrees` > 0 only that many different trees, repeated, so that their
// clusters fit the cluster table (as a posterior sample's do).
TProfile& Profile(int distinctTrees) {
  // Two profiles, each built on first use and then shared by the benchmarks, so a benchmark that
  // changes the selection, the rooting or the active trees has to put it back. All positive values
  // of distinctTrees share slot 1: the first one asked for decides its contents.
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
      // The first distinctTrees trees are generated and later ones reuse their encodings in
      // rotation: with 16, tree index 16 takes base[0], 17 takes base[1], and 32 takes base[0]
      // again.
      if (distinctTrees > 0 && i >= distinctTrees) {
        profile.Trees.AddEncoded(base[static_cast<std::size_t>(i % distinctTrees)]);
        continue;
      }
      RandomJoinTree(tree, rng, kLeaves);
      profile.Trees.Add(tree);
      base.push_back(TTreeList::Encode(tree));
    }
  }
  return profile;
}

// Unscoped, so the values convert to the integers that Arg takes and state.range returns.
enum Selection { kAllLeaves, kPrunedWithOutgroup, kUnrooted };

void BM_GetTree(benchmark::State& state) {
  TProfile& profile = Profile(0);
  // The profile is shared and the library may call this function several times per case, so each
  // call starts from all leaves and plain rooting.
  profile.SetPresentLeaves(TLeafSet(LeafRange(kLeaves)));
  profile.SetRooting(rsRooted);
  if (state.range(0) == kPrunedWithOutgroup) {
    TLeafSet active(LeafRange(kLeaves));
    // Drops leaves 5, 15, ... 95, ten of the hundred. Leaf 1, the outgroup set below, stays in the
    // selection.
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
    // Trees are numbered from 1. One iteration decodes the whole profile into the same tree
    // object, hence the item count of iterations times trees.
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

// Differs from the rooted case of BM_GetTree mainly in passing false as the last argument of
// GetTree, so comparing the two shows the cost of what that argument turns on.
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
  // Read after the loop, so this is the count left by the last pass.
  state.counters["clusters"] = profile.ClusterTable->ClusterCount();
  state.SetItemsProcessed(state.iterations() * profile.TreeCount());
}
BENCHMARK(BM_GetClusters)->Arg(16)->Unit(benchmark::kMillisecond);

// A NEXUS document as the benchmark workloads have it: TAXA t1..t100, TRANSLATE, and 16 384
// rooted binary trees by random joining, leaves by number, branch lengths with 5 decimals.
const std::string& NexusText() {
  // Built once, on the first call. Callers fetch it before their timed loops, so generating the
  // text is not measured.
  static const std::string text = [] {
    std::mt19937_64 rng(20261222);
    // The lower bound keeps a length from being printed as 0.00000 with five decimals.
    std::uniform_real_distribution<double> length(0.00001, 2.0);
    std::string out = "#NEXUS\n\nBEGIN TAXA;\n\tDIMENSIONS NTAX=100;\n\tTAXLABELS";
    for (int i = 1; i <= kLeaves; ++i) out += " t" + std::to_string(i);
    out += ";\nEND;\n\nBEGIN TREES;\n\tTRANSLATE\n";
    for (int i = 1; i <= kLeaves; ++i) out += "\t\t" + std::to_string(i) + " t" + std::to_string(i) + (i < kLeaves ? ",\n" : ";\n");
    char branch[32];
    for (int t = 1; t <= kTrees; ++t) {
      std::vector<std::string> parts;
      for (int i = 1; i <= kLeaves; ++i) parts.push_back(std::to_string(i));
      // Each round replaces two subtrees by their join, so 100 leaves take 99 rounds. At least two
      // parts remain inside the loop, which lets the redraw of b below end.
      while (parts.size() > 1) {
        std::uniform_int_distribution<std::size_t> pick(0, parts.size() - 1);
        const std::size_t a = pick(rng);
        std::size_t b = pick(rng);
        while (b == a) b = pick(rng);
        std::snprintf(branch, sizeof branch, ":%.5f", length(rng));
        std::string joined = "(" + parts[a] + branch;
        std::snprintf(branch, sizeof branch, ":%.5f", length(rng));
        joined += "," + parts[b] + branch + ")";
        // The join must be stored before the last part moves into slot b. With four parts, a = 3
        // and b = 1, slot 3 receives the join, slot 1 then takes it over, and the pop drops only
        // the emptied slot; in the other order the join would be lost.
        parts[a] = std::move(joined);
        parts[b] = std::move(parts.back());
        parts.pop_back();
      }
      out += "\tTREE t" + std::to_string(t) + " = " + parts.front() + ";\n";
    }
    return out + "END;\n";
  }();
  return text;
}

void BM_ReadNexusText(benchmark::State& state) {
  const std::string& text = NexusText();
  for (auto _ : state) {
    // The error state is global: an error left from earlier would be taken for a failure of this
    // read.
    ResetErrorInfo();
    // A new document for each pass; its construction and destruction are part of the measured
    // time.
    auto document = std::make_unique<TTreeFile>();
    ReadNexusText(*document, text, "bench.nex");
    if (ErrorInfo().Code != 0 || document->Main() == nullptr || document->Main()->TreeCount() != kTrees)
      state.SkipWithError("reading failed");
    benchmark::DoNotOptimize(document.get());
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text.size()));
  state.SetItemsProcessed(state.iterations() * kTrees);
}
BENCHMARK(BM_ReadNexusText)->Unit(benchmark::kMillisecond);

// Quick open: the same document loaded from its object stream instead of its text.
void BM_LoadDocumentStream(benchmark::State& state) {
  ResetErrorInfo();
  TTreeFile read;
  ReadNexusText(read, NexusText(), "bench.nex");
  // The stream is made once, outside the loop, and every pass loads from the same bytes.
  TByteWriter out;
  if (ErrorInfo().Code != 0 || !StoreDocument(read, out)) {
    state.SkipWithError("could not make the stream");
    return;
  }
  for (auto _ : state) {
    auto document = std::make_unique<TTreeFile>();
    if (!LoadDocument(out.Data(), *document) || document->Main()->TreeCount() != kTrees)
      state.SkipWithError("loading failed");
    benchmark::DoNotOptimize(document.get());
  }
  state.counters["stream_bytes"] = static_cast<double>(out.Data().size());
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(out.Data().size()));
  state.SetItemsProcessed(state.iterations() * kTrees);
}
BENCHMARK(BM_LoadDocumentStream)->Unit(benchmark::kMillisecond);

// The sink of a report nobody reads: the cost measured is the computation and the formatting.
class TDiscardSink : public TTextSink {
 public:
  // Keeps only the length. The total runs on over all iterations, so BM_Statistics divides it by
  // their number to get the size of one report.
  void Put(std::string_view text) override { bytes += text.size(); }
  std::size_t bytes = 0;
};

void BM_Statistics(benchmark::State& state) {
  const TProfile& profile = Profile(0);
  TDiscardSink sink;
  for (auto _ : state) {
    ResetErrorInfo();
    auto histogram = Statistics(profile, sink);
    if (ErrorInfo().Code != 0) state.SkipWithError("statistics failed");
    benchmark::DoNotOptimize(histogram.get());
  }
  state.counters["report_bytes_each"] = static_cast<double>(sink.bytes) / static_cast<double>(state.iterations());
  state.SetItemsProcessed(state.iterations() * profile.TreeCount());
}
BENCHMARK(BM_Statistics)->Unit(benchmark::kMillisecond);

// 16 384 distinct trees (none removed), or 16 distinct trees repeated (all but 16 removed).
void BM_RemoveDuplicates(benchmark::State& state) {
  TProfile& profile = Profile(static_cast<int>(state.range(0)));
  TDiscardSink sink;
  int removed = 0;
  for (auto _ : state) {
    state.PauseTiming();
    // Brings back the trees that the previous pass removed; without it, later passes would have no
    // duplicates left to find. The timer is stopped so that this is not counted.
    profile.Trees.ActivateAll();
    ResetErrorInfo();
    state.ResumeTiming();
    // A negative result means failure. With 16 distinct trees the count should be 16384 - 16 =
    // 16368 on every pass, and the counter reports the last one.
    removed = RemoveDuplicates(profile, sink);
    if (removed < 0) state.SkipWithError("duplicate removal failed");
  }
  state.counters["removed"] = removed;
  // Leaves the shared profile with all its trees active for whichever benchmark uses it next.
  profile.Trees.ActivateAll();
  state.SetItemsProcessed(state.iterations() * profile.TreeCount());
}
BENCHMARK(BM_RemoveDuplicates)->Arg(0)->Arg(16)->Unit(benchmark::kMillisecond);

}  // namespace
