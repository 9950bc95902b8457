#include "core/cluster_table.h"

#include <algorithm>
#include <array>
#include <bit>
#include <limits>
#include <new>

#include "core/tree.h"
#include "core/tree_storage.h"
#include "output/text_sink.h"

namespace {

uint64_t Mix(const TLeafBits& bits) {
  uint64_t x = bits.W[0] * 0x9E3779B97F4A7C15u ^ (bits.W[1] + 0x632BE59BD9B4E019u) * 0xC2B2AE3D27D4EB4Fu;
  x ^= x >> 31;
  x *= 0xBF58476D1CE4E5B9u;
  return x ^ (x >> 29);
}

}  // namespace

TClusterTable::TClusterTable(int maxSlots) : max_slots_(maxSlots < kSlots ? kSlots : maxSlots) { Reset(kSlots); }

void TClusterTable::Init() { Done(); }

// The counts go with the records, so a table is never left counting clusters it no longer holds.
void TClusterTable::Done() {
  try {
    Reset(kSlots);
  } catch (const std::bad_alloc&) {
    // Without room for fresh tables the current ones are emptied in place.
    for (auto& slot : slots_) slot = TClusterSlot();
    for (std::size_t i = 0; i < skip_.size(); ++i) skip_[i] = static_cast<int32_t>(i);
    for (auto& entry : index_) entry = 0;
    cluster_count_ = 0;
    visited_ = 0;
    cursor_ = -1;
  }
}

void TClusterTable::Reset(int size) {
  const bool first = size == kSlots;
  std::size_t index_size = 1;
  while (first && index_size <= 2 * static_cast<std::size_t>(size)) index_size *= 2;
  std::vector<TClusterSlot, THugePageAllocator<TClusterSlot>> slots(static_cast<std::size_t>(size));
  std::vector<int32_t> skip(first ? static_cast<std::size_t>(size) : 0);
  std::vector<int32_t> index(first ? index_size : 0, 0);
  for (std::size_t i = 0; i < skip.size(); ++i) skip[i] = static_cast<int32_t>(i);
  slots_.swap(slots);
  skip_.swap(skip);
  index_.swap(index);
  cluster_count_ = 0;
  visited_ = 0;
  cursor_ = -1;
}

int TClusterTable::FirstFreeFrom(int from) {
  const int size = SlotCount();
  int r = from;
  while (r < size && skip_[static_cast<std::size_t>(r)] != r) r = skip_[static_cast<std::size_t>(r)];
  for (int v = from; v < size && skip_[static_cast<std::size_t>(v)] != v;) {
    const int next = skip_[static_cast<std::size_t>(v)];
    skip_[static_cast<std::size_t>(v)] = r;
    v = next;
  }
  return r;
}

int TClusterTable::Find(const TLeafBits& cluster) const {
  const std::size_t mask = index_.size() - 1;
  for (std::size_t pos = Mix(cluster) & mask; index_[pos] != 0; pos = (pos + 1) & mask) {
    const int slot = index_[pos] - 1;
    if (slots_[static_cast<std::size_t>(slot)].Holds(cluster)) return slot;
  }
  return -1;
}

int TClusterTable::HomeSlot(const TLeafSet& cluster) const {
  if (IsGrown()) return static_cast<int>(Mix(cluster.Members) & static_cast<uint64_t>(SlotCount() - 1));
  return cluster.Hash(kSlots);
}

// Linear probing from the hash: the cluster's slot, else the first empty slot after the hash,
// cyclically.
int TClusterTable::Probe(const TLeafSet& cluster) {
  if (IsGrown()) return ProbeGrown(cluster.Members);
  const int found = Find(cluster.Members);
  if (found >= 0) return found;
  const int size = SlotCount();
  int slot = FirstFreeFrom(cluster.Hash(size));
  if (slot == size) slot = FirstFreeFrom(0);
  return slot == size ? -1 : slot;
}

int TClusterTable::ProbeGrown(const TLeafBits& cluster) const {
  const std::size_t mask = slots_.size() - 1;
  std::size_t pos = Mix(cluster) & mask;
  for (std::size_t n = 0; n <= mask; ++n, pos = (pos + 1) & mask) {
    const TClusterSlot& slot = slots_[pos];
    if (slot.Frequency() == 0 || slot.Holds(cluster)) return static_cast<int>(pos);
  }
  return -1;
}

void TClusterTable::Place(int slot, const TLeafBits& cluster, int freq) {
  TClusterSlot& record = slots_[static_cast<std::size_t>(slot)];
  record.Low = cluster.W[0];
  record.High = cluster.W[1] | static_cast<uint64_t>(freq) << TClusterSlot::kFrequencyShift;
  ++cluster_count_;
  if (IsGrown()) return;
  skip_[static_cast<std::size_t>(slot)] = slot + 1;
  const std::size_t mask = index_.size() - 1;
  std::size_t pos = Mix(cluster) & mask;
  while (index_[pos] != 0) pos = (pos + 1) & mask;
  index_[pos] = slot + 1;
}

