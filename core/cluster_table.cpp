#include "core/cluster_table.h"

#include <limits>
#include <new>

#include "core/tree.h"
#include "output/text_sink.h"

TClusterTable::TClusterTable() : slots_(kSlots) {}

void TClusterTable::Init() { Done(); }

// The counts go with the records, so a table is never left counting clusters it no longer holds.
void TClusterTable::Done() {
  for (auto& slot : slots_) slot.reset();
  cluster_count_ = 0;
  visited_ = 0;
  cursor_ = -1;
}

int TClusterTable::Add(const TLeafSet& cluster) {
  const int size = SlotCount();
  const int h = cluster.Hash(size);
  int i = h;
  do {
    auto& slot = slots_[static_cast<std::size_t>(i)];
    if (slot == nullptr) {
      try {
        slot = std::make_unique<TClusterRecord>();
      } catch (const std::bad_alloc&) {
        return -2;
      }
      slot->Frequency = 1;
      slot->Cluster.Members = cluster.Members;
      ++cluster_count_;
      return 0;
    }
    if (slot->Cluster == cluster) {
      // A tree with one-child nodes can add a cluster more than once; the count stops at the top.
      if (slot->Frequency < std::numeric_limits<int16_t>::max()) ++slot->Frequency;
      return 0;
    }
    i = i + 1 == size ? 0 : i + 1;
  } while (i != h);
  return -1;
}

int TClusterTable::NextUsed(int from) const {
  if (from >= SlotCount()) return SlotCount();
  int i = from + 1;
  while (i < SlotCount() && SlotIsEmpty(i)) ++i;
  return i;
}

bool TClusterTable::Take(int slot, TLeafSet& set, int& freq) {
  cursor_ = static_cast<int16_t>(slot);
  if (slot >= SlotCount()) {
    set.Clear();
    freq = 0;
    return false;
  }
  set.Members = ClusterOf(slot).Members;
  freq = FrequencyOf(slot);
  return true;
}

bool TClusterTable::FirstCluster(TLeafSet& set, int& freq) {
  const bool found = Take(NextUsed(-1), set, freq);
  visited_ = found ? 1 : 0;
  return found;
}

bool TClusterTable::NextCluster(TLeafSet& set, int& freq) {
  const bool found = Take(NextUsed(cursor_), set, freq);
  if (found) ++visited_;
  return found;
}

void TClusterTable::Report(TTextSink& sink, int n) const {
  Write(sink, "\n");
  WriteLn(sink, "Cluster table");
  WriteLn(sink, "");
  PrintRuler(sink, 4, 10, n);
  int row = 0;
  for (int i = NextUsed(-1); i < SlotCount(); i = NextUsed(i)) {
    TStringSink presence;
    PrintPresence(presence, n, ClusterOf(i));
    WriteLn(sink, IntText(++row, 3), " ", presence.Text(), IntText(FrequencyOf(i), 5));
  }
  WriteLn(sink, "");
}

int AddTreeClusters(TClusterTable& table, const TTree& tree) {
  if (tree.Root == nullptr) return 0;
  for (const TNode* v : Preorder(static_cast<const TNode*>(tree.Root))) {
    if (v == tree.Root || !v->IsInternal()) continue;
    const int result = table.Add(v->Cluster);
    if (result != 0) return result;
  }
  return 0;
}
