/*
 * Changes the shape of a tree for the tree editor, decides which tool may act on which node, and
 * finds the branch under a point. Child is a node's first child, Sib the next sibling, Anc the
 * parent and Degree the number of children; the helpers rewire these by hand, so they must stay in
 * step. Operations that regroup nodes end with Refresh, which brings weights and clusters up to
 * date. A zoom makes one clade the root: Expand cuts it out and stores what Shrink needs to put it
 * back.
 */
#include "app/gui/edit_tools.h"

#include <cstdlib>

namespace {

// Recomputes what the drawing and the tools' rules read after a change of shape.
void Refresh(TTree& tree) {
  tree.ComputeWeights();
  tree.ComputeClusters();
}

// Counts from 0. The node must have a parent and stand in its child list, because the loop has no
// other end.
int PlaceOf(const TNode* node) {
  int place = 0;
  for (const TNode* c = node->Anc->Child; c != node; c = c->Sib) ++place;
  return place;
}

TNode* ChildAt(TNode* parent, int place) {
  TNode* c = parent->Child;
  while (c != nullptr && place-- > 0) c = c->Sib;
  return c;
}

// Puts `node` where `old` stands: as the same child of old's parent, or as the tree's root.
void TakePlace(TTree& tree, TNode* old, TNode* node) {
  TNode* parent = old->Anc;
  node->Anc = parent;
  if (parent == nullptr) {
    node->Sib = nullptr;
    tree.Root = node;
    return;
  }
  node->Sib = old->Sib;
  if (parent->Child == old) {
    parent->Child = node;
  } else {
    tree.LeftSibling(old)->Sib = node;
  }
}

void Unlink(TTree& tree, TNode* node) {
  TNode* parent = node->Anc;
  if (parent->Child == node) {
    parent->Child = node->Sib;
  } else {
    tree.LeftSibling(node)->Sib = node->Sib;
  }
  --parent->Degree;
  node->Anc = nullptr;
  node->Sib = nullptr;
}

// Removes the internal node `node` (not the root), its children taking its place.
void Dissolve(TTree& tree, TNode* node) {
  TNode* parent = node->Anc;
  TNode* first = node->Child;
  TNode* last = first;
  int children = 0;
  for (TNode* c = first; c != nullptr; c = c->Sib) {
    c->Anc = parent;
    last = c;
    ++children;
  }
  if (first == nullptr) {
    Unlink(tree, node);
  } else {
    // Splice the children in where the node stood: for parent children A, N, B with N holding X
    // and Y, the list becomes A, X, Y, B and Degree goes to 3 + 2 - 1 = 4.
    last->Sib = node->Sib;
    if (parent->Child == node) {
      parent->Child = first;
    } else {
      tree.LeftSibling(node)->Sib = first;
    }
    parent->Degree = static_cast<uint8_t>(parent->Degree + children - 1);
  }
  node->Child = nullptr;
  node->Sib = nullptr;
  node->Anc = nullptr;
  tree.DisposeNode(node);
  tree.DecInternalCount();
}

bool Inside(const TNode* node, const TNode* top) {
  for (const TNode* v = node; v != nullptr; v = v->Anc) {
    if (v == top) return true;
  }
  return false;
}

int DepthOf(const TNode* v) {
  int depth = 0;
  for (; v->Anc != nullptr; v = v->Anc) ++depth;
  return depth;
}

TNode* LowestCommonAncestor(TNode* a, TNode* b) {
  int da = DepthOf(a);
  int db = DepthOf(b);
  for (; da > db; --da) a = a->Anc;
  for (; db > da; --db) b = b->Anc;
  while (a != b) {
    a = a->Anc;
    b = b->Anc;
  }
  return a;
}

// Whether (x, y) lies in the band of the branch into `node` taken as a region: between the
// parent's x and the node's, at most `h` from the branch line.
bool InBand(const TNode& node, int x, int y, int h) {
  const int x0 = node.Anc != nullptr ? node.Anc->X : 0;
  const int y0 = node.Anc != nullptr ? node.Anc->Y : node.Y;
  const int x1 = node.X;
  const int y1 = node.Y;
  if (x1 == x0) return false;  // a band of no width holds no point
  // |y − line(x)| <= h, multiplied through by the width to stay in integers.
  const long width = x1 - x0;
  // This is vertical distance; HitTest has already tested x. With the parent at (10, 20), the node
  // at (30, 40), the point (20, 33) and h = 3, offset is 13 * 20 - 20 * 10 = 60 and the limit 3 *
  // 20 = 60, so the point is just inside.
  const long offset = static_cast<long>(y - y0) * width - static_cast<long>(y1 - y0) * (x - x0);
  return std::labs(offset) <= static_cast<long>(h) * std::labs(width);
}

}  // namespace

TNode* TEditTree::NewNode() {
  TNode* p = TTree::NewNode();
  if (p != nullptr) p->Kind = TNodeKind::Editor;
  return p;
}

