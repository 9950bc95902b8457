// Comparing the trees of one profile (P1) with those of another (P2) under one tree-to-tree
// measure: the trees are matched on the leaves the two profiles share by label, then either every
// active tree of one is compared with every active tree of the other, or the k-th active tree of
// P1 with the k-th active tree of P2. The values are written as tables and may feed a histogram.
//
// Leaves are matched by label text, not by number: the same label may carry different numbers in
// the two profiles, and a leaf counts only when it is active in both. Two trees are compared over
// exactly the shared leaves, numbered as P1 numbers them.
//
// Partition, NNI and agreement values are read as unrooted unless both profiles are rooted, so
// that a value does not depend on which profile is P1.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "compare/distance_measure.h"
#include "core/leaf_set.h"

class TProfile;
class THistogram;
class TTextSink;
class TTree;

// Where a P2 leaf stands in P1: its position among P1's active leaves and its P1 leaf number.
struct TLeafMatch {
  uint8_t Position = 0;
  uint8_t Leaf = 0;
};

// The number of P1's active leaves whose label also stands in P2's label table (active there or
// not); quartets are not offered below 4.
int SharedLabelCount(const TProfile& p1, const TProfile& p2);

// True when the flags name a value the comparison can tabulate: any measure but triplets and
// quartets, or exactly one triplet/quartet value (SD, DC, EA, SJA, d or s) without "all values".
bool NamesOneValue(uint16_t flags);

class TProfileComparison {
 public:
  // Assumes both profiles outlive the comparison.
  TProfileComparison(const TProfile& p1, const TProfile& p2, uint16_t flags, bool histogramWanted);
  ~TProfileComparison();

  const TProfile* P1;
  const TProfile* P2;
  uint16_t DistanceFlags;
  TDistanceMeasure Measure;
  bool HistogramWanted;
  std::unique_ptr<THistogram> Histogram;
  int16_t Error = 0;  // 0, 1 (a tree could not be decoded), 64 or 99

  TLeafSet CommonLeaves;                           // P1 leaf numbers
  std::array<TLeafMatch, kMaxLeaves + 1> Match{};  // by P2 leaf number; {0, 0} when none
  uint8_t CommonCount = 0;

  void MatchLeaves();
  // The measure for tree i of P1 against tree j of P2 (profile tree numbers), over the shared
  // leaves. False with Error set when a tree could not be decoded (1), the trees could not be
  // compared (64) or an agreement computation was cancelled (99). Assumes MatchLeaves has run.
  [[nodiscard]] bool PairValue(int i, int j, double& value);

  // The whole report. False with Error set (and the code in ErrorInfo); the histogram is then
  // freed. In the all layout the profile with more active trees becomes P1 (the columns).
  [[nodiscard]] bool Run(TTextSink& sink, bool compareAll);

 private:
  struct TPairValues;
  class TPairRun;
  class TPairList;

  int RankOf(int p1Leaf) const { return rank_[static_cast<std::size_t>(p1Leaf)]; }
  bool Fail(int code);
  // Tree i of P1 and tree j of P2 as working copies over the shared leaves, numbered alike, with
  // their clusters; 0, or the code of the failure (stored nowhere).
  int FirstTree(int i, TTree& t1) const;
  int SecondTree(int j, TTree& t2) const;
  // Partition, NNI and agreement values are rooted only when both profiles are.
  bool Rooted() const;
  // Formats and counts pair k of an item; false when the pair failed or the user cancelled.
  bool AppendPair(std::string& line, const TPairValues& values, int k);
  void WriteNames(TTextSink& sink) const;
  void WriteHeading(TTextSink& sink) const;
  bool WriteGrid(TTextSink& sink);
  bool WriteListing(TTextSink& sink);
  bool WriteAll(TTextSink& sink);

  std::array<uint8_t, kMaxLeaves + 1> rank_{};  // by P1 leaf: its rank in CommonLeaves, 0 outside
};

// Runs a comparison of P1 with P2 into `sink`: "Trees Compare with" after its echo. Returns the
// histogram, or none when none was wanted or the comparison failed; `error` receives the error
// state (also stored in ErrorInfo when not 0).
std::unique_ptr<THistogram> CompareProfiles(TTextSink& sink, const TProfile& p1, const TProfile& p2,
                                            uint16_t flags, bool compareAll, bool histogramWanted,
                                            int16_t& error);
