/*
 * Maps a distance-flags word to a measure and derives from it the heading, axis label, cell width
 * and value of a tree-to-tree distance. MeasureOfFlags makes the choice, and the functions that
 * need a measure call it instead of testing the bits in an order of their own. Within triplets and
 * quartets, RealValued separates real values from whole counts, which decides the cell width.
 * PairDistance checks the leaves of both trees first, then hands them to the chosen computation
 * and turns a refusal into false with value 0. Nothing is kept between calls, but the trees passed
 * in may be changed.
 */
#include "compare/distance_measure.h"

#include "compare/agreement.h"
#include "compare/nni.h"
#include "compare/partition.h"
#include "compare/triplets.h"
#include "core/leaf_set.h"
#include "core/tree.h"
#include "output/text_sink.h"

namespace {

constexpr uint16_t kNniBits = dfNniDra | dfNniDrs | dfNniDus;
// The two resolved-subset bits are left out because those values are whole counts, shown without
// decimals.
constexpr uint16_t kRealBits = tqSD | tqDC | tqEA | tqSJA;

// With several NNI bits set, dra wins over drs and drs over dus. PairDistance tests the bits in
// the same order, so the text names the approximation computed.
const char* NniVariantText(uint16_t flags) {
  if ((flags & dfNniDra) != 0) return "dra";
  if ((flags & dfNniDrs) != 0) return "drs";
  return "dus";
}

// The triplet/quartet value named first by the flags, as the histogram labels it.
const char* ValueAxisText(uint16_t flags) {
  if ((flags & tqSD) != 0) return "SD  (Symmetric Difference)";
  if ((flags & tqDC) != 0) return "DC (Do not Conflict)";
  if ((flags & tqEA) != 0) return "EA (Explicitly Agree)";
  if ((flags & tqSJA) != 0) return "SJA (Strict Joint Assertions)";
  if ((flags & tqResolvedDifferent) != 0) return "d (resolved and different)";
  if ((flags & tqResolvedSame) != 0) return "s (resolved and same)";
  // Reached when no value bit is set, for example with tqAllValues alone; the axis label then ends
  // after the measure's name.
  return "";
}

// Both trees hold exactly the leaves 1..n, each once, n being the first tree's leaf count.
bool OverSameLeaves(const TTree& t1, const TTree& t2) {
  const int n = t1.LeafCount;
  // The bound on n comes before the walk, so that no index beyond kMaxLeaves reaches the bit set.
  if (n < 1 || n > kMaxLeaves || t2.LeafCount != n || t1.Root == nullptr || t2.Root == nullptr) return false;
  for (const TTree* tree : {&t1, &t2}) {
    TLeafBits seen;
    int found = 0;
    for (const TNode* v : Preorder(static_cast<const TNode*>(tree->Root))) {
      if (v->Child != nullptr) continue;
      if (v->Index < 1 || v->Index > n || seen.Contains(v->Index)) return false;
      seen.Include(v->Index);
      ++found;
    }
    // The indices found are distinct and within 1..n, so a count of n proves that none is missing.
    if (found != n) return false;
  }
  return true;
}

int RealWidth(uint16_t flags) { return ShowsSja(flags) ? kSjaWidth : 6; }

bool Fail(double& value) {
  value = 0;
  return false;
}

}  // namespace

// The order of the tests settles words with several measure bits: 3 (partition and triplets) gives
// Partition. A word with no measure bit, 0 included, gives Quartets.
TDistanceMeasure MeasureOfFlags(uint16_t flags) {
  if ((flags & dfPartition) != 0) return TDistanceMeasure::Partition;
  if ((flags & kNniBits) != 0) return TDistanceMeasure::Nni;
  if ((flags & dfAgreement) != 0) return TDistanceMeasure::Agreement;
  if ((flags & dfTriplets) != 0) return TDistanceMeasure::Triplets;
  return TDistanceMeasure::Quartets;
}

bool AllValues(uint16_t flags) {
  const TDistanceMeasure m = MeasureOfFlags(flags);
  // The bit counts only for triplets and quartets; a partition word that carries it still gives
  // false.
  return (m == TDistanceMeasure::Triplets || m == TDistanceMeasure::Quartets) && (flags & tqAllValues) != 0;
}

bool ShowsSja(uint16_t flags) {
  // The order in which MeasureValue chooses the value.
  return RealValued(flags) && (flags & (tqSD | tqEA)) == 0 && (flags & tqSJA) != 0;
}

bool RealValued(uint16_t flags) {
  const TDistanceMeasure m = MeasureOfFlags(flags);
  return (m == TDistanceMeasure::Triplets || m == TDistanceMeasure::Quartets) && (flags & kRealBits) != 0;
}

const char* MeasureProgressText(TDistanceMeasure measure) {
  switch (measure) {
    case TDistanceMeasure::Partition:
      return "Partition";
    case TDistanceMeasure::Triplets:
      return "Triplets";
    case TDistanceMeasure::Quartets:
      return "Quartets";
    case TDistanceMeasure::Nni:
      return "NNI";
    case TDistanceMeasure::Agreement:
      return "Agreement subtree";
  }
  return "";
}

