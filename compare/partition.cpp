#include "compare/partition.h"

#include "compare/consensus.h"
#include "core/tree.h"

namespace {

TNode* LowestLeaf(const TTree& tree) {
  TNode* lowest = nullptr;
  for (TNode* v : tree.Nodes) {
    if (v != nullptr && v->IsLeaf() && (lowest == nullptr || v->Index < lowest->Index)) lowest = v;
  }
  return lowest;
}

// Roots an unrooted tree above its lowest leaf; true when the root then has a child holding all
// leaves but that one.
bool RootOnLowestLeaf(TTree& tree, bool& ok) {
  ok = true;
  if (tree.HasAll(tfRooted) || tree.Root == nullptr) return false;
  tree.Reroot(LowestLeaf(tree));
  tree.SetFlags(tfRooted, false);
  if (tree.Error != 0) ok = false;
  int leaves = 0;
  for (const TNode* v : Preorder(static_cast<const TNode*>(tree.Root))) {
    if (v->IsLeaf()) ++leaves;
  }
  for (const TNode* c : Children(static_cast<const TNode*>(tree.Root))) {
    if (c->Cluster.Count() == leaves - 1 && leaves > 2) return true;
  }
  return false;
}

}  // namespace

int16_t PartitionDistance(TTree& t1, TTree& t2) {
  bool ok1 = true;
  bool ok2 = true;
  const bool trivial1 = RootOnLowestLeaf(t1, ok1);
  const bool trivial2 = RootOnLowestLeaf(t2, ok2);
  if (!ok1 || !ok2) return -1;
  TIntervalTable table;
  if (!table.Fill(t1)) return -1;
  int clusters2 = 0;
  const int shared = table.SharedClusters(t2, clusters2);
  // The trivial split is shared when both trees carry it and a difference when one does.
  const int d = table.Count + clusters2 - 2 * shared - (trivial1 != trivial2 ? 1 : 0);
  return static_cast<int16_t>(d);
}
