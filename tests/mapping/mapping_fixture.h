// Test helpers for the mapping tests: numbered working trees from short descriptions, DISTRIBUTION
// blocks from host lists, and documents read from NEXUS text.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "files/nexus_reader.h"
#include "files/tree_file.h"
#include "output/error_info.h"
#include "profile/profile.h"
#include "tests/core/tree_builder.h"

namespace mapping_test {

// `text` ("((1,2),3)") built, resolved as every mapping resolves it, and numbered.
inline void NumberedTree(TTree& tree, std::string_view text) {
  ASSERT_TRUE(tree_test::BuildTree(tree, text)) << text;
  tree.Resolve();
  tree.NumberInternalNodes();
}

// A DISTRIBUTION block whose associate i (1-based) lives in the hosts hosts[i-1].
inline void FillBlock(TProfile& block, const std::vector<std::vector<int>>& hosts) {
  block.Init();
  const int n = static_cast<int>(hosts.size());
  block.LeafCount = static_cast<int16_t>(n);
  block.Labels.DefaultLabels(n);
  block.Selection.Init(n);
  block.SetFlags(pfDistribution, true);
  for (int i = 1; i <= n; ++i) {
    for (int h : hosts[static_cast<std::size_t>(i - 1)]) block.Ranges[static_cast<std::size_t>(i)].Include(h);
  }
}

// A document read from NEXUS text; fails the test when reading fails.
inline void ReadDocument(TTreeFile& document, std::string_view text) {
  ResetErrorInfo();
  ReadNexusText(document, text, "test.nex");
  ASSERT_EQ(ErrorInfo().Code, 0) << ErrorMessage();
}

}  // namespace mapping_test
