/*
 * Writes a table of per-tree numbers for the active trees, and deactivates trees whose shape has
 * already occurred. Both passes take a working copy from GetTree with the leaf selection applied,
 * so rerooting or reordering it leaves the stored tree alone, and both ask about cancelling after
 * each tree. For the table, the columns are chosen once from the profile's flags and active leaf
 * count and then steer header and rows alike.
 */
#include "profile/statistics.h"

#include <new>
#include <string>

#include "core/leaf_selection.h"
#include "core/shape_counts.h"
#include "core/tree.h"
#include "core/tree_numbering.h"
#include "core/tree_storage.h"
#include "output/error_info.h"
#include "output/histogram.h"
#include "output/progress.h"
#include "output/text_sink.h"
#include "profile/profile.h"

namespace {

// Sourdis numbers are shown below this many leaves, topology numbers below these.
constexpr int kSourdisLeaves = 18;
constexpr int kRootedTopologyLeaves = 16;
constexpr int kUnrootedTopologyLeaves = 20;

void WriteInformation(const TProfile& profile, TTextSink& sink) {
  const int leaves = profile.Selection.ActiveCount;
  WriteLn(sink, "Tree information:");
  WriteLn(sink, "   Trees in memory = ", IntText(profile.TreeCount()));
  if (profile.ActiveCount() < profile.TreeCount()) {
    WriteLn(sink, "   Trees currently active = ", IntText(profile.ActiveCount()));
  }
  WriteLn(sink, "   Leaves = ", IntText(leaves));
  if (profile.Selection.LeafTotal > leaves) {
    WriteLn(sink, "   ", IntText(profile.Selection.LeafTotal - leaves), " leaves have been pruned");
  }
  WriteLn(sink, profile.HasAll(pfRooted) ? "   Trees are rooted" : "   Trees are unrooted");
  if (profile.HasAll(pfFullyResolved)) WriteLn(sink, "   Trees are all binary (fully resolved)");
  WriteLn(sink);
}

// The headings are padded to the cell widths of Row: 6 for the tree number, 9 for internal nodes
// and topology, 20 for Sourdis and resolutions. A width changed here must change there too,
// including in the dashes that stand for missing numbers.
void WriteHeader(const TStatisticsColumns& columns, TTextSink& sink) {
  std::string first = "      ";
  std::string second = "  Tree";
  if (columns.InternalNodes) {
    first += "\t Internal";
    second += "\t    nodes";
  }
  if (columns.Sourdis) {
    first += "\t             Sourdis";
    second += "\t              number";
  }
  if (columns.Topology) {
    first += "\t Topology";
    second += "\t   number";
  }
  // Resolutions follow the previous cell without a tab, as in the rows.
  if (columns.Resolutions) second += "         Resolutions";
  WriteLn(sink, first);
  WriteLn(sink, second);
  WriteLn(sink);
}

// The topology number of a working copy; the tree is left ordered by method 5.
int32_t TopologyNumber(TTree& tree, bool rooted) {
  tree.Order(omLeftLightRooted);
  if (rooted) return RootedTopologyNumber(tree);
  return UnrootedTopologyNumber(tree, static_cast<int32_t>(shape_counts::V(tree.LeafCount)));
}

// One table row for a working copy; the tree may come back rerooted and reordered.
std::string Row(int i, TTree& tree, const TStatisticsColumns& columns, bool rooted, THistogram* histogram) {
  std::string row;
  AppendInt(row, i, 6);
  // Judged once, before the numberings below can reroot the copy: an unrooted tree may have three
  // children at its root, so a moved root could change the answer.
  const bool binary = tree.IsFullyResolved();
  if (columns.InternalNodes) {
    row.push_back('\t');
    AppendInt(row, tree.InternalCount, 9);
  }
  if (columns.Sourdis) {
    row.push_back('\t');
    if (binary) {
      AppendInt(row, SourdisNumber(tree), 20);
    } else {
      row += "                   -";
    }
  }
  if (columns.Topology) {
    row.push_back('\t');
    if (binary) {
      const int32_t number = TopologyNumber(tree, rooted);
      AppendInt(row, number, 9);
      // Trees that are not fully resolved add nothing, so the histogram may hold fewer entries
      // than there are active trees.
      if (histogram != nullptr) histogram->Add(number);
    } else {
      row += "        -";
    }
  }
  // For a tree that is not fully resolved neither numbering has run, so the count is taken on the
  // copy as GetTree delivered it.
  if (columns.Resolutions) AppendInt(row, ResolutionCount(tree), 20);
  row.push_back('\n');
  return row;
}

}  // namespace

