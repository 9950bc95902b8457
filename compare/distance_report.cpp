#include "compare/distance_report.h"

#include <algorithm>
#include <atomic>
#include <string>
#include <unordered_map>
#include <vector>

#include "compare/agreement.h"
#include "compare/distance_measure.h"
#include "compare/nni.h"
#include "compare/triplets.h"
#include "core/leaf_set.h"
#include "core/tree.h"
#include "core/worker_pool.h"
#include "output/error_info.h"
#include "output/histogram.h"
#include "output/progress.h"
#include "output/text_sink.h"
#include "profile/profile.h"

namespace {

constexpr const char* kBoxVertical = "│";
constexpr const char* kBoxCorner = "└";
constexpr const char* kBoxHorizontal = "─";

bool Fail(TProfile& profile, int code) {
  profile.Error = static_cast<int16_t>(code);
  SetErrorCode(code);
  return false;
}

// A working copy of tree i; a failed decoding stores code 1 unless the profile named another.
bool WorkingCopy(TProfile& profile, int i, TTree& tree) {
  if (profile.GetTree(i, tree, true)) return true;
  return Fail(profile, HasError() ? int{ErrorInfo().Code} : int{kErrNoMemory});
}

bool Cancelled(TProfile& profile) {
  if (!CheckCancel()) return false;
  profile.Error = kErrUserInterrupt;
  return true;
}

std::string Repeat(const char* piece, int count) {
  std::string text;
  for (int k = 0; k < count; ++k) text += piece;
  return text;
}

std::string MeasureLineText(const TTripletCounts& counts) {
  TStringSink line;
  WriteMeasureLine(line, counts);
  return line.Text();
}

// --- the pairwise report ---

bool ComparePartitions(TTextSink& sink, TProfile& profile, int i, int j) {
  TTree t1, t2;
  if (!WorkingCopy(profile, i, t1) || !WorkingCopy(profile, j, t2)) return false;
  double d = 0;
  if (!PairDistance(t1, t2, dfPartition, profile.HasAll(pfRooted), d)) return Fail(profile, kErrNoMemory);
  WriteLn(sink, "Partition metric");
  WriteLn(sink, "");
  WriteLn(sink, "   d(", IntText(i), ",", IntText(j), ") = ", IntText(static_cast<long long>(d)));
  WriteLn(sink, "");
  return true;
}

bool CompareSubsets(TTextSink& sink, TProfile& profile, int i, int j, bool triplets) {
  TTree t1, t2;
  if (!WorkingCopy(profile, i, t1) || !WorkingCopy(profile, j, t2)) return false;
  t1.ComputeClusters();
  t2.ComputeClusters();
  TTripletCounts counts;
  // Working copies of one profile always share their leaves; a refusal leaves the counts of no leaves.
  if (triplets) {
    (void)CountTriplets(t1, t2, counts);
  } else {
    (void)CountQuartets(t1, t2, counts);
  }
  WriteLn(sink, triplets ? "Triplets" : "Quartets");
  WriteLn(sink, "");
  WriteMeasureHeading(sink, 3);
  Write(sink, "   ", MeasureLineText(counts));
  WriteLn(sink, "");
  return true;
}

// dus, with the cancel flag tested after each of its 2n decompositions.
bool CompareNni(TTextSink& sink, TProfile& profile, int i, int j) {
  TTree t1, t2;
  if (!WorkingCopy(profile, i, t1) || !WorkingCopy(profile, j, t2)) return false;
  int best = 32767;
  for (int k = 1; k <= t1.LeafCount; ++k) {
    best = std::min(best, NniCost(t1, t2, k));
    if (Cancelled(profile)) return false;
    best = std::min(best, NniCost(t2, t1, k));
    if (Cancelled(profile)) return false;
  }
  if (t1.LeafCount == 0 || best < 0) best = 0;
  WriteLn(sink, "Nearest neighbour interchanges (NNI)");
  WriteLn(sink, "");
  WriteLn(sink, "   dus(", IntText(i), ",", IntText(j), ") = ", IntText(best));
  WriteLn(sink, "");
  return true;
}

bool CompareAgreement(TTextSink& sink, TProfile& profile, int i, int j) {
  TTree t1, t2;
  if (!WorkingCopy(profile, i, t1) || !WorkingCopy(profile, j, t2)) return false;
  const int n = t1.LeafCount;
  TLeafSet leaves;
  const int size =
      profile.HasAll(pfRooted) ? RootedAgreement(t1, t2, n, leaves) : UnrootedAgreement(t1, t2, n, leaves);
  if (size < 0) {
    profile.Error = kErrUserInterrupt;
    SetErrorCode(kErrUserInterrupt);
    return false;
  }
  WriteLn(sink, "Greatest agreement subtree");
  WriteLn(sink, "");
  WriteLn(sink, "   Leaves in subtree: ", IntText(size));
  WriteLn(sink, "   Leaves pruned: ", IntText(n - size));
  // The agreement set holds leaf numbers; the tree's table keeps the entries of the profile's
  // pruned leaves empty, so table positions differ from leaf numbers once leaves are pruned.
  std::vector<const TNode*> byIndex(static_cast<std::size_t>(n) + 1, nullptr);
  TLeafSet kept;
  const int positions = std::min(t1.LeafCount + t1.PrunedCount, kMaxNodes);
  for (int p = 1; p <= positions; ++p) {
    const TNode* leaf = t1.Nodes[static_cast<std::size_t>(p)];
    if (leaf == nullptr || !leaf->IsLeaf() || leaf->Index < 1 || leaf->Index > n) continue;
    byIndex[leaf->Index] = leaf;
    if (leaves.Contains(leaf->Index)) kept.Include(p);
  }
  if (size < n) {
    for (int k = 1; k <= n; ++k) {
      const TNode* leaf = byIndex[static_cast<std::size_t>(k)];
      if (!leaves.Contains(k) && leaf != nullptr) WriteLn(sink, "      ", t1.LeafLabelText(leaf));
    }
    WriteLn(sink, "");
    WriteLn(sink, "Subtree (may not be unique)");
    WriteLn(sink, "");
  }
  t1.PruneTo(kept);
  t1.WriteText(sink, profile.Labels);
  WriteLn(sink, "");
  return true;
}

// --- the distance table ---

// The active trees made ready for the table's measure, once, then only read by every thread.
// The partition metric keeps only each tree's clusters as numbers shared by all trees, and a
// row's values come from the lists of trees holding each of its clusters, so a row costs its
// shared clusters rather than a walk of every pair of trees.
class TTableTrees {
 public:
  TTableTrees(TProfile& profile, uint16_t flags)
      : profile_(profile), flags_(flags), measure_(MeasureOfFlags(flags)) {}

