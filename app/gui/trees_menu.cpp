/*
 * Turns a menu id into a call of one handler. A handler that needs choices runs a dialog first and
 * leaves without calling the command when it is not accepted; otherwise the options go with
 * session_ to a free function, whose TCommandResult ends in Finish. Finish updates the view, then
 * tells a refusal, then shows the histograms. It does not tell a failure, so RemoveDuplicates and
 * Reconcile show boxes of their own before calling it. Print has no TCommandResult and puts the
 * status line back itself.
 */
#include "app/gui/trees_menu.h"

#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "app/commands/consensus_commands.h"
#include "app/commands/distance_commands.h"
#include "app/commands/mapping_commands.h"
#include "app/commands/profile_commands.h"
#include "app/commands/search_commands.h"
#include "app/commands/session.h"
#include "app/commands/trees_commands.h"
#include "app/gui/command_ids.h"
#include "app/gui/distance_dialogs.h"
#include "app/gui/file_name_dialog.h"
#include "app/gui/histogram_window.h"
#include "app/gui/leaf_dialogs.h"
#include "app/gui/mapping_dialogs.h"
#include "app/gui/print_preview.h"
#include "app/gui/reconciled_window.h"
#include "app/gui/tree_window.h"
#include "app/gui/trees_dialogs.h"
#include "app/gui/user_dialogs.h"
#include "app/gui/wait_cursor.h"
#include "files/tree_file.h"
#include "output/error_info.h"
#include "profile/profile.h"

namespace {

// fromStdString reads the bytes as UTF-8, so the command layer's messages must be in that encoding
// to show correctly.
QString Text(const std::string& text) { return QString::fromStdString(text); }

// Only QDialog::Accepted counts as a yes. Run may also return the id of another button that ended
// the dialog, and the handlers then stop as they do for Cancel.
bool Accepted(TUserDialogs& user, QDialog& dialog) { return user.Run(dialog) == QDialog::Accepted; }

}  // namespace

// The window, the session and the user are held by reference and must outlive the menu.
TTreesMenu::TTreesMenu(TTreeWindow& window, TSession& session, TUserDialogs& user, TPrinterFactory printers)
    : window_(window), session_(session), user_(user), printers_(std::move(printers)) {}

// True means that the id was recognised, not that something was done: a cancelled dialog, a
// refusal and a failure return true as well.
bool TTreesMenu::Command(int id) {
  switch (id) {
    case cmOrder:
      Order();
      return true;
    case cmShow:
      Show();
      return true;
    case cmRemoveDuplicates:
      RemoveDuplicates();
      return true;
    case cmPrintTrees:
      Print();
      return true;
    // These ids share a handler, which gets the id to tell them apart; the distance measures below
    // work the same way.
    case cmRooted:
    case cmUnrooted:
    case cmRootedWithOutgroup:
      Rooting(id);
      return true;
    case cmOutgroup:
      Outgroup();
      return true;
    case cmPrune:
      Prune();
      return true;
    case cmStatistics:
      Statistics();
      return true;
    case cmSaveToFile:
      SaveToFile();
      return true;
    case cmSelect:
      Select();
      return true;
    case cmCompareTreeWith:
      CompareTreeWith();
      return true;
    case cmConsensus:
      Consensus();
      return true;
    case cmPartitions:
    case cmTriplets:
    case cmQuartets:
    case cmNni:
    case cmAgreement:
      Distances(id);
      return true;
    case cmReconcile:
      Reconcile();
      return true;
    case cmMapAll:
      MapOntoAllTrees();
      return true;
    case cmPruneEachLeaf:
      PruneEachLeaf();
      return true;
    case cmMapOptions:
      MapOptions();
      return true;
    case cmHeuristicSearch:
      HeuristicSearch();
      return true;
    case cmAboutTrees:
      AboutTrees();
      return true;
    default:
      return false;
  }
}

void TTreesMenu::Finish(TCommandResult& result) {
  // A command that changed nothing leaves the view as it is; the status line, which said " Ready"
  // when the progress dialog closed, gets the window's text back.
  if (result.Changes != 0) {
    window_.Refresh(result.Changes);
  } else {
    window_.PostStatus();
  }
  // A refusal without text stays silent. Failed gets no box here, so a handler that has told a
  // failure itself does not cause a second one.
  if (result.Outcome == TOutcome::Refused && !result.Message.empty()) {
    user_.Message(QStringLiteral("TREVISK"), Text(result.Message), TMessageButtons::Ok,
                  TMessageIcon::Exclamation);
  }
  for (const std::unique_ptr<THistogram>& histogram : result.Histograms) {
    ShowHistogram(&window_, user_, *histogram, printers_);
  }
}

