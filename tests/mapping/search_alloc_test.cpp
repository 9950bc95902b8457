// A search evaluates one full mapping per rearrangement, so a rearrangement must not touch the heap:
// only storing a tree (and checking whether it is already stored) may allocate.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "mapping/host_search.h"
#include "output/text_sink.h"
#include "profile/profile.h"
#include "tests/core/tree_builder.h"
#include "tests/heap_count.h"
#include "tests/mapping/mapping_fixture.h"

namespace {

// The block evaluator, noting the heap's count and the value at each evaluation, the regrafts of
// SPR valued as the block evaluator values them.
class TCountingEvaluator : public THostTreeEvaluator {
 public:
  explicit TCountingEvaluator(THostTreeEvaluator& inner) : inner_(inner) {}
  void SetHostLeaves(const TLeafSet& hostLeaves) override {
    inner_.SetHostLeaves(hostLeaves);
    first_of_last_leaf_ = Values.size();
  }
  int Evaluate(const TTree& work) override {
    Allocations.push_back(HeapAllocations().load());
    Values.push_back(inner_.Evaluate(work));
    return Values.back();
  }
  void PrepareRegrafts(const TTree& rest, const TNode& subtree, const TNode& joint) override {
    inner_.PrepareRegrafts(rest, subtree, joint);
  }
  int EvaluateRegraft(const TTree& work, const TNode& target) override {
    Allocations.push_back(HeapAllocations().load());
    Values.push_back(inner_.EvaluateRegraft(work, target));
    return Values.back();
  }
  // Evaluations from the one of the last leaf's addition on: the search's best value at any of
  // them is the least value since then.
  std::size_t FirstOfLastLeaf() const { return first_of_last_leaf_; }
  std::vector<long> Allocations;
  std::vector<int> Values;

 private:
  THostTreeEvaluator& inner_;
  std::size_t first_of_last_leaf_ = 0;
};

TEST(SearchAllocation, RearrangementsThatStoreNothingAllocateNothing) {
  // 12 hosts and 24 associates, one in two hosts.
  std::vector<std::vector<int>> hosts;
  for (int a = 0; a < 24; ++a) hosts.push_back({1 + (a * 5) % 12});
  hosts[3].push_back(7);
  TProfile block;
  mapping_test::FillBlock(block, hosts);
  TTree tree;
  ASSERT_TRUE(tree_test::BuildTree(tree, tree_test::RandomTreeText(24, 7, 2)));
  ASSERT_TRUE(block.Trees.Add(tree));

  for (int criterion : {crLeavesAdded, crLosses}) {
    for (int swapping : {swNni, swSpr}) {
      SCOPED_TRACE("criterion " + std::to_string(criterion) + " swapping " + std::to_string(swapping));
      TBlockEvaluator blockEvaluator;
      std::vector<bool> resolved;
      ASSERT_TRUE(blockEvaluator.Prepare({&block}, false, criterion, TMapOptions{}, resolved));
      TCountingEvaluator evaluator(blockEvaluator);
      evaluator.Allocations.reserve(1 << 20);
      evaluator.Values.reserve(1 << 20);
      TStringSink report;
      THostTreeSearch search(12, swapping, evaluator, report);
      ASSERT_TRUE(search.Run([] { return true; }));
      ASSERT_LT(evaluator.Values.size(), std::size_t{1} << 20);
      // After an evaluation worse than the best so far nothing is stored, so the heap must not be
      // touched until the next evaluation.
      // The last leaf is tried on the 21 branches of the tree of 11 leaves; swapping follows.
      const std::size_t swappingFrom = evaluator.FirstOfLastLeaf() + 21;
      int checked = 0;
      int best = 32767;
      for (std::size_t k = evaluator.FirstOfLastLeaf(); k + 1 < evaluator.Values.size(); ++k) {
        best = std::min(best, evaluator.Values[k]);
        if (k < swappingFrom || evaluator.Values[k] <= best) continue;
        EXPECT_EQ(evaluator.Allocations[k + 1], evaluator.Allocations[k]) << "evaluation " << k;
        ++checked;
      }
      EXPECT_GT(checked, static_cast<int>(evaluator.Values.size() - swappingFrom) / 2);
    }
  }
}

}  // namespace
