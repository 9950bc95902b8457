#include "compare/profile_comparison.h"

#include <algorithm>
#include <atomic>
#include <functional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "compare/agreement.h"
#include "compare/nni.h"
#include "compare/triplets.h"
#include "core/tree.h"
#include "core/worker_pool.h"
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

// The working copy of tree i of P1 over the shared leaves, numbered by their rank among them;
// 0, or the code of the failure.
int TProfileComparison::FirstTree(int i, TTree& t1) const {
  if (!P1->GetTree(i, t1, true)) return HasError() ? int{ErrorInfo().Code} : int{kErrNoMemory};
  // The working copies keep each leaf at its full-profile number in the node table, so the
  // unmatched active leaves are deleted by those numbers.
  TLeafSet unmatched1;
  Difference(P1->Selection.Active, CommonLeaves, unmatched1);
  t1.DeleteLeaves(unmatched1);
  t1.ComputeClusters();
  return 0;
}

// The working copy of tree j of P2 over the shared leaves, numbered as in the first tree.
int TProfileComparison::SecondTree(int j, TTree& t2) const {
  if (!P2->GetTree(j, t2, true)) return HasError() ? int{ErrorInfo().Code} : int{kErrNoMemory};
  TLeafSet unmatched2;
  for (int q = P2->Selection.Active.Members.NextMember(1); q > 0 && q <= kMaxLeaves;
       q = P2->Selection.Active.Members.NextMember(q + 1)) {
    if (Match[static_cast<std::size_t>(q)].Leaf == 0) unmatched2.Include(q);
  }
  t2.DeleteLeaves(unmatched2);
  // t1's leaves are numbered by their rank in CommonLeaves, in node-table order. t2's leaves
  // take the same numbers through their P1 leaves (a decoded leaf's Label is its profile's leaf
  // number), and its node table is refilled in that order: NNI roots both trees on the first leaf
  // in table order, which must be the same leaf in both.
  std::array<TNode*, kMaxLeaves + 1> byRank{};
  if (t2.Root != nullptr) {
    for (TNode* v : Preorder(t2.Root)) {
      if (!v->IsLeaf()) continue;
      const int p1Leaf = v->Label <= kMaxLeaves ? Match[v->Label].Leaf : 0;
      const int rank = p1Leaf != 0 ? RankOf(p1Leaf) : 0;
      if (rank == 0 || byRank[static_cast<std::size_t>(rank)] != nullptr) return kErrProfilesIncomparable;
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
  t2.ComputeClusters();
  return 0;
}

bool TProfileComparison::Rooted() const { return P1->HasAll(pfRooted) && P2->HasAll(pfRooted); }

bool TProfileComparison::PairValue(int i, int j, double& value) {
  value = 0;
  TTree t1, t2;
  int code = FirstTree(i, t1);
  if (code == 0) code = SecondTree(j, t2);
  if (code != 0) return Fail(code);
  if (PairDistance(t1, t2, DistanceFlags, Rooted(), value)) return true;
  return Fail(IsUserInterrupt() ? int{kErrUserInterrupt} : int{kErrProfilesIncomparable});
}

namespace {

// A working copy of one side made ready for the measure, once, and then only read by the worker
// threads: its clusters as shared numbers (partition), its counting form (triplets, quartets) or
// the tree itself (NNI, agreement).
struct TReadyTree {
  int16_t Status = 0;  // the code of its failure: a pair with it fails with that code
  std::vector<uint32_t> Clusters;
  std::unique_ptr<TSubsetTree> Subsets;
  std::unique_ptr<TTree> Tree;
};

struct TBitsHash {
  std::size_t operator()(const TLeafBits& b) const {
    return std::hash<uint64_t>()(b.W[0] * 0x9E3779B97F4A7C15ull ^ b.W[1]);
  }
};

// The trees of both sides and the shared numbers of their clusters, filled on the thread that
// writes the report.
class TReadyTrees {
 public:
  TReadyTrees(TDistanceMeasure measure, bool rooted, int n) : measure_(measure), rooted_(rooted), n_(n) {}

  // Makes `out` ready from a working copy over the leaves 1..n (or stores the failure `code`).
  void Make(int code, TTree& tree, TReadyTree& out) {
    out.Status = static_cast<int16_t>(code);
    out.Clusters.clear();
    if (code != 0) return;
    if (!OverLeaves(tree)) {
      out.Status = kErrProfilesIncomparable;
      return;
    }
    switch (measure_) {
      case TDistanceMeasure::Partition:
        LoadClusters(tree, out.Clusters);
        break;
      case TDistanceMeasure::Triplets:
      case TDistanceMeasure::Quartets:
        if (out.Subsets == nullptr) out.Subsets = std::make_unique<TSubsetTree>();
        if (!out.Subsets->Load(tree)) out.Status = kErrProfilesIncomparable;
        break;
      case TDistanceMeasure::Nni:
      case TDistanceMeasure::Agreement:
        break;
    }
  }

 private:
  // Exactly the leaves 1..n, each once.
  bool OverLeaves(const TTree& tree) const {
    if (tree.LeafCount != n_ || tree.Root == nullptr) return false;
    TLeafBits seen;
    int found = 0;
    for (const TNode* v : Preorder(static_cast<const TNode*>(tree.Root))) {
      if (v->Child != nullptr) continue;
      if (v->Index < 1 || v->Index > n_ || seen.Contains(v->Index)) return false;
      seen.Include(v->Index);
      ++found;
    }
    return found == n_;
  }

  // The clusters other than single leaves and the whole leaf set, for an unrooted comparison each
  // split as its side without leaf 1, trivial splits left out: the partition metric is then the
  // size of the symmetric difference of two such sets.
  void LoadClusters(const TTree& tree, std::vector<uint32_t>& ids) {
    const TLeafBits all = LeafRange(n_);
    for (const TNode* v : Preorder(static_cast<const TNode*>(tree.Root))) {
      if (v == tree.Root || v->IsLeaf()) continue;
      TLeafBits side = v->Cluster.Members;
      if (!rooted_ && side.Contains(1)) side = all - side;
      const int size = side.Count();
      if (size < 2 || size > (rooted_ ? n_ - 1 : n_ - 2)) continue;
      ids.push_back(ids_.try_emplace(side, static_cast<uint32_t>(ids_.size())).first->second);
    }
    std::sort(ids.begin(), ids.end());
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
  }

  TDistanceMeasure measure_;
  bool rooted_;
  int n_;
  std::unordered_map<TLeafBits, uint32_t, TBitsHash> ids_;
};

// What one thread needs to compute pairs, reused pair after pair.
struct TPairWork {
  TSubsetCounter Counter;
  TAgreementWork Agreement;
};

// The rows of an item of the all layout: enough for it to take about a millisecond or more.
int64_t RowsPerItem(TDistanceMeasure measure) {
  switch (measure) {
    case TDistanceMeasure::Partition:
      return 64;
    case TDistanceMeasure::Triplets:
    case TDistanceMeasure::Quartets:
      return 8;
    case TDistanceMeasure::Nni:
    case TDistanceMeasure::Agreement:
      break;
  }
  return 1;
}

// The value of one pair of ready trees; 0, or the code of the failure. Only reads the trees.
int PairOfReady(const TReadyTree& t1, const TReadyTree& t2, uint16_t flags, bool rooted, int n,
                TPairWork& work, double& value) {
  value = 0;
  if (t1.Status != 0 && t1.Status != kErrProfilesIncomparable) return t1.Status;
  if (t2.Status != 0) return t2.Status;
  if (t1.Status != 0) return t1.Status;
  switch (MeasureOfFlags(flags)) {
    case TDistanceMeasure::Partition: {
      std::size_t shared = 0;
      auto a = t1.Clusters.begin();
      auto b = t2.Clusters.begin();
      while (a != t1.Clusters.end() && b != t2.Clusters.end()) {
        if (*a < *b) {
          ++a;
        } else if (*b < *a) {
          ++b;
        } else {
          ++shared;
          ++a;
          ++b;
        }
      }
      value =
          static_cast<double>(t1.Clusters.size() + t2.Clusters.size()) - 2.0 * static_cast<double>(shared);
      return 0;
    }
    case TDistanceMeasure::Triplets:
    case TDistanceMeasure::Quartets: {
      TTripletCounts counts;
      const bool ok = MeasureOfFlags(flags) == TDistanceMeasure::Triplets
                          ? work.Counter.Triplets(*t1.Subsets, *t2.Subsets, counts)
                          : work.Counter.Quartets(*t1.Subsets, *t2.Subsets, counts);
      if (!ok) return kErrProfilesIncomparable;
      value = MeasureValue(counts, flags);
      return 0;
    }
    case TDistanceMeasure::Nni: {
      const int d = (flags & dfNniDra) != 0   ? Dra(*t1.Tree, *t2.Tree)
                    : (flags & dfNniDrs) != 0 ? Drs(*t1.Tree, *t2.Tree)
                                              : Dus(*t1.Tree, *t2.Tree);
      if (d < 0) return kErrProfilesIncomparable;
      value = d;
      return 0;
    }
    case TDistanceMeasure::Agreement: {
      TLeafSet leaves;
      const int size = rooted ? work.Agreement.Rooted(*t1.Tree, *t2.Tree, n, leaves)
                              : work.Agreement.UnrootedSize(*t1.Tree, *t2.Tree, n);
      // Every pair of trees over at least one leaf agrees on one leaf, so 0 means refused.
      if (size <= 0) return size < 0 ? int{kErrUserInterrupt} : int{kErrProfilesIncomparable};
      value = n - size;
      return 0;
    }
  }
  return kErrProfilesIncomparable;
}

}  // namespace

// The values of an item's pairs, as one worker computed them: Done values, then the code that
// stopped it (99 when the user cancelled between pairs).
struct TProfileComparison::TPairValues {
  std::vector<double> Values;  // room for every pair of an item
  int Done = 0;
  int16_t Status = 0;
  // Pairs, grid and listing: the trees of the item's pairs, made ready on the writing thread.
  std::array<TReadyTree, kBlock> First, Second;
};

// The pairs of a report computed on the worker threads, in numbered items of a few pairs, and
// taken in order by the thread that writes the report. The writing thread makes the
// trees ready and lets the workers in behind it: a working copy that runs out of memory writes
// the error record, which the workers never touch.
class TProfileComparison::TPairRun {
 public:
  // The number of pairs of an item, and where the trees of its k-th pair are.
  using TPairsOf = std::function<int(int64_t item)>;
  using TPairTrees = std::function<void(int64_t item, int k, const TPairValues& slot,
                                        const TReadyTree*& first, const TReadyTree*& second)>;

  // `items` of at most `pairs` pairs each.
  TPairRun(TProfileComparison& owner, int64_t items, int pairs, TPairsOf pairsOf, TPairTrees pairTrees)
      : owner_(owner),
        trees_(owner.Measure, owner.Rooted(), owner.CommonCount),
        pairs_of_(std::move(pairsOf)),
        pair_trees_(std::move(pairTrees)),
        threads_(WorkerThreadCount()),
        // Items enough for every worker to go on with several while the writing thread waits for
        // the first: it shares the cores with them, and may have to wait for one of its own.
        values_(static_cast<std::size_t>(4 * threads_ + 2)),
        work_(static_cast<std::size_t>(std::clamp<int64_t>(items, 1, threads_))),
        pool_(
            items, threads_, static_cast<int>(values_.size()),
            [this](int worker, int64_t item) { Compute(worker, item); }, true) {
    for (TPairValues& slot : values_) slot.Values.resize(static_cast<std::size_t>(pairs));
  }

  ~TPairRun() { Stop(); }

  int64_t Window() const { return pool_.Window(); }
  TPairValues& Slot(int64_t item) { return values_[static_cast<std::size_t>(item % pool_.Window())]; }

  // Tree `number` of P1 (side 1) or P2 (side 2) over the shared leaves, made ready.
  void Ready(int side, int number, TReadyTree& out) {
    TTree* tree = &scratch_;
    if (owner_.Measure == TDistanceMeasure::Nni || owner_.Measure == TDistanceMeasure::Agreement) {
      if (out.Tree == nullptr) out.Tree = std::make_unique<TTree>();
      tree = out.Tree.get();
    }
    const int code = side == 1 ? owner_.FirstTree(number, *tree) : owner_.SecondTree(number, *tree);
    trees_.Make(code, *tree, out);
  }

  void Allow(int64_t limit) { pool_.Allow(limit); }
  void Release(int64_t item) { pool_.Release(item); }
  // The item's values; a computation that threw counts as out of memory at its first pair.
  const TPairValues& Wait(int64_t item) {
    TPairValues& slot = Slot(item);
    if (!pool_.Wait(item)) {
      slot.Done = 0;
      slot.Status = kErrNoMemory;
    }
    return slot;
  }
  void Stop() {
    stopping_.store(true, std::memory_order_relaxed);
    pool_.Stop();
  }

 private:
  // Nothing global is written here: a failure stays in the slot for the writing thread.
  void Compute(int worker, int64_t item) {
    std::unique_ptr<TPairWork>& work = work_[static_cast<std::size_t>(worker)];
    if (work == nullptr) work = std::make_unique<TPairWork>();
    TPairValues& slot = Slot(item);
    slot.Done = 0;
    slot.Status = 0;
    const int pairs = pairs_of_(item);
    for (int k = 0; k < pairs; ++k) {
      if (k > 0 && (CancelRequested() || stopping_.load(std::memory_order_relaxed))) {
        slot.Status = kErrUserInterrupt;
        return;
      }
      const TReadyTree* first = nullptr;
      const TReadyTree* second = nullptr;
      pair_trees_(item, k, slot, first, second);
      const int code = PairOfReady(*first, *second, owner_.DistanceFlags, owner_.Rooted(), owner_.CommonCount,
                                   *work, slot.Values[static_cast<std::size_t>(k)]);
      if (code != 0) {
        slot.Status = static_cast<int16_t>(code);
        return;
      }
      slot.Done = k + 1;
    }
  }

  TProfileComparison& owner_;
  TReadyTrees trees_;
  TPairsOf pairs_of_;
  TPairTrees pair_trees_;
  int threads_;
  TTree scratch_;
  std::vector<TPairValues> values_;  // by item modulo the window
  std::vector<std::unique_ptr<TPairWork>> work_;
  std::atomic<bool> stopping_{false};
  TOrderedWork pool_;  // last: its workers are joined before the rest goes
};

// Formats and counts the value of pair k of the item (or fails with the code that stopped the
// item before it); false when the pair failed or the user cancelled.
bool TProfileComparison::AppendPair(std::string& line, const TPairValues& values, int k) {
  if (k >= values.Done) return Fail(values.Status != 0 ? int{values.Status} : int{kErrUserInterrupt});
  const double value = values.Values[static_cast<std::size_t>(k)];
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

// Pairs of the k-th trees, a block of them an item: pair k (from 0) is pair k % kBlock of item
// k / kBlock. The trees of an item are made ready when a slot is free for it.
class TProfileComparison::TPairList {
 public:
  TPairList(TProfileComparison& owner, const std::vector<int>& trees1, const std::vector<int>& trees2)
      : trees1_(trees1),
        trees2_(trees2),
        pairs_(static_cast<int>(std::min(trees1.size(), trees2.size()))),
        run_(
            owner, (pairs_ + kBlock - 1) / kBlock, kBlock,
            [this](int64_t item) { return std::min<int>(kBlock, pairs_ - static_cast<int>(item) * kBlock); },
            [](int64_t, int k, const TPairValues& slot, const TReadyTree*& first, const TReadyTree*& second) {
              first = &slot.First[static_cast<std::size_t>(k)];
              second = &slot.Second[static_cast<std::size_t>(k)];
            }) {
    MakeReady(run_.Window());
  }

  // The values of the item of pair k (from 0), once its computation is over.
  const TPairValues& ValuesOf(int k) {
    const int item = k / kBlock;
    if (k % kBlock == 0) values_ = &run_.Wait(item);
    return *values_;
  }
  // Pair k was the last one of its item that the report needs.
  void Done(int k) {
    const int item = k / kBlock;
    run_.Release(item);
    MakeReady(item + 1 + run_.Window());
  }
  void Stop() { run_.Stop(); }

 private:
  void MakeReady(int64_t limit) {
    const int64_t items = (pairs_ + kBlock - 1) / kBlock;
    for (; ready_ < std::min(limit, items); ++ready_) {
      TPairValues& slot = run_.Slot(ready_);
      const int first = static_cast<int>(ready_) * kBlock;
      const int last = std::min(first + kBlock, pairs_);
      for (int k = first; k < last; ++k) {
        const auto at = static_cast<std::size_t>(k - first);
        run_.Ready(1, trees1_[static_cast<std::size_t>(k)], slot.First[at]);
        run_.Ready(2, trees2_[static_cast<std::size_t>(k)], slot.Second[at]);
      }
    }
    run_.Allow(ready_);
  }

  const std::vector<int>& trees1_;
  const std::vector<int>& trees2_;
  int pairs_;
  TPairRun run_;
  int64_t ready_ = 0;
  const TPairValues* values_ = nullptr;
};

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
  std::vector<int> trees(static_cast<std::size_t>(m));
  for (int k = 0; k < m; ++k) trees[static_cast<std::size_t>(k)] = k + 1;
  TPairList pairs(*this, trees, trees);
  std::string row;
  for (int k = 0; k <= m; ++k) {
    if (k % kBlock == 0) {
      if (k > 0) WriteLn(sink, row);
      row = IntText(k / kBlock, kCell) + " " + kBoxVertical;
    }
    if (k == 0) {
      row += Blanks(kCell);
    } else {
      if (!AppendPair(row, pairs.ValuesOf(k - 1), (k - 1) % kBlock)) {
        pairs.Stop();
        WriteLn(sink, row);
        return false;
      }
      if (k % kBlock == 0 || k == m) pairs.Done(k - 1);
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
  TPairList pairs(*this, trees1, trees2);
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
      if (!AppendPair(values, pairs.ValuesOf(k), k - first)) {
        pairs.Stop();
        WriteLn(sink, values);
        return false;
      }
      ProgressMeterDone(++done);
    }
    pairs.Done(last - 1);
    WriteLn(sink, values);
    WriteLn(sink);
  }
  return true;
}

// A group of row trees against a block of column trees is one item: one row for the slow
// measures, a few for triplets and quartets, many for the partition metric, whose pairs cost less
// than handing one row to a thread. Every tree is made ready once, before the workers start.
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
  const auto rowCount = static_cast<int64_t>(rows.size());
  const auto columnCount = static_cast<int64_t>(columns.size());
  const int64_t group = RowsPerItem(Measure);
  const int64_t groups = (rowCount + group - 1) / group;  // items of one column block
  const int64_t blocks = (columnCount + kBlock - 1) / kBlock;
  auto widthOf = [&](int64_t block) { return std::min<int64_t>(kBlock, columnCount - block * kBlock); };
  std::vector<TReadyTree> ready1(columns.size()), ready2(rows.size());
  // Item g of block b: rows g * group .. and the block's columns, row by row.
  TPairRun run(
      *this, blocks * groups, static_cast<int>(group * kBlock),
      [&](int64_t item) {
        const int64_t firstRow = item % groups * group;
        return static_cast<int>(widthOf(item / groups) * std::min(group, rowCount - firstRow));
      },
      [&](int64_t item, int k, const TPairValues&, const TReadyTree*& first, const TReadyTree*& second) {
        const int64_t width = widthOf(item / groups);
        first = &ready1[static_cast<std::size_t>(item / groups * kBlock + k % width)];
        second = &ready2[static_cast<std::size_t>(item % groups * group + k / width)];
      });
  // In the order of the first pairs that use them: a failure is reported at that pair.
  for (std::size_t c = 0; c < columns.size(); ++c) run.Ready(1, columns[c], ready1[c]);
  for (std::size_t r = 0; r < rows.size(); ++r) run.Ready(2, rows[r], ready2[r]);
  run.Allow(blocks * groups);
  long long done = 0;
  int meter = -1;
  for (int64_t block = 0; block < blocks; ++block) {
    const auto first = static_cast<std::size_t>(block * kBlock);
    const auto last = static_cast<std::size_t>(block * kBlock + widthOf(block));
    std::string numbers = Blanks(8);
    for (std::size_t c = first; c < last; ++c) numbers += IntText(columns[c], kCell);
    WriteLn(sink, numbers);
    WriteLn(sink, Blanks(kCell + 1), kBoxTopLeft,
            Repeat(kBoxHorizontal, static_cast<int>(last - first) * kCell));
    const TPairValues* values = nullptr;
    for (int64_t r = 0; r < rowCount; ++r) {
      const int64_t item = block * groups + r / group;
      if (r % group == 0) values = &run.Wait(item);
      std::string line = IntText(rows[static_cast<std::size_t>(r)], kCell) + " " + kBoxVertical;
      for (std::size_t c = first; c < last; ++c) {
        const auto k = static_cast<int>(r % group * static_cast<int64_t>(last - first) +
                                        static_cast<int64_t>(c - first));
        if (!AppendPair(line, *values, k)) {
          run.Stop();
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
      if (r % group == group - 1 || r == rowCount - 1) run.Release(item);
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
