#include "core/tree.h"

#include <algorithm>
#include <memory>
#include <new>
#include <string>
#include <type_traits>

#include "core/labels.h"
#include "output/error_info.h"

static_assert(std::is_trivially_destructible_v<TNode>, "nodes are rebuilt in place without being destroyed");

TNode* TNodePool::Allocate() {
  if (live_ >= kPoolLimit) return nullptr;
  TNode* p = free_;
  if (p != nullptr) {
    free_ = p->Sib;
  } else {
    if (next_in_chunk_ == kChunk) {
      ++chunk_;
      next_in_chunk_ = 0;
    }
    if (chunk_ == chunks_.size()) {
      try {
        chunks_.push_back(std::make_unique<TNode[]>(kChunk));
      } catch (const std::bad_alloc&) {
        return nullptr;
      }
    }
    p = &chunks_[chunk_][next_in_chunk_++];
  }
  // Built in place: assigning a temporary costs a copy of the whole record per node.
  std::construct_at(p);
  ++live_;
  return p;
}

void TNodePool::Free(TNode* p) {
  if (p == nullptr) return;
  p->Sib = free_;
  free_ = p;
  --live_;
}

void TNodePool::FreeAll() {
  free_ = nullptr;
  chunk_ = 0;
  next_in_chunk_ = 0;
  live_ = 0;
}

TTree::TTree() { Init(); }

TTree::~TTree() = default;

// LabelTable is a setting of the tree's owner, not part of its contents, so it survives Init.
void TTree::Init() {
  pool_.FreeAll();
  Flags = tfRooted;
  Error = 0;
  Stack.Clear();
  Nodes.fill(nullptr);
  Cursor = nullptr;
  Root = nullptr;
  LeafCount = 0;
  InternalCount = 0;
  PrunedCount = 0;
  NextId = 0;
  Name.clear();
}

void TTree::InitStar(int n) {
  Init();
  MakeStar(n);
}

// n is clamped to 0..100: a leaf beyond 100 has no place in a leaf set.
void TTree::MakeStar(int n) {
  n = std::clamp(n, 0, kMaxLeaves);
  TNode* root = NewNode();
  if (root == nullptr) {
    Error = kErrNoMemory;
    return;
  }
  root->Id = 1;
  Root = root;
  LeafCount = 0;
  InternalCount = 1;
  TNode* last = nullptr;
  for (int i = 1; i <= n; ++i) {
    TNode* leaf = NewNode();
    if (leaf == nullptr) {
      Error = kErrNoMemory;
      break;
    }
    leaf->MakeLeaf();
    leaf->Id = static_cast<int16_t>(i + 1);
    leaf->Weight = 1;
    leaf->Index = static_cast<uint8_t>(i);
    leaf->Cluster.Include(i);
    leaf->Anc = root;
    if (last == nullptr) {
      root->Child = leaf;
    } else {
      last->Sib = leaf;
    }
    last = leaf;
    Nodes[i] = leaf;
    ++root->Weight;
    ++root->Degree;
    root->Cluster.Include(i);
    ++LeafCount;
  }
  Cursor = root;
}

void TTree::Done() {
  if (Root != nullptr) {
    // Post-order, with each successor found before its predecessor goes back to the pool.
    TNode* v = TPostorderRange<TNode>::Leftmost(Root);
    while (v != nullptr) {
      TNode* next = nullptr;
      if (v != Root) next = v->Sib != nullptr ? TPostorderRange<TNode>::Leftmost(v->Sib) : v->Anc;
      DisposeNode(v);
      v = next;
    }
  }
  ForgetNodes();
}

void TTree::ForgetNodes() {
  Root = nullptr;
  Cursor = nullptr;
  Nodes.fill(nullptr);
  Stack.Clear();
  LeafCount = 0;
  InternalCount = 0;
  PrunedCount = 0;
  NextId = 0;
}

