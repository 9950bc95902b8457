// Majority-rule consensus against PHYLIP consense and ape: the same clusters, each held by the
// same number of trees.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "compare/consensus.h"
#include "core/cluster_table.h"
#include "core/tree.h"
#include "output/error_info.h"
#include "output/progress.h"
#include "output/text_sink.h"
#include "profile/profile.h"
#include "tests/compare/profile_fixture.h"
#include "tests/core/tree_builder.h"
#include "tests/peers/peer_process.h"
#include "tests/test_support.h"

namespace {

using TCluster = std::vector<int>;  // leaf numbers, increasing
using TCounts = std::map<TCluster, int>;

TCluster Members(const TLeafSet& set, int n) {
  TCluster leaves;
  for (int k = 1; k <= n; ++k) {
    if (set.Contains(k)) leaves.push_back(k);
  }
  return leaves;
}

struct TSample {
  const char* Name;
  int Leaves;
  uint32_t Seed;
  // How many copies of the base tree and of each of its variants; then random trees.
  std::vector<int> Copies;
  int RandomTrees;
};

// A sample like a posterior one: copies of a base tree, of variants that each exchange two of its
// leaves (so they keep most of its clusters), and random trees with polytomies, so that clusters
// occur at many frequencies.
std::vector<std::string> Sample(const TSample& s) {
  const std::string base = tree_test::RandomTreeText(s.Leaves, s.Seed, 2);
  std::vector<std::string> trees;
  for (std::size_t v = 0; v < s.Copies.size(); ++v) {
    const int a = static_cast<int>(1 + (3 * v) % static_cast<std::size_t>(s.Leaves));
    const int b = static_cast<int>(1 + (7 * v + s.Seed) % static_cast<std::size_t>(s.Leaves));
    const std::string variant = v == 0 ? base : peer_test::SwapLeaves(base, a, b);
    for (int c = 0; c < s.Copies[v]; ++c) trees.push_back(variant);
  }
  for (int r = 0; r < s.RandomTrees; ++r)
    trees.push_back(tree_test::RandomTreeText(s.Leaves, s.Seed + 100 + static_cast<uint32_t>(r), 4));
  return trees;
}

// Every internal node below the root of a Newick tree with labels tk: its leaves and the number
// after its ':' (PHYLIP consense writes there how many trees hold the cluster).
class TNewickClusters {
 public:
  explicit TNewickClusters(std::string_view text) : text_(text) {}

  bool Parse(TCounts& clusters) {
    TCluster root;
    if (!Subtree(clusters, root, true)) return false;
    return pos_ < text_.size() && text_[pos_] == ';';
  }

 private:
  bool Subtree(TCounts& clusters, TCluster& leaves, bool isRoot) {
    if (pos_ < text_.size() && text_[pos_] == '(') {
      ++pos_;
      while (true) {
        TCluster child;
        if (!Subtree(clusters, child, false)) return false;
        leaves.insert(leaves.end(), child.begin(), child.end());
        if (pos_ >= text_.size()) return false;
        if (text_[pos_] == ',') {
          ++pos_;
          continue;
        }
        if (text_[pos_++] != ')') return false;
        break;
      }
      std::sort(leaves.begin(), leaves.end());
      const double length = Length();
      if (!isRoot) clusters[leaves] = static_cast<int>(length + 0.5);
      return true;
    }
    const std::size_t start = pos_;
    while (pos_ < text_.size() && std::string_view(",():;").find(text_[pos_]) == std::string_view::npos) ++pos_;
    const int leaf = peer_test::LeafOfLabel(text_.substr(start, pos_ - start));
    if (leaf == 0) return false;
    leaves.push_back(leaf);
    Length();
    return true;
  }

  double Length() {
    if (pos_ >= text_.size() || text_[pos_] != ':') return 0;
    ++pos_;
    const std::size_t start = pos_;
    while (pos_ < text_.size() && std::string_view(",();").find(text_[pos_]) == std::string_view::npos) ++pos_;
    return std::stod(std::string(text_.substr(start, pos_ - start)));
  }