  // Decodes the active trees (positions 1..a of `numbers`) on this thread: a working copy that
  // runs out of memory writes the error record, which the workers never touch. False with the
  // error stored.
  bool Load(const std::vector<int>& numbers);
  int LeafCount() const { return leaf_count_; }
  bool AllBinary() const { return all_binary_; }
  TDistanceMeasure Measure() const { return measure_; }
  uint16_t Flags() const { return flags_; }
  bool Rooted() const { return rooted_; }

  const TSubsetTree& Subsets(int p) const { return subsets_[static_cast<std::size_t>(p)]; }
  const TTree& Tree(int p) const { return *trees_[static_cast<std::size_t>(p)]; }
  const std::vector<uint32_t>& Clusters(int p) const { return clusters_[static_cast<std::size_t>(p)]; }
  const std::vector<int>& Holders(uint32_t id) const { return holders_[id]; }

 private:
  bool LoadClusters(int p, TTree& tree);

  TProfile& profile_;
  uint16_t flags_;
  TDistanceMeasure measure_;
  bool rooted_ = false;
  int leaf_count_ = 0;
  bool all_binary_ = true;
  std::vector<TSubsetTree> subsets_;           // triplets, quartets: by position, [0] unused
  std::vector<std::unique_ptr<TTree>> trees_;  // NNI, agreement

