/*
 * Keeps a collection of trees, their labels and one leaf selection in step while leaves are
 * pruned, an outgroup is chosen or the rooting changes. Trees are decoded one at a time into a
 * local tree, and the selection is applied to that copy. Two remembered answers, pfFullyResolved
 * and OutgroupValid, depend on the leaves present and the first also on the rooting, so
 * PruneOrGraft and ChooseRooting have them judged again where they may have changed. CheckTrees,
 * GetClusters and ListTrees report progress and return false when the user cancels.
 */
#include "profile/profile.h"

#include <algorithm>
#include <new>
#include <utility>

#include "output/error_info.h"
#include "output/progress.h"
#include "output/text_sink.h"

void TProfile::Init() {
  Flags = pfRooted | pfFullyResolved;
  Error = 0;
  Notes.clear();
  Title.clear();
  CurrentTree = 1;
  Labels.Init();
  Trees.Init();
  Selection = TLeafSelection();
  LeafCount = 0;
  StoredTreeCount = 0;
  FileType = ftOwnBlock;
  ImportFile.clear();
  Ranges.fill(TLeafSet());
  OutgroupValid = false;
  ClusterTable.reset();
  ShownTree.Init();
  Generation = TGeneration();
}

// Stores the code both in the profile and in the shared error state; the constant false lets
// callers write "return Fail(code)".
bool TProfile::Fail(int code) {
  Error = static_cast<int16_t>(code);
  SetErrorCode(code);
  return false;
}

// Whether the tree counts as rooted is taken from the profile's flag. The tree keeps a pointer to
// this profile's Labels, so it must not use them after the profile is gone. A failed decode
// returns false without calling Fail.
bool TProfile::GetTree(int i, TTree& tree, bool applyStatus) const {
  if (!Trees.Decode(i, tree)) return false;
  tree.SetFlags(tfRooted, HasAll(pfRooted));
  tree.LabelTable = &Labels;
  if (applyStatus) Selection.Apply(tree);
  return true;
}

int TProfile::RootingState() const {
  if (!HasAll(pfRooted)) return rsUnrooted;
  return Selection.UseOutgroup ? rsOutgroup : rsRooted;
}

// Changes the state without judging full resolution again; ChooseRooting does both. An unknown
// kind changes nothing.
void TProfile::SetRooting(int kind) {
  switch (kind) {
    case rsRooted:
      SetFlags(pfRooted, true);
      Selection.UseOutgroup = 0;
      break;
    case rsUnrooted:
      SetFlags(pfRooted, false);
      Selection.UseOutgroup = 0;
      break;
    case rsOutgroup:
      SetFlags(pfRooted, true);
      Selection.UseOutgroup = 1;
      break;
    default:
      break;
  }
}

// Takes positions as ReportOutgroup returns them, not leaf numbers, and relies on the caller for
// whether the outgroup is valid.
void TProfile::SetOutgroup(const TLeafSet& positions, bool valid) {
  Selection.SetOutgroupByPosition(positions);
  OutgroupValid = valid;
}

bool TProfile::OutgroupRoots(const TTree& tree, const TLeafSet& outgroup) const {
  return Selection.OutgroupNode(tree, outgroup) != nullptr;
}

// Judges the active trees with the pruned leaves taken out. The answers are stored after the loop,
// so a failed decode or a cancellation leaves the earlier ones in place. With no active tree, both
// requested answers are yes.
bool TProfile::CheckTrees(bool checkBinary, bool checkOutgroup, const TLeafSet& outgroup) {
  bool binary = true;
  bool roots = true;
  TTree tree;
  for (int i = Trees.NextActiveAfter(0); i != 0; i = Trees.NextActiveAfter(i)) {
    ProgressNumber(piTreeNumber, i);
    if (!Trees.Decode(i, tree)) return Fail(kErrNoMemory);
    // A root of three children is resolved in an unrooted tree only.
    tree.SetFlags(tfRooted, HasAll(pfRooted));
    Selection.PruneOnly(tree);
    if (checkBinary && binary && !tree.IsFullyResolved()) binary = false;
    if (checkOutgroup && roots && !OutgroupRoots(tree, outgroup)) roots = false;
    if (CheckCancel()) return Fail(kErrUserInterrupt);
    // Once both answers are no, later trees cannot change them.
    if ((!checkBinary || !binary) && (!checkOutgroup || !roots)) break;
  }
  if (checkBinary) SetFlags(pfFullyResolved, binary);
  if (checkOutgroup) OutgroupValid = roots;
  return true;
}

// judgedRooted is the rooting under which pfFullyResolved was last found. For example, trees found
// resolved as unrooted and now rooted are checked again, while trees found unresolved as unrooted
// stay unresolved when rooted and need no decoding.
bool TProfile::RejudgeFullResolution(bool judgedRooted) {
  const bool rooted = HasAll(pfRooted);
  // Only a tree whose root has three children and whose other nodes have two gets two answers,
  // resolved unrooted and not rooted; so the answer can only turn from no to yes towards unrooted
  // trees and from yes to no towards rooted ones.
  if (rooted == judgedRooted || HasAll(pfFullyResolved) != rooted) return true;
  if (CheckTrees(true, false, TLeafSet())) return true;
  // Not known after all; the measures that need resolved trees are not offered then.
  SetFlags(pfFullyResolved, false);
  return false;
}

