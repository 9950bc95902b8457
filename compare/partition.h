// The partition metric: the number of clusters in one tree and not in the other, single leaves
// and the whole leaf set not counted. Counted with an interval table of the first tree, so it takes
// one pass over each tree.
#pragma once

#include <cstdint>

class TTree;

// d = |C1| + |C2| − 2·|C1 ∩ C2| over two trees with the same leaf indices. An unrooted tree
// (tfRooted clear) is first rerooted in place on the branch to its leaf of lowest index (it stays
// marked unrooted), so that its clusters stand for splits; the cluster of all leaves but that
// one is then the trivial split and is not counted. -1 when the first tree has a leaf index
// outside 1..100 or twice, or a rerooting ran out of memory.
[[nodiscard]] int16_t PartitionDistance(TTree& t1, TTree& t2);
