/*
 * Runs the NEXUS tokenizer, and the byte reader below it, over short texts and compares the
 * tokens, comment notes and places that come out. TNexusInput delivers bytes and counts line,
 * column and position; a TNexusLexer built on it pulls those bytes, so a test can read the input's
 * counters between tokens. Output comments are observed at two ends: in the display buffer, which
 * is started anew with Init, and in the lexer's own notes, which TakeOutputComments empties. The
 * last tests read temporary files and expect the same results as from memory.
 */
#include "files/nexus_lexer.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "files/nexus_input.h"
#include "output/display_buffer.h"
#include "output/text_sink.h"

namespace {

// The defaulted comparison covers kind and text, so comparing two vectors of these also checks
// token count and order.
struct TTok {
  TTokenKind kind;
  std::string text;
  bool operator==(const TTok&) const = default;
};

void PrintTo(const TTok& t, std::ostream* os) { *os << "(" << int(t.kind) << ", \"" << t.text << "\")"; }

// Every token up to the end of the file (the end itself not listed).
std::vector<TTok> TokensOf(TNexusLexer& lexer) {
  std::vector<TTok> tokens;
  // The cap turns a lexer that never reports the end into a failed test instead of an endless
  // loop.
  for (int guard = 0; guard < 10000; ++guard) {
    lexer.NextToken();
    if (lexer.Kind() == tkEndOfFile) return tokens;
    tokens.push_back({lexer.Kind(), lexer.TokenText()});
  }
  ADD_FAILURE() << "no end of file";
  return tokens;
}

std::vector<TTok> Tokens(const std::string& text) {
  TNexusInput input(text);
  TNexusLexer lexer(input);
  return TokensOf(lexer);
}

// The text the display buffer received while `action` ran.
template <typename Action>
std::string DisplayedDuring(Action action) {
  // Init comes before the first snapshot, so text it leaves in the buffer is cut off with the
  // prefix. The buffer must not shrink while the action runs: were it shorter than the snapshot,
  // substr would throw std::out_of_range.
  DisplayBuffer().Init("test");
  const std::string before = DisplayBuffer().Text();
  action();
  const std::string after = DisplayBuffer().Text();
  return after.substr(before.size());
}

struct TTokenCase {
  // Also becomes the test's name, so two rows must still differ once characters other than letters
  // and digits turn into underscores.
  const char* name;
  std::string text;
  std::vector<TTok> tokens;
};

void PrintTo(const TTokenCase& c, std::ostream* os) { *os << c.name; }

// Stands above the table because the table copies it, and objects in one source file are
// initialised in order of definition.
const TTok kSpace{tkSpace, " "};

// The first character inside quotes sets the kind, so '12a' is a number and '(' a parenthesis;
// empty quotes give an empty word. An exponent counts when a digit follows it: 1e5 is one token,
// 1e+ splits into 1, e and +. A token of 254 bytes fills the buffer and is broken, so 300 letters
// give 254 broken and 46 as a word. In the quoted case the leftover closing quote then opens a new
// quote that runs into the end. Texts with a NUL pass their length, since a plain literal would
// stop at it.
const std::vector<TTokenCase> kTokenCases = {
    {"words and blanks", "TREE  t1", {{tkWord, "TREE"}, kSpace, kSpace, {tkWord, "t1"}}},
    {"word holds digits periods underscores", "a_b.c9", {{tkWord, "a_b.c9"}}},
    {"tabs and line feeds are no tokens", "a\tb\n\nc\t", {{tkWord, "a"}, {tkWord, "b"}, {tkWord, "c"}}},
    {"utf8 label is a word",
     "\xc3\x85ngstr\xc3\xb6m x",
     {{tkWord, "\xc3\x85ngstr\xc3\xb6m"}, kSpace, {tkWord, "x"}}},
    {"one utf8 character is a word", "\xc3\xa9", {{tkWord, "\xc3\xa9"}}},
    {"punctuation",
     "(a,b):*=#;",
     {{tkLeftParen, "("},
      {tkWord, "a"},
      {tkComma, ","},
      {tkWord, "b"},
      {tkRightParen, ")"},
      {tkColon, ":"},
      {tkAsterisk, "*"},
      {tkEquals, "="},
      {tkHash, "#"},
      {tkSemicolon, ";"}}},
    {"other single characters",
     "!?]+\"/",
     {{tkOther, "!"}, {tkOther, "?"}, {tkOther, "]"}, {tkOther, "+"}, {tkOther, "\""}, {tkOther, "/"}}},
    {"underscore before a word", "_x", {{tkOther, "_"}, {tkWord, "x"}}},
    {"doubled quote", "'It''s'", {{tkWord, "It's"}}},
    {"quoted blank inside", "'a b' c", {{tkWord, "a b"}, kSpace, {tkWord, "c"}}},
    {"quote left open at line end", "'open\nnext", {{tkWord, "open"}, {tkWord, "next"}}},
    {"quoted digit first is a number", "'12a'", {{tkNumber, "12a"}}},
    {"quoted parenthesis", "'('", {{tkLeftParen, "("}}},
    {"quoted blank", "' '", {{tkSpace, " "}}},
    {"empty quotes", "'' x", {{tkWord, ""}, kSpace, {tkWord, "x"}}},
    {"quote closed at the end of the file", "'ab'", {{tkWord, "ab"}}},
    {"quote open at the end of the file", "'ab", {{tkBroken, "ab"}}},
    {"comment skipped", "[x]a", {{tkWord, "a"}}},
    {"comment after a word", "A[x]", {{tkWord, "A"}}},
    {"comment between words", "A[x]B", {{tkWord, "A"}, {tkWord, "B"}}},
    {"empty comment", "[]a", {{tkWord, "a"}}},
    {"comment over lines", "[a\nb\n]c", {{tkWord, "c"}}},
    {"comments nest", "[a[b]c]d", {{tkWord, "d"}}},
    {"a nested comment first", "[[b]c]d", {{tkWord, "d"}}},
    {"comments nest deeply", "[a[b[c]d]e]f g", {{tkWord, "f"}, kSpace, {tkWord, "g"}}},
    {"a nested comment open at the end", "[a[b]c", {{tkBroken, ""}}},
    {"comment open at the end of the file", "a [x", {{tkWord, "a"}, kSpace, {tkBroken, ""}}},
    {"comment start at the end of the file", "[", {{tkBroken, ""}}},
    {"output comment open at the end of the file", "[!ab", {{tkBroken, "ab"}}},
    {"integer", "42", {{tkNumber, "42"}}},
    {"single digit", "7", {{tkNumber, "7"}}},
    {"negative", "-5", {{tkNumber, "-5"}}},
    {"trailing period", "5.", {{tkNumber, "5."}}},
    {"fraction", "5.25", {{tkNumber, "5.25"}}},
    {"second period ends the number", "1.2.3", {{tkNumber, "1.2"}, {tkPeriod, "."}, {tkNumber, "3"}}},
    {"letter ends the number", "1abc", {{tkNumber, "1"}, {tkWord, "abc"}}},
    {"lone dash", "- a", {{tkDash, "-"}, kSpace, {tkWord, "a"}}},
    {"dash before a letter", "-a", {{tkDash, "-"}, {tkWord, "a"}}},
    {"number then line feed", "12\n3", {{tkNumber, "12"}, {tkNumber, "3"}}},
    {"exponent", "1e5", {{tkNumber, "1e5"}}},
    {"negative exponent with zeros", "1.5e-05", {{tkNumber, "1.5e-05"}}},
    {"capital exponent with plus", "2E+3", {{tkNumber, "2E+3"}}},
    {"exponent after fraction", "3.0e2", {{tkNumber, "3.0e2"}}},
    {"exponent after bare period", "1.e3", {{tkNumber, "1.e3"}}},
    {"negative mantissa and exponent", "-2.5E-3", {{tkNumber, "-2.5E-3"}}},
    {"e without digits", "1e", {{tkNumber, "1"}, {tkWord, "e"}}},
    {"e with sign only", "1e+", {{tkNumber, "1"}, {tkWord, "e"}, {tkOther, "+"}}},
    {"e with minus and letter", "1e-x", {{tkNumber, "1"}, {tkWord, "e"}, {tkDash, "-"}, {tkWord, "x"}}},
    {"e before a letter", "1ex", {{tkNumber, "1"}, {tkWord, "ex"}}},
    {"e after a dash only", "-e5", {{tkDash, "-"}, {tkWord, "e5"}}},
    {"exponent has no fraction", "1e5.3", {{tkNumber, "1e5"}, {tkPeriod, "."}, {tkNumber, "3"}}},
    {"letter after exponent", "7e5x", {{tkNumber, "7e5"}, {tkWord, "x"}}},
    {"branch length", "A:1.5e-05,", {{tkWord, "A"}, {tkColon, ":"}, {tkNumber, "1.5e-05"}, {tkComma, ","}}},
    {"ctrl-z ends the file", "x\x1ay", {{tkWord, "x"}}},
    {"nul ends the file", std::string("x\0y", 3), {{tkWord, "x"}}},
    {"ctrl-z inside quotes", "'a\x1a'", {{tkBroken, "a"}}},
    {"nul inside quotes", std::string("'a\0'", 4), {{tkBroken, "a"}}},
    {"ctrl-z inside a comment", "[ab\x1a]c", {{tkBroken, ""}}},
    {"crlf", "a\r\nb", {{tkWord, "a"}, {tkWord, "b"}}},
    {"lone cr", "a\rb\r", {{tkWord, "a"}, {tkWord, "b"}}},
    {"cr at token start is a token", "\r\na", {{tkOther, "\r"}, {tkWord, "a"}}},
    {"longest word", std::string(253, 'a'), {{tkWord, std::string(253, 'a')}}},
    {"full buffer breaks the token",
     std::string(300, 'a'),
     {{tkBroken, std::string(254, 'a')}, {tkWord, std::string(46, 'a')}}},
    {"full buffer in quotes",
     JoinText("'", std::string(254, 'q'), "'"),
     {{tkBroken, std::string(254, 'q')}, {tkBroken, ""}}},
};

class TokenTable : public testing::TestWithParam<TTokenCase> {};

TEST_P(TokenTable, ReadsTheTokens) { EXPECT_EQ(Tokens(GetParam().text), GetParam().tokens); }

INSTANTIATE_TEST_SUITE_P(Lexer, TokenTable, testing::ValuesIn(kTokenCases), [](const auto& info) {
  std::string name = info.param.name;
  for (char& c : name) {
    // GoogleTest wants parameter names unique and made of letters, digits and underscores. The
    // cast keeps isalnum off negative values, for which its behaviour is undefined.
    if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
  }
  return name;
});

TEST(Lexer, EndOfFileRepeatsAndStopsAtCtrlZ) {
  TNexusInput input("a\x1a b");
  TNexusLexer lexer(input);
  lexer.NextToken();
  for (int i = 0; i < 3; ++i) {
    lexer.NextToken();
    EXPECT_EQ(lexer.Kind(), tkEndOfFile);
  }
  // The input still stands on the Ctrl-Z, byte 26: the lexer reads nothing beyond it, however
  // often it is asked.
  EXPECT_EQ(input.CurrentChar(), 26);
}

TEST(Lexer, UpperCaseIsAsciiOnly) {
  TNexusInput input("n\xc3\xa9xus_9");
  TNexusLexer lexer(input);
  lexer.NextToken();
  // Case changes for a to z alone; the two bytes of the accented letter pass through. The stored
  // token keeps its spelling, as the next line checks.
  EXPECT_EQ(lexer.TokenTextUpper(), "N\xc3\xa9XUS_9");
  EXPECT_EQ(lexer.TokenText(), "n\xc3\xa9xus_9");
}

TEST(Lexer, TokenStartIsTheFirstByteOfTheToken) {
  // Offsets: a0 \r1 \n2 \t3 [4 x5 ]6 b7 b8 ;9
  TNexusInput input("a\r\n\t[x]bb;");
  TNexusLexer lexer(input);
  lexer.NextToken();
  EXPECT_EQ(input.TokenStart(), 0);
  lexer.NextToken();
  EXPECT_EQ(lexer.TokenText(), "bb");
  // The skipped line end, tab and comment do not count towards the token: it starts at the first
  // b, not at offset 1 where the search began.
  EXPECT_EQ(input.TokenStart(), 7);
  EXPECT_EQ(input.Position(), 9);
  EXPECT_EQ(input.Line(), 2);
  EXPECT_EQ(input.Column(), 14);  // the tab ends at column 8; [x] and bb follow, then the `;`
}

TEST(OutputComments, GoToTheDisplayAndTheNotes) {
  TNexusInput input("[!Hello] a [plain] [!two\nlines]");
  TNexusLexer lexer(input);
  std::vector<TTok> tokens;
  const std::string shown = DisplayedDuring([&] { tokens = TokensOf(lexer); });
  EXPECT_EQ(shown, "Hello\ntwo\nlines\n");
  // The line feed inside the second comment ends a line, and so does each closing bracket. Taking
  // the notes empties them, so the second call returns nothing.
  EXPECT_EQ(lexer.TakeOutputComments(), "Hello\ntwo\nlines\n");
  EXPECT_EQ(lexer.TakeOutputComments(), "");
  EXPECT_EQ(tokens, (std::vector<TTok>{kSpace, {tkWord, "a"}, kSpace, kSpace}));
}

TEST(OutputComments, OrdinaryCommentShowsNothing) {
  TNexusInput input("[Hello]x");
  TNexusLexer lexer(input);
  EXPECT_EQ(DisplayedDuring([&] { TokensOf(lexer); }), "");
  EXPECT_EQ(lexer.TakeOutputComments(), "");
}

TEST(OutputComments, EmptyOutputCommentIsAnEmptyLine) {
  TNexusInput input("[!]");
  TNexusLexer lexer(input);
  EXPECT_EQ(DisplayedDuring([&] { TokensOf(lexer); }), "\n");
}

TEST(OutputComments, TabsPadToTheNextMultipleOfEight) {
  struct TCase {
    std::string text, line;
  };
  // A tab adds one to eight blanks: 7 after one byte, 1 after seven, and a full 8 after eight
  // bytes, which already reach a stop.
  const std::vector<TCase> cases = {
      {"[!a\tb]", "a       b\n"},       {"[!\tb]", "        b\n"}, {"[!abcdefgh\tb]", "abcdefgh        b\n"},
      {"[!abcdefg\tb]", "abcdefg b\n"}, {"[Comment\tb]", ""},
  };
  for (const TCase& c : cases) {
    TNexusInput input(c.text);
    TNexusLexer lexer(input);
    TokensOf(lexer);
    EXPECT_EQ(lexer.TakeOutputComments(), c.line) << c.text;
  }
}

TEST(OutputComments, AccumulatorKeepsAtMost1023Bytes) {
  const std::string line99(99, 'x');
  std::string text = "[!";
  for (int i = 0; i < 10; ++i) text += line99 + "\n";  // 1000 bytes
  text += std::string(24, 'L') + "\n";                 // 25 more would make 1025: dropped
  text += std::string(22, 'F') + "\n";                 // 23 more make 1023: kept
  text += "y]";                                        // 1025 again: dropped
  TNexusInput input(text);
  TNexusLexer lexer(input);
  const std::string shown = DisplayedDuring([&] { TokensOf(lexer); });
  // A line is kept or dropped whole, and a dropped one does not shut the notes: the L line is left
  // out, yet the shorter F line after it still goes in.
  std::string expected;
  for (int i = 0; i < 10; ++i) expected += line99 + "\n";
  expected += std::string(22, 'F') + "\n";
  const std::string notes = lexer.TakeOutputComments();
  // The cut line comes on top of the 1023 kept bytes, and once, though two lines were dropped.
  EXPECT_EQ(notes, expected + std::string(TNexusLexer::kNotesCutLine));
  // The limit holds for the notes alone; dropped lines still reach the display.
  EXPECT_NE(shown.find(std::string(24, 'L') + "\n"), std::string::npos);
  EXPECT_NE(shown.find("y\n"), std::string::npos);
}

TEST(OutputComments, NotesThatFitAreNotMarkedCut) {
  TNexusInput input("[!" + std::string(1022, 'x') + "]");
  TNexusLexer lexer(input);
  TokensOf(lexer);
  EXPECT_EQ(lexer.TakeOutputComments(), std::string(1022, 'x') + "\n");
}

// Another program may write a comment line of any length: it is shown whole, and kept whole in the
// notes while it fits; tab stops count from the line's start across the pieces it is passed in.
TEST(OutputComments, LinesLongerThanATokenAreReadWhole) {
  // Lengths 253 to 255 lie around the 254-byte token buffer, and 600 fills it more than twice.
  // With 1022 the padded line has 1022 + 2 + 2 = 1026 bytes, too many for the notes, so the cut
  // line alone remains.
  for (const std::size_t length : {253u, 254u, 255u, 600u, 1022u}) {
    std::string line;
    for (std::size_t i = 0; i < length; ++i) line += static_cast<char>('a' + i % 26);
    TNexusInput input("[!" + line + "\tz]word");
    TNexusLexer lexer(input);
    std::vector<TTok> tokens;
    const std::string shown = DisplayedDuring([&] { tokens = TokensOf(lexer); });
    // For 253 the remainder is 5, so 3 blanks lead up to 256 bytes; for 600 it is 0 and the tab
    // still adds 8.
    const std::string padded = line + std::string(8 - length % 8, ' ') + "z\n";
    EXPECT_EQ(shown, padded) << length;
    ASSERT_EQ(tokens.size(), 1u) << length;
    EXPECT_EQ(tokens.front().text, "word") << length;
    EXPECT_EQ(lexer.TakeOutputComments(), padded.size() <= 1023 ? padded : std::string(TNexusLexer::kNotesCutLine))
        << length;
  }
}

TEST(OutputComments, NestedCommentsStayInTheOutputComment) {
  TNexusInput input("[!a [b] c]x");
  TNexusLexer lexer(input);
  TokensOf(lexer);
  EXPECT_EQ(lexer.TakeOutputComments(), "a [b] c\n");
}

TEST(Lexer, RootingCommentsMarkTheNextToken) {
  struct TCase {
    std::string text;
    char mark;
  };
  // The mark needs `&` right after the bracket, a single U or R in either case, then the closing
  // bracket; it is reported in upper case. A blank or plain comment after it does not clear it, as
  // [&r] [x] shows. More text, a blank before `&`, a leading `!` or a nested comment gives 0.
  const std::vector<TCase> cases = {{"[&U] (", 'U'}, {"[&R](", 'R'},     {"[&u](", 'U'},   {"[&r] [x] (", 'R'},
                                    {"[&W 1] (", 0}, {"[&Unrooted] (", 0}, {"[ &U] (", 0}, {"[U] (", 0},
                                    {"[!&U] (", 0},  {"(", 0},           {"[&U [x]] (", 0}};
  for (const TCase& c : cases) {
    TNexusInput input(c.text);
    TNexusLexer lexer(input);
    lexer.NextNonBlank();
    EXPECT_EQ(lexer.Kind(), tkLeftParen) << c.text;
    EXPECT_EQ(lexer.RootingMark(), c.mark) << c.text;
  }
}

TEST(OutputComments, InitForgetsTheAccumulator) {
  TNexusInput first("[!old]");
  TNexusLexer lexer(first);
  TokensOf(lexer);
  TNexusInput second("[!new]");
  lexer.Init(second);
  TokensOf(lexer);
  EXPECT_EQ(lexer.TakeOutputComments(), "new\n");
}

TEST(Lexer, SkipLineBreaksFindsTheEnd) {
  TNexusInput input("(a,b);\r\n\n\r\n");
  TNexusLexer lexer(input);
  while (lexer.Kind() != tkSemicolon) lexer.NextToken();
  lexer.SkipLineBreaks();
  EXPECT_TRUE(lexer.AtEnd());

  TNexusInput more("(a,b);\n\n x");
  TNexusLexer other(more);
  while (other.Kind() != tkSemicolon) other.NextToken();
  // A blank is not a line break, so the skip stops on it.
  other.SkipLineBreaks();
  EXPECT_FALSE(other.AtEnd());
  EXPECT_EQ(other.Ch(), ' ');
}

TEST(Lexer, SkipBlanksAndCommentsReturnsTheNextData) {
  TNexusInput input("a  \t[comment] [x]01-?");
  TNexusLexer lexer(input);
  lexer.NextToken();
  EXPECT_EQ(lexer.Ch(), ' ');
  EXPECT_EQ(lexer.SkipBlanksAndComments(), '0');
  // Advance hands out single bytes, where NextToken would read 01 as one number.
  EXPECT_EQ(lexer.Advance(), '1');
  EXPECT_EQ(lexer.Advance(), '-');

  TNexusInput open("a [never closed");
  TNexusLexer other(open);
  other.NextToken();
  EXPECT_EQ(other.SkipBlanksAndComments(), TNexusLexer::kCtrlZ);
  EXPECT_TRUE(other.AtEnd());
}

TEST(Lexer, SkipBlanksAndCommentsAdvancesAtLeastOnce) {
  TNexusInput input("ab");
  TNexusLexer lexer(input);
  EXPECT_EQ(lexer.Ch(), 'a');
  // The current byte is left behind before anything is tested, so a is passed over although it is
  // neither blank nor comment. A caller must have finished with Ch() first.
  EXPECT_EQ(lexer.SkipBlanksAndComments(), 'b');
}

// Hostile bytes: every text ends, no token outgrows the buffer, and the place only moves forward.
TEST(Lexer, ArbitraryBytesAlwaysReachTheEnd) {
  // Quotes, brackets and signs are frequent here, so open quotes and nested comments arise often.
  // The texts hold no continuation byte, which leaves 0xc3 an incomplete UTF-8 character.
  const std::string alphabet = "ab1e+-.'[]!\t\n\r ;=(),_#\xc3";
  uint32_t seed = 12345;
  // A linear congruential generator: unsigned arithmetic wraps by definition, and the upper bits
  // are used because the low ones repeat quickly. The fixed seed makes a failing round repeatable.
  const auto next = [&seed] {
    seed = seed * 1103515245u + 12345u;
    return seed >> 16;
  };
  for (int round = 0; round < 2000; ++round) {
    std::string text;
    const int length = static_cast<int>(next() % 400);
    for (int i = 0; i < length; ++i) {
      const uint32_t pick = next() % 1000;
      // About one pick in fifty adds 300 letters, more than the token buffer holds. Ctrl-Z and NUL
      // are kept rare, since either cuts off what follows it.
      if (pick < 20) {
        text += std::string(300, 'z');
      } else if (pick < 22) {
        text += pick == 20 ? '\x1a' : '\0';
      } else {
        text += alphabet[next() % alphabet.size()];
      }
    }
    TNexusInput input(text);
    TNexusLexer lexer(input);
    int32_t last_position = 0;
    int tokens = 0;
    do {
      lexer.NextToken();
      ASSERT_LE(lexer.Token().Length(), TLineBuffer::kFull);
      ASSERT_LE(input.TokenStart(), input.Position());
      // Equal places are allowed, because the end token consumes nothing; the count below catches
      // a lexer that stands still.
      ASSERT_GE(input.Position(), last_position);
      last_position = input.Position();
      ASSERT_LT(++tokens, 20000);
    } while (lexer.Kind() != tkEndOfFile);
    lexer.TakeOutputComments();
  }
}

// Place of CurrentChar after each read: (byte, line, column, position).
struct TPlace {
  uint8_t c;
  int line, column, position;
  bool operator==(const TPlace&) const = default;
};

void PrintTo(const TPlace& p, std::ostream* os) {
  *os << "(" << int(p.c) << " L" << p.line << " C" << p.column << " P" << p.position << ")";
}

// A new input already stands on its first byte, so each place is noted before the next read.
std::vector<TPlace> Places(const std::string& text) {
  TNexusInput input(text);
  std::vector<TPlace> places;
  while (!input.AtEnd()) {
    places.push_back({input.CurrentChar(), input.Line(), input.Column(), input.Position()});
    input.ReadChar();
  }
  return places;
}

TEST(Input, CountsLinesAndColumns) {
  struct TCase {
    const char* name;
    std::string text;
    std::vector<TPlace> places;
  };
  // A line feed belongs to the line it starts, at column 0, so the next byte has column 1. In \r\n
  // the first byte keeps the old line number but also has column 0. A carriage return without a
  // line feed after it is delivered as a line feed, so in \r\r\n the first is converted and the
  // second is not. A tab moves to the next multiple of 8: after column 1 to 8, after column 8 to
  // 16.
  const std::vector<TCase> cases = {
      {"lf", "ab\ncd", {{'a', 1, 1, 0}, {'b', 1, 2, 1}, {'\n', 2, 0, 2}, {'c', 2, 1, 3}, {'d', 2, 2, 4}}},
      {"crlf",
       "ab\r\ncd",
       {{'a', 1, 1, 0}, {'b', 1, 2, 1}, {'\r', 1, 0, 2}, {'\n', 2, 0, 3}, {'c', 2, 1, 4}, {'d', 2, 2, 5}}},
      {"lone cr reads as lf",
       "ab\rcd",
       {{'a', 1, 1, 0}, {'b', 1, 2, 1}, {'\n', 2, 0, 2}, {'c', 2, 1, 3}, {'d', 2, 2, 4}}},
      {"cr cr lf is two line ends",
       "a\r\r\nb",
       {{'a', 1, 1, 0}, {'\n', 2, 0, 1}, {'\r', 2, 0, 2}, {'\n', 3, 0, 3}, {'b', 3, 1, 4}}},
      {"cr at the end", "a\r", {{'a', 1, 1, 0}, {'\n', 2, 0, 1}}},
      {"tab after one byte", "a\tb", {{'a', 1, 1, 0}, {'\t', 1, 8, 1}, {'b', 1, 9, 2}}},
      {"tab first", "\tb", {{'\t', 1, 8, 0}, {'b', 1, 9, 1}}},
      {"tab at a tab stop",
       "abcdefgh\tx",
       {{'a', 1, 1, 0},
        {'b', 1, 2, 1},
        {'c', 1, 3, 2},
        {'d', 1, 4, 3},
        {'e', 1, 5, 4},
        {'f', 1, 6, 5},
        {'g', 1, 7, 6},
        {'h', 1, 8, 7},
        {'\t', 1, 16, 8},
        {'x', 1, 17, 9}}},
      {"line feed first", "\na", {{'\n', 2, 0, 0}, {'a', 2, 1, 1}}},
  };
  for (const TCase& c : cases) EXPECT_EQ(Places(c.text), c.places) << c.name;
}

TEST(Input, ReadPastTheEndReturnsZeroAndKeepsTheCounters) {
  TNexusInput input("ab\n");
  input.ReadChar();
  EXPECT_EQ(input.ReadChar(), '\n');
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(input.ReadChar(), 0);
    EXPECT_TRUE(input.AtEnd());
    EXPECT_EQ(input.Line(), 2);
    EXPECT_EQ(input.Column(), 0);
    EXPECT_EQ(input.Position(), 2);
  }
}

