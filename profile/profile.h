// A profile: the numbered trees one tree window works on, over one set of labelled leaves, with
// the profile-wide state every command respects when it takes a tree out of storage: which leaves
// are pruned, the outgroup, whether trees count as rooted, unrooted or rooted with the outgroup,
// and the order in which subtrees are drawn.
//
// Commands never work on stored trees: they ask for a working copy with GetTree, which decodes the
// stored parent vector and applies the leaf selection. Stored trees change only through
// whole-profile operations; pruning, outgroup and rooting change only the selection and flags.
//
// Outgroups are held as leaf numbers of the full profile in Selection.Outgroup. The outgroup lists
// of the dialogs number the outgroup by position among the active leaves instead; the operations
// that take or give positions say so.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/cluster_table.h"
#include "core/flag_object.h"
#include "core/labels.h"
#include "core/leaf_selection.h"
#include "core/leaf_set.h"
#include "core/tree.h"
#include "core/tree_storage.h"

class TTextSink;

// Profile flags.
enum : uint16_t {
  pfRooted = 1,
  pfImported = 2,
  pfFullyResolved = 4,
  pfMain = 16,
  pfHasTrees = 32,
  pfDistribution = 64,
  pfRandomTrees = 256,
  pfAllTrees = 512,
};

// Where the trees came from: the file's own block, or an imported format.
enum : int16_t {
  ftNexus = 4,
  ftHennig86 = 8,
  ftPhylip = 16,
  ftTrevisk = 128,
  ftContree = 256,
  ftOwnBlock = 512,
};

// Rooting states of RootingState and SetRooting.
enum : int { rsRooted = 1, rsUnrooted = 2, rsOutgroup = 3 };

// The settings of the last random-tree or all-trees generation.
struct TGeneration {
  uint8_t Model = 0;
  int32_t Seed = 0;
  int16_t TreeTotal = 0;
  int16_t LeafTotal = 0;
  uint8_t Rooting = 0;
};

// Two lists of labels for the pruning and outgroup dialogs.
struct TLeafLists {
  std::vector<std::string> First;
  std::vector<std::string> Second;
};

// What choosing an outgroup did.
enum class TOutgroupChoice {
  Unchanged,  // the same outgroup as before, still valid (or none again)
  Stored,     // stored (valid when it has leaves)
  Refused,    // two or more leaves that do not root every tree: the previous outgroup stays, invalid
};

class TProfile : public TFlagObject {
 public:
  static constexpr int kMaxRanges = 199;
  static constexpr std::size_t kMaxTitle = 128;

  TProfile() { Init(); }

  int16_t Error = 0;
  std::string Notes;
  std::string Title;
  int16_t CurrentTree = 1;
  TLabelTable Labels;
  TTreeList Trees;
  TLeafSelection Selection;
  int16_t LeafCount = 0;
  int16_t StoredTreeCount = 0;  // the number of trees after reading
  int16_t FileType = ftOwnBlock;
  std::string ImportFile;
  std::array<TLeafSet, kMaxRanges + 1> Ranges{};  // 1..199: host leaves of each associate
  bool OutgroupValid = false;
  std::unique_ptr<TClusterTable> ClusterTable;
  TTree ShownTree;
  TGeneration Generation;

  // Flags pfRooted + pfFullyResolved, tree 1 current, trees from the file's own block, everything
  // else empty; the selection is sized when the leaves are known.
  void Init();
  void Done() { Init(); }

  int TreeCount() const { return Trees.Count(); }
  int ActiveCount() const { return Trees.ActiveCount(); }

  // Tree i decoded into `tree`, rooted as the profile says and, with applyStatus, with the leaf
  // selection applied (pruned, rerooted on the outgroup, ordered). False when there is no tree i
  // or it could not be decoded (ErrorInfo holds code 1 when memory ran out).
  [[nodiscard]] bool GetTree(int i, TTree& tree, bool applyStatus) const;
  [[nodiscard]] bool ShowCurrent() { return GetTree(CurrentTree, ShownTree, true); }
  int CurrentTreeNumber() const { return CurrentTree; }
  void SetCurrentTree(int n) { CurrentTree = static_cast<int16_t>(n); }
  bool IsCurrentActive() const { return Trees.IsActive(CurrentTree); }

