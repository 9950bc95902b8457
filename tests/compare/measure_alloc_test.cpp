// A table computes one pair after another on each thread: once a thread's counter and agreement
// scratch have done one pair, further pairs must not touch the heap.
#include <gtest/gtest.h>

#include <array>

#include "compare/agreement.h"
#include "compare/triplets.h"
#include "core/tree.h"
#include "tests/core/tree_builder.h"
#include "tests/heap_count.h"

namespace {

using tree_test::BuildTree;
using tree_test::RandomTreeText;

TEST(MeasureAllocation, PairsAfterTheFirstAllocateNothing) {
  // Binary trees take the sums over pairs of nodes, trees with polytomies the sort and the tally.
  for (int degree : {2, 4}) {
    constexpr int kTrees = 5;
    std::array<TTree, kTrees> trees;
    std::array<TSubsetTree, kTrees> forms;
    for (int k = 0; k < kTrees; ++k) {
      const auto at = static_cast<std::size_t>(k);
      ASSERT_TRUE(BuildTree(trees[at], RandomTreeText(40, 70 + static_cast<uint32_t>(k), degree)));
      ASSERT_TRUE(forms[at].Load(trees[at]));
    }
    TSubsetCounter counter;
    TAgreementWork agreement;
    for (int round = 0; round < 2; ++round) {
      const long before = HeapAllocations().load();
      for (std::size_t i = 0; i < kTrees; ++i) {
        for (std::size_t j = 0; j < kTrees; ++j) {
          TTripletCounts counts;
          ASSERT_TRUE(counter.Triplets(forms[i], forms[j], counts));
          ASSERT_TRUE(counter.Quartets(forms[i], forms[j], counts));
          if (degree != 2) continue;
          TLeafSet leaves;
          EXPECT_GT(agreement.Rooted(trees[i], trees[j], 40, leaves), 0);
          EXPECT_GT(agreement.UnrootedSize(trees[i], trees[j], 40), 0);
        }
      }
      // The first round may size the scratch; the second must not allocate at all.
      if (round == 1) {
        EXPECT_EQ(HeapAllocations().load() - before, 0) << "degree " << degree;
      }
    }
  }
}

}  // namespace
