// Random binary trees under three models (equiprobable labelled trees, Markovian dendrograms,
// uniform unlabelled shapes), rooted or unrooted, reproducible from a seed.
//
// The UNLABELED model counts its shapes in 128 bits (core/shape_counts.h), so it is exact for
// every size the commands accept (3..100 leaves rooted, 4..100 unrooted). Up to 2^31 − 1 shapes
// the ordinal is one Between draw, so those trees are those of the 32-bit counts; beyond that it is
// drawn uniformly from several steps of the generator (24 bits a step).
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

#include "core/tree.h"
#include "core/tree_storage.h"
#include "generate/shapes.h"

class TProfile;
class TRandom;
class TTextSink;
struct TGeneration;

// Writes the report to `out`, generates the trees into the empty profile with `random` (seeded
// from the settings, or from the clock when they hold no seed, which then becomes theirs) and sets
// the profile's counts, flags and notes. Errors go to ErrorInfo: 56 list full, 99 cancelled, 1 out
// of memory; settings that the command would have refused (model, number of trees or leaves) give
// its codes 80, 77, 78 or 79 before anything is written.
void GenerateRandomTrees(TProfile& profile, TRandom& random, TGeneration& settings, TTextSink& out);

// The work tree of the generators: leaves 1..n and internal nodes n+1..2n−1 allocated once and
// relinked for every tree, internal node n+i−1 being the parent reserved for leaf i (i >= 2).
// Only links, degrees, counts and the leaf table are kept up to date (weights and clusters are
// not): that is all the stored form of a tree needs.
class TGeneratedTree {
 public:
  // False (error 1) when the nodes could not be made. Assumes 2 <= n <= 100.
  [[nodiscard]] bool Init(int n);
  // The tree (1,2) rooted at node n+1; every other node unlinked, leaf k at Nodes[k] with Label and
  // Index k.
  void StartPair(bool rooted);
  // The reserved parent of `leaf` takes `target`'s place (becoming the root when `target` was
  // the root) and gets the children (leaf, target).
  void Insert(int leaf, TNode* target);
  // Takes `leaf` and its reserved parent out again, putting the other child back in its place.
  void Remove(int leaf);
  // The shape's nodes linked as in a decoded tree: children in node-number order.
  void Build(const TShapeParents& shape, bool rooted);
  // Leaf j takes label perm[j−1] (and the table place of that label), as AssignLabels does for a
  // permutation, without walking the tree. Assumes a permutation of 1..n.
  void Relabel(std::span<const uint8_t> perm);
  // The tree's parent vector, equal to EncodeTree's: the node numbers are known, so no scratch
  // numbering has to be cleared before and after.
  TParentVector Encode() const;

  TTree& Tree() { return tree_; }
  TNode* Node(int k) const { return nodes_[static_cast<std::size_t>(k)]; }
  int LeafTotal() const { return n_; }

 private:
  void Reset(bool rooted);
  // `replacement` takes `node`'s place among its parent's children (or as the root).
  void Replace(TNode* node, TNode* replacement);

  TTree tree_;
  std::array<TNode*, kNodeTableSize> nodes_{};
  int n_ = 0;
};

// Pieces shared with the all-trees generator and the RANDOM and ALL commands.

// 82 without a number of leaves, 78 or 79 when it is outside 3..100 rooted or 4..100 unrooted;
// 0 otherwise.
int16_t LeafTotalError(const TGeneration& settings, bool rooted);
// The report line of the rooting.
void WriteRooting(TTextSink& out, bool rooted);
// The profile after a successful generation: counts, flags (rooted as generated, binary, main and
// `generatorFlag`), the leaf selection sized to the leaves, and the notes.
void FinishGeneratedProfile(TProfile& profile, const TGeneration& settings, bool rooted, uint16_t generatorFlag,
                            std::string_view notes);
// Appends the work tree to the profile's list; 0, or the code that stops the generation (the
// list's 56, or 1 when memory ran out).
int16_t StoreTree(TProfile& profile, const TGeneratedTree& work);
