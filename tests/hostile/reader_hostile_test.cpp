// NEXUS files built to break the reader: cut short, with end-of-file bytes and bytes that are no
// UTF-8 anywhere, with tokens, nestings, leaf and tree counts and numbers past every limit. Each
// must be refused with a documented code and a place inside the file, or read as the rules say,
// and never crash.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <string>
#include <vector>

#include "core/tree.h"
#include "files/import.h"
#include "files/nexus_lexer.h"
#include "files/nexus_reader.h"
#include "files/nexus_writer.h"
#include "files/tree_file.h"
#include "output/error_info.h"
#include "output/text_sink.h"
#include "profile/profile.h"
#include "tests/hostile/hostile_support.h"

namespace {

// Every position class of the tokenizer appears in it: the header, words, a quoted label with a
// doubled quote, an output comment and a plain one, numbers with and without a fraction, blanks,
// tabs, CR LF line ends and a tree description.
const std::string kEveryClass =
    "#NEXUS\r\n"
    "BEGIN TAXA;\r\n"
    "\tDIMENSIONS NTAX=3;\r\n"
    "\tTAXLABELS 'it''s' c_1 d;\r\n"
    "END;\r\n"
    "[!an output comment] [a plain one]\r\n"
    "BEGIN TREES;\r\n"
    "\tTREE * t = ('it''s':1.5,(c_1:2,d));\r\n"
    "END;\r\n";

class ReaderHostileTest : public HostileTest {
 protected:
  // Reads `text` from a file, as File Open does.
  void Read(const std::string& text) {
    ResetErrorInfo();
    document_ = TTreeFile();
    ReadFile(document_, Write("hostile.nex", text));
  }

