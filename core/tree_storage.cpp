#include "core/tree_storage.h"

#include <algorithm>
#include <array>
#include <bit>

#include "core/tree.h"
#include "output/error_info.h"

namespace {

// EncodeTree for a tree whose internal nodes carry no ids; leaves them so.
TParentVector EncodeUnnumbered(TTree& tree) {
  const int n = tree.LeafCount;
  const int expected = std::max(n, 0) + std::max<int>(tree.InternalCount, 0) + 2;
  TParentVector vector;
  vector.reserve(static_cast<std::size_t>(expected) + 1);
  vector.resize(static_cast<std::size_t>(expected), 0);
  // Grows the vector instead of trusting InternalCount, so a tree whose counts were not kept up
  // to date still encodes without writing out of bounds.
  auto setParent = [&vector](int node, int parent) {
    const auto at = static_cast<std::size_t>(node) + 1;
    if (at >= vector.size()) vector.resize(at + 1, 0);
    vector[at] = static_cast<uint8_t>(parent);
  };
  // The nodes numbered here, so that their ids can be cleared again without a walk of the tree
  // (a tree with more internal nodes than that is walked).
  std::array<TNode*, kNodeTableSize> numbered{};
  std::size_t numberedCount = 0;
  int next = n + 1;
  int leaf = 0;
  for (int i = 1; i < kNodeTableSize && leaf < n; ++i) {
    if (tree.Nodes[i] == nullptr) continue;
    int below = ++leaf;
    TNode* q = tree.Nodes[i]->Anc;
    while (q != nullptr && q->Id == 0) {
      if (numberedCount < numbered.size()) numbered[numberedCount] = q;
      ++numberedCount;
      q->Id = static_cast<int16_t>(next++);
      setParent(below, q->Id);
      below = q->Id;
      q = q->Anc;
    }
    setParent(below, q == nullptr ? kRootMark : q->Id);
  }
  const int m = next - n - 1;
  vector.resize(static_cast<std::size_t>(n + m) + 2);
  vector[0] = static_cast<uint8_t>(n);
  vector[1] = static_cast<uint8_t>(m);
  vector.push_back(0);
  if (numberedCount > numbered.size()) {
    tree.ClearInternalIds();
  } else {
    for (std::size_t k = 0; k < numberedCount; ++k) numbered[k]->Id = 0;
  }
  return vector;
}

}  // namespace

TParentVector EncodeTree(TTree& tree) {
  tree.ClearInternalIds();
  return EncodeUnnumbered(tree);
}

bool IsValidParentVector(std::span<const uint8_t> vector) {
  if (vector.size() < 3) return false;
  const int n = vector[0];
  const int m = vector[1];
  if (n < 1 || n > kMaxLeaves || n + m > kMaxNodes) return false;
  if (vector.size() != static_cast<std::size_t>(n + m) + 3 || vector[n + m + 2] != 0) return false;
  if (m == 0) return n == 1 && vector[2] == kRootMark;
  auto parent = [&vector](int k) -> int { return vector[static_cast<std::size_t>(k) + 1]; };
  auto isInternal = [n, m](int p) { return p > n && p <= n + m; };

  std::array<uint8_t, kNodeTableSize> children{};
  int roots = 0;
  for (int k = 1; k <= n + m; ++k) {
    const int p = parent(k);
    if (k > n && p == kRootMark) {
      ++roots;
    } else if (isInternal(p)) {
      ++children[p];
    } else {
      return false;
    }
  }
  if (roots != 1) return false;
  for (int k = n + 1; k <= n + m; ++k) {
    if (children[k] == 0) return false;
  }
  // Every internal node must reach the root: follow each chain until it meets the root or a node
  // already known to reach it; meeting a node of the chain being followed is a cycle.
  enum : uint8_t { kUnseen, kOnChain, kReachesRoot };
  std::array<uint8_t, kNodeTableSize> state{};
  for (int k = n + 1; k <= n + m; ++k) {
    int j = k;
    while (j != kRootMark && state[j] == kUnseen) {
      state[j] = kOnChain;
      j = parent(j);
    }
    if (j != kRootMark && state[j] == kOnChain) return false;
    for (j = k; j != kRootMark && state[j] == kOnChain; j = parent(j)) state[j] = kReachesRoot;
  }
  return true;
}

