#include "app/commands/profile_commands.h"

#include <algorithm>
#include <optional>
#include <string>
#include <utility>

#include "app/commands/report_steps.h"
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

TCommandResult NoDocument() { return Refusal("no document is open"); }

TCommandResult DoneWithMessage(std::string message) {
  TCommandResult result;
  result.Message = std::move(message);
  return result;
}

bool Contains(const std::vector<std::string>& labels, const std::string& label) {
  return std::find(labels.begin(), labels.end(), label) != labels.end();
}

// The labels are all among `offered` and none is given twice; otherwise the refusal.
std::optional<TCommandResult> CheckLabels(const std::vector<std::string>& labels,
                                          const std::vector<std::string>& offered, const char* what) {
  for (std::size_t k = 0; k < labels.size(); ++k) {
    if (!Contains(offered, labels[k])) return Refusal("\"" + labels[k] + "\" is not " + what);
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
    if (Contains(chosen, label) == keep) result.push_back(label);
  }
  return result;
}

// The re-examination after the active trees changed, under "CHECK_OUTGRP_DIALOG", which closes
// without a verdict. A failure leaves its code in ErrorInfo.
void CheckTreesUnderProgress(TSession& session, TProfile& profile, bool checkBinary) {
  const TLeafSet outgroup = profile.Selection.Outgroup;
  const bool checkOutgroup = outgroup.Count() > 2;
  if (!checkBinary && !checkOutgroup) return;
  TProgressScope progress(session.Progress(), "CHECK_OUTGRP_DIALOG");
  RunComputation([&] {
    if (!profile.CheckTrees(checkBinary, checkOutgroup, outgroup) && !HasError()) {
      SetErrorCode(kErrUndocumented);
    }
  });
}

// The end of a command whose last step can be cancelled without a progress verdict: the error line
// the long commands write, and the error record reset.
TCommandResult EndWithoutVerdict() {
  const TCommandResult result = ResultFromErrorInfo();
  if (result.UserTerminated()) {
    WriteLn(Output(), "***User terminated***");
  } else if (!result.Ok()) {
    WriteLn(Output(), result.Message);
  }
  ResetErrorInfo();
  return result;
}

