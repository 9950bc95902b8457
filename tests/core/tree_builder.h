// Test helpers: trees from short descriptions such as "((1,2),(3,4))" and back.
//
// Leaves are written as their numbers 1..n; leaf k gets Index = Label = k and sits at Nodes[k].
// The tree is built the way the tree-description reader builds one (StartTree, AddChild,
// AddSibling and the tree's stack), then completed with ComputeWeights and ComputeClusters.
#pragma once

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/tree.h"
#include "output/text_sink.h"

namespace tree_test {

// Builds `text` into `tree` (after Init). False on a malformed text, a leaf number outside 1..100,
// a node that could not be made (tree.Error) or a stack overflow.
inline bool BuildTree(TTree& tree, std::string_view text, bool rooted = true) {
  tree.Init();
  tree.SetFlags(tfRooted, rooted);
  std::size_t pos = 0;
  auto peek = [&]() { return pos < text.size() ? text[pos] : '\0'; };
  tree.StartTree();
  if (tree.Error != 0) return false;
  while (true) {
    if (peek() == '(') {
      ++pos;
      tree.Cursor->MakeInternal();
      tree.IncInternalCount();
      tree.Stack.Push(tree.Cursor);
      if (tree.Stack.Overflow != 0) return false;
      tree.AddChild();
      if (tree.Error != 0) return false;
      continue;
    }
    if (!std::isdigit(static_cast<unsigned char>(peek()))) return false;
    int k = 0;
    while (std::isdigit(static_cast<unsigned char>(peek())) && k <= kMaxLeaves)
      k = 10 * k + (text[pos++] - '0');
    if (k < 1 || k > kMaxLeaves || tree.Nodes[k] != nullptr) return false;
    TNode* leaf = tree.Cursor;
    leaf->MakeLeaf();
    leaf->Index = static_cast<uint8_t>(k);
    leaf->Label = static_cast<uint8_t>(k);
    leaf->Weight = 1;
    tree.Nodes[k] = leaf;
    tree.IncLeafCount();
    // Close every list that ends here, then either start the next sibling or finish.
    while (peek() == ')') {
      ++pos;
      if (tree.Stack.IsEmpty()) return false;
      tree.Cursor = tree.Stack.Pop();
    }
    if (peek() == ',') {
      ++pos;
      if (tree.Stack.IsEmpty()) return false;
      tree.AddSibling(tree.Stack.Top());
      if (tree.Error != 0) return false;
      continue;
    }
    if (pos != text.size() || !tree.Stack.IsEmpty()) return false;
    break;
  }
  tree.ComputeWeights();
  tree.ComputeClusters();
  return true;
}

inline std::unique_ptr<TTree> MakeTree(std::string_view text, bool rooted = true) {
  auto tree = std::make_unique<TTree>();
  if (!BuildTree(*tree, text, rooted)) return nullptr;
  return tree;
}

// A reproducible random rooted tree on leaves 1..n (n >= 1) in the form above: every internal
// node has 2..maxDegree children, and the leaves come in a shuffled order.
inline std::string RandomTreeText(int n, uint32_t seed, int maxDegree = 3) {
  uint32_t state = seed * 2654435761u + 1;
  auto draw = [&](int bound) {
    state = state * 1103515245u + 12345u;
    return static_cast<int>((state >> 8) % static_cast<uint32_t>(bound));
  };
  std::vector<int> leaves(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) leaves[static_cast<std::size_t>(i)] = i + 1;
  for (int i = n - 1; i > 0; --i)
    std::swap(leaves[static_cast<std::size_t>(i)], leaves[static_cast<std::size_t>(draw(i + 1))]);
  // Splits leaves[from, to) into 2..maxDegree non-empty runs, recursively.
  auto build = [&](auto& self, int from, int to) -> std::string {
    if (to - from == 1) return std::to_string(leaves[static_cast<std::size_t>(from)]);
    const int parts = std::min(to - from, 2 + draw(std::max(1, maxDegree - 1)));
    std::vector<int> cuts{from};
    for (int k = 1; k < parts; ++k) {
      const int low = cuts.back() + 1;
      const int high = to - (parts - k);  // leave one leaf for each later run
      cuts.push_back(low + draw(high - low + 1));
    }
    cuts.push_back(to);
    std::string s = "(";
    for (std::size_t k = 0; k + 1 < cuts.size(); ++k) {
      if (k > 0) s += ',';
      s += self(self, cuts[k], cuts[k + 1]);
    }
    return s + ")";
  };
  return build(build, 0, n);
}

// A whole drawing: blank line, header, blank line, the rows, blank line. `rows` are separated by
// line ends and may start with one, so that raw literals line up.
inline std::string Drawing(std::string_view header, std::string_view rows) {
  if (!rows.empty() && rows.front() == '\n') rows.remove_prefix(1);
  return JoinText("\n", header, "\n\n", rows, rows.empty() ? "\n" : "\n\n");
}

// The subtree below `top` in the same form, leaves by Label, children in their order.
inline std::string TreeText(const TNode* top) {
  if (top == nullptr) return "";
  if (top->IsLeaf()) return std::to_string(top->Label);
  std::string s = "(";
  for (const TNode* c : Children(top)) {
    if (s.size() > 1) s += ',';
    s += TreeText(c);
  }
  return s + ")";
}
inline std::string TreeText(const TTree& tree) { return TreeText(tree.Root); }

namespace detail {
inline std::pair<int, std::string> Canonical(const TNode* v) {
  if (v->IsLeaf()) return {v->Label, std::to_string(v->Label)};
  std::vector<std::pair<int, std::string>> parts;
  for (const TNode* c : Children(v)) parts.push_back(Canonical(c));
  std::sort(parts.begin(), parts.end());
  std::string s = "(";
  for (const auto& [least, text] : parts) {
    if (s.size() > 1) s += ',';
    s += text;
  }
  return {parts.empty() ? 0 : parts.front().first, s + ")"};
}
}  // namespace detail

// As TreeText, with every child list sorted by its smallest label: equal for equal rooted trees.
inline std::string CanonicalText(const TTree& tree) {
  return tree.Root == nullptr ? "" : detail::Canonical(tree.Root).second;
}

// Checks the invariants of a finished tree; the empty text when they all hold, otherwise the
// first broken one.
inline std::string CheckTree(const TTree& tree) {
  if (tree.Root == nullptr) return tree.LeafCount == 0 ? "" : "no root";
  if (tree.Root->Anc != nullptr || tree.Root->Sib != nullptr) return "root has Anc or Sib";
  int leaves = 0;
  int internals = 0;
  for (const TNode* v : Preorder(tree.Root)) {
    if (v->IsLeaf() == v->IsInternal()) return "node neither leaf nor internal";
    int degree = 0;
    int weight = 0;
    TLeafSet cluster;
    for (const TNode* c : Children(v)) {
      if (c->Anc != v) return "wrong Anc below " + TreeText(v);
      ++degree;
      weight += c->Weight;
      AddTo(c->Cluster, cluster);
    }
    if (v->IsLeaf()) {
      ++leaves;
      if (degree != 0) return "leaf with children";
      weight = 1;
      cluster.Include(v->Index);
      if (std::find(tree.Nodes.begin(), tree.Nodes.end(), v) == tree.Nodes.end())
        return "leaf not in the table";
    } else {
      ++internals;
    }
    if (v->Degree != degree) return "wrong Degree at " + TreeText(v);
    if (v->Weight != weight) return "wrong Weight at " + TreeText(v);
    if (v->Cluster != cluster) return "wrong Cluster at " + TreeText(v);
  }
  if (leaves != tree.LeafCount)
    return "LeafCount " + std::to_string(tree.LeafCount) + " for " + std::to_string(leaves);
  if (internals != tree.InternalCount) {
    return "InternalCount " + std::to_string(tree.InternalCount) + " for " + std::to_string(internals);
  }
  return "";
}

}  // namespace tree_test
