// The measures of a tree-to-tree distance table, named by a distance-flags word: which measure a
// word selects, how its values are headed, labelled and shown, and the value of one pair of trees.
//
// The flags are those of the distance table: 1 partition metric, 2 triplets, 4 quartets, the
// triplet/quartet value bits of compare/triplets.h (tqSD, tqDC, tqEA, tqResolvedDifferent,
// tqResolvedSame, tqAllValues, tqSJA), and the NNI and agreement-subtree bits below.
#pragma once

#include <cstdint>
#include <string>

class TTree;
class TTextSink;

// Constants rather than an enum, so that they combine with the triplet/quartet bits.
inline constexpr uint16_t dfPartition = 1;
inline constexpr uint16_t dfTriplets = 2;
inline constexpr uint16_t dfQuartets = 4;
inline constexpr uint16_t dfNniDra = 4096;
inline constexpr uint16_t dfNniDrs = 8192;
inline constexpr uint16_t dfNniDus = 16384;
inline constexpr uint16_t dfAgreement = 32768;

enum class TDistanceMeasure { Partition = 0, Triplets = 1, Quartets = 2, Nni = 3, Agreement = 4 };

// The measure a distance-flags word names: bit 1, then any NNI bit, then 0x8000, then bit 2, else
// quartets.
TDistanceMeasure MeasureOfFlags(uint16_t flags);
// True when the value shown is real: a triplet or quartet table showing SD, DC, EA or SJA.
bool RealValued(uint16_t flags);
// True when the value shown is SJA, which is -1 when no subset is resolved in both trees.
bool ShowsSja(uint16_t flags);
// True when a triplet or quartet table shows all ten values of each pair.
bool AllValues(uint16_t flags);
// Progress text of the measure: "Partition", "Triplets", "Quartets", "NNI", "Agreement subtree".
const char* MeasureProgressText(TDistanceMeasure measure);
// The heading over a distance table (the name lines, or the triplet/quartet legend), without the
// blank line after it.
void WriteDistanceHeading(TTextSink& sink, uint16_t flags);
// The x-axis label of the table's histogram: "Partition measure", "dNNI (dra approx.)",
// "Agreement subtree (leaves pruned)", "Triplets SD  (Symmetric Difference)", ...
std::string HistogramAxisLabel(uint16_t flags);
// The number of decimal digits of x plus one (a value below 1 counts one digit): the width a table
// gives numbers up to x.
int DigitWidth(long long x);
// C(n, k): the number of triplets (k 3) or quartets (k 4) of n leaves; 0 when n < k.
long long Binomial(long long n, int k);
// Characters per cell for n active leaves (digits(x) is the number of decimal digits of x plus
// one): partition and agreement digits(2n), NNI digits(2n - 7), real triplet/quartet values 6
// (SJA, which can be -1, kSjaWidth), whole ones digits(C(n,3)) or digits(C(n,4)). Not yet raised
// to the width of the tree numbers, nor, for NNI, whose approximations can exceed 2n - 7, to that
// of the table's largest value.
int CellWidth(uint16_t flags, int n);

// The value of one cell for two working copies over the same leaves 1..n (Index), as the table
// shows it: the partition metric (both rerooted on their lowest leaf first when !rooted), n minus
// the size of a greatest agreement subtree (rooted or unrooted method), the NNI approximation the
// flags name, or the triplet or quartet value the flags name. The trees may be changed (rerooted,
// clusters recomputed). False (value 0) when the trees are not over the same leaves, NNI or
// agreement trees are not binary, or the agreement computation was cancelled (error 99 stored).
[[nodiscard]] bool PairDistance(TTree& t1, TTree& t2, uint16_t flags, bool rooted, double& value);
