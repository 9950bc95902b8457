// The tree window stepping through a profile of 100-leaf trees with its spin button: a click on
// the up half, the next tree taken from storage, and the tree area repainted at once, as a user
// holding the button sees it every 150 ms. It must stay under 2 ms.
//
// Its own main: windows need a QApplication (the offscreen platform unless QT_QPA_PLATFORM says
// otherwise).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QMdiArea>
#include <QMouseEvent>
#include <cstdlib>

#include "app/commands/file_commands.h"
#include "app/commands/session.h"
#include "app/gui/speed_bar.h"
#include "app/gui/tree_window.h"
#include "bench/bench_user.h"
#include "spin/nudge.h"

namespace {

constexpr int kTrees = 1000;
constexpr int kLeaves = 100;

void Click(QWidget& widget, QPoint at) {
  QMouseEvent press(QEvent::MouseButtonPress, at, widget.mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                    Qt::NoModifier);
  QApplication::sendEvent(&widget, &press);
  QMouseEvent release(QEvent::MouseButtonRelease, at, widget.mapToGlobal(at), Qt::LeftButton, Qt::NoButton,
                      Qt::NoModifier);
  QApplication::sendEvent(&widget, &release);
}

void BM_StepToTheNextTree(benchmark::State& state) {
  TSession session;
  TRandomOptions options;
  options.TreeTotal = kTrees;
  options.LeafTotal = kLeaves;
  options.Seed = 20261226;
  if (!GenerateRandom(session, options).Ok()) {
    state.SkipWithError("the trees could not be generated");
    return;
  }
  TAgreeingUser user;
  QMdiArea area;
  area.resize(1920, 1080);
  auto* window = new TTreeWindow(session, *session.ActiveDocument(), user);
  area.addSubWindow(window);
  area.show();
  window->showMaximized();
  QApplication::processEvents();
  Nudge& spin = window->SpeedBar().TreeSpin();
  // Past the last tree the button starts again at the first.
  spin.SetStyle(SPNS_WRAP);
  const QPoint upHalf(spin.width() / 2, spin.height() / 4);
  for (auto _ : state) {
    Click(spin, upHalf);
    window->TreeArea().repaint();
  }
  state.counters["leaves"] = kLeaves;
}
BENCHMARK(BM_StepToTheNextTree)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication application(argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
