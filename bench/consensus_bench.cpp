// The consensus run on the benchmark workloads (make_workloads.py; the folder is $TREVISK_WORKLOADS,
// else /tmp/wl): 16 384 Yule trees on 100 leaves, almost every cluster distinct, and a posterior-like
// sample of 16 384 trees sharing 1531 clusters. Reading the file is not timed. The report goes to
// the display buffer, as the command writes it, or (the _Discarded cases) to a sink that drops it,
// which leaves the consensus run's own work.
#include <benchmark/benchmark.h>

#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "bench/bench_support.h"
#include "compare/consensus_run.h"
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

void RunOn(benchmark::State& state, const std::string& name, unsigned methods, bool display = true) {
  TProfile* profile = Workload(name);
  if (profile == nullptr) {
    state.SkipWithError(("cannot read " + WorkloadPath(name)).c_str());
    return;
  }
  TDiscardingSink discarded;
  for (auto _ : state) {
    DisplayBuffer().Init("TREVISK 2.0");
    if (!RunConsensus(*profile, methods, "", display ? Output() : discarded)) {
      state.SkipWithError("consensus run failed");
    }
  }
  benchmark::DoNotOptimize(discarded.Bytes());
  ResetErrorInfo();
  state.SetItemsProcessed(state.iterations() * profile->ActiveCount());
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

}  // namespace