  // 1 rooted, 2 unrooted, 3 rooted with the outgroup.
  int RootingState() const;
  // 1 rooted, 2 unrooted, 3 rooted with the outgroup; other values do nothing.
  void SetRooting(int kind);
  // The Rooted, Unrooted and Rooted with outgroup commands: SetRooting, then pfFullyResolved
  // judged again for the new rooting (RejudgeFullResolution). False when that pass failed.
  [[nodiscard]] bool ChooseRooting(int kind);
  void SetOrderMethod(int mode) { Selection.SetOrderMode(mode); }
  // Exactly the leaves of `set` (within 1..LeafCount) become active.
  void SetPresentLeaves(const TLeafSet& set) { Selection.SetActive(set); }
  // `positions` among the active leaves become the outgroup.
  void SetOutgroup(const TLeafSet& positions, bool valid);

  // One pass over the active trees with their inactive leaves removed: with checkBinary,
  // pfFullyResolved := every tree is fully resolved as the profile roots it (TTree::IsFullyResolved);
  // with checkOutgroup, OutgroupValid := `outgroup` (leaf numbers) roots every tree. With no active
  // tree both become true. False when cancelled (error 99) or a tree could not be decoded; the
  // flags are then unchanged.
  [[nodiscard]] bool CheckTrees(bool checkBinary, bool checkOutgroup, const TLeafSet& outgroup);
  // pfFullyResolved, last judged with the trees rooted (judgedRooted) or unrooted, judged for the
  // profile's rooting: a tree whose root has three children and whose other internal nodes have
  // two is fully resolved only unrooted. The readers judge every tree as a rooted one. A pass
  // over the active trees runs only when the answer can change. False when it was cancelled
  // (error 99) or a tree could not be decoded; pfFullyResolved is then cleared.
  [[nodiscard]] bool RejudgeFullResolution(bool judgedRooted);
  // The outgroup (leaf numbers) roots every tree, active or not; stops at the first that it
  // does not root.
  bool OutgroupRootsAll(const TLeafSet& outgroup) const;

  // Labels of the active leaves and of the pruned leaves.
  TLeafLists LeafListsForPruning() const;
  // Over the active leaves: labels outside the outgroup, labels in it.
  TLeafLists LeafListsForOutgroup() const;
  // Writes "Currently active leaves:" and the labels, four to a line; the labels' leaf numbers.
  TLeafSet ReportActiveLeaves(TTextSink& sink, const std::vector<std::string>& labels) const;
  // Writes "Current outgroup:" and the labels on one line; their positions among the active leaves.
  TLeafSet ReportOutgroup(TTextSink& sink, const std::vector<std::string>& labels) const;

  // The Outgroup command after its dialog: reports the chosen labels, then stores, keeps or
  // refuses them. A refused or empty outgroup is invalid, and an invalid outgroup leaves the
  // profile unrooted (ChooseRooting, whose failure is left in ErrorInfo). `message` receives the
  // text to show the user, or stays empty.
  TOutgroupChoice ChooseOutgroup(TTextSink& sink, const std::vector<std::string>& labels, std::string& message);
  // The Prune or graft command after its dialog: reports the labels that stay active, makes
  // exactly them active, re-checks full resolution and the outgroup in one pass; a lost outgroup
  // leaves rooting with it for unrooted trees (ChooseRooting). False when a pass was cancelled
  // (error 99). `message` receives the text to show the user, or stays empty.
  [[nodiscard]] bool PruneOrGraft(TTextSink& sink, const std::vector<std::string>& activeLabels,
                                  std::string& message);

  // The "Getting clusters" pass: the clusters of every active tree (with the selection applied,
  // unrooted trees rooted on the branch above their first leaf) counted in a new ClusterTable.
  // False with Error and ErrorInfo set: 1 out of memory, 60 when the table cannot grow further, 99
  // cancelled; the table is freed then.
  [[nodiscard]] bool GetClusters();
  void FreeClusters() { ClusterTable.reset(); }

  // Trees first..last (either order, cut to the trees there are) drawn as text, inactive ones
  // only with includeInactive, each after a "Tree i" line. False when cancelled (error 99) or a
  // tree could not be decoded; the trees after it are not drawn.
  [[nodiscard]] bool ListTrees(TTextSink& sink, int first, int last, bool compressed,
                               bool includeInactive) const;

  // " Ready (10 trees of which 6 are active)"
  std::string StatusText() const;

 private:
  // The outgroup (leaf numbers) in the indices of a tree whose inactive leaves are removed.
  bool OutgroupRoots(const TTree& tree, const TLeafSet& outgroup) const;
  TLeafSet LeafNumbersOf(const std::vector<std::string>& labels) const;
  bool Fail(int code);
};
