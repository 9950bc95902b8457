// Test helpers: a profile filled from tree descriptions, and leaf sets as ordered keys.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "core/leaf_set.h"
#include "profile/profile.h"
#include "tests/core/tree_builder.h"

namespace compare_test {

using TBitsKey = std::pair<uint64_t, uint64_t>;

inline TBitsKey KeyOf(const TLeafSet& s) { return {s.Members.W[0], s.Members.W[1]}; }

// A profile over n default-labelled leaves holding the given trees ("((1,2),3)").
inline void Fill(TProfile& profile, int n, const std::vector<std::string>& trees, bool rooted) {
  profile.Init();
  profile.Labels.DefaultLabels(n);
  profile.LeafCount = static_cast<int16_t>(n);
  profile.Selection.Init(n);
  TTree tree;
  for (const std::string& text : trees) {
    ASSERT_TRUE(tree_test::BuildTree(tree, text)) << text;
    ASSERT_TRUE(profile.Trees.Add(tree));
  }
  profile.SetRooting(rooted ? rsRooted : rsUnrooted);
}

}  // namespace compare_test
