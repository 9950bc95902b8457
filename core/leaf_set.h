// Leaf sets: the one representation of a set of leaves (a node's cluster, the active leaves of a
// profile, an outgroup, a host range).
//
// Members are 0..103, of which 1..100 are used as leaf numbers; member 0 is never produced. The
// set is held as two 64-bit words, so that union, intersection and containment are two word
// operations; bit i of the 13-byte stream form is bit (i mod 8) of byte (i div 8), which is the
// little-endian byte order of the words. `TLeafBits` is the plain value; `TLeafSet` adds the
// iteration cursor.
#pragma once

#include <array>
#include <bit>
#include <cstdint>
#include <functional>
#include <string_view>

#include "core/byte_stream.h"

class TTextSink;

inline constexpr int kMaxLeaves = 100;
inline constexpr int kLeafSetBits = 104;
inline constexpr int kLeafSetBytes = 13;

struct TLeafBits {
  std::array<uint64_t, 2> W{};

  constexpr bool Contains(int i) const {
    return i >= 0 && i < kLeafSetBits && ((W[i >> 6] >> (i & 63)) & 1u) != 0;
  }
  constexpr void Include(int i) {
    if (i >= 0 && i < kLeafSetBits) W[i >> 6] |= uint64_t{1} << (i & 63);
  }
  constexpr void Exclude(int i) {
    if (i >= 0 && i < kLeafSetBits) W[i >> 6] &= ~(uint64_t{1} << (i & 63));
  }
  constexpr bool IsEmpty() const { return (W[0] | W[1]) == 0; }
  constexpr int Count() const { return std::popcount(W[0]) + std::popcount(W[1]); }
  friend constexpr bool operator==(const TLeafBits&, const TLeafBits&) = default;
  friend constexpr TLeafBits operator|(TLeafBits a, const TLeafBits& b) {
    a.W[0] |= b.W[0];
    a.W[1] |= b.W[1];
    return a;
  }
  friend constexpr TLeafBits operator&(TLeafBits a, const TLeafBits& b) {
    a.W[0] &= b.W[0];
    a.W[1] &= b.W[1];
    return a;
  }
  // a − b
  friend constexpr TLeafBits operator-(TLeafBits a, const TLeafBits& b) {
    a.W[0] &= ~b.W[0];
    a.W[1] &= ~b.W[1];
    return a;
  }
  // Smallest member >= from, or -1.
  constexpr int NextMember(int from) const {
    if (from < 0) from = 0;
    for (int w = from >> 6; w < 2; ++w) {
      uint64_t bits = W[w];
      if (w == (from >> 6)) bits &= ~uint64_t{0} << (from & 63);
      if (bits != 0) return w * 64 + std::countr_zero(bits);
    }
    return -1;
  }
};

// {1..n}; empty when n < 1.
constexpr TLeafBits LeafRange(int n) {
  TLeafBits s;
  if (n >= kLeafSetBits) n = kLeafSetBits - 1;
  if (n < 1) return s;
  // Bits 1..n.
  const int hi = n + 1;  // exclusive
  if (hi >= 64) {
    s.W[0] = ~uint64_t{0};
    s.W[1] = hi == 64 ? 0 : (~uint64_t{0} >> (128 - hi));
  } else {
    s.W[0] = (uint64_t{1} << hi) - 1;
  }
  s.W[0] &= ~uint64_t{1};
  return s;
}

class TLeafSet {
 public:
  TLeafBits Members;
  uint8_t Cursor = 0;

  TLeafSet() = default;
  explicit TLeafSet(const TLeafBits& bits) : Members(bits) {}
  // Builds a set from a list of members (tests and fixed sets).
  TLeafSet(std::initializer_list<int> members) {
    for (int m : members) Members.Include(m);
  }

  void Init() { *this = TLeafSet(); }
  // The 13-byte stream form; the cursor is not stored.
  void Load(TByteReader& in);
  void Store(TByteWriter& out) const;

  void Clear() { Members = TLeafBits(); }
  void FillTo(int n) { Members = LeafRange(n); }
  void Include(int i) { Members.Include(i); }
  void Exclude(int i) { Members.Exclude(i); }
  bool Contains(int i) const { return Members.Contains(i); }
  bool IsEmpty() const { return Members.IsEmpty(); }
  int Count() const { return Members.Count(); }
  // Members = {1..Count}
  bool IsInitialRange() const { return Members == LeafRange(Count()); }
  // Members := members 1..103 of a plain value.
  void SetFrom(const TLeafBits& plain) {
    Members = plain;
    Members.Exclude(0);
  }
  TLeafBits GetSet() const { return Members; }

  // Iteration in increasing order: First returns 0 on the empty set.
  int First();
  bool HasNext() const { return Members.NextMember(Cursor + 1) > 0; }
  int Next();
  // Largest member, 0 when empty.
  int Last() const;

  // Sum of 2^(i mod 31) over the members, as a real.
  double HashKey() const;
  // Trunc(size × Frac(HashKey / size)), 0..size−1.
  int Hash(int size) const;

  // " 1 2 3": one blank before each member.
  void WriteMembers(TTextSink& sink) const;

  friend bool operator==(const TLeafSet& a, const TLeafSet& b) { return a.Members == b.Members; }
};

// Number of members of b that are not in a.
inline int CountNotIn(const TLeafSet& a, const TLeafSet& b) { return (b.Members - a.Members).Count(); }
// b := b ∪ a
inline void AddTo(const TLeafSet& a, TLeafSet& b) { b.Members = b.Members | a.Members; }
// r := a ∩ b
inline void Intersect(const TLeafSet& a, const TLeafSet& b, TLeafSet& r) { r.Members = a.Members & b.Members; }
// d := a ∩ d
inline void IntersectInto(const TLeafSet& a, TLeafSet& d) { d.Members = a.Members & d.Members; }
// r := a − b
inline void Difference(const TLeafSet& a, const TLeafSet& b, TLeafSet& r) { r.Members = a.Members - b.Members; }
// d := d − a
inline void RemoveFrom(const TLeafSet& a, TLeafSet& d) { d.Members = d.Members - a.Members; }
// b ⊆ a
inline bool ContainsSet(const TLeafSet& a, const TLeafSet& b) { return (b.Members - a.Members).IsEmpty(); }

// 0 equal, 1 b ⊂ a, 2 disjoint, 3 a ⊂ b, 4 overlap.
inline int Relation(const TLeafSet& a, const TLeafSet& b) {
  if (a.Members == b.Members) return 0;
  if ((a.Members & b.Members).IsEmpty()) return 2;
  if ((b.Members - a.Members).IsEmpty()) return 1;
  if ((a.Members - b.Members).IsEmpty()) return 3;
  return 4;
}
inline bool Compatible(const TLeafSet& a, const TLeafSet& b) { return Relation(a, b) != 4; }

// The printed forms, written to a sink (the display buffer in reports).
// "[ 1 3..5 7 8 ]" and a line end, after the title when it is not empty.
void PrintRange(TTextSink& sink, std::string_view title, const TLeafSet& set);
// The same notation for the numbers 1..last of which `contains` is true (sets of other things).
void PrintRuns(TTextSink& sink, std::string_view title, int last, const std::function<bool(int)>& contains);
// "*" or "." for leaves 1..n, a blank after every tenth; no line end.
void PrintPresence(TTextSink& sink, int n, const TLeafSet& set);
// The column ruler above tables with one column per leaf.
void PrintRuler(TTextSink& sink, int indent, int group, int n);
