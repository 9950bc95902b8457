// The histogram's picture: its arithmetic as numbers and the bars, ticks and labels it draws,
// read back from a metafile.
#include "draw/histogram_picture.h"

#include <gtest/gtest.h>

#include <QPainter>
#include <QString>
#include <string>
#include <vector>

#include "draw/fonts.h"
#include "output/histogram.h"
#include "tests/draw/draw_support.h"

namespace {

using draw_test::TDrawing;

THistogram Made(const std::vector<int>& values, uint8_t kind = THistogram::hkInteger) {
  THistogram h(kind);
  for (const int v : values) h.Add(v);
  h.MakeClasses();
  return h;
}

TEST(HistogramPictureTest, LabelStepsAndDigits) {
  struct TCase {
    uint32_t Most;
    int Step;
  };
  for (const TCase& c : {TCase{0, 1}, TCase{10, 1}, TCase{11, 5}, TCase{50, 5}, TCase{51, 25}, TCase{100, 25},
                         TCase{101, 100}, TCase{1000, 100}, TCase{1001, 1000}}) {
    EXPECT_EQ(YLabelStep(c.Most), c.Step) << c.Most;
  }
  EXPECT_EQ(DigitCount(0), 1);
  EXPECT_EQ(DigitCount(9), 1);
  EXPECT_EQ(DigitCount(10), 2);
  EXPECT_EQ(DigitCount(5000), 4);
}

// Values 1, 1, 2: two classes of counts 2 and 1, so the second bar is half the first.
TEST(HistogramPictureTest, BarsOfTheOneOneTwoExample) {
  const THistogram h = Made({1, 1, 2});
  ASSERT_EQ(h.LastClass(), 1);
  ASSERT_EQ(h.MaxClassCount(), 2u);
  const THistogramPicture picture = HistogramPictureLayout(h, 100, 100, 500, 400, 1);
  EXPECT_EQ(picture.ClassWidth, 200);
  EXPECT_EQ(picture.Tick, 10);  // 50, at most 10 points
  EXPECT_DOUBLE_EQ(picture.Unit, 150);
  EXPECT_EQ(picture.AxisTop, 100);
  EXPECT_EQ(picture.Step, 1);
  EXPECT_EQ(picture.FontHeight, 12);  // 75, at most 12 points
  EXPECT_EQ(BarTop(h, picture, 0, 400), 100);
  EXPECT_EQ(BarTop(h, picture, 1, 400), 250);

  const TDrawing d = draw_test::Record(
      1000, 800, [&](QPainter& p) { DrawHistogram(p, h, 100, 100, 500, 400, SansSerifFace(), 1); });
  ASSERT_EQ(d.Problem, "");
  std::vector<std::vector<int>> bars;
  for (const draw_test::TShape& shape : d.Shapes) {
    if (shape.Function == mfRectangle) bars.push_back(shape.Points);
  }
  EXPECT_EQ(bars, (std::vector<std::vector<int>>{{100, 100, 300, 400}, {300, 250, 500, 400}}));
  const std::vector<std::string> texts = draw_test::Texts(d);
  // The y labels 0, 1, 2; the class bounds 1 and 2; the titles; the counts on the bars.
  for (const char* want : {"0", "1", "2", "x axis", "y axis", "Title"}) {
    EXPECT_NE(std::find(texts.begin(), texts.end(), want), texts.end()) << want;
  }
  // y axis, 3 ticks, x axis, 3 ticks.
  EXPECT_EQ(d.Lines.size(), 8u);
}

TEST(HistogramPictureTest, ThePrintersScaleLimitsTicksAndFont) {
  const THistogram h = Made({3, 240, 17, 17, 90});
  const double scale = 600.0 / 72;
  const THistogramPicture picture = HistogramPictureLayout(h, 744, 744, 3470, 1635, scale);
  EXPECT_EQ(picture.PenWidth, 8);
  EXPECT_EQ(picture.ClassWidth, (3470 - 744) / (h.LastClass() + 1));
  EXPECT_EQ(picture.Tick, static_cast<int>(picture.ClassWidth * 0.25));
  // The font fits the widest number, 240, into a class.
  EXPECT_LE(picture.FontHeight, static_cast<int>(picture.ClassWidth * 0.8 / 3));
  EXPECT_GE(picture.FontHeight, 1);
  EXPECT_EQ(picture.XLabelEvery, 4);
}

// Real data: classes of 0.05 from 0 to 1, labelled with two decimals at every even boundary.
TEST(HistogramPictureTest, RealDataLabels) {
  THistogram h(THistogram::hkReal);
  h.AddReal(0.25);
  h.AddReal(0.30);
  h.MakeClasses();
  const TDrawing d = draw_test::Record(
      4000, 3000, [&](QPainter& p) { DrawHistogram(p, h, 400, 400, 3600, 2400, SansSerifFace(), 1); });
  ASSERT_EQ(d.Problem, "");
  const std::vector<std::string> texts = draw_test::Texts(d);
  for (const char* want : {"0.00", "0.10", "0.50", "1.00"}) {
    EXPECT_NE(std::find(texts.begin(), texts.end(), want), texts.end()) << want;
  }
  EXPECT_EQ(std::find(texts.begin(), texts.end(), "0.05"), texts.end());
}

// An empty histogram has no count to scale the bars to; it still draws, on the bottom edge.
TEST(HistogramPictureTest, AnEmptyHistogramDividesByNothing) {
  const THistogram h = Made({});
  const THistogramPicture picture = HistogramPictureLayout(h, 10, 10, 110, 110, 1);
  EXPECT_EQ(picture.Unit, 0);
  EXPECT_EQ(picture.AxisTop, 110);
  const TDrawing d = draw_test::Record(
      200, 200, [&](QPainter& p) { DrawHistogram(p, h, 10, 10, 110, 110, SansSerifFace(), 1); });
  EXPECT_EQ(d.Problem, "");
}

}  // namespace
