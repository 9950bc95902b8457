// Rerooting, unrooting and child ordering of TTree.

#include <cstdint>

#include "core/shape_counts.h"
#include "core/tree.h"
#include "output/error_info.h"

namespace {

void AppendChild(TNode* parent, TNode*& tail, TNode* child) {
  child->Anc = parent;
  child->Sib = nullptr;
  if (tail == nullptr) {
    parent->Child = child;
  } else {
    tail->Sib = child;
  }
  tail = child;
  ++parent->Degree;
}

int SmallestLeaf(const TNode* v) { return v->Cluster.Members.NextMember(1); }

// Whether x belongs after y under the order mode.
bool After(const TTree& tree, int mode, const TNode* x, const TNode* y) {
  switch (mode) {
    case 1:
      return x->Weight < y->Weight;
    case 2:
      return x->Weight > y->Weight;
    case 4:
      return SmallestLeaf(x) > SmallestLeaf(y);
    default:
      return x->Weight > y->Weight || (x->Weight == y->Weight && tree.ShapeNumber(x) > tree.ShapeNumber(y));
  }
}

// Insertion into a sorted prefix of the child list. A child goes in front only when the head
// belongs after it, and otherwise before the first later element it does not belong after; so a run
// of equal children keeps its first member in front and the others in reverse order. Reports and
// written trees show this exact order, so it must not be replaced by another stable sort.
void SortChildren(const TTree& tree, int mode, TNode* v) {
  TNode* head = v->Child;
  if (head == nullptr) return;
  TNode* prefixEnd = head;
  while (prefixEnd->Sib != nullptr) {
    TNode* x = prefixEnd->Sib;
    if (After(tree, mode, head, x)) {
      prefixEnd->Sib = x->Sib;
      x->Sib = head;
      v->Child = x;
      head = x;
      continue;
    }
    TNode* prev = head;
    TNode* cur = head->Sib;
    while (cur != x && After(tree, mode, x, cur)) {
      prev = cur;
      cur = cur->Sib;
    }
    if (cur == x) {
      prefixEnd = x;
    } else {
      prefixEnd->Sib = x->Sib;
      prev->Sib = x;
      x->Sib = cur;
    }
  }
}

bool IsOrderMode(int mode) { return mode == 1 || mode == 2 || mode == 4 || mode == 5; }

// Children subtrees first, so that every comparison of mode 5 sees ordered subtrees.
void OrderBelow(const TTree& tree, int mode, TNode* top) {
  for (TNode* v : Postorder(top)) {
    if (v->Child != nullptr && v->Child->Sib != nullptr) SortChildren(tree, mode, v);
  }
}

// Nodes from `v` up to, not including, `top`.
int PathLength(const TNode* v, const TNode* top) {
  int length = 0;
  for (; v != top; v = v->Anc) ++length;
  return length;
}

}  // namespace

// The path from a's parent p up to the root is turned around: p becomes the root with children a
// and r, where r and one new node per old ancestor of p below the root carry, in turn, the other
// children of p and of those ancestors; the old root's other children end the chain. The old
// ancestors of p are then freed. The child on the path at each level is the node the walk came
// from, so no scratch mark is needed and marks left on other nodes cannot make a subtree be lost.
// All new nodes are made before anything changes, so a refused node leaves the tree exactly as it
// was, with Error := 1.
void TTree::Reroot(TNode* a) {
  if (a == nullptr || a == Root || a->Anc == nullptr) return;
  TNode* const p = a->Anc;
  if (p == Root) {
    SetFlags(tfRooted, true);
    return;
  }

  // A root of three or more children is a vertex of the tree, and its split must survive: it stays
  // as a node holding the children that are not on the path. A root of two children is only an
  // anchor and is dissolved.
  int rootChildren = 0;
  for (const TNode* c = Root->Child; c != nullptr; c = c->Sib) ++rootChildren;
  const bool keepOldRoot = rootChildren > 2;

  // The spare nodes are chained through Sib until used.
  TNode* spare = nullptr;
  for (int needed = PathLength(p, Root) + (keepOldRoot ? 1 : 0); needed > 0; --needed) {
    TNode* const n = NewNode();
    if (n == nullptr) {
      while (spare != nullptr) {
        TNode* const next = spare->Sib;
        DisposeNode(spare);
        spare = next;
      }
      Error = kErrNoMemory;
      return;
    }
    n->Sib = spare;
    spare = n;
  }
  auto takeSpare = [&spare]() {
    TNode* const n = spare;
    spare = n->Sib;
    n->Sib = nullptr;
    return n;
  };

  SetFlags(tfRooted, true);
  TNode* const r = takeSpare();
  TNode* receiving = r;
  TNode* tail = nullptr;
  TNode* below = a;
  for (TNode* current = p; current != nullptr;) {
    TNode* const up = current->Anc;
    for (TNode* c = current->Child; c != nullptr;) {
      TNode* const next = c->Sib;
      if (c != below) AppendChild(receiving, tail, c);
      c = next;
    }
    if (up != nullptr && (up != Root || keepOldRoot)) {
      TNode* const n = takeSpare();
      AppendChild(receiving, tail, n);
      receiving = n;
      tail = nullptr;
    }
    below = current;
    current = up;
  }

  // One-child nodes on the path whose top has no other child would leave childless new nodes at
  // the end of the chain; they are dropped, so that every internal node keeps a leaf below it.
  TNode* top = r;
  while (receiving->Child == nullptr) {
    TNode* const parent = receiving->Anc;
    DisposeNode(receiving);
    DecInternalCount();
    if (parent == nullptr) {
      top = nullptr;
      break;
    }
    TNode* last = parent->Child;
    if (last == receiving) {
      parent->Child = nullptr;
    } else {
      while (last->Sib != receiving) last = last->Sib;
      last->Sib = nullptr;
    }
    --parent->Degree;
    receiving = parent;
  }

  for (TNode* v = p->Anc; v != nullptr;) {
    TNode* const up = v->Anc;
    DisposeNode(v);
    v = up;
  }
  p->Anc = nullptr;
  p->Sib = nullptr;
  p->Child = a;
  a->Sib = top;
  if (top != nullptr) top->Anc = p;
  Root = p;
  Cursor = Root;
  if (keepOldRoot) IncInternalCount();

  ComputeClusters();
  ComputeWeights();
}