bool TProfile::ChooseRooting(int kind) {
  // Read before SetRooting overwrites it. A change between rsRooted and rsOutgroup keeps pfRooted,
  // so no tree is judged again.
  const bool wasRooted = HasAll(pfRooted);
  SetRooting(kind);
  return RejudgeFullResolution(wasRooted);
}

bool TProfile::OutgroupRootsAll(const TLeafSet& outgroup) const {
  TTree tree;
  // Inactive trees are tested too, unlike in CheckTrees, so the answer does not depend on which
  // trees are active.
  for (int i = 1; i <= Trees.Count(); ++i) {
    if (!Trees.Decode(i, tree)) return false;
    Selection.PruneOnly(tree);
    if (!OutgroupRoots(tree, outgroup)) return false;
  }
  return true;
}

TLeafLists TProfile::LeafListsForPruning() const {
  TLeafLists lists;
  for (int i = 1; i <= Selection.LeafTotal; ++i) {
    (Selection.IsLeafActive(i) ? lists.First : lists.Second).push_back(Labels.LabelText(i));
  }
  return lists;
}

TLeafLists TProfile::LeafListsForOutgroup() const {
  TLeafLists lists;
  for (int i = 1; i <= Selection.LeafTotal; ++i) {
    // Pruned leaves go in neither list, even when they belong to the outgroup.
    if (!Selection.IsLeafActive(i)) continue;
    (Selection.Outgroup.Contains(i) ? lists.Second : lists.First).push_back(Labels.LabelText(i));
  }
  return lists;
}

TLeafSet TProfile::LeafNumbersOf(const std::vector<std::string>& labels) const {
  TLeafSet set;
  for (const std::string& label : labels) set.Include(Labels.FindLabel(label));
  // Leaves are numbered from 1, so a 0 from FindLabel stands for no leaf.
  set.Exclude(0);
  return set;
}

TLeafSet TProfile::ReportActiveLeaves(TTextSink& sink, const std::vector<std::string>& labels) const {
  WriteLn(sink, "Currently active leaves:");
  std::string line;
  for (std::size_t k = 0; k < labels.size(); ++k) {
    line += "   " + PadRight(Utf8Cut(labels[k], TLabelTable::kReportWidth), TLabelTable::kReportWidth);
    // Rows hold four labels. The second test leaves the last row to the write after the loop: 8
    // labels break after the fourth but not after the eighth, so no blank row follows.
    if (k % 4 == 3 && k + 1 < labels.size()) {
      WriteLn(sink, line);
      line.clear();
    }
  }
  WriteLn(sink, line);
  return LeafNumbersOf(labels);
}

TLeafSet TProfile::ReportOutgroup(TTextSink& sink, const std::vector<std::string>& labels) const {
  WriteLn(sink, "Current outgroup:");
  std::string line;
  for (const std::string& label : labels) line += '\t' + label;
  WriteLn(sink, line);
  // Positions are returned here, whereas ReportActiveLeaves returns leaf numbers.
  return Selection.PositionsOf(LeafNumbersOf(labels));
}

TOutgroupChoice TProfile::ChooseOutgroup(TTextSink& sink, const std::vector<std::string>& labels,
                                         std::string& message) {
  message.clear();
  const TLeafSet positions = ReportOutgroup(sink, labels);
  const TLeafSet leaves = LeafNumbersOf(labels);
  // The outgroup kept after a refusal is invalid; chosen again, it is examined again.
  if (!Selection.OutgroupDiffers(leaves) && (OutgroupValid || leaves.IsEmpty())) {
    return TOutgroupChoice::Unchanged;
  }

  TOutgroupChoice choice = TOutgroupChoice::Stored;
  // A single leaf is accepted without decoding any tree; two or more must root them all. A refusal
  // leaves the stored outgroup as it was but marks it invalid.
  if (leaves.Count() >= 2 && !OutgroupRootsAll(leaves)) {
    OutgroupValid = false;
    message = "Unable to root trees with this outgroup.";
    choice = TOutgroupChoice::Refused;
  } else {
    SetOutgroup(positions, !leaves.IsEmpty());
  }
  // Rooting with the outgroup is offered only while the outgroup is valid. A judgement of full
  // resolution that fails leaves its error in ErrorInfo.
  if (!OutgroupValid) static_cast<void>(ChooseRooting(rsUnrooted));
  return choice;
}

