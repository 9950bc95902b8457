#include "app/commands/search_commands.h"

#include <string>

#include "app/commands/report_steps.h"
#include "app/commands/session.h"
#include "mapping/host_search.h"
#include "output/display_buffer.h"
#include "output/error_info.h"
#include "profile/profile.h"

namespace {

std::string BlockName(const TTreeFile& document, int index) {
  const TProfile* block = document.Profile(index);
  return block->Title.empty() ? "BLOCK " + std::to_string(index) : block->Title;
}

}  // namespace

TCommandResult HeuristicSearch(TSession& session, const TSearchOptions& options) {
  TTreeFile* document = session.ActiveDocument();
  if (document == nullptr) return Refusal("no document is open");
  if (document->LastProfile < 1) {
    return Refusal(
        "the document has no DISTRIBUTION block: the search needs associate trees and their hosts");
  }
  TProfile* host = document->Main();
  if (host == nullptr || host->LeafCount < 2 || host->LeafCount > kMaxLeaves) {
    return Refusal("the search needs 2 to 100 host leaves in the TAXA or TREES block");
  }
  if (options.Swapping < swNone || options.Swapping > swSpr)
    return Refusal("swapping must be none, NNI or SPR");
  if (options.Criterion < crDuplications || options.Criterion > crLosses) {
    return Refusal("the criterion must be duplications, leaves added or losses");
  }
  const bool allBlocks = options.AllBlocks && document->LastProfile > 1;
  int block = 1;
  if (!allBlocks && document->LastProfile > 1) {
    block = document->CurrentIndex;
    if (block < 1 || block > document->LastProfile) {
      return Refusal(
          "the current block is the TREES block: choose a DISTRIBUTION block or search for all blocks");
    }
  }
  for (int i = allBlocks ? 1 : block; i <= (allBlocks ? document->LastProfile : block); ++i) {
    const TProfile* profile = document->Profile(i);
    if (profile->CurrentTree < 1 || profile->CurrentTree > profile->TreeCount()) {
      return Refusal("block " + BlockName(*document, i) + " has no associate tree");
    }
  }

  THostSearchOptions search;
  search.Swapping = options.Swapping;
  search.Criterion = options.Criterion;
  search.AllBlocks = allBlocks;
  search.Map = TMapOptions{document->AbsenceIsMissing, document->MapWidespread};
  search.ContinueWhenStoreFull = options.ContinueWhenStoreFull;
  search.KeepTreesOfInterruptedSearch = options.KeepTreesOfInterruptedSearch;

  // The block list needs no change of its own: it shows "Trees" first as soon as the main profile
  // has active trees, and the current block is held by profile, so it stays selected.
  TProgressScope progress(session.Progress(), "TREE_SEARCH_DIALOG");
  DisplayBuffer().StartTiming();
  ResetErrorInfo();
  EchoCommand("COMMAND Trees Heuristic search");
  RunComputation([&] { SearchHostTrees(*document, block, search); });
  return FinishProgress(progress);
}