void WriteDistanceHeading(TTextSink& sink, uint16_t flags) {
  switch (MeasureOfFlags(flags)) {
    case TDistanceMeasure::Partition:
      WriteLn(sink, "Partition measure");
      break;
    case TDistanceMeasure::Nni:
      WriteLn(sink, "Nearest neighbour interchanges");
      WriteLn(sink, NniVariantText(flags), " approximation");
      break;
    case TDistanceMeasure::Agreement:
      WriteLn(sink, "Leaves to prune to get greatest agreement subtree");
      break;
    case TDistanceMeasure::Triplets:
    case TDistanceMeasure::Quartets:
      WriteMeasureLegend(sink, flags);
      break;
  }
}

std::string HistogramAxisLabel(uint16_t flags) {
  switch (MeasureOfFlags(flags)) {
    case TDistanceMeasure::Partition:
      return "Partition measure";
    case TDistanceMeasure::Nni:
      return std::string("dNNI (") + NniVariantText(flags) + " approx.)";
    case TDistanceMeasure::Agreement:
      return "Agreement subtree (leaves pruned)";
    case TDistanceMeasure::Triplets:
      return std::string("Triplets ") + ValueAxisText(flags);
    case TDistanceMeasure::Quartets:
      return std::string("Quartets ") + ValueAxisText(flags);
  }
  return "";
}

long long Binomial(long long n, int k) {
  if (n < k) return 0;
  long long c = 1;
  // Multiplying before dividing keeps each division exact, since c is C(n, i + 1) after step i.
  // For n = 5, k = 3 it runs 5, 10, 10.
  for (int i = 0; i < k; ++i) c = c * (n - i) / (i + 1);
  return c;
}

int DigitWidth(long long x) {
  int digits = 1;
  // For 120 the loop divides twice, giving 3 digits and a width of 4.
  for (; x >= 10; x /= 10) ++digits;
  return digits + 1;
}

int CellWidth(uint16_t flags, int n) {
  switch (MeasureOfFlags(flags)) {
    case TDistanceMeasure::Partition:
    case TDistanceMeasure::Agreement:
      return DigitWidth(2LL * n);
    case TDistanceMeasure::Nni:
      // For n = 3 the bound is -1, which DigitWidth counts as one digit, giving width 2.
      return DigitWidth(2LL * n - 7);
    case TDistanceMeasure::Triplets:
      return RealValued(flags) ? RealWidth(flags) : DigitWidth(Binomial(n, 3));
    case TDistanceMeasure::Quartets:
      return RealValued(flags) ? RealWidth(flags) : DigitWidth(Binomial(n, 4));
  }
  return 0;
}

bool PairDistance(TTree& t1, TTree& t2, uint16_t flags, bool rooted, double& value) {
  value = 0;
  if (!OverSameLeaves(t1, t2)) return false;
  const int n = t1.LeafCount;
  switch (MeasureOfFlags(flags)) {
    case TDistanceMeasure::Partition: {
      // Both trees take the caller's rooting, whatever flag they carried, so that they are
      // compared on the same terms.
      t1.SetFlags(tfRooted, rooted);
      t2.SetFlags(tfRooted, rooted);
      t1.ComputeClusters();
      t2.ComputeClusters();
      const int d = PartitionDistance(t1, t2);
      if (d < 0) return Fail(value);
      value = d;
      return true;
    }
    case TDistanceMeasure::Nni: {
      // `rooted` plays no part in the NNI approximations.
      int d = kNniUndefined;
      if ((flags & dfNniDra) != 0) {
        d = Dra(t1, t2);
      } else if ((flags & dfNniDrs) != 0) {
        d = Drs(t1, t2);
      } else {
        d = Dus(t1, t2);
      }
      if (d < 0) return Fail(value);
      value = d;
      return true;
    }
    case TDistanceMeasure::Agreement: {
      TLeafSet leaves;
      const int size = rooted ? RootedAgreement(t1, t2, n, leaves) : UnrootedAgreement(t1, t2, n, leaves);
      // Every pair of trees over at least one leaf agrees on one leaf, so 0 means refused.
      if (size <= 0) return Fail(value);
      // With n = 10 and an agreement subtree of 7 leaves, the distance is 3.
      value = n - size;
      return true;
    }
    case TDistanceMeasure::Triplets:
    case TDistanceMeasure::Quartets: {
      t1.ComputeClusters();
      t2.ComputeClusters();
      TTripletCounts counts;
      const bool ok = MeasureOfFlags(flags) == TDistanceMeasure::Triplets ? CountTriplets(t1, t2, counts)
                                                                          : CountQuartets(t1, t2, counts);
      if (!ok) return Fail(value);
      // SJA can be -1 here, so callers must tell failure by the returned bool, not by a negative
      // value.
      value = MeasureValue(counts, flags);
      return true;
    }
  }
  return Fail(value);
}
