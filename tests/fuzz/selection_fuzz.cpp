// A selection text against a profile of 1..255 trees (the first byte): the range-list check, then
// ApplySelection on any text, checked or not. A text that passes the check must select exactly
// the trees a straightforward reading of the items names, and the active trees described by
// SelectionText must read back as the same trees.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "files/nexus_reader.h"
#include "files/tree_file.h"
#include "profile/profile.h"
#include "profile/selection.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

// One document per tree count, read once: the trees are all the same, only their number matters.
TProfile& ProfileOf(int trees) {
  static std::map<int, std::unique_ptr<TTreeFile>> documents;
  std::unique_ptr<TTreeFile>& document = documents[trees];
  if (document == nullptr) {
    std::string text = "#NEXUS\nBEGIN TREES;\n";
    for (int i = 0; i < trees; ++i) text += "TREE t = (a,(b,c));\n";
    text += "END;\n";
    document = std::make_unique<TTreeFile>();
    ReadNexusText(*document, text, "selection.nex");
    if (document->Main() == nullptr || document->Main()->TreeCount() != trees) std::abort();
  }
  return *document->Main();
}

std::vector<bool> ActiveTrees(const TProfile& profile) {
  std::vector<bool> active(static_cast<std::size_t>(profile.TreeCount()) + 1, false);
  for (int i = 1; i <= profile.TreeCount(); ++i)
    active[static_cast<std::size_t>(i)] = profile.Trees.IsActive(i);
  return active;
}

bool IsBlank(char c) { return c == ' '; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The trees a checked list names, read without the reader's early stops (a checked list has none).
std::vector<bool> Expected(std::string_view text, int trees) {
  std::vector<bool> active(static_cast<std::size_t>(trees) + 1, false);
  std::size_t i = 0;
  auto number = [&] {
    long n = 0;
    while (i < text.size() && IsDigit(text[i])) n = std::min(n * 10 + (text[i++] - '0'), 100000L);
    return n;
  };
  while (i < text.size()) {
    if (IsBlank(text[i])) {
      ++i;
      continue;
    }
    if (!IsDigit(text[i])) {  // "all", in any case: the checked list ends here
      active.assign(active.size(), true);
      active[0] = false;
      break;
    }
    const long a = number();
    long b = a;
    if (i < text.size() && text[i] == '-') {
      ++i;
      while (i < text.size() && IsBlank(text[i])) ++i;
      if (i < text.size() && text[i] == '.') {
        ++i;
        b = trees;
      } else {
        b = number();
      }
    }
    for (long t = a; t <= b; ++t) active[static_cast<std::size_t>(t)] = true;
  }
  return active;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const int trees = data[0] == 0 ? 1 : data[0];
  const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
  ResetGlobals();
  TProfile& profile = ProfileOf(trees);
  const bool valid = IsValidRangeList(text, 1, trees);
  ApplySelection(text, profile);
  if (valid && ActiveTrees(profile) != Expected(text, trees)) std::abort();

  std::string described;
  const int result = SelectionText(profile, described);
  if (described.size() > kMaxSelectionText) std::abort();
  if (result == 0) {
    const std::vector<bool> before = ActiveTrees(profile);
    if (!IsValidRangeList(described, 1, trees)) std::abort();
    ApplySelection(described, profile);
    if (ActiveTrees(profile) != before) std::abort();
  }
  return 0;
}