// A failed build may hold a node in several places at once (a leaf in the table and on the
// stack, both linked below the root); each is handed back exactly once. Besides the leaves of the
// table and the stack, everything already linked below Root goes too, so the pool is empty after.
void TTree::DiscardPartial() {
  std::array<TNode*, TNodePool::kPoolLimit> found{};
  int count = 0;
  auto collect = [&](TNode* p) {
    if (p == nullptr || count == static_cast<int>(found.size())) return false;
    if (std::find(found.begin(), found.begin() + count, p) != found.begin() + count) return false;
    found[count++] = p;
    return true;
  };
  // Child/Sib only: Anc may not be set yet on a half-built tree.
  std::array<TNode*, TNodePool::kPoolLimit> pending{};
  int top = 0;
  if (Root != nullptr) pending[top++] = Root;
  while (top > 0) {
    TNode* p = pending[--top];
    if (!collect(p)) continue;
    if (p->Sib != nullptr && top < static_cast<int>(pending.size())) pending[top++] = p->Sib;
    if (p->Child != nullptr && top < static_cast<int>(pending.size())) pending[top++] = p->Child;
  }
  int leaves = 0;
  for (int i = 1; i <= kMaxLeaves && leaves < LeafCount; ++i) {
    if (Nodes[i] == nullptr) continue;
    ++leaves;
    collect(Nodes[i]);
  }
  for (int i = 1; i <= Stack.Count; ++i) collect(Stack.Items[i]);
  for (int i = 0; i < count; ++i) DisposeNode(found[i]);
  ForgetNodes();
}

// The table has room for 199 nodes; a larger request fills it and fails.
void TTree::AllocateNodes(int count) {
  const int n = std::min(count, kMaxNodes);
  for (int i = 1; i <= n; ++i) {
    Nodes[i] = NewNode();
    if (Nodes[i] == nullptr) {
      Error = kErrNoMemory;
      return;
    }
  }
  if (count > kMaxNodes) Error = kErrNoMemory;
}

void TTree::StartTree() {
  TNode* p = NewNode();
  if (p == nullptr) {
    Error = kErrNoMemory;
    return;
  }
  NextId = 1;
  p->Id = 1;
  Root = p;
  Cursor = p;
}

// Assumes Cursor is set (StartTree came first).
void TTree::AddChild() {
  ++NextId;
  TNode* p = NewNode();
  if (p == nullptr) {
    Error = kErrNoMemory;
    return;
  }
  p->Id = NextId;
  p->Anc = Cursor;
  p->Sib = Cursor->Child;
  Cursor->Child = p;
  ++Cursor->Degree;
  Cursor = p;
}

void TTree::AddSibling(TNode* parent) {
  ++NextId;
  TNode* p = NewNode();
  if (p == nullptr) {
    Error = kErrNoMemory;
    return;
  }
  p->Id = NextId;
  p->Anc = parent;
  Cursor->Sib = p;
  parent->Weight = static_cast<int16_t>(parent->Weight + Cursor->Weight);
  ++parent->Degree;
  Cursor = p;
}

namespace {

TNode* CopyOf(const TNode* source, TTree& destination) {
  TNode* p = destination.NewNode();
  if (p == nullptr) return nullptr;
  p->Flags = static_cast<uint16_t>(source->Flags | nfAdded);
  p->Label = source->Label;
  p->Weight = source->Weight;
  return p;
}

}  // namespace

// Walks the source in pre-order with the copy's node in step. Without a node the copy stops there
// (destination.Error = 1) and what was made so far is returned, linked as in the source.
TNode* TTree::CopyTree(const TNode* node, TTree& destination) {
  if (node == nullptr) return nullptr;
  TNode* top = CopyOf(node, destination);
  if (top == nullptr) {
    destination.Error = kErrNoMemory;
    return nullptr;
  }
  const TNode* s = node;
  TNode* c = top;
  while (true) {
    if (s->Child != nullptr) {
      TNode* k = CopyOf(s->Child, destination);
      if (k == nullptr) break;
      k->Anc = c;
      c->Child = k;
      s = s->Child;
      c = k;
      continue;
    }
    while (s != node && s->Sib == nullptr) {
      s = s->Anc;
      c = c->Anc;
    }
    if (s == node) return top;
    TNode* k = CopyOf(s->Sib, destination);
    if (k == nullptr) break;
    k->Anc = c->Anc;
    c->Sib = k;
    s = s->Sib;
    c = k;
  }
  destination.Error = kErrNoMemory;
  return top;
}

