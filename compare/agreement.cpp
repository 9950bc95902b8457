#include "compare/agreement.h"

#include <array>
#include <cstdint>
#include <memory>

#include "output/error_info.h"
#include "output/progress.h"

namespace {

constexpr int kNone = -1;

// A binary tree in arrays: node 0 is the root and every node comes before its children, so a
// backward sweep visits children first. Left[v] = Right[v] = kNone at a leaf.
struct TBinaryTree {
  int Count = 0;
  std::array<int16_t, kNodeTableSize> Left{}, Right{};
  std::array<uint8_t, kNodeTableSize> Leaf{};  // leaf number, 0 at internal nodes
  std::array<TLeafBits, kNodeTableSize> Cluster{};

  bool IsLeaf(int v) const { return Left[v] == kNone; }

  void Clear() { Count = 0; }
  // A new node, or kNone when the table is full.
  int Add(int leaf) {
    if (Count >= kNodeTableSize) return kNone;
    Left[Count] = Right[Count] = kNone;
    Leaf[Count] = static_cast<uint8_t>(leaf);
    return Count++;
  }
  void Link(int parent, int left, int right) {
    Left[parent] = static_cast<int16_t>(left);
    Right[parent] = static_cast<int16_t>(right);
  }
  void ComputeClusters() {
    for (int v = Count - 1; v >= 0; --v) {
      if (IsLeaf(v)) {
        Cluster[v] = TLeafBits();
        Cluster[v].Include(Leaf[v]);
      } else {
        Cluster[v] = Cluster[Left[v]] | Cluster[Right[v]];
      }
    }
  }
};

// Checks a leaf of the input and records it; false when its number lies outside 1..n or was seen.
bool TakeLeaf(const TNode* v, int n, TLeafBits& seen) {
  if (v->Child != nullptr || v->Index < 1 || v->Index > n || seen.Contains(v->Index)) return false;
  seen.Include(v->Index);
  return true;
}

// The subtree below v of a rooted tree; kNone when a node has other than 0 or 2 children.
int CopyRooted(const TNode* v, int n, TLeafBits& seen, TBinaryTree& out) {
  if (v->IsLeaf()) return TakeLeaf(v, n, seen) ? out.Add(v->Index) : kNone;
  const TNode* first = v->Child;
  if (first == nullptr || first->Sib == nullptr || first->Sib->Sib != nullptr) return kNone;
  const int id = out.Add(0);
  if (id == kNone) return kNone;
  const int left = CopyRooted(first, n, seen, out);
  if (left == kNone) return kNone;
  const int right = CopyRooted(first->Sib, n, seen, out);
  if (right == kNone) return kNone;
  out.Link(id, left, right);
  return id;
}

bool LoadRooted(const TTree& tree, int n, TBinaryTree& out, TLeafBits& leaves) {
  out.Clear();
  leaves = TLeafBits();
  if (tree.Root == nullptr || CopyRooted(tree.Root, n, leaves, out) == kNone) return false;
  out.ComputeClusters();
  return true;
}

// An unrooted tree seen through its rooted storage. A root of two children is only an anchor: its
// children are each other's neighbours. A node's neighbours are its children in order, then the
// node above it.
class TUnrootedView {
 public:
  // False unless the leaves lie in 1..n once each and every other node has three neighbours.
  bool Load(const TTree& tree, int n) {
    root_ = tree.Root;
    leaves_ = TLeafBits();
    leafNode_.fill(nullptr);
    if (root_ == nullptr) return false;
    anchor_ = root_->Child != nullptr && root_->Child->Sib != nullptr && root_->Child->Sib->Sib == nullptr;
    for (const TNode* v : Preorder(root_)) {
      if (v->IsLeaf()) {
        if (!TakeLeaf(v, n, leaves_)) return false;
        leafNode_[v->Index] = v;
        continue;
      }
      int children = 0;
      for (const TNode* c = v->Child; c != nullptr; c = c->Sib) ++children;
      const int wanted = v != root_ ? 2 : anchor_ ? 2 : 3;
      if (children != wanted) return false;
    }
    return true;
  }
  const TLeafBits& Leaves() const { return leaves_; }

  // The tree rooted on the branch to leaf `leaf` (which must be present): (leaf, rest).
  void RootAt(int leaf, TBinaryTree& out) const {
    out.Clear();
    const TNode* v = leafNode_[leaf];
    const TNode* u = Up(v);
    if (u == nullptr) {
      out.Add(leaf);
    } else {
      const int root = out.Add(0);
      const int left = out.Add(leaf);
      const int right = Copy(u, v, out);
      out.Link(root, left, right);
    }
    out.ComputeClusters();
  }

 private:
  const TNode* Up(const TNode* v) const {
    const TNode* a = v->Anc;
    if (a == nullptr || a != root_ || !anchor_) return a;
    return a->Child == v ? a->Child->Sib : a->Child;
  }
  // The subtree of x seen from its neighbour `from`.
  int Copy(const TNode* x, const TNode* from, TBinaryTree& out) const {
    if (x->IsLeaf()) return out.Add(x->Index);
    const int id = out.Add(0);
    if (id == kNone) return kNone;
    std::array<int, 2> parts{kNone, kNone};
    int k = 0;
    auto take = [&](const TNode* y) {
      if (y != nullptr && y != from && k < 2) parts[k++] = Copy(y, x, out);
    };
    for (const TNode* c : Children(x)) take(c);
    take(Up(x));
    out.Link(id, parts[0], parts[1]);
    return id;
  }

