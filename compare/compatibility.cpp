#include "compare/compatibility.h"

#include <algorithm>
#include <bit>
#include <string>

#include "core/cluster_table.h"
#include "core/leaf_set.h"
#include "output/text_sink.h"

void PrintClusterSet(TTextSink& sink, std::string_view title, const TClusterSet& set) {
  // PrintRuns' notation, written here without a call per number: a Nelson report can list
  // millions of cliques.
  std::string text(title);
  text += '[';
  auto in = [&set](int i) { return i <= kMaxMatrixClusters && set.test(static_cast<std::size_t>(i)); };
  for (int i = 1; i <= kMaxMatrixClusters; ++i) {
    if (!in(i)) continue;
    int last = i;
    while (in(last + 1)) ++last;
    text += ' ';
    AppendInt(text, i);
    if (last > i) {
      text += last == i + 1 ? " " : "..";
      AppendInt(text, last);
    }
    i = last;
  }
  text += " ]\n";
  sink.Put(text);
}

void TCompatibilityMatrix::SetBit(int row, int column) {
  Bits[static_cast<std::size_t>(row - 1)][static_cast<std::size_t>((column - 1) / 8)] |=
      static_cast<uint8_t>(1u << ((column - 1) % 8));
}

bool TCompatibilityMatrix::Bit(int row, int column) const {
  return ((Bits[static_cast<std::size_t>(row - 1)][static_cast<std::size_t>((column - 1) / 8)] >>
           ((column - 1) % 8)) &
          1u) != 0;
}

void TCompatibilityMatrix::Init() {
  for (auto& row : Bits) row.fill(0);
  for (int i = 1; i <= kMaxMatrixClusters; ++i) SetBit(i, i);
  Weight.fill(1);
  ClusterCount = 0;
  Status = msNormal;
}

void TCompatibilityMatrix::Build(const TClusterTable& table) {
  Init();
  if (table.ClusterCount() > kMaxMatrixClusters) {
    Status = msTooManyClusters;
    return;
  }
  std::array<TLeafSet, kMaxMatrixClusters> clusters{};
  int count = 0;
  for (int slot = 0; slot < table.SlotCount() && count < kMaxMatrixClusters; ++slot) {
    if (table.SlotIsEmpty(slot)) continue;
    const int i = ++count;
    clusters[static_cast<std::size_t>(i - 1)] = table.ClusterOf(slot);
    Weight[static_cast<std::size_t>(i - 1)] = static_cast<int16_t>(table.FrequencyOf(slot));
    for (int k = 1; k < i; ++k) {
      if (::Compatible(clusters[static_cast<std::size_t>(i - 1)], clusters[static_cast<std::size_t>(k - 1)])) {
        SetBit(i, k);
        SetBit(k, i);
      } else {
        SetBit(kConflictRow, i);
        SetBit(kConflictRow, k);
      }
    }
  }
  ClusterCount = static_cast<uint8_t>(count);
}

bool TCompatibilityMatrix::Compatible(int i, int j) const {
  if (i < 1 || i > kMaxMatrixClusters || j < 1 || j > kMaxMatrixClusters) return false;
  return Bit(i, j);
}

bool TCompatibilityMatrix::Conflicts(int j) const {
  return j >= 1 && j <= kMaxMatrixClusters && Bit(kConflictRow, j);
}

int TCompatibilityMatrix::Score(const std::vector<int>& clique) const {
  int score = 0;
  for (int m : clique) {
    if (m >= 1 && m <= kMaxMatrixClusters) score += Weight[static_cast<std::size_t>(m - 1)] - 1;
  }
  return score;
}

void TCompatibilityMatrix::Report(TTextSink& sink) const {
  Write(sink, "\n");
  WriteLn(sink, "Compatibility matrix");
  WriteLn(sink, "");
  if (Status == msTooManyClusters) {
    WriteLn(sink, "Too many clusters (more than ", IntText(kMaxMatrixClusters),
            ") for the compatibility matrix: semi-strict and Nelson consensus not computed");
    WriteLn(sink, "");
    return;
  }
  const int n = ClusterCount;
  for (int i = 2; i <= n; ++i) {
    std::string row = IntText(i, 3) + "| ";
    for (int j = 1; j < i; ++j) {
      row += Compatible(i, j) ? '1' : '.';
      if (j % 10 == 0) row += ' ';
    }
    WriteLn(sink, row);
  }
  WriteLn(sink, "");
  PrintRuler(sink, 5, 10, n);
  std::string all = "     ";
  for (int j = 1; j <= n; ++j) {
    all += Conflicts(j) ? '.' : '*';
    if (j % 10 == 0) all += ' ';
  }
  Write(sink, all, "\n\n");
}

namespace {

// Search positions 0..239 as four words: adjacency rows and candidate sets of the clique search.
struct TCliqueBits {
  std::array<uint64_t, 4> W{};

