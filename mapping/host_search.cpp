/*
 * Searches for the rooted binary host trees that minimise one criterion, summed over the associate
 * trees of one or more blocks. SearchHostTrees prepares the evaluator, runs the search, writes the
 * report and replaces the host's trees. The search adds the leaves one at a time at the best
 * place, then swaps branches on a stack of trees that share the best value; the stack points into
 * the store of distinct trees, so both are emptied together. The evaluator needs Prepare first,
 * then SetHostLeaves whenever the set of leaves changes. It values a whole tree through Evaluate,
 * or many regrafts of one pruned subtree through tables that PrepareRegrafts fills.
 */
#include "mapping/host_search.h"

#include <algorithm>
#include <limits>
#include <string>

#include "files/tree_file.h"
#include "output/display_buffer.h"
#include "output/error_info.h"
#include "output/progress.h"
#include "output/text_sink.h"
#include "profile/profile.h"

namespace {

// Doubles as the ceiling of ClampValue and as the starting "best" of AddLeaves, so a saturated
// value never counts as an improvement there.
constexpr int kNoValue = std::numeric_limits<int16_t>::max();
constexpr std::size_t kMaxNotes = 1024;

// Sums over many blocks can pass the 16 bits in which the best value is kept. They saturate
// instead of wrapping: 40000 becomes 32767, which still compares as worse than any smaller value.
int16_t ClampValue(int value) {
  return static_cast<int16_t>(std::clamp(value, int{std::numeric_limits<int16_t>::min()}, kNoValue));
}

const char* CriterionName(int criterion) {
  switch (criterion) {
    case crDuplications:
      return "number of duplications";
    case crLosses:
      return "number of losses";
    default:
      return "number of leaves added";
  }
}

const char* SwappingText(int swapping) {
  switch (swapping) {
    case swNni:
      return "Nearest neigbor interchange (NNI) branch swapping performed";
    case swSpr:
      return "Subtree pruning and regrafting (SPR) performed";
    default:
      return "No branch swapping performed";
  }
}

// An untitled block is named by its 1-based position, found by comparing addresses, so the
// argument must be the document's own profile and not a copy. A copy without a title gives an
// empty name.
std::string BlockName(const TTreeFile& document, const TProfile& block) {
  if (!block.Title.empty()) return block.Title;
  for (int i = 1; i <= document.LastProfile; ++i) {
    if (document.Profile(i) == &block) return "BLOCK " + std::to_string(i);
  }
  return {};
}

// The two vectors run in parallel: resolved[k] tells whether the tree of blocks[k] had to be made
// binary. Without allBlocks only element 0 is read, so both must hold at least one entry.
void WriteHeading(TTextSink& out, const TTreeFile& document, const std::vector<const TProfile*>& blocks,
                  const std::vector<bool>& resolved, bool allBlocks) {
  WriteLn(out);
  if (allBlocks) {
    WriteLn(out, "Searching for optimal tree(s) for all DISTRIBUTION blocks:");
    for (std::size_t k = 0; k < blocks.size(); ++k) {
      WriteLn(out, "   Tree", resolved[k] ? "*" : " ", IntText(blocks[k]->CurrentTree, 4), " from block ",
              BlockName(document, *blocks[k]));
    }
    WriteLn(out, "   * = tree has been arbitrarily resolved");
  } else {
    WriteLn(out, "Searching for optimal tree(s) for tree ", IntText(blocks[0]->CurrentTree), " from block ",
            BlockName(document, *blocks[0]));
    if (resolved[0]) WriteLn(out, "(Tree has been arbitrarily resolved)");
  }
  WriteLn(out);
}

void WriteSettings(TTextSink& out, const THostSearchOptions& options, const THostTreeSearch& search) {
  WriteLn(out);
  WriteLn(out, "Heuristic search settings:");
  WriteLn(out, options.Map.AbsenceIsMissing ? "   Absence is treated as missing data"
                                            : "   Absence is treated as primitively absent");
  WriteLn(out, options.Map.MapWidespread ? "   Widespread associates mapped"
                                         : "   Widespread associates not mapped");
  WriteLn(out, "   ", SwappingText(options.Swapping));
  WriteLn(out, "   Total number of rearrangments tried = ", IntText(search.Rearrangements()));
  WriteLn(out, "   Criterion minimised = ", CriterionName(options.Criterion));
  WriteLn(out, "   Trees found = ", IntText(search.TreesFound()));
  WriteLn(out, "   Minimal value = ", IntText(search.BestValue()));
  WriteLn(out);
}

// Builds the text kept with the host's trees. The number of rearrangements appears only when
// branches were swapped, and the count of remaining trees only after an interruption. The result
// is cut to kMaxNotes last, so an overlong text loses its end, where the tree count and the
// minimal value stand.
std::string SearchNotes(const std::string& fittedTo, const THostSearchOptions& options,
                        const THostTreeSearch& search) {
  std::string notes = ">Heuristic search settings:\n\n";
  notes += fittedTo + "\n\n";
  notes += options.Map.AbsenceIsMissing ? ">  Absence is treated as missing data\n\n"
                                        : ">  Absence is treated as primitively absent\n\n";
  notes += options.Map.MapWidespread ? ">  Widespread associates mapped\n\n"
                                     : ">  Widespread associates not mapped\n\n";
  notes += std::string(">  ") + SwappingText(options.Swapping) + "\n\n";
  if (options.Swapping != swNone) {
    notes += ">  Total number of rearrangments tried = " + std::to_string(search.Rearrangements()) + "\n";
  }
  if (search.Interrupted()) {
    notes += ">  Search was interupted with " + std::to_string(search.SwapCount()) +
             " tree(s) remaining to be swapped on\n";
  }
  notes += std::string(">  Criterion minimised = ") + CriterionName(options.Criterion) + "\n\n";
  notes += ">  Trees found = " + std::to_string(search.TreesFound()) + "\n";
  notes += ">  Minimal value = " + std::to_string(search.BestValue()) + "\n";
  return std::string(Utf8Cut(notes, kMaxNotes));
}

// Replaces the host's trees with those of the store, in the order they were found. Copying stops
// at the first tree the host refuses, so the stored count is read back from the host and not taken
// from the store.
void StoreTrees(TProfile& host, const THostTreeStore& store) {
  host.Trees.Init();
  for (int i = 1; i <= store.Count(); ++i) {
    if (!host.Trees.AddEncoded(store.Item(i))) break;
  }
  host.StoredTreeCount = static_cast<int16_t>(host.TreeCount());
  host.SetCurrentTree(1);
  // The clusters counted were those of the old trees.
  host.FreeClusters();
  host.SetFlags(pfFullyResolved | pfRooted | pfHasTrees, true);
  host.SetFlags(pfRandomTrees | pfAllTrees, false);
}

}  // namespace

// order_ holds pointers handed out by distinct_, so neither may be reset without the other.
// Pointers that callers took from Add must be dropped at the same time, which is why the search
// clears its stack next to each call.
void THostTreeStore::Clear() {
  distinct_.Init(kLimit);
  order_.clear();
}

// A null result means that nothing was added. order_ then stays as it is, so it lists just the
// trees that were really stored.
const TParentVector* THostTreeStore::Add(TTree& tree) {
  const TParentVector* stored = distinct_.Add(tree);
  if (stored != nullptr) order_.push_back(stored);
  return stored;
}

