// Numbers that identify a tree within an enumeration: the ordinal of its unlabelled shape (rooted
// or unrooted) among the shapes that generate/shapes.h builds from ordinals, the ordinal of the
// labelled binary tree among the trees built by inserting leaf after leaf (the choices of the
// equiprobable random model, most significant first), and the number of binary trees that resolve
// a tree's polytomies.
//
// The functions take working copies: they recompute weights (and, where they use them, clusters
// and degrees) first, and those that reroot leave the tree as the same tree, as each one says.
// Leaves are taken in table order (Nodes[1..], skipping entries of deleted leaves).
#pragma once

#include <cstdint>

#include "core/tree.h"

// Sourdis numbers fit 64 bits up to this many leaves: (2·18 − 3)!! < 2^63 < (2·19 − 3)!!.
inline constexpr int kMaxSourdisLeaves = 18;

// The shape number of the tree as rooted at its root, 1..T(n), after Order (5), which it leaves in
// place (the child order changes, nothing else). 0 for a tree that is not binary (a root of
// degree 3 included), for an empty tree and for more than 20 leaves.
int32_t RootedTopologyNumber(TTree& tree);

// The ordinal r, 1..U(n), for which WriteUnrootedShape gives the tree's unrooted shape; v must be
// V(n). The root may have two or three children. The tree comes back as the same unrooted tree,
// its root of degree 2 on the branch above the node that was the root's first child (a root of
// degree 3 (c1, c2, c3) as (c1, (c2, c3))), with tfRooted as before; child order may change.
// 0 for fewer than 3 or more than 20 leaves, a tree that is not binary, or when a node could not
// be made (tree.Error, set on entry or by the rerooting).
int32_t UnrootedTopologyNumber(TTree& tree, int32_t v);

// The Sourdis number, 0 .. (2n−3)!! − 1 for a rooted tree and 0 .. (2n−5)!! − 1 for an unrooted
// one (the rooted number of leaves 1..n−1 with the tree rooted above the last leaf, so the
// rooting of an unrooted tree does not matter). −1 when the tree is not binary (for an unrooted
// tree the root may have three children), has no leaves or more than 18, its leaf table does not
// match its leaves, or tree.Error is set. Internal Ids are used as scratch numbers and left so;
// marks are cleared. A rooted tree is otherwise unchanged; an unrooted one comes back rerooted as
// UnrootedTopologyNumber leaves it.
int64_t SourdisNumber(TTree& tree);

// The product over internal nodes of (2k − 3)!! for k children (for the root of an unrooted tree,
// k − 1): the number of binary trees, rooted or unrooted as the tree is, that resolve it; 1 for a
// binary tree. Weights need not be current. −1 when the count exceeds 2^63 − 1 (from about 18
// leaves at one polytomy).
int64_t ResolutionCount(const TTree& tree);