TEST(Input, EmptyTextIsAtItsEnd) {
  TNexusInput input("");
  EXPECT_TRUE(input.AtEnd());
  EXPECT_EQ(input.Line(), 1);
  EXPECT_EQ(input.Column(), 1);
  EXPECT_EQ(input.Position(), 0);
  TNexusInput closed;
  EXPECT_TRUE(closed.AtEnd());
  EXPECT_EQ(closed.ReadChar(), 0);
}

TEST(Input, PeekLooksAheadWithoutReading) {
  TNexusInput input("1e5\rx");
  EXPECT_EQ(input.Peek(1), 'e');
  EXPECT_EQ(input.Peek(2), '5');
  EXPECT_EQ(input.Peek(3), '\n');  // a lone carriage return, as ReadChar will deliver it
  EXPECT_EQ(input.Peek(4), 'x');
  EXPECT_EQ(input.Peek(5), 0);
  // Distance 0 does not mean the current byte; like a distance beyond kMaxPeek, it gives the same
  // 0 as the end of the text.
  EXPECT_EQ(input.Peek(0), 0);
  EXPECT_EQ(input.Peek(TNexusInput::kMaxPeek + 1), 0);
  EXPECT_EQ(input.CurrentChar(), '1');
  EXPECT_EQ(input.Position(), 0);
  EXPECT_EQ(input.ReadChar(), 'e');
  TNexusInput crlf("a\r\n");
  // A line feed follows, so this carriage return stays as it is; telling the two cases apart takes
  // a look one byte further.
  EXPECT_EQ(crlf.Peek(1), '\r');
  EXPECT_EQ(crlf.Peek(2), '\n');
}