TNode* TTree::NewNode() {
  TNode* p = pool_.Allocate();
  if (p == nullptr) Error = kErrNoMemory;
  return p;
}

void TTree::DisposeNode(TNode* p) { pool_.Free(p); }

std::string TTree::LeafLabelText(const TNode* leaf) const {
  if (LabelTable != nullptr) return LabelTable->DisplayText(leaf->Label);
  return std::to_string(leaf->Label);
}

void TTree::SetName(std::string_view name) {
  std::size_t n = name.size();
  if (n > static_cast<std::size_t>(kMaxTreeName)) {
    n = kMaxTreeName;
    while (n > 0 && (static_cast<unsigned char>(name[n]) & 0xC0) == 0x80) --n;
  }
  Name.assign(name.substr(0, n));
}

void TTree::ComputeWeights() {
  if (Root == nullptr) return;
  for (TNode* v : Postorder(Root)) {
    v->Weight = 0;
    v->Degree = 0;
    if (v->IsLeaf()) v->Weight = 1;
    for (TNode* c : Children(v)) {
      v->Weight = static_cast<int16_t>(v->Weight + c->Weight);
      ++v->Degree;
    }
  }
}

void TTree::ComputeClusters() {
  if (Root == nullptr) return;
  for (TNode* v : Postorder(Root)) {
    v->Cluster.Clear();
    if (v->IsLeaf()) v->Cluster.Include(v->Index);
    for (TNode* c : Children(v)) AddTo(c->Cluster, v->Cluster);
  }
}

void TTree::ComputeLabelClusters() {
  if (Root == nullptr) return;
  for (TNode* v : Postorder(Root)) {
    v->Cluster.Clear();
    if (v->IsLeaf()) v->Cluster.Include(v->Label);
    for (TNode* c : Children(v)) AddTo(c->Cluster, v->Cluster);
  }
}

void TTree::LabelCluster(const TNode* node, TLeafSet& set) const {
  if (!HasAll(tfPruned)) {
    set.Members = node->Cluster.Members;
    return;
  }
  set.Clear();
  for (const TNode* v : Preorder(node)) {
    if (v->IsLeaf()) set.Include(v->Label);
  }
}

void TTree::RenumberLeaves() {
  int numbered = 0;
  for (int i = 1; i <= kMaxNodes && numbered < LeafCount; ++i) {
    if (Nodes[i] == nullptr) continue;
    Nodes[i]->Index = static_cast<uint8_t>(++numbered);
  }
}

// Labels outside 1..100 do not name a leaf and get no entry.
void TTree::RebuildLeafTable() {
  if (Root == nullptr) return;
  for (TNode* v : Preorder(Root)) {
    if (v->IsLeaf() && v->Label >= 1 && v->Label <= kMaxLeaves) Nodes[v->Label] = v;
  }
}

// An internal node numbered past the table (only in a tree beyond the limits) is not stored and
// keeps Label 0.
void TTree::NumberInternalNodes() {
  if (Root == nullptr) return;
  int next = LeafCount;
  for (TNode* v : Preorder(Root)) {
    if (v->IsLeaf()) {
      if (v->Index >= 1 && v->Index <= kMaxNodes) Nodes[v->Index] = v;
    } else if (++next <= kMaxNodes) {
      v->Label = static_cast<uint8_t>(next);
      Nodes[next] = v;
    } else {
      v->Label = 0;
    }
  }
}

void TTree::ClearInternalIds() {
  if (Root == nullptr) return;
  for (TNode* v : Preorder(Root)) {
    if (v->IsInternal()) v->Id = 0;
  }
}

void TTree::ClearMarks() { SetFlagsAll(nfMarked, false); }

void TTree::ClearTable() {
  const int n = std::min(LeafCount + PrunedCount, kMaxNodes);
  for (int i = 1; i <= n; ++i) Nodes[i] = nullptr;
}