  struct TBitsHash {
    std::size_t operator()(const TLeafBits& b) const {
      return std::hash<uint64_t>()(b.W[0] * 0x9E3779B97F4A7C15ull ^ b.W[1]);
    }
  };
  std::unordered_map<TLeafBits, uint32_t, TBitsHash> cluster_ids_;
  std::vector<std::vector<uint32_t>> clusters_;  // by position: the ids of the tree's clusters
  std::vector<std::vector<int>> holders_;        // by id: the positions holding it, increasing
};

bool TTableTrees::Load(const std::vector<int>& numbers) {
  const int a = static_cast<int>(numbers.size()) - 1;
  rooted_ = profile_.HasAll(pfRooted);
  TTree scratch;
  const auto slots = static_cast<std::size_t>(a) + 1;
  switch (measure_) {
    case TDistanceMeasure::Partition:
      clusters_.resize(slots);
      break;
    case TDistanceMeasure::Triplets:
    case TDistanceMeasure::Quartets:
      subsets_.resize(slots);
      break;
    case TDistanceMeasure::Nni:
    case TDistanceMeasure::Agreement:
      trees_.resize(slots);
      break;
  }
  for (int p = 1; p <= a; ++p) {
    const auto at = static_cast<std::size_t>(p);
    TTree* tree = &scratch;
    if (!trees_.empty()) {
      trees_[at] = std::make_unique<TTree>();
      tree = trees_[at].get();
    }
    if (!WorkingCopy(profile_, numbers[at], *tree)) return false;
    tree->ComputeClusters();
    if (p == 1) leaf_count_ = tree->LeafCount;
    if (!tree->IsFullyResolved()) all_binary_ = false;
    if (measure_ == TDistanceMeasure::Partition && !LoadClusters(p, *tree)) return false;
    // A tree that cannot be made ready stays refused: its pairs end the table with code 1, as a
    // count that failed always did.
    if (!subsets_.empty()) (void)subsets_[at].Load(*tree);
  }
  return true;
}

// The tree's clusters other than single leaves and the whole leaf set; for an unrooted profile
// each split as its side without the lowest leaf, trivial splits left out.
bool TTableTrees::LoadClusters(int p, TTree& tree) {
  const int n = tree.LeafCount;
  if (n != leaf_count_ || tree.Root == nullptr) return Fail(profile_, kErrNoMemory);
  const TLeafBits all = LeafRange(n);
  int lowest = kLeafSetBits;
  for (const TNode* v : Preorder(static_cast<const TNode*>(tree.Root))) {
    if (v->IsLeaf()) lowest = std::min<int>(lowest, v->Index);
  }
  std::vector<uint32_t>& ids = clusters_[static_cast<std::size_t>(p)];
  for (const TNode* v : Preorder(static_cast<const TNode*>(tree.Root))) {
    if (v == tree.Root || v->IsLeaf()) continue;
    TLeafBits side = v->Cluster.Members;
    if (!rooted_ && side.Contains(lowest)) side = all - side;
    const int size = side.Count();
    if (size < 2 || size > (rooted_ ? n - 1 : n - 2)) continue;
    const auto [it, added] = cluster_ids_.try_emplace(side, static_cast<uint32_t>(holders_.size()));
    if (added) holders_.emplace_back();
    std::vector<int>& holders = holders_[it->second];
    // The two children of an unrooted tree's root carry one split.
    if (!holders.empty() && holders.back() == p) continue;
    holders.push_back(p);
    ids.push_back(it->second);
  }
  return true;
}

// The cells of one row, p against every column q < p, as one worker computed them.
struct TRowCells {
  std::vector<double> Values;          // by column
  std::vector<TTripletCounts> Counts;  // by column, when all ten values are shown
  int Done = 0;                        // columns 1..Done are computed
  int16_t Status = 0;                  // why the row stopped short: 1, 99 or another code
};

// What one thread needs to compute rows: its own counter, agreement scratch and shared-cluster
// counts, reused row after row.
struct TRowWork {
  TSubsetCounter Counter;
  TAgreementWork Agreement;
  std::vector<int> Shared;
};

// Row p into `row`, which has room for p values (and counts, when all ten are shown). Workers
// stop between cells once the user cancelled or the table was given up; a cell that cannot be
// computed ends the row with its code. Nothing global is written.
void ComputeRow(const TTableTrees& trees, int p, TRowWork& work, TRowCells& row,
                const std::atomic<bool>& stopping) {
  row.Done = 0;
  row.Status = 0;
  const uint16_t flags = trees.Flags();
  const bool allValues = AllValues(flags);
  const auto at = static_cast<std::size_t>(p);
  if (trees.Measure() == TDistanceMeasure::Partition) {
    work.Shared.assign(at, 0);
    for (uint32_t id : trees.Clusters(p)) {
      for (int q : trees.Holders(id)) {
        if (q >= p) break;
        ++work.Shared[static_cast<std::size_t>(q)];
      }
    }
  }
  const int n = trees.LeafCount();
  for (int q = 1; q < p; ++q) {
    if (q > 1 && (CancelRequested() || stopping.load(std::memory_order_relaxed))) {
      row.Status = kErrUserInterrupt;
      return;
    }
    const auto column = static_cast<std::size_t>(q);
    double& value = row.Values[column];
    switch (trees.Measure()) {
      case TDistanceMeasure::Partition:
        value = static_cast<double>(trees.Clusters(p).size() + trees.Clusters(q).size()) -
                2.0 * work.Shared[column];
        break;
      case TDistanceMeasure::Triplets:
      case TDistanceMeasure::Quartets: {
        TTripletCounts counts;
        const bool ok = trees.Measure() == TDistanceMeasure::Triplets
                            ? work.Counter.Triplets(trees.Subsets(p), trees.Subsets(q), counts)
                            : work.Counter.Quartets(trees.Subsets(p), trees.Subsets(q), counts);
        if (!ok) {
          row.Status = kErrNoMemory;
          return;
        }
        value = MeasureValue(counts, flags);
        if (allValues) row.Counts[column] = counts;
        break;
      }
      case TDistanceMeasure::Nni: {
        const TTree& t1 = trees.Tree(p);
        const TTree& t2 = trees.Tree(q);
        const int d = (flags & dfNniDra) != 0   ? Dra(t1, t2)
                      : (flags & dfNniDrs) != 0 ? Drs(t1, t2)
                                                : Dus(t1, t2);
        if (d < 0) {
          row.Status = kErrNoMemory;
          return;
        }
        value = d;
        break;
      }
      case TDistanceMeasure::Agreement: {
        TLeafSet leaves;
        const int size = trees.Rooted() ? work.Agreement.Rooted(trees.Tree(p), trees.Tree(q), n, leaves)
                                        : work.Agreement.UnrootedSize(trees.Tree(p), trees.Tree(q), n);
        // Every pair of trees over at least one leaf agrees on one leaf, so 0 means refused.
        if (size <= 0) {
          row.Status = size < 0 ? kErrUserInterrupt : kErrNoMemory;
          return;
        }
        value = n - size;
        break;
      }
    }
    row.Done = q;
  }
}

// The table's walk: row blocks, column blocks below the diagonal, rows, cells. The rows are
// computed ahead on the worker threads, a row block at a time at least; this thread writes them
// in order, counts every cell and reads the cancel flag after each, as a table computed here
// alone does. A cancel seen after some cell leaves the report as it stands there: the blocks and
// rows before it, and its own row up to that cell.
class TTableWriter {
 public:
  TTableWriter(TTextSink& sink, TProfile& profile, uint16_t flags, const std::vector<int>& numbers,
               const TTableTrees& trees, THistogram* histogram, int width)
      : sink_(sink),
        profile_(profile),
        all_values_(AllValues(flags)),
        real_(RealValued(flags)),
        numbers_(numbers),
        trees_(trees),
        histogram_(histogram),
        width_(width),
        a_(static_cast<int>(numbers.size()) - 1),
        columns_((68 - width) / width),
        pairs_total_(static_cast<int64_t>(a_) * (a_ - 1) / 2) {}