THostTreeSearch::THostTreeSearch(int leafCount, int swapping, THostTreeEvaluator& evaluator,
                                 TTextSink& report)
    : leaf_count_(leafCount), swapping_(swapping), evaluator_(evaluator), report_(report) {
  swap_stack_.reserve(THostTreeStore::kLimit);
}

// False means failure, with an error code set. An interrupted search returns true, and the caller
// has to ask Interrupted(). When the interruption comes while leaves are still being added, the
// store has not been given a tree yet.
bool THostTreeSearch::Run(const std::function<bool()>& continueWhenStoreFull) {
  continue_when_full_ = continueWhenStoreFull;
  if (!BuildStart()) {
    SetErrorCode(kErrNoMemory);
    return false;
  }
  AddLeaves();
  if (interrupted_) return true;

  work_.NumberInternalNodes();
  store_.Clear();
  swap_stack_.clear();
  // The start tree goes into the store even when no swapping follows, so a completed run has a
  // tree to hand over. The same stored copy is the first one to be swapped on.
  swap_stack_.push_back(store_.Add(work_));
  trees_found_ = 1;
  rearrangements_ = 0;
  ProgressNumber(piSearchTrees, trees_found_);
  ProgressNumber(piSearchValue, best_value_);
  ProgressNumber(piSearchToSwap, SwapCount());
  if (swapping_ == swNone) return true;
  return Swap();
}

// Allocates every leaf and joint before the search starts, so later steps only relink nodes and
// cannot run out of memory. Only leaves 1 and 2 are linked, under joint 2; the others wait in
// leaves_ and joints_ for AddLeaves. Needs at least two leaves.
bool THostTreeSearch::BuildStart() {
  work_.Init();
  for (int i = 1; i <= leaf_count_; ++i) {
    TNode* leaf = work_.NewNode();
    if (leaf == nullptr) return false;
    leaf->MakeLeaf();
    leaf->Index = static_cast<uint8_t>(i);
    leaf->Label = static_cast<uint8_t>(i);
    leaf->Weight = 1;
    leaf->Cluster.Include(i);
    leaves_[static_cast<std::size_t>(i)] = leaf;
  }
  // Each joint keeps one node number of its own, so that the trees of the addition are numbered
  // without renumbering (leaves 1..n, joints n+1..2n-1).
  for (int i = 2; i <= leaf_count_; ++i) {
    TNode* joint = work_.NewNode();
    if (joint == nullptr) return false;
    // With 4 leaves, joints 2, 3 and 4 get the numbers 5, 6 and 7, so the starting root is n + 1
    // and no joint shares a number with a leaf.
    joint->Label = static_cast<uint8_t>(leaf_count_ + i - 1);
    joints_[static_cast<std::size_t>(i)] = joint;
  }
  TNode* root = joints_[2];
  TNode* first = leaves_[1];
  TNode* second = leaves_[2];
  root->Child = first;
  first->Sib = second;
  first->Anc = second->Anc = root;
  root->Degree = 2;
  work_.Root = root;
  work_.LeafCount = 2;
  work_.InternalCount = 1;
  return true;
}

// Greedy addition: leaf i is tried above each node of the tree built so far, the root included,
// and stays at the best place. Earlier leaves are not moved again. A tree of i − 1 leaves has 2i −
// 3 nodes, so leaf 3 has 3 places and leaf 10 has 17.
void THostTreeSearch::AddLeaves() {
  TLeafSet present;
  present.FillTo(2);
  if (leaf_count_ == 2) {
    // Two leaves have one tree only, so there is nothing to try, but the evaluator still needs its
    // leaves before it can give a value.
    evaluator_.SetHostLeaves(present);
    best_value_ = ClampValue(Evaluate());
    return;
  }
  for (int i = 3; i <= leaf_count_; ++i) {
    ProgressNumber(piSearchLeaf, i);
    present.Include(i);
    // The associate trees are cut down to the leaves present so far. This must come before the
    // first Evaluate of the step, or leaves not yet in the tree would be counted.
    evaluator_.SetHostLeaves(present);
    TNode* leaf = leaves_[static_cast<std::size_t>(i)];
    TNode* joint = joints_[static_cast<std::size_t>(i)];
    work_.LeafCount = static_cast<int16_t>(i);
    work_.InternalCount = static_cast<int16_t>(i - 1);
    int best = kNoValue;
    TNode* bestTarget = nullptr;
    // Prune takes the leaf out again before the walk moves on, with the links of target exactly as
    // they were, so the walk goes over the unchanged tree although each pass of the loop alters
    // it.
    for (TNode* target : Preorder(work_.Root)) {
      InsertAbove(joint, leaf, target, true);
      const int value = Evaluate();
      Prune(leaf);
      // The strict comparison keeps the first of several equally good places in preorder, so the
      // start tree does not depend on later ties.
      if (value < best) {
        best = value;
        bestTarget = target;
      }
      // Checked after the leaf is taken out, so on a cancel the tree still holds the earlier
      // leaves only, and no tree has been stored.
      if (CheckCancel()) {
        Interrupt();
        return;
      }
    }
    // Only a criterion that saturates everywhere leaves no position better than "none".
    InsertAbove(joint, leaf, bestTarget != nullptr ? bestTarget : work_.Root, true);
    best_value_ = ClampValue(best);
  }
}

// Takes the newest tree off the stack and tries all its rearrangements; Consider pushes each new
// tree of the best value, so those are swapped on in turn until none is left. A pass returns false
// only after Interrupt, which is not a failure: the loop ends and the trees found so far stand.
// False comes back only when a stored tree cannot be decoded.
bool THostTreeSearch::Swap() {
  ProgressText(piSearchMethod, swapping_ == swNni ? "NNI" : "SPR");
  ProgressText(piStatus, "Swapping on tree(s)");
  while (!swap_stack_.empty()) {
    const TParentVector* next = swap_stack_.back();
    swap_stack_.pop_back();
    ProgressNumber(piSearchToSwap, SwapCount());
    // The tree is copied into work_ before the pass starts, because a better tree found during the
    // pass clears the store that next points into.
    if (!DecodeTree(*next, work_)) {
      if (!HasError()) SetErrorCode(kErrUndocumented);
      return false;
    }
    // Rearrangements move nodes with their numbers, so the numbers stay distinct without
    // renumbering.
    work_.NumberInternalNodes();
    if (!(swapping_ == swNni ? NniPass() : SprPass())) break;
  }
  return true;
}

// Each node x with a grandparent is moved up one step: ((x, s), c) becomes (x, (s, c)). The edge
// between y and the grandparent is reached twice, once for each child of y, and so gives both of
// its interchanges. From ((1, 2), 3) come (1, (2, 3)) and (2, (1, 3)).
bool THostTreeSearch::NniPass() {
  for (TNode* x : Preorder(work_.Root)) {
    TNode* y = x->Anc;
    // The root has no joint to be pruned from, and a child of the root has no node above its joint
    // to move over.
    if (y == nullptr || y->Anc == nullptr) continue;
    TNode* grandparent = y->Anc;
    ++rearrangements_;
    // Keeps the place x came from. The later Prune only takes x off its trial place, so its own
    // result is dropped and Restore must get this one.
    const TPruned pruned = Prune(x);
    InsertAbove(y, x, grandparent, true);
    const bool goOn = Consider(Evaluate());
    Prune(x);
    Restore(pruned);
    // Tested after Restore, so the tree is whole again both for the next step of the walk and when
    // the pass is left early.
    if (!goOn || !Rearranged()) return false;
  }
  return true;
}

