#include "core/tree_storage.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>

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

// A tree as its walks: how many nodes the walk from leaf k numbers, and the node it stops at.
struct TWalks {
  int N = 0;
  int M = 0;
  std::array<uint8_t, kMaxLeaves + 1> Runs{};
  std::array<uint8_t, kMaxLeaves + 1> Stops{};
};

// The walks of a vector numbered by them; false for any other.
bool WalksOf(std::span<const uint8_t> vector, TWalks& walks) {
  if (vector.size() < 3) return false;
  const int n = vector[0];
  const int m = vector[1];
  if (n > kMaxLeaves || n + m > kMaxNodes) return false;
  if (vector.size() != static_cast<std::size_t>(n + m) + 3 || vector.back() != 0) return false;
  auto parent = [&vector](int k) -> int { return vector[static_cast<std::size_t>(k) + 1]; };
  walks.N = n;
  walks.M = m;
  // The last node of the run of nodes from j on, each the parent's child before it: where a walk
  // that reaches j goes on from. Found in one pass from the top, as a walk's length cannot be
  // predicted and a loop along it would mispredict its end once a leaf.
  std::array<uint8_t, kNodeTableSize + 1> runEnd{};
  unsigned end = static_cast<unsigned>(n + m);
  for (int j = n + m; j > n; --j) {
    // A select without a branch: whether a run goes on is as unpredictable as where it ends.
    const unsigned goesOn = 0u - static_cast<unsigned>(j < n + m && parent(j) == j + 1);
    end = (end & goesOn) | (static_cast<unsigned>(j) & ~goesOn);
    runEnd[static_cast<std::size_t>(j)] = static_cast<uint8_t>(end);
  }
  int next = n + 1;
  for (int k = 1; k <= n; ++k) {
    const int start = next;
    const bool fresh = next <= n + m && parent(k) == next;
    const int last = fresh ? runEnd[static_cast<std::size_t>(next)] : k;
    const int stop = parent(last);
    if (k == 1 ? stop != kRootMark : stop <= n || stop >= start) return false;
    if (fresh) next = last + 1;
    walks.Runs[k] = static_cast<uint8_t>(next - start);
    walks.Stops[k] = static_cast<uint8_t>(stop);
  }
  return next == n + m + 1;
}

}  // namespace

TParentVector EncodeTree(TTree& tree) {
  tree.ClearInternalIds();
  return EncodeUnnumbered(tree);
}

