// Keeping the tree the tree editor made: what closing the editor with "keep" does to the document
// besides its windows. The editor works on a copy of the current tree decoded straight from
// storage; keeping stores the copy back and judges the profile's outgroup and full resolution
// again where the edit can have changed them.
#pragma once

#include "app/commands/command_result.h"

class TSession;
class TTree;

// What the editor remembers of its tree, as the current profile sees it (its inactive leaves
// pruned): taken when the editor opens and again after each keep.
struct TEditedTreeState {
  bool Unresolved = false;  // not fully resolved
  bool OutgroupOk = false;  // the profile's outgroup roots it
};

// The state of the active document's current stored tree.
[[nodiscard]] TEditedTreeState StoredTreeState(const TSession& session);

// Stores `edited` in the slot of the current tree of the active document's current profile. When
// that tree is active: an outgroup that no longer roots it becomes invalid (the user is told
// "Current outgroup is no longer valid." and a rooting with it becomes unrooted); a profile that
// was fully resolved stays so only when the tree is; an outgroup or a full resolution the edit may
// have brought is re-examined over the trees under "CHECK_OUTGRP_DIALOG"; `state` is taken again.
// The document must then be written as NEXUS, and the profile's trees are no longer generated.
[[nodiscard]] TCommandResult KeepEditedTree(TSession& session, TTree& edited, TEditedTreeState& state);