void TEditTree::Expand(TNode* node) {
  if (node == nullptr || node == Root || Zoomed()) return;
  int cladeInternal = 0;
  for (const TNode* v : Postorder(static_cast<const TNode*>(node))) {
    if (v->IsInternal()) ++cladeInternal;
  }
  full_root_ = Root;
  clade_parent_ = node->Anc;
  clade_place_ = PlaceOf(node);
  full_leaf_count_ = LeafCount;
  // Keep the count outside the clade, not the total, since edits may change the clade's: with 10
  // in all and 3 inside, 7 is stored, and Shrink adds 7 to whatever the clade then has.
  outside_internal_count_ = static_cast<int16_t>(InternalCount - cladeInternal);
  Unlink(*this, node);
  Root = node;
  LeafCount = node->Weight;
  InternalCount = static_cast<int16_t>(cladeInternal);
  Refresh(*this);
}

void TEditTree::Shrink() {
  if (!Zoomed()) return;
  // Root may not be the node that Expand was given, as a move can put another node at the top; the
  // current root goes back.
  TNode* clade = Root;
  TNode* before = clade_place_ == 0 ? nullptr : ChildAt(clade_parent_, clade_place_ - 1);
  clade->Anc = clade_parent_;
  if (before == nullptr) {
    clade->Sib = clade_parent_->Child;
    clade_parent_->Child = clade;
  } else {
    clade->Sib = before->Sib;
    before->Sib = clade;
  }
  ++clade_parent_->Degree;
  Root = full_root_;
  LeafCount = full_leaf_count_;
  InternalCount = static_cast<int16_t>(InternalCount + outside_internal_count_);
  full_root_ = nullptr;
  clade_parent_ = nullptr;
  clade_place_ = 0;
  Refresh(*this);
}

// Places count from 0, from the full tree's root down to the clade; {1, 0} means the first child
// of the root's second child. Empty means not zoomed.
std::vector<int> TEditTree::CladePath() const {
  if (!Zoomed()) return {};
  std::vector<int> path{clade_place_};
  for (const TNode* v = clade_parent_; v->Anc != nullptr; v = v->Anc) path.insert(path.begin(), PlaceOf(v));
  return path;
}

namespace {

// A copy of the subtree below `source` made of `destination`'s nodes, every field but the links
// kept; leaves are entered in the destination's table.
TNode* CopyClade(const TNode* source, TTree& destination, TNode* parent) {
  TNode* p = destination.NewNode();
  if (p == nullptr) return nullptr;
  // The struct copy overwrites Kind, which must stay as the destination's own NewNode set it.
  const TNodeKind kind = p->Kind;
  *p = *source;
  p->Kind = kind;
  p->Anc = parent;
  p->Child = nullptr;
  p->Sib = nullptr;
  if (p->IsLeaf() && p->Index >= 1 && p->Index < kNodeTableSize) destination.Nodes[p->Index] = p;
  TNode* tail = nullptr;
  for (const TNode* c = source->Child; c != nullptr; c = c->Sib) {
    TNode* k = CopyClade(c, destination, p);
    if (k == nullptr) return nullptr;
    (tail == nullptr ? p->Child : tail->Sib) = k;
    tail = k;
  }
  return p;
}

}  // namespace

bool CopyEditTree(TEditTree& from, TEditTree& to) {
  const std::vector<int> path = from.CladePath();
  // Shrink first, so that the counts and links copied are those of the full tree; it also clears
  // the zoom fields, so the path is taken before it. The source is expanded again even when the
  // copy fails.
  from.Shrink();
  to.Init();
  to.Flags = from.Flags;
  to.LabelTable = from.LabelTable;
  to.SetName(from.Name);
  to.LeafCount = from.LeafCount;
  to.InternalCount = from.InternalCount;
  to.PrunedCount = from.PrunedCount;
  bool ok = true;
  if (from.Root != nullptr) {
    to.Root = CopyClade(from.Root, to, nullptr);
    ok = to.Root != nullptr && to.Error == 0;
  }
  if (!path.empty()) {
    TNode* clade = from.Root;
    for (int place : path) clade = ChildAt(clade, place);
    from.Expand(clade);
  }
  if (!ok) {
    to.Init();
    return false;
  }
  if (!path.empty()) {
    TNode* clade = to.Root;
    for (int place : path) clade = ChildAt(clade, place);
    to.Expand(clade);
  }
  return true;
}

bool ToolAccepts(int tool, const TTree& tree, const TNode* node, bool zoomed) {
  if (node == nullptr) return false;
  const bool root = tree.IsRoot(node);
  switch (tool) {
    case toolMove:
      return !root;
    case toolCollapseBranch:
      return node->IsInternal() && !root;
    case toolCollapseClade:
      // Weight counts leaves, so it equals Degree when all children are leaves and there is
      // nothing to collapse; a leaf beside a pair gives Degree 2 and Weight 3 and is accepted.
      return node->IsInternal() && node->Degree != node->Weight;
    case toolReroot:
      return !root && !tree.IsRoot(node->Anc);
    case toolRotate:
      return node->IsInternal() && node->Degree == 2;
    case toolExchange:
      return !root && node->Anc->Degree != 2;
    case toolLadderLeft:
    case toolLadderRight:
      return node->Weight > 2;
    case toolExpand:
      return zoomed ? root : !root && node->Weight >= 3;
    default:
      return false;
  }
}

