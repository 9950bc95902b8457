#include "compare/compatibility.h"

#include <unistd.h>

#include <string>

#include "core/cluster_table.h"
#include "core/leaf_set.h"
#include "output/text_sink.h"

void PrintClusterSet(TTextSink& sink, std::string_view title, const TClusterSet& set) {
  PrintRuns(sink, title, kMaxMatrixClusters, [&set](int i) { return set.test(static_cast<std::size_t>(i)); });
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

// Bron and Kerbosch's Algorithm 457, version 2. `old` holds the "not" set in old[0..ne) and the
// candidates in old[ne..ce); compsub is the clique being grown.
class TCliqueSearch {
 public:
  TCliqueSearch(const TCompatibilityMatrix& matrix, const std::function<bool(const std::vector<int>&)>& found)
      : matrix_(matrix), found_(found) {}

  void Run(int n) {
    std::vector<int> all;
    for (int i = 1; i <= n; ++i) all.push_back(i);
    Extend(all, 0, n);
  }

 private:
  bool Connected(int a, int b) const { return matrix_.Compatible(a, b); }

  void Extend(std::vector<int>& old, int ne, int ce) {
    int minnod = ce;
    int nod = 0;
    int fixp = 0;
    int s = 0;
    // The fixed point: the element of old with the fewest non-neighbours among the candidates.
    for (int i = 0; i < ce && minnod != 0; ++i) {
      const int p = old[static_cast<std::size_t>(i)];
      int count = 0;
      int pos = 0;
      for (int j = ne; j < ce && count < minnod; ++j) {
        if (!Connected(p, old[static_cast<std::size_t>(j)])) {
          ++count;
          pos = j;
        }
      }
      if (count < minnod) {
        fixp = p;
        minnod = count;
        if (i < ne) {
          s = pos;
        } else {
          s = i;
          nod = 1;  // the fixed point is a candidate and is taken first
        }
      }
    }
    std::vector<int> next(static_cast<std::size_t>(ce));
    for (nod = minnod + nod; nod >= 1 && !stopped_; --nod) {
      std::swap(old[static_cast<std::size_t>(s)], old[static_cast<std::size_t>(ne)]);
      const int sel = old[static_cast<std::size_t>(ne)];
      int newne = 0;
      for (int i = 0; i < ne; ++i) {
        if (Connected(sel, old[static_cast<std::size_t>(i)]))
          next[static_cast<std::size_t>(newne++)] = old[static_cast<std::size_t>(i)];
      }
      int newce = newne;
      for (int i = ne + 1; i < ce; ++i) {
        if (Connected(sel, old[static_cast<std::size_t>(i)]))
          next[static_cast<std::size_t>(newce++)] = old[static_cast<std::size_t>(i)];
      }
      compsub_.push_back(sel);
      if (newce == 0) {
        if (!found_(compsub_)) stopped_ = true;
      } else if (newne < newce) {
        std::vector<int> part(next.begin(), next.begin() + newce);
        Extend(part, newne, newce);
      }
      compsub_.pop_back();
      ++ne;
      if (nod > 1) {
        // The next branch: a candidate not connected to the fixed point; minnod counted them.
        s = ne;
        while (s < ce && Connected(fixp, old[static_cast<std::size_t>(s)])) ++s;
        if (s == ce) break;
      }
    }
  }

  const TCompatibilityMatrix& matrix_;
  const std::function<bool(const std::vector<int>&)>& found_;
  std::vector<int> compsub_;
  bool stopped_ = false;
};

}  // namespace

void TCompatibilityMatrix::EnumerateCliques(const std::function<bool(const std::vector<int>&)>& found) const {
  TCliqueSearch(*this, found).Run(ClusterCount);
}

bool TCompatibilityMatrix::FindCliques() {
  clique_file_.reset(std::tmpfile());
  if (clique_file_ == nullptr) {
    Status = msNoTempFile;
    return false;
  }
  std::FILE* file = clique_file_.get();
  int best = 0;
  bool ok = true;
  EnumerateCliques([&](const std::vector<int>& clique) {
    const int score = Score(clique);
    if (score < best) return true;
    if (score > best) {
      best = score;
      std::rewind(file);
      ok = std::fflush(file) == 0 && ftruncate(fileno(file), 0) == 0;
    }
    std::string line;
    for (int m : clique) line += IntText(m, 4);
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