  std::string_view text_;
  std::size_t pos_ = 0;
};

// consense in a folder of its own (it reads ./intree and writes ./outtree): C C selects plain
// majority rule, R rooted trees, 2 and 3 turn off the progress and the drawing.
TCounts PhylipMajority(const peer_test::TScratch& scratch, const std::string& trees) {
  scratch.Write("intree", trees);
  int status = 0;
  peer_test::Run("cd '" + scratch.Folder() + "' && printf 'C\\nC\\nR\\n2\\n3\\nY\\n' | phylip consense >log 2>&1",
                 status);
  EXPECT_EQ(status, 0) << "phylip consense failed";
  int read = 0;
  const std::string outtree = peer_test::Run("cat '" + scratch.File("outtree") + "'", read);
  // Long trees are written over several lines.
  std::string text;
  for (char c : outtree) {
    if (!std::isspace(static_cast<unsigned char>(c))) text += c;
  }
  TCounts clusters;
  EXPECT_TRUE(TNewickClusters(text).Parse(clusters)) << outtree;
  return clusters;
}

// ape's majority-rule tree, each clade below the root with the number of trees holding it.
constexpr const char* kApeScript = R"R(suppressPackageStartupMessages(library(ape))
trees <- read.tree(commandArgs(trailingOnly = TRUE)[1])
cons <- consensus(trees, p = 0.5, rooted = TRUE)
freq <- prop.clades(cons, trees, rooted = TRUE)
n <- Ntip(cons)
for (k in seq_len(cons$Nnode)[-1]) {
  cat(freq[k], sort(extract.clade(cons, n + k)$tip.label), "\n")
}
)R";

TCounts ApeMajority(const peer_test::TScratch& scratch, const std::string& trees) {
  const std::string input = scratch.Write("trees.tre", trees);
  const std::string script = scratch.Write("majority.R", kApeScript);
  int status = 0;
  const std::string out = peer_test::Run("Rscript '" + script + "' '" + input + "' 2>&1", status);
  EXPECT_EQ(status, 0) << out;
  TCounts clusters;
  for (const auto& words : peer_test::Words(out)) {
    TCluster leaves;
    for (std::size_t w = 1; w < words.size(); ++w) leaves.push_back(peer_test::LeafOfLabel(words[w]));
    std::sort(leaves.begin(), leaves.end());
    clusters[leaves] = std::stoi(words[0]);
  }
  return clusters;
}

class MajorityRuleAgainstPeers : public ::testing::TestWithParam<TSample> {
 protected:
  void SetUp() override {
    ResetGlobals();
    trees_ = Sample(GetParam());
    compare_test::Fill(profile_, GetParam().Leaves, trees_, true);
  }

  // Our majority-rule clusters with their frequencies in the profile's cluster table; every
  // node's shown percentage is checked against that frequency.
  TCounts Ours() {
    TMajorityRule rule(profile_);
    TStringSink sink;
    EXPECT_TRUE(rule.Compute(sink));
    EXPECT_NE(profile_.ClusterTable, nullptr);
    TCounts table;
    const int n = GetParam().Leaves;
    for (int i = 0; i < profile_.ClusterTable->SlotCount(); ++i) {
      if (!profile_.ClusterTable->SlotIsEmpty(i))
        table[Members(profile_.ClusterTable->ClusterOf(i), n)] = profile_.ClusterTable->FrequencyOf(i);
    }
    TCounts majority;
    for (const TNode* v : Preorder(static_cast<const TNode*>(rule.Tree->Root))) {
      if (!v->IsInternal() || v == rule.Tree->Root) continue;
      const TCluster leaves = Members(v->Cluster, n);
      majority[leaves] = table[leaves];
      EXPECT_EQ(v->Symbol, table[leaves] * 100 / static_cast<int>(trees_.size()));
    }
    return majority;
  }

  std::vector<std::string> trees_;
  TProfile profile_;
};

TEST_P(MajorityRuleAgainstPeers, SameClustersAndFrequenciesAsPhylipConsense) {
  if (!peer_test::HasProgram("phylip")) GTEST_SKIP() << "PHYLIP is not installed (Debian: phylip)";
  peer_test::TScratch scratch;
  ASSERT_TRUE(scratch.Ok());
  const TCounts theirs = PhylipMajority(scratch, peer_test::NewickFile(trees_));
  const TCounts ours = Ours();
  EXPECT_GT(ours.size(), 2u) << "the sample should have several majority clusters";
  EXPECT_EQ(ours, theirs);
}

TEST_P(MajorityRuleAgainstPeers, SameClustersAndFrequenciesAsApe) {
  if (!peer_test::HasRPackage("ape")) GTEST_SKIP() << "R's ape is not installed (Debian: r-cran-ape)";
  peer_test::TScratch scratch;
  ASSERT_TRUE(scratch.Ok());
  const TCounts theirs = ApeMajority(scratch, peer_test::NewickFile(trees_));
  EXPECT_EQ(Ours(), theirs);
}

INSTANTIATE_TEST_SUITE_P(
    Samples, MajorityRuleAgainstPeers,
    ::testing::Values(TSample{"FourteenLeaves", 14, 7, {15, 8, 7, 6}, 5},
                      TSample{"FortyLeaves", 40, 11, {20, 12, 9, 9, 5}, 6},
                      TSample{"HundredLeaves", 100, 23, {9, 5, 4}, 3},
                      // the clusters the exchange changes are in exactly half of the trees: left out
                      TSample{"ExactlyHalf", 10, 5, {6, 6}, 0}),
    [](const ::testing::TestParamInfo<TSample>& info) { return std::string(info.param.Name); });

}  // namespace
