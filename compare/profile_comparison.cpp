#include "compare/profile_comparison.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "compare/triplets.h"
#include "core/tree.h"
#include "output/error_info.h"
#include "output/histogram.h"
#include "output/progress.h"
#include "output/text_sink.h"
#include "profile/profile.h"

namespace {

constexpr const char* kBoxVertical = "│";
constexpr const char* kBoxTopLeft = "┌";
constexpr const char* kBoxHorizontal = "─";
constexpr int kCell = 6;
constexpr int kBlock = 10;

constexpr uint16_t kValueBits = tqSD | tqDC | tqEA | tqSJA | tqResolvedDifferent | tqResolvedSame;

std::string Repeat(const char* piece, int count) {
  std::string text;
  for (int k = 0; k < count; ++k) text += piece;
  return text;
}

std::string Blanks(int count) { return std::string(static_cast<std::size_t>(std::max(count, 0)), ' '); }

std::string NameOf(const TProfile& profile) { return profile.Title.empty() ? "[Untitled]" : profile.Title; }

std::vector<int> ActiveTrees(const TProfile& profile) {
  std::vector<int> numbers;
  for (int i = profile.Trees.NextActiveAfter(0); i != 0; i = profile.Trees.NextActiveAfter(i))
    numbers.push_back(i);
  return numbers;
}

bool IsSubsetMeasure(TDistanceMeasure measure) {
  return measure == TDistanceMeasure::Triplets || measure == TDistanceMeasure::Quartets;
}

// The leaf of P2 that carries P1's label, or 0; labels are looked up by text, so an out-of-range
// number from the table is never used.
int P2LeafOfLabel(const TProfile& p1, const TProfile& p2, int p1Leaf) {
  const std::string label = p1.Labels.LabelText(p1Leaf);
  if (label.empty()) return 0;
  const int q = p2.Labels.FindLabel(label);
  return q >= 1 && q <= kMaxLeaves ? q : 0;
}

// The active leaves of a profile, in increasing leaf number.
std::vector<int> ActiveLeaves(const TProfile& profile) {
  std::vector<int> leaves;
  const TLeafSelection& selection = profile.Selection;
  for (int i = selection.Active.Members.NextMember(1); i > 0 && i <= selection.LeafTotal;
       i = selection.Active.Members.NextMember(i + 1)) {
    leaves.push_back(i);
  }
  return leaves;
}

}  // namespace

int SharedLabelCount(const TProfile& p1, const TProfile& p2) {
  int count = 0;
  for (int leaf : ActiveLeaves(p1)) count += P2LeafOfLabel(p1, p2, leaf) != 0 ? 1 : 0;
  return count;
}

bool NamesOneValue(uint16_t flags) {
  if (!IsSubsetMeasure(MeasureOfFlags(flags))) return true;
  const unsigned values = flags & kValueBits;
  return (flags & tqAllValues) == 0 && values != 0 && (values & (values - 1)) == 0;
}

TProfileComparison::TProfileComparison(const TProfile& p1, const TProfile& p2, uint16_t flags,
                                       bool histogramWanted)
    : P1(&p1),
      P2(&p2),
      DistanceFlags(flags),
      Measure(MeasureOfFlags(flags)),
      HistogramWanted(histogramWanted) {}

TProfileComparison::~TProfileComparison() = default;

void TProfileComparison::MatchLeaves() {
  CommonLeaves.Clear();
  Match.fill(TLeafMatch{});
  rank_.fill(0);
  int position = 0;
  for (int leaf : ActiveLeaves(*P1)) {
    ++position;
    const int q = P2LeafOfLabel(*P1, *P2, leaf);
    if (q == 0 || q > P2->Selection.LeafTotal || !P2->Selection.IsLeafActive(q)) continue;
    Match[static_cast<std::size_t>(q)] = {static_cast<uint8_t>(position), static_cast<uint8_t>(leaf)};
    CommonLeaves.Include(leaf);
  }
  CommonCount = static_cast<uint8_t>(CommonLeaves.Count());
  int rank = 0;
  for (int leaf = CommonLeaves.Members.NextMember(1); leaf > 0;
       leaf = CommonLeaves.Members.NextMember(leaf + 1)) {
    rank_[static_cast<std::size_t>(leaf)] = static_cast<uint8_t>(++rank);
  }
}

bool TProfileComparison::Fail(int code) {
  Error = static_cast<int16_t>(code);
  SetErrorCode(code);
  Histogram.reset();
  return false;
}

