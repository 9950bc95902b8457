// Triplet and quartet comparison of two trees over the same leaves.
//
// Every three-leaf subset (rooted triplet, read with the tree's own root) or four-leaf subset
// (unrooted quartet, the root ignored) is classified by whether each tree resolves it and whether
// the resolutions agree. The counts never enumerate subsets: triplets take one keyed sort of the
// leaves per reference leaf; quartets come from the leaf counts that the branches around each
// internal node of one tree share with those around each internal node of the other.
//
// Leaves are matched between the trees by Index (1..LeafCount); the trees' clusters must be
// current. The nodes' nfMarked flag is scratch: the counting clears it on every node first and
// leaves it cleared.
#pragma once

#include <cstdint>

class TTree;
class TTextSink;

// The bits of a distance-flags word that concern triplets and quartets.
enum : uint16_t {
  tqTriplets = 2,  // triplets rather than quartets
  tqSD = 8,
  tqDC = 16,
  tqEA = 32,
  tqResolvedDifferent = 64,  // d
  tqResolvedSame = 128,      // s
  tqAllValues = 1024,
  tqSJA = 2048,
};

// One comparison of T1 with T2. The measures are dissimilarities, 0 for identical fully resolved
// trees. Divisions by zero have fixed results: SD is 0 when neither tree resolves any subset, EA
// and DC are 0 when there are no subsets (Q = 0), SJA is -1 when no subset is resolved in both.
struct TTripletCounts {
  int32_t u = 0;          // resolved in neither tree
  int32_t d = 0;          // resolved in both, differently
  int32_t s = 0;          // resolved in both, the same way
  int32_t r1 = 0;         // resolved in T1 only
  int32_t r2 = 0;         // resolved in T2 only
  int32_t Resolved1 = 0;  // resolved in T1
  int32_t Q = 0;          // C(n,3) or C(n,4); 0 below 3 or 4 leaves
  double SD = 0;
  double EA = 0;
  double SJA = -1;
  double DC = 0;
};

// Fill every field. False when the trees are not over the same leaves (equal LeafCount, each leaf
// Index 1..n once, clusters current); `counts` then holds the result for no leaves.
bool CountTriplets(TTree& t1, TTree& t2, TTripletCounts& counts);
bool CountQuartets(TTree& t1, TTree& t2, TTripletCounts& counts);

// SD, EA, DC, SJA in 6 characters with 3 decimals, then Q, s, d, r1, r2, u in 6; a line end.
void WriteMeasureLine(TTextSink& sink, const TTripletCounts& counts);
// The column titles of WriteMeasureLine and a rule of 60 "-", each line after `indent` blanks.
void WriteMeasureHeading(TTextSink& sink, int indent);
// The legend over a distance table: the kind of subset, then one line per value `flags` asks for.
void WriteMeasureLegend(TTextSink& sink, uint16_t flags);
// The one value a table cell or histogram shows: SD, EA, SJA, DC (reals) or d, s (whole numbers),
// the first of them, in that order, that `flags` names; 0 when it names none.
double MeasureValue(const TTripletCounts& counts, uint16_t flags);
