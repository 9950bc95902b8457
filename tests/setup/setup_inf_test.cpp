/*
 * Pins how the installer's description file is read, including what happens to careless input.
 * ReadSetupInfText takes the whole text, follows the section headers and fills one TSetupInfo;
 * ParseFileLine splits a single line of the files section; LoadSetupInf does the same as the first
 * for a file on disk. Malformed lines are not errors: they give empty texts, zeros or repeated
 * fields, and the tables below fix which. Apart from the last test, the input is passed as text
 * and no file is touched.
 */
#include "setup/setup_inf.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

// The input mixes a comment line, trailing blanks and tabs, and one line ending in "\r\n" among
// plain ones. The values must come out without any of these.
TEST(SetupInf, ReadsTheThreeSectionsInOrder) {
  const TSetupInfo info = ReadSetupInfText(
      "; TREVISK\n"
      "[Application]\n"
      "AppName=TREVISK\n"
      "DefDir=~/trevisk \t\r\n"
      "DefPMGroup=TREVISK Tools  \n"
      "SpaceNeeded=2826240\n"
      "[Disks]\n"
      "1=TREVISK 2.0 disk 1\n"
      "2=TREVISK 2.0 disk 2\n"
      "[Files]\n"
      "trevisk,1,Y,TREVISK,N,icons/trevisk.svg\n"
      "TVW.INI,2,N,,N,\n"
      "[End]\n");
  EXPECT_EQ(info.AppName, "TREVISK");
  EXPECT_EQ(info.DefDir, "~/trevisk");
  EXPECT_EQ(info.DefPMGroup, "TREVISK Tools");
  EXPECT_EQ(info.SpaceNeeded, 2826240);
  EXPECT_EQ(info.DiskLabel(1), "TREVISK 2.0 disk 1");
  EXPECT_EQ(info.DiskLabel(2), "TREVISK 2.0 disk 2");
  // A disk that is not listed gives an empty label and no error.
  EXPECT_EQ(info.DiskLabel(3), "");
  EXPECT_EQ(info.DiskLines, 2);
  ASSERT_EQ(info.FileCount(), 2);
  EXPECT_EQ(info.Files[0], (TFileRecord{"trevisk", 1, true, "TREVISK", false, "icons/trevisk.svg"}));
  // Two commas in a row give an empty field, and so does a comma at the end of the line.
  EXPECT_EQ(info.Files[1], (TFileRecord{"TVW.INI", 2, false, "", false, ""}));
}

// "[End]" stops the reading and does not merely close the section: the later "[Application]"
// header cannot open a new one, so neither B.EXE nor the name is taken.
TEST(SetupInf, LinesAfterEndAreNotRead) {
  const TSetupInfo info = ReadSetupInfText(
      "[Files]\n"
      "A.EXE,1,N,,N,\n"
      "[End]\n"
      "B.EXE,1,N,,N,\n"
      "[Application]\n"
      "AppName=Late\n");
  ASSERT_EQ(info.FileCount(), 1);
  EXPECT_EQ(info.Files[0].Name, "A.EXE");
  EXPECT_EQ(info.AppName, "");
}

// Section headers are substring tests, "[End]" first, then "[Disks]", "[Files]", "[Application]",
// case-sensitive; any other "[" line ends the section.
TEST(SetupInf, SectionHeadersAreSubstringTestsInTheirOrder) {
  struct TCase {
    const char* text;
    int files;
    const char* appName;
  };
  // In the first case the second header holds both "[Files]" and "[End]". "[End]" is tested first,
  // so reading stops and B is not counted, which leaves one file. The case with leading blanks
  // shows that they are skipped before headers, file lines and the ";" of a comment, and that an
  // empty line is no file. The last one ends its lines with "\r\n", a lone "\r" and nothing at
  // all, and still gives three files.
  const std::vector<TCase> cases = {
      {"[Files]\nA,1\n[Files] [End]\nB,1\n", 1, ""},
      {"[Files]\nA,1\n[Application][Files]\nB,1\n", 2, ""},  // "[Files]" wins over "[Application]"
      {"[Files]\nA,1\n[Disks][Files]\nB,1\n", 1, ""},        // "[Disks]" wins: B is a disk line
      {"[Files]\nA,1\n[files]\nB,1\n", 1, ""},               // case-sensitive: no section
      {"[Files]\nA,1\n[Other]\nB,1\n[Application]\nAppName=X\n", 1, "X"},
      {"  \t[Files]\n\tA,1\n   ; B,1\n\n[Application]\n  AppName=Y\n", 1, "Y"},
      {"A,1\n[Files]\nB,1\n", 1, ""},         // before any section: skipped
      {"[Files]\r\nA,1\r\nB,1\rC,1", 3, ""},  // every line end
  };
  for (const TCase& c : cases) {
    const TSetupInfo info = ReadSetupInfText(c.text);
    EXPECT_EQ(info.FileCount(), c.files) << c.text;
    EXPECT_EQ(info.AppName, c.appName) << c.text;
  }
}

