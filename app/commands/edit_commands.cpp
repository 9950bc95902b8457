/*
 * Stores the edited tree in the current tree's slot, then updates what the profile holds about its
 * outgroup and full resolution as far as this one tree can have changed it. The verdicts come from
 * a fresh copy decoded from storage and pruned to the active leaves, set against the state the
 * caller took before the edit. Losing a property is settled by this tree alone, while gaining one
 * needs a pass over the trees through CheckTrees. Callers therefore take StoredTreeState first and
 * hand the same state to each KeepEditedTree.
 */
#include "app/commands/edit_commands.h"

#include "app/commands/command_run.h"
#include "app/commands/session.h"
#include "core/tree.h"
#include "core/tree_storage.h"
#include "files/tree_file.h"
#include "output/error_info.h"
#include "profile/profile.h"

namespace {

// Stored tree i as the profile's checks see it: its inactive leaves pruned, rooted or not as the
// profile roots its trees. False when it could not be decoded.
bool CheckedCopy(const TProfile& profile, int i, TTree& tree) {
  if (!profile.Trees.Decode(i, tree)) return false;
  if (profile.Selection.ActiveCount < profile.Selection.LeafTotal) tree.PruneTo(profile.Selection.Active);
  // Rooting is set and weights and clusters are computed only after pruning, so that the clusters
  // compared with the outgroup hold active leaves alone.
  tree.SetFlags(tfRooted, profile.RootingState() != rsUnrooted);
  tree.ComputeWeights();
  tree.ComputeLabelClusters();
  return tree.Root != nullptr;
}

// Whether the outgroup (leaf numbers, which are the copy's labels) is one side of a branch of the
// tree, so that rooting on that branch makes it a clade.
bool OutgroupRoots(const TTree& tree, const TLeafSet& outgroup) {
  if (outgroup.Count() == 0 || tree.Root == nullptr) return false;
  const TLeafSet& all = tree.Root->Cluster;
  TLeafSet ingroup;
  // A node's cluster shows only the side of the branch below it, so both sides are sought: with
  // leaves 1 to 5 and outgroup {1,2}, a node holding {3,4,5} marks the same branch.
  Difference(all, outgroup, ingroup);
  for (const TNode* v : Preorder(static_cast<const TNode*>(tree.Root))) {
    if (v->Cluster == outgroup || v->Cluster == ingroup) return true;
  }
  return false;
}

TEditedTreeState StateOf(const TProfile& profile, const TTree& tree) {
  // The initializer is positional: Unresolved comes first, then OutgroupOk.
  return {!tree.IsFullyResolved(), OutgroupRoots(tree, profile.Selection.Outgroup)};
}

}  // namespace

TEditedTreeState StoredTreeState(const TSession& session) {
  const TProfile* profile = session.CurrentProfile();
  TTree tree;
  if (profile == nullptr || !CheckedCopy(*profile, profile->CurrentTreeNumber(), tree)) return {};
  return StateOf(*profile, tree);
}

TCommandResult KeepEditedTree(TSession& session, TTree& edited, TEditedTreeState& state) {
  TProfile* profile = session.CurrentProfile();
  TTreeFile* document = session.ActiveDocument();
  if (profile == nullptr || document == nullptr) return NoDocumentRefusal();
  const int current = profile->CurrentTreeNumber();
  // Storing comes before anything is judged, so a refusal here leaves the profile's flags and the
  // caller's state as they were.
  if (!profile->Trees.Replace(current, edited)) return Refusal("the edited tree cannot be stored");
  TCommandRun run(session);
  TTree tree;
  if (!CheckedCopy(*profile, current, tree)) {
    run.Fail(kErrNoMemory);
    return run.End(TEnding::ResultOnly);
  }
  // For an inactive tree the outgroup, full resolution and `state` stay untouched; only the flags
  // at the end change.
  if (profile->IsCurrentActive()) {
    const TLeafSet outgroup = profile->Selection.Outgroup;
    const bool roots = OutgroupRoots(tree, outgroup);
    bool checkOutgroup = false;
    if (profile->OutgroupValid && !roots) {
      profile->OutgroupValid = false;
      session.ShowMessage("Current outgroup is no longer valid.");
      if (profile->RootingState() == rsOutgroup)
        run.Compute([&] { return profile->ChooseRooting(rsUnrooted); }, kErrUndocumented);
    } else if (!profile->OutgroupValid && outgroup.Count() > 1 && roots && !state.OutgroupOk) {
      // If the outgroup had rooted this tree before the edit too, another tree would be the
      // obstacle and a new pass could not help.
      checkOutgroup = true;
    }
    bool checkBinary = false;
    if (profile->HasAll(pfFullyResolved)) {
      // One unresolved tree is enough to clear the flag without looking at the others.
      if (!tree.IsFullyResolved()) profile->SetFlags(pfFullyResolved, false);
    } else if (state.Unresolved && tree.IsFullyResolved()) {
      checkBinary = true;
    }
    // Retaken only now because the tests above need the state from before the edit.
    state = StateOf(*profile, tree);
    if (run.Ok() && (checkOutgroup || checkBinary)) {
      run.OpenProgress(TProgressTemplate::CheckOutgroup);
      run.Compute([&] { return profile->CheckTrees(checkBinary, checkOutgroup, outgroup); },
                  kErrUndocumented);
      run.CloseProgress();
      if (run.Ok() && checkOutgroup && !profile->OutgroupValid && profile->RootingState() == rsOutgroup) {
        run.Compute([&] { return profile->ChooseRooting(rsUnrooted); }, kErrUndocumented);
      }
    }
  }
  document->SetFlags(dfWriteNexus, true);
  profile->SetFlags(pfRandomTrees | pfAllTrees, false);
  TCommandResult result = run.End(TEnding::ResultOnly);
  if (!result.Ok()) return result;
  return session.ChangedResult(chTreesChanged | chProfileChanged);
}
