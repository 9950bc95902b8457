#include "mapping/map_reports.h"

#include <memory>
#include <string>
#include <vector>

#include "core/labels.h"
#include "mapping/reconciled_tree.h"
#include "output/error_info.h"
#include "output/histogram.h"
#include "output/progress.h"
#include "output/text_sink.h"
#include "profile/profile.h"

namespace {

constexpr int kLabelColumn = 16;

// One block's part of the table: its associate tree, kept for every host tree, and its mapper.
struct TMappedBlock {
  const TProfile* Block = nullptr;
  std::unique_ptr<TTree> Associate = std::make_unique<TTree>();
  std::unique_ptr<TTreeMapper> Mapper = std::make_unique<TTreeMapper>();
  bool Prepared = false;
};

void WriteHistogram(TTextSink& sink, std::unique_ptr<THistogram>& histogram, const char* title) {
  if (histogram == nullptr) return;
  if (histogram->N() < 2) {
    histogram.reset();
    return;
  }
  WriteLn(sink);
  WriteLn(sink, title);
  WriteLn(sink);
  histogram->Report(sink);
}

}  // namespace

bool MapOntoAllTrees(TTextSink& sink, const TProfile& hostProfile, std::span<const TProfile* const> blocks,
                     const TProfile& current, bool allBlocks, const TMapOptions& options,
                     TMapHistograms& histograms) {
  histograms = TMapHistograms{};
  if (HostCount(current, hostProfile) < 3) return true;
  if (hostProfile.ActiveCount() > 1) {
    histograms.LeavesAdded = std::make_unique<THistogram>();
    histograms.Losses = std::make_unique<THistogram>();
  }
  std::vector<TMappedBlock> mapped;
  if (allBlocks) {
    for (const TProfile* block : blocks) {
      if (block != nullptr) mapped.emplace_back().Block = block;
    }
  } else {
    mapped.emplace_back().Block = &current;
  }
  auto fail = [&histograms] {
    histograms = TMapHistograms{};
    return false;
  };

  WriteLn(sink);
  if (!allBlocks) {
    WriteLn(sink, "Reconciling tree ", IntText(current.CurrentTree), " from block ", current.Title,
            " with all active trees in the TREES block");
    if (!MappingCopy(current, current.CurrentTree, *mapped.front().Associate)) return fail();
    if (mapped.front().Associate->HasAll(tfResolved)) WriteLn(sink, "(Tree has been arbitrarily resolved)");
  } else {
    WriteLn(sink, "Reconciling(s) for all DISTRIBUTION blocks", " with all active trees in the TREES block");
    for (TMappedBlock& m : mapped) {
      if (!MappingCopy(*m.Block, m.Block->CurrentTree, *m.Associate)) return fail();
      WriteLn(sink, "   Tree", m.Associate->HasAll(tfResolved) ? "*" : " ", IntText(m.Block->CurrentTree, 4),
              " from block ", m.Block->Title);
    }
    WriteLn(sink, "   * = tree has been arbitrarily resolved");
  }
  WriteMapOptionLines(sink, options);
  WriteLn(sink);
  WriteLn(sink, "\tTree\tDupl.\tAdded\tLosses");
  WriteLn(sink);

  ProgressMeterTotal(hostProfile.TreeCount());
  TTree host;
  for (int i = 1; i <= hostProfile.TreeCount(); ++i) {
    if (!hostProfile.Trees.IsActive(i)) continue;
    if (!MappingCopy(hostProfile, i, host)) return fail();
    const TLeafSet hostLeaves = HostLeavesOf(host);
    int duplications = 0, added = 0, losses = 0;
    for (TMappedBlock& m : mapped) {
      // The host trees of a profile share their leaves, so each block is set up once.
      if (!m.Prepared || !(m.Mapper->HostLeaves() == hostLeaves)) {
        m.Mapper->SetAssociate(*m.Associate, *m.Block, hostLeaves, options);
        m.Prepared = true;
      }
      TReconcileStats stats;
      m.Mapper->Map(host, stats);
      duplications += stats.Duplications;
      added += stats.LeavesAdded;
      losses += stats.Losses;
    }
    const auto sumDuplications = static_cast<int16_t>(duplications);
    const auto sumAdded = static_cast<int16_t>(added);
    const auto sumLosses = static_cast<int16_t>(losses);
    WriteLn(sink, "\t", IntText(i, 5), "\t", IntText(sumDuplications, 4), "\t", IntText(sumAdded, 4), "\t",
            IntText(sumLosses, 4), host.HasAll(tfResolved) ? " *" : "");
    if (histograms.LeavesAdded != nullptr) {
      histograms.LeavesAdded->Add(sumAdded);
      histograms.Losses->Add(sumLosses);
    }
    ProgressMeterDone(i);
    if (CheckCancel()) return fail();
  }
  WriteLn(sink);
  WriteLn(sink, "* = tree has been arbitrarily resolved");
  WriteHistogram(sink, histograms.LeavesAdded, "Frequency distribution of leaves added");
  WriteHistogram(sink, histograms.Losses, "Frequency distribution of losses");
  return true;
}

bool PruneEachLeaf(TTextSink& sink, const TProfile& block, const TProfile& hostProfile,
                   const TMapOptions& options) {
  if (HostCount(block, hostProfile) < 4) return true;
  WriteReconcileHeading(sink, block, hostProfile, options);
  TTree host;
  if (!MappingCopy(hostProfile, hostProfile.CurrentTree, host)) return false;
  if (host.HasAll(tfResolved)) WriteLn(sink, "\"Host\" tree arbitrarily resolved");
  const TLeafSet hostLeaves = HostLeavesOf(host);

  WriteLn(sink, "Statistics for reconciled tree after pruning each leaf");
  WriteLn(sink, "\tLeaf\t", PadRight("Label", kLabelColumn), "\tDups.\tAdded\tLosses\tLeaves");
  TTree associate;
  auto mapper = std::make_unique<TTreeMapper>();
  for (int i = 1; i <= block.Selection.ActiveCount; ++i) {
    const int v = block.Selection.NthActiveLeaf(i);
    Write(sink, "\t", IntText(v, 3), "\t", FixedWidth(block.Labels.DisplayText(v), kLabelColumn));
    if (!MappingCopy(block, block.CurrentTree, associate)) {
      WriteLn(sink);
      return false;
    }
    for (int k = 1; k < kNodeTableSize; ++k) {
      const TNode* leaf = associate.Nodes[static_cast<std::size_t>(k)];
      if (leaf != nullptr && leaf->IsLeaf() && leaf->Label == v) {
        associate.DeleteLeaf(k);
        break;
      }
    }
    associate.NumberInternalNodes();
    mapper->SetAssociate(associate, block, hostLeaves, options);
    TReconcileStats stats;
    mapper->Map(host, stats);
    WriteLn(sink, "\t", IntText(stats.Duplications, 4), "\t", IntText(stats.LeavesAdded, 4), "\t",
            IntText(stats.Losses, 4), "\t", IntText(stats.TotalLeaves, 4));
  }
  return true;
}
