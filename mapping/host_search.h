// Heuristic search for host trees: the rooted binary trees over the host profile's leaves on which
// the associate trees of the DISTRIBUTION blocks map with the fewest duplications, leaves added or
// losses. A first tree is built by stepwise addition of the host leaves; it is then improved by
// nearest-neighbour interchanges (NNI) or subtree pruning and regrafting (SPR), every tree of the
// best value found being kept, up to 1000.
//
// The search itself (THostTreeSearch) knows nothing of mapping: it asks an evaluator for the value
// of its work tree. SearchHostTrees puts the search together with the mapping of the blocks, the
// reports and the replacement of the host profile's trees.
//
// Every rearrangement is made on the one work tree in place and undone exactly (the same nodes
// back in the same child positions), so that a pass over the rearrangements of a tree can walk
// that tree while it changes it, and nothing is allocated per rearrangement.
#pragma once

#include <array>
#include <bitset>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "core/leaf_set.h"
#include "core/tree.h"
#include "core/tree_storage.h"
#include "mapping/map_trees.h"

class TTextSink;
class TTreeFile;

enum : int { swNone = 0, swNni = 1, swSpr = 2 };
enum : int { crDuplications = 0, crLeavesAdded = 1, crLosses = 2 };

// Items of the search's progress display (TREE_SEARCH_DIALOG).
enum : int16_t {
  piSearchLeaf = 142,            // "Leaves added:", the leaf being added
  piSearchTrees = 143,           // "Trees minimizing the criterion:"
  piSearchValue = 144,           // "Minimal value:"
  piSearchMethod = 145,          // "NNI" or "SPR"
  piSearchToSwap = 146,          // "Trees remaining to swap on:"
  piSearchRearrangements = 147,  // "Rearrangements tried:"
};

// The criterion value of a host tree. The search assumes that the value depends only on the rooted
// topology (not on child order or node numbers): a rearrangement that gives back the tree it
// started from is therefore not evaluated again.
class THostTreeEvaluator {
 public:
  virtual ~THostTreeEvaluator() = default;
  // The host leaves of the trees evaluated next (leaves 1..i while leaf i is being added).
  virtual void SetHostLeaves(const TLeafSet& hostLeaves) = 0;
  // `work` is binary; its leaves carry their host leaf numbers in Index and Label, its internal
  // nodes distinct node numbers (above the leaves' and below 200) in Label, not necessarily in
  // preorder.
  virtual int Evaluate(const TTree& work) = 0;

  // SPR: `subtree` has been pruned from `rest` with its joint, whose only child it now is. Until
  // the next call the trees evaluated are `rest` with the subtree regrafted, joint and all, on the
  // branch above one of its nodes, each by EvaluateRegraft, so that what they share can be worked
  // out once here. Nothing by default.
  virtual void PrepareRegrafts(const TTree& /*rest*/, const TNode& /*subtree*/, const TNode& /*joint*/) {}
  // The value of `work`, the rest with the subtree regrafted above `target`: what Evaluate gives.
  virtual int EvaluateRegraft(const TTree& work, const TNode& /*target*/) { return Evaluate(work); }
};

// The trees of the best value: at most kLimit distinct rooted trees as parent vectors, in the
// order they were stored.
class THostTreeStore {
 public:
  static constexpr int kLimit = 1000;

  THostTreeStore() { Clear(); }
  void Clear();
  // The stored vector, or nullptr when the same tree is already stored or the store is full.
  const TParentVector* Add(TTree& tree);
  int Count() const { return static_cast<int>(order_.size()); }
  bool Full() const { return Count() >= kLimit; }
  // Tree i (1-based) in store order; assumes 1 <= i <= Count.
  const TParentVector& Item(int i) const { return *order_[static_cast<std::size_t>(i - 1)]; }

 private:
  TTopologySet distinct_;
  std::vector<const TParentVector*> order_;
};

// One search over the leaves 1..leafCount. Reports its interruption and a full store to `report`,
// its counters to CurrentProgress; a cancel is seen after each evaluation of the stepwise addition
// and after each rearrangement (error 99 in ErrorInfo).
class THostTreeSearch {
 public:
  // Assumes 2 <= leafCount <= 100 and swapping one of swNone, swNni, swSpr.
  THostTreeSearch(int leafCount, int swapping, THostTreeEvaluator& evaluator, TTextSink& report);

  // The whole search. `continueWhenStoreFull` answers the question asked when the store reaches its
  // limit: go on without storing further trees of the best value, or stop as a cancel does. False
  // when a node could not be made (error 1 in ErrorInfo).
  [[nodiscard]] bool Run(const std::function<bool()>& continueWhenStoreFull);