bool TProfileComparison::PairValue(int i, int j, double& value) {
  value = 0;
  TTree t1, t2;
  if (!P1->GetTree(i, t1, true) || !P2->GetTree(j, t2, true)) {
    return Fail(HasError() ? int{ErrorInfo().Code} : int{kErrNoMemory});
  }
  // The working copies keep each leaf at its full-profile number in the node table, so the
  // unmatched active leaves are deleted by those numbers.
  TLeafSet unmatched1;
  Difference(P1->Selection.Active, CommonLeaves, unmatched1);
  t1.DeleteLeaves(unmatched1);
  TLeafSet unmatched2;
  for (int q = P2->Selection.Active.Members.NextMember(1); q > 0 && q <= kMaxLeaves;
       q = P2->Selection.Active.Members.NextMember(q + 1)) {
    if (Match[static_cast<std::size_t>(q)].Leaf == 0) unmatched2.Include(q);
  }
  t2.DeleteLeaves(unmatched2);
  // t1's leaves are now numbered by their rank in CommonLeaves, in node-table order. t2's leaves
  // take the same numbers through their P1 leaves (a decoded leaf's Label is its profile's leaf
  // number), and its node table is refilled in that order: NNI roots both trees on the first leaf
  // in table order, which must be the same leaf in both.
  std::array<TNode*, kMaxLeaves + 1> byRank{};
  if (t2.Root != nullptr) {
    for (TNode* v : Preorder(t2.Root)) {
      if (!v->IsLeaf()) continue;
      const int p1Leaf = v->Label <= kMaxLeaves ? Match[v->Label].Leaf : 0;
      const int rank = p1Leaf != 0 ? RankOf(p1Leaf) : 0;
      if (rank == 0 || byRank[static_cast<std::size_t>(rank)] != nullptr)
        return Fail(kErrProfilesIncomparable);
      byRank[static_cast<std::size_t>(rank)] = v;
      v->Label = static_cast<uint8_t>(p1Leaf);
      v->Index = static_cast<uint8_t>(rank);
    }
  }
  // The table's leaf part (LeafCount + PrunedCount entries, all P2 leaves) holds at least the
  // CommonCount ranks, so the internal entries after it stay where they are.
  t2.ClearTable();
  for (int rank = 1; rank <= CommonCount; ++rank)
    t2.Nodes[static_cast<std::size_t>(rank)] = byRank[static_cast<std::size_t>(rank)];
  t2.LabelTable = &P1->Labels;
  t1.ComputeClusters();
  t2.ComputeClusters();
  const bool rooted = P1->HasAll(pfRooted) && P2->HasAll(pfRooted);
  if (PairDistance(t1, t2, DistanceFlags, rooted, value)) return true;
  return Fail(IsUserInterrupt() ? int{kErrUserInterrupt} : int{kErrProfilesIncomparable});
}

bool TProfileComparison::AppendPair(std::string& line, int i, int j) {
  double value = 0;
  if (!PairValue(i, j, value)) return false;
  const bool real = RealValued(DistanceFlags);
  line += real ? RealText(value, kCell, 3) : IntText(static_cast<long long>(value), kCell);
  if (Histogram != nullptr) {
    if (real) {
      Histogram->AddReal(value);
    } else {
      Histogram->Add(static_cast<int32_t>(value));
    }
  }
  if (CheckCancel()) return Fail(kErrUserInterrupt);
  return true;
}

void TProfileComparison::WriteNames(TTextSink& sink) const {
  WriteLn(sink, "P1: ", NameOf(*P1));
  WriteLn(sink, "P2: ", NameOf(*P2));
  WriteLn(sink);
}

void TProfileComparison::WriteHeading(TTextSink& sink) const {
  WriteDistanceHeading(sink, DistanceFlags);
  WriteLn(sink);
}

// Every tree of both profiles is active, so tree k of one stands against tree k of the other.
// Row r holds trees 10r .. 10r + 9; there is no tree 0.
bool TProfileComparison::WriteGrid(TTextSink& sink) {
  const int m = std::min(P1->TreeCount(), P2->TreeCount());
  WriteLn(sink, "Comparing pairs of trees from each profile");
  WriteLn(sink);
  WriteNames(sink);
  WriteHeading(sink);
  WriteLn(sink, "Rows are tens, columns are ones");
  WriteLn(sink);
  ProgressMeterTotal(m);
  std::string digits = Blanks(8);
  for (int d = 0; d < kBlock; ++d) digits += IntText(d, kCell);
  WriteLn(sink, digits);
  WriteLn(sink, Blanks(kCell + 1), kBoxTopLeft, Repeat(kBoxHorizontal, kBlock * kCell + 1));
  std::string row;
  for (int k = 0; k <= m; ++k) {
    if (k % kBlock == 0) {
      if (k > 0) WriteLn(sink, row);
      row = IntText(k / kBlock, kCell) + " " + kBoxVertical;
    }
    if (k == 0) {
      row += Blanks(kCell);
    } else if (!AppendPair(row, k, k)) {
      WriteLn(sink, row);
      return false;
    }
    ProgressMeterDone(k);
  }
  WriteLn(sink, row);
  WriteLn(sink);
  return true;
}