// Prunes each node but the root in turn and tries it above every node of what remains. The list of
// nodes is fixed before the first prune, because pruning and regrafting change the links and, at
// times, the root.
bool THostTreeSearch::SprPass() {
  // The pruned nodes by node number, as numbered when the tree was taken from the stack.
  std::array<TNode*, kNodeTableSize> order{};
  int count = 0;
  const int nodes = std::min(work_.LeafCount + work_.InternalCount, kMaxNodes);
  for (int k = 1; k <= nodes; ++k) {
    TNode* v = work_.Nodes[static_cast<std::size_t>(k)];
    if (v != nullptr && v != work_.Root) order[static_cast<std::size_t>(count++)] = v;
  }
  for (int k = 0; k < count; ++k) {
    TNode* x = order[static_cast<std::size_t>(k)];
    const TPruned pruned = Prune(x);
    // Has to follow Prune, as it reads the rest and the subtree as two separate trees. Its tables
    // then serve every target of x, since each trial is undone before the next and the rest keeps
    // its shape.
    evaluator_.PrepareRegrafts(work_, *x, *pruned.Joint);
    for (TNode* target : Preorder(work_.Root)) {
      ++rearrangements_;
      bool goOn = true;
      // Regrafting where the subtree came from gives back the tree being swapped on. It had the best
      // value when it was taken from the stack (every tree there has it), so it is still in the store
      // unless a better tree emptied the store: either way evaluating it would change nothing.
      if (target != pruned.Sibling) {
        InsertAbove(pruned.Joint, x, target, true);
        goOn = Consider(EvaluateRegraft(*target));
        Prune(x);
      }
      if (!goOn || !Rearranged()) return false;
    }
    Restore(pruned);
  }
  return true;
}

int THostTreeSearch::Evaluate() { return ClampValue(evaluator_.Evaluate(work_)); }

int THostTreeSearch::EvaluateRegraft(const TNode& target) {
  return ClampValue(evaluator_.EvaluateRegraft(work_, target));
}

// Weighs the tree now in work_. A better value throws away all trees kept so far and starts again
// with this one; an equal value adds the tree if the store does not have it; a worse one changes
// nothing. With 30 trees of value 12 stored, one of value 11 leaves a single tree. False means
// that the caller must stop, because the store is full and the callback declined to go on.
bool THostTreeSearch::Consider(int value) {
  if (value < best_value_) {
    best_value_ = static_cast<int16_t>(value);
    store_.Clear();
    swap_stack_.clear();
    swap_stack_.push_back(store_.Add(work_));
    trees_found_ = 1;
    ProgressNumber(piSearchValue, best_value_);
    ProgressNumber(piSearchTrees, trees_found_);
    ProgressNumber(piSearchToSwap, SwapCount());
    return true;
  }
  if (value > best_value_) return true;
  // Only a tree that was really stored is pushed. Otherwise trees of equal value that turn into
  // each other would be swapped on again and again.
  const TParentVector* stored = store_.Add(work_);
  if (stored == nullptr) return true;
  ++trees_found_;
  swap_stack_.push_back(stored);
  ProgressNumber(piSearchTrees, trees_found_);
  ProgressNumber(piSearchToSwap, SwapCount());
  // trees_found_ rises only with a stored tree, so the limit is met once for each filling of the
  // store and the callback is asked once each time. Without a callback the search goes on.
  if (trees_found_ == THostTreeStore::kLimit) {
    if (continue_when_full_ && !continue_when_full_()) {
      Interrupt();
      return false;
    }
    // A better value empties the store, which may fill again: the report says it once.
    if (!limit_reported_) {
      WriteLn(report_, "Limit of ", IntText(THostTreeStore::kLimit),
              " trees reached: the search goes on, but further trees of the minimal value are not stored");
    }
    limit_reported_ = true;
  }
  return true;
}

// Called after each rearrangement to show progress and look for a cancel. It has already called
// Interrupt when it returns false.
bool THostTreeSearch::Rearranged() {
  ProgressNumber(piSearchRearrangements, rearrangements_);
  if (!CheckCancel()) return true;
  Interrupt();
  return false;
}

void THostTreeSearch::Interrupt() {
  interrupted_ = true;
  WriteLn(report_);
  WriteLn(report_, "***Search interrupted***");
  WriteLn(report_, "(", IntText(SwapCount()), " tree(s) remain to be swapped on)");
  WriteLn(report_);
}

// Puts joint in the place of target and hangs subtree and target below it as its two children. The
// joint must be detached, as Prune leaves it. A target that is the root makes the joint the new
// root.
void THostTreeSearch::InsertAbove(TNode* joint, TNode* subtree, TNode* target, bool subtreeFirst) {
  TNode* parent = target->Anc;
  joint->Anc = parent;
  // Read before the children are linked, because that step overwrites the sibling of target.
  joint->Sib = target->Sib;
  if (parent == nullptr) {
    work_.Root = joint;
  } else if (parent->Child == target) {
    parent->Child = joint;
  } else {
    TNode* left = parent->Child;
    while (left->Sib != target) left = left->Sib;
    left->Sib = joint;
  }
  TNode* first = subtreeFirst ? subtree : target;
  TNode* second = subtreeFirst ? target : subtree;
  joint->Child = first;
  first->Sib = second;
  second->Sib = nullptr;
  first->Anc = joint;
  second->Anc = joint;
  joint->Degree = 2;
}

// Takes subtree and its joint out of the tree and lets the sibling close the gap, the reverse of
// InsertAbove. The joint must have exactly two children. If it was the root, the sibling becomes
// the root. The returned record holds what is needed to put the subtree back, including which side
// it was on.
THostTreeSearch::TPruned THostTreeSearch::Prune(TNode* subtree) {
  TNode* joint = subtree->Anc;
  const bool subtreeFirst = joint->Child == subtree;
  TNode* sibling = subtreeFirst ? subtree->Sib : joint->Child;
  TNode* parent = joint->Anc;
  sibling->Anc = parent;
  sibling->Sib = joint->Sib;
  if (parent == nullptr) {
    work_.Root = sibling;
  } else if (parent->Child == joint) {
    parent->Child = sibling;
  } else {
    TNode* left = parent->Child;
    while (left->Sib != joint) left = left->Sib;
    left->Sib = sibling;
  }
  // The joint keeps the subtree as its only child and is ready for the next InsertAbove. The
  // subtree's Anc still points to the joint, so code that reads the subtree as a tree of its own
  // must not follow that link.
  joint->Anc = nullptr;
  joint->Sib = nullptr;
  joint->Child = subtree;
  subtree->Sib = nullptr;
  return {joint, subtree, sibling, subtreeFirst};
}

