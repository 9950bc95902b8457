/*
 * Exercises a text buffer that cuts long rows, keeps the most recent bytes in a ring and can copy
 * its text to an echo file or save it. Text goes in through Append or through Output(), which
 * feeds the global DisplayBuffer(), and is read back as a whole, line by line, through a listener
 * or from a file. Most tests build the expected text beside the buffer and compare the two. The
 * fixture fixes the clock before Init, because Init writes the date into the buffer, and gives
 * every test its own temporary folder.
 */
#include "output/display_buffer.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "output/error_info.h"
#include "tests/test_support.h"

namespace {

namespace fs = std::filesystem;

// Must agree with the time that SetUp puts into TREVISK_CLOCK.
const std::string kDateLine = "Mon, 21 December 2026, 12:05 PM\n";

// Gives the expected LineCount, since the buffer counts line ends and leaves out an unfinished
// last line.
int LineFeeds(const std::string& text) {
  return static_cast<int>(std::count(text.begin(), text.end(), '\n'));
}

// One call of the ForEachLine callback. Two pieces in a row can carry the same line number when a
// line lies across the end of the ring.
struct Piece {
  int line;
  std::string text;
};

// Both ends of the range are inclusive. The text is copied because a view is not sure to stay
// valid once the callback has returned.
std::vector<Piece> Pieces(const TDisplayBuffer& buffer, int from, int to) {
  std::vector<Piece> pieces;
  buffer.ForEachLine(from, to, [&](int line, std::string_view text) {
    pieces.push_back({line, std::string(text)});
  });
  return pieces;
}

// Each test starts from a fresh global buffer under a fixed clock, in a folder of its own.
class DisplayBufferTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The old value has to be saved before the next line overwrites it.
    if (const char* value = std::getenv("TREVISK_CLOCK")) saved_clock_ = value;
    setenv("TREVISK_CLOCK", "2026-12-21 12:05:00", 1);
    ResetGlobals();
    // mkdtemp replaces the six X's in place, so the name must be a string that can be written to.
    std::string name = (fs::temp_directory_path() / "display_buffer_test-XXXXXX").string();
    ASSERT_NE(mkdtemp(name.data()), nullptr);
    folder_ = name;
    DisplayBuffer().Init("Test");
  }
  void TearDown() override {
    ResetGlobals();
    fs::remove_all(folder_);
    // An empty optional means the variable was not set before the test. It is then removed again,
    // because an empty value is not the same as no value.
    if (saved_clock_) {
      setenv("TREVISK_CLOCK", saved_clock_->c_str(), 1);
    } else {
      unsetenv("TREVISK_CLOCK");
    }
  }

  fs::path folder_;

 private:
  std::optional<std::string> saved_clock_;
};

TEST_F(DisplayBufferTest, InitWritesTheTitleAndTheDateLine) {
  TDisplayBuffer& buffer = DisplayBuffer();
  EXPECT_EQ(buffer.Title(), "Test");
  EXPECT_EQ(buffer.Text(), "Test\n" + kDateLine);
  EXPECT_EQ(buffer.LineCount(), 2);
  EXPECT_EQ(buffer.ByteCount(), static_cast<int>(buffer.Text().size()));
  EXPECT_FALSE(buffer.Wrapped());
  EXPECT_FALSE(buffer.EchoOn());
  EXPECT_TRUE(buffer.Modified());
}

