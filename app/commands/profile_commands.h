// The Trees-menu commands that change or report on the active document's current profile without
// a window: Statistics, Remove duplicate trees, Select, Order, the three rootings, Outgroup, Prune or
// graft leaves and About trees.
//
// What the program shows in a message box without failing the command ("Unable to root trees with
// this outgroup.") goes to the session's front end; a command that changed the profile says so in
// its result (chProfileChanged).
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "app/commands/command_result.h"

class TSession;

struct TSelectOptions {
  bool All = false;
  std::string Ranges;  // without All: the range list as typed, such as "1-10 15 20-."
};

enum class TOrderChoice { Input, LadderizeLeft, LadderizeRight, LeftLightRooted };

enum class TRootingChoice { Rooted, Unrooted, Outgroup };

struct TOrderOptions {
  TOrderChoice Method = TOrderChoice::Input;
};

struct TRootingOptions {
  TRootingChoice Rooting = TRootingChoice::Rooted;
};

struct TOutgroupOptions {
  std::vector<std::string> Labels;  // none: no outgroup
};

struct TPruneOptions {
  std::vector<std::string> Labels;  // the leaves to be pruned; none regrafts every leaf
};

struct TNotesOptions {
  std::optional<std::string> Text;  // none: the notes are written into the report
};

// The profile's order mode of a choice (omInput...).
int OrderMode(TOrderChoice method);

[[nodiscard]] TCommandResult ShowStatistics(TSession& session);
[[nodiscard]] TCommandResult RemoveDuplicateTrees(TSession& session);
// A range list that the dialog's box would not accept is refused with "Invalid range".
[[nodiscard]] TCommandResult SelectActiveTrees(TSession& session, const TSelectOptions& options);
// "Left light Rooted" is refused where the dialog grays it.
[[nodiscard]] TCommandResult ChooseOrder(TSession& session, const TOrderOptions& options);
// Rooting with the outgroup is refused while the outgroup is not valid.
[[nodiscard]] TCommandResult ChooseRooting(TSession& session, const TRootingOptions& options);
// The labels must be active leaves, and at least two active leaves stay in the ingroup.
[[nodiscard]] TCommandResult ChooseOutgroupLeaves(TSession& session, const TOutgroupOptions& options);
// The labels must be leaves of the profile, and at least three leaves stay unpruned.
[[nodiscard]] TCommandResult PruneLeaves(TSession& session, const TPruneOptions& options);
// With a text of at most kMaxNotes characters the notes become it; without, they are written.
inline constexpr std::size_t kMaxNotes = 1024;
[[nodiscard]] TCommandResult AboutTrees(TSession& session, const TNotesOptions& options);