  const TNode* root_ = nullptr;
  bool anchor_ = false;
  TLeafBits leaves_;
  std::array<const TNode*, kMaxLeaves + 1> leafNode_{};
};

struct TChainItem {
  int Pred;     // best earlier item, kNone for none
  int Count;    // leaves of the item
  int PathLabel;
  int Length;   // best chain length ending here
  TLeafBits Leaves;
};

// The scratch of one recursion level. A piece lies in a lighter (or, on a tie, the first) side of
// a branch point of the restricted first tree, so it has at most half the leaves of its level;
// pieces of fewer than three leaves do not recurse, so 100 leaves need 6 levels.
struct TLevel {
  std::array<uint8_t, kMaxLeaves + 1> PathLabel{};
  std::array<TLeafBits, kMaxLeaves + 2> LabelLeaves{};
  std::array<TChainItem, kMaxLeaves + 1> Items{};
};
constexpr int kLevels = 8;

class TAgreementSearch {
 public:
  TAgreementSearch(const TBinaryTree& t1, const TBinaryTree& t2) : t1_(t1), t2_(t2) {}

  // Greatest agreement set of the two trees restricted to `s`, or kNone when the user cancelled.
  // Only sets larger than `floor` are sought: the result is `floor` (leaves empty) when there is
  // none.
  int Solve(TLeafBits s, int depth, TLeafBits& bestLeaves, int floor = 0) {
    bestLeaves = TLeafBits();
    // Read only: the thread that runs the command stores the error.
    if (CancelRequested()) return kNone;
    // Unreachable by the bound on pieces above; guards the level table all the same.
    if (depth >= kLevels) return kNone;
    TLevel& lv = levels_[static_cast<std::size_t>(depth)];
    int best = floor;
    while (best < s.Count()) {
      const int b = LabelHeavyPath(s, lv);
      const int last = ChainAlongSecondPath(s, b, depth, lv);
      if (last == kNone) return kNone;
      if (lv.Items[last].Length > best) {
        best = lv.Items[last].Length;
        bestLeaves = TLeafBits();
        for (int i = last; i != kNone; i = lv.Items[i].Pred) bestLeaves = bestLeaves | lv.Items[i].Leaves;
      }
      s.Exclude(b);
    }
    return best;
  }

 private:
  // Follows the heavy path of the first tree restricted to s (ties to the second child), labels
  // the leaves off the path below the k-th branch point with k, and returns the leaf b at its end,
  // which gets the last label.
  int LabelHeavyPath(const TLeafBits& s, TLevel& lv) const {
    int v = 0;
    int k = 1;
    while (!t1_.IsLeaf(v)) {
      const TLeafBits left = t1_.Cluster[t1_.Left[v]] & s;
      const TLeafBits right = t1_.Cluster[t1_.Right[v]] & s;
      if (left.IsEmpty()) {
        v = t1_.Right[v];
        continue;
      }
      if (right.IsEmpty()) {
        v = t1_.Left[v];
        continue;
      }
      const bool firstHeavier = left.Count() > right.Count();
      const TLeafBits& off = firstHeavier ? right : left;
      lv.LabelLeaves[k] = off;
      for (int x = off.NextMember(1); x > 0; x = off.NextMember(x + 1)) lv.PathLabel[x] = static_cast<uint8_t>(k);
      ++k;
      v = firstHeavier ? t1_.Left[v] : t1_.Right[v];
    }
    const int b = t1_.Leaf[v];
    lv.PathLabel[b] = static_cast<uint8_t>(k);
    lv.LabelLeaves[k] = TLeafBits();
    lv.LabelLeaves[k].Include(b);
    return b;
  }

  // Among items[0, end), the one with the largest Length whose PathLabel is below `label` (the
  // first on ties), or kNone.
  static int BestPredecessor(const TLevel& lv, int end, int label) {
    int pred = kNone;
    for (int j = 0; j < end; ++j) {
      const TChainItem& item = lv.Items[j];
      if (item.PathLabel < label && (pred == kNone || item.Length > lv.Items[pred].Length)) pred = j;
    }
    return pred;
  }

  static void AddItem(TLevel& lv, int& count, int predEnd, int label, int size, const TLeafBits& leaves) {
    TChainItem& item = lv.Items[count];
    item.Count = size;
    item.PathLabel = label;
    item.Leaves = leaves;
    item.Pred = BestPredecessor(lv, predEnd, label);
    item.Length = item.Count + (item.Pred == kNone ? 0 : lv.Items[item.Pred].Length);
    ++count;
  }