void TTree::MarkPath(TNode* node) {
  for (TNode* v = node; v != nullptr; v = v->Anc) v->SetFlags(nfMarked, true);
}

void TTree::MarkPathBetween(TNode* a, TNode* b) {
  if (a == nullptr || b == nullptr) return;
  const TLeafSet ca = a->Cluster;
  const TLeafSet cb = b->Cluster;
  for (TNode* v = a; v != nullptr && Relation(v->Cluster, cb) == 2; v = v->Anc) v->SetFlags(nfMarked, true);
  for (TNode* v = b; v != nullptr && Relation(v->Cluster, ca) == 2; v = v->Anc) v->SetFlags(nfMarked, true);
}

void TTree::SetFlagsAll(uint8_t mask, bool on) {
  if (Root == nullptr) return;
  for (TNode* v : Preorder(Root)) v->SetFlags(mask, on);
}

TNode* TTree::LeftSibling(const TNode* node) const {
  if (node == nullptr || node->Anc == nullptr) return nullptr;
  TNode* s = node->Anc->Child;
  while (s != nullptr && s->Sib != node) s = s->Sib;
  return s;
}

TNode* TTree::FirstLeaf() const { return NthNode(1); }

TNode* TTree::NthNode(int k) const {
  if (k < 1) return nullptr;
  for (int i = 1; i <= kMaxNodes; ++i) {
    if (Nodes[i] != nullptr && --k == 0) return Nodes[i];
  }
  return nullptr;
}

// Only leaves: after NumberInternalNodes internal nodes carry node numbers in Label.
TNode* TTree::LeafByLabel(int label) const {
  for (int i = 1; i <= kMaxNodes; ++i) {
    if (Nodes[i] != nullptr && Nodes[i]->IsLeaf() && Nodes[i]->Label == label) return Nodes[i];
  }
  return nullptr;
}

bool TTree::IsAncestorOf(const TNode* q, const TNode* p) const {
  if (q == nullptr || p == nullptr) return false;
  const TNode* v = p->Anc;
  while (v != nullptr && v != Root && v != q) v = v->Anc;
  return v == q;
}

bool TTree::InFirstChildSubtree(const TNode* node, const TNode* p) const {
  if (node == nullptr || node->Child == nullptr) return false;
  const TNode* v = p;
  while (v != nullptr && v != node->Child && v != node) v = v->Anc;
  return v == node->Child;
}

TNode* TTree::FindLca(const TLeafSet& set) const {
  TNode* v = Root;
  while (v != nullptr) {
    switch (Relation(v->Cluster, set)) {
      case 0:
        return v;
      case 1:
        if (v->Child == nullptr) return v;
        v = v->Child;
        break;
      case 2:
        if (v->Sib == nullptr) return v;
        v = v->Sib;
        break;
      default:
        return v->Anc != nullptr ? v->Anc : v;
    }
  }
  return nullptr;
}

bool TTree::FindCluster(const TLeafSet& set, TNode*& node) const {
  node = nullptr;
  if (set.IsEmpty() || Root == nullptr) return false;
  if (set.Count() == 1) {
    const int k = set.Members.NextMember(0);
    TNode* leaf = k >= 1 ? Nodes[k] : nullptr;
    if (leaf == nullptr || !leaf->IsLeaf()) return false;
    node = leaf;
    return true;
  }
  TNode* v = FindLca(set);
  if (v != Root) {
    if (v->Cluster != set) return false;
    node = v;
    return true;
  }
  TLeafSet complement;
  Difference(TLeafSet(LeafRange(LeafCount)), set, complement);
  v = FindLca(complement);
  if (v == nullptr || v->Cluster != complement) return false;
  node = v;
  return true;
}

TNode* TTree::CommonAncestor(TNode* a, TNode* b) const {
  switch (Relation(b->Cluster, a->Cluster)) {
    case 1:
      return b;
    case 3:
      return a;
    case 2: {
      TNode* v = a;
      while (v != nullptr && Relation(b->Cluster, v->Cluster) == 2) v = v->Anc;
      return v;
    }
    default:
      return nullptr;
  }
}