// Takes a working copy of each block's current tree, makes it binary if needed and notes in
// resolved that it did so. The profiles are kept by pointer and read again by SetHostLeaves, so
// they must outlive the evaluator's use. On false an error code is set and the blocks may be only
// partly filled.
bool TBlockEvaluator::Prepare(const std::vector<const TProfile*>& blocks, bool allBlocks, int criterion,
                              const TMapOptions& options, std::vector<bool>& resolved) {
  blocks_.clear();
  resolved.clear();
  all_blocks_ = allBlocks;
  criterion_ = criterion;
  options_ = options;
  for (const TProfile* profile : blocks) {
    auto block = std::make_unique<TBlock>();
    block->Profile = profile;
    TTree& associate = block->Associate;
    if (!profile->GetTree(profile->CurrentTree, associate, true)) {
      if (!HasError()) SetErrorCode(kErrUndocumented);
      return false;
    }
    const bool binary = associate.IsBinary();
    if (!binary) associate.Resolve();
    if (associate.Error != 0) {
      SetErrorCode(kErrNoMemory);
      return false;
    }
    associate.NumberInternalNodes();
    resolved.push_back(!binary);
    blocks_.push_back(std::move(block));
  }
  return true;
}

// Rebuilds the count nodes of each block for the given host leaves. Swapping does not change the
// leaves, so the tables from the last added leaf serve the whole of it. A block without an
// effective root keeps no count nodes.
void TBlockEvaluator::SetHostLeaves(const TLeafSet& hostLeaves) {
  for (const auto& block : blocks_) {
    TTreeMapper& mapper = block->Mapper;
    mapper.SetAssociate(block->Associate, *block->Profile, hostLeaves, options_);
    block->NodeCount = 0;
    block->Usable = mapper.UsableHosts();
    block->CountedLeaves = mapper.CountedLeaves();
    block->EmptyHosts = mapper.EmptyHosts().Members;
    if (mapper.EffectiveRoot() != 0) AddCountNode(*block, mapper.EffectiveRoot(), 0);
  }
}

// Copies the associate tree below node into block.Nodes, children before parents. The counting
// loops rely on this order: one pass forward finds the children's images ready, and the root is
// the last entry, NodeCount − 1.
int TBlockEvaluator::AddCountNode(TBlock& block, int node, int sibling) {
  const TTreeMapper& mapper = block.Mapper;
  TCountNode count;
  count.Hosts = mapper.HostsOf(node).Members;
  if (mapper.IsAssociateLeaf(node)) {
    // With widespread associates not mapped, a leaf on several hosts is left out if it shares none
    // of them with its sibling: hosts {1, 2} beside {3} are unmapped, beside {2, 3} they are
    // mapped. A sibling of 0 means there is none, and the leaf stays mapped.
    count.Unmapped = !options_.MapWidespread && sibling != 0 && count.Hosts.Count() > 1 &&
                     (count.Hosts & mapper.HostsOf(sibling).Members).IsEmpty();
  } else {
    const int first = mapper.FirstChildOf(node);
    const int second = mapper.SecondChildOf(node);
    count.First = static_cast<int16_t>(AddCountNode(block, first, second));
    count.Second = static_cast<int16_t>(AddCountNode(block, second, first));
    count.Overlap = !(mapper.HostsOf(first).Members & mapper.HostsOf(second).Members).IsEmpty();
  }
  // The pruned tree has fewer nodes than the associate tree, which fits the table.
  const int position = block.NodeCount++;
  block.Nodes[static_cast<std::size_t>(position)] = count;
  return position;
}

// Fills the parent, cluster and size tables for a host tree, with leaves numbered by Index and
// internal nodes by Label. False means the tables cannot hold the tree, and Evaluate then uses the
// mapper.
bool TBlockEvaluator::ReadHost(const TTree& work) {
  host_leaf_of_.fill(0);
  for (const TNode* v : Postorder(work.Root)) {
    const int n = v->IsLeaf() ? v->Index : v->Label;
    // 0 is not accepted as a node number because the tables use it for "none": no parent, no
    // image, no leaf.
    if (n < 1 || n >= kNodeTableSize) return false;
    const auto u = static_cast<std::size_t>(n);
    host_parent_[u] = 0;
    if (v->Anc != nullptr)
      host_parent_[u] = static_cast<int16_t>(v->Anc->IsLeaf() ? v->Anc->Index : v->Anc->Label);
    if (v->IsLeaf()) {
      host_cluster_[u] = TLeafBits{};
      host_size_[u] = 0;
      if (v->Label >= 1 && v->Label <= kMaxLeaves) {
        host_cluster_[u].Include(v->Label);
        host_size_[u] = 1;
        host_leaf_of_[v->Label] = static_cast<int16_t>(n);
      }
      continue;
    }
    const TNode* first = v->Child;
    if (first == nullptr || first->Sib == nullptr || first->Sib->Sib != nullptr) return false;
    const int a = first->IsLeaf() ? first->Index : first->Label;
    const int b = first->Sib->IsLeaf() ? first->Sib->Index : first->Sib->Label;
    // Postorder has both children done already, so their union is complete here.
    host_cluster_[u] =
        host_cluster_[static_cast<std::size_t>(a)] | host_cluster_[static_cast<std::size_t>(b)];
    host_size_[u] = static_cast<int16_t>(host_size_[static_cast<std::size_t>(a)] +
                                         host_size_[static_cast<std::size_t>(b)]);
  }
  return true;
}

// Starts from the leaf of the lowest host in the set. An empty set, or a lowest host that is not
// in the tree, gives 0.
int16_t TBlockEvaluator::Lca(const TLeafBits& set) const {
  const int lowest = set.NextMember(1);
  if (lowest < 1 || lowest > kMaxLeaves) return 0;
  return LcaFrom(host_leaf_of_[static_cast<std::size_t>(lowest)], set);
}

// Climbs from u until the cluster holds the whole set. u must lie at or below the ancestor sought,
// since the climb never goes down. In ((1, 2), 3) with set {1, 3}, leaf 1 and the node over 1 and
// 2 both lack host 3, so the root is the answer. Hosts missing from the tree also end the climb at
// the root.
int16_t TBlockEvaluator::LcaFrom(int16_t u, const TLeafBits& set) const {
  if (u == 0) return 0;
  while (!(set - host_cluster_[static_cast<std::size_t>(u)]).IsEmpty() &&
         host_parent_[static_cast<std::size_t>(u)] != 0)
    u = host_parent_[static_cast<std::size_t>(u)];
  return u;
}

// Maps each associate node to the least common ancestor of its hosts. A node is a duplication if
// its children share a host or one of them has the same image. Each duplication adds the hosts
// below its image to the total. For host ((1, 2), 3) and associate ((1, 3), 2), the inner node and
// the top both map to the root: one duplication. With 3 usable hosts and 3 counted leaves the
// leaves added are 3 + 3 − 3 = 3.
int TBlockEvaluator::CountWithoutLosses(const TBlock& block) {
  int duplications = 0;
  int total = block.Usable;
  for (int k = 0; k < block.NodeCount; ++k) {
    const TCountNode& node = block.Nodes[static_cast<std::size_t>(k)];
    const auto at = static_cast<std::size_t>(k);
    if (node.First < 0) {
      // Node numbers begin at 1, so the image 0 of an unmapped leaf cannot match the image of its
      // parent and make that a duplication.
      image_[at] = node.Unmapped ? int16_t{0} : Lca(node.Hosts);
      continue;
    }
    // The least common ancestor of the hosts lies on the way up from the first child's image, the
    // least common ancestor of part of them.
    const int16_t firstImage = image_[static_cast<std::size_t>(node.First)];
    const int16_t image = firstImage != 0 ? LcaFrom(firstImage, node.Hosts) : Lca(node.Hosts);
    image_[at] = image;
    if (!node.Overlap && image_[static_cast<std::size_t>(node.First)] != image &&
        image_[static_cast<std::size_t>(node.Second)] != image) {
      continue;
    }
    ++duplications;
    // Where absence is missing data, hosts without associates say nothing about a lost copy and
    // are left out of the leaves added.
    if (options_.AbsenceIsMissing && !block.EmptyHosts.IsEmpty()) {
      total += (host_cluster_[static_cast<std::size_t>(image)] - block.EmptyHosts).Count();
    } else {
      total += host_size_[static_cast<std::size_t>(image)];
    }
  }
  if (criterion_ == crDuplications) return static_cast<int16_t>(duplications);
  return static_cast<int16_t>(total - block.CountedLeaves);
}

