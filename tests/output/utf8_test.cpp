/*
 * Checks upper-casing of UTF-8 text by whole characters, and reading and writing of single code
 * points, with bad bytes passed through or replaced.
 */
#include "output/utf8.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

// × and ÷ lie 32 apart among the accented letters but are not a pair, and ß has no
// single-character capital, so all three stay.
TEST(Utf8, UpperCaseTakesWholeCharactersNeverBytes) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"primates.nex", "PRIMATES.NEX"},
      {"/tmp/a-b_c.tvs", "/TMP/A-B_C.TVS"},
      {"müller çà ÿ", "MÜLLER ÇÀ Ÿ"},
      {"ß ÷ ×", "ß ÷ ×"},
      {"łódź ĳ ň ı", "ŁÓDŹ Ĳ Ň I"},
      {"αβγ ς", "ΑΒΓ Σ"},
      {"жук ё", "ЖУК Ё"},
      {"日本 ─┬ 😀", "日本 ─┬ 😀"},
      {"bad \xc3 end \xff", "BAD \xc3 END \xff"},
      {"\xef\xbf\xbd", "\xef\xbf\xbd"},
  };
  for (const auto& [text, upper] : cases) EXPECT_EQ(UpperCaseText(text), upper) << text;
}

TEST(Utf8, CodePointsGoInAndOutWhole) {
  // These take one, two, three and four bytes.
  for (char32_t c : {U'a', U'\u00FC', U'\u2500', U'\U0001F600'}) {
    std::string text;
    AppendUtf8(text, c);
    std::size_t i = 0;
    EXPECT_EQ(NextCodePoint(text, i), c);
    EXPECT_EQ(i, text.size());
  }
  // An overlong form and a surrogate are bad bytes, one replacement each.
  for (std::string bad : {std::string("\xc0\xaf"), std::string("\xed\xa0\x80")}) {
    std::size_t i = 0;
    EXPECT_EQ(NextCodePoint(bad, i), kReplacementCharacter);
    EXPECT_EQ(i, 1u);
  }
}

}  // namespace
