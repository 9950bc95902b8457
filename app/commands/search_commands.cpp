/*
 * Starts the search for host trees that fit the associate trees of one DISTRIBUTION block or of
 * all of them. The document, the host leaves and the blocks are checked first, and the question
 * about replacing existing host trees comes last, so the user is asked only about a search that
 * can start. The options then become codes and callbacks for SearchHostTrees, which works on the
 * document itself.
 */
#include "app/commands/search_commands.h"

#include <string>

#include "app/commands/command_run.h"
#include "app/commands/session.h"
#include "mapping/host_search.h"
#include "output/display_buffer.h"
#include "output/error_info.h"
#include "profile/profile.h"

namespace {

int SwappingCode(TSwapping swapping) {
  switch (swapping) {
    case TSwapping::None:
      return swNone;
    case TSwapping::Nni:
      return swNni;
    case TSwapping::Spr:
      return swSpr;
  }
  return swNni;
}

int CriterionCode(TSearchCriterion criterion) {
  switch (criterion) {
    case TSearchCriterion::Duplications:
      return crDuplications;
    case TSearchCriterion::LeavesAdded:
      return crLeavesAdded;
    case TSearchCriterion::Losses:
      return crLosses;
  }
  return crLeavesAdded;
}

std::string BlockName(const TTreeFile& document, int index) {
  const TProfile* block = document.Profile(index);
  return block->Title.empty() ? "BLOCK " + std::to_string(index) : block->Title;
}

}  // namespace

TCommandResult HeuristicSearch(TSession& session, const TSearchOptions& options) {
  TTreeFile* document = session.ActiveDocument();
  if (document == nullptr) return NoDocumentRefusal();
  if (document->LastProfile < 1) {
    return Refusal(
        "the document has no DISTRIBUTION block: the search needs associate trees and their hosts");
  }
  TProfile* host = document->Main();
  if (host == nullptr || host->LeafCount < 2 || host->LeafCount > kMaxLeaves) {
    return Refusal("the search needs 2 to 100 host leaves in the TAXA or TREES block");
  }
  // True only with two or more blocks. With a single one, block stays 1 whichever block is
  // current, so the TREES block being current is no obstacle then.
  const bool allBlocks = options.AllBlocks && document->LastProfile > 1;
  int block = 1;
  if (!allBlocks && document->LastProfile > 1) {
    block = document->CurrentIndex;
    if (block < 1 || block > document->LastProfile) {
      return Refusal(
          "the current block is the TREES block: choose a DISTRIBUTION block or search for all blocks");
    }
  }
  // One loop serves both cases: with three blocks it runs from 1 to 3 for all, or from 2 to 2 when
  // only block 2 is searched.
  for (int i = allBlocks ? 1 : block; i <= (allBlocks ? document->LastProfile : block); ++i) {
    const TProfile* profile = document->Profile(i);
    if (profile->CurrentTree < 1 || profile->CurrentTree > profile->TreeCount()) {
      return Refusal("block " + BlockName(*document, i) + " has no associate tree");
    }
  }
  if (host->ActiveCount() > 0 && !options.ReplaceAgreed && !session.Ask(TQuestion::ReplaceTreesBlock)) {
    // Declining is not a failure: the empty result counts as success and the document is
    // unchanged.
    return {};
  }

  THostSearchOptions search;
  search.Swapping = SwappingCode(options.Swapping);
  search.Criterion = CriterionCode(options.Criterion);
  search.AllBlocks = allBlocks;
  search.Map = TMapOptions{document->AbsenceIsMissing, document->MapWidespread};
  search.ContinueWhenStoreFull = [&session] { return session.Ask(TQuestion::ContinueWhenStoreFull); };
  search.KeepTreesOfInterruptedSearch = [&session] { return session.Ask(TQuestion::KeepInterruptedSearch); };

  // The block list needs no change of its own: it shows "Trees" first as soon as the main profile
  // has active trees, and the current block is held by profile, so it stays selected.
  TCommandRun run(session);
  run.OpenProgress(TProgressTemplate::TreeSearch);
  run.StartTiming();
  run.Echo("COMMAND Trees Heuristic search");
  run.Compute([&] { SearchHostTrees(*document, block, search); });
  TCommandResult result = run.End(TEnding::Verdict);
  // An interrupted search may have kept the trees it found.
  result.Changes = chTreesChanged | chBlockListChanged;
  result.Document = session.ActiveNumber();
  // Reported here directly, whether the run succeeded or failed, so that the result keeps its
  // verdict along with the changes.
  session.Changed(result.Document, result.Changes);
  return result;
}
