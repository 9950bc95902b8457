/*
 * Carries out the Trees-menu commands on the session's current profile. A command fetches the
 * profile, refuses options it cannot take, makes its change and ends with a result, in most cases
 * through a TCommandRun. A change that succeeded goes through ProfileChanged, which shows a
 * waiting message and reports the change; a failed one skips both. After trees are removed or
 * selected, CheckTreesUnderProgress examines the active trees again, because their properties
 * depend on which trees are active. CheckLabels and Filtered bring label lists from the options
 * into valid form and into the profile's own order.
 */
#include "app/commands/profile_commands.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "app/commands/command_run.h"
#include "app/commands/session.h"
#include "core/leaf_selection.h"
#include "output/display_buffer.h"
#include "output/error_info.h"
#include "output/histogram.h"
#include "output/text_sink.h"
#include "profile/profile.h"
#include "profile/selection.h"
#include "profile/statistics.h"

namespace {

bool Contains(const std::vector<std::string>& labels, const std::string& label) {
  return std::find(labels.begin(), labels.end(), label) != labels.end();
}

// The labels are all among `offered` and none is given twice; otherwise the refusal.
std::optional<TCommandResult> CheckLabels(const std::vector<std::string>& labels,
                                          const std::vector<std::string>& offered, const char* what) {
  for (std::size_t k = 0; k < labels.size(); ++k) {
    if (!Contains(offered, labels[k])) return Refusal("\"" + labels[k] + "\" is not " + what);
    // The search stops just before k, so a label does not find itself. For A, B, A the first two
    // pass, and at k = 2 the A at index 0 is found and the list refused.
    if (std::find(labels.begin(), labels.begin() + static_cast<std::ptrdiff_t>(k), labels[k]) !=
        labels.begin() + static_cast<std::ptrdiff_t>(k)) {
      return Refusal("\"" + labels[k] + "\" is given twice");
    }
  }
  return std::nullopt;
}

// The labels of `all` that are (keep true) or are not among `chosen`, in the order of `all`.
std::vector<std::string> Filtered(const std::vector<std::string>& all, const std::vector<std::string>& chosen,
                                  bool keep) {
  std::vector<std::string> result;
  for (const std::string& label : all) {
    // With all = A, B, C and chosen = C, A, keep true gives A, C and keep false gives B.
    if (Contains(chosen, label) == keep) result.push_back(label);
  }
  return result;
}

// The re-examination after the active trees changed, under "CHECK_OUTGRP_DIALOG", which closes
// without a verdict. A failure leaves its code in ErrorInfo.
void CheckTreesUnderProgress(TCommandRun& run, TProfile& profile, bool checkBinary) {
  // A copy, so the set given to CheckTrees keeps its value even if the profile's selection changes
  // during the check.
  const TLeafSet outgroup = profile.Selection.Outgroup;
  const bool checkOutgroup = outgroup.Count() > 2;
  // With neither check due, no progress display is opened and the run stays as it was. This
  // happens after duplicates are removed when the outgroup has two leaves or fewer.
  if (!checkBinary && !checkOutgroup) return;
  run.OpenProgress(TProgressTemplate::CheckOutgroup);
  run.Compute([&] { return profile.CheckTrees(checkBinary, checkOutgroup, outgroup); }, kErrUndocumented);
  run.CloseProgress();
}

// A Done result that tells the observer the profile changed, after the program's message box when
// there is one ("Unable to root trees with this outgroup.").
TCommandResult ProfileChanged(TSession& session, TCommandResult result, const std::string& message = {}) {
  // A failed result passes through as it is, without the message and without a change notice.
  if (!result.Ok()) return result;
  if (!message.empty()) session.ShowMessage(message);
  TCommandResult changed = session.ChangedResult(chProfileChanged);
  // ChangedResult builds a new result, so the histograms have to be moved over or they would be
  // lost.
  changed.Histograms = std::move(result.Histograms);
  return changed;
}

// Notes edited in the dialog carry its soft line breaks (CR CR LF) where lines wrapped; the text
// goes out without them and with LF line ends.
std::string NotesText(const std::string& notes) {
  std::string text;
  for (std::size_t i = 0; i < notes.size(); ++i) {
    // The three-character break must be tested first. Otherwise its first CR would be copied and
    // the CR LF after it taken for a real line end. The step of 2 and the loop's own step together
    // pass all three characters: A, CR CR LF, B, CR LF, C becomes AB, LF, C. Near the end of the
    // text compare looks only at the characters left, so no bounds test is needed.
    if (notes.compare(i, 3, "\r\r\n") == 0) {
      i += 2;
    } else if (notes.compare(i, 2, "\r\n") == 0) {
      text.push_back('\n');
      ++i;
    } else {
      text.push_back(notes[i]);
    }
  }
  return text;
}

}  // namespace