  int16_t BestValue() const { return best_value_; }
  int32_t TreesFound() const { return trees_found_; }
  int32_t Rearrangements() const { return rearrangements_; }
  int SwapCount() const { return static_cast<int>(swap_stack_.size()); }
  // Stopped by a cancel or by the answer at a full store; the trees stored so far are kept.
  bool Interrupted() const { return interrupted_; }
  const THostTreeStore& Store() const { return store_; }

 private:
  // A joint node taken out with the subtree it carries, and how to put it back.
  struct TPruned {
    TNode* Joint;
    TNode* Subtree;
    TNode* Sibling;     // the node that took the joint's place
    bool SubtreeFirst;  // the subtree was the joint's first child
  };

  bool BuildStart();
  void AddLeaves();
  bool Swap();
  // One pass over the rearrangements of the work tree; false when the search stops.
  bool NniPass();
  bool SprPass();

  int Evaluate();
  // The work tree with the pruned subtree regrafted above `target`.
  int EvaluateRegraft(const TNode& target);
  // The value of the rearranged work tree against the best so far; false when the search stops.
  bool Consider(int value);
  // After every rearrangement; false when the search stops.
  bool Rearranged();
  void Interrupt();

  // `joint` takes `target`'s place, with the children (subtree, target), or (target, subtree).
  void InsertAbove(TNode* joint, TNode* subtree, TNode* target, bool subtreeFirst);
  // Takes `subtree`'s parent out of the tree: the parent's other child takes its place.
  TPruned Prune(TNode* subtree);
  void Restore(const TPruned& pruned) {
    InsertAbove(pruned.Joint, pruned.Subtree, pruned.Sibling, pruned.SubtreeFirst);
  }

  int leaf_count_;
  int swapping_;
  THostTreeEvaluator& evaluator_;
  TTextSink& report_;
  std::function<bool()> continue_when_full_;  // none: go on

  TTree work_;
  // The leaves and, for leaves 2..n, the joint each one is added with; the joint of leaf 2 is the
  // root of the first tree (1,2). Valid until the first tree is taken from the stack, which gives
  // the work tree's nodes back to its pool.
  std::array<TNode*, kMaxLeaves + 1> leaves_{};
  std::array<TNode*, kMaxLeaves + 1> joints_{};

  THostTreeStore store_;
  std::vector<const TParentVector*> swap_stack_;
  int16_t best_value_ = 0;
  int32_t trees_found_ = 0;
  int32_t rearrangements_ = 0;
  bool interrupted_ = false;
  bool limit_reported_ = false;
};

struct THostSearchOptions {
  int Swapping = swNni;
  int Criterion = crLeavesAdded;
  // All the document's DISTRIBUTION blocks, or only the block SearchHostTrees is given.
  bool AllBlocks = true;
  TMapOptions Map;
  // The program's two questions, asked when they arise: whether the search goes on once the store
  // is full (see THostTreeSearch::Run), and whether the trees of an interrupted search replace the
  // host profile's trees. None: Yes.
  std::function<bool()> ContinueWhenStoreFull;
  std::function<bool()> KeepTreesOfInterruptedSearch;
};

struct THostSearchSummary {
  bool Ran = false;  // the search ran (false: a working tree could not be made)
  bool Interrupted = false;
  bool TreesStored = false;  // the trees found replaced the host profile's trees
  int16_t BestValue = 0;
  int32_t TreesFound = 0;
  int32_t Rearrangements = 0;
  int SwapCount = 0;  // trees left to swap on
};

// The criterion over the associate trees of some blocks: the current tree of each, as a binary
// working copy with its nodes numbered. With one block, a host tree on which fewer than 3 host leaves
// carry associates has the value 0; with several, the blocks with fewer than 3 usable hosts count 0.
//
// Losses are counted by the mapper. Duplications and leaves added need no loss sweep: they come
// from the images and the duplication flags alone, which are counted here over the mapper's pruned
// associate tree with the same results, several times faster (a search is that many evaluations).
//
// The regrafts of one pruned subtree (SPR) are counted from what they share, with the same results
// again. An associate node whose hosts all lie on one side of the subtree maps as it does on the
// rest (or within the subtree), whatever the target; one with hosts on both sides maps to the
// joint or to the first ancestor of the target that holds its hosts outside the subtree. A loss
// sweep counts a loss at each host node with one child holding present hosts and the other
// absent, so its losses are counts of nodes, and a regraft changes them only on the way from the
// joint up. Tables made once for the pruned subtree then value each regraft in a few steps for
// each associate node whose hosts lie on both sides.
class TBlockEvaluator : public THostTreeEvaluator {
 public:
  // False (ErrorInfo holds the code) when a block's tree could not be decoded. `resolved` receives
  // whether each block's tree had to be resolved.
  [[nodiscard]] bool Prepare(const std::vector<const TProfile*>& blocks, bool allBlocks, int criterion,
                             const TMapOptions& options, std::vector<bool>& resolved);
  void SetHostLeaves(const TLeafSet& hostLeaves) override;
  int Evaluate(const TTree& work) override;
  void PrepareRegrafts(const TTree& rest, const TNode& subtree, const TNode& joint) override;
  int EvaluateRegraft(const TTree& work, const TNode& target) override;