namespace {

// Assumes a valid vector; the tree is Init-ed first.
bool BuildFromVector(std::span<const uint8_t> vector, TTree& tree) {
  tree.Init();
  const int n = vector[0];
  const int m = vector[1];
  tree.LeafCount = static_cast<int16_t>(n);
  tree.InternalCount = static_cast<int16_t>(m);
  tree.AllocateNodes(n + m);
  if (tree.Error != 0) {
    tree.Init();
    SetErrorCode(kErrNoMemory);
    return false;
  }
  // Last child of each node, so that appending a child is one step.
  std::array<TNode*, kNodeTableSize> lastChild{};
  auto append = [&tree, &lastChild](int parentNumber, TNode* child) {
    TNode* parent = tree.Nodes[parentNumber];
    child->Anc = parent;
    if (lastChild[parentNumber] == nullptr) {
      parent->Child = child;
    } else {
      lastChild[parentNumber]->Sib = child;
    }
    lastChild[parentNumber] = child;
    ++parent->Degree;
  };
  for (int k = 1; k <= n + m; ++k) {
    TNode* node = tree.Nodes[k];
    node->Id = static_cast<int16_t>(k);
    if (k <= n) {
      node->MakeLeaf();
      node->Label = static_cast<uint8_t>(k);
      node->Index = static_cast<uint8_t>(k);
    }
    const int p = vector[static_cast<std::size_t>(k) + 1];
    if (p == kRootMark) {
      tree.Root = node;
    } else {
      append(p, node);
    }
  }
  // Weights and clusters in one pass (what ComputeWeights and ComputeClusters give); the degrees
  // were counted while linking.
  for (TNode* v : Postorder(tree.Root)) {
    if (v->IsLeaf()) {
      v->Weight = 1;
      v->Cluster.Include(v->Index);
    }
    if (TNode* parent = v->Anc) {
      parent->Weight = static_cast<int16_t>(parent->Weight + v->Weight);
      AddTo(v->Cluster, parent->Cluster);
    }
  }
  return true;
}

}  // namespace

bool DecodeTree(std::span<const uint8_t> vector, TTree& tree) {
  if (!IsValidParentVector(vector)) {
    tree.Init();
    return false;
  }
  return BuildFromVector(vector, tree);
}

void TTreeList::Init() {
  encoded_.clear();
  active_bits_.fill(0xFFFF);
  error_ = 0;
  current_ = 0;
  position_ = 0;
  active_count_ = 0;
}

void TTreeList::Append(TParentVector vector) {
  encoded_.push_back(std::move(vector));
  // The bit may have been cleared by DeactivateAll, which clears whole words.
  const int i = Count();
  active_bits_[i / 16] = static_cast<uint16_t>(active_bits_[i / 16] | (1u << (i % 16)));
  ++active_count_;
}

bool TTreeList::Add(TTree& tree) {
  if (Count() >= kMaxTrees) {
    error_ = kErrTooManyTrees;
    return false;
  }
  return AddEncoded(EncodeTree(tree));
}

bool TTreeList::AddWellFormed(TTree& tree) {
  if (Count() >= kMaxTrees) {
    error_ = kErrTooManyTrees;
    return false;
  }
  Append(EncodeUnnumbered(tree));
  return true;
}

bool TTreeList::AddTrusted(std::span<const uint8_t> vector) {
  if (Count() >= kMaxTrees) {
    error_ = kErrTooManyTrees;
    return false;
  }
  Append(TParentVector(vector.begin(), vector.end()));
  return true;
}

bool TTreeList::AddEncoded(TParentVector vector) {
  if (Count() >= kMaxTrees) {
    error_ = kErrTooManyTrees;
    return false;
  }
  if (!IsValidParentVector(vector)) return false;
  Append(std::move(vector));
  return true;
}

bool TTreeList::Replace(int i, TTree& tree) {
  if (i < 1 || i > Count()) return false;
  TParentVector vector = EncodeTree(tree);
  if (!IsValidParentVector(vector)) return false;
  encoded_[static_cast<std::size_t>(i - 1)] = std::move(vector);
  return true;
}

std::span<const uint8_t> TTreeList::Vector(int i, TVectorBuffer& buffer) const {
  if (i < 1 || i > Count()) return {};
  const TParentVector& vector = encoded_[static_cast<std::size_t>(i - 1)];
  std::copy(vector.begin(), vector.end(), buffer.begin());
  return std::span<const uint8_t>(buffer).first(vector.size());
}

TParentVector TTreeList::Vector(int i) const {
  TVectorBuffer buffer;
  const std::span<const uint8_t> vector = Vector(i, buffer);
  return TParentVector(vector.begin(), vector.end());
}

bool TTreeList::IsActive(int i) const {
  if (i < 1 || i > Count()) return false;
  return ((active_bits_[i / 16] >> (i % 16)) & 1u) != 0;
}

void TTreeList::Activate(int i) {
  if (i < 1 || i > Count() || IsActive(i)) return;
  active_bits_[i / 16] = static_cast<uint16_t>(active_bits_[i / 16] | (1u << (i % 16)));
  ++active_count_;
}

void TTreeList::Deactivate(int i) {
  if (!IsActive(i)) return;
  active_bits_[i / 16] = static_cast<uint16_t>(active_bits_[i / 16] & ~(1u << (i % 16)));
  --active_count_;
}

void TTreeList::ActivateAll() {
  std::fill_n(active_bits_.begin(), UsedWords(), uint16_t{0xFFFF});
  active_count_ = static_cast<int16_t>(Count());
}

void TTreeList::DeactivateAll() {
  std::fill_n(active_bits_.begin(), UsedWords(), uint16_t{0});
  active_count_ = 0;
}

