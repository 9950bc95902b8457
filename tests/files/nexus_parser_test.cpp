/*
 * Drives the NEXUS command parser over short texts and checks how it reads the header, commands,
 * block names, values and names. The parser takes tokens from a lexer that callers can also use
 * through Lexer(), and leaves its outcome in Command(), Block() and Error(), where 0 means no
 * error. A test therefore calls one read method and then looks at that state. Done() passes a
 * pending error, with its place and token, to the shared ErrorInfo(), which the tests concerned
 * reset so that it does not leak into others. The last test runs the calls in sequence over a
 * sample file.
 */
#include "files/nexus_parser.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

#include "files/keywords.h"
#include "files/nexus_input.h"
#include "output/display_buffer.h"
#include "output/error_info.h"

namespace {

// A parser over an in-memory text.
struct TParsed {
  explicit TParsed(const std::string& text) : input(text), parser(input) {}
  // Declared before the parser because members are initialised in that order, and the parser's
  // constructor is given this input.
  TNexusInput input;
  TNexusParser parser;
};

TEST(CheckHeader, AcceptsOnlyHashNexusAtTheStart) {
  struct TCase {
    std::string text;
    bool ok;
  };
  // The `#` must be the first token and the word the very next one. Line feeds, tabs and comments
  // yield no token and may come first; a blank does yield one, and so does the carriage return of
  // a leading \r\n. #NEXUS5 fails because the digit belongs to the word.
  const std::vector<TCase> cases = {
      {"#NEXUS\nBEGIN TAXA;", true},
      {"\n\n\t#NEXUS", true},
      {"#nexus", true},
      {"#Nexus;", true},
      {"[a comment]#NEXUS", true},
      {"\r#NEXUS", true},  // a lone carriage return ends a line, as a line feed does
      {" #NEXUS", false},
      {"\r\n#NEXUS", false},
      {"# NEXUS", false},
      {"#NEXUS5", false},
      {"NEXUS", false},
      {"#", false},
      {"", false},
  };
  for (const TCase& c : cases) {
    TParsed p(c.text);
    EXPECT_EQ(p.parser.CheckHeader(), c.ok) << '"' << c.text << '"';
  }
}

struct TKeywordCase {
  const char* word;
  int16_t id;
};

// The ids are written as numbers, not as the cmd constants, so a renumbered constant shows up as a
// failure. END and ENDBLOCK share 5, and DIMENSION and DIMENSIONS share 16.
const std::vector<TKeywordCase> kCommandWords = {
    {"LEAFLABELS", 1},
    {"TRANSLATE", 2},
    {"TREE", 3},
    {"UTREE", 4},
    {"END", 5},
    {"ENDBLOCK", 5},
    {"BEGIN", 6},
    {"NLEAVES", 7},
    {"NTREES", 8},
    {"IMPORT", 9},
    {"FILE", 11},
    {"TITLE", 12},
    {"FILETYPE", 13},
    {"NTAX", 14},
    {"RANGE", 15},
    {"DIMENSIONS", 16},
    {"DIMENSION", 16},
    {"TAXLABELS", 17},
    {"RANDOM", 18},
    {"MODEL", 19},
    {"SEED", 40},
    {"ROOTED", 41},
    {"UNROOTED", 42},
    {"ALL", 43},
    {"FORMAT", 44},
    {"OPTIONS", 45},
    {"CHARLABELS", 46},
    {"STATELABELS", 47},
    {"MATRIX", 48},
    {"USERTYPE", 49},
    {"CHARSET", 50},
    {"TYPESET", 51},
    {"WTSET", 52},
    {"EXSET", 53},
    {"ANCSTATES", 54},
    {"CODPOSSET", 55},
    {"GENCODE", 56},
    {"GAP", 57},
    {"MISSING", 58},
    {"INTERLEAVE", 59},
    {"EQUATE", 60},
    {"DATATYPE", 61},
    {"SYMBOLS", 62},
    {"MATCHCHAR", 63},
    {"LABELPOS", 64},
    {"TRANSPOSE", 65},
    {"RESPECTCASE_CMD", 66},
    {"NCHAR", 67},
};

std::string Lower(std::string word) {
  for (char& c : word) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return word;
}

TEST(ReadCommand, KnowsEveryCommandWordInAnyCase) {
  for (const TKeywordCase& k : kCommandWords) {
    for (const std::string& written : {std::string(k.word), Lower(k.word)}) {
      TParsed p(written + ";");
      p.parser.ReadCommand();
      EXPECT_EQ(p.parser.Command(), k.id) << written;
      EXPECT_EQ(p.parser.Error(), 0) << written;
    }
  }
}

TEST(ReadCommand, DimensionIsCaseInsensitive) {
  for (const char* written : {"dimension", "DIMENSIONS", "Dimensions", "'DIMENSIONS'"}) {
    TParsed p(written);
    p.parser.ReadCommand();
    EXPECT_EQ(p.parser.Command(), cmdDimensions) << written;
  }
}

TEST(ReadCommand, UnknownWordsAreError20) {
  for (const char* written :
       {"D", "e", "FOO", "DIMENSIONSX", "DIMENSIO", "TREES", "RESPECTCASE", "\xc3\x89ND"}) {
    TParsed p(written);
    p.parser.ReadCommand();
    EXPECT_EQ(p.parser.Command(), cmdNone) << written;
    EXPECT_EQ(p.parser.Error(), kErrUnknownCommand) << written;
    // The unknown word stays the current token with its spelling unchanged, which lets an error
    // message name it.
    EXPECT_EQ(p.parser.Lexer().TokenText(), written);
  }
}

TEST(ReadCommand, SkipsStrayTokens) {
  // Whatever is not a word is passed over, including the number -3.5e2, until the first word is
  // looked up.
  TParsed p("  12 ; = ( ) , * # : - . ! ? ] \n\t-3.5e2 [x] TREE t1");
  p.parser.ReadCommand();
  EXPECT_EQ(p.parser.Error(), 0);
  EXPECT_EQ(p.parser.Command(), cmdTree);
}

TEST(ReadCommand, EndOfFileAndBrokenTokens) {
  struct TCase {
    std::string text;
    int16_t error;
  };
  // Running out of text is one error, a broken token another. An open quote, an open comment and
  // 254 letters, which fill the token buffer, are all broken. In the last row the 12 is skipped as
  // a stray number, but the 300 digits break and stop the search before TREE.
  const std::vector<TCase> cases = {
      {"", kErrUnexpectedEof},
      {"12 ; =", kErrUnexpectedEof},
      {"; 'abc", kErrSyntax},
      {"[abc", kErrSyntax},
      {std::string(254, 'A'), kErrSyntax},
      {"12 " + std::string(300, '7') + " TREE", kErrSyntax},
  };
  for (const TCase& c : cases) {
    TParsed p(c.text);
    p.parser.ReadCommand();
    EXPECT_EQ(p.parser.Error(), c.error) << c.text;
    EXPECT_EQ(p.parser.Command(), cmdNone) << c.text;
  }
}

TEST(LookupBlock, KnowsTheBlockNames) {
  const std::vector<TKeywordCase> blocks = {
      {"TREES", 22},       {"DISTRIBUTION", 23}, {"TAXA", 24},   {"NOTES", 25},    {"DATA", 26},
      {"ASSUMPTIONS", 27}, {"CHARACTERS", 28},   {"CODONS", 29}, {"MACCLADE", 30}, {"PAUP", 31},
  };
  for (const TKeywordCase& b : blocks) {
    EXPECT_EQ(LookupBlock(b.word), b.id) << b.word;
    EXPECT_EQ(LookupBlock(Lower(b.word)), b.id) << b.word;
  }
  for (const char* name : {"", "T", "TREE", "TREESX", "SETS", "BEGIN"})
    EXPECT_EQ(LookupBlock(name), blkUnknown);
}

TEST(ReadBegin, ReadsTheBlockName) {
  struct TCase {
    std::string text;
    int16_t error;
    int16_t block;
  };
  // The checks go in order: a known command, which is BEGIN, then a word, a known block name and
  // the semicolon. The first to fail sets the error. With just the semicolon missing, the block is
  // already set, so a caller must test Error() and not Block() alone.
  const std::vector<TCase> cases = {
      {"BEGIN TREES;", 0, blkTrees},
      {"\n begin  taxa ;", 0, blkTaxa},
      {"Begin 'Distribution';", 0, blkDistribution},
      {"BEGIN PAUP;", 0, blkPaup},
      {"TREE t1;", kErrExpectingBegin, blkUnknown},
      {"ENDBLOCK;", kErrExpectingBegin, blkUnknown},
      {"FOO TREES;", kErrUnknownCommand, blkUnknown},
      {"", kErrUnexpectedEof, blkUnknown},
      {"BEGIN ;", kErrSyntax, blkUnknown},
      {"BEGIN 12;", kErrSyntax, blkUnknown},
      {"BEGIN", kErrSyntax, blkUnknown},
      {"BEGIN SETS;", kErrUnknownBlock, blkUnknown},
      {"BEGIN TREES", kErrExpectingSemicolon, blkTrees},
      {"BEGIN TREES TREE", kErrExpectingSemicolon, blkTrees},
  };
  for (const TCase& c : cases) {
    TParsed p(c.text);
    p.parser.ReadBegin();
    EXPECT_EQ(p.parser.Error(), c.error) << c.text;
    EXPECT_EQ(p.parser.Block(), c.block) << c.text;
  }
}

TEST(SkipBlock, PassesOverUnknownCommands) {
  // Semicolons inside quotes or comments do not end a command, and END as an argument does not end
  // the block, since only a command's first word is looked up. Known commands such as MATRIX are
  // skipped as well, and unknown ones leave no error behind.
  TParsed p(
      "BEGIN NOTES;\n"
      "  TEXT TAXON=1 TEXT='x; y';\n"
      "  PICTURE a b [c;] c;\n"
      "  TEXT END;\n"
      "  MATRIX a 0101 b 1010;\n"
      "END;\n"
      "BEGIN TREES;");
  p.parser.ReadBegin();
  ASSERT_EQ(p.parser.Block(), blkNotes);
  p.parser.SkipBlock();
  EXPECT_EQ(p.parser.Error(), 0);
  EXPECT_EQ(p.parser.Command(), cmdEnd);
  p.parser.ReadBegin();
  EXPECT_EQ(p.parser.Error(), 0);
  EXPECT_EQ(p.parser.Block(), blkTrees);
}

TEST(SkipBlock, StopsAtEndblock) {
  TParsed p("set x=1; ENDBLOCK; TREE");
  p.parser.SkipBlock();
  EXPECT_EQ(p.parser.Error(), 0);
  p.parser.ReadCommand();
  EXPECT_EQ(p.parser.Command(), cmdTree);
}

TEST(SkipBlock, EndOfFileIsError10) {
  // Within a command's arguments an open quote counts as reaching the end of the file, unlike a
  // broken token where a command word is due, as the next test shows.
  for (const char* text : {"", "FOO x y", "FOO x;", "MATRIX a 01", "FOO 'open"}) {
    TParsed p(text);
    p.parser.SkipBlock();
    EXPECT_EQ(p.parser.Error(), kErrUnexpectedEof) << text;
  }
}

TEST(SkipBlock, BrokenCommandWordIsError11) {
  TParsed p("FOO; " + std::string(260, 'W') + "; END;");
  p.parser.SkipBlock();
  EXPECT_EQ(p.parser.Error(), kErrSyntax);
}

TEST(SkipToSemicolon, StopsAfterTheSemicolon) {
  // The first semicolon is part of a quoted word and the second lies in a comment, so the skip
  // ends at the third, just before x.
  TParsed p("a 'b;' = 3 [;] ;x");
  p.parser.SkipToSemicolon();
  EXPECT_EQ(p.parser.Error(), 0);
  p.parser.Lexer().NextToken();
  EXPECT_EQ(p.parser.Lexer().TokenText(), "x");

  TParsed q("a b");
  q.parser.SkipToSemicolon();
  EXPECT_EQ(q.parser.Error(), kErrUnexpectedEof);
}

TEST(ReadEqualsWord, ReadsTheValue) {
  struct TCase {
    std::string text;
    bool upper;
    std::string word;
    int16_t error;
  };
  // Quoted digits are still a number token, so '12' is refused as a word. A missing semicolon
  // makes the result empty even though the word was read.
  const std::vector<TCase> cases = {
      {"= abc;", false, "abc", 0},
      {" =abc ;", true, "ABC", 0},
      {"= 'My title' ;", false, "My title", 0},
      {"= '';", false, "", 0},
      {"abc;", false, "", kErrExpectingEquals},
      {";", false, "", kErrExpectingEquals},
      {"= 12;", false, "", kErrExpectingQuoted},
      {"= '12';", false, "", kErrExpectingQuoted},
      {"= (;", false, "", kErrExpectingQuoted},
      {"= abc", false, "", kErrExpectingSemicolon},
      {"= abc def;", false, "", kErrExpectingSemicolon},
  };
  for (const TCase& c : cases) {
    TParsed p(c.text);
    EXPECT_EQ(p.parser.ReadEqualsWord(c.upper), c.word) << c.text;
    EXPECT_EQ(p.parser.Error(), c.error) << c.text;
  }
}

TEST(ReadEqualsWordOpen, LeavesTheNextCommand) {
  // This form needs no semicolon, so several settings can share one statement, with ReadCommand
  // picking up the next word. The value comes back in upper case, quoted or not.
  TParsed p("= nexus FILE = 'trees.tre';");
  EXPECT_EQ(p.parser.ReadEqualsWordOpen(), "NEXUS");
  p.parser.ReadCommand();
  EXPECT_EQ(p.parser.Command(), cmdFile);
  EXPECT_EQ(p.parser.ReadEqualsWordOpen(), "TREES.TRE");
  EXPECT_EQ(p.parser.Error(), 0);

  TParsed q("nexus");
  EXPECT_EQ(q.parser.ReadEqualsWordOpen(), "");
  EXPECT_EQ(q.parser.Error(), kErrExpectingEquals);
}

TEST(ReadEqualsNumber, ConvertsTheWholeToken) {
  struct TCase {
    std::string text;
    double value;
    int16_t error;
  };
  // Two errors are told apart. A token that is not a number gives kErrExpectingNumber; one that
  // starts like a number but does not convert completely gives kErrNumericFormat, as with '12a' or
  // a trailing blank. Infinities, NaN, hexadecimal and 1e999, which is beyond a double's range,
  // fail the same way. The value is 0 after an error.
  const std::vector<TCase> cases = {
      {"= 5", 5, 0},
      {"=12.5", 12.5, 0},
      {" = -3", -3, 0},
      {"= 5.", 5, 0},
      {"= 1.5e-05", 1.5e-05, 0},
      {"= 2E+3", 2000, 0},
      {"= -2.5E-3", -0.0025, 0},
      {"= '42'", 42, 0},
      {"5", 0, kErrExpectingEquals},
      {"= abc", 0, kErrExpectingNumber},
      {"= -", 0, kErrExpectingNumber},
      {"=", 0, kErrExpectingNumber},
      {"= '12a'", 0, kErrNumericFormat},
      {"= -.", 0, kErrNumericFormat},
      {"= '1e999'", 0, kErrNumericFormat},
      {"= '-inf'", 0, kErrNumericFormat},
      {"= '-nan'", 0, kErrNumericFormat},
      {"= '0x10'", 0, kErrNumericFormat},
      {"= '1 '", 0, kErrNumericFormat},
  };
  for (const TCase& c : cases) {
    TParsed p(c.text);
    EXPECT_DOUBLE_EQ(p.parser.ReadEqualsNumber(), c.value) << c.text;
    EXPECT_EQ(p.parser.Error(), c.error) << c.text;
  }
}

TEST(ReadEqualsNumberEnd, NeedsTheSemicolon) {
  struct TCase {
    std::string text;
    double value;
    int16_t error;
  };
  // The number is given up when the semicolon is missing: = 5 x; returns 0, not 5.
  const std::vector<TCase> cases = {
      {"= 5;", 5, 0},
      {"=5 ;", 5, 0},
      {"= 5 x;", 0, kErrExpectingSemicolon},
      {"= 5", 0, kErrExpectingSemicolon},
      {"= x;", 0, kErrExpectingNumber},
      {"= '5x';", 0, kErrNumericFormat},
  };
  for (const TCase& c : cases) {
    TParsed p(c.text);
    EXPECT_DOUBLE_EQ(p.parser.ReadEqualsNumberEnd(), c.value) << c.text;
    EXPECT_EQ(p.parser.Error(), c.error) << c.text;
  }
}

TEST(ReadName, TakesAWordOrANumber) {
  struct TCase {
    std::string text;
    std::string name;
    int16_t error;
  };
  // A number comes back as its text, so -4 keeps its sign. The end of the file is a plain syntax
  // error here.
  const std::vector<TCase> cases = {
      {"  abc,", "abc", 0},  {"12 x", "12", 0},     {"'a b'", "a b", 0},  {"-4", "-4", 0},
      {",", "", kErrSyntax}, {"(", "", kErrSyntax}, {"", "", kErrSyntax}, {"-", "", kErrSyntax},
  };
  for (const TCase& c : cases) {
    TParsed p(c.text);
    EXPECT_EQ(p.parser.ReadName(), c.name) << c.text;
    EXPECT_EQ(p.parser.Error(), c.error) << c.text;
  }
}

TEST(Done, RecordsTheErrorWithItsPlaceAndToken) {
  ResetErrorInfo();
  // Offsets: "BEGIN TREES;" is 0..11, the line feed 12, the blanks 13 and 14, FOO 15..17, `;` 18.
  TParsed p("BEGIN TREES;\n  FOO;");
  p.parser.ReadBegin();
  ASSERT_EQ(p.parser.Error(), 0);
  p.parser.ReadCommand();
  p.parser.Done();
  const TErrorInfo& info = ErrorInfo();
  EXPECT_EQ(info.Code, kErrUnknownCommand);
  EXPECT_EQ(info.Token, "FOO");
  EXPECT_EQ(info.Line, 2);
  EXPECT_EQ(info.Column, 6);
  EXPECT_EQ(info.TokenStart, 15);
  EXPECT_EQ(info.Position, 18);
  EXPECT_EQ(ErrorMessage(), " Command FOO is unrecognized.");
  ResetErrorInfo();
}

TEST(Done, LeavesErrorInfoAloneWithoutAnError) {
  // An error recorded earlier by other code must survive a parse that went well.
  SetErrorPosition(kErrDuplicateLabel, "earlier", 7, 8, 9, 10);
  TParsed p("BEGIN TREES;");
  p.parser.ReadBegin();
  p.parser.Done();
  EXPECT_EQ(ErrorInfo().Code, kErrDuplicateLabel);
  EXPECT_EQ(ErrorInfo().Token, "earlier");
  EXPECT_EQ(ErrorInfo().Line, 7);
  ResetErrorInfo();
}

TEST(Done, RecordsACodeSetByTheReader) {
  ResetErrorInfo();
  TParsed p("TAXLABELS ant ant");
  p.parser.ReadCommand();
  p.parser.ReadName();
  p.parser.ReadName();
  p.parser.SetError(kErrDuplicateLabel);
  p.parser.Done();
  EXPECT_EQ(ErrorMessage(), " Duplicate label: ant.");
  // The token in the report is the last one read: TAXLABELS takes offsets 0 to 8, the first ant 10
  // to 12, and the second starts at 14.
  EXPECT_EQ(ErrorInfo().TokenStart, 14);
  ResetErrorInfo();
}

TEST(Done, EndOfFileMessageHasNoToken) {
  ResetErrorInfo();
  TParsed p("BEGIN TAXA;");
  p.parser.ReadBegin();
  p.parser.ReadCommand();
  p.parser.Done();
  EXPECT_EQ(ErrorInfo().Code, kErrUnexpectedEof);
  EXPECT_EQ(ErrorMessage(), " Unexpected end of file.");
  ResetErrorInfo();
}

TEST(Init, StartsAfreshOnAnotherInput) {
  TNexusInput first("FOO");
  TNexusParser parser(first);
  parser.ReadBegin();
  ASSERT_EQ(parser.Error(), kErrUnknownCommand);
  TNexusInput second("BEGIN TAXA;");
  // Besides changing the input, Init clears the error, command and block of the earlier text.
  parser.Init(second);
  EXPECT_EQ(parser.Error(), 0);
  EXPECT_EQ(parser.Command(), cmdNone);
  EXPECT_EQ(parser.Block(), blkUnknown);
  parser.ReadBegin();
  EXPECT_EQ(parser.Error(), 0);
  EXPECT_EQ(parser.Block(), blkTaxa);
}

// A reader of another format with a command table of its own.
class THennigCommands : public TNexusParser {
 public:
  using TNexusParser::TNexusParser;
  // Above the ids in the tables of command and block words, which end at 67, so it cannot be taken
  // for one of them.
  static constexpr int16_t kXRead = 100;
  // ReadCommand and SkipBlock look words up through this virtual method, so the override reaches
  // both. Words it does not know go on to the base table; without that, end would not close the
  // block. The comparison here is exact, so XREAD does not match.
  int16_t LookupCommand(std::string_view word) const override {
    return word == "xread" ? kXRead : TNexusParser::LookupCommand(word);
  }
};

TEST(LookupCommand, ADialectReplacesTheTable) {
  TNexusInput input("12 xread; foo; end;");
  THennigCommands parser(input);
  parser.ReadCommand();
  EXPECT_EQ(parser.Command(), THennigCommands::kXRead);
  parser.SkipBlock();
  EXPECT_EQ(parser.Error(), 0);
  EXPECT_EQ(parser.Command(), cmdEnd);
}

TEST(SampleFile, ReadsAndSkipsTheBlocksOfOtherPrograms) {
  TNexusInput input;
  ASSERT_TRUE(input.Open(std::string(TREVISK_TEST_DATA) + "/files/data/skipped_blocks.nex"));
  TNexusParser parser(input);
  DisplayBuffer().Init("test");
  ASSERT_TRUE(parser.CheckHeader());
  parser.ReadBegin();
  EXPECT_EQ(parser.Block(), blkPaup);
  parser.SkipBlock();
  // Asserted because the reads that follow depend on the block having been left cleanly.
  ASSERT_EQ(parser.Error(), 0);
  parser.ReadBegin();
  EXPECT_EQ(parser.Block(), blkNotes);
  parser.SkipBlock();
  ASSERT_EQ(parser.Error(), 0);
  parser.ReadBegin();
  EXPECT_EQ(parser.Block(), blkTrees);
  parser.ReadCommand();
  EXPECT_EQ(parser.Command(), cmdTitle);
  EXPECT_EQ(parser.ReadEqualsWord(false), "Example trees");
  parser.ReadCommand();
  EXPECT_EQ(parser.Command(), cmdTree);
  EXPECT_EQ(parser.ReadName(), "t1");
  EXPECT_EQ(input.Line(), 13);
  std::vector<std::string> lengths;
  // The reference is to the parser's own lexer, so tokens read here advance the parser too, and
  // the next ReadCommand continues after the semicolon. Lengths are kept as text, which preserves
  // spellings such as 2E+3.
  for (TNexusLexer& lexer = parser.Lexer(); lexer.Kind() != tkSemicolon;) {
    lexer.NextNonBlank();
    if (lexer.Kind() == tkNumber) lengths.push_back(lexer.TokenText());
  }
  EXPECT_EQ(lengths, (std::vector<std::string>{"1.5e-05", "2E+3", "3.0e2"}));
  parser.ReadCommand();
  EXPECT_EQ(parser.Command(), cmdEnd);
  // The notes gather over the whole read until taken, so a comment met in an earlier step is still
  // here.
  EXPECT_EQ(parser.Lexer().TakeOutputComments(), "Sample notes\n");
  EXPECT_NE(DisplayBuffer().Text().find("Sample notes\n"), std::string::npos);
}

}  // namespace
