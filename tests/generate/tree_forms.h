// Test helpers: canonical forms of generated trees, written independently of the generators, and a
// profile ready for generation.
#pragma once

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/tree.h"
#include "profile/profile.h"

namespace tree_forms {

// A profile as the generation dialog prepares it.
inline std::unique_ptr<TProfile> NewProfile() {
  auto profile = std::make_unique<TProfile>();
  profile->SetFlags(pfHasTrees, true);
  return profile;
}

// The smallest leaf label below a node.
inline int SmallestLabel(const TNode* v) {
  int smallest = 1000;
  for (const TNode* w : Preorder(v)) {
    if (w->IsLeaf()) smallest = std::min<int>(smallest, w->Label);
  }
  return smallest;
}

// Labelled rooted form: children ordered by their smallest label, "((1,3),2)" for ((3,1),2).
inline std::string Labelled(const TNode* v) {
  if (v->IsLeaf()) return std::to_string(v->Label);
  std::vector<std::pair<int, std::string>> parts;
  for (const TNode* c : Children(v)) parts.emplace_back(SmallestLabel(c), Labelled(c));
  std::sort(parts.begin(), parts.end());
  std::string s = "(";
  for (std::size_t i = 0; i < parts.size(); ++i) s += (i == 0 ? "" : ",") + parts[i].second;
  return s + ")";
}

// Unlabelled rooted form: children's forms sorted as strings.
inline std::string Shape(const TNode* v) {
  if (v->IsLeaf()) return "x";
  std::vector<std::string> parts;
  for (const TNode* c : Children(v)) parts.push_back(Shape(c));
  std::sort(parts.begin(), parts.end());
  std::string s = "(";
  for (const std::string& p : parts) s += p;
  return s + ")";
}

// Unlabelled unrooted form: the tree as an undirected graph with a root of degree 2 suppressed,
// then the smallest rooted form over all inner vertices.
inline std::string UnrootedShape(const TTree& tree) {
  std::map<const TNode*, std::vector<const TNode*>> adjacent;
  const TNode* root = tree.Root;
  for (const TNode* v : Preorder(root)) {
    for (const TNode* c : Children(v)) {
      adjacent[v].push_back(c);
      adjacent[c].push_back(v);
    }
  }
  if (root->Degree == 2) {
    const TNode* a = root->Child;
    const TNode* b = a->Sib;
    std::replace(adjacent[a].begin(), adjacent[a].end(), root, b);
    std::replace(adjacent[b].begin(), adjacent[b].end(), root, a);
    adjacent.erase(root);
  }
  auto form = [&](auto& self, const TNode* v, const TNode* from) -> std::string {
    std::vector<std::string> parts;
    for (const TNode* w : adjacent[v]) {
      if (w != from) parts.push_back(self(self, w, v));
    }
    if (parts.empty()) return "x";
    std::sort(parts.begin(), parts.end());
    std::string s = "(";
    for (const std::string& p : parts) s += p;
    return s + ")";
  };
  std::string best;
  for (const auto& [v, next] : adjacent) {
    if (next.size() < 2) continue;
    std::string s = form(form, v, nullptr);
    if (best.empty() || s < best) best = s;
  }
  return best;
}

// Internal nodes both of whose children are leaves.
inline int Cherries(const TTree& tree) {
  int count = 0;
  for (const TNode* v : Preorder(tree.Root)) {
    if (v->IsInternal() && v->Degree == 2 && v->Child->IsLeaf() && v->Child->Sib->IsLeaf()) ++count;
  }
  return count;
}

}  // namespace tree_forms