int TClusterTable::Grow() {
  int64_t limit = kGrownSlots;
  while (2 * limit <= max_slots_) limit *= 2;
  if (limit > max_slots_) return -1;
  // Room for four times the clusters, so the grown table starts at most a quarter full.
  int64_t size = kGrownSlots;
  while (size <= SlotCount() || size < 4 * int64_t{cluster_count_ + 1}) size *= 2;
  size = std::min(size, limit);
  if (size <= SlotCount()) return -1;
  std::vector<TClusterSlot, THugePageAllocator<TClusterSlot>> old;
  old.swap(slots_);
  try {
    Reset(static_cast<int>(size));
  } catch (const std::bad_alloc&) {
    slots_.swap(old);
    return -2;
  }
  for (const TClusterSlot& slot : old) {
    if (slot.Frequency() == 0) continue;
    Place(ProbeGrown(slot.Bits()), slot.Bits(), slot.Frequency());
  }
  return 0;
}

// A tree with one-child nodes can add a cluster more than once; the count stops at the top.
void TClusterTable::Count(int slot) {
  if (FrequencyOf(slot) < std::numeric_limits<int16_t>::max()) {
    slots_[static_cast<std::size_t>(slot)].High += uint64_t{1} << TClusterSlot::kFrequencyShift;
  }
}

int TClusterTable::Add(const TLeafSet& cluster) {
  const int slot = Probe(cluster);
  if (slot >= 0 && !SlotIsEmpty(slot)) {
    Count(slot);
    return 0;
  }
  if (slot >= 0 && !WantsToGrow()) {
    Place(slot, cluster.Members, 1);
    return 0;
  }
  const int grown = Grow();
  if (grown == -2) return -2;
  // At the size limit a table takes clusters until its last slot is used.
  const int free = grown == 0 ? Probe(cluster) : slot;
  if (free < 0) return -1;
  Place(free, cluster.Members, 1);
  return 0;
}

void TClusterTable::CountKnown(std::span<const TLeafBits> clusters, std::span<uint8_t> counted) {
  for (std::size_t i = 0; i < clusters.size(); ++i) {
    const int slot = IsGrown() ? ProbeGrown(clusters[i]) : Find(clusters[i]);
    counted[i] = slot >= 0 && !SlotIsEmpty(slot) ? 1 : 0;
    if (counted[i] != 0) Count(slot);
  }
}

int TClusterTable::AddAll(std::span<const TLeafBits> clusters) {
  for (const TLeafBits& cluster : clusters) {
    const int result = Add(TLeafSet(cluster));
    if (result != 0) return result;
  }
  return 0;
}

int TClusterTable::NextUsed(int from) const {
  if (from >= SlotCount()) return SlotCount();
  int i = from + 1;
  while (i < SlotCount() && SlotIsEmpty(i)) ++i;
  return i;
}

