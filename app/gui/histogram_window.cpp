/*
 * Draws a histogram in a resizable modal dialog and offers the same data to the printer and the
 * clipboard. The constructor makes the classes once; painting, printing and copying then read them
 * from the caller's histogram, which is held by reference and must outlive the window.
 * ShowHistogram is the entry that skips histograms with too few values.
 */
#include "app/gui/histogram_window.h"

#include <QHBoxLayout>
#include <QMimeData>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/gui/clipboard_picture.h"
#include "app/gui/control_id.h"
#include "app/gui/user_dialogs.h"
#include "app/gui/wait_cursor.h"
#include "draw/fonts.h"
#include "draw/histogram_picture.h"
#include "output/histogram.h"

namespace {

constexpr double kWindowMargin = 0.15;
constexpr int kInitialWidth = 520;
constexpr int kInitialHeight = 420;

}  // namespace

bool ShowsHistogram(const THistogram& histogram) { return histogram.N() >= 2; }

THistogramWindow::THistogramWindow(QWidget* parent, TUserDialogs& dialogs, THistogram& histogram,
                                   TPrinterFactory printers)
    : QDialog(parent), dialogs_(dialogs), histogram_(histogram), printers_(std::move(printers)) {
  setObjectName(QStringLiteral("HISTOGRAM_DIALOG"));
  setWindowTitle(QStringLiteral("Histogram"));
  // The classes must exist before the first paint, print or copy, as those only read them.
  histogram_.MakeClasses();
  print_ = WithId(new QPushButton(tr("&Print"), this), idHistogramPrint);
  print_->setEnabled(static_cast<bool>(printers_));
  print_->setAutoDefault(false);
  connect(print_, &QPushButton::clicked, this, &THistogramWindow::Print);
  auto* copy = WithId(new QPushButton(tr("&Copy"), this), idHistogramCopy);
  copy->setAutoDefault(false);
  connect(copy, &QPushButton::clicked, this, &THistogramWindow::Copy);
  auto* close = WithId(new QPushButton(tr("Cl&ose"), this), idHistogramClose);
  close->setDefault(true);
  connect(close, &QPushButton::clicked, this, &QDialog::accept);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(print_);
  buttons->addWidget(copy);
  buttons->addStretch();
  buttons->addWidget(close);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(buttons);
  layout->addStretch();
  resize(kInitialWidth, kInitialHeight);
}

// The button height comes off both top and bottom, so the picture stays centred. At 520 x 420 with
// buttons 24 high, m is 78 and the edges are 78, 102, 442 and 318.
QRect THistogramWindow::PictureEdges() const {
  const int w = width();
  const int h = height();
  const int b = print_->sizeHint().height();
  const int m = static_cast<int>(w * kWindowMargin);
  return QRect(QPoint(m, b + m), QPoint(w - m, h - b - m));
}

void THistogramWindow::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  const QRect edges = PictureEdges();
  DrawHistogram(painter, histogram_, edges.left(), edges.top(), edges.right(), edges.bottom(),
                SansSerifFace(), 1);
}

void THistogramWindow::Print() {
  PrintPicturePage(
      this, dialogs_, printers_, QStringLiteral("TREVISK - Histogram"),
      [this](QPainter& painter, const TPageGeometry& page) { DrawHistogramPage(painter, histogram_, page); });
}

void THistogramWindow::Copy() {
  // Declared outside the block so that the wait cursor is gone before the data reaches the
  // clipboard.
  std::unique_ptr<QMimeData> data;
  {
    const TWaitCursor wait;
    const TPagePainter paint = [this](QPainter& painter, const TPageGeometry& page) {
      DrawHistogramPage(painter, histogram_, page);
      return true;
    };
    data = PictureData(FactoryPageGeometry(printers_), paint, paint, QStringLiteral("TREVISK - Histogram"));
    // Without a picture the class text is still copied, in fresh mime data.
    if (data == nullptr) data = std::make_unique<QMimeData>();
    data->setText(QString::fromStdString(histogram_.ClassText()));
  }
  PutOnClipboard(std::move(data));
}

void ShowHistogram(QWidget* parent, TUserDialogs& dialogs, THistogram& histogram,
                   const TPrinterFactory& printers) {
  if (!ShowsHistogram(histogram)) return;
  THistogramWindow window(parent, dialogs, histogram, printers);
  dialogs.Run(window);
}
