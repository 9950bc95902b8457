// Which trees of a profile are active, as the Select command shows and reads it, and the choice of
// the order in which subtrees are drawn.
//
// A selection text is a list of items separated by blanks: a tree number n, a range a-b (blanks
// allowed after the "-"), a-. (from a to the last tree), or the word "all" in any letter case.
#pragma once

#include <string>
#include <string_view>

class TProfile;
class TTextSink;

inline constexpr std::string_view kInvalidRangeMessage = "Invalid range";
inline constexpr std::string_view kInvalidRangeCaption = "Data error";
inline constexpr std::string_view kSelectionTooLargeMessage =
    "The current selection is too large to be displayed.";
inline constexpr std::string_view kSelectionTooLargeCaption = "Warning";

// The check a range-list box makes before its dialog may close: every item well formed, every
// number within minimum..maximum, no range ending below its start, no other character anywhere.
// "all" ends the list (what follows it is not read). An empty or all-blank text is a valid empty
// list.
bool IsValidRangeList(std::string_view text, int minimum, int maximum);

// The active trees as a selection text: "1-." when every tree is active, otherwise each maximal
// run of active trees as " a", " a b" (b = a + 1) or " a-b". 0, or -1 with the text "1-." when the
// runs would not fit the dialog's buffer (the text never exceeds kMaxSelectionText characters).
inline constexpr std::size_t kMaxSelectionText = 2054;
int SelectionText(const TProfile& profile, std::string& out);

// Deactivates every tree, then activates the trees the text names, reading left to right until
// the text ends or something that is not an item stands where an item should begin. Meant for
// texts that passed IsValidRangeList; for any other text the trees read before the first fault
// stay active.
void ApplySelection(std::string_view text, TProfile& profile);

// The Select command after its dialog chose All: every tree active,
// "All <n> trees are now active.".
void SelectAllTrees(TProfile& profile, TTextSink& sink);
// The Select command after its dialog took a range list: false (nothing written, nothing changed)
// when the text is no valid list of trees 1..TreeCount; otherwise "Selection: <text>",
// ApplySelection and "<n> tree(s) are now active.".
bool SelectTrees(TProfile& profile, std::string_view text, TTextSink& sink);

// The Order dialog offers "Left light Rooted" only for fully resolved trees of fewer than 20
// active leaves.
bool LeftLightRootedOffered(const TProfile& profile);
// The Order command: stores the method and writes its echo, a line end, "COMMAND: Trees Order "
// with the method's name, a line end and an empty line. False, with nothing changed or written,
// for a mode that is not one of the four methods.
bool ChooseOrderMethod(TProfile& profile, int mode, TTextSink& sink);