// The key may stand anywhere in the line, and the value starts after the "=". The number skips
// leading blanks and stops at the first character that is not a digit, so "  1200 bytes" is 1200.
// The group name loses only its trailing blanks.
TEST(SetupInf, ApplicationLinesAreFoundByTheKeyTheyContain) {
  const TSetupInfo info = ReadSetupInfText(
      "[Application]\n"
      "MyAppName=Found by substring\n"
      "DefDir\n"  // no "=": nothing to take
      "SpaceNeeded=  1200 bytes\n"
      "DefPMGroup= leading blank kept\t \n");
  EXPECT_EQ(info.AppName, "Found by substring");
  EXPECT_EQ(info.DefDir, "");
  EXPECT_EQ(info.SpaceNeeded, 1200);
  EXPECT_EQ(info.DefPMGroup, " leading blank kept");
}

TEST(SetupInf, SpaceNeededIsASigned32BitNumber) {
  // Text that does not start with a number gives 0, and values outside the range stop at the
  // nearest limit instead of wrapping round. The lowest value is written as a subtraction because
  // 2147483648 does not fit an int.
  const std::vector<std::pair<const char*, int32_t>> cases = {{"0", 0},
                                                              {"-5", -5},
                                                              {"x12", 0},
                                                              {"2147483647", 2147483647},
                                                              {"99999999999", 2147483647},
                                                              {"-99999999999", -2147483647 - 1}};
  for (const auto& [text, value] : cases) {
    EXPECT_EQ(ReadSetupInfText(std::string("[Application]\nSpaceNeeded=") + text).SpaceNeeded, value) << text;
  }
}

// The limit counts bytes, not characters. The first label is cut from 23 digits to 20. In the
// second the last character would need bytes 20 and 21, so it is dropped whole and the label ends
// at 19 bytes, still valid UTF-8.
TEST(SetupInf, DiskLabelsKeepTwentyBytesWithoutCuttingACharacter) {
  const TSetupInfo info = ReadSetupInfText(
      "[Disks]\n"
      "1=12345678901234567890123\n"
      "2=1234567890123456789é\n"  // é is two bytes: 19 + 2 > 20
      " 3 =Three\n"
      "junk\n");
  EXPECT_EQ(info.DiskLabel(1), "12345678901234567890");
  EXPECT_EQ(info.DiskLabel(2), "1234567890123456789");
  // Blanks on both sides of the disk number are ignored.
  EXPECT_EQ(info.DiskLabel(3), "Three");
  // DiskLines counts lines, not labels: "junk" names no disk but is the fourth line of the
  // section.
  EXPECT_EQ(info.DiskLines, 4);
}

TEST(SetupInf, FileLinesSplitIntoSixFieldsWithTheirTrimming) {
  struct TCase {
    const char* line;
    TFileRecord record;
  };
  // Each field is cut off at the next comma, and when none is left the remainder serves for all
  // later fields. In "VIEW.EXE,1" the remainder "1" is read as disk 1, holds no "Y" for either
  // flag, and becomes both title and icon. In "VIEW.EXE,Y" the same rule gives disk 0 and sets
  // both flags. The flag test is case-sensitive, so "yes" is false and "xYz" is true. Disk 257
  // keeps its low eight bits: 257 - 256 = 1.
  const std::vector<TCase> cases = {
      {"VIEW.EXE,1,Y,Viewer,N,VIEW.EXE", {"VIEW.EXE", 1, true, "Viewer", false, "VIEW.EXE"}},
      // name and title lose trailing blanks, the disk its leading ones, the icon both
      {"VIEW.EXE  ,  2,Y,My Viewer  ,Y,  view.svg  ", {"VIEW.EXE", 2, true, "My Viewer", true, "view.svg"}},
      // leading blanks of the name and title stay
      {"A , 1 ,N, T,N,", {"A", 1, false, " T", false, ""}},
      // the flags are substring tests for "Y"
      {"A,1,yes,T,xYz,I", {"A", 1, false, "T", true, "I"}},
      // with no "," left the rest of the line is every field that follows
      {"VIEW.EXE,1", {"VIEW.EXE", 1, false, "1", false, "1"}},
      {"VIEW.EXE,Y", {"VIEW.EXE", 0, true, "Y", true, "Y"}},
      {"LONE", {"LONE", 0, false, "LONE", false, "LONE"}},
      {"A,1,Y,Title", {"A", 1, true, "Title", false, "Title"}},
      // disk numbers are 8-bit
      {"A,257,N,,N,", {"A", 1, false, "", false, ""}},
      {"A,,N,,N,", {"A", 0, false, "", false, ""}},
  };
  for (const TCase& c : cases) EXPECT_EQ(ParseFileLine(c.line), c.record) << c.line;
}

TEST(SetupInf, LoadingAMissingFileGivesNothing) {
  // A missing file gives no value at all, which a caller can tell from a file that was read but
  // held nothing useful.
  EXPECT_FALSE(LoadSetupInf("/nonexistent/SETUP.INF").has_value());
  // The process number keeps test runs at the same time from sharing one file.
  const std::filesystem::path path =
      std::filesystem::path(::testing::TempDir()) / ("setup_inf_" + std::to_string(::getpid()));
  // The stream is a temporary, closed at the end of the statement, so the text is on disk before
  // it is loaded.
  std::ofstream(path) << "[Application]\nAppName=On disk\n";
  const std::optional<TSetupInfo> info = LoadSetupInf(path.string());
  // Removed before the checks, so that a failing one leaves no file behind.
  std::filesystem::remove(path);
  ASSERT_TRUE(info.has_value());
  EXPECT_EQ(info->AppName, "On disk");
}

}  // namespace
