/*
 * Converts between the set of active trees and its text form. One small cursor class reads the
 * text both for the checker, which only judges it, and for the applier, which changes activation
 * as it goes. Each of the two spells out the item syntax for itself, so a change to it belongs in
 * both. SelectTrees runs the checker first, because the applier begins by deactivating every tree.
 */
#include "profile/selection.h"

#include <algorithm>
#include <cstdint>
#include <utility>

#include "core/leaf_selection.h"
#include "output/text_case.h"
#include "output/text_sink.h"
#include "profile/profile.h"

namespace {

// Longest run text: a blank, two five-digit tree numbers and the separator.
constexpr std::size_t kMaxRunText = 12;
// Tree numbers are 16-bit integers; a larger number is no valid integer.
constexpr int64_t kMaxInteger = 32767;
// Beyond every int bound; digits stop growing a number here, so no run of them can overflow.
constexpr int64_t kNumberCap = int64_t{1} << 40;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// Does not own its text, so the viewed characters must outlive it. Peek gives '\0' at the end,
// which is no blank, digit or letter, so the reading loops stop there without an end test of their
// own.
class TScanner {
 public:
  explicit TScanner(std::string_view text) : text_(text) {}

  bool AtEnd() const { return pos_ >= text_.size(); }
  char Peek() const { return AtEnd() ? '\0' : text_[pos_]; }
  void Skip() { ++pos_; }
  void SkipBlanks() {
    while (Peek() == ' ') ++pos_;
  }
  // At an item's end: the text ends or a blank follows.
  bool AtSeparator() const { return AtEnd() || Peek() == ' '; }

  // The digits at the cursor, at most kNumberCap.
  int64_t Number() {
    int64_t value = 0;
    while (IsDigit(Peek())) {
      // Capping at each digit keeps the product at or below 10 * 2^40 + 9, well inside 64 bits.
      // Without a digit at the cursor the result is 0, so callers test IsDigit first.
      value = std::min(value * 10 + (Peek() - '0'), kNumberCap);
      ++pos_;
    }
    return value;
  }
  // The letters at the cursor are the word "all" in some letter case.
  bool WordIsAll() {
    std::string word;
    while (IsLetter(Peek())) {
      word.push_back(AsciiLower(Peek()));
      ++pos_;
    }
    return word == "all";
  }

 private:
  std::string_view text_;
  std::size_t pos_ = 0;
};

void ActivateRange(TProfile& profile, int64_t first, int64_t last) {
  const int64_t end = std::min<int64_t>(last, profile.TreeCount());
  for (int64_t i = std::max(first, int64_t{1}); i <= end; ++i) profile.Trees.Activate(static_cast<int>(i));
}

}  // namespace

bool IsValidRangeList(std::string_view text, int minimum, int maximum) {
  TScanner scan(text);
  while (true) {
    scan.SkipBlanks();
    if (scan.AtEnd()) return true;
    if (IsLetter(scan.Peek())) return scan.WordIsAll();
    if (!IsDigit(scan.Peek())) return false;
    const int64_t first = scan.Number();
    if (first < minimum || first > maximum) return false;
    if (scan.Peek() == '-') {
      scan.Skip();
      scan.SkipBlanks();
      if (scan.Peek() == '.') {
        scan.Skip();
      } else if (IsDigit(scan.Peek())) {
        const int64_t last = scan.Number();
        if (last < first || last > maximum) return false;
      } else {
        return false;
      }
    }
    // Refuses "5x" and "1-.7". A blank before the "-" fails too: in "3 -5" the 3 is a complete
    // item and the next one begins with "-".
    if (!scan.AtSeparator()) return false;
  }
}

int SelectionText(const TProfile& profile, std::string& out) {
  // Preset for both early exits: every tree active, and runs too long for the buffer.
  out = "1-.";
  if (profile.ActiveCount() == profile.TreeCount()) return 0;
  std::string text;
  for (int a = profile.Trees.NextActiveAfter(0); a != 0;) {
    if (text.size() + kMaxRunText > kMaxSelectionText) return -1;
    int b = a;
    int next = profile.Trees.NextActiveAfter(b);
    // NextActiveAfter gives 0 after the last active tree, which never equals b + 1, so the run
    // ends there. Active trees 1, 2, 4, 5, 6 and 9 give " 1 2 4-6 9".
    while (next == b + 1) {
      b = next;
      next = profile.Trees.NextActiveAfter(b);
    }
    text.push_back(' ');
    AppendInt(text, a);
    if (b > a) {
      text.push_back(b == a + 1 ? ' ' : '-');
      AppendInt(text, b);
    }
    a = next;
  }
  out = std::move(text);
  return 0;
}

void ApplySelection(std::string_view text, TProfile& profile) {
  profile.Trees.DeactivateAll();
  TScanner scan(text);
  while (true) {
    scan.SkipBlanks();
    if (scan.AtEnd()) return;
    if (IsLetter(scan.Peek())) {
      if (scan.WordIsAll()) profile.Trees.ActivateAll();
      return;
    }
    if (!IsDigit(scan.Peek())) return;
    const int64_t first = scan.Number();
    // A single number above the tree count but within 16 bits is passed over and reading goes on,
    // whereas a range ending above the count stops it below.
    if (first < 1 || first > kMaxInteger) return;
    if (scan.Peek() == '-') {
      scan.Skip();
      scan.SkipBlanks();
      if (scan.Peek() == '.') {
        scan.Skip();
        ActivateRange(profile, first, profile.TreeCount());
        continue;
      }
      if (!IsDigit(scan.Peek())) return;
      const int64_t last = scan.Number();
      if (last > kMaxInteger || last < first || last > profile.TreeCount()) return;
      ActivateRange(profile, first, last);
      continue;
    }
    if (!scan.AtSeparator()) return;
    ActivateRange(profile, first, first);
  }
}

void SelectAllTrees(TProfile& profile, TTextSink& sink) {
  profile.Trees.ActivateAll();
  WriteLn(sink, "All ", IntText(profile.ActiveCount()), " trees are now active.");
}

// An empty list passes the check, so it leaves no tree active and reports 0.
bool SelectTrees(TProfile& profile, std::string_view text, TTextSink& sink) {
  if (!IsValidRangeList(text, 1, profile.TreeCount())) return false;
  WriteLn(sink, "Selection: ", text);
  ApplySelection(text, profile);
  WriteLn(sink, IntText(profile.ActiveCount()), " tree(s) are now active.");
  return true;
}

bool LeftLightRootedOffered(const TProfile& profile) {
  return profile.Selection.ActiveCount < 20 && profile.HasAll(pfFullyResolved);
}

bool ChooseOrderMethod(TProfile& profile, int mode, TTextSink& sink) {
  if (mode == omNone || !IsValidOrderMode(mode)) return false;
  profile.SetOrderMethod(mode);
  Write(sink, "\nCOMMAND: Trees Order ", OrderModeName(mode), "\n\n");
  return true;
}