 private:
  using TNodeSet = std::bitset<kNodeTableSize>;

  // A node of the pruned associate tree, in postorder; children by position, -1 at leaves.
  struct TCountNode {
    int16_t First = -1;
    int16_t Second = -1;
    bool Unmapped = false;  // a widespread leaf left unmapped
    bool Overlap = false;   // the children's hosts meet
    TLeafBits Hosts;        // HostSet ∩ HostLeaves
  };
  // A count node while one subtree is regrafted.
  struct TRegraftNode {
    bool Moves = false;  // hosts on both sides of the subtree: the image depends on the target
    // The image, or for a node that moves the rest's least common ancestor of its hosts outside.
    int16_t Image = 0;
    bool Duplication = false;  // for a node that does not move
    TNodeSet FixedMarks;       // the images of the duplications below that do not move, its own too
  };
  // The mapper's loss sweep with the hosts of one count node present, below its parent's image
  // (the root's over the whole tree), the images of the duplications below it marked, as it comes
  // out for each target. Only a node where one child holds present hosts and the other holds none
  // and not only hosts without associates under missing information counts a loss, and only if no
  // marked node stands above it, so the losses are counts of nodes: for the subtree and for each
  // node of the rest, which change with the target only on the way from the joint up.
  struct TSweep {
    int16_t SubtreeLosses = 0;  // within the pruned subtree
    // By target: its subtree's losses and the joint's; the losses the nodes from the target's parent
    // up to the root count, with their other children's, when the joint stands above the target;
    // the highest marked node above the target among the duplications that do not move (0: none).
    std::array<int16_t, kNodeTableSize> Below{};
    std::array<int16_t, kNodeTableSize> Above{};
    std::array<int16_t, kNodeTableSize> HighestMark{};
  };
  struct TBlock {
    const TProfile* Profile = nullptr;
    TTree Associate;
    TTreeMapper Mapper;
    std::array<TCountNode, kNodeTableSize> Nodes{};
    int NodeCount = 0;
    int Usable = 0;
    int CountedLeaves = 0;
    TLeafBits EmptyHosts;

    // The regrafts of the subtree pruned last, by count-node position.
    std::array<TRegraftNode, kNodeTableSize> Regraft{};
    std::array<int16_t, kNodeTableSize> Moving{};  // the positions of the nodes that move, in postorder
    int MovingCount = 0;
    // For a node that moves, its image by target.
    std::array<std::array<int16_t, kNodeTableSize>, kNodeTableSize> MovingImage{};
    // For the last target, by position: images, and the highest image of the duplications below
    // that move (0: none).
    std::array<int16_t, kNodeTableSize> Images{};
    std::array<int16_t, kNodeTableSize> HighestMark{};
    // Losses: the sweeps of the children of the nodes that move, by position, and the root's after
    // them.
    std::array<TSweep, kNodeTableSize> Sweeps{};
    // What does not depend on the target: duplications, total leaves, losses; and by target what
    // the sweeps below the duplications that do not move change.
    int FixedDuplications = 0;
    int FixedTotal = 0;
    int FixedLosses = 0;
    std::array<int16_t, kNodeTableSize> FixedLossChange{};
    // By node of the rest: the duplications that do not move with an image above it, which take in
    // the subtree's hosts.
    std::array<int16_t, kNodeTableSize> ImagesAbove{};
    int SubtreeHosts = 0;  // the subtree's hosts that count in total leaves
  };
  // The rest and the pruned subtree, by node number; the subtree's top has no parent here.
  struct TRest {
    std::array<int16_t, kNodeTableSize> Parent{};
    std::array<int16_t, kNodeTableSize> Child1{};  // 0 at leaves
    std::array<int16_t, kNodeTableSize> Child2{};
    std::array<TLeafBits, kNodeTableSize> Cluster{};
    std::array<int16_t, kNodeTableSize> Size{};
    std::array<bool, kNodeTableSize> InSubtree{};
    // The rest in preorder, then the subtree in preorder: each node's position and its subtree's
    // number of nodes.
    std::array<int16_t, kNodeTableSize> Order{};
    std::array<int16_t, kNodeTableSize> Position{};
    std::array<int16_t, kNodeTableSize> Extent{};
    int Count = 0;  // in Order
    std::array<int16_t, kMaxLeaves + 1> LeafOf{};
    int Root = 0;
    int Subtree = 0;
    int Joint = 0;
  };

