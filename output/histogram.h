// A histogram of small non-negative numbers (topology numbers, tree-to-tree distances, leaves
// added and losses): values are counted exactly into bins 0..5000, grouped into at most 101
// classes of a rounded width, and reported as a text histogram with summary statistics.
//
// Real data (kind 1) is stored as Trunc(x × 1000), so reals 0..5 keep three decimals; its classes
// are fixed at 0..1 in steps of 0.05, and larger values count only in the statistics. Values
// outside 0..5000 (negative ones too) are not counted; they are only tallied in Overflow() and
// named by the report's warning.
//
// Counts are 32-bit: a distance table over many trees holds far more than 65 535 values, and a
// 16-bit count would wrap silently.
//
// Every result is defined for every fill: with no values the classes are one empty class at 0 and
// all statistics are 0; with one value, or values all alike, SD is 0. Report writes nothing for
// fewer than two values.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

class TTextSink;

class THistogram {
 public:
  static constexpr int kMaxValue = 5000;  // highest value a bin holds
  static constexpr int kMaxClasses = 101;
  static constexpr int kMaxTitle = 80;  // bytes, never cut inside a UTF-8 character

  enum : uint8_t { hkInteger = 0, hkReal = 1 };

  explicit THistogram(uint8_t kind = hkInteger) { Init(kind); }

  // Empties every count and class, resets the statistics and restores the default titles.
  // Any kind other than hkReal is taken as hkInteger.
  void Init(uint8_t kind);
  void SetTitles(std::string_view x, std::string_view y, std::string_view title);

  void Add(int32_t value);
  // Add(Trunc(x × 1000)); x whose scaled value lies outside 0..5000 (or is not a number) overflows.
  void AddReal(double x);

  // MakeClasses, WriteHistogram, ComputeStatistics and WriteSummary, when at least two values
  // were counted; otherwise nothing.
  void Report(TTextSink& sink);

  void MakeClasses();
  void ComputeStatistics();
  // Assume MakeClasses (WriteHistogram) and ComputeStatistics (WriteSummary) have run.
  void WriteHistogram(TTextSink& sink) const;
  void WriteSummary(TTextSink& sink) const;
  // One line a class: its lower bound, a tab and its count (assumes MakeClasses has run). Complete
  // for all 101 classes; the text is not cut to any buffer size.
  std::string ClassText() const;

  // The rounded class width for a raw width a ≥ 1: 1, 2 or 5 times a power of ten, never below a.
  static int32_t NiceWidth(int32_t a);

  uint8_t Kind() const { return kind_; }
  // Assumes 0 ≤ value ≤ 5000.
  uint32_t Counts(int value) const { return counts_[static_cast<size_t>(value)]; }
  uint32_t N() const { return n_; }
  int16_t MinValue() const { return min_value_; }
  int16_t MaxValue() const { return max_value_; }
  uint32_t Overflow() const { return overflow_; }

  double Mean() const { return mean_; }
  double SD() const { return sd_; }
  uint32_t Count() const { return count_; }
  double Low() const { return low_; }
  double High() const { return high_; }

  int32_t Start() const { return start_; }
  int32_t End() const { return end_; }
  int32_t Width() const { return width_; }
  // Assumes 0 ≤ k ≤ 100.
  uint32_t ClassCount(int k) const { return class_count_[static_cast<size_t>(k)]; }
  uint32_t MaxClassCount() const { return max_class_count_; }
  uint8_t LastClass() const { return last_class_; }

  const std::string& XTitle() const { return x_title_; }
  const std::string& YTitle() const { return y_title_; }
  const std::string& Title() const { return title_; }

 private:
  // Lower bound of class k, in stored units (times 1000 for real data).
  int32_t ClassBound(int k) const { return k * width_ + start_; }
  std::string BoundText(int k, int width) const;

  std::array<uint32_t, kMaxValue + 1> counts_{};
  uint32_t n_ = 0;
  int16_t max_value_ = 0;
  int16_t min_value_ = kMaxValue;
  uint32_t overflow_ = 0;
  uint8_t kind_ = hkInteger;

  double mean_ = 0;
  double sd_ = 0;
  uint32_t count_ = 0;
  double low_ = 0;
  double high_ = 0;

  int32_t start_ = 0;
  int32_t end_ = 0;
  int32_t width_ = 1;
  std::array<uint32_t, kMaxClasses> class_count_{};
  uint32_t max_class_count_ = 0;
  uint8_t last_class_ = 0;

  std::string x_title_;
  std::string y_title_;
  std::string title_;
};