bool IsValidParentVector(std::span<const uint8_t> vector) {
  if (vector.size() < 3) return false;
  // A vector numbered as the walks number it describes a tree by that alone: every walk's new
  // nodes lead up to a node of an earlier walk, and the first walk's up to the root.
  if (TWalks walks; WalksOf(vector, walks)) return vector[0] >= 1;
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

namespace {

// The packed form of a parent vector. The walks up from leaf 1, 2, ..., n number the nodes they
// meet first n+1, n+2, ... in turn, so the parent of a leaf, or of a node its walk has just
// numbered, is either the next number not yet used or a node an earlier walk numbered (for the
// first walk, which ends at the root, 219). The form is the byte n, the byte m and then bits, low
// bit first: a mode bit; per leaf a run of ones, one for each node its walk numbers, and a zero;
// then per leaf after the first the node its walk stops at, as a choice among c candidates in
// the bits c-1 needs. Candidates are the nodes of earlier walks, or in the binary mode only those
// with one child so far: a walk there never stops at a node with two children, which leaves a
// 100-leaf tree about 92 bytes. The runs come apart from the choices so that unpacking follows two
// short chains of dependent steps instead of one long one. A vector numbered otherwise (a stream
// may hold any valid vector) is kept raw: kRawMark, its length, its bytes.
// Above any leaf count.
constexpr uint8_t kRawMark = 0x80;
constexpr std::size_t kMaxForm = 2 + kMaxParentVector;  // raw; packed forms stay under 130 bytes
// Blocks grow from 4 KB to 64 KB, so that a list of a few trees stays small.
constexpr std::size_t kFirstBlockSize = std::size_t{1} << 12;
constexpr std::size_t kBlockSize = std::size_t{1} << 16;
std::size_t BlockSize(std::size_t block) {
  return std::min(kBlockSize, kFirstBlockSize << std::min<std::size_t>(block, 4));
}
constexpr std::size_t kPadding = 8;  // a whole word may be loaded from the last byte of a block
constexpr uint8_t kClosed = 0xFF;

// Words are loaded from memory as they lie.
static_assert(std::endian::native == std::endian::little);

using TForm = std::array<uint8_t, kMaxForm>;

class TBitWriter {
 public:
  TBitWriter(TForm& out, std::size_t from) : out_(out), size_(from) {}

  // `count` up to 32. Whole 32-bit words go out at once: the form has room after its end.
  void Put(uint32_t value, int count) {
    pending_ |= uint64_t{value} << filled_;
    filled_ += count;
    if (filled_ >= 32) {
      const auto word = static_cast<uint32_t>(pending_);
      std::memcpy(out_.data() + size_, &word, sizeof word);
      size_ += sizeof word;
      pending_ >>= 32;
      filled_ -= 32;
    }
  }
  // `count` ones and a zero.
  void Run(int count) {
    for (; count >= 31; count -= 31) Put(0x7FFFFFFFu, 31);
    Put((1u << count) - 1, count + 1);
  }
  // `value` in 0..count-1, in as many bits as count-1 needs.
  void Choice(int value, int count) {
    Put(static_cast<uint32_t>(value), std::bit_width(static_cast<unsigned>(count - 1)));
  }
  // The size of the form.
  std::size_t Finish() {
    for (; filled_ > 0; filled_ -= 8) {
      out_[size_++] = static_cast<uint8_t>(pending_);
      pending_ >>= 8;
    }
    filled_ = 0;
    return size_;
  }

 private:
  TForm& out_;
  std::size_t size_;
  uint64_t pending_ = 0;
  int filled_ = 0;
};

// Keeps the next bits in a register; each refill loads one word, at most 8 bytes past the bits
// read so far.
class TBitReader {
 public:
  TBitReader(const uint8_t* at, unsigned skip) : from_(at), at_(at) {
    Refill();
    Skip(skip);
  }
  // At least 56 valid bits after this.
  void Refill() {
    uint64_t word;
    std::memcpy(&word, at_, sizeof word);
    bits_ |= word << count_;
    at_ += (63 - count_) >> 3;
    count_ |= 56;
  }
  // Refills below `count` valid bits only: the load is then off the chain of steps that decode.
  void Ensure(unsigned count) {
    if (count_ < count) Refill();
  }
  uint64_t Peek() const { return bits_; }
  void Skip(unsigned count) {
    bits_ >>= count;
    count_ -= count;
  }
  // Bits read from the start.
  std::size_t Position() const { return static_cast<std::size_t>(at_ - from_) * 8 - count_; }
  // A choice among `count` (see TBitWriter::Choice).
  unsigned Choice(unsigned count) {
    const auto width = static_cast<unsigned>(std::bit_width(count - 1));
    const auto value = static_cast<unsigned>(bits_ & ((uint64_t{1} << width) - 1));
    Skip(width);
    return value;
  }

 private:
  const uint8_t* from_;
  const uint8_t* at_;
  uint64_t bits_ = 0;
  unsigned count_ = 0;
};

// Bytes at, at+1, ..., at+15 := first, first+1, ..., first+15 (first + 15 < 256), as two words.
void StoreCount(uint8_t* at, int first) {
  const uint64_t low = 0x0101010101010101u * static_cast<uint64_t>(first) + 0x0706050403020100u;
  const uint64_t high = low + 0x0808080808080808u;
  std::memcpy(at, &low, sizeof low);
  std::memcpy(at + 8, &high, sizeof high);
}

// Walks of up to 16 nodes (nearly all) are written by whole words and without branches, which
// may write past the walk (later walks overwrite that) and so past the end of a vector.
constexpr int kShortRun = 16;
std::size_t Pack(const TWalks& walks, TForm& out) {
  const int n = walks.N;
  // Binary mode when every walk stops at a node with one child. The candidates are kept in an
  // array from which the node a walk stops at is taken by moving the last into its place; the
  // nodes a walk numbers join at the end after that. Unpacking does the same.
  std::array<uint8_t, kNodeTableSize + kShortRun> open{};
  std::array<uint8_t, kNodeTableSize + kShortRun> place;
  place.fill(kClosed);
  std::array<uint8_t, kMaxLeaves + 1> choice{};
  std::array<uint8_t, kMaxLeaves + 1> candidates{};
  int openCount = 0;
  bool binary = true;
  int next = n + 1;
  for (int k = 1; binary && k <= n; ++k) {
    const int start = next;
    next += walks.Runs[k];
    if (k > 1) {
      const int stop = walks.Stops[k];
      const uint8_t at = place[stop];
      if (at == kClosed) {
        binary = false;
        break;
      }
      choice[k] = at;
      candidates[k] = static_cast<uint8_t>(openCount);
      const uint8_t last = open[static_cast<std::size_t>(--openCount)];
      open[at] = last;
      place[last] = at;
      place[stop] = kClosed;
    }
    // The new nodes get consecutive places, written as whole words: a loop of as many steps as
    // the walk has nodes would mispredict its end about once a leaf.
    StoreCount(open.data() + openCount, start);
    StoreCount(place.data() + start, openCount);
    for (int j = kShortRun; j < next - start; ++j) {
      open[static_cast<std::size_t>(openCount + j)] = static_cast<uint8_t>(start + j);
      place[static_cast<std::size_t>(start + j)] = static_cast<uint8_t>(openCount + j);
    }
    openCount += next - start;
  }
  out[0] = static_cast<uint8_t>(n);
  out[1] = static_cast<uint8_t>(walks.M);
  TBitWriter bits(out, 2);
  bits.Put(binary ? 1 : 0, 1);
  for (int k = 1; k <= n; ++k) bits.Run(walks.Runs[k]);
  next = n + 1 + walks.Runs[1];
  for (int k = 2; k <= n; ++k) {
    if (binary) {
      bits.Choice(choice[k], candidates[k]);
    } else {
      bits.Choice(walks.Stops[k] - n - 1, next - n - 1);
    }
    next += walks.Runs[k];
  }
  return bits.Finish();
}

std::size_t RawForm(std::span<const uint8_t> vector, TForm& out) {
  out[0] = kRawMark;
  out[1] = static_cast<uint8_t>(vector.size());
  std::copy(vector.begin(), vector.end(), out.begin() + 2);
  return vector.size() + 2;
}

std::size_t PackVector(std::span<const uint8_t> vector, TForm& out) {
  TWalks walks;
  if (WalksOf(vector, walks)) return Pack(walks, out);
  return RawForm(vector, out);
}

// The walks of the vector EncodeUnnumbered would give, using the internal nodes' Id as scratch
// (cleared again); false when the tree is not one the walks describe (it then needs the vector).
bool WalksOf(TTree& tree, TWalks& walks) {
  const int n = tree.LeafCount;
  if (n < 1 || n > kMaxLeaves) return false;
  std::array<TNode*, kNodeTableSize> numbered{};
  std::size_t numberedCount = 0;
  int next = n + 1;
  int leaf = 0;
  bool ok = true;
  for (int i = 1; ok && i < kNodeTableSize && leaf < n; ++i) {
    if (tree.Nodes[i] == nullptr) continue;
    ++leaf;
    const int start = next;
    TNode* q = tree.Nodes[i]->Anc;
    // Numbers up to kMaxNodes only, so that `numbered` cannot overflow.
    while (q != nullptr && q->Id == 0 && next <= kMaxNodes) {
      numbered[numberedCount++] = q;
      q->Id = static_cast<int16_t>(next++);
      q = q->Anc;
    }
    ok = leaf == 1 ? q == nullptr : q != nullptr && q->Id > n && q->Id < start;
    walks.Runs[leaf] = static_cast<uint8_t>(next - start);
    walks.Stops[leaf] = static_cast<uint8_t>(q == nullptr ? kRootMark : q->Id);
  }
  for (std::size_t k = 0; k < numberedCount; ++k) numbered[k]->Id = 0;
  walks.N = n;
  walks.M = next - n - 1;
  return ok && leaf == n;
}

struct TUnpacked {
  std::size_t Vector;  // bytes of the parent vector
  std::size_t Form;    // bytes of the packed form
};

using TWorkVector = std::array<uint8_t, kNodeTableSize + kShortRun + 2>;

// The walks of a packed form into `vector`; the mode as a parameter keeps the loop's state in
// registers.
template <bool kBinary>
void UnpackWalks(int n, TBitReader& runs, TBitReader& choices, TWorkVector& vector) {
  std::array<uint8_t, kNodeTableSize + kShortRun> open;
  unsigned openCount = 0;
  int next = n + 1;
  for (int k = 1; k <= n; ++k) {
    const int start = next;
    runs.Ensure(kShortRun + 1);
    int run = std::countr_one(runs.Peek());
    if (run <= kShortRun) {
      runs.Skip(static_cast<unsigned>(run) + 1);
      // Node j of the walk but the last has parent j + 1, kept at j + 1.
      StoreCount(vector.data() + start + 1, start + 1);
    } else {
      // Beyond 56 ones the zero may lie past the valid bits.
      runs.Refill();
      run = 0;
      while (std::countr_one(runs.Peek()) > 56) {
        run += 56;
        runs.Skip(56);
        runs.Refill();
      }
      const int rest = std::countr_one(runs.Peek());
      runs.Skip(static_cast<unsigned>(rest) + 1);
      run += rest;
      for (int j = start + 1; j < start + run; ++j)
        vector[static_cast<std::size_t>(j)] = static_cast<uint8_t>(j);
    }
    next = start + run;
    vector[static_cast<std::size_t>(k) + 1] = static_cast<uint8_t>(start);
    // The last node of the walk, or the leaf for a walk that numbers none: a select, not a branch,
    // as the two come about equally often.
    const int last = k ^ ((k ^ (next - 1)) & -static_cast<int>(run != 0));
    int stop = kRootMark;
    if (k > 1) {
      choices.Ensure(8);
      if constexpr (kBinary) {
        const unsigned c = choices.Choice(openCount);
        stop = open[c];
        open[c] = open[--openCount];
      } else {
        stop = n + 1 + static_cast<int>(choices.Choice(static_cast<unsigned>(start - n - 1)));
      }
    }
    vector[static_cast<std::size_t>(last) + 1] = static_cast<uint8_t>(stop);
    if constexpr (kBinary) {
      if (run <= kShortRun) {
        StoreCount(open.data() + openCount, start);
      } else {
        for (int j = 0; j < run; ++j)
          open[openCount + static_cast<unsigned>(j)] = static_cast<uint8_t>(start + j);
      }
      openCount += static_cast<unsigned>(run);
    }
  }
}

TUnpacked Unpack(const uint8_t* at, TVectorBuffer& out) {
  if (at[0] == kRawMark) {
    const std::size_t length = at[1];
    std::copy_n(at + 2, length, out.begin());
    return {length, length + 2};
  }
  const int n = at[0];
  const int m = at[1];
  const auto choicesFrom = static_cast<unsigned>(1 + n + m);
  TBitReader runs(at + 2, 0);
  TBitReader choices(at + 2 + choicesFrom / 8, choicesFrom % 8);
  const bool binary = (runs.Peek() & 1) != 0;
  runs.Skip(1);
  TWorkVector vector;
  if (binary) {
    UnpackWalks<true>(n, runs, choices, vector);
  } else {
    UnpackWalks<false>(n, runs, choices, vector);
  }
  vector[0] = static_cast<uint8_t>(n);
  vector[1] = static_cast<uint8_t>(m);
  const auto size = static_cast<std::size_t>(n + m) + 3;
  vector[size - 1] = 0;
  std::copy_n(vector.begin(), size, out.begin());
  return {size, 2 + (choicesFrom / 8 * 8 + choices.Position() + 7) / 8};
}

}  // namespace

void TTreeList::Init() {
  blocks_.clear();
  offsets_.clear();
  names_.clear();
  garbage_ = 0;
  active_bits_.fill(0xFFFF);
  error_ = 0;
  current_ = 0;
  position_ = 0;
  active_count_ = 0;
}

uint32_t TTreeList::Place(std::span<const uint8_t> form) {
  if (blocks_.empty() || blocks_.back().size() + form.size() > BlockSize(blocks_.size() - 1)) {
    blocks_.emplace_back();
    blocks_.back().reserve(BlockSize(blocks_.size() - 1));
    blocks_.back().resize(kPadding);
  }
  std::vector<uint8_t>& block = blocks_.back();
  const std::size_t start = block.size() - kPadding;
  block.resize(block.size() + form.size());
  std::copy(form.begin(), form.end(), block.begin() + static_cast<std::ptrdiff_t>(start));
  return static_cast<uint32_t>(blocks_.size() - 1) << 16 | static_cast<uint32_t>(start);
}

const uint8_t* TTreeList::Form(int i) const {
  const uint32_t offset = offsets_[static_cast<std::size_t>(i - 1)];
  return blocks_[offset >> 16].data() + (offset & 0xFFFFu);
}

void TTreeList::Append(std::span<const uint8_t> form) {
  offsets_.push_back(Place(form));
  if (!names_.empty()) names_.emplace_back();
  // The bit may have been cleared by DeactivateAll, which clears whole words.
  const int i = Count();
  active_bits_[i / 16] = static_cast<uint16_t>(active_bits_[i / 16] | (1u << (i % 16)));
  ++active_count_;
}

bool TTreeList::AppendVector(std::span<const uint8_t> vector, bool packed) {
  if (vector.size() > kMaxParentVector) return false;
  TForm form;
  Append(std::span(form).first(packed ? PackVector(vector, form) : RawForm(vector, form)));
  return true;
}

void TTreeList::Compact() {
  std::vector<std::vector<uint8_t>> old = std::move(blocks_);
  blocks_.clear();
  TVectorBuffer scratch;
  for (uint32_t& offset : offsets_) {
    const uint8_t* at = old[offset >> 16].data() + (offset & 0xFFFFu);
    offset = Place(std::span(at, Unpack(at, scratch).Form));
  }
  garbage_ = 0;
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
  TWalks walks;
  if (!WalksOf(tree, walks)) return AppendVector(EncodeUnnumbered(tree));
  TForm form;
  Append(std::span(form).first(Pack(walks, form)));
  return true;
}

bool TTreeList::AddTrusted(std::span<const uint8_t> vector) {
  if (Count() >= kMaxTrees) {
    error_ = kErrTooManyTrees;
    return false;
  }
  return AppendVector(vector);
}

bool TTreeList::AddEncoded(TParentVector vector) {
  if (Count() >= kMaxTrees) {
    error_ = kErrTooManyTrees;
    return false;
  }
  if (!IsValidParentVector(vector)) return false;
  return AppendVector(vector);
}

bool TTreeList::Replace(int i, TTree& tree) {
  if (i < 1 || i > Count()) return false;
  const TParentVector vector = EncodeTree(tree);
  if (!IsValidParentVector(vector)) return false;
  TVectorBuffer scratch;
  garbage_ += Unpack(Form(i), scratch).Form;
  TForm form;
  offsets_[static_cast<std::size_t>(i - 1)] = Place(std::span(form).first(PackVector(vector, form)));
  // Compacting once the garbage outgrows the live trees keeps the arena under twice their size at
  // a cost that, spread over the replacements, is a copy of a form or two each.
  std::size_t used = 0;
  for (const std::vector<uint8_t>& block : blocks_) used += block.size() - kPadding;
  if (garbage_ >= kBlockSize && 2 * garbage_ > used) Compact();
  return true;
}

std::string_view TTreeList::Name(int i) const {
  if (i < 1 || i > static_cast<int>(names_.size())) return {};
  return names_[static_cast<std::size_t>(i - 1)];
}

bool TTreeList::IsStorableName(std::string_view name) {
  return !name.empty() && name.size() <= static_cast<std::size_t>(kMaxTreeName) &&
         std::none_of(name.begin(), name.end(), [](char c) { return static_cast<unsigned char>(c) < 0x20; });
}

void TTreeList::SetName(int i, std::string_view name) {
  if (i < 1 || i > Count() || (!name.empty() && !IsStorableName(name))) return;
  if (names_.empty()) {
    if (name.empty()) return;
    names_.resize(offsets_.size());
  }
  names_[static_cast<std::size_t>(i - 1)].assign(name);
}

std::span<const uint8_t> TTreeList::Vector(int i, TVectorBuffer& buffer) const {
  if (i < 1 || i > Count()) return {};
  return std::span<const uint8_t>(buffer).first(Unpack(Form(i), buffer).Vector);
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
  TVectorBuffer buffer;
  return BuildFromVector(Vector(i, buffer), tree);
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
  TVectorBuffer buffer;
  for (int i = 1; i <= count; ++i) {
    const std::span<const uint8_t> vector = Vector(i, buffer);
    const std::size_t length = vector.size() - 1;
    out.U16(static_cast<uint16_t>(length));
    out.Bytes(vector.first(length));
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
  if (ok) loaded.offsets_.reserve(std::min<std::size_t>(static_cast<std::size_t>(count), in.Remaining() / 2));
  for (int i = 0; ok && i < count; ++i) {
    const std::size_t length = in.U16();
    ok = in.Ok() && length < kMaxParentVector && length <= in.Remaining();
    if (!ok) break;
    TVectorBuffer buffer{};
    const std::span<uint8_t> vector = std::span(buffer).first(length + 1);
    // Kept raw: packing would take longer than the rest of a quick open together.
    ok = in.Bytes(vector.first(length)) && IsValidParentVector(vector) && loaded.AppendVector(vector, false);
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
