/*
 * Tests a table that gives texts the numbers 1 to 100 and finds them again through a hash of 101
 * slots, with a second numbering for tokens that can be mapped to labels. TableOf fills a table
 * with consecutive numbers and StreamOf turns one into bytes; the stream tests load such bytes
 * whole, cut short or altered. The add calls answer in one int: 0 for stored, the existing number
 * for a duplicate, -1 for a number out of range. SetHasTranslation decides whether Lookup searches
 * labels or tokens.
 */
#include "core/labels.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "output/text_sink.h"

namespace {

// Numbers the labels by position from 1, since 0 is the answer for not found. The check for 0
// makes a list with a repeated text or more than 100 entries fail here.
TLabelTable TableOf(const std::vector<std::string>& labels) {
  TLabelTable table;
  table.Init();
  for (std::size_t i = 0; i < labels.size(); ++i) {
    EXPECT_EQ(table.AddLabel(labels[i], static_cast<int>(i) + 1), 0) << labels[i];
  }
  return table;
}

std::vector<uint8_t> StreamOf(const TLabelTable& table) {
  TByteWriter out;
  table.Store(out);
  return out.Data();
}

// Independent of the table: every three-letter text whose key hashes to `slot`.
std::vector<std::string> TextsHashingTo(int slot, std::size_t wanted) {
  std::vector<std::string> texts;
  for (char a = 'a'; a <= 'z'; ++a) {
    for (char b = 'a'; b <= 'z'; ++b) {
      for (char c = 'a'; c <= 'z'; ++c) {
        // For "aaa" the sum is 97 + 194 + 291 = 582, and 582 % 101 + 1 gives slot 78.
        const int sum = 1 * a + 2 * b + 3 * c;
        // The loops run on without adding once `wanted` is reached. A slot might offer fewer
        // texts, so callers check the size.
        if (sum % 101 + 1 == slot && texts.size() < wanted) texts.push_back({a, b, c});
      }
    }
  }
  return texts;
}

// "ab" sums to 97 + 196 = 293, 293 % 101 is 91, so slot 92; the empty key sums to 0 and takes slot
// 1. A signed \xFF would count as -1, so sixteen of them would sum to -136 instead of 34680, which
// gives slot 38.
TEST(LabelTable, HashIsPositionWeightedByteSumModulo101PlusOne) {
  const struct {
    std::string key;
    int hash;
  } cases[] = {
      {"", 1},
      {"a", 97 % 101 + 1},
      {"ab", (97 + 2 * 98) % 101 + 1},
      {"\xC3\xA9", (0xC3 + 2 * 0xA9) % 101 + 1},  // é: bytes count unsigned
      {std::string(16, '\xFF'), (255 * 136) % 101 + 1},
  };
  for (const auto& c : cases) EXPECT_EQ(TLabelTable::HashOf(c.key), c.hash) << c.key;
}

// A cut at byte 254 backs up to the start of a UTF-8 character it would split, so a key can end up
// to three bytes short of the limit: 251 letters and a four-byte character make 255 bytes, and
// only the letters stay.
TEST(LabelTable, KeyKeeps254BytesWithoutSplittingACharacter) {
  const std::string a251(251, 'a'), a252(252, 'a'), a253(253, 'a'), a254(254, 'a');
  const struct {
    std::string text;
    std::string key;
  } cases[] = {
      {"Homo_sapiens", "Homo_sapiens"},
      {"abcdefghijklmnopqrst", "abcdefghijklmnopqrst"},
      {a254 + "x", a254},
      {a254 + "\xC3\xA9", a254},               // the cut falls before é
      {a253 + "\xC3\xA9", a253},               // é would be split at byte 254
      {a252 + "\xC3\xA9", a252 + "\xC3\xA9"},  // é ends at byte 254
      {a252 + "\xE2\x82\xAC", a252},           // € would be split
      {a251 + "\xF0\x9F\x98\x80", a251},       // a four-byte character would be split
  };
  for (const auto& c : cases) EXPECT_EQ(TLabelTable::KeyOf(c.text), c.key) << c.text;
}

// Two names that share their first 16 characters are two labels, each kept whole.
TEST(LabelTable, LongLabelsAreKeptWhole) {
  // 17 is the shortest length at which the names differ only beyond byte 16, and 254 is the
  // longest a key can hold. A comparison that stopped early would take the second name for a
  // duplicate.
  for (const std::size_t length : {17u, 40u, 254u}) {
    const std::string first = std::string(length - 1, 'x') + "1";
    const std::string second = std::string(length - 1, 'x') + "2";
    TLabelTable table = TableOf({"Drosophila", first, second});
    EXPECT_EQ(table.LabelCount, 3) << length;
    EXPECT_EQ(table.LabelText(2), first);
    EXPECT_EQ(table.LabelText(3), second);
    EXPECT_EQ(table.FindLabel(first), 2);
    EXPECT_EQ(table.FindLabel(second), 3);
    EXPECT_EQ(table.FindLabel(first.substr(0, 16)), 0);
    EXPECT_EQ(table.MaxLabelLength(), static_cast<int>(length));
    TByteWriter out;
    table.Store(out);
    TByteReader in(out.Data());
    TLabelTable loaded;
    // Load is called without an Init before it, so it may not depend on one.
    loaded.Load(in);
    ASSERT_TRUE(in.Ok()) << length;
    EXPECT_EQ(loaded.LabelText(3), second);
    EXPECT_EQ(loaded.FindLabel(first), 2);
  }
}

// The number passed with a duplicate is ignored: "Pan" with 3 answers 2 and leaves 3 unused, so
// "pan" can still take it.
TEST(LabelTable, DuplicateReturnsTheExistingNumberAndStoresNothing) {
  TLabelTable table = TableOf({"Homo", "Pan"});
  EXPECT_EQ(table.AddLabel("Pan", 3), 2);
  EXPECT_EQ(table.LabelCount, 2);
  EXPECT_EQ(table.LabelText(3), "");
  EXPECT_EQ(table.AddLabel("pan", 3), 0) << "comparison is case sensitive";
}

// A refused call must leave the count and both hashes untouched, or a search could return a number
// that has no text.
TEST(LabelTable, NumbersOutsideOneToHundredAreRefused) {
  TLabelTable table = TableOf({"a"});
  for (int n : {0, -1, 101, 1000}) {
    EXPECT_EQ(table.AddLabel("b", n), -1) << n;
    EXPECT_EQ(table.AddToken("b", n), -1) << n;
  }
  EXPECT_EQ(table.LabelCount, 1);
  EXPECT_EQ(table.FindLabel("b"), 0);
  EXPECT_EQ(table.FindToken("b"), 0);
}

// All 100 texts start at slot 50, so 99 of them must settle elsewhere, and a search has to step
// past other texts to reach its own.
TEST(LabelTable, CollidingKeysAreAllFound) {
  const std::vector<std::string> texts = TextsHashingTo(50, 100);
  ASSERT_EQ(texts.size(), 100u);
  TLabelTable table = TableOf(texts);
  for (std::size_t i = 0; i < texts.size(); ++i)
    EXPECT_EQ(table.FindLabel(texts[i]), static_cast<int>(i) + 1);
  EXPECT_EQ(table.FindLabel("zzzz"), 0) << "a full cycle of probes ends the search";
  EXPECT_EQ(table.AddLabel("zzzz", 101), -1) << "a 101st label";
  EXPECT_EQ(table.LabelCount, 100);
}

// A number given a second text keeps both slots; only the second text finds it, at either slot.
TEST(LabelTable, NumberGivenTwiceIsFoundByItsLastTextOnly) {
  const std::vector<std::string> texts = TextsHashingTo(50, 2);
  ASSERT_EQ(texts.size(), 2u);
  TLabelTable table;
  table.Init();
  // After these two calls number 1 has only texts[1] as its text, so the search for texts[0]
  // compares unequal and misses.
  ASSERT_EQ(table.AddLabel(texts[0], 1), 0);
  ASSERT_EQ(table.AddLabel(texts[1], 1), 0);
  EXPECT_EQ(table.FindLabel(texts[0]), 0);
  EXPECT_EQ(table.FindLabel(texts[1]), 1);
  // texts[0] counts as new again and may take 2, while texts[1] is still a duplicate of 1 and
  // leaves 3 unused.
  ASSERT_EQ(table.AddLabel(texts[0], 2), 0);
  EXPECT_EQ(table.FindLabel(texts[0]), 2);
  EXPECT_EQ(table.AddLabel(texts[1], 3), 1) << "still known as 1";
}

// t1..t100 fill long runs of neighbouring slots; every name is found before and after a reload.
TEST(LabelTable, NamesInLongProbeRunsAreFoundAfterAReload) {
  // Keys that differ in one digit hash close together: "t1" sums to 116 + 98 = 214, slot 13, and
  // "t2" gets slot 15.
  std::vector<std::string> names;
  for (int i = 1; i <= 100; ++i) names.push_back(JoinText("t", std::to_string(i)));
  const TLabelTable table = TableOf(names);
  const std::vector<uint8_t> bytes = StreamOf(table);
  TLabelTable loaded;
  loaded.Init();
  TByteReader in(bytes);
  loaded.Load(in);
  // Load refuses an entry off its probe sequence, so success also shows that the stored slots
  // agree with the probing.
  ASSERT_TRUE(in.Ok());
  for (int n = 1; n <= 100; ++n) {
    EXPECT_EQ(table.FindLabel(names[n - 1]), n);
    EXPECT_EQ(loaded.FindLabel(names[n - 1]), n);
  }
  EXPECT_EQ(loaded.FindLabel("t0"), 0);
  EXPECT_EQ(loaded.FindLabel("t101"), 0);
}

// In these cases a label goes unquoted only if it starts with a letter and continues with ASCII
// letters, digits, underscores or dots. Inside quotes a single quote is doubled, so the label '
// becomes four: opening, two for the one, closing.
TEST(LabelTable, QuotedFormOfTreeDescriptions) {
  const struct {
    std::string label;
    std::string quoted;
  } cases[] = {
      {"Homo sapiens", "'Homo sapiens'"},
      {"Homo_sapiens", "Homo_sapiens"},
      {"O'Brien", "'O''Brien'"},
      {"3a", "'3a'"},
      {"a3", "a3"},
      {"a-b", "'a-b'"},
      {"A.b_9", "A.b_9"},
      {"..M.", "'..M.'"},
      {"_x", "'_x'"},
      {"'", "''''"},
      {"", "''"},
      {"Bos_ta\xC3\xBArus", "'Bos_ta\xC3\xBArus'"},
  };
  for (const auto& c : cases) {
    TLabelTable table = TableOf({"first", c.label});
    EXPECT_EQ(table.QuotedLabel(2), c.quoted) << c.label;
  }
}

// Leading and trailing underscores become blanks too, and an unused number gives an empty text.
TEST(LabelTable, DisplayTextShowsUnderscoresAsBlanks) {
  TLabelTable table = TableOf({"Homo_sapiens", "__x_"});
  EXPECT_EQ(table.DisplayText(1), "Homo sapiens");
  EXPECT_EQ(table.DisplayText(2), "  x ");
  EXPECT_EQ(table.DisplayText(3), "");
}

// Label n is the letter at (n - 1) % 26, written (n - 1) / 26 + 1 times. For 100 that is 99 % 26 =
// 21, the letter v, and 3 + 1 = 4 copies.
TEST(LabelTable, DefaultLabelsRepeatTheAlphabet) {
  TLabelTable table;
  table.Init();
  table.DefaultLabels(28);
  EXPECT_EQ(table.LabelCount, 28);
  EXPECT_EQ(table.LabelText(1), "a");
  EXPECT_EQ(table.LabelText(26), "z");
  EXPECT_EQ(table.LabelText(27), "aa");
  EXPECT_EQ(table.LabelText(28), "bb");

  table.Init();
  table.DefaultLabels(100);
  const struct {
    int n;
    std::string label;
  } cases[] = {{52, "zz"}, {53, "aaa"}, {78, "zzz"}, {79, "aaaa"}, {100, "vvvv"}};
  for (const auto& c : cases) {
    EXPECT_EQ(table.LabelText(c.n), c.label) << c.n;
    EXPECT_EQ(table.FindLabel(c.label), c.n) << c.n;
  }
  EXPECT_EQ(table.LabelCount, 100);
}

// Tokens have numbers of their own, and MapToken ties one to the number of a label: token "1"
// leads to "Pan", label 2. An unknown label or a number out of range answers 0 and adds nothing,
// so the count stays 3.
TEST(LabelTable, TranslationMapsTokensToLabels) {
  TLabelTable table = TableOf({"Homo", "Pan", "Gorilla"});
  ASSERT_EQ(table.AddToken("1", 1), 0);
  ASSERT_EQ(table.AddToken("2", 2), 0);
  ASSERT_EQ(table.AddToken("3", 3), 0);
  EXPECT_EQ(table.AddToken("2", 4), 2);
  EXPECT_EQ(table.MapToken(1, "Pan"), 2);
  EXPECT_EQ(table.MapToken(2, "Homo"), 1);
  EXPECT_EQ(table.MapToken(3, "Pongo"), 0);
  EXPECT_EQ(table.MapToken(101, "Homo"), 0);
  EXPECT_EQ(table.LabelCount, 3);

  EXPECT_EQ(table.LabelOfToken("1"), 2);
  EXPECT_EQ(table.LabelOfToken("2"), 1);
  EXPECT_EQ(table.LabelOfToken("3"), 0) << "token without a label";
  EXPECT_EQ(table.LabelOfToken("9"), 0);
  EXPECT_EQ(table.TokenText(3), "3");

  // Lookup searches the labels until SetHasTranslation is called, even with tokens already mapped.
  // Afterwards "1" yields its label's number 2, not its token number 1.
  EXPECT_EQ(table.Lookup("Homo"), 1) << "no translation table yet";
  EXPECT_EQ(table.Lookup("1"), 0);
  table.SetHasTranslation();
  EXPECT_EQ(table.Lookup("Homo"), 0) << "a label that is not a token";
  EXPECT_EQ(table.Lookup("1"), 2);
}

// The longest label has five characters in ten UTF-8 bytes, so counting bytes would give 10.
TEST(LabelTable, MaxLabelLengthCountsCharacters) {
  TLabelTable table = TableOf({"abc", "\xC3\xA9\xC3\xA9", "\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9"});
  EXPECT_EQ(table.MaxLabelLength(), 5);
  table.Init();
  EXPECT_EQ(table.MaxLabelLength(), 0);
}

TEST(LabelTable, InitForgetsEverything) {
  TLabelTable table = TableOf({"Homo", "Pan"});
  ASSERT_EQ(table.AddToken("1", 1), 0);
  table.SetHasTranslation();
  table.SetHasLabels();
  table.Init();
  EXPECT_EQ(table.LabelCount, 0);
  EXPECT_FALSE(table.HasLabels());
  EXPECT_EQ(table.HasTranslation, 0);
  EXPECT_EQ(table.FindLabel("Homo"), 0);
  EXPECT_EQ(table.FindToken("1"), 0);
  EXPECT_EQ(table.LabelText(1), "");
}

TEST(LabelTable, StreamFormIsCountFlagThreeTablesAndStrings) {
  const TLabelTable table = TableOf({"a", "b"});
  const std::vector<uint8_t> bytes = StreamOf(table);
  // Two labels make 2 + 1 + 303 + 4 = 310 bytes: the count with its low byte first, the flag, the
  // label hash, token hash and token map, then a length byte and the text per label.
  ASSERT_EQ(bytes.size(), 2u + 1 + 3 * 101 + 2 * 2);
  EXPECT_EQ(bytes[0], 2);
  EXPECT_EQ(bytes[1], 0);
  EXPECT_EQ(bytes[2], 0) << "no translation";
  // LabelHash slot h is byte 3 + (h − 1); "a" hashes to 98, "b" to 99.
  for (int slot = 1; slot <= 101; ++slot) {
    const int expected = slot == 98 ? 1 : slot == 99 ? 2 : 0;
    EXPECT_EQ(bytes[2 + slot], expected) << slot;
  }
  for (std::size_t i = 3 + 101; i < 3 + 3 * 101; ++i) EXPECT_EQ(bytes[i], 0) << i;
  EXPECT_EQ(std::vector<uint8_t>(bytes.end() - 4, bytes.end()), (std::vector<uint8_t>{1, 'a', 1, 'b'}));
}

TEST(LabelTable, LoadRestoresWhatStoreWrote) {
  TLabelTable table = TableOf({"Homo_sapiens", "Pan", "\xC3\xA9l\xC3\xA9phant", "abcdefghijklmnop"});
  ASSERT_EQ(table.AddToken("t1", 1), 0);
  ASSERT_EQ(table.AddToken("t2", 2), 0);
  // The tokens map to labels 2 and 4, not to their own numbers, so mixing up the two numberings
  // would show.
  ASSERT_EQ(table.MapToken(1, "Pan"), 2);
  ASSERT_EQ(table.MapToken(2, "abcdefghijklmnop"), 4);
  table.SetHasTranslation();
  const std::vector<uint8_t> bytes = StreamOf(table);

  TLabelTable loaded;
  loaded.Init();
  TByteReader in(bytes);
  loaded.Load(in);
  ASSERT_TRUE(in.Ok());
  // Load must consume exactly its own bytes, or data following it in a stream would be read from
  // the wrong place.
  EXPECT_EQ(in.Remaining(), 0u);
  EXPECT_EQ(loaded.LabelCount, 4);
  EXPECT_EQ(loaded.HasTranslation, 1);
  EXPECT_TRUE(loaded.HasLabels());
  for (int n = 1; n <= 4; ++n) {
    EXPECT_EQ(loaded.LabelText(n), table.LabelText(n));
    EXPECT_EQ(loaded.FindLabel(table.LabelText(n)), n);
  }
  EXPECT_EQ(loaded.Lookup("t1"), 2);
  EXPECT_EQ(loaded.Lookup("t2"), 4);
  EXPECT_EQ(loaded.TokenText(2), "t2");
  // Storing the loaded table again gives identical bytes, so the hash slots survive as well as the
  // answers.
  EXPECT_EQ(StreamOf(loaded), bytes);
}

// A stored empty table is valid input, unlike a damaged one, and must still replace the old
// contents.
TEST(LabelTable, EmptyTableLoadsWithoutLabels) {
  TLabelTable table;
  table.Init();
  const std::vector<uint8_t> bytes = StreamOf(table);
  TLabelTable loaded = TableOf({"old"});
  TByteReader in(bytes);
  loaded.Load(in);
  ASSERT_TRUE(in.Ok());
  EXPECT_EQ(loaded.LabelCount, 0);
  EXPECT_FALSE(loaded.HasLabels());
  EXPECT_EQ(loaded.FindLabel("old"), 0);
}

// A refused load has to leave an empty table. The two labels put in beforehand would reveal old
// contents left behind.
void ExpectRefused(const std::vector<uint8_t>& bytes, const std::string& what) {
  TLabelTable loaded = TableOf({"old", "older"});
  TByteReader in(bytes);
  loaded.Load(in);
  EXPECT_FALSE(in.Ok()) << what;
  EXPECT_EQ(loaded.LabelCount, 0) << what;
  EXPECT_EQ(loaded.FindLabel("old"), 0) << what;
  EXPECT_EQ(loaded.LabelText(1), "") << what;
  EXPECT_EQ(loaded.HasTranslation, 0) << what;
}

// Tries each prefix from 0 bytes to one short of the whole, so the cuts fall inside the count, the
// tables and the strings.
TEST(LabelTable, TruncatedStreamIsRefusedAtEveryLength) {
  TLabelTable table = TableOf({"Homo", "Pan"});
  ASSERT_EQ(table.AddToken("1", 1), 0);
  ASSERT_EQ(table.AddToken("2", 2), 0);
  table.SetHasTranslation();
  const std::vector<uint8_t> bytes = StreamOf(table);
  for (std::size_t length = 0; length < bytes.size(); ++length) {
    ExpectRefused(std::vector<uint8_t>(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(length)),
                  "cut at " + std::to_string(length));
  }
}

TEST(LabelTable, DamagedStreamIsRefused) {
  // Labels "a" (slot 98) and "b" (slot 99), no translation; offsets of the stream form.
  const std::vector<uint8_t> good = StreamOf(TableOf({"a", "b"}));
  // Slot h lies at its table's offset plus h - 1, so kLabelHash + 10 is slot 11.
  constexpr std::size_t kCount = 0, kFlag = 2, kLabelHash = 3, kTokenHash = 3 + 101, kMap = 3 + 202;
  const std::size_t firstString = 3 + 303;
  {
    // If the unaltered stream failed to load, the refusals below would prove nothing.
    TLabelTable control;
    TByteReader in(good);
    control.Load(in);
    ASSERT_TRUE(in.Ok()) << "the undamaged stream loads";
  }
  // 0x80 in the high byte of the count sets its sign bit, and 1 in slot 11 repeats the number
  // already in slot 98.
  const struct {
    std::string what;
    std::size_t offset;
    uint8_t value;
  } cases[] = {
      {"count above 100", kCount, 101},
      {"negative count", kCount + 1, 0x80},
      {"translation flag 2", kFlag, 2},
      {"hash entry beyond the count", kLabelHash + 10, 3},
      {"hash entry beyond 100", kLabelHash + 10, 200},
      {"number in two slots", kLabelHash + 10, 1},
      {"slot off its probe sequence", kLabelHash + 97, 0},
      {"token hash without tokens", kTokenHash + 5, 1},
      {"token mapped beyond the count", kMap + 0, 3},
      {"unused map entry 101 beyond the count", kMap + 100, 7},
  };
  for (const auto& c : cases) {
    std::vector<uint8_t> bytes = good;
    bytes[c.offset] = c.value;
    // One write only empties slot 98; number 1 has to reappear elsewhere for the case to be about
    // its place and not its absence.
    if (c.what == "slot off its probe sequence") bytes[kLabelHash + 50] = 1;  // "a" moved from 98 to 51
    ExpectRefused(bytes, c.what);
  }

  // Keeps the first 306 bytes and appends new strings. 255 is the one value a length byte can hold
  // above the limit of 254.
  std::vector<uint8_t> longLabel(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(firstString));
  longLabel.push_back(255);
  longLabel.insert(longLabel.end(), 255, 'a');
  longLabel.insert(longLabel.end(), {1, 'b'});
  ExpectRefused(longLabel, "label longer than 254 bytes");
}

TEST(LabelTable, DuplicateLabelsInAStreamAreRefused) {
  TLabelTable table = TableOf({"a", "b"});
  std::vector<uint8_t> bytes = StreamOf(table);
  // Both strings "a": the second can never be found through the hash.
  bytes.back() = 'a';
  ExpectRefused(bytes, "two labels a");
}

}  // namespace