int TBlockEvaluator::Evaluate(const TTree& work) {
  int total = 0;
  // Losses need the mapper's sweep; so does a host tree the tables here cannot hold.
  const bool counted = criterion_ != crLosses && ReadHost(work);
  for (const auto& block : blocks_) {
    if (!Counts(*block)) continue;
    TTreeMapper& mapper = block->Mapper;
    if (counted) {
      total += CountWithoutLosses(*block);
      continue;
    }
    mapper.Map(work, stats_);
    switch (criterion_) {
      case crDuplications:
        total += stats_.Duplications;
        break;
      case crLosses:
        total += stats_.Losses;
        break;
      default:
        total += stats_.LeavesAdded;
        break;
    }
  }
  return total;
}

// Two hosts have only one rooted tree, so a block needs three to tell host trees apart. Evaluate
// and the regraft methods must use this same test, or their values would cover different blocks
// and could not be compared.
bool TBlockEvaluator::Counts(const TBlock& block) const {
  const TTreeMapper& mapper = block.Mapper;
  return all_blocks_ ? mapper.UsableHosts() > 2 : mapper.HostsWithAssociates() >= 3;
}

// Must be called after each prune, before the first EvaluateRegraft for that subtree. If the trees
// do not fit the tables, the flag stays false and each regraft is valued in full.
void TBlockEvaluator::PrepareRegrafts(const TTree& rest, const TNode& subtree, const TNode& joint) {
  regrafts_ready_ = ReadRest(rest, subtree, joint);
  if (!regrafts_ready_) return;
  for (const auto& block : blocks_) {
    if (Counts(*block)) PrepareBlock(*block);
  }
}

// The target is the node the subtree now stands above. With the tables ready, work is not read;
// the fallback needs it to be the complete tree with the subtree already in place.
int TBlockEvaluator::EvaluateRegraft(const TTree& work, const TNode& target) {
  if (!regrafts_ready_) return Evaluate(work);
  const int t = target.IsLeaf() ? target.Index : target.Label;
  int total = 0;
  for (const auto& block : blocks_) {
    if (Counts(*block)) total += RegraftValue(*block, t);
  }
  return total;
}

// Reads the rest and the pruned subtree into one set of tables as two trees, told apart by
// InSubtree. Node numbers are distinct across both, so one index serves. False on a node number
// out of range or an internal node without exactly two children.
bool TBlockEvaluator::ReadRest(const TTree& rest, const TNode& subtree, const TNode& joint) {
  auto number = [](const TNode* v) { return v->IsLeaf() ? int{v->Index} : int{v->Label}; };
  rest_.LeafOf.fill(0);
  auto read = [&](const TNode* top, bool inSubtree) {
    for (const TNode* v : Postorder(top)) {
      const int n = number(v);
      if (n < 1 || n >= kNodeTableSize) return false;
      const auto u = static_cast<std::size_t>(n);
      // The top of each tree gets parent 0. The pruned subtree still points up to its joint, and
      // following that link would lead out of it.
      rest_.Parent[u] = static_cast<int16_t>(v == top ? 0 : number(v->Anc));
      rest_.InSubtree[u] = inSubtree;
      rest_.Extent[u] = 1;
      rest_.Child1[u] = 0;
      rest_.Child2[u] = 0;
      if (v->IsLeaf()) {
        rest_.Cluster[u] = TLeafBits{};
        rest_.Size[u] = 0;
        if (v->Label >= 1 && v->Label <= kMaxLeaves) {
          rest_.Cluster[u].Include(v->Label);
          rest_.Size[u] = 1;
          rest_.LeafOf[v->Label] = static_cast<int16_t>(n);
        }
        continue;
      }
      const TNode* first = v->Child;
      if (first == nullptr || first->Sib == nullptr || first->Sib->Sib != nullptr) return false;
      const auto a = static_cast<std::size_t>(number(first));
      const auto b = static_cast<std::size_t>(number(first->Sib));
      rest_.Child1[u] = static_cast<int16_t>(a);
      rest_.Child2[u] = static_cast<int16_t>(b);
      rest_.Cluster[u] = rest_.Cluster[a] | rest_.Cluster[b];
      rest_.Size[u] = static_cast<int16_t>(rest_.Size[a] + rest_.Size[b]);
      // The nodes below u fill the preorder positions from Position[u] to Position[u] + Extent[u]
      // − 1, so a whole part of the tree can be handled as a range. A node with two leaves has
      // extent 3.
      rest_.Extent[u] = static_cast<int16_t>(1 + rest_.Extent[a] + rest_.Extent[b]);
    }
    return true;
  };
  if (rest.Root == nullptr || !read(rest.Root, false) || !read(&subtree, true)) return false;
  rest_.Count = 0;
  for (const TNode* top : {static_cast<const TNode*>(rest.Root), &subtree}) {
    for (const TNode* v : Preorder(top)) {
      const auto n = static_cast<int16_t>(number(v));
      // The rest is laid out before the subtree, so its nodes take positions 0 to Extent[Root] −
      // 1. PrepareBlock uses this to loop over possible targets alone.
      rest_.Position[static_cast<std::size_t>(n)] = static_cast<int16_t>(rest_.Count);
      rest_.Order[static_cast<std::size_t>(rest_.Count++)] = n;
    }
  }
  rest_.Root = number(rest.Root);
  rest_.Subtree = number(&subtree);
  rest_.Joint = joint.Label;
  return rest_.Joint >= 1 && rest_.Joint < kNodeTableSize;
}

// Works like LcaFrom, but the climb ends at the top of the tree u is in. The set must therefore
// lie wholly in the rest or wholly in the subtree, and u must be a real node, not 0.
int16_t TBlockEvaluator::RestLcaFrom(int16_t u, const TLeafBits& set) const {
  while (!(set - rest_.Cluster[static_cast<std::size_t>(u)]).IsEmpty() &&
         rest_.Parent[static_cast<std::size_t>(u)] != 0)
    u = rest_.Parent[static_cast<std::size_t>(u)];
  return u;
}

int16_t TBlockEvaluator::RestLca(const TLeafBits& set) const {
  return RestLcaFrom(rest_.LeafOf[static_cast<std::size_t>(set.NextMember(1))], set);
}

// Picks the mark nearer the root, where 0 means no mark and the joint is below every marked node
// of the rest. Preorder position decides between two nodes, which is right only if both lie on one
// path from the root, as the ancestors of a target do.
int TBlockEvaluator::Higher(int a, int b) const {
  if (a == 0 || a == rest_.Joint) return b == 0 ? a : b;
  if (b == 0 || b == rest_.Joint) return a;
  return rest_.Position[static_cast<std::size_t>(a)] <= rest_.Position[static_cast<std::size_t>(b)] ? a : b;
}