TEST(Input, SkipLineMovesToTheNextLine) {
  struct TCase {
    std::string text;
    uint8_t next;
    int line;
  };
  const std::vector<TCase> cases = {
      {"abc\ndef", 'd', 2}, {"abc\r\ndef", 'd', 2}, {"abc\rdef", 'd', 2}, {"\nabc", 'a', 2}, {"abc", 0, 1}};
  for (const TCase& c : cases) {
    TNexusInput input(c.text);
    input.SkipLine();
    EXPECT_EQ(input.CurrentChar(), c.next) << c.text;
    EXPECT_EQ(input.Line(), c.line) << c.text;
  }
}

TEST(Input, ColumnsPast32767AreCounted) {
  TNexusInput input(std::string(40000, 'a'));
  while (!input.AtEnd()) input.ReadChar();
  // Columns start at 1 and positions at 0. Both values are beyond a signed 16-bit counter, and
  // they stay at the last byte's place once the end is reached.
  EXPECT_EQ(input.Column(), 40000);
  EXPECT_EQ(input.Position(), 39999);
}

TEST(Input, LinesPast32767AreCounted) {
  TNexusInput input(std::string(40003, '\n') + "x");
  while (input.CurrentChar() != 'x') input.ReadChar();
  EXPECT_EQ(input.Line(), 40004);
  EXPECT_EQ(input.Column(), 1);
}

