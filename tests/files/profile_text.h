// What the reader tests compare: a profile's trees as Newick text with its labels, and its labels.
#pragma once

#include <string>
#include <vector>

#include "core/tree.h"
#include "output/text_sink.h"
#include "profile/profile.h"

namespace files_test {

inline std::string TreeText(const TProfile& profile, int i) {
  TTree tree;
  if (!profile.Trees.Decode(i, tree)) return "(no tree)";
  TStringSink sink;
  tree.WriteNewick(sink, profile.Labels);
  return sink.Text();
}

inline std::vector<std::string> TreesOf(const TProfile& profile) {
  std::vector<std::string> trees;
  for (int i = 1; i <= profile.TreeCount(); ++i) trees.push_back(TreeText(profile, i));
  return trees;
}

inline std::vector<std::string> LabelsOf(const TProfile& profile) {
  std::vector<std::string> labels;
  for (int i = 1; i <= profile.Labels.LabelCount; ++i) labels.push_back(profile.Labels.LabelText(i));
  return labels;
}

}  // namespace files_test
