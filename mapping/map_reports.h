// The reports that repeat the mapping many times: every active host tree against the current
// associate tree or the current trees of all blocks ("Map onto all trees"), and the current
// associate tree with one associate leaf pruned at a time ("Prune each leaf").
#pragma once

#include <memory>
#include <span>

#include "mapping/map_trees.h"

class THistogram;
class TProfile;
class TTextSink;

// The frequency distributions of "Map onto all trees": made only when more than one host tree is
// active, and dropped again when they hold fewer than two values.
struct TMapHistograms {
  std::unique_ptr<THistogram> LeavesAdded;
  std::unique_ptr<THistogram> Losses;
};

// Maps `current` (allBlocks false) or every profile of `blocks` in order (allBlocks true) onto
// every active tree of `hostProfile`, a table row per host tree. Nothing is written when fewer
// than 3 of the hosts carry associates of `current`. Progress: the meter runs over the host trees.
// False with ErrorInfo set: 99 cancelled (the histograms are dropped), 1 out of memory, 150 a tree
// that could not be taken from its profile.
[[nodiscard]] bool MapOntoAllTrees(TTextSink& sink, const TProfile& hostProfile,
                                   std::span<const TProfile* const> blocks, const TProfile& current,
                                   bool allBlocks, const TMapOptions& options, TMapHistograms& histograms);

// The block's current tree with each active associate leaf removed in turn, mapped onto the host
// profile's current tree. Nothing is written when fewer than 4 hosts carry associates. False with
// ErrorInfo set when a tree could not be taken from its profile.
[[nodiscard]] bool PruneEachLeaf(TTextSink& sink, const TProfile& block, const TProfile& hostProfile,
                                 const TMapOptions& options);
