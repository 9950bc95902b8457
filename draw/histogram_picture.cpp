/*
 * Draws a histogram as a bar chart with axes, labels and titles. HistogramPictureLayout first
 * turns the counts and the rectangle into whole device units; DrawHistogram then draws from those
 * measures alone, axes and text before the bars. DrawHistogramPage chooses the rectangle from the
 * page width. Since y grows downwards, heights are subtracted from the bottom edge.
 */
#include "draw/histogram_picture.h"

#include <QFont>
#include <QFontMetrics>
#include <QPainter>
#include <QString>
#include <algorithm>
#include <string>

#include "draw/fonts.h"
#include "draw/page_layout.h"
#include "output/histogram.h"
#include "output/text_sink.h"

namespace {

constexpr double kMaxTickPoints = 10;
constexpr double kMaxFontPoints = 12;
constexpr QRgb kLightGray = 0xC0C0C0;

int Trunc(double x) { return static_cast<int>(x); }

// The label of class boundary k on the x axis, or nothing.
QString XLabel(const THistogram& histogram, const THistogramPicture& picture, int k) {
  // Real histograms keep their bounds in thousandths: width 50 and start 0 put boundary 2 at 100,
  // shown as 0.1.
  const int bound = k * histogram.Width() + histogram.Start();
  if (histogram.Kind() == THistogram::hkReal) {
    if (k % 2 != 0) return {};
    return QString::fromStdString(RealText(bound / 1000.0, 0, 2));
  }
  if (k % picture.XLabelEvery != 0 || k == histogram.LastClass() + 1) return {};
  return QString::number(bound);
}

}  // namespace

// Keeps the axis to at most ten steps for counts up to 1000; above that the number of steps grows
// with the count.
int YLabelStep(uint32_t maxClassCount) {
  if (maxClassCount <= 10) return 1;
  if (maxClassCount <= 50) return 5;
  if (maxClassCount <= 100) return 25;
  if (maxClassCount <= 1000) return 100;
  return 1000;
}

int DigitCount(uint32_t value) {
  int digits = 1;
  while (value >= 10) {
    value /= 10;
    ++digits;
  }
  return digits;
}

THistogramPicture HistogramPictureLayout(const THistogram& histogram, int left, int top, int right,
                                         int bottom, double scale) {
  THistogramPicture picture;
  picture.PenWidth = std::max(1, Trunc(scale));
  // Truncated, so the classes may end short of the right edge: 500 units for 7 classes give 71
  // each and leave 3 over.
  picture.ClassWidth = Trunc(static_cast<double>(right - left) / (histogram.LastClass() + 1));
  picture.Tick = Trunc(picture.ClassWidth * 0.25);
  if (picture.Tick / scale > kMaxTickPoints) picture.Tick = Trunc(scale * kMaxTickPoints);
  const uint32_t most = histogram.MaxClassCount();
  // An empty histogram has no count to scale to: its axis and bars stay on the bottom edge.
  picture.Unit = most == 0 ? 0 : static_cast<double>(bottom - top) / most;
  // The same rounding as in BarTop, so the axis ends level with a bar of the largest count.
  picture.AxisTop = bottom - Trunc(picture.Unit * most);
  picture.Step = YLabelStep(most);
  // Half the distance between two y labels, so that neighbours do not touch, then cut to the point
  // limit.
  int h = std::max(1, Trunc(picture.Unit * picture.Step * 0.5));
  if (h / scale > kMaxFontPoints) h = Trunc(scale * kMaxFontPoints);
  const int digits =
      DigitCount(std::max<uint32_t>(most, static_cast<uint32_t>(std::max(0, histogram.End()))));
  // Reckons each digit as wide as the font is high and fits the longest number into 80% of a
  // class: width 40 and 3 digits give 10.
  h = std::min(h, Trunc(picture.ClassWidth * 0.8 / digits));
  // A font of height 0 would be the device's default font, far larger than the classes.
  picture.FontHeight = std::max(1, h);
  picture.XLabelEvery = histogram.End() >= 0 && histogram.End() <= 10 ? 1 : 4;
  return picture;
}