// Reroot keeps a root of three or more children that a hangs from, as the tree's vertex there.
void TTree::RerootBinary(TNode* a) {
  if (a == nullptr || a->Anc == nullptr || a->Anc != Root || Root->Degree <= 2) {
    Reroot(a);
    return;
  }
  if (Root->Child != a) {
    LeftSibling(a)->Sib = a->Sib;
    a->Sib = Root->Child;
    Root->Child = a;
  }
  MakeRootBinary();
  SetFlags(tfRooted, true);
}

// q's Weight and Cluster are filled in as well, so that the tree stays consistent for callers that
// only restore a rooting and do not recompute.
void TTree::MakeRootBinary() {
  if (Root == nullptr || Root->Child == nullptr) return;
  TNode* const first = Root->Child;
  if (first->Sib == nullptr || first->Sib->Sib == nullptr) return;
  TNode* const q = NewNode();
  if (q == nullptr) {
    Error = kErrNoMemory;
    return;
  }
  q->Child = first->Sib;
  q->Anc = Root;
  for (TNode* c = q->Child; c != nullptr; c = c->Sib) {
    c->Anc = q;
    ++q->Degree;
    q->Weight = static_cast<int16_t>(q->Weight + c->Weight);
    AddTo(c->Cluster, q->Cluster);
  }
  first->Sib = q;
  Root->Degree = 2;
  IncInternalCount();
}

// Of the root's two children the lighter one stays; equal weights dissolve the first. A root
// whose other form is not defined (not two children, or two leaves) is left alone.
void TTree::Unroot() {
  if (Root == nullptr || Root->Child == nullptr) return;
  TNode* const q = Root->Child;
  TNode* const r = q->Sib;
  if (r == nullptr || r->Sib != nullptr) return;
  TNode* const dissolved = q->Weight < r->Weight ? r : q;
  if (dissolved->Child == nullptr) return;

  int moved = 0;
  TNode* last = nullptr;
  for (TNode* c = dissolved->Child; c != nullptr; c = c->Sib) {
    c->Anc = Root;
    last = c;
    ++moved;
  }
  if (dissolved == r) {
    q->Sib = r->Child;
  } else {
    Root->Child = q->Child;
    last->Sib = r;
  }
  dissolved->Child = nullptr;
  dissolved->Sib = nullptr;
  DisposeNode(dissolved);
  DecInternalCount();
  Root->Degree = static_cast<uint8_t>(Root->Degree + moved - 1);
}

void TTree::Order(int mode) {
  if (Root == nullptr || !IsOrderMode(mode)) return;
  if (mode == 5 && LeafCount > shape_counts::kMaxShapeLeaves) return;
  OrderBelow(*this, mode, Root);
}

void TTree::OrderSubtree(int mode, TNode* node) {
  if (node == nullptr || !IsOrderMode(mode)) return;
  if (mode == 5 && node->Weight > shape_counts::kMaxShapeLeaves) return;
  OrderBelow(*this, mode, node);
}

// Shapes of c leaves are enumerated by the weight a of the lighter child, then by the pair of child
// shape numbers: (d, f) in row order for a < b, and the unordered pairs d ≤ f in row order for
// a = b. The value is exact in 32 bits up to 20 leaves; wider intermediates only keep trees outside
// that range from overflowing.
int32_t TTree::ShapeNumber(const TNode* node) const {
  using shape_counts::C2;
  using shape_counts::T;
  if (node == nullptr || node->Weight <= 2 || node->Child == nullptr) return 1;
  const TNode* const first = node->Child;
  const TNode* const second = first->Sib;
  if (second == nullptr) return ShapeNumber(first);
  const int a = first->Weight;
  const int b = second->Weight;
  const int64_t d = ShapeNumber(first);
  const int64_t f = ShapeNumber(second);
  int64_t u = 0;
  for (int i = 1; i < a; ++i) u += int64_t{T(i)} * T(a + b - i);
  const int64_t number = a < b ? u + (d - 1) * T(b) + f : u + C2(T(a)) - C2(T(a) - d + 1) + (f - d) + 1;
  return static_cast<int32_t>(number);
}