  void Set(int i) { W[static_cast<std::size_t>(i >> 6)] |= uint64_t{1} << (i & 63); }
  void Reset(int i) { W[static_cast<std::size_t>(i >> 6)] &= ~(uint64_t{1} << (i & 63)); }
  bool Test(int i) const { return ((W[static_cast<std::size_t>(i >> 6)] >> (i & 63)) & 1u) != 0; }
  bool Empty() const { return (W[0] | W[1] | W[2] | W[3]) == 0; }
  // The smallest member; assumes the set is not empty.
  int First() const {
    std::size_t w = 0;
    while (W[w] == 0) ++w;
    return static_cast<int>(w) * 64 + std::countr_zero(W[w]);
  }
  // The number of members not in `other`.
  int CountOutside(const TCliqueBits& other) const {
    int n = 0;
    for (std::size_t w = 0; w < 4; ++w) n += std::popcount(W[w] & ~other.W[w]);
    return n;
  }
  void Remove(const TCliqueBits& other) {
    for (std::size_t w = 0; w < 4; ++w) W[w] &= ~other.W[w];
  }
};

// Bron and Kerbosch's Algorithm 457, version 2, that skips every branch whose cliques cannot reach
// a score. The branches it takes are taken exactly as the full search takes them, in the same
// order and with the same lists, so the cliques it reports come in the full search's order.
//
// Clusters are held by search position, the clusters sorted by decreasing score contribution,
// so that the first member of a set is its heaviest. A branch is skipped when the clique grown so
// far plus a colouring bound of its candidates stays below the score sought: the candidates are
// split greedily into sets of pairwise incompatible clusters, of which a clique holds at most one
// each, and the bound adds the heaviest of each set. Assumes a symmetric matrix, as Build makes it.
class TCliqueSearch {
 public:
  explicit TCliqueSearch(const TCompatibilityMatrix& matrix) : n_(matrix.ClusterCount) {
    for (int p = 0; p < n_; ++p) number_[static_cast<std::size_t>(p)] = static_cast<int16_t>(p + 1);
    auto gainOf = [&matrix](int cluster) { return matrix.Weight[static_cast<std::size_t>(cluster - 1)] - 1; };
    std::stable_sort(number_.begin(), number_.begin() + n_,
                     [&](int a, int b) { return std::max(gainOf(a), 0) > std::max(gainOf(b), 0); });
    for (int p = 0; p < n_; ++p) {
      const int a = number_[static_cast<std::size_t>(p)];
      position_[static_cast<std::size_t>(a - 1)] = static_cast<int16_t>(p);
      gain_[static_cast<std::size_t>(p)] = gainOf(a);
      for (int q = 0; q < n_; ++q) {
        if (matrix.Compatible(a, number_[static_cast<std::size_t>(q)])) adj_[static_cast<std::size_t>(p)].Set(q);
      }
    }
    lists_.resize(static_cast<std::size_t>((n_ + 1) * n_));
  }

  // Every maximal clique of score at least `minScore`, to `found` until it answers false.
  void Enumerate(int64_t minScore, const std::function<bool(const std::vector<int>&)>& found) {
    found_ = &found;
    floor_ = minScore;
    Run();
  }

  // The highest score of a maximal clique, or 0 when that is higher.
  int BestScore() {
    // A first clique, taken greedily from the heaviest clusters down, is maximal; only cliques that
    // beat the best so far are looked for.
    TCliqueBits clique;
    int score = 0;
    for (int p = 0; p < n_; ++p) {
      if (clique.CountOutside(adj_[static_cast<std::size_t>(p)]) != 0) continue;
      clique.Set(p);
      score += gain_[static_cast<std::size_t>(p)];
    }
    best_ = std::max(score, 0);
    found_ = nullptr;
    floor_ = int64_t{best_} + 1;
    Run();
    return best_;
  }

 private:
  bool Connected(int a, int b) const { return adj_[static_cast<std::size_t>(a)].Test(b); }
  int16_t* List(int depth) { return lists_.data() + static_cast<std::ptrdiff_t>(depth) * n_; }

  void Run() {
    stopped_ = false;
    compsub_.clear();
    score_ = 0;
    if (n_ == 0) return;
    // The full search starts from the clusters in increasing number.
    for (int k = 0; k < n_; ++k) List(0)[k] = position_[static_cast<std::size_t>(k)];
    Extend(0, 0, n_);
  }

  // Whether cliques grown from `candidates` can add `needed` to the score.
  bool Reaches(TCliqueBits candidates, int64_t needed) const {
    if (needed <= 0) return true;
    int64_t total = 0;
    while (!candidates.Empty()) {
      const int head = candidates.First();
      total += gain_[static_cast<std::size_t>(head)];
      if (total >= needed) return true;
      TCliqueBits incompatible = candidates;
      incompatible.Remove(adj_[static_cast<std::size_t>(head)]);
      candidates.Reset(head);
      while (!incompatible.Empty()) {
        const int p = incompatible.First();
        candidates.Reset(p);
        incompatible.Remove(adj_[static_cast<std::size_t>(p)]);
      }
    }
    return false;
  }

