/*
 * Checks that changing and ignoring case touches the letters A to Z only, leaving other characters
 * and bytes alone.
 */
#include "output/text_case.h"

#include <gtest/gtest.h>

namespace {

TEST(TextCase, OnlyAsciiLettersChangeCase) {
  // "É" is two bytes of UTF-8; neither is an ASCII letter.
  EXPECT_EQ(AsciiUpper("tree É_1 [z]"), "TREE É_1 [Z]");
  EXPECT_EQ(AsciiLower("TREE É_1 [Z]"), "tree É_1 [z]");
  // '@' comes just before 'A' and '[' just after 'Z', so these catch a range that is one too wide.
  EXPECT_EQ(AsciiUpper('@'), '@');
  EXPECT_EQ(AsciiLower('['), '[');
}

TEST(TextCase, SameIgnoringAsciiCaseComparesWholeTexts) {
  struct TCase {
    const char* a;
    const char* b;
    bool same;
  };
  // '@' and '`' differ by 32, just like the two cases of a letter, yet must count as different.
  for (const TCase& c :
       {TCase{"Primates.NEX", "primates.nex", true}, TCase{"", "", true}, TCase{"trees", "tree", false},
        TCase{"É.nex", "é.nex", false}, TCase{"a@", "A`", false}}) {
    EXPECT_EQ(SameIgnoringAsciiCase(c.a, c.b), c.same) << c.a << " " << c.b;
  }
}

}  // namespace
