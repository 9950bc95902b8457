// Compact tree storage: a tree kept as its parent vector, a profile's trees as a list of bit-packed
// parent vectors with an activity bitmap (`TTreeList`), and a sorted set of distinct trees
// (`TTopologySet`).
//
// A parent vector of a tree with n leaves and m internal nodes is n+m+3 bytes: n, m, the parent
// of each leaf 1..n, the parent of each internal node n+1..n+m (219 at the root), and a final 0.
// Leaves are numbered by their order in the tree's node table; internal nodes in the order in
// which walks up from leaf 1, leaf 2, ... first meet them. The numbering depends only on the
// rooted topology, so equal topologies over the same leaves have equal vectors whatever the order
// of children; branch lengths, names and child order are not kept.
//
// Vectors that come from a stream are not trusted: decoding and loading check every byte and
// refuse a vector that does not describe a tree.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/byte_stream.h"

class TTree;

using TParentVector = std::vector<uint8_t>;

inline constexpr uint8_t kRootMark = 219;
inline constexpr int kMaxParentVector = 202;  // bytes, with the final 0

// Room for any parent vector, for reading stored vectors without allocating.
using TVectorBuffer = std::array<uint8_t, kMaxParentVector>;

// The parent vector of a tree. Uses the internal nodes' Id as scratch (cleared before and after).
// A tree of one leaf and no internal node has the vector 1, 0, 219, 0; an empty tree gives
// 0, 0, 0, which is no tree.
TParentVector EncodeTree(TTree& tree);

// True when `vector` describes a tree: n in 1..100, m >= 1 with n+m <= 199 (or the one-leaf tree
// above; chains of one-child nodes can make m larger than n), every parent an internal node or
// 219, one root, every internal node with a child and on a path to the root, the final 0 and
// nothing after it.
[[nodiscard]] bool IsValidParentVector(std::span<const uint8_t> vector);

// Rebuilds a tree from its vector into `tree`, which is Init-ed first (a reused working tree
// recycles its node pool, so decoding allocates nothing once the pool has grown). Leaf k gets
// Index, Label and Id k; children come out leaves first by number, then internal nodes by
// number; weights and clusters are computed. False, with an empty tree, for an invalid vector;
// false with error code 1 in ErrorInfo when a node could not be made.
[[nodiscard]] bool DecodeTree(std::span<const uint8_t> vector, TTree& tree);

// A profile's trees, numbered 1..Count. Invariant: ActiveCount is the number of set bits of trees
// 1..Count; bits of numbers above Count are not counted and are set again when a tree takes the
// number.
class TTreeList {
 public:
  static constexpr int kMaxTrees = 16384;
  static constexpr int kBitWords = kMaxTrees / 16 + 1;

  TTreeList() { Init(); }

  // Empty, no error, every bit set, no active tree.
  void Init();
  // The stream form. The stream is not trusted: counts, lengths and every vector are checked and
  // the active count is recounted from the bits; a list that fails a check is left empty and the
  // reader marked failed.
  void Load(TByteReader& in);
  // Writes as capacity the room the list has grown to (1000, then steps of 100), growth step 100.
  void Store(TByteWriter& out) const;

  // Appends the tree as an active tree. False when nothing was added: beyond kMaxTrees trees
  // (Error := 56), or for an empty tree (the list holds only vectors that decode, so that what it
  // stores it can load again).
  bool Add(TTree& tree);
  // The same for a tree known to encode to a valid vector (leaves 1..LeafCount each placed once
  // under one root, every internal node of two or more children: a tree a reader built and
  // checked), which is therefore not checked again. Its internal nodes must carry no ids (Id 0,
  // as the node pool hands them out).
  bool AddWellFormed(TTree& tree);
  // The same for a vector already encoded, refused unless it describes a tree.
  bool AddEncoded(TParentVector vector);
  // The same for a vector known to describe a tree (a reader built it from a tree it checked as
  // AddWellFormed requires), which is therefore not checked again; only one longer than any
  // parent vector is refused.
  bool AddTrusted(std::span<const uint8_t> vector);
  // Tree i := the tree's vector, under the name tree i had; false (nothing changed) when there is
  // no tree i or the tree is empty.
  bool Replace(int i, TTree& tree);

