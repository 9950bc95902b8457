/*
 * Checks the global error record: the message that belongs to each code, the placing of the
 * offending token in it, and which fields each setter changes. SetErrorPosition fills the whole
 * record, SetErrorCode changes the code alone, and ErrorMessage builds its text from the code and
 * the stored token. The expected messages stand in kTable, which is compared in both directions,
 * so a message added to the program or removed from it needs the same change here.
 */
#include "output/error_info.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>
#include <vector>

#include "tests/test_support.h"

namespace {

// The record outlives a single test, so it is reset on both sides: no test sees an earlier error
// or leaves one for the next.
class ErrorInfoTest : public ::testing::Test {
 protected:
  void SetUp() override { ResetGlobals(); }
  void TearDown() override { ResetGlobals(); }
};

// The whole string table, as users read it.
const std::vector<std::pair<int, std::string>> kTable = {
    {0, " No error"},
    {1, " Insufficient free memory."},
    {10, " Unexpected end of file."},
    {11, " Syntax error."},
    {12, " Invalid token: %s."},
    {13, " Invalid numeric format: %s."},
    {14, " Expecting a number."},
    {15, " Expecting a token enclosed in single quotes (')."},
    {20, " Command %s is unrecognized."},
    {21, " Block %s is unrecognized."},
    {22, " Expecting a semicolon (;)."},
    {23, " Invalid file specification: %s."},
    {24, " Unrecognized file format: %s."},
    {25, " Missing label."},
    {26, " Not a NEXUS file."},
    {27, " Expecting a comma (,)."},
    {28, " Expecting a TREES block."},
    {29, " Expecting a PROFILE block."},
    {30, " File %s not found."},
    {31, " Expecting an equals (=)."},
    {32, " Label hashtable overflow."},
    {33, " Duplicate label: %s."},
    {34, " You cannot mix rooted and unrooted trees."},
    {35, " Invalid import file format (check that correct format has been chosen)."},
    {36, " Expecting tree name."},
    {37, " Undocumented import file error."},
    {38, " Translation table error."},
    {39, " %s command used incorrectly."},
    {40, " Tree stack overflow."},
    {41, " Unbalanced tree description."},
    {42, " Missing left parenthesis (()."},
    {43, " Tree stack not empty."},
    {46, " Unknown label: %s."},
    {47, " Extra pair of parentheses (())."},
    {48, " %s is not a valid leaf number."},
    {50, " Tree buffer is full."},
    {51, " Expecting BEGIN command."},
    {52, " Number is out of range."},
    {53, " Too many DISTRIBUTION blocks."},
    {54, " Expecting a title string."},
    {55, " Translation table error."},
    {56, " Too many trees (limit is 16384)."},
    {60, " Cluster hashtable overflow."},
    {61, " Unable to root trees using this outgroup."},
    {62, " Outgroup has been pruned and is no longer valid."},
    {63, " Current outgroup is now invalid."},
    {64, " Unable to compare these two profiles."},
    {70, " Expecting a TAXA block."},
    {71, " NTAX specifies fewer labels than TAXLABELS command."},
    {72, " NTAX specifies more labels than TAXLABELS command."},
    {73, " Tree description must contain all the leaves: %s is missing."},
    {74, " %s command is used twice."},
    {75, " MODEL %s is unrecognized."},
    {76, " You must specify a seed greater than 0 and less than 2147483647."},
    {77, " NTREES value must be between 1-10000."},
    {78, " NTAX value must be between 3-100."},
    {79, " NTAX value must be between 4-100."},
    {80, " Expecting a MODEL subcomand."},
    {81, " Expecting a NTREES subcommand."},
    {82, " Expecting a NTAXA subcommand."},
    {83, " NCHAR specifies too many characters."},
    {84, " Expecting a symbol."},
    {85, " Trees being reconciled must have at least 3 leaves in common."},
    {86, " Expecting a colon (:)."},
    {87, " Associate range is missing."},
    {99, " User interupted."},
    {100, " Disk read error."},
    {101, " Disk write error."},
    {102, " File %s not assigned."},
    {103, " File %s not open."},
    {104, " File %s not open for input."},
    {105, " File %s not open for output."},
    {106, " Invalid numeric format."},
    {150, " Undocumented error."},
    {151, " NUL byte in the file: it is no text file."},
    {152, " %s is not a regular file."},
    {153, " Block %s: a file may hold only one TAXA block."},
    {154, " More than 100 leaves at %s: at most 100 leaves are supported."},
    {155, " NTAX = %s: at most 100 leaves are supported"},
    {156, " The file holds no TREES block."},
};

// Works out the expected message independently of the code under test. Only the first %s is
// replaced, so " Block %s is unrecognized." with FOO gives " Block FOO is unrecognized.", and a
// text without a slot comes back unchanged. The slot is found before the token goes in, so a %s
// inside the token stays as it is.
std::string Substituted(const std::string& text, const std::string& token) {
  const size_t slot = text.find("%s");
  return slot == std::string::npos ? text : text.substr(0, slot) + token + text.substr(slot + 2);
}

TEST_F(ErrorInfoTest, EveryCodeOfTheTableHasItsMessageWithTheTokenInPlaceOfPercentS) {
  for (const auto& [code, text] : kTable) {
    SCOPED_TRACE(code);
    // A missing template has to end the test here, because the next line compares the result as
    // text.
    ASSERT_NE(MessageTemplate(code), nullptr);
    EXPECT_EQ(MessageTemplate(code), text);
    EXPECT_LE(text.size(), 127u);  // fits the 128-character buffer with its terminator
    SetErrorPosition(code, "FOO", 3, 7, 20, 23);
    EXPECT_EQ(ErrorMessage(), Substituted(text, "FOO"));
    // The message can be read from the record or through ErrorMessage, and both must agree after
    // each new error.
    EXPECT_EQ(ErrorInfo().Message, ErrorMessage());
  }
}

TEST_F(ErrorInfoTest, OnlyTheCodesOfTheTableHaveMessages) {
  std::set<int> documented;
  for (const auto& entry : kTable) documented.insert(entry.first);
  // Goes far past both ends of the table and through its gaps, such as 44 and 45, so a message
  // under a code that kTable lacks is found.
  for (int code = -600; code <= 1000; ++code) {
    if (documented.count(code) == 0) {
      EXPECT_EQ(MessageTemplate(code), nullptr) << code;
    }
  }
}

TEST_F(ErrorInfoTest, ACodeWithoutMessageIsUndocumented) {
  // Takes codes from gaps in the table, from above its end, a negative one and the largest 16-bit
  // signed value.
  for (int code : {2, 3, 5, 9, 44, 45, 49, 57, 88, 98, 107, 149, 160, 999, -1, 32767}) {
    SetErrorPosition(code, "TOKEN", 1, 1, 0, 0);
    // This fallback has no leading space, which sets it apart from the table's own entry for code
    // 150.
    EXPECT_EQ(ErrorMessage(), "Undocumented error.") << code;
  }
}

TEST_F(ErrorInfoTest, CommandWithTokenAndEndOfFileWithout) {
  SetErrorPosition(kErrUnknownCommand, "FOO", 1, 4, 0, 3);
  EXPECT_EQ(ErrorMessage(), " Command FOO is unrecognized.");
  // The token is handed over here as well, but this template has no slot, so the message leaves it
  // out.
  SetErrorPosition(kErrUnexpectedEof, "FOO", 1, 4, 0, 3);
  EXPECT_EQ(ErrorMessage(), " Unexpected end of file.");
}

TEST_F(ErrorInfoTest, TokenIsInsertedLiterallyEvenWhenItLooksLikeAFormat) {
  // The token may hold anything found in an input file, so it must be put in as plain text. Used
  // as part of a printf format, %d and %n would look for arguments that do not exist.
  SetErrorPosition(kErrInvalidToken, "%d%s%n", 1, 1, 0, 6);
  EXPECT_EQ(ErrorMessage(), " Invalid token: %d%s%n.");
  // After the replacement the text again contains %s, which must not be taken for a second slot.
  SetErrorPosition(kErrUnknownLabel, "%s", 1, 1, 0, 2);
  EXPECT_EQ(ErrorMessage(), " Unknown label: %s.");
}

TEST_F(ErrorInfoTest, LongTokenIsCutToEightyBytes) {
  SetErrorPosition(kErrInvalidToken, std::string(200, 'x'), 1, 1, 0, 200);
  // The cut is made when the token is stored, so the record holds the short form and the message
  // is built from it.
  EXPECT_EQ(ErrorInfo().Token, std::string(80, 'x'));
  EXPECT_EQ(ErrorMessage(), " Invalid token: " + std::string(80, 'x') + ".");
}

TEST_F(ErrorInfoTest, TokenIsNotCutInsideAUtf8Character) {
  // "é" takes bytes 80 and 81: keeping it would pass the limit, half of it would not be UTF-8.
  SetErrorPosition(kErrUnknownLabel, std::string(79, 'a') + "\xC3\xA9" + "b", 1, 1, 0, 0);
  EXPECT_EQ(ErrorInfo().Token, std::string(79, 'a'));
  // With 78 letters in front, the two-byte character takes bytes 79 and 80 and just fits; only the
  // b behind it is dropped.
  SetErrorPosition(kErrUnknownLabel, std::string(78, 'a') + "\xC3\xA9" + "b", 1, 1, 0, 0);
  EXPECT_EQ(ErrorInfo().Token, std::string(78, 'a') + "\xC3\xA9");
}

TEST_F(ErrorInfoTest, PositionIsRecordedAndCodeAloneLeavesItAlone) {
  // The numbers after the token are line, column, start of the token and current position, in that
  // order. All four differ, so two swapped fields would be noticed.
  SetErrorPosition(kErrDuplicateLabel, "A", 12, 5, 300, 301);
  EXPECT_EQ(ErrorInfo().Code, kErrDuplicateLabel);
  EXPECT_EQ(ErrorInfo().Line, 12);
  EXPECT_EQ(ErrorInfo().Column, 5);
  EXPECT_EQ(ErrorInfo().TokenStart, 300);
  EXPECT_EQ(ErrorInfo().Position, 301);
  // A code set alone keeps the token and place recorded before it, so they can belong to an
  // earlier error unless the record is reset in between.
  SetErrorCode(kErrDiskRead);
  EXPECT_EQ(ErrorInfo().Code, kErrDiskRead);
  EXPECT_EQ(ErrorInfo().Token, "A");
  EXPECT_EQ(ErrorInfo().Line, 12);
  EXPECT_EQ(ErrorInfo().Position, 301);
}

TEST_F(ErrorInfoTest, ResetClearsCodeAndToken) {
  SetErrorPosition(kErrSyntax, "X", 2, 2, 1, 2);
  EXPECT_TRUE(HasError());
  ResetErrorInfo();
  EXPECT_FALSE(HasError());
  EXPECT_EQ(ErrorInfo().Code, kErrNone);
  EXPECT_TRUE(ErrorInfo().Token.empty());
  // Having no error is itself an entry of the table, so the message after a reset is not empty.
  EXPECT_EQ(ErrorMessage(), " No error");
}

TEST_F(ErrorInfoTest, UserInterruptIsCodeNinetyNine) {
  SetErrorCode(kErrSyntax);
  EXPECT_FALSE(IsUserInterrupt());
  // The newer code simply replaces the older one; an error already recorded does not hold back the
  // interrupt.
  SetErrorCode(kErrUserInterrupt);
  EXPECT_TRUE(IsUserInterrupt());
  EXPECT_EQ(ErrorMessage(), " User interupted.");
}

}  // namespace