  // Walks the second tree's path to b (restricted to s) from the root down and builds the chain
  // items; returns the index of the last item (leaf b), or kNone when the user cancelled.
  int ChainAlongSecondPath(const TLeafBits& s, int b, int depth, TLevel& lv) {
    int count = 0;
    int v = 0;
    while (!t2_.IsLeaf(v)) {
      const TLeafBits left = t2_.Cluster[t2_.Left[v]] & s;
      const TLeafBits right = t2_.Cluster[t2_.Right[v]] & s;
      if (left.IsEmpty()) {
        v = t2_.Right[v];
        continue;
      }
      if (right.IsEmpty()) {
        v = t2_.Left[v];
        continue;
      }
      const bool bLeft = left.Contains(b);
      TLeafBits rest = bLeft ? right : left;
      const int earlier = count;
      // Groups of equal label, in increasing order of their first leaf.
      while (!rest.IsEmpty()) {
        const int label = lv.PathLabel[rest.NextMember(1)];
        const TLeafBits group = rest & lv.LabelLeaves[label];
        rest = rest - group;
        const int m = group.Count();
        if (m <= 2) {
          AddItem(lv, count, earlier, label, m, group);
        } else {
          TLeafBits sub;
          const int size = Solve(group, depth + 1, sub);
          if (size == kNone) return kNone;
          AddItem(lv, count, earlier, label, size, sub);
        }
      }
      v = bLeft ? t2_.Left[v] : t2_.Right[v];
    }
    TLeafBits leafB;
    leafB.Include(b);
    AddItem(lv, count, count, lv.PathLabel[b], 1, leafB);
    return count - 1;
  }

  const TBinaryTree& t1_;
  const TBinaryTree& t2_;
  std::array<TLevel, kLevels> levels_{};
};

int Finish(int size, const TLeafBits& found, TLeafSet& leaves) {
  leaves.Clear();
  if (size > 0) leaves.SetFrom(found);
  return size;
}

int Interrupted(int size) {
  if (size == kNone) SetErrorCode(kErrUserInterrupt);
  return size;
}

}  // namespace

// The two trees and the search levels.
struct TAgreementWorkspace {
  TBinaryTree T1, T2;
  TAgreementSearch Search{T1, T2};
  TUnrootedView U1, U2;
};

TAgreementWork::TAgreementWork() : work_(std::make_unique<TAgreementWorkspace>()) {}
TAgreementWork::~TAgreementWork() = default;

int TAgreementWork::Rooted(const TTree& t1, const TTree& t2, int n, TLeafSet& leaves) {
  leaves.Clear();
  if (n < 1 || n > kMaxLeaves) return 0;
  TLeafBits leaves1, leaves2;
  if (!LoadRooted(t1, n, work_->T1, leaves1) || !LoadRooted(t2, n, work_->T2, leaves2) || leaves1 != leaves2)
    return 0;
  TLeafBits found;
  return Finish(work_->Search.Solve(leaves1, 0, found), found, leaves);
}

// A rooting on the branch to leaf v finds a set at least as large as any agreement set holding
// v. So once the rootings on some leaves have found `best`, a larger set holds none of them: the
// next rooting searches only the leaves not yet tried, and none is needed when they are no more
// than `best`. The first rooting that finds the greatest size is the one that the search of every
// leaf at every rooting finds first, since the set it finds there holds no leaf tried before it.
int TAgreementWork::Search(const TTree& t1, const TTree& t2, int n, int& root) {
  root = 0;
  if (n < 1 || n > kMaxLeaves) return 0;
  TAgreementWorkspace& w = *work_;
  if (!w.U1.Load(t1, n) || !w.U2.Load(t2, n) || w.U1.Leaves() != w.U2.Leaves()) return 0;
  TLeafBits untried = w.U1.Leaves();
  int best = 0;
  for (int v = untried.NextMember(1); v > 0 && untried.Count() > best; v = untried.NextMember(v + 1)) {
    w.U1.RootAt(v, w.T1);
    w.U2.RootAt(v, w.T2);
    TLeafBits found;
    const int size = w.Search.Solve(untried, 0, found, best);
    if (size == kNone) return kNone;
    if (size > best) {
      best = size;
      root = v;
    }
    untried.Exclude(v);
  }
  return best;
}

int TAgreementWork::Unrooted(const TTree& t1, const TTree& t2, int n, TLeafSet& leaves) {
  leaves.Clear();
  int root = 0;
  const int best = Search(t1, t2, n, root);
  if (best <= 0) return best;
  TAgreementWorkspace& w = *work_;
  w.U1.RootAt(root, w.T1);
  w.U2.RootAt(root, w.T2);
  TLeafBits found;
  return Finish(w.Search.Solve(w.U1.Leaves(), 0, found), found, leaves);
}

int TAgreementWork::UnrootedSize(const TTree& t1, const TTree& t2, int n) {
  int root = 0;
  return Search(t1, t2, n, root);
}

int RootedAgreement(const TTree& t1, const TTree& t2, int n, TLeafSet& leaves) {
  TAgreementWork work;
  return Interrupted(work.Rooted(t1, t2, n, leaves));
}

int UnrootedAgreement(const TTree& t1, const TTree& t2, int n, TLeafSet& leaves) {
  TAgreementWork work;
  return Interrupted(work.Unrooted(t1, t2, n, leaves));
}
