// Greatest agreement subtrees against phangorn mast: the same size for every pair of binary trees,
// rooted and unrooted.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <string>
#include <utility>
#include <vector>

#include "compare/agreement.h"
#include "core/leaf_set.h"
#include "core/tree.h"
#include "output/error_info.h"
#include "output/progress.h"
#include "tests/core/tree_builder.h"
#include "tests/peers/peer_process.h"
#include "tests/test_support.h"

namespace {

struct TPair {
  int Leaves;
  std::string First;
  std::string Second;
};

// Pairs on 8 to 60 leaves: unrelated random trees (small agreement sets) and trees that differ by
// one to three exchanged leaves (large ones); with `swapped` each pair the other way round.
std::vector<TPair> Pairs(bool swapped) {
  std::vector<TPair> pairs;
  for (int p = 0; p < 24; ++p) {
    const int n = 8 + (p * 13) % 53;
    const std::string first = tree_test::RandomTreeText(n, 40 + static_cast<uint32_t>(p), 2);
    std::string second;
    if (p % 2 == 0) {
      second = tree_test::RandomTreeText(n, 400 + static_cast<uint32_t>(p), 2);
    } else {
      second = first;
      for (int s = 0; s <= p % 3; ++s) second = peer_test::SwapLeaves(second, 1 + (5 * s + p) % n, 1 + (11 * s + 3 * p) % n);
    }
    pairs.push_back(swapped ? TPair{n, second, first} : TPair{n, first, second});
  }
  return pairs;
}

// One tree file of both trees of every pair (the leaf sets differ between pairs), and the size
// of each pair's agreement subtree, one a line.
constexpr const char* kMastScript = R"R(args <- commandArgs(trailingOnly = TRUE)
suppressPackageStartupMessages(library(phangorn))
trees <- read.tree(args[1])
rooted <- args[2] == "rooted"
# Unrooted, mast roots both trees on an outgroup of its own, which fails on some rooted input
# ("the specified outgroup is not monophyletic"); unrooting them first avoids that.
if (!rooted) trees <- unroot(trees)
for (i in seq(1, length(trees) - 1, by = 2)) {
  cat(length(mast(trees[[i]], trees[[i + 1]], tree = FALSE, rooted = rooted)), "\n")
}
)R";

std::vector<int> PhangornSizes(const std::vector<TPair>& pairs, bool rooted) {
  peer_test::TScratch scratch;
  EXPECT_TRUE(scratch.Ok());
  std::vector<std::string> trees;
  for (const TPair& p : pairs) {
    trees.push_back(p.First);
    trees.push_back(p.Second);
  }
  const std::string input = scratch.Write("pairs.tre", peer_test::NewickFile(trees));
  const std::string script = scratch.Write("mast.R", kMastScript);
  int status = 0;
  const std::string out = peer_test::Run(
      "Rscript '" + script + "' '" + input + "' " + (rooted ? "rooted" : "unrooted") + " 2>&1", status);
  EXPECT_EQ(status, 0) << out;
  std::vector<int> sizes;
  for (const auto& words : peer_test::Words(out)) {
    if (words.size() == 1 && std::isdigit(static_cast<unsigned char>(words[0][0]))) sizes.push_back(std::stoi(words[0]));
  }
  return sizes;
}

class AgreementAgainstPhangorn : public ::testing::Test {
 protected:
  void SetUp() override { ResetGlobals(); }

  static int Ours(const TPair& pair, bool rooted) {
    auto a = tree_test::MakeTree(pair.First, rooted);
    auto b = tree_test::MakeTree(pair.Second, rooted);
    EXPECT_TRUE(a && b);
    if (!a || !b) return -1;
    TLeafSet leaves;
    const int size = rooted ? RootedAgreement(*a, *b, pair.Leaves, leaves) : UnrootedAgreement(*a, *b, pair.Leaves, leaves);
    EXPECT_EQ(leaves.Count(), size);
    return size;
  }
};

TEST_F(AgreementAgainstPhangorn, RootedSizesAreTheSameForEveryPair) {
  if (!peer_test::HasRPackage("phangorn")) GTEST_SKIP() << "R's phangorn is not installed (Debian: r-cran-phangorn)";
  const std::vector<TPair> pairs = Pairs(false);
  const std::vector<int> theirs = PhangornSizes(pairs, true);
  ASSERT_EQ(theirs.size(), pairs.size());
  for (std::size_t p = 0; p < pairs.size(); ++p)
    EXPECT_EQ(Ours(pairs[p], true), theirs[p]) << "pair " << p + 1 << ": " << pairs[p].First << " and " << pairs[p].Second;
}

// phangorn's unrooted mast roots both trees on a leaf of its choice and can miss the largest set:
// on ((2,4),((5,((3,(7,1)),8)),6)) and ((4,6),(((7,2),(1,(3,5))),8)) it finds 4 leaves one way
// round and 5 the other ({1,3,4,6,8} agree). Each of its answers is an agreement set, so ours is
// at least as large as either; larger only now and then.
TEST_F(AgreementAgainstPhangorn, UnrootedSizesAreAtLeastPhangornsBothWaysRound) {
  if (!peer_test::HasRPackage("phangorn")) GTEST_SKIP() << "R's phangorn is not installed (Debian: r-cran-phangorn)";
  const std::vector<TPair> pairs = Pairs(false);
  const std::vector<int> forward = PhangornSizes(pairs, false);
  const std::vector<int> backward = PhangornSizes(Pairs(true), false);
  ASSERT_EQ(forward.size(), pairs.size());
  ASSERT_EQ(backward.size(), pairs.size());
  int same = 0;
  for (std::size_t p = 0; p < pairs.size(); ++p) {
    const int ours = Ours(pairs[p], false);
    const int best = std::max(forward[p], backward[p]);
    EXPECT_GE(ours, best) << "pair " << p + 1 << ": " << pairs[p].First << " and " << pairs[p].Second;
    same += ours == best ? 1 : 0;
  }
  EXPECT_GE(same, static_cast<int>(pairs.size()) * 3 / 4) << "phangorn should mostly find the largest set";
}

}  // namespace