bool TProfileComparison::WriteListing(TTextSink& sink) {
  const std::vector<int> trees1 = ActiveTrees(*P1);
  const std::vector<int> trees2 = ActiveTrees(*P2);
  const int m = static_cast<int>(std::min(trees1.size(), trees2.size()));
  ProgressMeterTotal(m);
  WriteLn(sink, "Comparing pairs of trees from each profile");
  WriteLn(sink);
  WriteNames(sink);
  WriteHeading(sink);
  WriteLn(sink, "Tree numbers are those in original profiles");
  WriteLn(sink);
  int done = 0;
  for (int first = 0; first < m; first += kBlock) {
    const int last = std::min(first + kBlock, m);
    std::string numbers1, numbers2;
    for (int k = first; k < last; ++k) {
      numbers1 += IntText(trees1[static_cast<std::size_t>(k)], kCell);
      numbers2 += IntText(trees2[static_cast<std::size_t>(k)], kCell);
    }
    WriteLn(sink, "P1");
    WriteLn(sink, numbers1);
    WriteLn(sink, "P2");
    WriteLn(sink, numbers2);
    WriteLn(sink, Repeat(kBoxHorizontal, (last - first) * kCell + 2));
    std::string values = " d";
    for (int k = first; k < last; ++k) {
      if (!AppendPair(values, trees1[static_cast<std::size_t>(k)], trees2[static_cast<std::size_t>(k)])) {
        WriteLn(sink, values);
        return false;
      }
      ProgressMeterDone(++done);
    }
    WriteLn(sink, values);
    WriteLn(sink);
  }
  return true;
}

bool TProfileComparison::WriteAll(TTextSink& sink) {
  if (P1->ActiveCount() < P2->ActiveCount()) {
    std::swap(P1, P2);
    MatchLeaves();
  }
  const std::vector<int> columns = ActiveTrees(*P1);
  const std::vector<int> rows = ActiveTrees(*P2);
  const long long total = static_cast<long long>(columns.size()) * static_cast<long long>(rows.size());
  WriteLn(sink, "Comparing all trees in each profile");
  WriteLn(sink);
  WriteHeading(sink);
  WriteNames(sink);
  WriteLn(sink, "P1 = columns, P2 = rows");
  WriteLn(sink);
  if (P1->ActiveCount() < P1->TreeCount() || P2->ActiveCount() < P2->TreeCount()) {
    WriteLn(sink, "(Tree numbers are those in original profiles)");
    WriteLn(sink);
  }
  ProgressMeterTotal(100);
  long long done = 0;
  int meter = -1;
  for (std::size_t first = 0; first < columns.size(); first += kBlock) {
    const std::size_t last = std::min(first + kBlock, columns.size());
    std::string numbers = Blanks(8);
    for (std::size_t c = first; c < last; ++c) numbers += IntText(columns[c], kCell);
    WriteLn(sink, numbers);
    WriteLn(sink, Blanks(kCell + 1), kBoxTopLeft,
            Repeat(kBoxHorizontal, static_cast<int>(last - first) * kCell));
    for (int row : rows) {
      std::string line = IntText(row, kCell) + " " + kBoxVertical;
      for (std::size_t c = first; c < last; ++c) {
        if (!AppendPair(line, columns[c], row)) {
          WriteLn(sink, line);
          return false;
        }
        ++done;
        const int now = static_cast<int>(100 * done / total);
        if (now != meter) {
          meter = now;
          ProgressMeterDone(now);
        }
      }
      WriteLn(sink, line);
    }
    WriteLn(sink);
  }
  return true;
}

bool TProfileComparison::Run(TTextSink& sink, bool compareAll) {
  Error = 0;
  Histogram.reset();
  const int a1 = P1->ActiveCount();
  const int a2 = P2->ActiveCount();
  const bool wanted = HistogramWanted && (compareAll ? std::max(a1, a2) > 1 : std::min(a1, a2) >= 2);
  MatchLeaves();
  const int needed = Measure == TDistanceMeasure::Quartets || Measure == TDistanceMeasure::Nni ? 4 : 3;
  // A triplet or quartet table without one value to show would be all zeros.
  if (CommonCount < needed || a1 == 0 || a2 == 0 || !NamesOneValue(DistanceFlags)) {
    return Fail(kErrProfilesIncomparable);
  }
  if (wanted) {
    Histogram =
        std::make_unique<THistogram>(RealValued(DistanceFlags) ? THistogram::hkReal : THistogram::hkInteger);
    Histogram->SetTitles(HistogramAxisLabel(DistanceFlags), "Pairs", "Tree-to-tree distances");
  }
  ProgressText(piMethod, MeasureProgressText(Measure));
  if (compareAll) return WriteAll(sink);
  const bool allActive = a1 == P1->TreeCount() && a2 == P2->TreeCount();
  return allActive ? WriteGrid(sink) : WriteListing(sink);
}

std::unique_ptr<THistogram> CompareProfiles(TTextSink& sink, const TProfile& p1, const TProfile& p2,
                                            uint16_t flags, bool compareAll, bool histogramWanted,
                                            int16_t& error) {
  TProfileComparison comparison(p1, p2, flags, histogramWanted);
  const bool ok = comparison.Run(sink, compareAll);
  error = comparison.Error;
  return ok ? std::move(comparison.Histogram) : nullptr;
}
