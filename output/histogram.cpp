/*
 * Counts values exactly, one bin for each whole number, and derives classes, statistics and text
 * from those bins on request. Add and AddReal fill the bins; MakeClasses must then run before the
 * bars are written, and ComputeStatistics before the summary. The derived results are snapshots,
 * so values added later show up only after these are run again. Statistics come from the bins, not
 * the classes, so the class width does not affect them.
 */
#include "output/histogram.h"

#include <algorithm>
#include <cmath>

#include "output/text_sink.h"

namespace {

constexpr int kBarLength = 30;  // characters of the longest bar
constexpr int kAxisLength = 40;
// Stored units per 1.0 of real data; sums and bounds are divided by it to get back to real values.
constexpr double kRealScale = 1000;

// Real data: classes 0..1 in steps of 0.05, in stored units.
constexpr int32_t kRealEnd = 1000;
// 1000 / 50 = 20, so real data has classes 0 to 20, and the last one holds only the stored value
// 1000.
constexpr int32_t kRealWidth = 50;

// Takes a string rather than a char because the bar and axis characters are several bytes long in
// UTF-8.
std::string Repeat(std::string_view piece, int64_t count) {
  std::string text;
  for (int64_t i = 0; i < count; ++i) text.append(piece);
  return text;
}

}  // namespace

// The minimum starts at the top of the range and the maximum at 0, so the first value added sets
// both. While there are no values, minimum > maximum keeps the loop in ComputeStatistics from
// running.
void THistogram::Init(uint8_t kind) {
  counts_.fill(0);
  n_ = 0;
  max_value_ = 0;
  min_value_ = kMaxValue;
  overflow_ = 0;
  kind_ = kind == hkReal ? hkReal : hkInteger;
  mean_ = sd_ = low_ = high_ = 0;
  count_ = 0;
  start_ = end_ = 0;
  width_ = 1;
  class_count_.fill(0);
  max_class_count_ = 0;
  last_class_ = 0;
  x_title_ = "x axis";
  y_title_ = "y axis";
  title_ = "Title";
}

void THistogram::SetTitles(std::string_view x, std::string_view y, std::string_view title) {
  x_title_ = Utf8Cut(x, kMaxTitle);
  y_title_ = Utf8Cut(y, kMaxTitle);
  title_ = Utf8Cut(title, kMaxTitle);
}

// The range test comes first because the value is then used as an array index and narrowed to 16
// bits.
void THistogram::Add(int32_t value) {
  if (value < 0 || value > kMaxValue) {
    ++overflow_;
    return;
  }
  ++counts_[static_cast<size_t>(value)];
  ++n_;
  min_value_ = std::min(min_value_, static_cast<int16_t>(value));
  max_value_ = std::max(max_value_, static_cast<int16_t>(value));
}

void THistogram::AddReal(double x) {
  const double scaled = x * kRealScale;
  // Truncation maps (−1, 5001) onto 0..5000; the test is written so that NaN fails it too.
  if (!(scaled > -1.0 && scaled < kMaxValue + 1.0)) {
    ++overflow_;
    return;
  }
  // The test above also keeps this cast defined, which it would not be for NaN or a huge number.
  // For example, 1.2345 is stored as 1234.
  Add(static_cast<int32_t>(std::trunc(scaled)));
}

void THistogram::Report(TTextSink& sink) {
  if (n_ < 2) return;
  MakeClasses();
  WriteHistogram(sink);
  ComputeStatistics();
  WriteSummary(sink);
}

// p becomes the largest power of ten not above a, and d its leading digit. An exact multiple may
// keep its width (20 gives 20), while a remainder forces a step up (23 gives 50, 51 gives 100).
int32_t THistogram::NiceWidth(int32_t a) {
  if (a <= 1) return 1;
  int32_t p = 1;
  while (p <= a / 10) p *= 10;
  const int32_t d = a / p;
  if (a % p == 0) {
    if (d <= 1) return p;
    if (d == 2) return 2 * p;
    if (d <= 5) return 5 * p;
    return 10 * p;
  }
  if (d == 0) return p;
  if (d == 1) return 2 * p;
  if (d == 2) return 5 * p;
  return 10 * p;
}

