// The Trees menu's commands run from a tree window against the same commands run by the batch
// front end, on the shared workloads: the window's run (its dialog at its initial values, the
// progress dialog pumping events, the refresh of the window) may take at most 1.2 times the
// batch front end's.
//
// Its own main: windows need a QApplication (the offscreen platform unless QT_QPA_PLATFORM says
// otherwise). TREVISK_WORKLOADS names the workload folder (default /tmp/trevisk-workloads).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDialog>
#include <QMdiArea>
#include <cstdlib>
#include <memory>
#include <string>

#include "app/cli/command_line.h"
#include "app/cli/runner.h"
#include "app/commands/file_commands.h"
#include "app/commands/session.h"
#include "app/gui/command_ids.h"
#include "app/gui/gui_front_end.h"
#include "app/gui/tree_window.h"
#include "bench/bench_user.h"
#include "output/display_buffer.h"
#include "output/error_info.h"

namespace {

std::string WorkloadPath(const char* name) {
  const char* folder = std::getenv("TREVISK_WORKLOADS");
  return std::string(folder != nullptr ? folder : "/tmp/trevisk-workloads") + "/" + name;
}

struct TBenchCase {
  const char* Name;
  const char* Workload;
  const char* Block;  // the block-list entry chosen before the command ("" for the first)
  int Id;
  const char* Cli;
};

// The commands that compute, each at its dialog's initial values.
constexpr TBenchCase kCases[] = {
    {"show", "yule100x100.nex", "", cmShow, "show"},
    {"statistics", "yule100x1000.nex", "", cmStatistics, "statistics"},
    {"duplicates", "yule100x1000.nex", "", cmRemoveDuplicates, "duplicates"},
    {"select", "yule100x1000.nex", "", cmSelect, "select all"},
    {"consensus", "yule100x1000.nex", "", cmConsensus, "consensus"},
    {"compare_tree", "yule100x1000.nex", "", cmCompareTreeWith, "compare-tree 2"},
    {"partitions", "yule100x1000.nex", "", cmPartitions, "distances partitions"},
    {"triplets", "yule100x100.nex", "", cmTriplets, "distances triplets"},
    {"reconcile", "gene60_host30_dist.nex", "genes", cmReconcile, "reconcile"},
    {"map_all", "gene60_host30_dist.nex", "genes", cmMapAll, "map-all"},
    {"prune_each_leaf", "gene60_host30_dist.nex", "genes", cmPruneEachLeaf, "prune-each-leaf"},
};

bool Open(TSession& session, const TBenchCase& c, benchmark::State& state) {
  if (!OpenFile(session, {WorkloadPath(c.Workload), false}).Ok() ||
      (*c.Block != '\0' && !session.SelectBlock(std::string(c.Block)).Ok())) {
    state.SkipWithError(("cannot open " + WorkloadPath(c.Workload)).c_str());
    return false;
  }
  ResetErrorInfo();
  return true;
}

void BM_FromTheWindow(benchmark::State& state, const TBenchCase& c) {
  TAgreeingUser user;
  TGuiFrontEnd frontEnd(nullptr, user);
  TSession session(&frontEnd);
  if (!Open(session, c, state)) return;
  QMdiArea area;
  area.resize(1280, 800);
  auto* window = new TTreeWindow(session, *session.ActiveDocument(), user);
  area.addSubWindow(window);
  area.show();
  window->showMaximized();
  QApplication::processEvents();
  for (auto _ : state) {
    window->Command(c.Id);
    ResetErrorInfo();
  }
}

void BM_FromTheBatchFrontEnd(benchmark::State& state, const TBenchCase& c) {
  TSession session;
  if (!Open(session, c, state)) return;
  const TScriptParse script = ParseScript(c.Cli);
  if (!script.Error.empty()) {
    state.SkipWithError(script.Error.c_str());
    return;
  }
  for (auto _ : state) {
    benchmark::DoNotOptimize(RunCommand(session, script.Commands.front()));
    ResetErrorInfo();
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (std::getenv("QT_QPA_PLATFORM") == nullptr) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  QApplication application(argc, argv);
  benchmark::Initialize(&argc, argv);
  DisplayBuffer().Clear();
  for (const TBenchCase& c : kCases) {
    benchmark::RegisterBenchmark((std::string("program/") + c.Name).c_str(), BM_FromTheWindow, c)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark((std::string("cli/") + c.Name).c_str(), BM_FromTheBatchFrontEnd, c)
        ->Unit(benchmark::kMillisecond);
  }
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