  // False when a cell failed or the user cancelled.
  bool Write() {
    // A row of the partition metric costs less than handing it to another thread and writing
    // it: those tables stay on this thread.
    const int threads = trees_.Measure() == TDistanceMeasure::Partition ? 1 : WorkerThreadCount();
    // A row block, and as many rows again for each thread to go on with while it is written.
    const int window = columns_ + 2 * std::max(threads, 1);
    rows_.resize(static_cast<std::size_t>(window));
    // Room for the longest row, so that no row allocates.
    for (TRowCells& row : rows_) {
      row.Values.resize(static_cast<std::size_t>(a_));
      if (all_values_) row.Counts.resize(static_cast<std::size_t>(a_));
    }
    // As many scratch spaces as the pool may start workers; each is made by its worker.
    work_.resize(static_cast<std::size_t>(std::clamp(a_ - 1, 1, threads)));
    // Item k is row k + 2: row 1 has no cells.
    TOrderedWork work(a_ - 1, threads, window, [this](int worker, int64_t item) {
      ComputeRow(trees_, static_cast<int>(item) + 2, Work(worker),
                 rows_[static_cast<std::size_t>(item) % rows_.size()], pool_stopping_);
    });
    pool_ = &work;
    const bool ok = WriteBlocks();
    if (!ok) {
      pool_stopping_.store(true, std::memory_order_relaxed);
      work.Stop();
    }
    pool_ = nullptr;
    return ok;
  }

