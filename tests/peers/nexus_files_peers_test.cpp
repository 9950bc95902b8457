// What the program writes, read by DendroPy and ape: every saved and exported NEXUS file gives
// them the same trees, and DendroPy the same rootedness (ape's read.nexus takes rootedness from
// the degree of the root, not from the file).
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "files/nexus_reader.h"
#include "files/nexus_writer.h"
#include "files/tree_file.h"
#include "output/error_info.h"
#include "profile/profile.h"
#include "tests/peers/peer_process.h"
#include "tests/test_support.h"

namespace {

using TSplits = std::set<std::string>;

// Labels that must be quoted (a blank, a dash, a digit first), so that quoting is read back too;
// no quote inside one: ape's read.nexus cannot read a doubled quote.
const std::vector<std::string> kLabels = {"Homo sapiens", "Pan", "Gorilla-1", "2nd", "Pongo", "Hylobates"};

// A label as compared: ape's read.nexus takes the blanks out of quoted labels in tree
// descriptions and keeps their quotes, and DendroPy may show a blank as "_".
std::string Compared(std::string label) {
  std::erase_if(label, [](char c) { return c == ' ' || c == '_' || c == '\''; });
  return label;
}

// Trees over the six labels, by label number.
const std::vector<std::string> kTrees = {"((1,2),((3,4),(5,6)))", "(1,(2,(3,(4,(5,6)))))", "((1,(2,3)),(4,(5,6)))"};

// The clusters of a description by leaf number, each as the sorted labels it holds.
std::vector<std::vector<std::string>> Clusters(const std::string& description) {
  std::vector<std::vector<std::string>> open;
  std::vector<std::vector<std::string>> clusters;
  std::string number;
  auto leaf = [&] {
    if (number.empty()) return;
    const std::string label = kLabels[static_cast<std::size_t>(std::stoi(number) - 1)];
    for (auto& cluster : open) cluster.push_back(label);
    number.clear();
  };
  for (char c : description) {
    if (c == '(') {
      open.emplace_back();
    } else if (c == ')') {
      leaf();
      clusters.push_back(open.back());
      open.pop_back();
    } else if (c == ',') {
      leaf();
    } else {
      number += c;
    }
  }
  return clusters;
}

// A cluster as a split: the side without the first label, sorted and joined; empty for a split
// of fewer than two leaves on a side.
std::string SplitOf(std::vector<std::string> side) {
  for (std::string& label : side) label = Compared(label);
  if (std::find(side.begin(), side.end(), Compared(kLabels[0])) != side.end()) {
    std::vector<std::string> other;
    for (const std::string& label : kLabels) {
      if (std::find(side.begin(), side.end(), Compared(label)) == side.end()) other.push_back(Compared(label));
    }
    side = other;
  }
  if (side.size() < 2 || side.size() + 2 > kLabels.size()) return {};
  std::sort(side.begin(), side.end());
  std::string text;
  for (const std::string& label : side) text += (text.empty() ? "" : "|") + label;
  return text;
}

TSplits SplitsOf(const std::vector<std::vector<std::string>>& clusters) {
  TSplits splits;
  for (const auto& cluster : clusters) {
    const std::string split = SplitOf(cluster);
    if (!split.empty()) splits.insert(split);
  }
  return splits;
}

// A peer's lines: "tree ROOTED" then one line per cluster, labels separated by tabs.
struct TPeerTree {
  std::string rooted;
  TSplits splits;
};

std::string Trimmed(std::string text) {
  while (!text.empty() && (text.back() == ' ' || text.back() == '\r')) text.pop_back();
  while (!text.empty() && text.front() == ' ') text.erase(text.begin());
  return text;
}

std::vector<TPeerTree> ParseOutput(const std::string& output) {
  std::vector<TPeerTree> trees;
  std::istringstream in(output);
  std::string line;
  while (std::getline(in, line)) {
    line = Trimmed(line);
    if (line.empty()) continue;
    if (line.starts_with("tree ")) {
      trees.push_back({Trimmed(line.substr(5)), {}});
      continue;
    }
    if (trees.empty()) continue;
    std::vector<std::string> labels;
    std::istringstream fields(line);
    for (std::string label; std::getline(fields, label, '\t');) {
      labels.push_back(Trimmed(label));
    }
    const std::string split = SplitOf(labels);
    if (!split.empty()) trees.back().splits.insert(split);
  }
  return trees;
}

constexpr const char* kDendroPy = R"(
import sys, dendropy
for tree in dendropy.TreeList.get(path=sys.argv[1], schema="nexus", preserve_underscores=True):
    print("tree", tree.is_rooted)
    for node in tree.postorder_internal_node_iter():
        print("\t".join(leaf.taxon.label for leaf in node.leaf_iter()))
)";