// Notes edited in the dialog carry its soft line breaks (CR CR LF) where lines wrapped; the text
// goes out without them and with LF line ends.
std::string NotesText(const std::string& notes) {
  std::string text;
  for (std::size_t i = 0; i < notes.size(); ++i) {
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
  return omInput;
}

TCommandResult ShowStatistics(TSession& session) {
  const TProfile* profile = session.CurrentProfile();
  if (profile == nullptr) return NoDocument();
  TProgressScope progress(session.Progress(), "TREES_STATISTICS_INFO_DIALOG");
  DisplayBuffer().StartTiming();
  ResetErrorInfo();
  EchoCommand("COMMAND: Trees Statistics");
  // The histogram's text summary is part of the report; there is no window to show it in.
  RunComputation([&] { Statistics(*profile, Output()); });
  return FinishProgress(progress);
}

TCommandResult RemoveDuplicateTrees(TSession& session) {
  TProfile* profile = session.CurrentProfile();
  if (profile == nullptr) return NoDocument();
  ResetErrorInfo();
  int duplicates = 0;
  TCommandResult result;
  {
    TProgressScope progress(session.Progress(), "REMOVE_DUPLICATES_INFO_DIALOG");
    DisplayBuffer().StartTiming();
    EchoCommand("COMMAND: Trees Remove Duplicates");
    RunComputation([&] { duplicates = RemoveDuplicates(*profile, Output()); });
    result = FinishProgress(progress);
  }
  if (!result.Ok()) {
    if (result.Code == kErrNoMemory) result.Message = "Insufficient memory";
    return result;
  }
  if (duplicates > 0) {
    CheckTreesUnderProgress(session, *profile, false);
    return EndWithoutVerdict();
  }
  return result;
}

TCommandResult SelectActiveTrees(TSession& session, const TSelectOptions& options) {
  TProfile* profile = session.CurrentProfile();
  if (profile == nullptr) return NoDocument();
  if (!options.All && !IsValidRangeList(options.Ranges, 1, profile->TreeCount())) {
    return Refusal(std::string(kInvalidRangeMessage));
  }
  ResetErrorInfo();
  DisplayBuffer().StartTiming();
  EchoCommand("COMMAND: Trees Select");
  if (options.All) {
    SelectAllTrees(*profile, Output());
  } else {
    // The list passed the same check above, so it is taken.
    static_cast<void>(SelectTrees(*profile, options.Ranges, Output()));
  }
  CheckTreesUnderProgress(session, *profile, true);
  const TCommandResult result = ResultFromErrorInfo();
  if (!result.Ok()) return EndWithoutVerdict();
  DisplayBuffer().ReportTimeUsed();
  return result;
}

TCommandResult ChooseOrder(TSession& session, const TOrderOptions& options) {
  TProfile* profile = session.CurrentProfile();
  if (profile == nullptr) return NoDocument();
  if (options.Method == TOrderChoice::LeftLightRooted && !LeftLightRootedOffered(*profile)) {
    return Refusal(
        "Left light Rooted is offered only for fully resolved trees of fewer than 20 active leaves");
  }
  if (!ChooseOrderMethod(*profile, OrderMode(options.Method), Output())) {
    return Refusal("no such order method");
  }
  return {};
}

TCommandResult ChooseRooting(TSession& session, const TRootingOptions& options) {
  TProfile* profile = session.CurrentProfile();
  if (profile == nullptr) return NoDocument();
  switch (options.Rooting) {
    case TRootingChoice::Rooted:
      EchoCommand("COMMAND: Trees Rooted");
      profile->SetRooting(rsRooted);
      break;
    case TRootingChoice::Unrooted:
      EchoCommand("COMMAND: Trees Unrooted");
      profile->SetRooting(rsUnrooted);
      break;
    case TRootingChoice::Outgroup:
      if (!profile->OutgroupValid) return Refusal("there is no valid outgroup to root the trees with");
      EchoCommand("COMMAND: Trees Root with outgroup");
      profile->SetRooting(rsOutgroup);
      break;
  }
  return {};
}

TCommandResult ChooseOutgroupLeaves(TSession& session, const TOutgroupOptions& options) {
  TProfile* profile = session.CurrentProfile();
  if (profile == nullptr) return NoDocument();
  const std::vector<std::string> active = profile->LeafListsForPruning().First;
  if (std::optional<TCommandResult> refusal = CheckLabels(options.Labels, active, "an active leaf")) {
    return *refusal;
  }
  if (active.size() < options.Labels.size() + 2) return Refusal("at least 2 leaves must stay in the ingroup");
  ResetErrorInfo();
  EchoCommand("COMMAND: Trees Outgroup");
  std::string message;
  {
    // Only an outgroup of two or more leaves is checked against the trees.
    TProgressScope progress(options.Labels.size() >= 2 ? session.Progress() : nullptr, "CHECK_OUTGRP_DIALOG");
    RunComputation(
        [&] { profile->ChooseOutgroup(Output(), Filtered(active, options.Labels, true), message); });
  }
  const TCommandResult result = EndWithoutVerdict();
  if (!result.Ok()) return result;
  return DoneWithMessage(std::move(message));
}

TCommandResult PruneLeaves(TSession& session, const TPruneOptions& options) {
  TProfile* profile = session.CurrentProfile();
  if (profile == nullptr) return NoDocument();
  // Every leaf, pruned or not, in the order of the leaf numbers, as the dialog's lists hold them.
  std::vector<std::string> all;
  for (int i = 1; i <= profile->Selection.LeafTotal; ++i) all.push_back(profile->Labels.LabelText(i));
  if (std::optional<TCommandResult> refusal = CheckLabels(options.Labels, all, "a leaf of the profile")) {
    return *refusal;
  }
  if (all.size() < options.Labels.size() + 3) return Refusal("at least 3 leaves must stay unpruned");
  ResetErrorInfo();
  EchoCommand("COMMAND: Trees Prune or graft leaves");
  std::string message;
  {
    TProgressScope progress(session.Progress(), "CHECK_OUTGRP_DIALOG");
    RunComputation([&] {
      if (!profile->PruneOrGraft(Output(), Filtered(all, options.Labels, false), message) && !HasError()) {
        SetErrorCode(kErrUndocumented);
      }
    });
  }
  const TCommandResult result = EndWithoutVerdict();
  if (!result.Ok()) return result;
  return DoneWithMessage(std::move(message));
}

TCommandResult AboutTrees(TSession& session, const TNotesOptions& options) {
  TProfile* profile = session.CurrentProfile();
  if (profile == nullptr) return NoDocument();
  if (!options.Text) {
    if (profile->Notes.empty()) return DoneWithMessage("the profile has no notes");
    WriteLn(Output(), NotesText(profile->Notes));
    return {};
  }
  if (options.Text->size() > kMaxNotes) {
    return Refusal("notes have at most " + std::to_string(kMaxNotes) + " characters");
  }
  profile->Notes = *options.Text;
  return {};
}