  void Found() {
    if (score_ < floor_) return;
    if (found_ == nullptr) {
      best_ = score_;
      floor_ = int64_t{best_} + 1;
    } else if (!(*found_)(compsub_)) {
      stopped_ = true;
    }
  }

  // The list at `depth` holds the "not" set in [0, ne) and the candidates in [ne, ce).
  void Extend(int depth, int ne, int ce) {
    int16_t* old = List(depth);
    TCliqueBits candidates;
    for (int j = ne; j < ce; ++j) candidates.Set(old[j]);
    // The fixed point: the element with the fewest non-neighbours among the candidates, the first
    // in list order on ties.
    int minnod = ce;
    int fixed = 0;
    int nod = 0;
    int s = 0;
    for (int i = 0; i < ce && minnod != 0; ++i) {
      const int count = candidates.CountOutside(adj_[static_cast<std::size_t>(old[i])]);
      if (count < minnod) {
        minnod = count;
        fixed = i;
      }
    }
    const int fixp = old[fixed];
    if (fixed >= ne) {
      s = fixed;
      nod = 1;  // the fixed point is a candidate and is taken first
    } else {
      // The last candidate not connected to a fixed point of the "not" set.
      for (int j = ne; j < ce; ++j) {
        if (!Connected(fixp, old[j])) s = j;
      }
    }
    int16_t* next = List(depth + 1);
    for (nod = minnod + nod; nod >= 1 && !stopped_; --nod) {
      std::swap(old[s], old[ne]);
      const int sel = old[ne];
      int newne = 0;
      for (int i = 0; i < ne; ++i) {
        if (Connected(sel, old[i])) next[newne++] = old[i];
      }
      int newce = newne;
      TCliqueBits gainful;
      for (int i = ne + 1; i < ce; ++i) {
        if (!Connected(sel, old[i])) continue;
        next[newce++] = old[i];
        if (gain_[static_cast<std::size_t>(old[i])] > 0) gainful.Set(old[i]);
      }
      compsub_.push_back(number_[static_cast<std::size_t>(sel)]);
      score_ += gain_[static_cast<std::size_t>(sel)];
      if (newce == 0) {
        Found();
      } else if (newne < newce && Reaches(gainful, floor_ - score_)) {
        Extend(depth + 1, newne, newce);
      }
      score_ -= gain_[static_cast<std::size_t>(sel)];
      compsub_.pop_back();
      ++ne;
      if (nod > 1) {
        // The next branch: a candidate not connected to the fixed point; minnod counted them.
        s = ne;
        while (s < ce && Connected(fixp, old[s])) ++s;
        if (s == ce) break;
      }
    }
  }

  const int n_;
  std::array<int16_t, kMaxMatrixClusters> number_{};    // cluster number by search position
  std::array<int16_t, kMaxMatrixClusters> position_{};  // search position by cluster number − 1
  std::array<int, kMaxMatrixClusters> gain_{};        // score contribution by search position
  std::array<TCliqueBits, kMaxMatrixClusters> adj_{};
  // One list of search positions per depth of the recursion, n_ entries each.
  std::vector<int16_t> lists_;
  const std::function<bool(const std::vector<int>&)>* found_ = nullptr;  // nullptr: maximising
  int64_t floor_ = 0;  // the lowest score still wanted
  int best_ = 0;
  std::vector<int> compsub_;  // the clique being grown, as cluster numbers
  int64_t score_ = 0;
  bool stopped_ = false;
};

}  // namespace

void TCompatibilityMatrix::EnumerateCliques(int minScore,
                                            const std::function<bool(const std::vector<int>&)>& found) const {
  TCliqueSearch(*this).Enumerate(minScore, found);
}

int TCompatibilityMatrix::BestScore() const { return TCliqueSearch(*this).BestScore(); }

bool TCompatibilityMatrix::FindCliques() {
  clique_file_.reset(std::tmpfile());
  if (clique_file_ == nullptr) {
    Status = msNoTempFile;
    return false;
  }
  std::FILE* file = clique_file_.get();
  // Knowing the best score first, the search passes over every branch that cannot reach it, and
  // the file is written once, with the cliques of that score in the order of the full search.
  const int best = BestScore();
  bool ok = true;
  std::string line;
  EnumerateCliques(best, [&](const std::vector<int>& clique) {
    line.clear();
    for (int m : clique) AppendInt(line, m, 4);
    line += '\n';
    ok = ok && std::fwrite(line.data(), 1, line.size(), file) == line.size();
    return ok;
  });
  ok = ok && std::fflush(file) == 0;
  if (!ok) {
    clique_file_.reset();
    Status = msWriteFailed;
    return false;
  }
  std::rewind(file);
  return true;
}