TStatisticsColumns StatisticsColumns(const TProfile& profile) {
  const int leaves = profile.Selection.ActiveCount;
  const bool resolved = profile.HasAll(pfFullyResolved);
  const bool rooted = profile.HasAll(pfRooted);
  TStatisticsColumns columns;
  // Fully resolved trees over the same leaves and rooting all have the same number of internal
  // nodes, so the column would only repeat one value.
  columns.InternalNodes = !resolved;
  columns.Sourdis = leaves < kSourdisLeaves;
  // The limits are exclusive and independent of the Sourdis one: 17 leaves give a rooted profile
  // the Sourdis column alone and an unrooted one both, while 18 leaves give an unrooted profile
  // topology alone.
  columns.Topology = rooted ? leaves < kRootedTopologyLeaves : leaves < kUnrootedTopologyLeaves;
  columns.Resolutions = columns.Sourdis && !resolved;
  return columns;
}

// Null does not by itself mean failure: it also comes back after a cancel and when there is no
// distribution to report. Rows written before a stop remain in the sink.
std::unique_ptr<THistogram> Statistics(const TProfile& profile, TTextSink& sink) {
  // Raising the column limit beyond what the Sourdis numbering supports stops the build here.
  static_assert(kSourdisLeaves <= kMaxSourdisLeaves);
  const TStatisticsColumns columns = StatisticsColumns(profile);
  const bool rooted = profile.HasAll(pfRooted);
  WriteInformation(profile, sink);
  WriteHeader(columns, sink);
  std::unique_ptr<THistogram> histogram;
  try {
    if (columns.Topology && profile.ActiveCount() >= 2) histogram = std::make_unique<THistogram>();
    TTree tree;
    for (int i = profile.Trees.NextActiveAfter(0); i != 0; i = profile.Trees.NextActiveAfter(i)) {
      ProgressNumber(piTreeNumber, i);
      if (!profile.GetTree(i, tree, true) || tree.Error != 0) {
        SetErrorCode(kErrNoMemory);
        return nullptr;
      }
      sink.Put(Row(i, tree, columns, rooted, histogram.get()));
      if (CheckCancel()) return nullptr;
    }
  } catch (const std::bad_alloc&) {
    SetErrorCode(kErrNoMemory);
    return nullptr;
  }
  WriteLn(sink);
  // Counts numbered trees, not active ones: with five active trees of which four are unresolved, N
  // is 1 and the table stands without a distribution.
  if (histogram == nullptr || histogram->N() < 2) return nullptr;
  WriteLn(sink);
  WriteLn(sink, "Frequency distribution of topologies");
  WriteLn(sink);
  histogram->Report(sink);
  return histogram;
}

// Keeps the first tree of each shape: for shapes A, B, A, A trees 3 and 4 are deactivated and the
// result is 2. Deactivation happens during the pass and is not undone, so after a cancel (the
// count so far) or a failure (-1) some trees may already be inactive, while pfFullyResolved is
// unchanged.
int RemoveDuplicates(TProfile& profile, TTextSink& sink) {
  int duplicates = 0;
  bool allBinary = true;
  try {
    TTopologySet shapes;
    // Sized before the loop, since ActiveCount shrinks as duplicates are deactivated.
    shapes.Init(profile.ActiveCount());
    const bool rooted = profile.HasAll(pfRooted);
    TTree tree;
    for (int j = 1; j <= profile.TreeCount(); ++j) {
      if (profile.Trees.IsActive(j)) {
        if (!profile.GetTree(j, tree, true) || tree.Error != 0) {
          SetErrorCode(kErrNoMemory);
          return -1;
        }
        // Judged before the root of an unrooted tree is split in two below.
        const bool binary = tree.IsFullyResolved();
        // Equal unrooted shapes give equal vectors once both hang from their first leaf. Reroot
        // dissolves the old root, which keeps the tree only when that root has two children.
        if (!rooted) {
          tree.MakeRootBinary();
          tree.Reroot(tree.FirstLeaf());
        }
        // MakeRootBinary and Reroot report trouble through the tree's Error, so it is tested again
        // before the vector enters the set.
        if (tree.Error != 0) {
          SetErrorCode(kErrNoMemory);
          return -1;
        }
        // The set has room for every active tree, so a refusal means the shape is there already.
        if (shapes.Add(tree) == nullptr) {
          profile.Trees.Deactivate(j);
          ++duplicates;
        } else if (!binary) {
          // Only kept trees need to count, because a duplicate has the shape of one already
          // judged.
          allBinary = false;
        }
      }
      ProgressNumber(piTreeNumber, j);
      if (CheckCancel()) return duplicates;
    }
  } catch (const std::bad_alloc&) {
    SetErrorCode(kErrNoMemory);
    return -1;
  }
  Write(sink, "\n", IntText(duplicates), " trees were duplicates of other trees.\n");
  // Reached only after a full pass. With no active tree allBinary is still true, so the flag is
  // set.
  profile.SetFlags(pfFullyResolved, allBinary);
  return duplicates;
}
