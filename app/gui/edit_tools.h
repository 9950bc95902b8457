// The tree editor's tools as rules on a TTree: which node each tool accepts, which node lies under
// a point of the drawing, and the edits themselves. Nothing here paints or knows of windows, so the
// rules are tested node by node against the tree operations of the logic.
#pragma once

#include <cstdint>
#include <vector>

#include "core/tree.h"

// The tools, numbered as the tool box's buttons.
enum : int {
  toolMove = 401,
  toolCollapseBranch = 402,
  toolCollapseClade = 403,
  toolReroot = 404,
  toolRotate = 405,
  toolExchange = 406,
  toolLadderLeft = 407,
  toolLadderRight = 408,
  toolExpand = 409,
};
inline constexpr int kFirstTool = toolMove;
inline constexpr int kLastTool = toolExpand;

// The editor's tree: its nodes draw as bands. It can show one clade alone (expanded) and put it
// back exactly where it was, with whatever was changed inside it.
class TEditTree : public TTree {
 public:
  TNode* NewNode() override;

  bool Zoomed() const { return full_root_ != nullptr; }
  // Takes the clade of `node` (not the root) out of the tree and makes it the whole tree.
  void Expand(TNode* node);
  // Puts the shown clade back in its place; the full tree is current again.
  void Shrink();
  // The child places from the full tree's root down to the shown clade; empty when not zoomed.
  std::vector<int> CladePath() const;

 private:
  TNode* full_root_ = nullptr;     // the full tree's root while zoomed
  TNode* clade_parent_ = nullptr;  // the node the clade hangs from
  int clade_place_ = 0;            // its place among that node's children, from 0
  int16_t full_leaf_count_ = 0;
  int16_t outside_internal_count_ = 0;  // internal nodes of the full tree outside the clade
};

// `to` := a copy of `from`, expanded at the same clade when `from` is. False when a node could not
// be made (`to` is then empty).
[[nodiscard]] bool CopyEditTree(TEditTree& from, TEditTree& to);

// Whether `tool` accepts `node` (the highlight rule); `zoomed` says a clade is expanded.
bool ToolAccepts(int tool, const TTree& tree, const TNode* node, bool zoomed);

// The node whose hit area holds (x, y) with bands `halfWidth` thick on each side: the first in a
// walk that visits a node before its children and its children before its next sibling; nullptr
// when there is none. The tree must be laid out.
TNode* HitTest(const TTree& tree, int x, int y, int halfWidth);

// The node is removed and its children take its place among its parent's children, in their
// order. `node` must be internal and not the root.
void CollapseBranch(TTree& tree, TNode* node);
// Every internal node strictly below `node` is removed, children before parents, so that the
// node's leaves become its children.
void CollapseClade(TTree& tree, TNode* node);

// Whether moving the clade of `node` onto the branch into `target` gives another tree.
bool CanMoveTo(const TTree& tree, const TNode* node, const TNode* target);
// Unlinks the clade of `node` (not the root); a parent left with one child is removed, its other
// child taking its place.
void DetachClade(TTree& tree, TNode* node);
// `joint`, a fresh node of the tree, takes the place of `target` with `node` as its first child
// and `target` as its second; weights and clusters are recomputed.
void AttachClade(TTree& tree, TNode* node, TNode* target, TNode* joint);
// DetachClade and AttachClade, when CanMoveTo allows it and a node can be made; false otherwise,
// with the tree unchanged.
bool MoveClade(TTree& tree, TNode* node, TNode* target);

// The node to redraw from after moving `node` onto `target` (taken before the move): their lowest
// common ancestor, or its parent when it is the node's parent or the target itself; nullptr when
// the whole tree must be redrawn.
TNode* MoveRedrawNode(TNode* node, TNode* target);

// Swaps two children of one parent; false when they are not siblings.
bool ExchangeSiblings(TNode* a, TNode* b);

// The tree rerooted on the branch above `node`, with weights, degrees and clusters recomputed.
void RerootAbove(TTree& tree, TNode* node);
// The clade below `node` ladderized: heavier children first (left) or lighter first (right).
void LadderizeClade(TTree& tree, TNode* node, bool left);