class InputFile : public testing::Test {
 protected:
  std::string Write(const std::string& text) {
    // The running test's name goes into the file name, so tests in this fixture do not overwrite
    // each other's file.
    path_ = std::filesystem::path(testing::TempDir()) /
            ("nexus_lexer_" + std::string(testing::UnitTest::GetInstance()->current_test_info()->name()));
    // Binary mode keeps carriage returns and line feeds byte for byte.
    std::FILE* f = std::fopen(path_.c_str(), "wb");
    EXPECT_NE(f, nullptr);
    std::fwrite(text.data(), 1, text.size(), f);
    std::fclose(f);
    return path_.string();
  }
  void TearDown() override {
    if (!path_.empty()) std::filesystem::remove(path_);
  }
  std::filesystem::path path_;
};

// Peeks and carriage returns that straddle the 64 KiB blocks of a file read as from memory.
TEST_F(InputFile, ReadsLikeTheSameTextInMemory) {
  std::string text;
  // 200000 bytes span three block boundaries, at 65536, 131072 and 196608. The numbers grow in
  // width and the line ends come at steps of 7, 11 and 13, so the boundaries meet the text at
  // varied points.
  for (int i = 0; text.size() < 200000; ++i) {
    text += JoinText("x", std::to_string(i), ":1.5e-05 ");
    if (i % 7 == 0) text += "\r";
    if (i % 11 == 0) text += "\r\n";
    if (i % 13 == 0) text += "[!c]\n";
  }
  const std::string name = Write(text);
  TNexusInput file;
  ASSERT_TRUE(file.Open(name));
  TNexusInput memory(text);
  TNexusLexer from_file(file), from_memory(memory);
  DisplayBuffer().Init("test");
  int tokens = 0;
  do {
    from_file.NextToken();
    from_memory.NextToken();
    ASSERT_EQ(from_file.Kind(), from_memory.Kind()) << tokens;
    ASSERT_EQ(from_file.TokenView(), from_memory.TokenView()) << tokens;
    ASSERT_EQ(file.Line(), memory.Line());
    ASSERT_EQ(file.Column(), memory.Column());
    ASSERT_EQ(file.Position(), memory.Position());
    ++tokens;
  } while (from_file.Kind() != tkEndOfFile);
  // Guards against both lexers stopping early in the same way: a piece gives at least a word, a
  // colon, a number and a blank.
  EXPECT_GT(tokens, 20000);
  EXPECT_EQ(from_file.TakeOutputComments(), from_memory.TakeOutputComments());
}