void TTreesMenu::Order() {
  // The dialog lives until the handler returns, so its options can still be read after it has
  // closed. A current profile must exist, since the dialog is built from it.
  const std::unique_ptr<TOrderDialog> dialog =
      OrderDialog(&window_, user_, *window_.Document().CurrentProfile());
  if (!Accepted(user_, *dialog)) return;
  TCommandResult result = ChooseOrder(session_, dialog->Options());
  Finish(result);
}

void TTreesMenu::Show() {
  const std::unique_ptr<TShowTreesDialog> dialog =
      ShowTreesDialog(&window_, user_, *window_.Document().CurrentProfile());
  if (!Accepted(user_, *dialog)) return;
  TCommandResult result = ShowTrees(session_, dialog->Options());
  Finish(result);
}

void TTreesMenu::RemoveDuplicates() {
  TCommandResult result = RemoveDuplicateTrees(session_);
  // Running out of memory is the one failure that gets a box here, and it must be shown before
  // Finish, which tells refusals only.
  if (result.Outcome == TOutcome::Failed && result.Code == kErrNoMemory) {
    user_.Message(QStringLiteral("Error"), Text(result.Message), TMessageButtons::Ok, TMessageIcon::Stop);
  }
  Finish(result);
}

void TTreesMenu::Print() {
  TPrintPreviewDialog preview(&window_, user_, *window_.Document().CurrentProfile(), printers_);
  emit window_.working();
  user_.Run(preview);
  // PostStatus has to follow ready, so that the window's own text is what stays in the status
  // line.
  emit window_.ready();
  window_.PostStatus();
}

void TTreesMenu::Rooting(int id) {
  TRootingOptions options;
  // The last branch takes whatever is neither of the first two. From Command that can only be
  // cmRootedWithOutgroup, so a further rooting id would need a branch of its own.
  options.Rooting = id == cmRooted     ? TRootingChoice::Rooted
                    : id == cmUnrooted ? TRootingChoice::Unrooted
                                       : TRootingChoice::Outgroup;
  TCommandResult result = ChooseRooting(session_, options);
  Finish(result);
}

void TTreesMenu::Outgroup() {
  const std::unique_ptr<TOutgroupDialog> dialog =
      OutgroupDialog(&window_, user_, *window_.Document().CurrentProfile());
  if (!Accepted(user_, *dialog)) return;
  TCommandResult result = ChooseOutgroupLeaves(session_, dialog->Options());
  Finish(result);
}

void TTreesMenu::Prune() {
  const std::unique_ptr<TDeleteRestoreDialog> dialog =
      DeleteRestoreDialog(&window_, user_, *window_.Document().CurrentProfile());
  if (!Accepted(user_, *dialog)) return;
  TCommandResult result = PruneLeaves(session_, dialog->Options());
  Finish(result);
}

void TTreesMenu::Statistics() {
  TCommandResult result = ShowStatistics(session_);
  Finish(result);
}

void TTreesMenu::SaveToFile() {
  const std::unique_ptr<TFileNameDialog> dialog =
      TreesExportDialog(&window_, user_, window_.Document().CurrentProfile()->HasAll(pfFullyResolved));
  const std::optional<QString> name = dialog->Choose();
  if (!name) return;
  // The format is read after Choose has returned, so it is the one the user ended with and not the
  // initial one.
  TCommandResult result = ExportActiveTrees(session_, {name->toStdString(), ChosenExportFormat(*dialog)});
  Finish(result);
}

void TTreesMenu::Select() {
  const std::unique_ptr<TSelectTreesDialog> dialog =
      SelectTreesDialog(&window_, user_, *window_.Document().CurrentProfile());
  if (!Accepted(user_, *dialog)) return;
  TCommandResult result = SelectActiveTrees(session_, dialog->Options());
  Finish(result);
}

void TTreesMenu::CompareTreeWith() {
  const std::unique_ptr<TCompareTreeWithDialog> dialog =
      CompareTreeWithDialog(&window_, user_, *window_.Document().CurrentProfile());
  if (!Accepted(user_, *dialog)) return;
  // The leading :: names the command function. Without it the lookup would stop at this member,
  // which takes no arguments, and the call would not compile. HeuristicSearch and AboutTrees need
  // it for the same reason.
  TCommandResult result = ::CompareTreeWith(session_, dialog->Options());
  Finish(result);
}

void TTreesMenu::Consensus() {
  TConsensusDialog dialog(&window_, user_);
  if (!Accepted(user_, dialog)) return;
  TConsensusOptions options = dialog.Options();
  if (dialog.SaveTrees()) {
    // Cancel in the file dialog means no file, not no consensus.
    const std::optional<QString> name = SaveContreeDialog(&window_, user_)->Choose();
    if (name) options.FileName = name->toStdString();
  }
  TCommandResult result = ComputeConsensus(session_, options);
  Finish(result);
}