uint16_t TTreeList::TreeBits(int w) const {
  const int last = Count() / 16;
  if (w < 0 || w > last) return 0;
  unsigned bits = active_bits_[w];
  if (w == 0) bits &= ~1u;
  if (w == last) bits &= (2u << (Count() % 16)) - 1;
  return static_cast<uint16_t>(bits);
}

int TTreeList::NextActiveAfter(int i) const {
  if (i >= Count()) return 0;
  const int from = std::max(i, 0) + 1;
  int w = from / 16;
  unsigned bits = TreeBits(w) & (0xFFFFu << (from % 16));
  while (bits == 0) {
    if (++w >= UsedWords()) return 0;
    bits = TreeBits(w);
  }
  return w * 16 + std::countr_zero(bits);
}

int TTreeList::NthActive(int k) const {
  if (k < 1 || k > active_count_) return 0;
  if (active_count_ == Count()) return k;
  int remaining = k;
  for (int w = 0; w < UsedWords(); ++w) {
    unsigned bits = TreeBits(w);
    const int here = std::popcount(bits);
    if (remaining <= here) {
      while (--remaining > 0) bits &= bits - 1;
      return w * 16 + std::countr_zero(bits);
    }
    remaining -= here;
  }
  return 0;
}

bool TTreeList::Decode(int i, TTree& tree) const {
  if (i < 1 || i > Count()) {
    tree.Init();
    return false;
  }
  // Every stored vector was checked when it entered the list.
  return BuildFromVector(encoded_[static_cast<std::size_t>(i - 1)], tree);
}

bool TTreeList::SelectTree(int k, TTree& tree) {
  const int number = Count() == active_count_ ? k : NthActive(k);
  current_ = static_cast<int16_t>(number >= 1 && number <= Count() ? number : 0);
  position_ = static_cast<int16_t>(std::clamp(k, 0, kMaxTrees));
  return Decode(current_, tree);
}

bool TTreeList::NextActive(TTree& tree) {
  current_ = static_cast<int16_t>(NextActiveAfter(current_));
  ++position_;
  return Decode(current_, tree);
}

void TTreeList::Store(TByteWriter& out) const {
  const int count = Count();
  // The room a collection of 1000 growing by 100 would have reached.
  const int capacity = count <= 1000 ? 1000 : 1000 + (count - 1000 + 99) / 100 * 100;
  out.U16(static_cast<uint16_t>(count));
  out.U16(static_cast<uint16_t>(capacity));
  out.U16(100);
  for (const TParentVector& vector : encoded_) {
    const std::size_t length = vector.size() - 1;
    out.U16(static_cast<uint16_t>(length));
    out.Bytes(std::span(vector).first(length));
  }
  out.U8(1);
  out.U16(static_cast<uint16_t>(active_count_));
  for (int w = 0; w < UsedWords(); ++w) out.U16(active_bits_[w]);
}

void TTreeList::Load(TByteReader& in) {
  TTreeList loaded;
  const int count = in.U16();
  in.U16();  // capacity and growth step: the collection's own business
  in.U16();
  bool ok = in.Ok() && count <= kMaxTrees;
  // Reserve no more than the stream could hold (2 bytes a vector at least).
  if (ok) loaded.encoded_.reserve(std::min<std::size_t>(static_cast<std::size_t>(count), in.Remaining() / 2));
  for (int i = 0; ok && i < count; ++i) {
    const std::size_t length = in.U16();
    ok = in.Ok() && length < kMaxParentVector && length <= in.Remaining();
    if (!ok) break;
    TParentVector vector(length + 1, 0);
    ok = in.Bytes(std::span(vector).first(length)) && IsValidParentVector(vector);
    loaded.encoded_.push_back(std::move(vector));
  }
  ok = ok && in.U8() == 1;
  // The stored active count is recounted from the bits below rather than trusted.
  if (ok) in.U16();
  for (int w = 0; ok && w <= count / 16; ++w) loaded.active_bits_[w] = in.U16();
  if (!ok || !in.Ok()) {
    Init();
    in.Fail();
    return;
  }
  int active = 0;
  for (int w = 0; w < loaded.UsedWords(); ++w) active += std::popcount(loaded.TreeBits(w));
  loaded.active_count_ = static_cast<int16_t>(active);
  *this = std::move(loaded);
}

void TTopologySet::Init(int limit) {
  items_.clear();
  limit_ = std::max(limit, 0);
}

const TParentVector* TTopologySet::Add(TTree& tree) {
  if (Count() >= limit_) return nullptr;
  TParentVector vector = EncodeTree(tree);
  const auto at = std::lower_bound(
      items_.begin(), items_.end(), vector,
      [](const std::unique_ptr<TParentVector>& item, const TParentVector& v) { return *item < v; });
  if (at != items_.end() && **at == vector) return nullptr;
  return items_.insert(at, std::make_unique<TParentVector>(std::move(vector)))->get();
}
