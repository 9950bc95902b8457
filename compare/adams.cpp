/*
 * Builds the consensus from the root down, starting from a star tree. For each internal node of
 * more than two leaves, Compute copies the cluster into Subset, SplitNode refines Partition with
 * one pass per active tree, and Compute inserts the resulting blocks into Tree. Each pass needs
 * NextTree before its Split calls, and Close must run before BlockTotal is read.
 */
#include "compare/adams.h"

#include <algorithm>
#include <new>

#include "output/error_info.h"
#include "output/progress.h"
#include "profile/profile.h"

void TProductPartition::Start(const TLeafSet& subset, int n) {
  LeafCount = static_cast<uint8_t>(std::clamp(n, 0, kMaxLeaves));
  for (int k = subset.Members.NextMember(1); k >= 1 && k <= LeafCount; k = subset.Members.NextMember(k + 1))
    At(1, k) = 1;
  Current = 1;
  Previous = 2;
  // With no active tree this stays 0, so Close reports no blocks and nothing is inserted.
  Blocks = 0;
  BlockTotal = 0;
}

void TProductPartition::NextTree() {
  std::swap(Current, Previous);
  Blocks = 0;
}

// Two leaves share a new label only if they share both the part and the previous label. With
// previous labels 1, 1, 2 on leaves 1, 2, 3, part {1, 3} gets labels 1 and 2, then part {2} gets
// 3.
void TProductPartition::Split(TLeafSet part) {
  for (int x = part.Members.NextMember(1); x >= 1 && x <= LeafCount; x = part.Members.NextMember(1)) {
    ++Blocks;
    const uint8_t old = At(Previous, x);
    At(Current, x) = Blocks;
    part.Exclude(x);
    for (int y = part.Members.NextMember(x + 1); y >= 1 && y <= LeafCount; y = part.Members.NextMember(y + 1)) {
      if (At(Previous, y) != old) continue;
      At(Current, y) = Blocks;
      part.Exclude(y);
    }
  }
}

TLeafSet TProductPartition::Block(int label, const TLeafSet& subset) const {
  TLeafSet block;
  for (int k = subset.Members.NextMember(1); k >= 1 && k <= LeafCount; k = subset.Members.NextMember(k + 1)) {
    if (At(Current, k) == label) block.Include(k);
  }
  return block;
}

TAdams::TAdams(TProfile& profile) : TConsensus(profile) {
  try {
    Tree = std::make_unique<TTree>();
  } catch (const std::bad_alloc&) {
    // Tree stays null, which Compute reports as kErrNoMemory.
    return;
  }
  Tree->MakeStar(LeafTotal());
}

bool TAdams::SplitNode() {
  Partition.Start(Subset, LeafTotal());
  for (int i = 1; i <= Profile->TreeCount(); ++i) {
    if (!Profile->Trees.IsActive(i)) continue;
    ProgressNumber(piTreeNumber, i);
    if (CheckCancel()) return false;
    if (!ReadTree(i, Work)) return false;
    // Every leaf of the node must fall into a child of the ancestor, or it would keep a stale label.
    if (Work.Root == nullptr || !ContainsSet(Work.Root->Cluster, Subset)) {
      SetErrorCode(kErrInvalidLeafNumber);
      return false;
    }
    // The children of the common ancestor divide Subset into at least two parts, so every block is
    // smaller than the node and the descent ends.
    const TNode* lca = Work.FindLca(Subset);
    Partition.NextTree();
    for (const TNode* c : Children(lca)) {
      TLeafSet part;
      Intersect(c->Cluster, Subset, part);
      if (!part.IsEmpty()) Partition.Split(part);
    }
  }
  Partition.Close();
  return true;
}

bool TAdams::Compute(TTextSink& sink) {
  if (Tree == nullptr || Tree->Error != 0) {
    SetErrorCode(kErrNoMemory);
    return false;
  }
  // Blocks go in below the node being visited, so the walk reaches them in turn.
  for (TNode* v : Preorder(Tree->Root)) {
    // Two leaves could only split into single leaves, so such a node is final.
    if (!v->IsInternal() || v->Cluster.Count() <= 2) continue;
    Subset = v->Cluster;
    ++Step;
    ProgressNumber(piCluster, Step);
    if (CheckCancel()) return false;
    if (!SplitNode()) return false;
    for (int b = 1; b <= Partition.BlockTotal; ++b) {
      Tree->InsertCluster(Partition.Block(b, Subset));
      if (Tree->Error != 0) {
        SetErrorCode(kErrNoMemory);
        return false;
      }
    }
  }
  Finish(sink);
  return true;
}

void TAdams::SetName() { Tree->SetName("Adams"); }
