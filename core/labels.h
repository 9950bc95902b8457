// The leaf labels of a profile: label numbers 1..100 in declaration order, with hashed lookup, an
// optional translation table (the tokens of a TRANSLATE command mapped to label numbers), default
// labels and the quoted form used in tree descriptions.
//
// Names are kept whole up to the tokenizer's longest token, 254 bytes (a longer text keeps its
// first 254, never cut inside a UTF-8 character); two names that agree in what is kept are the
// same name. Comparison is exact. Report columns of labels stay `kReportWidth` wide. The hash tables have 101 slots for at most
// 100 names, so insertion always finds a free slot; a 101st name is refused (-1).
//
// Label and token numbers are assumed to be handed out as 1, 2, ... (the stream form keeps names
// 1..LabelCount only).
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/byte_stream.h"

class TLabelTable {
 public:
  static constexpr int kMaxLabels = 100;
  static constexpr int kHashSize = 101;
  static constexpr int kMaxLabelLength = 254;
  // The width of the report columns that show labels padded or cut.
  static constexpr int kReportWidth = 16;

  int16_t LabelCount = 0;
  uint8_t HasTranslation = 0;
  uint8_t HasLabelsFlag = 0;
  std::string Key;

  void Init();
  // Stream form. The stream is not trusted: counts, hash entries and string lengths are checked,
  // and a table that fails a check is left empty and the reader marked failed. A loaded table
  // with labels reports HasLabels.
  void Load(TByteReader& in);
  void Store(TByteWriter& out) const;
  void Done() { Init(); }

  // 0 on success (LabelCount += 1), the number of an equal existing label, -1 when no hash slot
  // is free or n is outside 1..100, -2 when memory ran out.
  int AddLabel(std::string_view text, int n);
  // The same for the translation table (LabelCount unchanged).
  int AddToken(std::string_view text, int t);
  int FindLabel(std::string_view text) const;
  int FindToken(std::string_view text) const;
  // Token t (1..100) stands for the label `text`; the label's number, or 0 when there is no such
  // label (or t is out of range) and nothing was mapped.
  int MapToken(int t, std::string_view text);
  int LabelOfToken(std::string_view text) const;
  // What tree descriptions use: LabelOfToken with a translation table, else FindLabel.
  int Lookup(std::string_view text) const;

  void SetHasTranslation() { HasTranslation = 1; }
  void SetHasLabels() { HasLabelsFlag = 1; }
  bool HasLabels() const { return HasLabelsFlag != 0; }

  // Labels a..z, aa..zz, ... for 1..n (n is clamped to 0..100).
  void DefaultLabels(int n);
  // The texts are empty for numbers without a name.
  std::string LabelText(int n) const;
  // Underscores shown as blanks.
  std::string DisplayText(int n) const;
  // The form of tree descriptions: bare when it is made of . 0-9 A-Z _ a-z and does not start with
  // a digit, otherwise in quotes with every quote doubled.
  std::string QuotedLabel(int n) const;
  std::string TokenText(int t) const;
  // In characters, since it sizes text columns.
  int MaxLabelLength() const;

  // The key of a text: its first 254 bytes, never cutting a UTF-8 character.
  static std::string_view KeyOf(std::string_view text);
  // 1..101
  static int HashOf(std::string_view key);

 private:
  using THashSlots = std::array<uint8_t, kHashSize + 1>;
  int Insert(std::array<std::string, kMaxLabels + 1>& names, THashSlots& hash, THashSlots& home,
             std::string_view text, int n);
  static int Search(const std::array<std::string, kMaxLabels + 1>& names, const THashSlots& hash,
                    const THashSlots& home, std::string_view text);
  // The home slot of every stored name, taken from its hash table.
  static void FillHomes(const std::array<std::string, kMaxLabels + 1>& names, const THashSlots& hash,
                        int count, THashSlots& home);
  static bool HashIsConsistent(const std::array<std::string, kMaxLabels + 1>& names, const THashSlots& hash,
                               const THashSlots& home, int count);

  std::array<std::string, kMaxLabels + 1> labels_{};  // 1..100
  std::array<uint8_t, kHashSize + 1> label_hash_{};   // 1..101
  std::array<std::string, kMaxLabels + 1> tokens_{};
  std::array<uint8_t, kHashSize + 1> token_hash_{};
  std::array<uint8_t, kHashSize + 1> token_to_label_{};
  // By slot, HashOf the name whose number is there (0 for a free slot). The position-weighted
  // hash clusters names such as t1..t100 into probe runs of dozens of slots; a search compares
  // names only at slots of its own key's hash, which finds what comparing at every slot would.
  THashSlots label_home_{};
  THashSlots token_home_{};
};