TEST_F(InputFile, BlockBoundaryInsideAnExponent) {
  // The `e` is the last byte of the first block; its sign and digit come with the second.
  std::string text(65536 - 3, ' ');
  // The blanks fill offsets 0 to 65532, so 1 is at 65533, the period at 65534, e at 65535 and the
  // minus at 65536. A look ahead that stopped at the block's end would give the number 1. and then
  // a word e.
  text += "1.e-5 x";
  const std::string name = Write(text);
  TNexusInput input;
  ASSERT_TRUE(input.Open(name));
  TNexusLexer lexer(input);
  do lexer.NextToken();
  while (lexer.Kind() == tkSpace);
  EXPECT_EQ(lexer.Kind(), tkNumber);
  EXPECT_EQ(lexer.TokenText(), "1.e-5");
}

TEST_F(InputFile, MissingFileDoesNotOpen) {
  TNexusInput input;
  EXPECT_FALSE(input.Open(std::string(TREVISK_TEST_DATA) + "/files/data/no_such_file.nex"));
  EXPECT_TRUE(input.AtEnd());
}

TEST_F(InputFile, CloseEndsTheInput) {
  TNexusInput input;
  ASSERT_TRUE(input.Open(Write("abc")));
  EXPECT_EQ(input.CurrentChar(), 'a');
  // Two bytes are still unread here; Close drops them.
  input.Close();
  EXPECT_TRUE(input.AtEnd());
  EXPECT_EQ(input.ReadChar(), 0);
}

}  // namespace