TEST(DisplayBufferDeathTest, TheGlobalBufferStartsWithTheProgramTitle) {
  // The threadsafe style runs the test program again for the child, where a plain fork would
  // inherit a global buffer that earlier tests had already created. The fixture is not used here,
  // since its SetUp calls Init and would replace the title under test.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // A fresh process, so that the buffer is created here by its first use.
  EXPECT_EXIT(
      {
        setenv("TREVISK_CLOCK", "2026-12-21 12:05:00", 1);
        const bool fresh =
            DisplayBuffer().Title() == "TREVISK 2.0" && DisplayBuffer().Text() == "TREVISK 2.0\n" + kDateLine;
        std::exit(fresh ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

TEST_F(DisplayBufferTest, TitleIsCutToItsLimitAtACharacterBoundary) {
  TDisplayBuffer buffer;
  // 127 one-byte letters and a two-byte character make 129 bytes. The last character must go as a
  // whole, as half of it would not be valid UTF-8.
  buffer.Init(std::string(127, 't') + "\xC3\xA9");
  EXPECT_EQ(buffer.Title(), std::string(127, 't'));
}

TEST_F(DisplayBufferTest, WriteStatementsGoThroughTheSink) {
  // The second argument is the least width: 42 in five places gets three spaces in front, and
  // 0.333 in eight places gets three as well. The third argument of RealText is the number of
  // decimals.
  Write(Output(), "n = ", IntText(42, 5), ", x = ", RealText(1.0 / 3, 8, 3));
  WriteLn(Output(), '!');
  WriteLn(Output());
  EXPECT_EQ(DisplayBuffer().Text(), "Test\n" + kDateLine + "n =    42, x =    0.333!\n\n");
  EXPECT_EQ(DisplayBuffer().LineCount(), 4);
}

TEST_F(DisplayBufferTest, ARowOf252CharactersEndsThereAndTheRestGoesOnOnTheNextRow) {
  const std::string a(600, 'a');
  const std::string e = "\xC3\xA9";  // é, two bytes
  std::string box;                     // 300 box-drawing characters, three bytes each
  for (int i = 0; i < 300; ++i) box += "\xE2\x94\x80";
  // Cutting at 3 * n bytes is right only because every character in box takes three bytes.
  const auto boxes = [&box](size_t n) { return box.substr(0, 3 * n); };
  struct Case {
    const char* name;
    std::string statement;
    std::string appended;
  };
  // A row is ended as soon as it holds 252 characters, even if nothing follows. A line end that
  // the statement itself brings at that point is taken as the same one, so 252 letters give the
  // same text with and without it. For 511 letters the rows are 252, 252 and 7.
  const Case cases[] = {
      {"251", a.substr(0, 251), a.substr(0, 251)},
      {"251 and a line end", a.substr(0, 251) + "\n", a.substr(0, 251) + "\n"},
      {"252 ends its row", a.substr(0, 252), a.substr(0, 252) + "\n"},
      {"252 and its own line end: no second one", a.substr(0, 252) + "\n", a.substr(0, 252) + "\n"},
      {"255", a.substr(0, 255), a.substr(0, 252) + "\n" + a.substr(0, 3)},
      {"300", a.substr(0, 300), a.substr(0, 252) + "\n" + a.substr(0, 48)},
      {"300 and a line end", a.substr(0, 300) + "\n", a.substr(0, 252) + "\n" + a.substr(0, 48) + "\n"},
      {"504", a.substr(0, 504), a.substr(0, 252) + "\n" + a.substr(0, 252) + "\n"},
      {"511", a.substr(0, 511), a.substr(0, 252) + "\n" + a.substr(0, 252) + "\n" + a.substr(0, 7)},
      // Characters, not bytes: "é" is the 252nd character.
      {"a two-byte 252nd character", a.substr(0, 251) + e + "b", a.substr(0, 251) + e + "\nb"},
      {"254 and a character across the device's pieces", a.substr(0, 254) + e + "b",
       a.substr(0, 252) + "\n" + a.substr(0, 2) + e + "b"},
      {"100 three-byte characters are one row", boxes(100) + "\n", boxes(100) + "\n"},
      {"252 three-byte characters", boxes(252) + "x", boxes(252) + "\nx"},
      {"300 three-byte characters", boxes(300), boxes(252) + "\n" + boxes(48)},
      // Only a row that reaches the limit is cut, however long the statement.
      {"short rows in one long statement", "one\n" + a.substr(0, 250) + "\ntwo\n" + a.substr(0, 10),
       "one\n" + a.substr(0, 250) + "\ntwo\n" + a.substr(0, 10)},
      {"a long row between short ones", "one\n" + a.substr(0, 260) + "\ntwo",
       "one\n" + a.substr(0, 252) + "\n" + a.substr(0, 8) + "\ntwo"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Starts each case at the beginning of a row; an unfinished row from the case before would
    // move the place of the cut.
    DisplayBuffer().Init("Test");
    Write(Output(), c.statement);
    EXPECT_EQ(DisplayBuffer().Text(), "Test\n" + kDateLine + c.appended);
    EXPECT_EQ(DisplayBuffer().LineCount(), 2 + LineFeeds(c.appended));
    // Appending the text directly cuts it the same way.
    TDisplayBuffer direct;
    // This buffer has had no Init, so its text is the statement alone, without title and date.
    direct.Append(c.statement);
    EXPECT_EQ(direct.Text(), c.appended);
  }
}

TEST_F(DisplayBufferTest, NoCharacterIsLostAtTheCut) {
  // A 1000-character note of digits: every character comes back, in rows of 252 at most.
  std::string note;
  for (int i = 0; note.size() < 1000; ++i) note += std::to_string(i % 10);
  TDisplayBuffer buffer;
  buffer.Append(note + "\n");
  std::string joined;
  // The 1001 bytes become rows of 252, 252, 252 and 244 digits. Each row ends in a line feed,
  // either inserted or the note's own, which is why up to 253 bytes are allowed and the last byte
  // is taken off before joining.
  buffer.ForEachLine(0, buffer.LineCount(), [&](int, std::string_view row) {
    EXPECT_LE(row.size(), 253u);
    joined += row.substr(0, row.size() - 1);
  });
  EXPECT_EQ(joined, note);
}

TEST_F(DisplayBufferTest, TheDevicePiecesCountCharacters) {
  // 300 two-byte characters without a line end: the listener sees pieces of at most 255
  // characters, each whole.
  std::string text;
  for (int i = 0; i < 300; ++i) text += "\xC3\xA9";
  TDisplayBuffer buffer;
  std::vector<std::string> pieces;
  buffer.SetListener([&](std::string_view piece) { pieces.emplace_back(piece); });
  buffer.Append(text);
  ASSERT_EQ(pieces.size(), 2u);
  EXPECT_EQ(CharCount(pieces[0]), 255);
  // The inserted line end counts as one of the 255 characters: 252 characters, the line end and 2
  // more, which is 504 + 1 + 4 = 509 bytes. The other 46 characters come in the second piece.
  EXPECT_EQ(pieces[0].size(), 2u * 252 + 1 + 2u * 2);
  EXPECT_EQ(pieces[0] + pieces[1], text.substr(0, 2 * 252) + "\n" + text.substr(2 * 252));
}

TEST_F(DisplayBufferTest, TheRingKeepsTheMostRecentBytes) {
  // The string written is the model: it keeps everything ever appended, and the ring must equal
  // its tail after every single line, not just at the end.
  TDisplayBuffer buffer;
  buffer.Init("Test");
  std::string written = buffer.Text();
  // 40 000 bytes in numbered lines of 80 bytes.
  for (int line = 0; written.size() < 40000; ++line) {
    const std::string text = PadLeft(std::to_string(line), 5) + std::string(74, '.') + "\n";
    buffer.Append(text);
    written += text;
    const std::string held = buffer.Text();
    const size_t kept = std::min(written.size(), static_cast<size_t>(TDisplayBuffer::kCapacity));
    ASSERT_EQ(held, written.substr(written.size() - kept)) << line;
    ASSERT_EQ(buffer.ByteCount(), static_cast<int>(kept));
    ASSERT_EQ(buffer.LineCount(), LineFeeds(held));
    // A buffer filled exactly to its capacity has lost nothing and does not yet count as wrapped.
    ASSERT_EQ(buffer.Wrapped(), written.size() > static_cast<size_t>(TDisplayBuffer::kCapacity));
  }
  EXPECT_EQ(buffer.ByteCount(), 32766);

  // Line 0 is what is left of the line that was partly overwritten; line 1 is the oldest whole one.
  const std::string held = buffer.Text();
  const size_t firstFeed = held.find('\n');
  const std::vector<Piece> first = Pieces(buffer, 0, 1);
  ASSERT_GE(first.size(), 2u);
  EXPECT_EQ(first[0].line, 0);
  EXPECT_EQ(first[0].text, held.substr(0, firstFeed + 1));
  EXPECT_EQ(first.back().line, 1);
  const std::string oldestWhole = held.substr(firstFeed + 1, 80);
  EXPECT_EQ(oldestWhole.size(), 80u);
  EXPECT_EQ(oldestWhole.back(), '\n');
  std::string line1;
  for (const Piece& piece : first) {
    if (piece.line == 1) line1 += piece.text;
  }
  EXPECT_EQ(line1, oldestWhole);
  // The held text starts at written.size() - held.size() in the model. Adding the cut-off first
  // line and its line feed gives the place where the oldest whole line begins.
  const size_t oldestStart = written.size() - held.size() + firstFeed + 1;
  EXPECT_EQ(oldestWhole, written.substr(oldestStart, 80));
}

TEST_F(DisplayBufferTest, TheRingAlwaysStartsWithAWholeCharacter) {
  // Rows of two-, three- and four-byte characters, shifted by 0..3 bytes, so that the overwritten
  // text ends at every place inside a character.
  const std::string kinds[] = {"\xC3\xA9", "\xE2\x94\x80", "\xF0\x9F\x8C\xB3"};
  for (const std::string& character : kinds) {
    for (int shift = 0; shift < 4; ++shift) {
      SCOPED_TRACE(std::to_string(character.size()) + " bytes, shifted by " + std::to_string(shift));
      TDisplayBuffer buffer;
      std::string written(static_cast<size_t>(shift), 's');
      buffer.Append(written);
      std::string row;
      // A row takes 141, 211 or 281 bytes, depending on the character. Even the shortest gives 56
      // 400 bytes in 400 rows, so the ring wraps in every case.
      for (int i = 0; i < 70; ++i) row += character;
      row += '\n';
      for (int n = 0; n < 400; ++n) {
        buffer.Append(row);
        written += row;
        const std::string held = buffer.Text();
        ASSERT_EQ(held.size(), static_cast<size_t>(buffer.ByteCount()));
        ASSERT_LE(held.size(), static_cast<size_t>(TDisplayBuffer::kCapacity));
        // Whole characters are dropped, never more than one character's bytes beyond the capacity.
        ASSERT_GT(held.size() + character.size(), static_cast<size_t>(std::min<size_t>(written.size(), 32766)));
        ASSERT_EQ(held, written.substr(written.size() - held.size()));
        // In UTF-8 the bytes after the first one of a character have 10 as their top two bits.
        // Masking with 0xC0 and finding 0x80 would mean that the ring starts inside a character.
        ASSERT_NE(static_cast<unsigned char>(held[0]) & 0xC0, 0x80) << n;
        ASSERT_EQ(buffer.LineCount(), LineFeeds(held));
      }
      // What is saved starts as the ring does.
      const fs::path saved = folder_ / "b.out";
      ASSERT_EQ(buffer.SaveToFile(saved.string()), 0);
      EXPECT_EQ(ReadText(saved), buffer.Text());
    }
  }
}

TEST_F(DisplayBufferTest, ALineAcrossTheEndOfTheRingComesInTwoPieces) {
  TDisplayBuffer buffer;
  buffer.Init("Test");
  while (!buffer.Wrapped() || buffer.StartPos() < buffer.EndPos()) buffer.Append(std::string(79, 'x') + "\n");
  // The oldest text runs from StartPos to the end of the ring, the newest from 0 to EndPos.
  const std::string held = buffer.Text();
  // The loop above stops once the oldest text reaches to the end of the ring and the newest has
  // begun again at 0. This is the number of bytes in the older of the two runs.
  const size_t firstRun = TDisplayBuffer::kRingSize - buffer.StartPos();
  // If a line feed lay on the last byte of the ring, no line would be split and the rest of the
  // test would have nothing to find.
  ASSERT_NE(held[firstRun - 1], '\n') << "the ring's end falls between two lines";
  const std::vector<Piece> pieces = Pieces(buffer, 0, buffer.LineCount());
  std::string joined;
  std::vector<int> splitLines;
  for (size_t i = 0; i < pieces.size(); ++i) {
    joined += pieces[i].text;
    // Two neighbouring pieces with one line number are the two halves of a split line.
    if (i > 0 && pieces[i].line == pieces[i - 1].line) splitLines.push_back(pieces[i].line);
  }
  EXPECT_EQ(joined, held);
  ASSERT_EQ(splitLines.size(), 1u);
  const int split = splitLines[0];
  std::string line;
  size_t before = 0;
  for (const Piece& piece : pieces) {
    if (piece.line == split) line += piece.text;
    if (piece.line < split) before += piece.text.size();
  }
  EXPECT_EQ(line, std::string(79, 'x') + "\n");
  // The split line must begin before the end of the ring and finish behind it, so firstRun lies
  // strictly between its start and its end.
  EXPECT_LT(before, firstRun);
  EXPECT_GT(before + line.size(), firstRun);
  EXPECT_EQ(pieces.back().line, buffer.LineCount() - 1);
}

TEST_F(DisplayBufferTest, ForEachLineHandsOnTheRangeAndTheUnfinishedLineLast) {
  TDisplayBuffer buffer;
  buffer.Init("Test");
  buffer.Append("one\n");
  buffer.Append("two\n");
  buffer.Append("thr");
  buffer.Append("ee");
  // Lines count from 0: the title is 0, the date 1, "one" 2 and "two" 3.
  const std::vector<Piece> middle = Pieces(buffer, 1, 3);
  ASSERT_EQ(middle.size(), 3u);
  EXPECT_EQ(middle[0].line, 1);
  EXPECT_EQ(middle[0].text, kDateLine);
  EXPECT_EQ(middle[1].text, "one\n");
  EXPECT_EQ(middle[2].line, 3);
  EXPECT_EQ(middle[2].text, "two\n");
  // With four finished lines, LineCount is also the number of the unfinished one. The two appends
  // that built it come back as one piece, and an upper end far past the text does no harm.
  const std::vector<Piece> last = Pieces(buffer, buffer.LineCount(), 1000);
  ASSERT_EQ(last.size(), 1u);
  EXPECT_EQ(last[0].line, 4);
  EXPECT_EQ(last[0].text, "three");
  // A range that starts behind the last line, or whose end lies before its start, gives no calls
  // at all.
  EXPECT_TRUE(Pieces(buffer, 6, 1000).empty());
  EXPECT_TRUE(Pieces(buffer, 3, 2).empty());
}

TEST_F(DisplayBufferTest, ClearStartsAgainWithItsOwnTwoLines) {
  TDisplayBuffer buffer;
  buffer.Init("Test");
  while (!buffer.Wrapped()) buffer.Append(std::string(99, 'y') + "\n");
  // Cleared first, so that the flag found set below can only come from Clear.
  buffer.SetModified(false);
  buffer.Clear();
  // Clear writes a title of its own and does not bring back the one given to Init.
  EXPECT_EQ(buffer.Text(), "TREVISK for Windows\n" + kDateLine);
  EXPECT_EQ(buffer.LineCount(), 2);
  EXPECT_EQ(buffer.ByteCount(), static_cast<int>(buffer.Text().size()));
  EXPECT_EQ(buffer.StartPos(), 0);
  EXPECT_FALSE(buffer.Wrapped());
  // The two lines count as a change: ending now still asks to save.
  EXPECT_TRUE(buffer.Modified());
}

TEST_F(DisplayBufferTest, EveryAppendSetsModified) {
  TDisplayBuffer& buffer = DisplayBuffer();
  buffer.SetModified(false);
  WriteLn(Output(), "x");
  EXPECT_TRUE(buffer.Modified());
  buffer.SetModified(false);
  // An empty statement adds no text and so leaves the flag as it was.
  Write(Output(), "");
  EXPECT_FALSE(buffer.Modified());
}

TEST_F(DisplayBufferTest, TimeUsedEndsAReport) {
  TDisplayBuffer& buffer = DisplayBuffer();
  buffer.StartTiming();
  EXPECT_EQ(buffer.StartTime().Hour, 12);
  EXPECT_EQ(buffer.StartTime().Minute, 5);
  WriteLn(Output(), "COMMAND: Trees Consensus");
  // Puts an empty line before and after the time. The fixed clock reads the same at start and
  // stop, which makes the elapsed time 0:00.
  buffer.ReportTimeUsed();
  EXPECT_EQ(buffer.ElapsedText(), "0:00 minute(s)");
  EXPECT_EQ(buffer.Text(),
            "Test\n" + kDateLine + "COMMAND: Trees Consensus\n\nTime used: 0:00 minute(s)\n\n");
}

TEST_F(DisplayBufferTest, EchoCopiesTheTextAsItArrives) {
  TDisplayBuffer& buffer = DisplayBuffer();
  const fs::path echo = folder_ / "LOG.OUT";
  // The last argument chooses between emptying the file (true) and adding to it (false). Opening
  // creates the file but copies nothing until SetEcho(true).
  buffer.OpenEchoFile(echo.string(), true);
  EXPECT_FALSE(HasError());
  EXPECT_EQ(buffer.EchoFileName(), echo.string());
  EXPECT_TRUE(fs::exists(echo));
  buffer.SetEcho(true);
  ASSERT_TRUE(buffer.EchoOn());
  WriteLn(Output(), "first");
  Write(Output(), std::string(300, 'z'));
  // Flushed with every piece: the file is complete without closing it.
  EXPECT_EQ(ReadText(echo), "first\n" + std::string(252, 'z') + "\n" + std::string(48, 'z'));
  buffer.SetEcho(false);
  WriteLn(Output(), "not echoed");
  EXPECT_EQ(ReadText(echo), "first\n" + std::string(252, 'z') + "\n" + std::string(48, 'z'));
  EXPECT_FALSE(HasError());

  // Append keeps what is there; Replace empties it.
  buffer.OpenEchoFile(echo.string(), false);
  buffer.SetEcho(true);
  // The echo file ended in the middle of a row of z's, so "more" follows them directly. The line
  // written while echo was off is in the buffer only.
  WriteLn(Output(), "more");
  buffer.CloseEcho();
  EXPECT_FALSE(buffer.EchoOn());
  EXPECT_EQ(ReadText(echo), "first\n" + std::string(252, 'z') + "\n" + std::string(48, 'z') + "more\n");
  // Replacing empties the file at once, before echo is switched on.
  buffer.OpenEchoFile(echo.string(), true);
  EXPECT_EQ(ReadText(echo), "");
  EXPECT_FALSE(HasError());
}

TEST_F(DisplayBufferTest, AFailingEchoFileKeepsTheTextAndSwitchesEchoOff) {
  if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  TDisplayBuffer& buffer = DisplayBuffer();
  // /dev/full can be opened, but writing to it fails as on a full disk. The error therefore arises
  // while text is being echoed and not when the file is chosen.
  buffer.OpenEchoFile("/dev/full", false);
  ASSERT_FALSE(HasError());
  buffer.SetEcho(true);
  ASSERT_TRUE(buffer.EchoOn());
  WriteLn(Output(), "the report");
  EXPECT_EQ(ErrorInfo().Code, kErrDiskWrite);
  EXPECT_FALSE(buffer.EchoOn());
  EXPECT_EQ(buffer.Text(), "Test\n" + kDateLine + "the report\n");
  ResetErrorInfo();
  // With echo off after the failure, later text must reach the buffer without raising the error
  // again.
  WriteLn(Output(), "later");
  EXPECT_FALSE(HasError());
  EXPECT_EQ(buffer.Text(), "Test\n" + kDateLine + "the report\nlater\n");
}

TEST_F(DisplayBufferTest, AnEchoFileThatCannotBeOpenedLeavesEchoOff) {
  TDisplayBuffer& buffer = DisplayBuffer();
  const fs::path missing = folder_ / "no such folder" / "LOG.OUT";
  buffer.OpenEchoFile(missing.string(), true);
  EXPECT_EQ(ErrorInfo().Code, kErrDiskWrite);
  // Without this reset the code checked next could be left over from OpenEchoFile and would say
  // nothing about SetEcho.
  ResetErrorInfo();
  buffer.SetEcho(true);
  EXPECT_EQ(ErrorInfo().Code, kErrDiskWrite);
  EXPECT_FALSE(buffer.EchoOn());

  // A file chosen earlier that has since become unreachable.
  const fs::path echo = folder_ / "sub" / "LOG.OUT";
  fs::create_directory(folder_ / "sub");
  ResetErrorInfo();
  buffer.OpenEchoFile(echo.string(), true);
  ASSERT_FALSE(HasError());
  // Takes the file away together with its folder after it was accepted. SetEcho has to notice this
  // itself and may not rely on the earlier success.
  fs::remove_all(folder_ / "sub");
  buffer.SetEcho(true);
  EXPECT_EQ(ErrorInfo().Code, kErrDiskWrite);
  EXPECT_FALSE(buffer.EchoOn());
}

TEST_F(DisplayBufferTest, SavingWritesEveryLineAndReplacesTheFileWhole) {
  TDisplayBuffer buffer;
  buffer.Init("Test");
  while (!buffer.Wrapped()) buffer.Append(std::string(63, 's') + "\n");
  // The last line has no line end and must be saved just as it stands.
  buffer.Append("unfinished");
  const fs::path saved = folder_ / "buffer.out";
  {
    std::ofstream old(saved);
    old << "old contents\n";
  }
  EXPECT_EQ(buffer.SaveToFile(saved.string()), 0);
  EXPECT_EQ(ReadText(saved), buffer.Text());
  // One entry in the folder means that the old file was replaced and no helper file stayed behind.
  EXPECT_EQ(std::distance(fs::directory_iterator(folder_), fs::directory_iterator()), 1);
}

TEST_F(DisplayBufferTest, AFailedSaveReportsDiskWriteAndLeavesNoTrace) {
  TDisplayBuffer buffer;
  buffer.Init("Test");
  EXPECT_EQ(buffer.SaveToFile((folder_ / "missing" / "buffer.out").string()), kErrDiskWrite);
  EXPECT_EQ(std::distance(fs::directory_iterator(folder_), fs::directory_iterator()), 0);
  if (fs::exists("/dev/full")) {
    std::FILE* full = std::fopen("/dev/full", "w");
    ASSERT_NE(full, nullptr);
    // The text is short enough to stay in the stream's own buffer, so the error shows only when
    // that is flushed; SaveTo has to do so before it reports. The stream remains the caller's to
    // close.
    EXPECT_EQ(buffer.SaveTo(full), kErrDiskWrite);
    std::fclose(full);
  }
}

}  // namespace
