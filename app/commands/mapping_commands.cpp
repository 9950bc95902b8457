/*
 * Runs the commands that map the current DISTRIBUTION block onto the host trees of the document's
 * main profile. The three mapping commands first collect block and hosts through MappingInputs and
 * return its refusal before any echo is written. They then compute inside a TCommandRun and attach
 * what was made to the ended result. ChooseMapOptions computes nothing: it changes two settings on
 * the document, which OptionsOf reads at the next mapping.
 */
#include "app/commands/mapping_commands.h"

#include <memory>
#include <utility>
#include <vector>

#include "app/commands/command_run.h"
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
  // The pointers are borrowed from the session's document and serve only while the command runs.
  TTreeFile* Document = nullptr;
  const TProfile* Block = nullptr;
  const TProfile* Hosts = nullptr;
};

// The inputs, or the refusal that says what is missing.
std::pair<TMappingInputs, TCommandResult> MappingInputs(const TSession& session) {
  TMappingInputs inputs;
  inputs.Document = session.ActiveDocument();
  if (inputs.Document == nullptr) return {inputs, NoDocumentRefusal()};
  inputs.Block = inputs.Document->CurrentProfile();
  if (inputs.Block == nullptr || !inputs.Block->HasAll(pfDistribution) || inputs.Block->TreeCount() == 0) {
    return {inputs,
            Refusal("the current block is not a DISTRIBUTION block (choose one with the block list)")};
  }
  inputs.Hosts = inputs.Document->Main();
  // The main profile may itself be the current block, and then there is no separate set of trees
  // to map onto.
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
  auto [inputs, refusal] = MappingInputs(session);
  // A structured binding is not moved implicitly on return, so without std::move the refusal would
  // be copied.
  if (!refusal.Ok()) return std::move(refusal);
  TCommandRun run(session);
  run.Echo("COMMAND: Trees Reconcile with tree");
  run.StartTiming();
  auto tree = std::make_unique<TReconciledTree>();
  // The value Reconcile returns goes to Compute together with the fallback error code, whereas the
  // other two mappings discard theirs.
  run.Compute(
      [&] { return Reconcile(Output(), *inputs.Block, *inputs.Hosts, *tree, OptionsOf(*inputs.Document)); },
      kErrUndocumented);
  TCommandResult result = run.End(TEnding::MessageThenTime);
  // The tree is handed over only after a successful run that gave it a root; otherwise it is freed
  // here and the result carries none.
  if (result.Ok() && tree->Root != nullptr) result.Reconciled = std::move(tree);
  return result;
}

TCommandResult MapOntoAll(TSession& session, const TMapAllOptions& options) {
  auto [inputs, refusal] = MappingInputs(session);
  if (!refusal.Ok()) return std::move(refusal);
  // Only a document with two or more blocks offers the choice.
  const bool allBlocks = options.AllBlocks && inputs.Document->LastProfile > 1;
  std::vector<const TProfile*> blocks;
  // Counting starts at 1, so profile 0 is not visited. With LastProfile 3, profiles 1, 2 and 3 are
  // looked at and those without pfDistribution are skipped. The list is filled even when allBlocks
  // is false, as the call below takes the list, the current block and the flag together.
  for (int k = 1; k <= inputs.Document->LastProfile; ++k) {
    const TProfile* block = inputs.Document->Profile(k);
    if (block != nullptr && block->HasAll(pfDistribution)) blocks.push_back(block);
  }
  TCommandRun run(session);
  run.Echo("COMMAND: Trees Map onto all trees");
  run.OpenProgress(TProgressTemplate::MapTrees);
  run.StartTiming();
  // Declared outside the lambda because the histograms are taken from it after the run has ended.
  TMapHistograms made;
  run.Compute([&] {
    (void)MapOntoAllTrees(Output(), *inputs.Hosts, blocks, *inputs.Block, allBlocks,
                          OptionsOf(*inputs.Document), made);
  });
  TCommandResult result = run.End(TEnding::Verdict);
  if (!result.Ok()) return result;
  // Each histogram is tested by itself, so one that was not made is left out. When both exist,
  // leaves added comes before losses in the result.
  if (made.LeavesAdded != nullptr) {
    made.LeavesAdded->SetTitles("Leaves added", "Trees", "Distribution of leaves added");
    result.Histograms.push_back(std::move(made.LeavesAdded));
  }
  if (made.Losses != nullptr) {
    made.Losses->SetTitles("Losses", "Trees", "Distribution of losses");
    result.Histograms.push_back(std::move(made.Losses));
  }
  return result;
}

TCommandResult PruneEachAssociateLeaf(TSession& session) {
  auto [inputs, refusal] = MappingInputs(session);
  if (!refusal.Ok()) return std::move(refusal);
  TCommandRun run(session);
  run.Echo("COMMAND: Trees Prune each leaf");
  run.StartTiming();
  run.Compute(
      [&] { (void)PruneEachLeaf(Output(), *inputs.Block, *inputs.Hosts, OptionsOf(*inputs.Document)); });
  return run.End(TEnding::MessageThenTime);
}

TCommandResult ChooseMapOptions(TSession& session, const TMapOptionsChoice& options) {
  TTreeFile* document = session.ActiveDocument();
  if (document == nullptr) return NoDocumentRefusal();
  // An option that is not given keeps the document's present setting. The settings belong to the
  // document, so a choice made under one block also holds for its others.
  if (options.AbsenceIsMissing.has_value()) document->AbsenceIsMissing = *options.AbsenceIsMissing;
  if (options.MapWidespread.has_value()) document->MapWidespread = *options.MapWidespread;
  // The change is reported even when neither option was given.
  return session.ChangedResult(chProfileChanged);
}