void THistogram::MakeClasses() {
  if (kind_ == hkReal) {
    start_ = 0;
    end_ = kRealEnd;
    width_ = kRealWidth;
  } else if (n_ == 0) {
    start_ = end_ = 0;
    width_ = 1;
  } else {
    start_ = min_value_;
    end_ = max_value_;
    // For values 3 to 250 the raw width is 247 / 100 + 1 = 3, rounded to 5. Start then drops to 0
    // and the last class is 250 / 5 = 50.
    width_ = NiceWidth((end_ - start_) / 100 + 1);
    // Rounding down to a multiple of the width gives round class bounds and keeps the minimum
    // inside class 0.
    start_ = (start_ / width_) * width_;
  }
  class_count_.fill(0);
  // Real data above 1 lies beyond End and falls in no class.
  for (int32_t v = start_; v <= end_; ++v) {
    class_count_[static_cast<size_t>((v - start_) / width_)] += counts_[static_cast<size_t>(v)];
  }
  // Stays 0 when all real values lie above 1, so users of it must not divide blindly.
  max_class_count_ = *std::max_element(class_count_.begin(), class_count_.end());
  // The width is at least a hundredth of the range, so this never passes 100.
  last_class_ = static_cast<uint8_t>((end_ - start_) / width_);
}

// Needs only the bins, not MakeClasses. The divisor n - 1 gives the sample deviation: for 1 and 3,
// s = 4 and q = 10, so SD is the root of (10 - 8) / 1, about 1.414.
void THistogram::ComputeStatistics() {
  const double scale = kind_ == hkReal ? kRealScale : 1.0;
  double s = 0;
  double q = 0;
  for (int v = min_value_; v <= max_value_; ++v) {
    const double x = v / scale;
    const double c = counts_[static_cast<size_t>(v)];
    s += c * x;
    q += c * x * x;
  }
  count_ = n_;
  if (n_ == 0) {
    mean_ = sd_ = low_ = high_ = 0;
    return;
  }
  const double n = n_;
  mean_ = s / n;
  // Rounding can leave the sum of squares a hair below zero when all values are alike.
  sd_ = n_ < 2 ? 0 : std::sqrt(std::max(0.0, (q - s * s / n) / (n - 1)));
  low_ = min_value_ / scale;
  high_ = max_value_ / scale;
}

// Real bounds ignore the width argument.
std::string THistogram::BoundText(int k, int width) const {
  if (kind_ == hkReal) return RealText(ClassBound(k) / kRealScale, 7, 3);
  return IntText(ClassBound(k), width);
}

void THistogram::WriteHistogram(TTextSink& sink) const {
  WriteLn(sink, "Histogram");
  if (overflow_ > 0) {
    WriteLn(sink);
    WriteLn(sink, "WARNING: The range of allowed data (0-", IntText(kMaxValue), ") was exceeded!");
    WriteLn(sink, "         ", IntText(overflow_), " values were ignored.");
  }
  WriteLn(sink);
  WriteLn(sink, "Class");
  WriteLn(sink);
  for (int k = 0; k <= last_class_; ++k) {
    const uint32_t count = class_count_[static_cast<size_t>(k)];
    // The fullest class gets 30 characters: 5 values against a maximum of 12 give 5 * 30 / 12 =
    // 12. A small class can round down to no bar, but its count is still printed. The product is
    // 64-bit because counts above 143 165 576 would overflow 32 bits.
    const int64_t bar = max_class_count_ == 0 ? 0 : int64_t{count} * kBarLength / max_class_count_;
    const std::string label = count == 0 ? std::string() : JoinText("(", IntText(count), ")");
    WriteLn(sink, BoundText(k, 7), " │", Repeat("░", bar), label);
  }
  WriteLn(sink, "        └", Repeat("─", kAxisLength));
  WriteLn(sink);
}

void THistogram::WriteSummary(TTextSink& sink) const {
  // The extremes are kept as doubles for both kinds; integer data is rounded back to whole numbers
  // for printing.
  auto extreme = [this](double value) {
    return kind_ == hkReal ? RealText(value, 14, 3) : IntText(std::llround(value), 10);
  };
  WriteLn(sink, "Summary statistics");
  WriteLn(sink);
  WriteLn(sink, "   n: ", IntText(count_, 10));
  WriteLn(sink, "Mean: ", RealText(mean_, 14, 3));
  WriteLn(sink, "  sd: ", RealText(sd_, 14, 3));
  WriteLn(sink, " min: ", extreme(low_));
  WriteLn(sink, " max: ", extreme(high_));
  WriteLn(sink);
}

std::string THistogram::ClassText() const {
  std::string text;
  for (int k = 0; k <= last_class_; ++k) {
    text += BoundText(k, 0);
    text += '\t';
    text += IntText(class_count_[static_cast<size_t>(k)]);
    text += '\n';
  }
  return text;
}