 private:
  TRowWork& Work(int worker) {
    std::unique_ptr<TRowWork>& w = work_[static_cast<std::size_t>(worker)];
    if (w == nullptr) w = std::make_unique<TRowWork>();
    return *w;
  }
  const TRowCells& Row(int p) const { return rows_[static_cast<std::size_t>(p - 2) % rows_.size()]; }

  bool WriteBlocks() {
    const int k = columns_;
    const int blocks = a_ / k + 1;
    if (all_values_) WriteMeasureHeading(sink_, 2 * (width_ + 2));
    for (int i = 0; i < blocks; ++i) {
      const int rowFirst = i * k + 1;
      const int rowLast = std::min((i + 1) * k, a_);
      if (rowFirst > rowLast) continue;
      // The rows of the block, computed (or stopped short) before any is written.
      for (int p = std::max(rowFirst, 2); p <= rowLast; ++p) {
        if (!pool_->Wait(p - 2)) {
          TRowCells& row = rows_[static_cast<std::size_t>(p - 2) % rows_.size()];
          row.Done = 0;
          row.Status = kErrNoMemory;
        }
      }
      for (int j = 0; j < blocks; ++j) {
        const int columnFirst = j * k + 1;
        const int columnLast = std::min((j + 1) * k, a_);
        if (columnFirst > columnLast || columnFirst >= rowLast) continue;
        if (!WriteBlock(rowFirst, rowLast, columnFirst, columnLast)) return false;
        WriteLn(sink_, "");
      }
      WriteLn(sink_, "");
      if (rowLast >= 2) pool_->Release(rowLast - 2);
    }
    return true;
  }

  std::string Number(int p) const { return IntText(numbers_[static_cast<std::size_t>(p)], width_); }

  bool WriteBlock(int rowFirst, int rowLast, int columnFirst, int columnLast) {
    for (int p = std::max(rowFirst, columnFirst + 1); p <= rowLast; ++p) {
      if (!(all_values_ ? WritePairLines(p, columnFirst, columnLast) : WriteRow(p, columnFirst, columnLast)))
        return false;
    }
    if (all_values_) return true;
    const int columns = columnLast - columnFirst + 1;
    WriteLn(sink_, std::string(static_cast<std::size_t>(width_), ' '), kBoxCorner, kBoxHorizontal,
            Repeat(kBoxHorizontal, columns * width_ + 2));
    std::string numbers(static_cast<std::size_t>(width_ + 2), ' ');
    for (int q = columnFirst; q <= columnLast; ++q) numbers += Number(q);
    WriteLn(sink_, numbers);
    return true;
  }

  // Cell (p, q) as its row has it; false with the row's error stored when the row stopped short
  // of it.
  bool Cell(int p, int q, double& value) {
    const TRowCells& row = Row(p);
    if (q > row.Done) {
      Fail(profile_, row.Status != 0 ? int{row.Status} : int{kErrUserInterrupt});
      return false;
    }
    value = row.Values[static_cast<std::size_t>(q)];
    return true;
  }

  bool WriteRow(int p, int columnFirst, int columnLast) {
    std::string line = Number(p) + kBoxVertical + " ";
    const int last = std::min(columnLast, p - 1);
    for (int q = columnFirst; q <= last; ++q) {
      double value = 0;
      if (!Cell(p, q, value)) return EndRow(line, false);
      line += real_ ? RealText(value, width_, 3) : IntText(static_cast<long long>(value), width_);
      if (!Count(value)) return EndRow(line, false);
    }
    return EndRow(line, true);
  }

  bool WritePairLines(int p, int columnFirst, int columnLast) {
    const int last = std::min(columnLast, p - 1);
    for (int q = columnFirst; q <= last; ++q) {
      double value = 0;
      if (!Cell(p, q, value)) return false;
      const std::string head = q == columnFirst ? Number(p) + kBoxVertical + " "
                                                : std::string(static_cast<std::size_t>(width_ + 2), ' ');
      ::Write(sink_, head, Number(q), kBoxVertical, " ",
              MeasureLineText(Row(p).Counts[static_cast<std::size_t>(q)]));
      if (!Count(value)) return false;
    }
    return true;
  }

  // A row cut short by a cancel keeps the cells it has, as a line of its own.
  bool EndRow(const std::string& line, bool ok) {
    WriteLn(sink_, line);
    return ok;
  }

  // The bookkeeping after a cell; false when the user cancelled.
  bool Count(double value) {
    ++pairs_done_;
    if (histogram_ != nullptr) {
      if (real_) {
        histogram_->AddReal(value);
      } else {
        histogram_->Add(static_cast<int32_t>(value));
      }
    }
    const int meter = static_cast<int>(pairs_done_ * 100 / pairs_total_);
    if (meter != meter_) {
      meter_ = meter;
      ProgressMeterDone(meter);
    }
    return !Cancelled(profile_);
  }

