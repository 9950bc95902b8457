// Working copies are the inner loop of every command: once a reused working tree has grown its
// node pool, taking further copies must not touch the heap, with or without the leaf selection.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "../core/tree_builder.h"
#include "profile/profile.h"

namespace {
std::atomic<long> allocations{0};
}

void* operator new(std::size_t size) {
  allocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {

TEST(GetTreeAllocation, ReusedWorkingTreeAllocatesNothing) {
  TProfile profile;
  profile.Labels.DefaultLabels(8);
  profile.Selection.Init(8);
  TTree tree;
  for (const char* text : {"((1,2),((3,4),((5,6),(7,8))))", "(((((((1,2),3),4),5),6),7),8)",
                           "((1,(2,3)),((4,5),(6,(7,8))))"}) {
    ASSERT_TRUE(tree_test::BuildTree(tree, text));
    profile.Trees.Add(tree);
  }
  TLeafSet active(LeafRange(8));
  active.Exclude(3);
  profile.SetPresentLeaves(active);
  profile.Selection.Outgroup = TLeafSet({7, 8});
  profile.SetRooting(rsOutgroup);
  profile.SetOrderMethod(omLadderizeLeft);

  TTree work;
  for (int round = 0; round < 2; ++round) {
    const long before = allocations.load();
    for (int i = 1; i <= profile.TreeCount(); ++i) {
      ASSERT_TRUE(profile.GetTree(i, work, true));
      ASSERT_TRUE(profile.GetTree(i, work, false));
    }
    // The first round may grow the pool; the second must not allocate at all.
    if (round == 1) {
      EXPECT_EQ(allocations.load() - before, 0);
    }
  }
}

}  // namespace