bool TClusterTable::Take(int slot, TLeafSet& set, int& freq) {
  cursor_ = slot;
  if (slot >= SlotCount()) {
    set.Clear();
    freq = 0;
    return false;
  }
  set.Members = slots_[static_cast<std::size_t>(slot)].Bits();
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
  // A grown table lists up to a million rows, so rows are built from a presence form of no
  // member, as PrintPresence and IntText would write them, and handed over as many at a time as
  // the display buffer takes in one piece without cutting it.
  std::string empty;
  for (int leaf = 1; leaf <= n; ++leaf) {
    empty += '.';
    if (leaf % 10 == 0) empty += ' ';
  }
  constexpr std::size_t kPiece = kMaxLine - 1;
  // Row numbers of at most 7 digits (the table's slots), frequencies of at most 5.
  const std::size_t longestRow = 7 + 1 + empty.size() + 5 + 1;
  const TLeafBits shown = LeafRange(n);
  std::string rows;
  int row = 0;
  for (int i = NextUsed(-1); i < SlotCount(); i = NextUsed(i)) {
    if (rows.size() + longestRow > kPiece) {
      sink.Put(rows);
      rows.clear();
    }
    AppendInt(rows, ++row, 3);
    rows += ' ';
    const std::size_t at = rows.size();
    rows += empty;
    const TLeafBits members = slots_[static_cast<std::size_t>(i)].Bits() & shown;
    for (int w = 0; w < 2; ++w) {
      for (uint64_t bits = members.W[static_cast<std::size_t>(w)]; bits != 0; bits &= bits - 1) {
        const int leaf = 64 * w + std::countr_zero(bits);
        rows[at + static_cast<std::size_t>(leaf - 1 + (leaf - 1) / 10)] = '*';
      }
    }
    AppendInt(rows, FrequencyOf(i), 5);
    rows += '\n';
  }
  if (!rows.empty()) sink.Put(rows);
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

// Clusters the table knows already can be counted in any order. Only a tree that brings new ones
// needs the order of the decoded tree, which lists a node's leaves first, then its
// internal children by number. Its preorder is found without walking the tree, as a walk's
// branches cannot be predicted: the numbering gives a bottom-up order directly. Walking up from
// leaf k numbers a chain of new nodes a, a+1, ..., b, whose parents are a+1, ..., b and then a node
// of an earlier chain; so every child of a node comes before it when the chains are taken from the
// last to the first, each from its lowest node up. Subtree sizes summed in that order then place
// each node in the preorder.
int AddVectorClusters(TClusterTable& table, std::span<const uint8_t> vector) {
  const int n = vector[0];
  const int total = n + vector[1];
  if (total == n) return 0;
  const auto parent = [&vector](int v) { return static_cast<std::size_t>(vector[static_cast<std::size_t>(v) + 1]); };
  // The two words apart: reading a 16-byte set just after a store to one of its words stalls the
  // processor's store forwarding.
  std::array<uint64_t, kNodeTableSize> low{};
  std::array<uint64_t, kNodeTableSize> high{};
  std::array<uint8_t, kNodeTableSize> size{};  // nodes in the subtree
  for (int k = 1; k <= n; ++k) {
    const std::size_t p = parent(k);
    (k < 64 ? low : high)[p] |= uint64_t{1} << (k & 63);
    ++size[p];
  }
  // A node's leaves come first below it, so its first internal child follows them.
  std::array<uint8_t, kNodeTableSize> nextOffset{};
  for (int x = n + 1; x <= total; ++x) {
    nextOffset[static_cast<std::size_t>(x)] = static_cast<uint8_t>(size[static_cast<std::size_t>(x)] + 1);
  }
  std::array<uint8_t, kNodeTableSize> upward{};
  std::size_t count = 0;
  for (int j = total; j > n;) {
    int a = j;
    while (a > n + 1 && parent(a - 1) == static_cast<std::size_t>(a)) --a;
    for (int x = a; x <= j; ++x) upward[count++] = static_cast<uint8_t>(x);
    j = a - 1;
  }
  // The root is the last node of the first chain, and so comes last. A vector numbered otherwise
  // (only a damaged or forged stream holds one) breaks the order, which is checked on the way.
  if (parent(upward[count - 1]) != kRootMark) return kNotWalkNumbered;
  std::array<uint8_t, kNodeTableSize> done{};
  std::array<TLeafBits, kNodeTableSize> clusters;
  for (std::size_t i = 0; i + 1 < count; ++i) {
    const std::size_t x = upward[i];
    const std::size_t p = parent(static_cast<int>(x));
    if (p == kRootMark || done[p] != 0) return kNotWalkNumbered;
    done[x] = 1;
    ++size[x];
    low[p] |= low[x];
    high[p] |= high[x];
    size[p] = static_cast<uint8_t>(size[p] + size[x]);
    clusters[i].W = {low[x], high[x]};
  }
  const std::size_t internal = count - 1;
  // A grown table holds trees that share few clusters: nearly every tree brings new ones, and
  // looking its clusters up first would only probe the table twice.
  std::array<uint8_t, kNodeTableSize> counted{};
  if (!table.IsGrown()) {
    table.CountKnown(std::span(clusters).first(internal), counted);
    if (std::all_of(counted.begin(), counted.begin() + static_cast<std::ptrdiff_t>(internal),
                    [](uint8_t c) { return c != 0; })) {
      return 0;
    }
  }
  // Each internal node's place after its parent's, its siblings taken by number.
  std::array<uint8_t, kNodeTableSize> offset{};
  for (int x = n + 1; x <= total; ++x) {
    const std::size_t p = parent(x);
    if (p == kRootMark) continue;
    offset[static_cast<std::size_t>(x)] = nextOffset[p];
    nextOffset[p] = static_cast<uint8_t>(nextOffset[p] + size[static_cast<std::size_t>(x)]);
  }
  // Preorder positions, parents before children; the root is at 0. The entry at a position is the
  // node's index in `upward`, plus one.
  std::array<uint8_t, kNodeTableSize> position{};
  std::array<uint8_t, kNodeTableSize> atPosition{};
  for (std::size_t i = internal; i-- > 0;) {
    const std::size_t x = upward[i];
    const int at = position[parent(static_cast<int>(x))] + offset[x];
    position[x] = static_cast<uint8_t>(at);
    atPosition[static_cast<std::size_t>(at)] = static_cast<uint8_t>(i + 1);
  }
  std::array<TLeafBits, kNodeTableSize> fresh;
  std::size_t added = 0;
  for (int at = 1; at < total; ++at) {
    const std::size_t entry = atPosition[static_cast<std::size_t>(at)];
    if (entry != 0 && counted[entry - 1] == 0) fresh[added++] = clusters[entry - 1];
  }
  return table.AddAll(std::span(fresh).first(added));
}