constexpr const char* kApe = R"(
library(ape)
trees <- read.nexus(commandArgs(TRUE)[1])
if (inherits(trees, "phylo")) trees <- list(trees)
for (i in seq_along(trees)) {
  tree <- trees[[i]]
  cat("tree", is.rooted(tree), "\n")
  for (part in prop.part(tree)) cat(paste(tree$tip.label[part], collapse = "\t"), "\n")
}
)";

class NexusFilesPeersTest : public ::testing::TestWithParam<bool> {
 protected:
  void SetUp() override { ResetGlobals(); }
  void TearDown() override { ResetGlobals(); }

  // The fixture document, rooted or not, read from its text as File Open reads it.
  void Read(TTreeFile& document, bool rooted) {
    std::string text = "#NEXUS\nBEGIN TAXA;\nDIMENSIONS NTAX=6;\nTAXLABELS 'Homo sapiens' Pan 'Gorilla-1' '2nd' Pongo Hylobates;\nEND;\nBEGIN TREES;\n";
    for (std::size_t i = 0; i < kTrees.size(); ++i) {
      text += (rooted ? "TREE t" : "UTREE t") + std::to_string(i + 1) + " = " + kTrees[i] + ";\n";
    }
    ReadNexusText(document, text + "END;\n", scratch_.File("fixture.nex"));
    ASSERT_EQ(ErrorInfo().Code, 0) << ErrorMessage();
  }

  // The files the program writes of the fixture: Save and the three NEXUS exports.
  std::vector<std::string> WriteFiles(bool rooted) {
    TTreeFile document;
    Read(document, rooted);
    std::vector<std::string> files;
    document.FileName = scratch_.File("saved.nex");
    EXPECT_TRUE(SaveNexus(document));
    files.push_back(document.FileName);
    for (const int format : {exNexus, exTreesBlock, exTreesBlockTranslate}) {
      files.push_back(scratch_.File("export" + std::to_string(format) + ".nex"));
      EXPECT_TRUE(ExportTrees(files.back(), nullptr, format, *document.Main()));
    }
    return files;
  }

  void Check(const std::string& command, const std::string& file, bool rooted, bool checkRooting) {
    SCOPED_TRACE(file);
    int status = 0;
    const std::string output = peer_test::Run(command + " '" + file + "' 2>&1", status);
    ASSERT_EQ(status, 0) << output;
    const std::vector<TPeerTree> trees = ParseOutput(output);
    ASSERT_EQ(trees.size(), kTrees.size()) << output;
    for (std::size_t i = 0; i < kTrees.size(); ++i) {
      EXPECT_EQ(trees[i].splits, SplitsOf(Clusters(kTrees[i]))) << i << "\n" << output;
      // DendroPy: False for [&U], None for a tree without a mark (the program writes rooted trees
      // without one).
      if (checkRooting) {
        EXPECT_EQ(trees[i].rooted != "False", rooted) << i << "\n" << output;
      }
    }
  }

  peer_test::TScratch scratch_;
};

TEST_P(NexusFilesPeersTest, DendroPyReadsTheTreesAndTheirRooting) {
  if (!peer_test::Succeeds("/usr/bin/python3 -c 'import dendropy'")) GTEST_SKIP() << "DendroPy is not installed";
  const std::string script = scratch_.File("read.py");
  std::ofstream(script) << kDendroPy;
  for (const std::string& file : WriteFiles(GetParam())) Check("/usr/bin/python3 '" + script + "'", file, GetParam(), true);
}

TEST_P(NexusFilesPeersTest, ApeReadsTheTrees) {
  if (!peer_test::HasRPackage("ape")) GTEST_SKIP() << "ape is not installed";
  const std::string script = scratch_.File("read.R");
  std::ofstream(script) << kApe;
  for (const std::string& file : WriteFiles(GetParam())) Check("Rscript '" + script + "'", file, GetParam(), false);
}

INSTANTIATE_TEST_SUITE_P(Rooting, NexusFilesPeersTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "Rooted" : "Unrooted"; });

}  // namespace