int TBlockEvaluator::HostsBelow(const TBlock& block, int u) const {
  if (options_.AbsenceIsMissing && !block.EmptyHosts.IsEmpty())
    return (rest_.Cluster[static_cast<std::size_t>(u)] - block.EmptyHosts).Count();
  return rest_.Size[static_cast<std::size_t>(u)];
}

namespace {

// The loss the sweep counts at a node from its children: one holds present hosts, the other holds
// none and is absent, not unknown.
int LossAt(bool aReached, bool aUnknown, bool bReached, bool bUnknown) {
  // A reached child beside an absent one gives 1. Two reached children, two unreached ones, or a
  // reached child beside an unknown one give 0.
  return aReached != bReached && !(aReached ? bUnknown : aUnknown) ? 1 : 0;
}

}  // namespace

// Returns the losses a sweep counts below u and leaves the figure for each visited node in
// losses_. A marked node is the image of a duplication further down, whose own sweeps count what
// lies below it, so it yields 0 here. Children without present hosts are not visited and keep old
// figures, so losses_ may be read only where the node is reached.
int TBlockEvaluator::ReachedLosses(int u, const TLeafBits& present, const TNodeSet& marked) {
  const auto at = static_cast<std::size_t>(u);
  int losses = 0;
  if (rest_.Child1[at] != 0) {
    const auto a = static_cast<std::size_t>(rest_.Child1[at]);
    const auto b = static_cast<std::size_t>(rest_.Child2[at]);
    const bool aReached = !(rest_.Cluster[a] & present).IsEmpty();
    const bool bReached = !(rest_.Cluster[b] & present).IsEmpty();
    // Below a marked node too: a target there may need them.
    if (aReached) losses += ReachedLosses(static_cast<int>(a), present, marked);
    if (bReached) losses += ReachedLosses(static_cast<int>(b), present, marked);
    losses += LossAt(aReached, unknown_[a], bReached, unknown_[b]);
  }
  if (marked.test(at)) losses = 0;
  losses_[at] = static_cast<int16_t>(losses);
  return losses;
}

// Splits the losses of a sweep so that any target can be looked up: SubtreeLosses inside the
// subtree, Below[w] at the joint and under w, Above[w] from w's parent up to top. Take rest ((1,
// 2), 3) with hosts 1 and 3 present and an absent subtree 4. Above leaf 1 it gives Below 1 and
// Above 1, two losses; above leaf 2 it gives Below 0 and Above 1.
void TBlockEvaluator::PrepareSweep(TSweep& sweep, int top, const TLeafBits& present, const TNodeSet& marked) {
  auto reached = [&](std::size_t u) { return !(rest_.Cluster[u] & present).IsEmpty(); };
  const auto x = static_cast<std::size_t>(rest_.Subtree);
  const bool subtreeReached = reached(x);
  const bool subtreeUnknown = unknown_[x];
  sweep.SubtreeLosses = static_cast<int16_t>(subtreeReached ? ReachedLosses(rest_.Subtree, present, marked) : 0);
  const auto topAt = static_cast<std::size_t>(top);
  reached_[topAt] = reached(topAt);
  if (reached_[topAt]) ReachedLosses(top, present, marked);
  const int first = rest_.Position[topAt];
  // Preorder matters: Above and HighestMark of a node build on the values of its parent.
  for (int i = first; i < first + rest_.Extent[topAt]; ++i) {
    const auto w = static_cast<std::size_t>(rest_.Order[static_cast<std::size_t>(i)]);
    if (rest_.Child1[w] != 0) {
      // Set for both children while at the parent, because Above of the first child already needs
      // to know whether its sibling is reached.
      reached_[static_cast<std::size_t>(rest_.Child1[w])] = reached(static_cast<std::size_t>(rest_.Child1[w]));
      reached_[static_cast<std::size_t>(rest_.Child2[w])] = reached(static_cast<std::size_t>(rest_.Child2[w]));
    }
    // The joint's children are the subtree and the target.
    sweep.Below[w] = static_cast<int16_t>((reached_[w] ? losses_[w] : 0) +
                                          LossAt(subtreeReached, subtreeUnknown, reached_[w], unknown_[w]));
    if (w == topAt) {
      sweep.Above[w] = 0;
      sweep.HighestMark[w] = 0;
      continue;
    }
    // w's parent, with the joint in w's place: the subtree's hosts join w's.
    const auto parent = static_cast<std::size_t>(rest_.Parent[w]);
    const auto other = static_cast<std::size_t>(rest_.Child1[parent] == static_cast<int16_t>(w) ? rest_.Child2[parent]
                                                                                               : rest_.Child1[parent]);
    // Three parts: the loss at the parent itself, the losses inside the sibling, and all that lies
    // higher. The joint is unknown only if both w and the subtree are.
    sweep.Above[w] = static_cast<int16_t>(
        LossAt(reached_[w] || subtreeReached, unknown_[w] && subtreeUnknown, reached_[other], unknown_[other]) +
        (reached_[other] ? losses_[other] : 0) + sweep.Above[parent]);
    // The parent's entry wins over the parent itself, so the mark nearest the root is kept. w's
    // own mark is left out, because a joint above w stands outside it.
    sweep.HighestMark[w] = sweep.HighestMark[parent] != 0 ? sweep.HighestMark[parent]
                           : marked.test(parent)          ? static_cast<int16_t>(parent)
                                                          : int16_t{0};
  }
}

// Counts the losses under a fixed image as if the subtree were not there, walking only reached
// nodes with a stack of its own. The correction for each target goes into FixedLossChange for
// single nodes and into spread for whole parts.
int TBlockEvaluator::FixedSweep(TBlock& block, int top, const TLeafBits& present, const TNodeSet& marked,
                                std::array<int16_t, kNodeTableSize + 1>& spread) {
  // The subtree holds none of the present hosts. Regrafted above a target with present hosts, it
  // stands absent beside them at the joint: one loss more. Above a target without, in a part of
  // the tree whose hosts are all without associates beside present ones, it makes that part
  // absent: one loss more there too. Nothing changes when the subtree's hosts are all without
  // associates, nor below a marked node.
  const bool changes = !unknown_[static_cast<std::size_t>(rest_.Subtree)];
  int losses = 0;
  std::array<int16_t, kNodeTableSize> stack;
  int depth = 0;
  stack[static_cast<std::size_t>(depth++)] = static_cast<int16_t>(top);
  while (depth > 0) {
    const auto u = static_cast<std::size_t>(stack[static_cast<std::size_t>(--depth)]);
    // top is left out because a joint above it lies outside the image and so outside this sweep.
    if (static_cast<int>(u) != top && changes) ++block.FixedLossChange[u];
    // The change for a marked node itself has been noted by now, since a joint above it is still
    // in the sweep; only what lies under it is skipped.
    if (marked.test(u) || rest_.Child1[u] == 0) continue;
    const auto a = static_cast<std::size_t>(rest_.Child1[u]);
    const auto b = static_cast<std::size_t>(rest_.Child2[u]);
    const bool aReached = !(rest_.Cluster[a] & present).IsEmpty();
    const bool bReached = !(rest_.Cluster[b] & present).IsEmpty();
    losses += LossAt(aReached, unknown_[a], bReached, unknown_[b]);
    for (const auto& [child, childReached] : {std::pair{a, aReached}, std::pair{b, bReached}}) {
      if (childReached) {
        // An absent child that is not unknown has its loss counted already, and an absent subtree
        // added to it leaves that as it is. Only unknown parts change.
        stack[static_cast<std::size_t>(depth++)] = static_cast<int16_t>(child);
      } else if (changes && unknown_[child]) {
        // One up at the first position of the part and one down just past its last. For position 5
        // and extent 3 the running sum is raised at 5, 6 and 7.
        const auto from = static_cast<std::size_t>(rest_.Position[child]);
        ++spread[from];
        --spread[from + static_cast<std::size_t>(rest_.Extent[child])];
      }
    }
  }
  return losses;
}