TNode* HitTest(const TTree& tree, int x, int y, int halfWidth) {
  if (tree.Root == nullptr) return nullptr;
  const int h = halfWidth;
  for (TNode* v : Preorder(tree.Root)) {
    if (v == tree.Root) {
      if (x >= 0 && x <= v->X && y >= v->Y - h && y <= v->Y + h) return v;
      continue;
    }
    const TNode* parent = v->Anc;
    if (x < parent->X || x > v->X) continue;
    // A branch to a smaller Y is tested from node to parent without margin; others get h at both
    // ends, so a level branch still has height. With h = 3, parent Y 20 and node Y 40 the range is
    // 17 to 43.
    const bool above = v->Y < parent->Y;
    const int top = above ? v->Y : parent->Y - h;
    const int bottom = above ? parent->Y : v->Y + h;
    if (y < top || y > bottom) continue;
    if (InBand(*v, x, y, h)) return v;
  }
  return nullptr;
}

void CollapseBranch(TTree& tree, TNode* node) {
  if (node == nullptr || tree.IsRoot(node) || !node->IsInternal()) return;
  Dissolve(tree, node);
  Refresh(tree);
}

void CollapseClade(TTree& tree, TNode* node) {
  if (node == nullptr || !node->IsInternal()) return;
  // Collected first, because Dissolve disposes of nodes and rewires the links the traversal
  // follows.
  std::vector<TNode*> doomed;
  for (TNode* v : Postorder(node)) {
    if (v != node && v->IsInternal()) doomed.push_back(v);
  }
  for (TNode* v : doomed) Dissolve(tree, v);
  Refresh(tree);
}

bool CanMoveTo(const TTree& tree, const TNode* node, const TNode* target) {
  if (node == nullptr || target == nullptr || tree.IsRoot(node)) return false;
  if (Inside(target, node)) return false;
  const TNode* parent = node->Anc;
  if (parent->Degree > 2) return true;
  // With two children, DetachClade removes the parent, so it cannot be a target, and joining the
  // sibling again would only give the same grouping back.
  const TNode* sibling = parent->Child == node ? node->Sib : parent->Child;
  return target != parent && target != sibling;
}

void DetachClade(TTree& tree, TNode* node) {
  if (node == nullptr || tree.IsRoot(node)) return;
  TNode* parent = node->Anc;
  Unlink(tree, node);
  if (parent->Degree != 1) return;
  TNode* sibling = parent->Child;
  TakePlace(tree, parent, sibling);
  parent->Child = nullptr;
  parent->Anc = nullptr;
  parent->Sib = nullptr;
  tree.DisposeNode(parent);
  tree.DecInternalCount();
}

void AttachClade(TTree& tree, TNode* node, TNode* target, TNode* joint) {
  joint->MakeInternal();
  // Must come before the target's Anc and Sib are overwritten, since TakePlace reads them to place
  // the joint.
  TakePlace(tree, target, joint);
  joint->Child = node;
  joint->Degree = 2;
  node->Anc = joint;
  node->Sib = target;
  target->Anc = joint;
  target->Sib = nullptr;
  tree.IncInternalCount();
  Refresh(tree);
}

bool MoveClade(TTree& tree, TNode* node, TNode* target) {
  if (!CanMoveTo(tree, node, target)) return false;
  // Allocate before detaching, so that a failure leaves the tree as it was.
  TNode* joint = tree.NewNode();
  if (joint == nullptr) return false;
  DetachClade(tree, node);
  AttachClade(tree, node, target, joint);
  return true;
}

TNode* MoveRedrawNode(TNode* node, TNode* target) {
  TNode* lca = LowestCommonAncestor(node, target);
  // DetachClade may dispose of the node's parent, and the target gets a joint above it, so step
  // one level up; the result is nullptr when the common ancestor is the root.
  if (lca == node->Anc || lca == target) return lca->Anc;
  return lca;
}

bool ExchangeSiblings(TNode* a, TNode* b) {
  if (a == nullptr || b == nullptr || a == b || a->Anc == nullptr || a->Anc != b->Anc) return false;
  TNode* parent = a->Anc;
  // Swap the two entries of the child list by rebuilding it in order.
  std::vector<TNode*> children;
  // Children a, c, b become b, c, a; neighbours need no special case.
  for (TNode* c = parent->Child; c != nullptr; c = c->Sib) children.push_back(c == a ? b : c == b ? a : c);
  parent->Child = children.front();
  for (std::size_t i = 0; i + 1 < children.size(); ++i) children[i]->Sib = children[i + 1];
  children.back()->Sib = nullptr;
  return true;
}

void RerootAbove(TTree& tree, TNode* node) {
  tree.Reroot(node);
  Refresh(tree);
}

void LadderizeClade(TTree& tree, TNode* node, bool left) { tree.OrderSubtree(left ? 1 : 2, node); }
