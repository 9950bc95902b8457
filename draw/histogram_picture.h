// The picture of a histogram: bars of its classes over an x axis on the bottom edge, a y axis of
// counts on the left edge, tick labels and the three titles. The arithmetic is plain numbers;
// DrawHistogram paints it. Assumes the histogram's classes are made (MakeClasses).
//
// The edges are device coordinates and `scale` is device units per point (1 on a screen), so the
// same picture comes out on a window, a printer page and a metafile.
#pragma once

#include <cstdint>

class QPainter;
class QString;
class THistogram;
struct TPageGeometry;

struct THistogramPicture {
  int PenWidth = 1;     // Trunc(scale)
  int ClassWidth = 0;   // w: Trunc((right − left) / (LastClass + 1))
  int Tick = 0;         // t: Trunc(w × 0.25), at most 10 points
  double Unit = 0;      // u: device units per count, (bottom − top) / MaxClassCount
  int AxisTop = 0;      // top of the y axis: bottom − Trunc(u × MaxClassCount)
  int Step = 1;         // between y labels
  int FontHeight = 1;   // label font, at most 12 points, and small enough for the widest number
  int XLabelEvery = 1;  // integer data: every class, or every 4th when the values exceed 10
};

// 1 for a largest class count of 0..10, 5 for 11..50, 25 for 51..100, 100 for 101..1000, else 1000.
int YLabelStep(uint32_t maxClassCount);
// The number of decimal digits of `value`.
int DigitCount(uint32_t value);

THistogramPicture HistogramPictureLayout(const THistogram& histogram, int left, int top, int right,
                                         int bottom, double scale);
// The y of the top of the bar of class k.
int BarTop(const THistogram& histogram, const THistogramPicture& picture, int k, int bottom);

// Draws the picture with a font of face `face`; the painter's pen, brush and font are as before
// afterwards.
void DrawHistogram(QPainter& painter, const THistogram& histogram, int left, int top, int right, int bottom,
                   const QString& face, double scale);

// The printed picture on a page: margins of 15 % of the width, the picture 0.6 times as high as it
// is wide, in the sans-serif face scaled to the page.
void DrawHistogramPage(QPainter& painter, const THistogram& histogram, const TPageGeometry& page);
