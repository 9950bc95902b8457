/*
 * Runs TTreeMapper and HostCount on small host and associate trees and checks the images, flags
 * and counts they give. A mapping test builds both trees with NumberedTree, lists the hosts of
 * associate i through FillBlock, hands both to SetAssociate and then calls Map; results are read
 * after Map, since they depend on the host tree passed there. Worked examples come first, then
 * pairs of inputs that must agree, then random pairs compared with BruteForce, which counts
 * without the mapper. Numbers start with the leaves and go on from the root down, so with four
 * leaves the root is node 5.
 */
#include "mapping/map_trees.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "profile/profile.h"
#include "tests/core/tree_builder.h"
#include "tests/mapping/mapping_fixture.h"

namespace {

using mapping_test::FillBlock;
using mapping_test::NumberedTree;

// Tells the mapper which hosts exist. A range naming a host outside this set, such as host 9
// beside the tree ((1,2),(3,4)), gives its associate no image.
TLeafSet LeavesOf(const TTree& tree) {
  TLeafSet s;
  for (const TNode* v : Postorder(tree.Root)) {
    if (v->IsLeaf()) s.Include(v->Label);
  }
  return s;
}

struct TMapCase {
  // Becomes part of the test's name, so it must be unique in the table and hold no spaces or
  // punctuation.
  std::string Name;
  std::string Host;
  std::string Associate;
  std::vector<std::vector<int>> Hosts;  // of associates 1, 2, ...
  // True leaves a host without associates out of the counts. With one of four hosts empty the
  // total is 3 leaves and no loss; false gives 4 leaves, one of them added, and one loss.
  bool AbsenceIsMissing;
  // In the order duplications, total leaves, leaves added, losses. In {1, 8, 5, 3} one duplication
  // at the root doubles the four host leaves to 8, and 8 less 3 associates leaves 5 added.
  TReconcileStats Expected;
};

class MapTreesCase : public ::testing::TestWithParam<TMapCase> {};

TEST_P(MapTreesCase, CountsDuplicationsLeavesAndLosses) {
  const TMapCase& c = GetParam();
  TTree host, associate;
  NumberedTree(host, c.Host);
  NumberedTree(associate, c.Associate);
  TProfile block;
  FillBlock(block, c.Hosts);
  TTreeMapper mapper;
  mapper.SetAssociate(associate, block, LeavesOf(host), TMapOptions{c.AbsenceIsMissing, true});
  TReconcileStats stats;
  mapper.Map(host, stats);
  EXPECT_EQ(stats.Duplications, c.Expected.Duplications);
  EXPECT_EQ(stats.TotalLeaves, c.Expected.TotalLeaves);
  EXPECT_EQ(stats.LeavesAdded, c.Expected.LeavesAdded);
  EXPECT_EQ(stats.Losses, c.Expected.Losses);
}

// Host trees by host leaf number; associate i lives in the hosts of entry i.
INSTANTIATE_TEST_SUITE_P(
    WorkedExamples, MapTreesCase,
    ::testing::Values(
        TMapCase{
            "IdenticalTrees", "((1,2),(3,4))", "((1,2),(3,4))", {{1}, {2}, {3}, {4}}, true, {0, 4, 0, 0}},
        // (h1,(h2,h3)); a1 and a2 both in h1: their parent maps to h1 with overlap.
        TMapCase{
            "TwoAssociatesInOneHost", "(1,(2,3))", "((1,2),(3,4))", {{1}, {1}, {2}, {3}}, true, {1, 4, 0, 0}},
        // ((h1,h2),(h3,h4)) and ((a1,a3),(a2,a4)): both halves span the root, a duplication
        // there, and each copy loses one lineage on either side.
        TMapCase{"DuplicationAtTheRoot",
                 "((1,2),(3,4))",
                 "((1,3),(2,4))",
                 {{1}, {2}, {3}, {4}},
                 true,
                 {1, 8, 4, 4}},
        TMapCase{"EmptyHostIsMissing", "((1,2),(3,4))", "(1,(2,3))", {{1}, {3}, {4}}, true, {0, 3, 0, 0}},
        TMapCase{"EmptyHostIsAbsent", "((1,2),(3,4))", "(1,(2,3))", {{1}, {3}, {4}}, false, {0, 4, 1, 1}},
        // a1 in {h1,h2} maps to their parent; (a1,a2) to the root, which a3 duplicates.
        TMapCase{"WidespreadAssociate", "((1,2),(3,4))", "((1,2),3)", {{1, 2}, {3}, {4}}, true, {1, 8, 5, 3}},
        TMapCase{"TooFewUsableHosts", "((1,2),(3,4))", "(1,2)", {{1}, {2}}, true, {0, 2, 2, 0}},
        TMapCase{"FewHostsButAbsenceCounts", "((1,2),(3,4))", "(1,2)", {{1}, {2}}, false, {0, 4, 2, 1}}),
    [](const auto& info) { return info.param.Name; });

TEST(TreeMapper, ImagesAndFlagsOfTheOverlapCase) {
  // Host (h1,(h2,h3)): h1..h3 are nodes 1..3, the root 4, (h2,h3) 5.
  // Associate ((a1,a2),(a3,a4)): root 5, (a1,a2) 6, (a3,a4) 7.
  TTree host, associate;
  NumberedTree(host, "(1,(2,3))");
  NumberedTree(associate, "((1,2),(3,4))");
  TProfile block;
  FillBlock(block, {{1}, {1}, {2}, {3}});
  TTreeMapper mapper;
  mapper.SetAssociate(associate, block, LeavesOf(host), TMapOptions{});
  TReconcileStats stats;
  mapper.Map(host, stats);
  // Entry 0 is padding, since nodes count from 1. Node 6 follows a1 and a2 to h1, node 7 spans h2
  // and h3 and goes to 5, and the root also needs h1 and goes to 4.
  const std::vector<int> images{0, 1, 1, 2, 3, 4, 1, 5};
  for (int v = 1; v <= 7; ++v) EXPECT_EQ(mapper.ImageOf(v), images[static_cast<std::size_t>(v)]) << v;
  // Node 6 has the same image as its children, hence a duplication, and the children share a host,
  // hence the overlap.
  EXPECT_TRUE(mapper.IsDuplication(6));
  EXPECT_TRUE(mapper.HasOverlap(6));
  // The root's children map to 1 and 5, both below its own image 4, so it duplicates nothing.
  EXPECT_FALSE(mapper.IsDuplication(5));
  EXPECT_FALSE(mapper.IsDuplication(7));
  EXPECT_EQ(mapper.HostsWithAssociates(), 3);
  EXPECT_EQ(mapper.UsableHosts(), 3);
}

TEST(TreeMapper, WidespreadAssociateDisjointFromItsSisterIsLeftUnmappedOnRequest) {
  TTree host, associate;
  NumberedTree(host, "((1,2),(3,4))");
  NumberedTree(associate, "((1,2),3)");
  TProfile block;
  FillBlock(block, {{1, 2}, {3}, {4}});
  TTreeMapper mapper;
  TReconcileStats stats;
  mapper.SetAssociate(associate, block, LeavesOf(host), TMapOptions{true, true});
  mapper.Map(host, stats);
  EXPECT_EQ(mapper.ImageOf(1), 6);  // the parent of h1 and h2
  // The options go in with the associate tree, so changing them takes a new SetAssociate before
  // Map. The hosts {1,2} and {3} have none in common, and with the second option false the image
  // becomes 0, meaning none.
  mapper.SetAssociate(associate, block, LeavesOf(host), TMapOptions{true, false});
  mapper.Map(host, stats);
  EXPECT_EQ(mapper.ImageOf(1), 0);
  EXPECT_EQ(mapper.ImageOf(2), 3);
}

TEST(TreeMapper, WidespreadAssociateSharingAHostWithItsSisterIsMapped) {
  TTree host, associate;
  NumberedTree(host, "((1,2),(3,4))");
  NumberedTree(associate, "((1,2),3)");
  TProfile block;
  FillBlock(block, {{1, 2}, {2}, {4}});
  TTreeMapper mapper;
  // Same option as above, but here {1,2} and {2} share host 2, which is enough for associate 1 to
  // keep its image.
  mapper.SetAssociate(associate, block, LeavesOf(host), TMapOptions{true, false});
  TReconcileStats stats;
  mapper.Map(host, stats);
  EXPECT_EQ(mapper.ImageOf(1), 6);
}

TEST(TreeMapper, LeafWithoutHostInTheHostTreeCountsAsIfPruned) {
  // Associate 5 lives only in host 9, which the host tree lacks; (a1,a5) dissolves.
  TTree host, withStray, pruned;
  NumberedTree(host, "((1,2),(3,4))");
  NumberedTree(withStray, "((1,5),(2,(3,4)))");
  NumberedTree(pruned, "(1,(2,(3,4)))");
  TProfile block;
  FillBlock(block, {{1}, {2}, {3}, {3}, {9}});
  TTreeMapper mapper;
  TReconcileStats a, b;
  mapper.SetAssociate(withStray, block, LeavesOf(host), TMapOptions{false, true});
  mapper.Map(host, a);
  EXPECT_TRUE(mapper.IsSkipped(5));
  EXPECT_TRUE(mapper.IsSkipped(7));  // (a1,a5)
  EXPECT_EQ(mapper.ImageOf(5), 0);
  EXPECT_EQ(mapper.CountedLeaves(), 4);
  // The block keeps its five entries; entry 5 has no leaf in this tree and must add nothing.
  mapper.SetAssociate(pruned, block, LeavesOf(host), TMapOptions{false, true});
  mapper.Map(host, b);
  EXPECT_EQ(a.Duplications, b.Duplications);
  EXPECT_EQ(a.TotalLeaves, b.TotalLeaves);
  EXPECT_EQ(a.LeavesAdded, b.LeavesAdded);
  EXPECT_EQ(a.Losses, b.Losses);
  EXPECT_EQ(b.Duplications, 2);  // (a3,a4) in h3, and the root above it
}

TEST(TreeMapper, ChildBehindADissolvedNodeStillRevealsADuplication) {
  // ((a1,a5),a2): a5 has no host, so a1 is the root's child; a1 in {h1,h2} maps where the root
  // maps, which makes the root a duplication as it is in (a1,a2).
  TTree host, associate, pruned;
  NumberedTree(host, "((1,2),(3,4))");
  NumberedTree(associate, "((1,3),2)");
  NumberedTree(pruned, "(1,2)");
  TProfile block;
  // Hosts 1, 2 and 3 fit no cluster below the host root, so associate 1 has the same image as the
  // associate root. Associate 3 has a host outside the tree and drops out, and its parent
  // dissolves.
  FillBlock(block, {{1, 2, 3}, {4}, {9}});
  TTreeMapper mapper;
  TReconcileStats a, b;
  mapper.SetAssociate(associate, block, LeavesOf(host), TMapOptions{false, true});
  mapper.Map(host, a);
  mapper.SetAssociate(pruned, block, LeavesOf(host), TMapOptions{false, true});
  mapper.Map(host, b);
  // Fixes the value on the pruned tree first, so the comparisons cannot pass with both runs
  // finding no duplication.
  EXPECT_EQ(b.Duplications, 1);
  EXPECT_EQ(a.Duplications, b.Duplications);
  EXPECT_EQ(a.Losses, b.Losses);
  EXPECT_EQ(a.TotalLeaves, b.TotalLeaves);
}

TEST(TreeMapper, HostPolytomyCountsAsItsLeftLadderResolution) {
  TTree star, ladder, associate;
  // NumberedTree resolves the polytomy before the mapper sees it, so this depends on the order in
  // which Resolve joins the children. Joining 1 and 3 first would give 3 losses where the ladder
  // gives 4.
  NumberedTree(star, "((1,2,3),4)");
  NumberedTree(ladder, "(((1,2),3),4)");
  NumberedTree(associate, "((1,3),(2,4))");
  TProfile block;
  FillBlock(block, {{1}, {2}, {3}, {4}});
  TTreeMapper mapper;
  mapper.SetAssociate(associate, block, LeavesOf(star), TMapOptions{});
  TReconcileStats a, b;
  mapper.Map(star, a);
  mapper.Map(ladder, b);
  EXPECT_EQ(a.Duplications, b.Duplications);
  EXPECT_EQ(a.Losses, b.Losses);
  EXPECT_EQ(a.TotalLeaves, b.TotalLeaves);
}

TEST(TreeMapper, OneMapperServesManyHostTrees) {
  TTree associate, first, second;
  NumberedTree(associate, "((1,2),(3,4))");
  NumberedTree(first, "((1,2),(3,4))");
  NumberedTree(second, "((1,3),(2,4))");
  TProfile block;
  FillBlock(block, {{1}, {2}, {3}, {4}});
  TTreeMapper mapper;
  mapper.SetAssociate(associate, block, LeavesOf(first), TMapOptions{});
  TReconcileStats stats;
  // Both host trees hold leaves 1 to 4, so one SetAssociate serves for both. This one pairs the
  // hosts crosswise, and both halves of the associate tree reach its root.
  mapper.Map(second, stats);
  EXPECT_GT(stats.Duplications, 0);
  // Reusing stats shows that Map replaces the earlier counts and does not add to them.
  mapper.Map(first, stats);
  EXPECT_EQ(stats.Duplications, 0);
  EXPECT_EQ(stats.Losses, 0);
  EXPECT_EQ(stats.LeavesAdded, 0);
}

TEST(TreeMapper, MisnumberedOrEmptyAssociateTreeMapsNothing) {
  TTree host, associate;
  NumberedTree(host, "((1,2),(3,4))");
  ASSERT_TRUE(tree_test::BuildTree(associate, "((1,2),(3,4))"));  // internal nodes unnumbered
  TProfile block;
  FillBlock(block, {{1}, {2}, {3}, {4}});
  TTreeMapper mapper;
  mapper.SetAssociate(associate, block, LeavesOf(host), TMapOptions{});
  TReconcileStats stats;
  mapper.Map(host, stats);
  EXPECT_EQ(stats.Duplications, 0);
  EXPECT_EQ(mapper.CountedLeaves(), 0);
  // Follows a mapping with another tree on purpose: nothing of the earlier associate tree may show
  // in the results.
  TTree empty;
  mapper.SetAssociate(empty, block, LeavesOf(host), TMapOptions{});
  mapper.Map(host, stats);
  EXPECT_EQ(mapper.CountedLeaves(), 0);
  EXPECT_EQ(stats.Losses, 0);
}

TEST(HostCount, CountsActiveHostsInTheRangesOfActiveAssociates) {
  TProfile block, hosts;
  FillBlock(block, {{1, 2}, {2}, {5}});
  hosts.LeafCount = 6;
  hosts.Selection.Init(6);
  // The ranges {1,2}, {2} and {5} unite to {1,2,5}, with host 2 counted once. Without associate 3
  // host 5 goes, and without host 2 just host 1 is left.
  EXPECT_EQ(HostCount(block, hosts), 3);
  block.SetPresentLeaves(TLeafSet{1, 2});
  EXPECT_EQ(HostCount(block, hosts), 2);
  hosts.SetPresentLeaves(TLeafSet{1, 3, 4, 5, 6});
  EXPECT_EQ(HostCount(block, hosts), 1);
}

// --- an independent count: the classical mapping of every node to the smallest host cluster
// holding its hosts, with losses from the depths of the images ---

struct TBrute {
  int Duplications = 0, TotalLeaves = 0, Losses = 0;
};

// Two passes over the associate tree: the first finds images, duplications and total leaves, the
// second sums the losses, which need the parent's image and flag. Both trees must be binary and
// the block's hosts must be leaves of the host tree, or image() returns null and the depths mean
// nothing.
TBrute BruteForce(const TTree& host, const TTree& associate, const TProfile& block) {
  std::vector<const TNode*> hostNodes;
  std::map<const TNode*, int> depth;
  for (const TNode* v : Preorder(host.Root)) {
    hostNodes.push_back(v);
    // Preorder reaches a parent before its children, so the parent's depth is already known.
    depth[v] = v->Anc == nullptr ? 0 : depth[v->Anc] + 1;
  }
  auto clusterOf = [](const TNode* v) {
    TLeafSet s;
    for (const TNode* u : Postorder(v)) {
      if (u->IsLeaf()) s.Include(u->Label);
    }
    return s;
  };
  auto image = [&](const TLeafSet& s) {
    const TNode* best = nullptr;
    for (const TNode* v : hostNodes) {
      const TLeafSet c = clusterOf(v);
      // Keeps the smallest cluster that holds the set: for {1,2} in ((1,2),(3,4)) the root with 4
      // leaves is met first and gives way to the pair with 2.
      if (ContainsSet(c, s) && (best == nullptr || clusterOf(best).Count() > c.Count())) best = v;
    }
    return best;
  };
  std::map<const TNode*, TLeafSet> hosts;
  std::map<const TNode*, const TNode*> m;
  std::map<const TNode*, bool> dup;
  TBrute r;
  r.TotalLeaves = clusterOf(host.Root).Count();
  for (const TNode* v : Postorder(associate.Root)) {
    if (v->IsLeaf()) {
      hosts[v] = block.Ranges[v->Label];
    } else {
      for (const TNode* c : Children(v)) AddTo(hosts[c], hosts[v]);
    }
    m[v] = image(hosts[v]);
    if (v->IsInternal()) {
      // Postorder has already set the children's images. Two children are compared, hence the need
      // for binary trees.
      dup[v] = m[v->Child] == m[v] || m[v->Child->Sib] == m[v];
      if (dup[v]) {
        ++r.Duplications;
        // A duplication adds another copy of the host subtree at its image.
        r.TotalLeaves += clusterOf(m[v]).Count();
      }
    }
  }
  for (const TNode* v : Postorder(associate.Root)) {
    if (v->Anc == nullptr) {
      // Lineages lost above the root's image count only when the root is no duplication.
      if (v->IsLeaf() || !dup[v]) r.Losses += depth[m[v]];
    } else {
      // Counts the host nodes strictly between the two images, and the parent's image as well when
      // the parent is a duplication. From depth 0 to depth 2 that is 2 - 0 - 1 = 1 loss, or 2
      // below a duplication.
      r.Losses += depth[m[v]] - depth[m[v->Anc]] - 1 + (dup[v->Anc] ? 1 : 0);
    }
  }
  return r;
}

TEST(TreeMapper, AgreesWithTheClassicalMappingOnRandomTreePairs) {
  for (uint32_t seed = 1; seed <= 300; ++seed) {
    // Gives 3 to 20 hosts; the next line gives 2 to 41 associates, so some hosts stay empty and
    // others are crowded.
    const int hostCount = 3 + static_cast<int>(seed % 18);
    const int associateCount = 2 + static_cast<int>((seed * 7) % 40);
    TTree host, associate;
    NumberedTree(host, tree_test::RandomTreeText(hostCount, seed, 2));
    NumberedTree(associate, tree_test::RandomTreeText(associateCount, seed + 1000, 2));
    std::vector<std::vector<int>> hosts;
    uint32_t state = seed;
    for (int i = 0; i < associateCount; ++i) {
      // Unsigned arithmetic wraps, so a seed gives the same hosts on every run. The shift below
      // drops the low bits, which repeat soonest in this kind of generator.
      state = state * 1103515245u + 12345u;
      hosts.push_back({1 + static_cast<int>((state >> 8) % static_cast<uint32_t>(hostCount))});
    }
    TProfile block;
    FillBlock(block, hosts);
    const TBrute expected = BruteForce(host, associate, block);
    TTreeMapper mapper;
    TReconcileStats stats;
    // Absence as primitive: every host leaf counts, as in the classical counts.
    mapper.SetAssociate(associate, block, LeavesOf(host), TMapOptions{false, true});
    mapper.Map(host, stats);
    ASSERT_EQ(stats.Duplications, expected.Duplications) << seed;
    ASSERT_EQ(stats.TotalLeaves, expected.TotalLeaves) << seed;
    ASSERT_EQ(stats.LeavesAdded, expected.TotalLeaves - associateCount) << seed;
    ASSERT_EQ(stats.Losses, expected.Losses) << seed;
    // Leaving out empty hosts keeps the order of the images, so the duplications stay the same,
    // while the losses on the way to those hosts may vanish.
    if (mapper.HostsWithAssociates() >= 3) {
      mapper.SetAssociate(associate, block, LeavesOf(host), TMapOptions{true, true});
      mapper.Map(host, stats);
      ASSERT_EQ(stats.Duplications, expected.Duplications) << seed;
      ASSERT_LE(stats.Losses, expected.Losses) << seed;
    }
  }
}

}  // namespace
