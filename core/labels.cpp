#include "core/labels.h"

#include <algorithm>
#include <new>

namespace {

bool IsContinuationByte(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

bool IsBareCharacter(char c) {
  return c == '.' || c == '_' || (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

}  // namespace

// A loaded hash table is usable only when every number in it is a stored name, no number appears
// twice and a search for each name arrives at its own slot (a duplicate name or a slot moved off
// its probe sequence would make lookups disagree with what was stored).
bool TLabelTable::HashIsConsistent(const std::array<std::string, kMaxLabels + 1>& names,
                                   const THashSlots& hash, const THashSlots& home, int count) {
  std::array<bool, kMaxLabels + 1> seen{};
  for (int slot = 1; slot <= kHashSize; ++slot) {
    const int k = hash[slot];
    if (k == 0) continue;
    if (k > count || seen[k]) return false;
    seen[k] = true;
  }
  for (int k = 1; k <= count; ++k) {
    if (seen[k] && Search(names, hash, home, names[k]) != k) return false;
  }
  return true;
}

void TLabelTable::Init() {
  LabelCount = 0;
  HasTranslation = 0;
  HasLabelsFlag = 0;
  Key.clear();
  for (std::string& s : labels_) std::string().swap(s);
  for (std::string& s : tokens_) std::string().swap(s);
  label_hash_.fill(0);
  token_hash_.fill(0);
  token_to_label_.fill(0);
  label_home_.fill(0);
  token_home_.fill(0);
}

std::string_view TLabelTable::KeyOf(std::string_view text) {
  if (text.size() <= kMaxLabelLength) return text;
  // A UTF-8 sequence has at most three continuation bytes; on malformed text (a longer run of
  // continuation bytes) the cut falls at 16 bytes.
  for (int back = 0; back < 4; ++back) {
    const std::size_t cut = kMaxLabelLength - back;
    if (!IsContinuationByte(text[cut])) return text.substr(0, cut);
  }
  return text.substr(0, kMaxLabelLength);
}

int TLabelTable::HashOf(std::string_view key) {
  unsigned sum = 0;
  unsigned position = 0;
  for (char c : key) sum += ++position * static_cast<unsigned char>(c);
  return static_cast<int>(sum % kHashSize) + 1;
}

int TLabelTable::Insert(std::array<std::string, kMaxLabels + 1>& names, THashSlots& hash, THashSlots& home,
                        std::string_view text, int n) {
  if (n < 1 || n > kMaxLabels) return -1;
  const std::string_view key = KeyOf(text);
  const int start = HashOf(key);
  int slot = start;
  do {
    const int k = hash[slot];
    if (k == 0) {
      try {
        std::string stored(key);
        names[n] = std::move(stored);
      } catch (const std::bad_alloc&) {
        return -2;
      }
      hash[slot] = static_cast<uint8_t>(n);
      // Every slot of n, not only the new one: a number given twice renames the slots it had.
      for (int s = 1; s <= kHashSize; ++s) {
        if (hash[s] == n) home[s] = static_cast<uint8_t>(start);
      }
      return 0;
    }
    if (home[slot] == start && names[k] == key) return k;
    slot = slot == kHashSize ? 1 : slot + 1;
  } while (slot != start);
  return -1;
}

int TLabelTable::Search(const std::array<std::string, kMaxLabels + 1>& names, const THashSlots& hash,
                        const THashSlots& home, std::string_view text) {
  const std::string_view key = KeyOf(text);
  const int start = HashOf(key);
  int slot = start;
  do {
    const int k = hash[slot];
    if (k == 0) return 0;
    if (home[slot] == start && names[k] == key) return k;
    slot = slot == kHashSize ? 1 : slot + 1;
  } while (slot != start);
  return 0;
}

void TLabelTable::FillHomes(const std::array<std::string, kMaxLabels + 1>& names, const THashSlots& hash,
                            int count, THashSlots& home) {
  for (int slot = 1; slot <= kHashSize; ++slot) {
    const int k = hash[slot];
    home[slot] = k != 0 && k <= count ? static_cast<uint8_t>(HashOf(names[k])) : 0;
  }
}

int TLabelTable::AddLabel(std::string_view text, int n) {
  const int r = Insert(labels_, label_hash_, label_home_, text, n);
  if (r == 0) ++LabelCount;
  return r;
}

int TLabelTable::AddToken(std::string_view text, int t) {
  return Insert(tokens_, token_hash_, token_home_, text, t);
}

int TLabelTable::FindLabel(std::string_view text) const {
  return Search(labels_, label_hash_, label_home_, text);
}

int TLabelTable::FindToken(std::string_view text) const {
  return Search(tokens_, token_hash_, token_home_, text);
}

int TLabelTable::MapToken(int t, std::string_view text) {
  if (t < 1 || t > kMaxLabels) return 0;
  const int r = FindLabel(text);
  if (r != 0) token_to_label_[t] = static_cast<uint8_t>(r);
  return r;
}

int TLabelTable::LabelOfToken(std::string_view text) const {
  const int t = FindToken(text);
  return t == 0 ? 0 : token_to_label_[t];
}

int TLabelTable::Lookup(std::string_view text) const {
  return HasTranslation != 0 ? LabelOfToken(text) : FindLabel(text);
}

void TLabelTable::DefaultLabels(int n) {
  n = std::clamp(n, 0, kMaxLabels);
  for (int i = 1; i <= n; ++i) {
    const char letter = static_cast<char>(96 + ((i - 1) % 26 + 1));
    AddLabel(std::string(static_cast<std::size_t>(1 + (i - 1) / 26), letter), i);
  }
}

std::string TLabelTable::LabelText(int n) const {
  if (n < 1 || n > kMaxLabels) return {};
  return labels_[n];
}

std::string TLabelTable::DisplayText(int n) const {
  std::string text = LabelText(n);
  std::replace(text.begin(), text.end(), '_', ' ');
  return text;
}

std::string TLabelTable::QuotedLabel(int n) const {
  if (n < 1 || n > kMaxLabels) return {};
  // Every leaf of every written tree comes through here: look at the stored text, don't copy it.
  const std::string& label = labels_[static_cast<std::size_t>(n)];
  // An empty label ('' in a file) must be written as one, or the list it stands in loses an item.
  if (label.empty()) return n <= LabelCount ? "''" : std::string();
  // A bare word begins with a letter: a leading digit would read as a number, a leading "." or
  // "_" as a token of its own.
  const bool letterFirst = (label[0] >= 'A' && label[0] <= 'Z') || (label[0] >= 'a' && label[0] <= 'z');
  const bool quote = !letterFirst || !std::all_of(label.begin(), label.end(), IsBareCharacter);
  if (!quote) return label;
  std::string out;
  out.reserve(label.size() + 4);
  out += '\'';
  for (char c : label) {
    out += c;
    if (c == '\'') out += '\'';
  }
  out += '\'';
  return out;
}

std::string TLabelTable::TokenText(int t) const {
  if (t < 1 || t > kMaxLabels) return {};
  return tokens_[t];
}

int TLabelTable::MaxLabelLength() const {
  int longest = 0;
  for (int n = 1; n <= LabelCount && n <= kMaxLabels; ++n) {
    const auto characters =
        std::count_if(labels_[n].begin(), labels_[n].end(), [](char c) { return !IsContinuationByte(c); });
    longest = std::max(longest, static_cast<int>(characters));
  }
  return longest;
}

void TLabelTable::Store(TByteWriter& out) const {
  out.I16(LabelCount);
  out.U8(HasTranslation);
  out.Bytes(std::span(label_hash_).subspan(1));
  out.Bytes(std::span(token_hash_).subspan(1));
  out.Bytes(std::span(token_to_label_).subspan(1));
  for (int n = 1; n <= LabelCount; ++n) out.String(labels_[n]);
  if (HasTranslation == 1) {
    for (int t = 1; t <= LabelCount; ++t) out.String(tokens_[t]);
  }
}

void TLabelTable::Load(TByteReader& in) {
  TLabelTable loaded;
  const int count = in.I16();
  const uint8_t translation = in.U8();
  bool ok = in.Ok() && count >= 0 && count <= kMaxLabels && translation <= 1;
  ok = ok && in.Bytes(std::span(loaded.label_hash_).subspan(1));
  ok = ok && in.Bytes(std::span(loaded.token_hash_).subspan(1));
  ok = ok && in.Bytes(std::span(loaded.token_to_label_).subspan(1));
  for (int n = 1; ok && n <= count; ++n) {
    loaded.labels_[n] = in.String();
    ok = in.Ok() && loaded.labels_[n].size() <= kMaxLabelLength;
  }
  for (int t = 1; ok && translation == 1 && t <= count; ++t) {
    loaded.tokens_[t] = in.String();
    ok = in.Ok() && loaded.tokens_[t].size() <= kMaxLabelLength;
  }
  // Without a translation table no token strings are stored, so its hash must be empty.
  const int tokenCount = translation == 1 ? count : 0;
  if (ok) {
    FillHomes(loaded.labels_, loaded.label_hash_, count, loaded.label_home_);
    FillHomes(loaded.tokens_, loaded.token_hash_, tokenCount, loaded.token_home_);
  }
  ok = ok && HashIsConsistent(loaded.labels_, loaded.label_hash_, loaded.label_home_, count) &&
       HashIsConsistent(loaded.tokens_, loaded.token_hash_, loaded.token_home_, tokenCount) &&
       std::all_of(loaded.token_to_label_.begin(), loaded.token_to_label_.end(),
                   [count](uint8_t label) { return label <= count; });
  if (!ok) {
    Init();
    in.Fail();
    return;
  }
  loaded.LabelCount = static_cast<int16_t>(count);
  loaded.HasTranslation = translation;
  // A stored table came from a profile whose labels had been read or made, so it counts as having
  // labels as soon as it has any.
  loaded.HasLabelsFlag = count > 0 ? 1 : 0;
  *this = std::move(loaded);
}
