// The tree editor on a 100-leaf tree in a screen-sized window: moving the pointer (hit test and
// highlight, with the repaint of the band), and an edit whose changed clade is redrawn (rotating a
// child of the root, ladderizing the whole tree).
//
// Its own main: the editor is a widget's, so it needs a QApplication (the offscreen platform
// unless QT_QPA_PLATFORM says otherwise).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QWidget>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "app/gui/edit_tools.h"
#include "app/gui/tree_editor.h"
#include "bench/bench_support.h"
#include "bench/bench_user.h"
#include "core/labels.h"
#include "output/text_sink.h"

namespace {

constexpr int kLeaves = 100;

struct TEditorWorkload {
  TEditorWorkload() {
    for (int i = 1; i <= kLeaves; ++i) labels.AddLabel(JoinText("t", IntText(i)), i);
    area.resize(1280, 960);
    area.show();
    auto tree = std::make_unique<TEditTree>();
    std::mt19937_64 rng(20261226);
    RandomJoinTree(*tree, rng, kLeaves);
    editor = std::make_unique<TTreeEditor>(area, 28, std::move(tree), labels, dialogs);
    QApplication::processEvents();
  }
  // The middle of every branch, in pre-order.
  std::vector<QPoint> BranchMiddles() {
    std::vector<QPoint> points;
    for (const TNode* v : Preorder(static_cast<const TNode*>(editor->EditTree().Root))) {
      if (v->Anc == nullptr) continue;
      const int x = (v->Anc->X + v->X) / 2;
      points.emplace_back(x,
                          v->Anc->Y + (v->Y - v->Anc->Y) * (x - v->Anc->X) / std::max(1, v->X - v->Anc->X));
    }
    return points;
  }

  TLabelTable labels;
  QWidget area;
  TAgreeingUser dialogs;
  std::unique_ptr<TTreeEditor> editor;
};

TEditorWorkload& Workload() {
  static TEditorWorkload workload;
  return workload;
}

// One pointer move onto another branch: the old highlight redrawn, the new one drawn, both
// repainted on the window.
void BM_PointerMove(benchmark::State& state) {
  TEditorWorkload& w = Workload();
  w.editor->SelectTool(toolMove);
  const std::vector<QPoint> points = w.BranchMiddles();
  std::size_t k = 0;
  for (auto _ : state) {
    w.editor->MouseMove(points[k]);
    QApplication::processEvents();
    k = (k + 1) % points.size();
  }
}
BENCHMARK(BM_PointerMove)->Unit(benchmark::kMicrosecond);

// A click that edits and redraws the changed clade, with its repaint on the window.
void BM_EditAndRedraw(benchmark::State& state) {
  TEditorWorkload& w = Workload();
  const bool whole = state.range(0) != 0;
  w.editor->SelectTool(whole ? toolLadderLeft : toolRotate);
  const TNode* root = w.editor->EditTree().Root;
  const TNode* node =
      whole ? root : (root->Child->Weight >= root->Child->Sib->Weight ? root->Child : root->Child->Sib);
  const int x = whole ? root->X / 2 : (root->X + node->X) / 2;
  const int y =
      whole ? root->Y : root->Y + (node->Y - root->Y) * (x - root->X) / std::max(1, node->X - root->X);
  for (auto _ : state) {
    w.editor->MousePress({x, y});
    QApplication::processEvents();
    if (!whole) continue;
    // Ladderizing twice the same way changes nothing: alternate the sides.
    state.PauseTiming();
    w.editor->SelectTool(w.editor->CurrentTool() == toolLadderLeft ? toolLadderRight : toolLadderLeft);
    state.ResumeTiming();
  }
}
BENCHMARK(BM_EditAndRedraw)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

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