// With bottom 400 and unit 2.5, a count of 7 gives 17.5, cut to 17, so the bar's top is at 383.
int BarTop(const THistogram& histogram, const THistogramPicture& picture, int k, int bottom) {
  return bottom - Trunc(picture.Unit * histogram.ClassCount(k));
}

void DrawHistogram(QPainter& painter, const THistogram& histogram, int left, int top, int right, int bottom,
                   const QString& face, double scale) {
  const THistogramPicture picture = HistogramPictureLayout(histogram, left, top, right, bottom, scale);
  painter.save();
  QPen pen(Qt::black);
  pen.setWidth(picture.PenWidth);
  painter.setPen(pen);
  painter.setBrush(Qt::NoBrush);
  painter.setFont(LabelFont(face, picture.FontHeight, false, false));
  // Taken after setFont and for the painter's own device, so that text is measured at the size it
  // is drawn.
  const QFontMetrics metrics(painter.font(), painter.device());
  const TFontMeasures font = MeasureFont(metrics, picture.FontHeight);
  const int d = LabelOffset(font);
  const int w = picture.ClassWidth;
  const int t = picture.Tick;
  const int classes = histogram.LastClass() + 1;

  painter.drawLine(left, bottom, left, picture.AxisTop);
  const uint32_t most = histogram.MaxClassCount();
  // The step is at least 1, so the loop ends; an empty histogram gets the single label 0. A
  // largest count of 47 has its last tick at 45.
  for (uint32_t k = 0; k <= most; k += static_cast<uint32_t>(picture.Step)) {
    const int y = bottom - Trunc(picture.Unit * k);
    painter.drawLine(left, y, left - t, y);
    DrawTextAt(painter, metrics, QString::number(k), left - 2 * t, y - d, TTextPlace::TopRight);
  }

  painter.drawLine(left, bottom, left + classes * w, bottom);
  // One tick more than there are classes, as both ends are boundaries. A label stands under the
  // middle of the class that begins at its boundary.
  for (int k = 0; k <= classes; ++k) {
    const int x = left + k * w;
    painter.drawLine(x, bottom, x, bottom + t);
    const QString label = XLabel(histogram, picture, k);
    if (!label.isEmpty())
      DrawTextAt(painter, metrics, label, x + w / 2, bottom + 2 * t, TTextPlace::TopCentre);
  }

  const int middle = left + (classes * w) / 2;
  // The boundary labels start 2 ticks below the axis and are one font height tall; this leaves
  // another tick before the title.
  DrawTextAt(painter, metrics, QString::fromStdString(histogram.XTitle()), middle,
             bottom + 3 * t + font.Height, TTextPlace::TopCentre);
  // Halfway between the device's upper edge and the rectangle, so the caller must leave room for
  // it above `top`.
  DrawTextAt(painter, metrics, QString::fromStdString(histogram.Title()), middle, top / 2,
             TTextPlace::TopCentre);
  DrawTextAt(painter, metrics, QString::fromStdString(histogram.YTitle()), left, picture.AxisTop - t,
             TTextPlace::BottomRight);

  painter.setBrush(QColor(kLightGray));
  for (int k = 0; k < classes; ++k) {
    const int barTop = BarTop(histogram, picture, k, bottom);
    painter.drawRect(QRectF(left + k * w, barTop, w, bottom - barTop));
    // An empty class keeps its flat outline on the axis but gets no number.
    if (histogram.ClassCount(k) != 0) {
      DrawTextAt(painter, metrics, QString::number(histogram.ClassCount(k)), left + k * w + w / 2, barTop - t,
                 TTextPlace::BottomCentre);
    }
  }
  painter.restore();
}

void DrawHistogramPage(QPainter& painter, const THistogram& histogram, const TPageGeometry& page) {
  constexpr double kMargin = 0.15;
  constexpr double kAspect = 0.6;
  const int w = page.ResolutionX;
  const int m = static_cast<int>(w * kMargin);
  // These are edges, not sizes: a page 1000 wide gives left and top 150, right 700 and bottom 420.
  DrawHistogram(painter, histogram, m, m, w - 2 * m, static_cast<int>((w - 2 * m) * kAspect), SansSerifFace(),
                page.PointScale);
}