int OrderMode(TOrderChoice method) {
  switch (method) {
    case TOrderChoice::Input:
      return omInput;
    case TOrderChoice::LadderizeLeft:
      return omLadderizeLeft;
    case TOrderChoice::LadderizeRight:
      return omLadderizeRight;
    case TOrderChoice::LeftLightRooted:
      return omLeftLightRooted;
  }
  // Reached only by a value outside the enumeration, since the switch returns for each of its
  // members; such a value counts as input order.
  return omInput;
}

TCommandResult ShowStatistics(TSession& session) {
  const TProfile* profile = session.CurrentProfile();
  if (profile == nullptr) return NoDocumentRefusal();
  TCommandRun run(session);
  run.OpenProgress(TProgressTemplate::TreesStatisticsInfo);
  run.StartTiming();
  run.Echo("COMMAND: Trees Statistics");
  // Declared outside the computation so that it outlives it. It stays null when the computation
  // stops before assigning it, and so the test for null below is needed.
  std::unique_ptr<THistogram> histogram;
  run.Compute([&] { histogram = Statistics(*profile, Output()); });
  TCommandResult result = run.End(TEnding::Verdict);
  if (result.Ok() && histogram != nullptr) {
    histogram->SetTitles("Topology", "Trees", "Distribution of tree topologies");
    result.Histograms.push_back(std::move(histogram));
  }
  return result;
}

TCommandResult RemoveDuplicateTrees(TSession& session) {
  TProfile* profile = session.CurrentProfile();
  if (profile == nullptr) return NoDocumentRefusal();
  int duplicates = 0;
  // Declared outside the braces, which destroy the first run before the second one is made for the
  // same session.
  TCommandResult result;
  {
    TCommandRun run(session);
    run.OpenProgress(TProgressTemplate::RemoveDuplicatesInfo);
    run.StartTiming();
    run.Echo("COMMAND: Trees Remove Duplicates");
    run.Compute([&] { duplicates = RemoveDuplicates(*profile, Output()); });
    result = run.End(TEnding::Verdict);
  }
  if (!result.Ok()) {
    // Replaces the message of this one failure; the others keep the text that the run gave them.
    if (result.Code == kErrNoMemory) result.Message = "Insufficient memory";
    return result;
  }
  // Nothing was removed, so the active trees need no new check and no change is reported.
  if (duplicates == 0) return result;
  TCommandRun check(session);
  CheckTreesUnderProgress(check, *profile, false);
  return ProfileChanged(session, check.End(TEnding::WithoutTime));
}

TCommandResult SelectActiveTrees(TSession& session, const TSelectOptions& options) {
  TProfile* profile = session.CurrentProfile();
  if (profile == nullptr) return NoDocumentRefusal();
  // With All set the range list is not looked at, even if it is malformed. Otherwise it is checked
  // before the run starts, so a refused list leaves the selection and the report alone.
  if (!options.All && !IsValidRangeList(options.Ranges, 1, profile->TreeCount())) {
    return Refusal(std::string(kInvalidRangeMessage));
  }
  TCommandRun run(session);
  run.StartTiming();
  run.Echo("COMMAND: Trees Select");
  if (options.All) {
    SelectAllTrees(*profile, Output());
  } else {
    // The list passed the same check above, so it is taken.
    static_cast<void>(SelectTrees(*profile, options.Ranges, Output()));
  }
  // Must follow the selection, since it examines the trees that are active now.
  CheckTreesUnderProgress(run, *profile, true);
  // A failed re-examination has no time used.
  return ProfileChanged(session, run.End(run.Ok() ? TEnding::MessageThenTime : TEnding::WithoutTime));
}

TCommandResult ChooseOrder(TSession& session, const TOrderOptions& options) {
  TProfile* profile = session.CurrentProfile();
  if (profile == nullptr) return NoDocumentRefusal();
  if (options.Method == TOrderChoice::LeftLightRooted && !LeftLightRootedOffered(*profile)) {
    return Refusal(
        "Left light Rooted is offered only for fully resolved trees of fewer than 20 active leaves");
  }
  if (!ChooseOrderMethod(*profile, OrderMode(options.Method), Output())) {
    return Refusal("no such order method");
  }
  // No run is used here. An empty result counts as success, so ProfileChanged goes on to report
  // the change.
  return ProfileChanged(session, {});
}