bool TProfile::PruneOrGraft(TTextSink& sink, const std::vector<std::string>& activeLabels,
                            std::string& message) {
  message.clear();
  const TLeafSet active = ReportActiveLeaves(sink, activeLabels);
  // Has to be found before SetPresentLeaves takes over the new leaves. Going from leaves 1 to 4 to
  // leaves 1 to 3 only removes; going to 1, 2 and 5 also grafts, so resolution must be judged
  // again.
  const bool onlyRemoved = ContainsSet(Selection.Active, active);
  SetPresentLeaves(active);

  // Removing leaves keeps a fully resolved tree fully resolved.
  const bool checkBinary = !(onlyRemoved && HasAll(pfFullyResolved));
  TLeafSet outgroup;
  // The trees are tested with the outgroup leaves still present. They go into a local set, so the
  // stored outgroup is not narrowed here.
  Intersect(Selection.Outgroup, Selection.Active, outgroup);
  const bool checkOutgroup = !outgroup.IsEmpty();

  // This no is provisional: if some outgroup leaves remain, CheckTrees below replaces it with a
  // fresh answer.
  if (Selection.OutgroupPruned()) {
    OutgroupValid = false;
    message = MessageTemplate(kErrOutgroupPruned);
  }
  if ((checkBinary || checkOutgroup) && !CheckTrees(checkBinary, checkOutgroup, outgroup)) return false;
  if (checkOutgroup && !OutgroupValid) message = "No longer able to root trees with outgroup.";
  // Ordinary rooting does not need the outgroup, so just rooting by outgroup falls back to
  // unrooted.
  if (!OutgroupValid && RootingState() == rsOutgroup) return ChooseRooting(rsUnrooted);
  return true;
}

// Builds a new cluster table from the active trees. If a tree fails or the user cancels, the table
// is dropped, so a partly filled one is never left behind.
bool TProfile::GetClusters() {
  try {
    ClusterTable = std::make_unique<TClusterTable>();
  } catch (const std::bad_alloc&) {
    return Fail(kErrNoMemory);
  }
  ProgressText(piStatus, "Getting clusters");
  ProgressMeterTotal(ActiveCount());
  int done = 0;
  // Rooted trees with every leaf keep the clusters their stored vectors give.
  const bool asStored = HasAll(pfRooted) && Selection.Partial == 0 && Selection.UseOutgroup == 0;
  TTree tree;
  TVectorBuffer buffer;
  for (int i = Trees.NextActiveAfter(0); i != 0; i = Trees.NextActiveAfter(i)) {
    ProgressNumber(piTreeNumber, i);
    // When the stored vectors cannot be used, kNotWalkNumbered is set directly, which sends the
    // tree down the same decoding path as a vector that AddVectorClusters turns away.
    int result = asStored ? AddVectorClusters(*ClusterTable, Trees.Vector(i, buffer)) : kNotWalkNumbered;
    if (result == kNotWalkNumbered) {
      // Set in advance, so that a failed decode or an error in the tree ends as kErrNoMemory
      // below.
      result = -2;
      if (Trees.Decode(i, tree)) {
        Selection.ApplyToTree(tree);
        // Clusters of an unrooted tree stand for its splits once every tree hangs from leaf 1 by a
        // root of two children, however it was written.
        if (!HasAll(pfRooted)) tree.RerootBinary(tree.FirstLeaf());
        if (tree.Error == 0) result = AddTreeClusters(*ClusterTable, tree);
      }
    }
    // CheckCancel is not called once result is nonzero, so a cancellation cannot replace that
    // error. If result is 0 here, the user cancelled, and the last choice below applies.
    if (result != 0 || CheckCancel()) {
      ClusterTable.reset();
      return Fail(result == -1 ? kErrClusterOverflow : result == -2 ? kErrNoMemory : kErrUserInterrupt);
    }
    ProgressMeterDone(++done);
  }
  return true;
}

bool TProfile::ListTrees(TTextSink& sink, int first, int last, bool compressed, bool includeInactive) const {
  // The bounds may come in either order and may exceed the collection: with 10 trees, 12 and 5
  // list trees 5 to 10. A range wholly outside, such as 12 to 15, lists nothing and succeeds.
  if (first > last) std::swap(first, last);
  first = std::max(first, 1);
  last = std::min(last, TreeCount());
  ProgressMeterTotal(std::max(last - first + 1, 0));
  TTree tree;
  for (int i = first; i <= last; ++i) {
    const bool active = Trees.IsActive(i);
    if (active || includeInactive) {
      WriteLn(sink, "Tree ", IntText(i), active ? "" : " (Inactive)");
      if (!GetTree(i, tree, true)) {
        // An error already recorded is kept, as it may tell more than this general one.
        if (!HasError()) SetErrorCode(kErrNoMemory);
        return false;
      }
      if (compressed) {
        tree.WriteCompressed(sink, Labels);
      } else {
        tree.WriteText(sink, Labels);
      }
    }
    // Skipped inactive trees count as well, so the meter reaches the total set above.
    ProgressMeterDone(i - first + 1);
    if (CheckCancel()) return false;
  }
  return true;
}

std::string TProfile::StatusText() const {
  return " Ready (" + std::to_string(TreeCount()) + " trees of which " + std::to_string(ActiveCount()) +
         " are active)";
}
