#include "app/commands/mapping_commands.h"

#include <utility>
#include <vector>

#include "app/commands/report_steps.h"
#include "app/commands/session.h"
#include "files/tree_file.h"
#include "mapping/map_reports.h"
#include "mapping/map_trees.h"
#include "mapping/reconciled_tree.h"
#include "output/display_buffer.h"
#include "output/error_info.h"
#include "output/histogram.h"
#include "output/text_sink.h"
#include "profile/profile.h"

namespace {

// What the mapping commands map: the active document's current DISTRIBUTION block and the host
// trees of its main profile.
struct TMappingInputs {
  TTreeFile* Document = nullptr;
  const TProfile* Block = nullptr;
  const TProfile* Hosts = nullptr;
};

// The inputs, or the refusal that says what is missing.
std::pair<TMappingInputs, TCommandResult> MappingInputs(const TSession& session) {
  TMappingInputs inputs;
  inputs.Document = session.ActiveDocument();
  if (inputs.Document == nullptr) return {inputs, Refusal("no document is open")};
  inputs.Block = inputs.Document->CurrentProfile();
  if (inputs.Block == nullptr || !inputs.Block->HasAll(pfDistribution) || inputs.Block->TreeCount() == 0) {
    return {inputs,
            Refusal("the current block is not a DISTRIBUTION block (choose one with the block list)")};
  }
  inputs.Hosts = inputs.Document->Main();
  if (inputs.Hosts == nullptr || inputs.Hosts == inputs.Block || inputs.Hosts->TreeCount() == 0) {
    return {inputs, Refusal("the document has no host trees (a TREES block)")};
  }
  return {inputs, TCommandResult()};
}

TMapOptions OptionsOf(const TTreeFile& document) {
  return TMapOptions{document.AbsenceIsMissing, document.MapWidespread};
}

}  // namespace

TCommandResult ReconcileWithTree(TSession& session) {
  const auto [inputs, refusal] = MappingInputs(session);
  if (!refusal.Ok()) return refusal;
  EchoCommand("COMMAND: Trees Reconcile with tree");
  DisplayBuffer().StartTiming();
  ResetErrorInfo();
  TReconciledTree tree;
  bool reconciled = false;
  RunComputation([&] {
    reconciled = Reconcile(Output(), *inputs.Block, *inputs.Hosts, tree, OptionsOf(*inputs.Document));
  });
  const TCommandResult result = ResultFromErrorInfo();
  if (!reconciled || !result.Ok()) {
    WriteLn(Output(), result.Message);
    DisplayBuffer().ReportTimeUsed();
    ResetErrorInfo();
    return result;
  }
  DisplayBuffer().ReportTimeUsed();
  // The batch front end has no window for the reconciled tree: its drawing ends the report.
  if (tree.Root != nullptr) tree.WriteText(Output(), inputs.Hosts->Labels);
  return result;
}

TCommandResult MapOntoAll(TSession& session, const TMapAllOptions& options,
                          std::unique_ptr<THistogram>* leavesAdded, std::unique_ptr<THistogram>* losses) {
  if (leavesAdded != nullptr) leavesAdded->reset();
  if (losses != nullptr) losses->reset();
  const auto [inputs, refusal] = MappingInputs(session);
  if (!refusal.Ok()) return refusal;
  // Only a document with two or more blocks offers the choice.
  const bool allBlocks = options.AllBlocks && inputs.Document->LastProfile > 1;
  std::vector<const TProfile*> blocks;
  for (int k = 1; k <= inputs.Document->LastProfile; ++k) {
    const TProfile* block = inputs.Document->Profile(k);
    if (block != nullptr && block->HasAll(pfDistribution)) blocks.push_back(block);
  }
  EchoCommand("COMMAND: Trees Map onto all trees");
  TProgressScope progress(session.Progress(), "MAP_TREES_DIALOG");
  DisplayBuffer().StartTiming();
  ResetErrorInfo();
  TMapHistograms made;
  RunComputation([&] {
    (void)MapOntoAllTrees(Output(), *inputs.Hosts, blocks, *inputs.Block, allBlocks,
                          OptionsOf(*inputs.Document), made);
  });
  const TCommandResult result = FinishProgress(progress);
  if (!result.Ok()) return result;
  if (made.LeavesAdded != nullptr)
    made.LeavesAdded->SetTitles("Leaves added", "Trees", "Distribution of leaves added");
  if (made.Losses != nullptr) made.Losses->SetTitles("Losses", "Trees", "Distribution of losses");
  if (leavesAdded != nullptr) *leavesAdded = std::move(made.LeavesAdded);
  if (losses != nullptr) *losses = std::move(made.Losses);
  return result;
}

TCommandResult PruneEachAssociateLeaf(TSession& session) {
  const auto [inputs, refusal] = MappingInputs(session);
  if (!refusal.Ok()) return refusal;
  EchoCommand("COMMAND: Trees Prune each leaf");
  DisplayBuffer().StartTiming();
  ResetErrorInfo();
  RunComputation(
      [&] { (void)PruneEachLeaf(Output(), *inputs.Block, *inputs.Hosts, OptionsOf(*inputs.Document)); });
  const TCommandResult result = ResultFromErrorInfo();
  if (!result.Ok()) WriteLn(Output(), result.Message);
  DisplayBuffer().ReportTimeUsed();
  ResetErrorInfo();
  return result;
}

TCommandResult ChooseMapOptions(TSession& session, const TMapOptionsChoice& options) {
  TTreeFile* document = session.ActiveDocument();
  if (document == nullptr) return Refusal("no document is open");
  if (options.AbsenceIsMissing.has_value()) document->AbsenceIsMissing = *options.AbsenceIsMissing;
  if (options.MapWidespread.has_value()) document->MapWidespread = *options.MapWidespread;
  return TCommandResult();
}