// In-order over the Child/Sib binary form (child subtree, node, sibling subtree) is post-order of
// the tree itself.
TNode* TTree::FindHeavyNode(bool& exactHalf) const {
  exactHalf = false;
  if (Root == nullptr) return nullptr;
  const int half = LeafCount / 2;
  for (TNode* v : Postorder(Root)) {
    if (v->IsInternal() && v->Weight >= half) {
      exactHalf = v->Weight == half && LeafCount % 2 == 0;
      return v;
    }
  }
  return nullptr;
}

// Sets that cannot be a new cluster change nothing: fewer than two members, the whole tree, a set
// with members outside the tree, and a set that overlaps a cluster of the tree, including one that
// overlaps a later sibling of the first child it contains (the descent alone does not see those).
void TTree::InsertCluster(const TLeafSet& set) {
  if (Root == nullptr) return;
  const int size = set.Count();
  if (size < 2 || size >= Root->Cluster.Count() || !ContainsSet(Root->Cluster, set)) return;
  TNode* p = Root;
  TNode* q = Root->Child;
  bool afterChildStep = true;
  while (q != nullptr) {
    const int r = Relation(q->Cluster, set);
    if (r == 1) {
      p = q;
      q = q->Child;
      afterChildStep = true;
    } else if (r == 2) {
      p = q;
      q = q->Sib;
      afterChildStep = false;
    } else if (r == 3) {
      break;
    } else {
      return;
    }
  }
  // With current clusters the descent always ends at a child inside the set; running off the
  // list means the clusters do not describe the tree.
  if (q == nullptr) return;
  for (const TNode* s = q->Sib; s != nullptr; s = s->Sib) {
    if (Relation(s->Cluster, set) == 4) return;
  }
  TNode* n = NewNode();
  if (n == nullptr) return;
  ++InternalCount;
  n->Id = static_cast<int16_t>(InternalCount + LeafCount);
  n->Weight = static_cast<int16_t>(size);
  n->Cluster.Members = set.Members;

  TNode* parent = afterChildStep ? p : p->Anc;
  if (afterChildStep) {
    p->Child = n;
  } else {
    p->Sib = n;
  }
  n->Anc = parent;
  n->Child = q;
  TNode* rest = q->Sib;
  q->Anc = n;
  q->Sib = nullptr;
  n->Sib = nullptr;
  TNode* inside = q;
  TNode* outside = n;
  int degree = 1;
  while (rest != nullptr) {
    TNode* next = rest->Sib;
    rest->Sib = nullptr;
    if (ContainsSet(set, rest->Cluster)) {
      rest->Anc = n;
      inside->Sib = rest;
      inside = rest;
      ++degree;
    } else {
      outside->Sib = rest;
      outside = rest;
    }
    rest = next;
  }
  n->Degree = static_cast<uint8_t>(degree);
  parent->Degree = static_cast<uint8_t>(parent->Degree + 1 - degree);
  n->SetFlags(nfAdded, true);
  Cursor = n;
}

// Entries are checked: the index may come from outside (a leaf selection, a stored tree).
void TTree::DeleteLeaf(int i) {
  if (!UnlinkLeaf(i)) return;
  RenumberLeaves();
  ComputeClusters();
}

void TTree::DeleteLeaves(const TLeafSet& leaves) {
  bool changed = false;
  for (int i = leaves.Members.NextMember(1); i > 0; i = leaves.Members.NextMember(i + 1)) {
    changed = UnlinkLeaf(i) || changed;
  }
  if (!changed) return;
  RenumberLeaves();
  ComputeClusters();
}

