#include "mapping/map_reports.h"

#include <algorithm>
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "core/labels.h"
#include "core/worker_pool.h"
#include "mapping/reconciled_tree.h"
#include "output/error_info.h"
#include "output/histogram.h"
#include "output/progress.h"
#include "output/text_sink.h"
#include "profile/profile.h"

namespace {

constexpr int kLabelColumn = 16;

// One block's part of the table: its associate tree, kept for every host tree and only read
// while the host trees are mapped.
struct TMappedBlock {
  const TProfile* Block = nullptr;
  std::unique_ptr<TTree> Associate = std::make_unique<TTree>();
};

// A few host trees a work item: one tree maps in microseconds.
constexpr int kHostsPerItem = 8;

// The host trees of an item, decoded on the thread that writes the report, and their sums.
struct THostItem {
  std::array<TTree, kHostsPerItem> Hosts;
  std::array<int, kHostsPerItem> Number{};      // host tree number
  std::array<int16_t, kHostsPerItem> Failed{};  // the code of a tree that could not be taken
  std::array<int, kHostsPerItem> Duplications{}, Added{}, Losses{};
  int Count = 0;  // host trees in the item
  int Done = 0;   // host trees mapped; the workers stop early once the user cancelled
};

// What one thread needs to map: a mapper per block, each set up for the host leaves it last saw.
struct TMapWork {
  std::vector<std::unique_ptr<TTreeMapper>> Mappers;
  std::vector<char> Prepared;
};

// Maps the item's host trees onto every block; writes only the item and the worker's mappers.
void MapItem(const std::vector<TMappedBlock>& mapped, const TMapOptions& options, TMapWork& work,
             THostItem& item) {
  if (work.Mappers.empty()) {
    for (std::size_t b = 0; b < mapped.size(); ++b) work.Mappers.push_back(std::make_unique<TTreeMapper>());
    work.Prepared.assign(mapped.size(), 0);
  }
  item.Done = 0;
  for (int k = 0; k < item.Count; ++k) {
    if (k > 0 && CancelRequested()) return;
    const auto at = static_cast<std::size_t>(k);
    if (item.Failed[at] == 0) {
      const TTree& host = item.Hosts[at];
      const TLeafSet hostLeaves = HostLeavesOf(host);
      int duplications = 0, added = 0, losses = 0;
      for (std::size_t b = 0; b < mapped.size(); ++b) {
        TTreeMapper& mapper = *work.Mappers[b];
        // The host trees of a profile share their leaves, so each block is set up once.
        if (work.Prepared[b] == 0 || !(mapper.HostLeaves() == hostLeaves)) {
          mapper.SetAssociate(*mapped[b].Associate, *mapped[b].Block, hostLeaves, options);
          work.Prepared[b] = 1;
        }
        TReconcileStats stats;
        mapper.Map(host, stats);
        duplications += stats.Duplications;
        added += stats.LeavesAdded;
        losses += stats.Losses;
      }
      item.Duplications[at] = duplications;
      item.Added[at] = added;
      item.Losses[at] = losses;
    }
    item.Done = k + 1;
  }
}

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
  std::vector<int> numbers;
  for (int i = 1; i <= hostProfile.TreeCount(); ++i) {
    if (hostProfile.Trees.IsActive(i)) numbers.push_back(i);
  }
  const int64_t items = (static_cast<int64_t>(numbers.size()) + kHostsPerItem - 1) / kHostsPerItem;
  const int threads = WorkerThreadCount();
  std::vector<std::unique_ptr<THostItem>> slots(static_cast<std::size_t>(2 * threads + 2));
  for (auto& slot : slots) slot = std::make_unique<THostItem>();
  std::vector<TMapWork> work(static_cast<std::size_t>(std::clamp<int64_t>(items, 1, threads)));
  auto slotOf = [&slots](int64_t item) -> THostItem& {
    return *slots[static_cast<std::size_t>(item) % slots.size()];
  };
  TOrderedWork pool(
      items, threads, static_cast<int>(slots.size()),
      [&](int worker, int64_t item) {
        MapItem(mapped, options, work[static_cast<std::size_t>(worker)], slotOf(item));
      },
      true);
  // The host trees are taken from their profile here, a window of items ahead of the writing:
  // taking one that fails writes the error record, which the workers never touch.
  int64_t ready = 0;
  auto makeReady = [&](int64_t limit) {
    for (; ready < std::min(limit, items); ++ready) {
      THostItem& slot = slotOf(ready);
      const int64_t first = ready * kHostsPerItem;
      slot.Count =
          static_cast<int>(std::min<int64_t>(kHostsPerItem, static_cast<int64_t>(numbers.size()) - first));
      for (int k = 0; k < slot.Count; ++k) {
        const auto at = static_cast<std::size_t>(k);
        slot.Number[at] = numbers[static_cast<std::size_t>(first + k)];
        slot.Failed[at] = MappingCopy(hostProfile, slot.Number[at], slot.Hosts[at]) ? 0 : ErrorInfo().Code;
      }
    }
    pool.Allow(ready);
  };
  makeReady(pool.Window());
  for (int64_t item = 0; item < items; ++item) {
    if (!pool.Wait(item)) {
      SetErrorCode(kErrNoMemory);
      return fail();
    }
    const THostItem& slot = slotOf(item);
    for (int k = 0; k < slot.Count; ++k) {
      const auto at = static_cast<std::size_t>(k);
      if (slot.Failed[at] != 0) {
        SetErrorCode(slot.Failed[at]);
        return fail();
      }
      // A worker stops short of a host tree only once the user cancelled.
      if (k >= slot.Done) {
        SetErrorCode(kErrUserInterrupt);
        return fail();
      }
      const auto sumDuplications = static_cast<int16_t>(slot.Duplications[at]);
      const auto sumAdded = static_cast<int16_t>(slot.Added[at]);
      const auto sumLosses = static_cast<int16_t>(slot.Losses[at]);
      const int i = slot.Number[at];
      WriteLn(sink, "\t", IntText(i, 5), "\t", IntText(sumDuplications, 4), "\t", IntText(sumAdded, 4), "\t",
              IntText(sumLosses, 4), slot.Hosts[at].HasAll(tfResolved) ? " *" : "");
      if (histograms.LeavesAdded != nullptr) {
        histograms.LeavesAdded->Add(sumAdded);
        histograms.Losses->Add(sumLosses);
      }
      ProgressMeterDone(i);
      if (CheckCancel()) return fail();
    }
    pool.Release(item);
    makeReady(item + 1 + pool.Window());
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