  // The name tree i was read with; empty for a tree without one and for a number without a tree.
  std::string_view Name(int i) const;
  // Names tree i (an empty name takes its name away); numbers without a tree are ignored, and so
  // is a name that is no storable name. Names are not part of the stream form of the list.
  void SetName(int i, std::string_view name);
  // A name a list keeps: 1 to kMaxTreeName bytes without control characters, so that every name
  // kept can be written and read back.
  static bool IsStorableName(std::string_view name);
  // False when no tree has a name; true when some tree has or had one.
  bool HasNames() const { return !names_.empty(); }

  int Count() const { return static_cast<int>(offsets_.size()); }
  int ActiveCount() const { return active_count_; }
  int16_t Error() const { return error_; }
  int Current() const { return current_; }
  int Position() const { return position_; }
  // The vector of tree i, empty for a number without a tree: written into `buffer`, the result a
  // view of it, or as a vector of its own.
  std::span<const uint8_t> Vector(int i, TVectorBuffer& buffer) const;
  TParentVector Vector(int i) const;

  // Numbers outside 1..Count are never active and are ignored by Activate and Deactivate.
  bool IsActive(int i) const;
  void Activate(int i);
  void Deactivate(int i);
  void ActivateAll();
  void DeactivateAll();
  // Smallest active tree number above i, 0 when there is none.
  int NextActiveAfter(int i) const;
  // Number of the k-th active tree, 0 when k is outside 1..ActiveCount.
  int NthActive(int k) const;

  // Decodes tree i into `tree` (see DecodeTree); false for a number without a tree.
  [[nodiscard]] bool Decode(int i, TTree& tree) const;
  // Decodes the k-th active tree (tree k itself when every tree is active) and makes it Current,
  // at Position k.
  [[nodiscard]] bool SelectTree(int k, TTree& tree);
  // Decodes the next active tree after Current and makes it Current; Position += 1.
  [[nodiscard]] bool NextActive(TTree& tree);
  static TParentVector Encode(TTree& tree) { return EncodeTree(tree); }

 private:
  // Word w of the bitmap restricted to tree numbers 1..Count.
  uint16_t TreeBits(int w) const;
  // Bitmap words that hold trees 1..Count.
  int UsedWords() const { return Count() / 16 + 1; }
  // Appends a tree in packed form (see the source) as tree Count+1, active.
  void Append(std::span<const uint8_t> form);
  // The parent vector appended to the list, packed or as it is; false (nothing added) for a
  // vector longer than any parent vector.
  bool AppendVector(std::span<const uint8_t> vector, bool packed = true);
  // Copies a packed form to the end of the arena; where it went, as an offset.
  uint32_t Place(std::span<const uint8_t> form);
  const uint8_t* Form(int i) const;
  // Copies the live trees into fresh blocks, dropping the forms that replaced trees left behind.
  void Compact();

  // Packed trees end to end in blocks of up to 64 KB, which are never reallocated (growing one
  // arena would briefly hold it twice); a tree never straddles two blocks, and each block ends in
  // zero bytes so that a reader may load whole words at the end of the last tree.
  std::vector<std::vector<uint8_t>> blocks_;
  // Where tree i is: block number << 16 | start within the block.
  std::vector<uint32_t> offsets_;
  // Empty while no tree has a name (most lists: generated, imported, searched trees), else one
  // name a tree, "" for the unnamed, so that lists without names cost nothing.
  std::vector<std::string> names_;
  // Bytes of forms that replaced trees left behind.
  std::size_t garbage_ = 0;
  std::array<uint16_t, kBitWords> active_bits_{};
  int16_t error_ = 0;
  int16_t current_ = 0;
  int16_t position_ = 0;
  int16_t active_count_ = 0;
};

// Distinct trees in bytewise order of their vectors. Vectors are held by pointer, so a vector
// returned by Add stays where it is until FreeAll. Callers that compare unrooted trees reroot them
// at their first leaf first, so that equal unrooted topologies give equal vectors.
class TTopologySet {
 public:
  // Empty, with room for `limit` vectors.
  void Init(int limit);
  // The stored vector of the tree, or nullptr when an equal vector is already present or the set
  // is full (the set is then unchanged).
  const TParentVector* Add(TTree& tree);
  [[nodiscard]] static bool Decode(std::span<const uint8_t> vector, TTree& tree) {
    return DecodeTree(vector, tree);
  }
  int Count() const { return static_cast<int>(items_.size()); }
  // Vector i in order; assumes 1 <= i <= Count.
  const TParentVector& Item(int i) const { return *items_[static_cast<std::size_t>(i - 1)]; }
  void FreeAll() { items_.clear(); }

 private:
  std::vector<std::unique_ptr<TParentVector>> items_;
  int limit_ = 0;
};