  int AddCountNode(TBlock& block, int node, int sibling);
  // The host tables of `work`; false when a node number is outside the tables or a node is not
  // binary, for which the mapper's own checks are left to decide.
  bool ReadHost(const TTree& work);
  int16_t Lca(const TLeafBits& set) const;
  // The first node on the way up from host node u whose cluster holds `set`.
  int16_t LcaFrom(int16_t u, const TLeafBits& set) const;
  // Duplications or leaves added, as the mapper counts them.
  int CountWithoutLosses(const TBlock& block);

  // Whether a block counts in the value: alone, with 3 hosts carrying associates; among several,
  // with 3 usable hosts.
  bool Counts(const TBlock& block) const;
  // The rest's tables; false as ReadHost.
  bool ReadRest(const TTree& rest, const TNode& subtree, const TNode& joint);
  // The first node on the way up from node u of the rest or the subtree whose cluster holds `set`.
  int16_t RestLcaFrom(int16_t u, const TLeafBits& set) const;
  int16_t RestLca(const TLeafBits& set) const;
  // Node a of the rest is node b or one of its ancestors.
  bool Holds(int a, int b) const {
    const auto pa = rest_.Position[static_cast<std::size_t>(a)];
    const auto pb = rest_.Position[static_cast<std::size_t>(b)];
    return pa <= pb && pb < pa + rest_.Extent[static_cast<std::size_t>(a)];
  }
  // Of two marked nodes on the way up from the target (0 none, the joint, or ancestors of the
  // target), the higher.
  int Higher(int a, int b) const;
  // The hosts of node u that count in total leaves.
  int HostsBelow(const TBlock& block, int u) const;
  void PrepareBlock(TBlock& block);
  // The losses of the sweep with `present` and `marked` below node u (of the rest or the subtree),
  // which holds a present host; also in losses_ for every node below u that holds one.
  int ReachedLosses(int u, const TLeafBits& present, const TNodeSet& marked);
  // `sweep` for the sweep with `present` and `marked` below node `top` of the rest (its tables for
  // the nodes of top's subtree).
  void PrepareSweep(TSweep& sweep, int top, const TLeafBits& present, const TNodeSet& marked);
  // The losses of the sweep below node `top` of the rest for a duplication that does not move, as
  // the rest has them; adds what each target below the top changes in them to the block's
  // FixedLossChange, or for whole subtrees to `spread`, the differences by preorder position.
  int FixedSweep(TBlock& block, int top, const TLeafBits& present, const TNodeSet& marked,
                 std::array<int16_t, kNodeTableSize + 1>& spread);
  // The losses of `sweep` below `top` (the joint, or an ancestor of the target) with the subtree
  // regrafted above `target` and `mark` (0, the joint or an ancestor of the target) the highest
  // image marked among the duplications that move.
  int SweepLosses(const TSweep& sweep, int target, int top, int mark) const;
  int RegraftValue(TBlock& block, int target);

  std::vector<std::unique_ptr<TBlock>> blocks_;
  bool all_blocks_ = true;
  int criterion_ = crLeavesAdded;
  TMapOptions options_;
  TReconcileStats stats_;
  // The host tree, by node number, and the images by position in a block's postorder.
  std::array<int16_t, kNodeTableSize> host_parent_{};
  std::array<TLeafBits, kNodeTableSize> host_cluster_{};
  std::array<int16_t, kNodeTableSize> host_size_{};  // leaves in the cluster
  std::array<int16_t, kMaxLeaves + 1> host_leaf_of_{};
  std::array<int16_t, kNodeTableSize> image_{};
  // The regrafts prepared last; false when the rest could not be read, and every regraft is then
  // evaluated in full.
  TRest rest_;
  // By node, for the block being prepared: its hosts are all without associates (and absence is
  // missing information); and the scratch of the sweeps.
  std::array<bool, kNodeTableSize> unknown_{};
  std::array<bool, kNodeTableSize> reached_{};
  std::array<int16_t, kNodeTableSize> losses_{};
  bool regrafts_ready_ = false;
};

// The search for the document's DISTRIBUTION blocks (every one with options.AllBlocks, else profile
// `block`), over the leaves of its main profile, with its reports in the display buffer. Unless the
// search was interrupted and its trees are not to be kept, the trees found replace the main
// profile's trees, its notes record the search, and the document is marked to be written as NEXUS.
// Runs nothing (the summary says so) when the main profile has not 2..100 leaves or there is no
// such block.
THostSearchSummary SearchHostTrees(TTreeFile& document, int block, const THostSearchOptions& options);