// Puts together the losses of one child's sweep when the image is top, which must be the joint or
// an ancestor of target. Above runs up to the top the sweep was prepared for, so the share over
// top is taken off: Above 5 at the target and 2 at top leave 3 in between.
int TBlockEvaluator::SweepLosses(const TSweep& sweep, int target, int top, int mark) const {
  const auto t = static_cast<std::size_t>(target);
  const int joint = rest_.Joint;
  // Below a marked node nothing is counted, the node itself neither.
  if (top == joint) return mark == joint ? 0 : sweep.SubtreeLosses + sweep.Below[t];
  // The sweep knows the marks that stay put, mark brings the highest one that moved with the
  // target. Everything below the higher of the two is cut off.
  const int highest = Higher(sweep.HighestMark[t], mark);
  const int above = -sweep.Above[static_cast<std::size_t>(top)];
  if (highest == joint) return sweep.Above[t] + above;
  // If the mark is top itself, the two terms cancel and the sweep counts no losses.
  if (highest != 0) return sweep.Above[static_cast<std::size_t>(highest)] + above;
  return sweep.SubtreeLosses + sweep.Below[t] + sweep.Above[t] + above;
}

// Does all the work for a block that does not depend on the target. Associate nodes whose hosts
// lie wholly in the rest or wholly in the subtree have a fixed image and are summed here. Those
// with hosts on both sides are listed in Moving, children first, with their image for every
// target, and are left to RegraftValue.
void TBlockEvaluator::PrepareBlock(TBlock& block) {
  const int x = rest_.Subtree;
  const TLeafBits& inside = rest_.Cluster[static_cast<std::size_t>(x)];
  const bool losses = criterion_ == crLosses;
  const int restNodes = rest_.Extent[static_cast<std::size_t>(rest_.Root)];
  for (int i = 0; i < rest_.Count; ++i) {
    const auto v = static_cast<std::size_t>(rest_.Order[static_cast<std::size_t>(i)]);
    // Holds for a node with no host that has associates, where such absence counts as missing
    // data.
    unknown_[v] = options_.AbsenceIsMissing && (rest_.Cluster[v] - block.EmptyHosts).IsEmpty();
    block.FixedLossChange[v] = 0;
  }
  // Changes of whole parts of the rest, by preorder position, as differences.
  std::array<int16_t, kNodeTableSize + 1> spread{};
  block.SubtreeHosts = HostsBelow(block, x);
  block.FixedDuplications = 0;
  block.FixedTotal = 0;
  block.FixedLosses = 0;
  block.MovingCount = 0;
  // Duplications that do not move, by image in the rest.
  std::array<int16_t, kNodeTableSize> imaged{};
  for (int k = 0; k < block.NodeCount; ++k) {
    const auto at = static_cast<std::size_t>(k);
    const TCountNode& node = block.Nodes[at];
    TRegraftNode& regraft = block.Regraft[at];
    const TLeafBits outside = node.Hosts - inside;
    regraft.Moves = !node.Unmapped && !(node.Hosts & inside).IsEmpty() && !outside.IsEmpty();
    regraft.Duplication = false;
    regraft.FixedMarks.reset();
    block.HighestMark[at] = 0;
    if (node.Unmapped) {
      regraft.Image = 0;
    } else if (regraft.Moves) {
      // The joint for a target that holds the hosts outside, else the target's first ancestor that
      // does.
      regraft.Image = RestLca(outside);
      block.Moving[static_cast<std::size_t>(block.MovingCount++)] = static_cast<int16_t>(k);
      std::array<int16_t, kNodeTableSize>& image = block.MovingImage[at];
      for (int i = 0; i < restNodes; ++i) {
        const auto t = static_cast<std::size_t>(rest_.Order[static_cast<std::size_t>(i)]);
        const int parent = rest_.Parent[t];
        // Preorder has the parent's entry filled before it is copied down. With rest ((1, 2), 3)
        // and host 1 outside the subtree, targets 1, the node over 1 and 2, and the root give the
        // joint; target 2 gives the node over 1 and 2; target 3 gives the root.
        image[t] = static_cast<int16_t>(Holds(static_cast<int>(t), regraft.Image) ? rest_.Joint
                                        : Holds(parent, regraft.Image)             ? parent
                                                                                   : image[static_cast<std::size_t>(parent)]);
      }
    } else if (node.First < 0) {
      regraft.Image = RestLca(node.Hosts);
    }
    block.Images[at] = regraft.Image;
    if (node.First < 0) continue;
    const auto first = static_cast<std::size_t>(node.First);
    const auto second = static_cast<std::size_t>(node.Second);
    // Gathers the fixed duplication images at and under this node. The sweep of a child stops at
    // the child's set, which is why a node's own image is added only to its own set.
    regraft.FixedMarks = block.Regraft[first].FixedMarks | block.Regraft[second].FixedMarks;
    if (regraft.Moves) {
      if (losses) {
        // The image moves with the target, so each child's sweep is prepared from the root of the
        // rest for all targets. The child's index is free to use as the slot, as a child has one
        // parent.
        for (const std::size_t child : {first, second}) {
          PrepareSweep(block.Sweeps[child], rest_.Root, block.Nodes[child].Hosts, block.Regraft[child].FixedMarks);
        }
      }
      continue;
    }
    const int16_t firstImage = block.Images[first];
    regraft.Image = firstImage != 0 ? RestLcaFrom(firstImage, node.Hosts) : RestLca(node.Hosts);
    block.Images[at] = regraft.Image;
    regraft.Duplication =
        node.Overlap || block.Images[first] == regraft.Image || block.Images[second] == regraft.Image;
    if (!regraft.Duplication) continue;
    const auto image = static_cast<std::size_t>(regraft.Image);
    regraft.FixedMarks.set(image);
    ++block.FixedDuplications;
    // Counted as if the subtree were not there. If the target lies under the image, the subtree's
    // hosts come on top, which RegraftValue adds through ImagesAbove.
    block.FixedTotal += HostsBelow(block, regraft.Image);
    const bool inSubtree = rest_.InSubtree[image];
    if (!inSubtree) ++imaged[image];
    if (!losses) continue;
    for (const std::size_t child : {first, second}) {
      const TLeafBits& present = block.Nodes[child].Hosts;
      const TNodeSet& marked = block.Regraft[child].FixedMarks;
      // Below an image in the subtree nothing changes with the target; below one in the rest, only a
      // target under the image changes the losses.
      block.FixedLosses += inSubtree ? ReachedLosses(regraft.Image, present, marked)
                                     : FixedSweep(block, regraft.Image, present, marked, spread);
    }
  }
  // Above every node of the rest: the duplications that do not move with an image above it.
  int spreadSum = 0;
  for (int i = 0; i < restNodes; ++i) {
    const auto u = static_cast<std::size_t>(rest_.Order[static_cast<std::size_t>(i)]);
    const auto parent = static_cast<std::size_t>(rest_.Parent[u]);
    // Counts images strictly above u. An image at u itself does not gain the subtree, because the
    // joint is put over it.
    block.ImagesAbove[u] =
        parent == 0 ? int16_t{0} : static_cast<int16_t>(block.ImagesAbove[parent] + imaged[parent]);
    // Turns the differences of FixedSweep into the change at each position.
    spreadSum += spread[static_cast<std::size_t>(i)];
    block.FixedLossChange[u] = static_cast<int16_t>(block.FixedLossChange[u] + spreadSum);
  }
  // Without a duplication at the root, the sweep over the whole tree with every image marked.
  const TRegraftNode* root =
      block.NodeCount > 0 ? &block.Regraft[static_cast<std::size_t>(block.NodeCount - 1)] : nullptr;
  // A root that moves may or may not be a duplication, depending on the target, so its sweep is
  // prepared in any case. It takes the slot after the last count node.
  if (losses && (root == nullptr || root->Moves || !root->Duplication)) {
    const TTreeMapper& mapper = block.Mapper;
    PrepareSweep(block.Sweeps[static_cast<std::size_t>(block.NodeCount)], rest_.Root,
                 mapper.HostLeaves().Members - mapper.EmptyHosts().Members,
                 root == nullptr ? TNodeSet{} : root->FixedMarks);
  }
}