// The NNI and subset measures ask for details first; the other two run at once on default options
// with only the measure set. For cmTriplets the subset dialog is opened for Triplets, and from
// then on the measure comes from its Options(), no longer from the id.
void TTreesMenu::Distances(int id) {
  TDistancesOptions options;
  if (id == cmNni) {
    TNniDialog dialog(&window_, user_);
    if (!Accepted(user_, dialog)) return;
    options = dialog.Options();
  } else if (id == cmTriplets || id == cmQuartets) {
    TSubsetDialog dialog(&window_, user_,
                         id == cmTriplets ? TDistanceMeasure::Triplets : TDistanceMeasure::Quartets);
    if (!Accepted(user_, dialog)) return;
    options = dialog.Options();
  } else {
    options.Choice.Measure = id == cmAgreement ? TDistanceMeasure::Agreement : TDistanceMeasure::Partition;
  }
  TCommandResult result = TreeToTreeDistances(session_, options);
  Finish(result);
}

void TTreesMenu::Reconcile() {
  emit window_.working();
  TCommandResult result;
  {
    // The block ends the hourglass before the message box and the window below, which would
    // otherwise wait for the user under a busy cursor.
    const TWaitCursor wait;
    result = ReconcileWithTree(session_);
  }
  if (result.Outcome == TOutcome::Failed) {
    // The report holds the error's line already; the program also says it at once.
    user_.Beep();
    user_.Message(QStringLiteral("TREVISK"), Text(result.Message), TMessageButtons::Ok,
                  TMessageIcon::Exclamation);
  }
  Finish(result);
  // The window is built on *result.Reconciled, so result must outlive it; it does, because the
  // window belongs to the inner block. With a null pointer there is nothing to show.
  if (result.Reconciled != nullptr) {
    TReconciledWindow shown(&window_, user_, *result.Reconciled, window_.Document().Main()->Labels,
                            printers_);
    user_.Run(shown);
  }
  // Finish may have set the status text already, but ready comes later here, after the window has
  // closed, so the text is posted once more.
  emit window_.ready();
  window_.PostStatus();
}

void TTreesMenu::MapOntoAllTrees() {
  TMapAllOptions options;
  // When there is nothing to ask, the command runs on default options.
  if (AsksWhichBlocks(window_.Document())) {
    TMapOntoDialog dialog(&window_, user_);
    if (!Accepted(user_, dialog)) return;
    options = dialog.Options();
  }
  TCommandResult result = MapOntoAll(session_, options);
  Finish(result);
}

void TTreesMenu::PruneEachLeaf() {
  emit window_.working();
  TCommandResult result;
  {
    const TWaitCursor wait;
    result = PruneEachAssociateLeaf(session_);
  }
  // Here ready precedes Finish, so Finish has the last word on the status line and no further
  // PostStatus is needed.
  emit window_.ready();
  Finish(result);
}

void TTreesMenu::MapOptions() {
  const std::unique_ptr<TMapOptionsDialog> dialog = MapOptionsDialog(&window_, user_, window_.Document());
  if (!Accepted(user_, *dialog)) return;
  TCommandResult result = ChooseMapOptions(session_, dialog->Options());
  Finish(result);
}

void TTreesMenu::HeuristicSearch() {
  const TProfile* main = window_.Document().Main();
  // The question comes before the dialog, so that nobody chooses options for a search they refuse.
  const bool replaces = main != nullptr && main->ActiveCount() > 0;
  // Without a main profile, or with no active tree in it, the question is skipped. With 3 active
  // trees it is asked, and a No ends the command before any dialog opens.
  if (replaces && !session_.Ask(TQuestion::ReplaceTreesBlock)) return;
  const std::unique_ptr<THeuristicDialog> dialog = HeuristicDialog(&window_, user_, window_.Document());
  if (!Accepted(user_, *dialog)) return;
  TSearchOptions options = dialog->Options();
  // Passes on the answer given above. False means that there was nothing to ask about, not that
  // the user said no.
  options.ReplaceAgreed = replaces;
  TCommandResult result = ::HeuristicSearch(session_, options);
  Finish(result);
}

void TTreesMenu::AboutTrees() {
  const TProfile& profile = *window_.Document().CurrentProfile();
  const std::unique_ptr<TAddCommentsDialog> dialog = AddCommentsDialog(&window_, user_, profile);
  if (!Accepted(user_, *dialog)) return;
  // The dialog learns whether the profile has notes already. It may still yield no options after
  // being accepted, and that ends the command just as Cancel does.
  const std::optional<TNotesOptions> options = dialog->Options(!profile.Notes.empty());
  if (!options) return;
  TCommandResult result = ::AboutTrees(session_, *options);
  Finish(result);
}