bool TTree::UnlinkLeaf(int i) {
  if (i < 1 || i > kMaxNodes) return false;
  TNode* leaf = Nodes[i];
  if (leaf == nullptr || !leaf->IsLeaf()) return false;
  TNode* r = leaf->Anc;
  if (r == nullptr) {
    Root = nullptr;
    DisposeNode(leaf);
  } else if (r->Child != nullptr && r->Child->Sib != nullptr && r->Child->Sib->Sib == nullptr) {
    TNode* s = r->Child == leaf ? r->Child->Sib : r->Child;
    TNode* up = r->Anc;
    s->Anc = up;
    s->Sib = r->Sib;
    if (up == nullptr) {
      Root = s;
      s->Sib = nullptr;
    } else if (up->Child == r) {
      up->Child = s;
    } else {
      LeftSibling(r)->Sib = s;
    }
    for (TNode* v = up; v != nullptr; v = v->Anc) --v->Weight;
    if (Cursor == r) Cursor = Root;
    DisposeNode(r);
    DisposeNode(leaf);
    --InternalCount;
  } else {
    if (r->Child == leaf) {
      r->Child = leaf->Sib;
    } else {
      LeftSibling(leaf)->Sib = leaf->Sib;
    }
    for (TNode* v = r; v != nullptr; v = v->Anc) --v->Weight;
    --r->Degree;
    DisposeNode(leaf);
  }
  if (Cursor == leaf) Cursor = Root;
  Nodes[i] = nullptr;
  --LeafCount;
  ++PrunedCount;
  return true;
}

void TTree::PruneTo(const TLeafSet& set) {
  TLeafSet doomed;
  Difference(TLeafSet(LeafRange(std::min(LeafCount + PrunedCount, kMaxNodes))), set, doomed);
  DeleteLeaves(doomed);
  SetFlags(tfPruned, true);
}

// Without a node the resolution stops (Error = 1); the tree stays consistent but keeps polytomies
// and gets no tfResolved.
void TTree::Resolve() {
  if (IsBinary() || Root == nullptr) return;
  bool complete = true;
  for (TNode* v : Preorder(Root)) {
    while (v->Child != nullptr && v->Child->Sib != nullptr && v->Child->Sib->Sib != nullptr) {
      TNode* m = NewNode();
      if (m == nullptr) {
        complete = false;
        break;
      }
      TNode* a = v->Child;
      TNode* b = a->Sib;
      m->SetFlags(nfAdded, true);
      m->Degree = 2;
      m->Anc = v;
      m->Child = a;
      m->Sib = b->Sib;
      a->Anc = m;
      b->Anc = m;
      b->Sib = nullptr;
      v->Child = m;
      ++InternalCount;
    }
    if (!complete) break;
  }
  ComputeWeights();
  ComputeClusters();
  if (complete) SetFlags(tfResolved, true);
}

bool TTree::Rotate(TNode* node) {
  if (node == nullptr || !node->IsInternal()) return false;
  TNode* a = node->Child;
  if (a == nullptr || a->Sib == nullptr || a->Sib->Sib != nullptr) return false;
  TNode* b = a->Sib;
  node->Child = b;
  b->Sib = a;
  a->Sib = nullptr;
  return true;
}

void TTree::AssignLabels(std::span<const uint8_t> perm) {
  const int n = std::min({static_cast<int>(LeafCount), static_cast<int>(perm.size()), kMaxNodes});
  for (int i = 1; i <= n; ++i) {
    if (Nodes[i] != nullptr) Nodes[i]->Label = perm[i - 1];
  }
  RebuildLeafTable();
  RenumberLeaves();
}

void TTree::AssignLabelsFromSet(const TLeafSet& set) {
  TLeafSet members = set;
  int label = members.First();
  for (int i = 1; i <= LeafCount && i <= kMaxNodes && label != 0; ++i) {
    if (Nodes[i] != nullptr) Nodes[i]->Label = static_cast<uint8_t>(label);
    label = members.HasNext() ? members.Next() : 0;
  }
}

void TTree::StartPostorder() {
  Stack.Clear();
  TNode* v = Root;
  while (v != nullptr && v->Child != nullptr) {
    Stack.Push(v);
    v = v->Child;
  }
  Cursor = v;
}

void TTree::NextPostorder() {
  if (Cursor != nullptr && Cursor->Sib != nullptr) {
    TNode* v = Cursor->Sib;
    while (v->Child != nullptr) {
      Stack.Push(v);
      v = v->Child;
    }
    Cursor = v;
  } else {
    Cursor = Stack.Pop();
  }
}
