// The partition metric against phangorn RF.dist, ape and PHYLIP treedist: the same
// Robinson-Foulds distance for every pair of trees, rooted and unrooted.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "compare/partition.h"
#include "core/tree.h"
#include "output/text_sink.h"
#include "tests/core/tree_builder.h"
#include "tests/peers/peer_process.h"

namespace {

using TPairs = std::map<std::pair<int, int>, int>;  // (i, j), i < j, trees numbered from 1

struct TSample {
  const char* Name;
  int Leaves;
  int Trees;
  int MaxDegree;  // 2: binary trees only
  uint32_t Seed;
};

// A random tree whose root has two children, polytomies only below: ape and phangorn take a tree
// whose root has more children for an unrooted one, and unroot the other tree too.
std::string RandomTree(const TSample& s, uint32_t seed) {
  if (s.MaxDegree == 2) return tree_test::RandomTreeText(s.Leaves, seed, 2);
  return JoinText("(", tree_test::RandomTreeText(s.Leaves - 1, seed, s.MaxDegree), ",",
                  std::to_string(s.Leaves), ")");
}

// Random trees, every fifth one a copy of an earlier tree and every seventh one an earlier tree
// with two leaves exchanged, so that distances 0 and small ones occur.
std::vector<std::string> Sample(const TSample& s) {
  std::vector<std::string> trees;
  for (int i = 0; i < s.Trees; ++i) {
    if (i % 5 == 4) {
      trees.push_back(trees[static_cast<std::size_t>(i / 2)]);
    } else if (i % 7 == 6) {
      trees.push_back(peer_test::SwapLeaves(trees[static_cast<std::size_t>(i - 3)], 1 + i % s.Leaves, s.Leaves));
    } else {
      trees.push_back(RandomTree(s, s.Seed + static_cast<uint32_t>(i)));
    }
  }
  return trees;
}

TPairs Ours(const std::vector<std::string>& trees, bool rooted) {
  TPairs d;
  const int count = static_cast<int>(trees.size());
  for (int i = 1; i <= count; ++i) {
    for (int j = i + 1; j <= count; ++j) {
      // Unrooted trees are rerooted in place, so every pair gets fresh trees.
      auto a = tree_test::MakeTree(trees[static_cast<std::size_t>(i - 1)], rooted);
      auto b = tree_test::MakeTree(trees[static_cast<std::size_t>(j - 1)], rooted);
      EXPECT_TRUE(a && b);
      if (!a || !b) return d;
      d[{i, j}] = PartitionDistance(*a, *b);
    }
  }
  return d;
}

// Lines "i j d" over a peer's whole output; pairs with i >= j are left out.
TPairs ReadPairs(const std::string& text) {
  TPairs d;
  for (const auto& words : peer_test::Words(text)) {
    if (words.size() != 3) continue;
    const int i = std::stoi(words[0]);
    const int j = std::stoi(words[1]);
    if (i < j) d[{i, j}] = std::stoi(words[2]);
  }
  return d;
}

constexpr const char* kRScript = R"R(args <- commandArgs(trailingOnly = TRUE)
suppressPackageStartupMessages(library(ape))
trees <- read.tree(args[1])
m <- if (args[2] == "phangorn") {
  suppressPackageStartupMessages(library(phangorn))
  as.matrix(RF.dist(trees, rooted = args[3] == "rooted"))
} else {
  as.matrix(dist.topo(unroot(trees)))
}
for (i in seq_len(nrow(m) - 1)) for (j in (i + 1):ncol(m)) cat(i, j, m[i, j], "\n")
)R";

TPairs RunR(const std::vector<std::string>& trees, const std::string& method, bool rooted) {
  peer_test::TScratch scratch;
  EXPECT_TRUE(scratch.Ok());
  const std::string input = scratch.Write("trees.tre", peer_test::NewickFile(trees));
  const std::string script = scratch.Write("rf.R", kRScript);
  int status = 0;
  const std::string out = peer_test::Run("Rscript '" + script + "' '" + input + "' " + method + " " +
                                             (rooted ? "rooted" : "unrooted") + " 2>&1",
                                         status);
  EXPECT_EQ(status, 0) << out;
  return ReadPairs(out);
}

// treedist menu: D symmetric difference, 2 P S all pairs as a sparse list, R rooted, 1 no
// progress.
TPairs RunTreedist(const std::vector<std::string>& trees) {
  peer_test::TScratch scratch;
  EXPECT_TRUE(scratch.Ok());
  scratch.Write("intree", peer_test::NewickFile(trees));
  int status = 0;
  peer_test::Run("cd '" + scratch.Folder() + "' && printf 'D\\n2\\nP\\nS\\nR\\n1\\nY\\n' | phylip treedist >log 2>&1",
                 status);
  EXPECT_EQ(status, 0) << "phylip treedist failed";
  return ReadPairs(peer_test::Run("cat '" + scratch.File("outfile") + "'", status));
}

class PartitionMetricAgainstPeers : public ::testing::TestWithParam<TSample> {
 protected:
  std::vector<std::string> trees_ = Sample(GetParam());
  std::size_t pairs_ = trees_.size() * (trees_.size() - 1) / 2;
};

TEST_P(PartitionMetricAgainstPeers, RootedDistancesMatchPhangorn) {
  if (!peer_test::HasRPackage("phangorn")) GTEST_SKIP() << "R's phangorn is not installed (Debian: r-cran-phangorn)";
  const TPairs theirs = RunR(trees_, "phangorn", true);
  ASSERT_EQ(theirs.size(), pairs_);
  EXPECT_EQ(Ours(trees_, true), theirs);
}

TEST_P(PartitionMetricAgainstPeers, UnrootedDistancesMatchPhangorn) {
  if (!peer_test::HasRPackage("phangorn")) GTEST_SKIP() << "R's phangorn is not installed (Debian: r-cran-phangorn)";
  const TPairs theirs = RunR(trees_, "phangorn", false);
  ASSERT_EQ(theirs.size(), pairs_);
  EXPECT_EQ(Ours(trees_, false), theirs);
}

TEST_P(PartitionMetricAgainstPeers, UnrootedDistancesMatchApeDistTopo) {
  if (!peer_test::HasRPackage("ape")) GTEST_SKIP() << "R's ape is not installed (Debian: r-cran-ape)";
  const TPairs theirs = RunR(trees_, "ape", false);
  ASSERT_EQ(theirs.size(), pairs_);
  EXPECT_EQ(Ours(trees_, false), theirs);
}

TEST_P(PartitionMetricAgainstPeers, RootedDistancesMatchPhylipTreedist) {
  if (!peer_test::HasProgram("phylip")) GTEST_SKIP() << "PHYLIP is not installed (Debian: phylip)";
  const TPairs theirs = RunTreedist(trees_);
  ASSERT_EQ(theirs.size(), pairs_);
  EXPECT_EQ(Ours(trees_, true), theirs);
}

INSTANTIATE_TEST_SUITE_P(Samples, PartitionMetricAgainstPeers,
                         ::testing::Values(TSample{"BinaryOnTwentyLeaves", 20, 30, 2, 3},
                                           TSample{"PolytomiesOnTwelveLeaves", 12, 25, 4, 5},
                                           TSample{"BinaryOnHundredLeaves", 100, 20, 2, 9}),
                         [](const ::testing::TestParamInfo<TSample>& info) { return std::string(info.param.Name); });

}  // namespace
