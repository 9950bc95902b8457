// The compatibility matrix over the clusters of a profile's cluster table, for the semi-strict
// and Nelson consensus, and the search for the best cliques of mutually compatible clusters.
//
// Clusters are numbered 1, 2, ... in the slot order of the cluster table, the order in which the
// consensus walk meets them, so a cluster number names the same cluster in both. Two clusters are
// compatible when they are disjoint or nested (equal counts as nested).
#pragma once

#include <array>
#include <bitset>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <string_view>
#include <vector>

class TClusterTable;
class TTextSink;

inline constexpr int kMaxMatrixClusters = 240;

// A set of cluster numbers 1..240 (bit 0 unused).
using TClusterSet = std::bitset<kMaxMatrixClusters + 1>;

// "[ 1 3..5 7 8 ]" and a line end, after the title.
void PrintClusterSet(TTextSink& sink, std::string_view title, const TClusterSet& set);

class TCompatibilityMatrix {
 public:
  enum : int16_t { msNormal = 0, msNoTempFile = 1, msWriteFailed = 2, msTooManyClusters = 3 };
  static constexpr int kRowBytes = 30;
  static constexpr int kConflictRow = kMaxMatrixClusters + 1;

  TCompatibilityMatrix() { Init(); }

  // Rows 1..240 and the conflict row 241, each of 240 column bits.
  std::array<std::array<uint8_t, kRowBytes>, kConflictRow> Bits{};
  std::array<int16_t, kMaxMatrixClusters> Weight{};  // by cluster number − 1
  uint8_t ClusterCount = 0;
  int16_t Status = msNormal;

  // No cluster, every diagonal bit set, every weight 1.
  void Init();
  // Enters every cluster of `table` with its frequency as weight. More than 240 clusters leave the
  // matrix as Init made it, with Status 3.
  void Build(const TClusterTable& table);

  // For cluster numbers 1..240; false outside.
  bool Compatible(int i, int j) const;
  // Cluster j is incompatible with at least one other cluster.
  bool Conflicts(int j) const;
  // The sum of (Weight − 1) over the members: each cluster counts the trees holding it but one.
  int Score(const std::vector<int>& clique) const;

  // The "Compatibility matrix" report; with Status 3 one line saying why there is none.
  void Report(TTextSink& sink) const;

  // Calls found(clique) for every maximal clique of the compatibility graph on clusters
  // 1..ClusterCount whose score is at least minScore, members in the order the search added them,
  // by Bron and Kerbosch's version 2 (fixed point: the element with the fewest non-neighbours among
  // the candidates, the first on ties): the cliques of the full search, in its order, less those
  // below minScore. Stops when found answers false.
  void EnumerateCliques(int minScore, const std::function<bool(const std::vector<int>&)>& found) const;
  // The highest score of a maximal clique; 0 when there is none or every one scores lower.
  int BestScore() const;

  // Writes the cliques of the highest score (at least 0) to a private temporary file, one line
  // each, members right-aligned in 4 characters. True with the file open for reading from its
  // start (CliqueFile); false with Status 1 (no temp file) or 2 (a write failed) and no file.
  [[nodiscard]] bool FindCliques();
  std::FILE* CliqueFile() const { return clique_file_.get(); }
  // Closes (and so deletes) the temp file.
  void CloseCliques() { clique_file_.reset(); }

 private:
  struct TFileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
  };
  void SetBit(int row, int column);
  bool Bit(int row, int column) const;
  std::unique_ptr<std::FILE, TFileCloser> clique_file_;
};