  TTextSink& sink_;
  TProfile& profile_;
  bool all_values_;
  bool real_;
  const std::vector<int>& numbers_;
  const TTableTrees& trees_;
  THistogram* histogram_;
  int width_;
  int a_;
  int columns_;
  int64_t pairs_total_;
  int64_t pairs_done_ = 0;
  int meter_ = -1;
  std::vector<TRowCells> rows_;                  // by item modulo the window
  std::vector<std::unique_ptr<TRowWork>> work_;  // by worker, made by the worker that uses it
  TOrderedWork* pool_ = nullptr;
  // Set when this thread gives up the table: the workers stop between cells.
  std::atomic<bool> pool_stopping_{false};
};

}  // namespace

int DefaultOtherTree(int i) { return i == 1 ? 2 : 1; }

bool CompareTrees(TTextSink& sink, TProfile& profile, unsigned measures, int i, int j) {
  profile.Error = 0;
  if (!profile.HasAll(pfFullyResolved)) measures &= ~(ctNni | ctAgreement);
  WriteLn(sink, "Comparing tree ", IntText(i), " with tree ", IntText(j));
  WriteLn(sink, "");
  struct TSection {
    unsigned Mask;
    const char* Progress;
  };
  static constexpr TSection kSections[] = {
      {ctPartitions, "Partitions"},       {ctTriplets, "Triplets"}, {ctQuartets, "Quartets"}, {ctNni, "NNI"},
      {ctAgreement, "Agreement subtree"},
  };
  for (const TSection& section : kSections) {
    if ((measures & section.Mask) == 0) continue;
    ProgressText(piMethod, section.Progress);
    if (Cancelled(profile)) return false;
    bool ok = true;
    switch (section.Mask) {
      case ctPartitions:
        ok = ComparePartitions(sink, profile, i, j);
        break;
      case ctTriplets:
      case ctQuartets:
        ok = CompareSubsets(sink, profile, i, j, section.Mask == ctTriplets);
        break;
      case ctNni:
        ok = CompareNni(sink, profile, i, j);
        break;
      default:
        ok = CompareAgreement(sink, profile, i, j);
        break;
    }
    if (!ok) return false;
  }
  return true;
}

std::unique_ptr<THistogram> DistanceTable(TTextSink& sink, TProfile& profile, uint16_t flags,
                                          bool histogramWanted) {
  profile.Error = 0;
  const int a = profile.ActiveCount();
  if (a < 2) return nullptr;
  const TDistanceMeasure measure = MeasureOfFlags(flags);
  const bool needsBinary = measure == TDistanceMeasure::Nni || measure == TDistanceMeasure::Agreement;
  if (needsBinary && !profile.HasAll(pfFullyResolved)) return nullptr;

  std::vector<int> numbers{0};
  for (int i = profile.Trees.NextActiveAfter(0); i != 0; i = profile.Trees.NextActiveAfter(i))
    numbers.push_back(i);
  TTableTrees trees(profile, flags);
  if (!trees.Load(numbers)) return nullptr;
  const int n = trees.LeafCount();
  if (measure == TDistanceMeasure::Quartets && n < 4) return nullptr;
  // pfFullyResolved may be stale after an edit; the measures themselves refuse other trees.
  if (needsBinary && !trees.AllBinary()) return nullptr;

  if (a < profile.TreeCount()) {
    WriteLn(sink, "(Tree numbers are those in original profile.)");
    WriteLn(sink, "");
  }
  WriteDistanceHeading(sink, flags);
  WriteLn(sink, "");

  std::unique_ptr<THistogram> histogram;
  if (histogramWanted && a >= 3 && !AllValues(flags)) {
    histogram = std::make_unique<THistogram>(RealValued(flags) ? THistogram::hkReal : THistogram::hkInteger);
    histogram->SetTitles(HistogramAxisLabel(flags), "Pairs", "Tree-to-tree distances");
  }
  ProgressText(piMethod, MeasureProgressText(measure));
  ProgressMeterTotal(100);

  const int width = std::max(CellWidth(flags, n), DigitWidth(a));
  TTableWriter writer(sink, profile, flags, numbers, trees, histogram.get(), width);
  if (!writer.Write()) return nullptr;
  return histogram;
}