  TTreeFile document_;
};

// A FIFO would block the reading for ever, a folder gives nothing to read: both are refused before
// anything is opened, by File Open and by File Import alike.
TEST_F(ReaderHostileTest, WhatIsNoRegularFileIsRefusedBeforeItIsOpened) {
  const std::string fifo = Path("f.nex");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  for (const std::string& name : {fifo, folder_.string()}) {
    ResetErrorInfo();
    TTreeFile document;
    ReadFile(document, name);
    EXPECT_EQ(ErrorInfo().Code, kErrNotRegularFile) << name;
    EXPECT_EQ(ErrorMessage(), " " + name + " is not a regular file.");
    ResetErrorInfo();
    TTreeFile imported;
    ImportFile(imported, name, ftPhylip);
    EXPECT_EQ(ErrorInfo().Code, kErrNotRegularFile) << name;
  }
  ResetErrorInfo();
  TTreeFile missing;
  ReadFile(missing, Path("missing.nex"));
  EXPECT_EQ(ErrorInfo().Code, kErrFileNotFound);
}

TEST_F(ReaderHostileTest, TheBaseFileReads) {
  Read(kEveryClass);
  ASSERT_EQ(ErrorInfo().Code, 0) << ErrorMessage();
  EXPECT_EQ(document_.Main()->TreeCount(), 1);
  EXPECT_EQ(document_.Main()->Labels.LabelText(1), "it's");
}

// A block's END ends it whether or not its ";" follows, and the end of the file may follow the
// TREES block or a DISTRIBUTION block: only a cut right after an END reads.
bool EndsAfterEnd(std::string text) {
  while (!text.empty() && (text.back() == ';' || text.back() == '\n' || text.back() == '\r')) text.pop_back();
  return text.ends_with("END") || text.ends_with("ENDBLOCK");
}

TEST_F(ReaderHostileTest, AFileCutShortAnywhereIsRefusedInsideWhatIsThere) {
  for (const char* name : {"gophers.nex", "primates.nex"}) {
    const std::string whole = Example(name);
    int accepted = 0;
    for (std::size_t n = 0; n < whole.size(); ++n) {
      const std::string cut = whole.substr(0, n);
      Read(cut);
      if (ErrorInfo().Code == 0) {
        ++accepted;
        EXPECT_TRUE(EndsAfterEnd(cut)) << name << " cut at " << n << " was read";
      } else {
        EXPECT_TRUE(IsDocumentedRefusal(cut)) << name << " cut at " << n;
      }
    }
    EXPECT_GT(accepted, 0) << name;
  }
}

// Ctrl-Z ends the file wherever it stands; a NUL is no text at all and is refused at its place
// once the reader has read it (a NUL after the last END is never read).
TEST_F(ReaderHostileTest, CtrlZEndsTheFileAndNulIsRefusedWhereverTheyStand) {
  // The final END is read before anything after it.
  const std::size_t complete = kEveryClass.rfind("END;") + 3;
  for (const char end : {'\0', '\x1a'}) {
    for (std::size_t at = 0; at < kEveryClass.size(); ++at) {
      std::string text = kEveryClass;
      text.insert(at, 1, end);
      Read(text);
      const std::string where = "byte " + std::to_string(static_cast<int>(end)) + " at " + std::to_string(at);
      if (at > complete || (at == complete && end != '\0')) {
        EXPECT_EQ(ErrorInfo().Code, 0) << where;
        continue;
      }
      ASSERT_TRUE(IsDocumentedRefusal(text)) << where;
      if (end == '\0') {
        EXPECT_EQ(ErrorInfo().Code, kErrNulByte) << where;
        EXPECT_EQ(ErrorInfo().Position, static_cast<int32_t>(at)) << where;
        // A carriage return not followed by a line feed ends a line too.
        int line = 1;
        for (std::size_t i = 0; i < at; ++i) line += text[i] == '\n' || (text[i] == '\r' && text[i + 1] != '\n');
        EXPECT_EQ(ErrorInfo().Line, line) << where;
      }
      // Nothing after it is read.
      EXPECT_LE(ErrorInfo().Position, static_cast<int32_t>(at) + 1) << where;
    }
  }
}

TEST_F(ReaderHostileTest, ADistributionBlockAfterANulIsNotDroppedSilently) {
  std::string text = Example("gophers.nex");
  const std::size_t at = text.find("BEGIN DISTRIBUTION");
  ASSERT_NE(at, std::string::npos);
  text.insert(at, 1, '\0');
  Read(text);
  EXPECT_EQ(ErrorInfo().Code, kErrNulByte);
  EXPECT_EQ(ErrorInfo().Position, static_cast<int32_t>(at));
  EXPECT_GT(ErrorInfo().Column, 0);
}

TEST_F(ReaderHostileTest, AnErrorPastLine32767IsReportedAtItsLineAndColumn) {
  const std::string text = "#NEXUS\nBEGIN TREES;\n" + std::string(40001, '\n') + std::string(40000, ' ') + "TREE t = (a,b)=;\n";
  Read(text);
  EXPECT_EQ(ErrorInfo().Code, kErrSyntax);
  EXPECT_EQ(ErrorInfo().Line, 40004);
  EXPECT_GT(ErrorInfo().Column, 40000);
}

TEST_F(ReaderHostileTest, NulInsideTheOutputCommentIsRefusedAtItsPlace) {
  std::string text = kEveryClass;
  text.insert(text.find("output comment") + 3, 1, '\0');
  Read(text);
  EXPECT_EQ(ErrorInfo().Code, kErrNulByte);
  EXPECT_EQ(ErrorInfo().Line, 6);
  EXPECT_EQ(ErrorInfo().Column, 9);  // [!an out then the NUL
}

// Bytes 128..255 are letters to the tokenizer, valid UTF-8 or not; labels keep them as they are.
TEST_F(ReaderHostileTest, LabelsThatAreNoUtf8AreKeptAndWrittenBack) {
  const std::vector<std::string> labels = {"\xff\xfe",     "a\xe2\x82",        "\xc0\xaf",
                                           "\x80\x80\x80", "\xf4\x90\x80\x80", std::string(20, '\xe9'),
                                           "'..M.\xff'"};  // a bare word cannot begin with "."
  std::string text = "#NEXUS\nBEGIN TAXA;\nDIMENSIONS NTAX=7;\nTAXLABELS";
  for (const std::string& label : labels) text += " " + label;
  text += ";\nEND;\nBEGIN TREES;\nTREE t = ((1,2),(3,(4,(5,6))));\nEND;\n";
  Read(text);
  ASSERT_EQ(ErrorInfo().Code, 0) << ErrorMessage();
  const TProfile& main = *document_.Main();
  for (int i = 1; i <= 5; ++i) EXPECT_EQ(main.Labels.LabelText(i), labels[static_cast<std::size_t>(i - 1)]);
  EXPECT_EQ(main.Labels.LabelText(7), "..M.\xff");

  TStringSink drawing;
  ASSERT_TRUE(main.ListTrees(drawing, 1, 1, false, true));
  for (const int format : {exNexus, exTreesBlock, exTreesBlockTranslate, exHennig86, exPhylip, exFreqpars}) {
    EXPECT_TRUE(ExportTrees(Path("export.tre"), nullptr, format, *document_.Main())) << format;
  }
  document_.FileName = Path("saved.nex");
  ASSERT_TRUE(SaveNexus(document_));
  TTreeFile again;
  ReadFile(again, Path("saved.nex"));
  ASSERT_EQ(ErrorInfo().Code, 0) << ErrorMessage();
  for (int i = 1; i <= 7; ++i) EXPECT_EQ(again.Main()->Labels.LabelText(i), main.Labels.LabelText(i));
}

TEST_F(ReaderHostileTest, AnUnknownLabelOfNoUtf8IsReportedCutToEightyBytes) {
  const std::string label(200, '\xc3');
  Read("#NEXUS\nBEGIN TREES;\nTREE t = (a,b);\nTREE u = (a," + label.substr(0, 150) + ");\nEND;\n");
  EXPECT_EQ(ErrorInfo().Code, 46);
  EXPECT_LE(ErrorInfo().Token.size(), 80u);
  EXPECT_LE(ErrorMessage().size(), 255u);
}

// The token buffer holds 254 bytes: a longer token of any kind breaks there, and the reader does
// not read on through the other ten million.
TEST_F(ReaderHostileTest, ATenMegabyteTokenIsASyntaxErrorAtItsStart) {
  const std::string huge(10 * 1024 * 1024, '7');
  struct Case {
    const char* what;
    std::string text;
    int code;
  };
  const std::vector<Case> cases = {
      {"word",
       "#NEXUS\nBEGIN TAXA;\nDIMENSIONS NTAX=1;\nTAXLABELS a" + std::string(huge.size(), 'x') + ";\nEND;\n",
       kErrSyntax},
      // The broken token is no number.
      {"number", "#NEXUS\nBEGIN TAXA;\nDIMENSIONS NTAX=" + huge + ";\nEND;\n", kErrExpectingNumber},
      {"quoted label", "#NEXUS\nBEGIN TREES;\nTREE t = ('" + huge + "',b);\nEND;\n", kErrSyntax},
      {"command word", "#NEXUS\nBEGIN " + std::string(huge.size(), 'T') + ";\n", kErrSyntax},
  };
  for (const Case& c : cases) {
    Read(c.text);
    ASSERT_TRUE(IsDocumentedRefusal(c.text)) << c.what;
    EXPECT_EQ(ErrorInfo().Code, c.code) << c.what;
    EXPECT_LT(ErrorInfo().Position, ErrorInfo().TokenStart + 300) << c.what;
  }
}

// An output comment of any length is read (another program may write one); the notes keep what
// fits and say that they were cut.
TEST_F(ReaderHostileTest, OutputCommentsOfAnyLengthAreRead) {
  for (const std::size_t length : {std::size_t{254}, std::size_t{10 * 1024 * 1024}}) {
    Read("#NEXUS\n[!" + std::string(length, '7') + "]\nBEGIN TREES;\nTREE t = (a,b);\nEND;\n");
    ASSERT_EQ(ErrorInfo().Code, 0) << length << ": " << ErrorMessage();
    const std::string& notes = document_.Main()->Notes;
    if (length < 1023) {
      EXPECT_EQ(notes, std::string(length, '7') + "\n");
    } else {
      EXPECT_EQ(notes, std::string(TNexusLexer::kNotesCutLine));
    }
  }
}

// A plain comment holds no token: ten megabytes of it are skipped.
TEST_F(ReaderHostileTest, ATenMegabyteCommentIsSkipped) {
  Read("#NEXUS\n[" + std::string(10 * 1024 * 1024, 'c') + "]\nBEGIN TREES;\nTREE t = (a,b);\nEND;\n");
  EXPECT_EQ(ErrorInfo().Code, 0) << ErrorMessage();
}

std::string Nested(int depth) {
  std::string text = "#NEXUS\nBEGIN TREES;\nTREE t = ";
  for (int i = 0; i < depth; ++i) text += "(x" + std::to_string(i) + ",";
  text += "a,b";
  text += std::string(static_cast<std::size_t>(depth), ')');
  return text + ";\nEND;\n";
}

TEST_F(ReaderHostileTest, NestingBeyondTheNodeStackOverflowsIt) {
  for (const int depth : {199, 200, 1000, 100000}) {
    const std::string text = Nested(depth);
    Read(text);
    ASSERT_TRUE(IsDocumentedRefusal(text)) << depth;
    // 199 levels already need more than the 100 leaves a tree may have.
    EXPECT_TRUE(ErrorInfo().Code == kErrTreeStackOverflow || ErrorInfo().Code == kErrTooManyLeaves)
        << depth << ": " << ErrorMessage();
  }
}

TEST_F(ReaderHostileTest, ParenthesesOpenedBeforeAnyLeafOverflowTheStack) {
  // 5000 parentheses open before the first leaf, so the stack fills before the leaves run out.
  std::string text = "#NEXUS\nBEGIN TREES;\nTREE t = ";
  text += std::string(5000, '(');
  text += "1,2" + std::string(5000, ')') + ";\nEND;\n";
  Read(text);
  ASSERT_TRUE(IsDocumentedRefusal(text));
  EXPECT_EQ(ErrorInfo().Code, kErrTreeStackOverflow);
}

TEST_F(ReaderHostileTest, MoreThanOneHundredLeavesAreRefused) {
  auto leaves = [](int n, bool numbers) {
    std::string list;
    for (int i = 1; i <= n; ++i) list += JoinText(i > 1 ? "," : "", numbers ? "" : "L", std::to_string(i));
    return list;
  };
  std::string taxa = "#NEXUS\nBEGIN TAXA;\nDIMENSIONS NTAX=101;\nTAXLABELS";
  for (int i = 1; i <= 101; ++i) taxa += JoinText(" L", std::to_string(i));
  taxa += ";\nEND;\n";
  const std::vector<std::string> texts = {
      "#NEXUS\nBEGIN TREES;\nTREE t = (" + leaves(101, false) + ");\nEND;\n",
      "#NEXUS\nBEGIN TREES;\nTREE t = (" + leaves(101, true) + ");\nEND;\n",
      "#NEXUS\nBEGIN TREES;\nTREE t = (" + leaves(250, false) + ");\nEND;\n",
      taxa + "BEGIN TREES;\nTREE t = (" + leaves(101, false) + ");\nEND;\n",
  };
  for (const std::string& text : texts) {
    Read(text);
    EXPECT_TRUE(IsDocumentedRefusal(text)) << text.substr(0, 80);
  }
  Read("#NEXUS\nBEGIN TREES;\nTREE t = (" + leaves(100, false) + ");\nEND;\n");
  EXPECT_EQ(ErrorInfo().Code, 0) << ErrorMessage();
}

TEST_F(ReaderHostileTest, TheTreeAfterTheLast16384IsTooMany) {
  std::string text = "#NEXUS\nBEGIN TREES;\n";
  for (int i = 0; i < 16385; ++i) text += "TREE t = (a,(b,c));\n";
  Read(text + "END;\n");
  EXPECT_EQ(ErrorInfo().Code, kErrTooManyTrees);
  // Tree 16385 stands on line 16387; the reader has read its line end.
  EXPECT_GE(ErrorInfo().Line, 16387);
  EXPECT_LE(ErrorInfo().Line, 16388);
  Read(text.substr(0, text.size() - 20) + "END;\n");
  EXPECT_EQ(ErrorInfo().Code, 0) << ErrorMessage();
  EXPECT_EQ(document_.Main()->TreeCount(), 16384);
}

// Generation stops at the list's limit; the error carries the place of the command.
TEST_F(ReaderHostileTest, AllTreesOfOneHundredLeavesAreTooManyAtTheCommand) {
  const std::string text = "#NEXUS\nBEGIN TREES;\n\tALL MODEL=LABELED NTAX=100;\nEND;\n";
  Read(text);
  EXPECT_TRUE(IsDocumentedRefusal(text));
  EXPECT_EQ(ErrorInfo().Code, kErrTooManyTrees);
  // The command's ";" is the token; its line end has been read behind it.
  EXPECT_EQ(ErrorInfo().TokenStart, static_cast<int32_t>(text.find("100;") + 3));
  EXPECT_EQ(ErrorInfo().Line, 4);
  EXPECT_EQ(document_.Main()->TreeCount(), 16384);
}

// Counts are 16-bit: a number past that must be refused, never wrapped into a small one.
TEST_F(ReaderHostileTest, CountsFarBeyondSixteenBitsAreRefused) {
  const std::string taxa3 = "TAXLABELS a b c;\nEND;\nBEGIN TREES;\nTREE t = (a,(b,c));\nEND;\n";
  const std::vector<std::string> counts = {
      "65539", "4294967299", "18446744073709551619", "99999999999999999999999999999", "-65533",
      "1e5",   "3.99e3"};
  for (const std::string& n : counts) {
    const std::string text = "#NEXUS\nBEGIN TAXA;\nDIMENSIONS NTAX=" + n + ";\n" + taxa3;
    Read(text);
    EXPECT_TRUE(IsDocumentedRefusal(text)) << "NTAX=" << n;
  }
  const std::string random = "#NEXUS\nBEGIN TREES;\nRANDOM MODEL=EQUIPROBABLE ";
  const std::vector<std::pair<std::string, int>> generated = {
      {random + "NTREES=65537 NTAX=5 SEED=1;\nEND;\n", 77},
      {random + "NTREES=4294967297 NTAX=5 SEED=1;\nEND;\n", 77},
      {random + "NTREES=-65535 NTAX=5 SEED=1;\nEND;\n", 77},
      {random + "NTREES=2 NTAX=65539 SEED=1;\nEND;\n", 78},
      {random + "NTREES=2 NTAX=4294967300 SEED=1;\nEND;\n", 78},
      {random + "NTREES=2 NTAX=5 SEED=4294967297;\nEND;\n", 76},
      {random + "NTREES=2 NTAX=5 SEED=99999999999999999999999;\nEND;\n", 76},
      {"#NEXUS\nBEGIN TREES;\nALL MODEL=LABELED NTAX=65540;\nEND;\n", 78},
      {"#NEXUS\nBEGIN TREES;\nALL MODEL=LABELED UNROOTED NTAX=65540;\nEND;\n", 79},
  };
  for (const auto& [text, code] : generated) {
    Read(text);
    EXPECT_TRUE(IsDocumentedRefusal(text)) << text;
    EXPECT_EQ(ErrorInfo().Code, code) << text;
  }
}

TEST_F(ReaderHostileTest, DistributionRangesNamingMissingHostsAreRefused) {
  const std::string taxa = "#NEXUS\nBEGIN TAXA;\nDIMENSIONS NTAX=3;\nTAXLABELS a b c;\nEND;\n";
  auto distribution = [&](const std::string& ntax, const std::string& range) {
    return taxa + "BEGIN DISTRIBUTION;\nNTAX=" + ntax + ";\nRANGE " + range + ";\nTREE t = (x,y);\nEND;\n";
  };
  const std::vector<std::pair<std::string, int>> cases = {
      {distribution("2", "x : 4, y : 1"), 52},
      {distribution("2", "x : 0, y : 1"), 52},
      {distribution("2", "x : 65537, y : 1"), 52},
      // No 16-bit integer at all: an invalid number rather than one out of range.
      {distribution("2", "x : 4294967297, y : 1"), 13},
      {distribution("2", "x : -1, y : 1"), 52},
      {distribution("2", "x : 1.5, y : 1"), 13},
      {distribution("2", "x : nobody, y : 1"), 46},
      {distribution("2", "x : , y : 1"), 87},
      {distribution("1", "x : 1, y : 2"), 11},
      {distribution("65538", "x : 1, y : 2, z : 3"), kErrTooManyTaxa},
      {"#NEXUS\nBEGIN DISTRIBUTION;\nNTAX=2;\nRANGE x : 1, y : 2;\nTREE t = (x,y);\nEND;\n", 21},
  };
  for (const auto& [text, code] : cases) {
    Read(text);
    EXPECT_TRUE(IsDocumentedRefusal(text)) << text;
    EXPECT_EQ(ErrorInfo().Code, code) << text;
    // A failed DISTRIBUTION block is removed; the TAXA block stays.
    EXPECT_LE(document_.LastProfile, 0) << text;
  }
}

// Found by the save-and-read-again check of the fuzz targets: a block that names fewer associates
// than its NTAX saved an associate without a label, and the saved file did not read.
TEST_F(ReaderHostileTest, ABlockOfFewerAssociatesThanNtaxSavesAndReadsAgain) {
  Read(
      "#NEXUS\nBEGIN TAXA;\nDIMENSIONS NTAX=3;\nTAXLABELS a b c;\nEND;\n"
      "BEGIN DISTRIBUTION;\nNTAX=5;\nRANGE x : 1, y : 2 3;\nTREE t = (x,y);\nEND;\n"
      "BEGIN TREES;\nTREE t = (a,(b,c));\nEND;\n");
  ASSERT_EQ(ErrorInfo().Code, 0) << ErrorMessage();
  EXPECT_EQ(document_.Profile(1)->LeafCount, 2);
  document_.FileName = Path("saved.nex");
  ASSERT_TRUE(SaveNexus(document_));
  TTreeFile again;
  ReadFile(again, Path("saved.nex"));
  ASSERT_EQ(ErrorInfo().Code, 0) << ErrorMessage();
  EXPECT_EQ(again.Profile(1)->Labels.LabelCount, 2);
}

// A profile keeps the host ranges of at most 199 associates.
TEST_F(ReaderHostileTest, MoreAssociatesThanRangesAreRefused) {
  std::string range;
  for (int i = 1; i <= 250; ++i) range += (i > 1 ? ", a" : "a") + std::to_string(i) + " : 1";
  const std::string text =
      "#NEXUS\nBEGIN TAXA;\nDIMENSIONS NTAX=2;\nTAXLABELS h1 h2;\nEND;\n"
      "BEGIN DISTRIBUTION;\nNTAX=250;\nRANGE " +
      range + ";\nTREE t = (a1,a2);\nEND;\n";
  Read(text);
  EXPECT_TRUE(IsDocumentedRefusal(text));
}

// Found by the NEXUS reader fuzz target: a second TAXLABELS numbered its labels from 1 again over
// the first list, leaving a label table of 12 labels for 6 taxa whose stream quick open refused.
TEST_F(ReaderHostileTest, ASecondLabelOrTranslationListIsUsedTwice) {
  const std::string taxa = "#NEXUS\nBEGIN TAXA;\nDIMENSIONS NTAX=3;\nTAXLABELS a b c;\n";
  const std::string translated = taxa + "END;\nBEGIN TREES;\nTRANSLATE 1 a, 2 b, 3 c;\n";
  const std::vector<std::pair<std::string, int>> cases = {
      {"#NEXUS\nbEGIN TAXA;\nDIMENSIONS NTAX=6;TAXLABELS\no\nan\x98 e g G "
       "6;TAXLABELS\n\t\xae\tP\na\n\t\xff\tla'\n;\n"
       "ENDBLOCK;BEGIN TREES;TREE s =(6,(5,(4,3,(1,2))));END",
       74},
      {taxa + "TAXLABELS x y z;\nEND;\n", 74},
      {taxa + "TAXLABELS a b c;\nEND;\n", 74},
      {translated + "TRANSLATE x a, y b, z c;\nTREE t = (x,(y,z));\nEND;\n", 74},
      // The count may not move away from the labels once they are read.
      {taxa + "DIMENSIONS NTAX=2;\nEND;\n", 71},
      {taxa + "DIMENSIONS NTAX=4;\nEND;\n", 72},
  };
  for (const auto& [text, code] : cases) {
    Read(text);
    EXPECT_TRUE(IsDocumentedRefusal(text)) << text;
    EXPECT_EQ(ErrorInfo().Code, code) << text;
  }
  Read(taxa + "DIMENSIONS NTAX=3;\nEND;\nBEGIN TREES;\nTREE t = (a,(b,c));\nEND;\n");
  EXPECT_EQ(ErrorInfo().Code, 0) << ErrorMessage();

  // The imported file's table would be a second one as well.
  Write("imported.nex", "#NEXUS\nBEGIN TREES;\nTRANSLATE x a, y b, z c;\nTREE t = (x,(y,z));\nEND;\n");
  Read(translated + "IMPORT FILE=imported.nex;\nEND;\n");
  EXPECT_EQ(ErrorInfo().Code, 55);
}

}  // namespace
