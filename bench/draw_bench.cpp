// Drawing: a 100-leaf tree laid out and drawn in a screen-sized window image (the tree window
// repaints on every step of its spin button, so this must stay well under a millisecond), and a
// printed page of 16 such trees as PDF and as a metafile.
//
// Its own main: drawing text needs a QGuiApplication (the offscreen platform unless
// QT_QPA_PLATFORM says otherwise).
#include <benchmark/benchmark.h>

#include <QBuffer>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPdfWriter>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "core/labels.h"
#include "core/tree.h"
#include "draw/fonts.h"
#include "draw/metafile.h"
#include "draw/picture_file.h"
#include "draw/tree_drawing.h"
#include "draw/tree_layout.h"
#include "output/text_sink.h"

namespace {

constexpr int kLeaves = 100;

struct TWorkload {
  TWorkload() {
    std::mt19937_64 rng(20261222);
    for (auto& tree : trees) {
      tree = std::make_unique<TTree>();
      RandomJoinTree(*tree, rng, kLeaves);
    }
    for (int i = 1; i <= kLeaves; ++i) labels.AddLabel(JoinText("t", IntText(i)), i);
  }
  std::vector<std::unique_ptr<TTree>> trees = std::vector<std::unique_ptr<TTree>>(16);
  TLabelTable labels;
};

TWorkload& Workload() {
  static TWorkload workload;
  return workload;
}

// The tree window's layout (the profile's labels measured in its font) and its painting.
void PaintWindow(QPainter& painter, TTree& tree, const TLabelTable& labels, TLabelCache* cache) {
  TTreeLayout layout = WindowLayoutBox(0, 0, 1920, 1080, 28, kLeaves, 0);
  painter.setFont(LabelFont(SansSerifFace(), layout.FontHeight, false, false));
  const QFontMetrics metrics(painter.font(), painter.device());
  FinishWindowLayout(layout, MeasureFont(metrics, layout.FontHeight), MaxLabelWidth(metrics, labels));
  QPen pen(Qt::black);
  pen.setWidth(layout.PenWidth);
  painter.setPen(pen);
  Draw(painter, tree, layout, labels, dsRectangular, TLabelAnchor::Top, cache);
}

void BM_WindowRepaint(benchmark::State& state) {
  TWorkload& w = Workload();
  QImage image(1920, 1080, QImage::Format_RGB32);
  TLabelCache cache;
  const bool cached = state.range(0) != 0;
  for (auto _ : state) {
    image.fill(Qt::white);
    QPainter painter(&image);
    PaintWindow(painter, *w.trees[0], w.labels, cached ? &cache : nullptr);
  }
}
BENCHMARK(BM_WindowRepaint)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// A 4 by 4 printer page of the trees, as Print all draws it.
void PaintPage(QPainter& painter, const TPageGeometry& geometry, TLabelCache& cache) {
  TWorkload& w = Workload();
  TPrintSettings settings;
  settings.Columns = 4;
  settings.Rows = 4;
  const int fontHeight = RoundHalfAway(geometry.PointScale * settings.Size);
  painter.setFont(LabelFont(QString(), fontHeight, false, false));
  QPen pen(Qt::black);
  pen.setWidth(RoundHalfAway(geometry.PointScale));
  painter.setPen(pen);
  const QFontMetrics metrics(painter.font(), painter.device());
  TPageLayout page;
  SetGrid(page, 4, 4, 16);
  PrinterPageLayout(page, geometry, MeasureFont(metrics, fontHeight), MaxLabelWidth(metrics, w.labels),
                    kLeaves);
  for (int i = 0; i < 16; ++i) {
    const TDrawPoint cell = CellOrigin(page, i);
    page.Tree.Left = static_cast<int16_t>(cell.X);
    page.Tree.Top = static_cast<int16_t>(cell.Y);
    Draw(painter, *w.trees[static_cast<size_t>(i)], page.Tree, w.labels, dsRectangular, TLabelAnchor::Top,
         &cache);
  }
}

void BM_PdfPage(benchmark::State& state) {
  const TPageGeometry geometry = DefaultPageGeometry();
  TLabelCache cache;
  for (auto _ : state) {
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    writer.setResolution(kPrinterDotsPerInch);
    writer.setPageLayout(QPageLayout(DefaultPageSize(), QPageLayout::Portrait, QMarginsF(0, 0, 0, 0)));
    QPainter painter(&writer);
    PaintPage(painter, geometry, cache);
    painter.end();
    benchmark::DoNotOptimize(buffer.size());
  }
}
BENCHMARK(BM_PdfPage)->Unit(benchmark::kMillisecond);

void BM_MetafilePage(benchmark::State& state) {
  const TPageGeometry geometry = DefaultPageGeometry();
  TLabelCache cache;
  for (auto _ : state) {
    TMetafileDevice metafile(geometry.ResolutionX, geometry.ResolutionY, InchUnits(geometry));
    QPainter painter(&metafile);
    PaintPage(painter, geometry, cache);
    painter.end();
    benchmark::DoNotOptimize(metafile.Bits().size());
  }
}
BENCHMARK(BM_MetafilePage)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication application(argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