// Gives the block's value with the subtree above target, from the fixed sums plus one pass over
// the moving nodes. PrepareBlock must have run for the present subtree. The work grows with the
// number of moving nodes and not with the size of the host tree.
int TBlockEvaluator::RegraftValue(TBlock& block, int target) {
  const auto t = static_cast<std::size_t>(target);
  const int joint = rest_.Joint;
  const bool losses = criterion_ == crLosses;
  const bool added = criterion_ == crLeavesAdded;
  int duplications = block.FixedDuplications;
  // Each fixed duplication with its image above the target gains the subtree's hosts: 2 such hosts
  // under 3 images add 6.
  int total = added ? block.Usable + block.FixedTotal + block.SubtreeHosts * block.ImagesAbove[t] : 0;
  int lost = losses ? block.FixedLosses + block.FixedLossChange[t] : 0;
  const int root = block.NodeCount - 1;
  bool rootDuplication = root >= 0 && block.Regraft[static_cast<std::size_t>(root)].Duplication;
  for (int i = 0; i < block.MovingCount; ++i) {
    const int k = block.Moving[static_cast<std::size_t>(i)];
    const auto at = static_cast<std::size_t>(k);
    const TCountNode& node = block.Nodes[at];
    const int image = block.MovingImage[at][t];
    // Overwritten for each target, so that the parent, later in the list, compares with the image
    // of this target. Fixed nodes keep the images PrepareBlock gave them.
    block.Images[at] = static_cast<int16_t>(image);
    if (node.First < 0) continue;
    const auto first = static_cast<std::size_t>(node.First);
    const auto second = static_cast<std::size_t>(node.Second);
    const bool duplication = node.Overlap || block.Images[first] == image || block.Images[second] == image;
    int mark = Higher(block.HighestMark[first], block.HighestMark[second]);
    if (k == root) rootDuplication = duplication;
    if (duplication) {
      ++duplications;
      // An image at the joint covers the target's hosts and the subtree's. A higher image lies
      // over the joint, so it too takes in the subtree on top of its own hosts.
      if (added) total += HostsBelow(block, image == joint ? target : image) + block.SubtreeHosts;
      if (losses) {
        // Each child is given its own highest mark, before the image of this node is merged in.
        // With that image included, the sweep would be cut off at its own top.
        lost += SweepLosses(block.Sweeps[first], target, image, block.HighestMark[first]) +
                SweepLosses(block.Sweeps[second], target, image, block.HighestMark[second]);
      }
      mark = Higher(mark, image);
    }
    block.HighestMark[at] = static_cast<int16_t>(mark);
  }
  if (losses && !rootDuplication) {
    // Above the root of the rest the joint is the new root of the whole tree, so the sweep has to
    // begin there.
    lost += SweepLosses(block.Sweeps[static_cast<std::size_t>(block.NodeCount)], target,
                        target == rest_.Root ? joint : rest_.Root,
                        root >= 0 ? block.HighestMark[static_cast<std::size_t>(root)] : 0);
  }
  switch (criterion_) {
    case crDuplications:
      return static_cast<int16_t>(duplications);
    case crLosses:
      return static_cast<int16_t>(lost);
    default:
      return static_cast<int16_t>(total - block.CountedLeaves);
  }
}

// Runs one search and replaces the host's trees. If there is no host profile, its leaf count is
// out of range or a block is missing, the summary comes back unchanged with nothing written. Ran
// tells that the search was carried out, TreesStored that the host was changed; an interrupted
// search can set the first without the second.
THostSearchSummary SearchHostTrees(TTreeFile& document, int block, const THostSearchOptions& options) {
  THostSearchSummary summary;
  TProfile* hostProfile = document.Main();
  if (hostProfile == nullptr || hostProfile->LeafCount < 2 || hostProfile->LeafCount > kMaxLeaves)
    return summary;
  TProfile& host = *hostProfile;
  const bool allBlocks = options.AllBlocks && document.LastProfile > 1;
  std::vector<const TProfile*> blocks;
  if (allBlocks) {
    for (int i = 1; i <= document.LastProfile; ++i) blocks.push_back(document.Profile(i));
  } else {
    blocks.push_back(document.Profile(block));
  }
  if (std::find(blocks.begin(), blocks.end(), nullptr) != blocks.end()) return summary;

  TTextSink& out = Output();
  std::vector<bool> resolved;
  auto evaluator = std::make_unique<TBlockEvaluator>();
  if (!evaluator->Prepare(blocks, allBlocks, options.Criterion, options.Map, resolved)) return summary;
  WriteHeading(out, document, blocks, resolved, allBlocks);

  THostTreeSearch search(host.LeafCount, options.Swapping, *evaluator, out);
  if (!search.Run(options.ContinueWhenStoreFull)) return summary;
  summary.Ran = true;
  summary.Interrupted = search.Interrupted();
  summary.BestValue = search.BestValue();
  summary.TreesFound = search.TreesFound();
  summary.Rearrangements = search.Rearrangements();
  summary.SwapCount = search.SwapCount();
  if (options.Swapping != swNone || search.Interrupted()) WriteSettings(out, options, search);
  // Frees the evaluator's tables before the trees are stored. The search still holds a reference
  // to it, so from here on it may only be asked for results, not run again.
  evaluator.reset();

  // After an interruption the callback decides whether the trees found so far replace the old
  // ones. Without a callback they do.
  if (search.Interrupted() && options.KeepTreesOfInterruptedSearch &&
      !options.KeepTreesOfInterruptedSearch()) {
    return summary;
  }
  // Interrupted while the first tree was being built: there is no tree to replace the old ones with.
  if (search.Store().Count() == 0) return summary;
  ProgressText(piStatus, "Storing tree(s)");
  StoreTrees(host, search.Store());
  host.Notes = SearchNotes(allBlocks ? ">  Trees fitted to all DISTRIBUTION blocks"
                                     : ">  Trees fitted to block " + BlockName(document, *blocks[0]),
                           options, search);
  document.SetFlags(dfWriteNexus, true);
  summary.TreesStored = true;
  return summary;
}
