// The two reports that compare trees of one profile: the current tree against one other tree
// under up to five measures, and one measure for every pair of active trees as a lower-triangular
// table that may feed a histogram.
//
// Trees are working copies (GetTree with the selection applied), so n is the number of active
// leaves. Both reports poll the cancel flag; a cancel stores error 99 in the profile and in
// ErrorInfo and ends the report where it is.
#pragma once

#include <cstdint>
#include <memory>

class TProfile;
class THistogram;
class TTextSink;

// The measures mask of CompareTrees.
enum : unsigned {
  ctPartitions = 1,
  ctTriplets = 2,
  ctQuartets = 4,
  ctNni = 8,
  ctAgreement = 16,
};

// The tree the current tree i is compared with when none is named: 2 when i is 1, else 1.
int DefaultOtherTree(int i);

// Tree i against tree j, one section per measure of `measures`. NNI and the agreement subtree
// need binary trees: without pfFullyResolved their sections are left out. False when cancelled
// (error 99) or a tree could not be decoded (the profile's Error and ErrorInfo hold the code).
[[nodiscard]] bool CompareTrees(TTextSink& sink, TProfile& profile, unsigned measures, int i, int j);

// The values an NNI table keeps from the pass that finds its largest value, 64 MiB of them: a
// table of up to 8192 trees computes each of its values once, a larger one its later rows twice.
inline constexpr int64_t kNniKeptValues = int64_t{1} << 25;

// The table of the measure `flags` names (compare/distance_measure.h) over the active trees.
// Writes nothing when fewer than 2 trees are active, for quartets over fewer than 4 leaves, and
// for NNI or agreement without pfFullyResolved. The histogram, when wanted, is made with at least 3
// active trees and one value a pair; it is handed back unless the table was cancelled or failed
// (the profile's Error then holds 99, or 1 when a tree could not be decoded). NNI cells are as
// wide as the table's largest value needs (and at least as the other tables' rule gives): the
// values are computed before the first is written, `nniKeptValues` of them kept for the writing.
std::unique_ptr<THistogram> DistanceTable(TTextSink& sink, TProfile& profile, uint16_t flags,
                                          bool histogramWanted, int64_t nniKeptValues = kNniKeptValues);