TCommandResult ChooseRooting(TSession& session, const TRootingOptions& options) {
  TProfile* profile = session.CurrentProfile();
  if (profile == nullptr) return NoDocumentRefusal();
  TCommandRun run(session);
  int kind = rsRooted;
  switch (options.Rooting) {
    case TRootingChoice::Rooted:
      run.Echo("COMMAND: Trees Rooted");
      break;
    case TRootingChoice::Unrooted:
      run.Echo("COMMAND: Trees Unrooted");
      kind = rsUnrooted;
      break;
    case TRootingChoice::Outgroup:
      // Tested before the echo, so a refusal writes no COMMAND line and does not reach the
      // rooting.
      if (!profile->OutgroupValid) return Refusal("there is no valid outgroup to root the trees with");
      run.Echo("COMMAND: Trees Root with outgroup");
      kind = rsOutgroup;
      break;
  }
  run.Compute([&] { return profile->ChooseRooting(kind); }, kErrUndocumented);
  return ProfileChanged(session, run.End(TEnding::WithoutTime));
}

TCommandResult ChooseOutgroupLeaves(TSession& session, const TOutgroupOptions& options) {
  TProfile* profile = session.CurrentProfile();
  if (profile == nullptr) return NoDocumentRefusal();
  const std::vector<std::string> active = profile->LeafListsForPruning().First;
  if (std::optional<TCommandResult> refusal = CheckLabels(options.Labels, active, "an active leaf")) {
    return std::move(*refusal);
  }
  // The labels are known to be distinct and active here, so comparing sizes is enough. Of 6 active
  // leaves 4 may form the outgroup; 5 are refused because 6 is less than 7. A profile with a
  // single active leaf is refused even without labels.
  if (active.size() < options.Labels.size() + 2) return Refusal("at least 2 leaves must stay in the ingroup");
  TCommandRun run(session);
  run.Echo("COMMAND: Trees Outgroup");
  std::string message;
  // Only an outgroup of two or more leaves is checked against the trees.
  if (options.Labels.size() >= 2) run.OpenProgress(TProgressTemplate::CheckOutgroup);
  // Filtered puts the outgroup into the order of the active leaves, whatever order the caller
  // gave. The message filled in here is shown only if the run ends well.
  run.Compute([&] { profile->ChooseOutgroup(Output(), Filtered(active, options.Labels, true), message); });
  return ProfileChanged(session, run.End(TEnding::WithoutTime), message);
}

TCommandResult PruneLeaves(TSession& session, const TPruneOptions& options) {
  TProfile* profile = session.CurrentProfile();
  if (profile == nullptr) return NoDocumentRefusal();
  // Every leaf, pruned or not, in the order of the leaf numbers, as the dialog's lists hold them.
  std::vector<std::string> all;
  for (int i = 1; i <= profile->Selection.LeafTotal; ++i) all.push_back(profile->Labels.LabelText(i));
  if (std::optional<TCommandResult> refusal = CheckLabels(options.Labels, all, "a leaf of the profile")) {
    return std::move(*refusal);
  }
  // Of 10 leaves at most 7 can be pruned: with 8 labels, 10 is less than 11.
  if (all.size() < options.Labels.size() + 3) return Refusal("at least 3 leaves must stay unpruned");
  TCommandRun run(session);
  run.Echo("COMMAND: Trees Prune or graft leaves");
  std::string message;
  run.OpenProgress(TProgressTemplate::CheckOutgroup);
  // PruneOrGraft is given the leaves that remain, not those to prune, hence keep false. An empty
  // label list therefore passes every leaf.
  run.Compute([&] { return profile->PruneOrGraft(Output(), Filtered(all, options.Labels, false), message); },
              kErrUndocumented);
  return ProfileChanged(session, run.End(TEnding::WithoutTime), message);
}

TCommandResult AboutTrees(TSession& session, const TNotesOptions& options) {
  TProfile* profile = session.CurrentProfile();
  if (profile == nullptr) return NoDocumentRefusal();
  // Without a text the command only shows the notes and reports no change. A text that is present
  // but empty is a change: it clears them.
  if (!options.Text) {
    if (profile->Notes.empty()) {
      session.ShowMessage("the profile has no notes");
      return {};
    }
    WriteLn(Output(), NotesText(profile->Notes));
    return {};
  }
  // The size is in bytes, so a letter that takes two bytes in UTF-8 uses up two of the limit.
  if (options.Text->size() > kMaxNotes) {
    return Refusal("notes have at most " + std::to_string(kMaxNotes) + " characters");
  }
  // Stored as given, soft line breaks included; NotesText removes them only on the way out.
  profile->Notes = *options.Text;
  return ProfileChanged(session, {});
}
