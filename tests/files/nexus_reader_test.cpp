/*
 * Feeds small NEXUS texts to the reader and checks both what gets stored and how faults are
 * reported. A text is put together from a fixed TAXA block plus TREES or DISTRIBUTION blocks, goes
 * through ReadNexusText (or ReadFile for files on disk) into a TTreeFile, and is then judged by
 * two results: the profiles in the document, rendered back by TreeText and LabelsOf, and the error
 * record behind ErrorInfo(). That record outlives a single read, so several tests clear it between
 * cases. The later parts compare ParseReal with the standard conversion and read truncated and
 * damaged input.
 */
#include "files/nexus_reader.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "files/tree_file.h"
#include "output/error_info.h"
#include "output/progress.h"
#include "output/text_sink.h"
#include "profile/profile.h"
#include "tests/files/profile_text.h"
#include "tests/test_support.h"

namespace {

using files_test::LabelsOf;
using files_test::TreesOf;
using files_test::TreeText;

// Five lines: the labels A B C D.
const std::string kTaxa = "#NEXUS\nBEGIN TAXA;\nDIMENSIONS NTAX=4;\nTAXLABELS A B C D;\nEND;\n";

std::string WithTrees(const std::string& trees) { return kTaxa + "BEGIN TREES;\n" + trees + "END;\n"; }

std::string Distribution(const std::string& range, const std::string& trees) {
  return "BEGIN DISTRIBUTION;\nNTAX=2;\nRANGE " + range + ";\n" + trees + "END;\n";
}

// Tree i in the canonical form of stored trees: leaves first by number, then subtrees.
class NexusReaderTest : public ::testing::Test {
 protected:
  // Errors are reported through ErrorInfo(), which the fixture does not own, so global state is
  // reset on both sides of a test. The document member is constructed with the fixture, before
  // this runs.
  void SetUp() override { ResetGlobals(); }
  void TearDown() override { ResetGlobals(); }
  TTreeFile document;
};

// The place is where reading stood once the token was consumed, not where the token begins. For
// TREE at the start of a line the column is 5, one past its fourth character. Where the reader has
// already passed the end of the line, the place is the next line with column 0. An end of file is
// reported as the token \x1a.
struct TErrorCase {
  const char* what;
  std::string text;
  int code;
  int line;
  int column;
  std::string token;
};

// Each row is read into a fresh document, and the error code, the place and the token must all
// match. A change in how far the reader looks ahead before it complains shows up here as a
// different line or column, even when the code stays the same.
TEST_F(NexusReaderTest, EveryReaderErrorIsReportedWithItsPlaceAndToken) {
  std::string eleven = kTaxa;
  for (int i = 0; i < 11; ++i) eleven += Distribution("x: A, y: B", "TREE t = (x,y);\n");
  // The opening text "TREE t = " takes 9 columns, so the 200th parenthesis stands in column 209
  // and the expected column 210 is the one just past it. The 199 parentheses before it must still
  // be accepted.
  std::string deep = "#NEXUS\nBEGIN TREES;\nTREE t = " + std::string(200, '(') + "A,B);\nEND;\n";
  const std::vector<TErrorCase> cases = {
      {"no header", "#NEX\nBEGIN TREES;", 26, 2, 1, "NEX"},
      {"header alone", "#NEXUS\n", 10, 2, 0, "\x1a"},
      {"TAXA then end of file", kTaxa, 10, 6, 0, "\x1a"},
      {"TAXA, NOTES, end of file", kTaxa + "BEGIN NOTES;\nEND;\n", 10, 8, 0, "\x1a"},
      {"DISTRIBUTION first", "#NEXUS\nBEGIN DISTRIBUTION;\n", 21, 3, 0, "DISTRIBUTION"},
      {"NOTES first, then the end of the file", "#NEXUS\nBEGIN NOTES;\nEND;\n", 10, 4, 0, "\x1a"},
      {"unknown block, then the end of the file", "#NEXUS\nBEGIN SETS;\nEND;\n", 10, 4, 0, "\x1a"},
      {"unknown block cut short", "#NEXUS\nBEGIN SETS;\nCHARSET x = 1-3;\n", 10, 4, 0, "\x1a"},
      {"second TAXA", kTaxa + "BEGIN TAXA;\n", 153, 7, 0, "TAXA"},
      {"not BEGIN", kTaxa + "TREE t = (A,B);\n", 51, 6, 5, "TREE"},
      {"TREES with only END", "#NEXUS\nBEGIN TREES;\nEND;\n", 36, 4, 0, ";"},
      {"tree without a name", "#NEXUS\nBEGIN TREES;\nTREE = (A,B);\nEND;\n", 36, 3, 7, "="},
      {"no equals", "#NEXUS\nBEGIN TREES;\nTREE t (A,B);\nEND;\n", 31, 3, 9, "("},
      {"TRANSLATE without TAXA naming a label twice", "#NEXUS\nBEGIN TREES;\nTRANSLATE 1 ant, 2 ant;\n", 33,
       3, 23, "ant"},
      {"leaf gap names the first missing leaf", WithTrees("TREE t = (A,(B,D));\n"), 73, 8, 0, "C"},
      {"leaf gap before the second tree ends", WithTrees("TREE a = (A,(B,(C,D)));\nTREE b = ((B,D),C);\n"), 73, 9,
       0, "A"},
      {"leaf gap in a tree that numbers its own leaves", "#NEXUS\nBEGIN TREES;\nTREE t = (1,(2,4));\n", 73, 4, 0,
       "3"},
      {"extra parentheses", "#NEXUS\nBEGIN TREES;\nTREE t = ((A,B));\n", 47, 3, 17, ")"},
      {"comma at the top level", "#NEXUS\nBEGIN TREES;\nTREE t = A,B;\n", 42, 3, 13, "B"},
      {"unbalanced", "#NEXUS\nBEGIN TREES;\nTREE t = (A,B));\n", 41, 3, 16, ")"},
      {"stack not empty", WithTrees("TREE t = ((A,B),(C,D);\n"), 43, 8, 0, ";"},
      {"stack overflow", deep, 40, 3, 210, "("},
      {"branch length not a number", WithTrees("TREE t = (A:x,B,C,D);\n"), 14, 7, 14, "x"},
      {"file ends inside a tree", "#NEXUS\nBEGIN TREES;\nTREE t = (A,B", 10, 3, 13, "\x1a"},
      {"stray token in a tree", "#NEXUS\nBEGIN TREES;\nTREE t = (A=B);\n", 11, 3, 13, "="},
      {"leaf after a leaf", "#NEXUS\nBEGIN TREES;\nTREE t = (A B);\n", 11, 3, 14, "B"},
      {"unknown label", WithTrees("TREE t = (A,B,C,E);\n"), 46, 7, 18, "E"},
      {"leaf number beyond the labels", WithTrees("TREE t = (1,2,3,5);\n"), 48, 7, 18, "5"},
      {"leaf number beyond 100", "#NEXUS\nBEGIN TREES;\nTREE t = (1,101);\n", 48, 3, 16, "101"},
      {"leaf named twice", WithTrees("TREE t = (A,B,(C,A));\n"), 33, 7, 19, "A"},
      {"new label named twice", "#NEXUS\nBEGIN TREES;\nTREE t = (A,(B,A));\n", 33, 3, 17, "A"},
      {"later tree with a new label", "#NEXUS\nBEGIN TREES;\nTREE a = (A,B);\nTREE b = (A,C);\n", 46, 4, 14,
       "C"},
      {"UTREE then TREE", WithTrees("UTREE t1 = (A,B,C,D);\nTREE t2 = (A,B,C,D);\n"), 34, 8, 5, "TREE"},
      {"unknown command in TREES", WithTrees("FOO;\n"), 20, 7, 4, "FOO"},
      {"wrong command in TREES", WithTrees("TAXLABELS A;\n"), 39, 7, 10, "TAXLABELS"},
      {"wrong command after a tree", WithTrees("TREE t = (A,B,C,D);\nTITLE = x;\n"), 39, 8, 6, "TITLE"},
      {"translation of too few pairs", WithTrees("TRANSLATE 1 A, 2 B;\n"), 38, 8, 0, ";"},
      {"translation key twice", WithTrees("TRANSLATE 1 A, 1 B, 3 C, 4 D;\n"), 33, 7, 17, "1"},
      {"translation without comma", WithTrees("TRANSLATE 1 A 2 B;\n"), 27, 7, 16, "2"},
      {"translation without semicolon", WithTrees("TRANSLATE 1 A, 2 B, 3 C, 4 D 5;\n"), 22, 7, 31, "5"},
      {"NTAX 5 with six labels", "#NEXUS\nBEGIN TAXA;\nDIMENSIONS NTAX=5;\nTAXLABELS a b c d e f;\n", 71, 4,
       22, "f"},
      {"NTAX 5 with four labels", "#NEXUS\nBEGIN TAXA;\nDIMENSIONS NTAX=5;\nTAXLABELS a b c d;\n", 72, 5, 0,
       ";"},
      {"TAXLABELS before DIMENSIONS", "#NEXUS\nBEGIN TAXA;\nTAXLABELS a b;\nDIMENSIONS NTAX=2;\n", 71, 3, 12,
       "a"},
      {"NTAX 101", "#NEXUS\nBEGIN TAXA;\nDIMENSIONS NTAX=101;\n", 155, 3, 20, "101"},
      {"NTAX beyond 16 bits", "#NEXUS\nBEGIN TAXA;\nDIMENSIONS NTAX=70000;\n", 155, 3, 22, "70000"},
      {"negative NTAX", "#NEXUS\nBEGIN TAXA;\nDIMENSIONS NTAX=-1;\n", 52, 3, 19, "-1"},
      {"label twice in TAXLABELS", "#NEXUS\nBEGIN TAXA;\nDIMENSIONS NTAX=3;\nTAXLABELS a b a;\n", 33, 4, 16,
       "a"},
      {"wrong command in TAXA", "#NEXUS\nBEGIN TAXA;\nTREE t = (a,b);\n", 39, 3, 5, "TREE"},
      {"DISTRIBUTION without RANGE", kTaxa + "BEGIN DISTRIBUTION;\nNTAX=2;\nTREE t = (x,y);\n", 39, 8, 5,
       "TREE"},
      {"DISTRIBUTION without NTAX", kTaxa + "BEGIN DISTRIBUTION;\nRANGE x: A;\n", 39, 7, 6, "RANGE"},
      {"DISTRIBUTION NTAX beyond 100", kTaxa + "BEGIN DISTRIBUTION;\nNTAX=500;\n", 155, 7, 9, "500"},
      {"DISTRIBUTION with RANGE then END", kTaxa + Distribution("x: A, y: B", ""), 36, 10, 0, ";"},
      {"host number out of range", kTaxa + Distribution("x: 5, y: B", "TREE t = (x,y);\n"), 52, 8, 11, "5"},
      {"host number not whole", kTaxa + Distribution("x: 1.5, y: B", "TREE t = (x,y);\n"), 13, 8, 13, "1.5"},
      {"unknown host", kTaxa + Distribution("x: Q, y: B", "TREE t = (x,y);\n"), 46, 8, 11, "Q"},
      {"associate without colon", kTaxa + Distribution("x A, y: B", "TREE t = (x,y);\n"), 86, 8, 10, "A"},
      {"associate range missing", kTaxa + Distribution("x: , y: B", "TREE t = (x,y);\n"), 87, 8, 11, ","},
      {"more associates than NTAX", kTaxa + Distribution("x: A, y: B, z: C", "TREE t = (x,y);\n"), 11, 8, 20,
       "z"},
      {"stray token in RANGE", kTaxa + Distribution("x: A = B", "TREE t = (x,y);\n"), 11, 8, 13, "="},
      {"UTREE after a DISTRIBUTION tree",
       kTaxa + Distribution("x: A, y: B", "TREE t = (x,y);\nUTREE u = (x,y);\n"), 34, 10, 6, "UTREE"},
      {"eleventh DISTRIBUTION", eleven, 53, 57, 0, "DISTRIBUTION"},
      {"NOTES after DISTRIBUTION, cut short",
       kTaxa + Distribution("x: A, y: B", "TREE t = (x,y);\n") + "BEGIN NOTES;\n", 10, 12, 0, "\x1a"},
      {"IMPORT of a missing file", WithTrees("IMPORT FILE = nothere.tre;\n"), 30, 7, 26, "nothere.tre"},
      {"IMPORT of an unknown format", WithTrees("IMPORT FILETYPE = FOO FILE = x;\n"), 24, 7, 22, "FOO"},
      {"IMPORT FILETYPE without FILE", WithTrees("IMPORT FILETYPE = PHYLIP TREE t = (A,B,C,D);\n"), 39, 7, 30,
       "TREE"},
      {"IMPORT with another word", WithTrees("IMPORT TREE t = (A,B,C,D);\n"), 20, 7, 12, "TREE"},
      {"IMPORT without equals", WithTrees("IMPORT FILE x;\n"), 31, 7, 14, "x"},
  };
  for (const TErrorCase& c : cases) {
    SCOPED_TRACE(c.what);
    TTreeFile file;
    ResetErrorInfo();
    // The text is passed in directly, so this path is only a name. Its folder does not exist, so
    // the IMPORT row cannot find nothere.tre beside it.
    ReadNexusText(file, c.text, "/nonexistent/test.nex");
    EXPECT_EQ(ErrorInfo().Code, c.code);
    // The code is kept twice, in the global record and in the document, and the two must agree.
    EXPECT_EQ(file.Error, c.code);
    EXPECT_EQ(ErrorInfo().Line, c.line);
    EXPECT_EQ(ErrorInfo().Column, c.column);
    EXPECT_EQ(ErrorInfo().Token, c.token);
  }
}

// Tree descriptions are mostly read straight from the input's buffer; whatever stands before a
// faulty leaf (nothing, a blank, a comment, a tab), the error must carry the leaf's own place,
// computed here from the text alone.
TEST_F(NexusReaderTest, FaultyLeafIsReportedAtItsOwnPlaceWhateverPrecedesIt) {
  const std::vector<std::string> leaves = {"1", "2", "3", "4"};
  // Builds one tree with the faulty leaf at position at, counted from 0. Without a fault the
  // result is "((1:0.125,2:0.125):1.5,(3:0.125,4:2))[&U];". What stands in before goes directly
  // ahead of the leaf, after the comma or parenthesis.
  const auto description = [&leaves](int at, const std::string& before, const std::string& leaf) {
    std::string text = "((";
    for (int i = 0; i < 4; ++i) {
      if (i == 2) text += "):1.5,(";
      if (i % 2 == 1) text += ",";
      text += i == at ? before + leaf : leaves[static_cast<std::size_t>(i)];
      text += i == 3 ? ":2" : ":0.125";
    }
    return text + "))[&U];\n";
  };
  struct TFault {
    std::string leaf;
    int code;
  };
  // With four labels, 9 is a number beyond the last leaf, Z is a word that names no leaf, and 1.5
  // is a number that is not whole. The last one has the same spelling as the branch length of the
  // first subtree.
  const std::vector<TFault> faults = {
      {"9", kErrInvalidLeafNumber}, {"Z", kErrUnknownLabel}, {"1.5", kErrInvalidLeafNumber}};
  for (int at = 1; at < 4; ++at) {
    for (const std::string before : {"", " ", "[c]", "\t", "[!x]"}) {
      for (const TFault& fault : faults) {
        const std::string line = "TREE t = " + description(at, before, fault.leaf);
        const std::string text = WithTrees(line);
        SCOPED_TRACE(line);
        // The colon in the search text is needed: for the leaf 1.5, a search without it could stop
        // at the branch length in "):1.5,(", which is followed by a comma. Adding the length of
        // before moves from the separator to the leaf itself.
        const std::size_t start = text.find(before + fault.leaf + ":") + before.size();
        // The search backwards finds the line end before the leaf, so lineStart is the offset of
        // the first character of the tree's line.
        const std::size_t lineStart = text.rfind('\n', start) + 1;
        TTreeFile file;
        ResetErrorInfo();
        ReadNexusText(file, text, "t.nex");
        EXPECT_EQ(ErrorInfo().Code, fault.code);
        EXPECT_EQ(ErrorInfo().Token, fault.leaf);
        EXPECT_EQ(ErrorInfo().Line, 7);
        EXPECT_EQ(ErrorInfo().TokenStart, static_cast<int32_t>(start));
        // Position is the offset just past the token, while TokenStart is the offset of its first
        // character. Both count bytes from the start of the whole text, not of the line.
        EXPECT_EQ(ErrorInfo().Position, static_cast<int32_t>(start + fault.leaf.size()));
        const std::string head = line.substr(0, start - lineStart);
        // A tab moves to the next multiple of 8, so it takes 8 - t % 8 columns at index t, which
        // is 7 - t % 8 more than an ordinary character. For the second leaf the tab is at index
        // 19, which adds 4: the leaf 9 then starts at index 24 instead of 20 and the expected
        // column is 26. The formula handles one tab, which is as many as the separators hold.
        const int tabExtra =
            head.find('\t') == std::string::npos ? 0 : 7 - static_cast<int>(head.find('\t')) % 8;
        EXPECT_EQ(ErrorInfo().Column, static_cast<int>(start - lineStart + fault.leaf.size()) + 1 + tabExtra);
      }
    }
  }
  // A leaf given twice is reported at its second appearance.
  const std::string twice = WithTrees("TREE t = ((1:1,2:1):1,(3:1,2:1));\n");
  TTreeFile file;
  ReadNexusText(file, twice, "t.nex");
  // The last "2:" in the text is the second appearance of leaf 2. The first one was valid when it
  // was read, so the error belongs to the later one.
  EXPECT_EQ(ErrorInfo().Code, kErrDuplicateLabel);
  EXPECT_EQ(ErrorInfo().TokenStart, static_cast<int32_t>(twice.rfind("2:")));
}

// The same trees written with nothing between their tokens and with blanks, tabs, comments,
// line breaks, quotes and exponents there must be stored alike.
TEST_F(NexusReaderTest, TreesReadTheSameWhateverSeparatesTheirTokens) {
  struct TPair {
    std::string plain;
    std::string spaced;
  };
  // The pairs vary the spelling as well as the spacing: 0.125 against 1.25e-1, 2 against 2.0, and
  // A against 'A'. Some have numbers after a closing parenthesis, with and without a length, which
  // label the node and are not leaves.
  const std::vector<TPair> pairs = {
      {"((1:0.5,2:0.25):1.5,(3:0.125,4:2));", "( (1 : 0.5 , 2:0.25 ) :1.5,\t(3:1.25e-1,4:2) ) ;"},
      {"(((1,2)90:0.1,3)0.7,4);", "(((1,[x]2)90: 0.1,3)0.7\n,4);"},
      {"((A:1,B:2):3,(C,D));", "(('A':1,B:2.0):3e0,(C,'D'));"},
      {"(4,(3,(2,1)));", "(4,(3,(2,[!note]1)));"},
      {"((1,2),(3,4));", "((1,2),\r\n(3,4));"},
  };
  for (const TPair& pair : pairs) {
    SCOPED_TRACE(pair.spaced);
    TTreeFile plain;
    ReadNexusText(plain, WithTrees("TREE t = " + pair.plain + "\n"), "t.nex");
    ASSERT_EQ(ErrorInfo().Code, 0);
    TTreeFile spaced;
    ReadNexusText(spaced, WithTrees("TREE t = " + pair.spaced + "\n"), "t.nex");
    ASSERT_EQ(ErrorInfo().Code, 0);
    ASSERT_EQ(spaced.Main()->TreeCount(), 1);
    // TreeText gives the shape and the labels but no branch lengths, so this comparison covers the
    // topology and the leaf names.
    EXPECT_EQ(TreeText(*spaced.Main(), 1), TreeText(*plain.Main(), 1));
  }
}

TEST_F(NexusReaderTest, MissingFileIsReportedWithItsName) {
  ReadFile(document, "/nonexistent/trees.nex");
  EXPECT_EQ(ErrorInfo().Code, 30);
  EXPECT_EQ(ErrorMessage(), " File /nonexistent/trees.nex not found.");
}

// Without a TAXA block the first tree defines the labels, numbered in the order they are met: C is
// 1, A is 2, B is 3 and D is 4. Later trees may use only these labels.
TEST_F(NexusReaderTest, TreesWithoutTaxaTakeTheirLabelsFromTheFirstTree) {
  ReadNexusText(document,
                "#NEXUS\nBEGIN TREES;\nTREE one = ((C,A),(B,D));\nTREE two = (A,(B,(C,D)));\nEND;\n",
                "t.nex");
  ASSERT_EQ(ErrorInfo().Code, 0) << ErrorMessage();
  const TProfile& main = *document.Main();
  EXPECT_EQ(LabelsOf(main), (std::vector<std::string>{"C", "A", "B", "D"}));
  EXPECT_EQ(main.LeafCount, 4);
  EXPECT_EQ(main.StoredTreeCount, 2);
  EXPECT_EQ(TreeText(main, 1), "((C,A),(B,D))");
  EXPECT_EQ(TreeText(main, 2), "(A,(B,(C,D)))");
  EXPECT_TRUE(main.HasAll(pfMain | pfHasTrees | pfRooted | pfFullyResolved));
  EXPECT_TRUE(document.HasAll(dfMainProfile | dfTreesBlock));
  EXPECT_EQ(document.CurrentIndex, 0);
  EXPECT_EQ(main.FileType, ftOwnBlock);
}

// With the labels ant, bee, cow, the number 1 means ant, even though the translation pairs 1 with
// cow. The first case would give (cow,(ant,bee)) if numbers went through the translation. The keys
// x, y and z are not numbers, so in the second case the translation decides.
TEST_F(NexusReaderTest, NumbersNameLeavesByPositionAndWordsGoThroughTheTranslation) {
  const std::string taxa = "#NEXUS\nBEGIN TAXA;\nDIMENSIONS NTAX=3;\nTAXLABELS ant bee cow;\nEND;\n";
  struct TCase {
    std::string trees;
    std::string expected;
  };
  const std::vector<TCase> cases = {
      {"TRANSLATE 1 cow, 2 ant, 3 bee;\nTREE t = (1,(2,3));\n", "(ant,(bee,cow))"},
      {"TRANSLATE x cow, y ant, z bee;\nTREE t = (x,(y,z));\n", "(cow,(ant,bee))"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.trees);
    TTreeFile file;
    ResetErrorInfo();
    ReadNexusText(file, taxa + "BEGIN TREES;\n" + c.trees + "END;\n", "t.nex");
    ASSERT_EQ(ErrorInfo().Code, 0) << ErrorMessage();
    EXPECT_EQ(TreeText(*file.Main(), 1), c.expected);
  }
}

// D is leaf 4, the highest in the tree, so leaves 1 to 3 must be there as well. C, number 3, is
// the gap that the message names.
TEST_F(NexusReaderTest, MissingLeafIsNamedInTheMessage) {
  ReadNexusText(document, WithTrees("TREE t = ((A,D),B);\n"), "t.nex");
  EXPECT_EQ(ErrorInfo().Code, 73);
  EXPECT_EQ(ErrorMessage(), " Tree description must contain all the leaves: C is missing.");
}

// Only gaps below the highest leaf of a tree are errors. The first tree ends at C and may leave
// out D, which the second tree then uses. The asterisk between TREE and the name is accepted and
// does not become part of the tree.
TEST_F(NexusReaderTest, TreeWithAsteriskAndOmittedHighLeavesIsAccepted) {
  ReadNexusText(document, WithTrees("TREE * best = (A,(B,C));\nTREE t = (D,(C,(A,B)));\n"), "t.nex");
  ASSERT_EQ(ErrorInfo().Code, 0) << ErrorMessage();
  EXPECT_EQ(document.Main()->StoredTreeCount, 2);
  EXPECT_EQ(TreeText(*document.Main(), 1), "(A,(B,C))");
  EXPECT_EQ(TreeText(*document.Main(), 2), "(D,(C,(A,B)))");
}

// The flags describe the whole profile. The first tree has a node with three children, so
// pfFullyResolved is off although the second tree is written with two children at every node.
TEST_F(NexusReaderTest, UtreeMakesTheProfileUnrootedAndPolytomiesClearFullResolution) {
  ReadNexusText(document, WithTrees("UTREE t1 = (A,B,(C,D));\nUTREE t2 = (A,(B,(C,D)));\n"), "t.nex");
  ASSERT_EQ(ErrorInfo().Code, 0) << ErrorMessage();
  const TProfile& main = *document.Main();
  EXPECT_FALSE(main.HasAny(pfRooted));
  EXPECT_FALSE(main.HasAny(pfFullyResolved));
  EXPECT_EQ(main.RootingState(), rsUnrooted);
  EXPECT_EQ(main.Selection.LeafTotal, 4);
}

// Comments that begin with an exclamation mark are collected, both before and inside the TREES
// block, each followed by a line end. The plain comment leaves no trace in the notes.
TEST_F(NexusReaderTest, OutputCommentsBeforeTheFirstTreeBecomeTheNotes) {
  ReadNexusText(document,
                "#NEXUS\n[!First note]\nBEGIN TREES;\n[!Second]\n[plain comment]\nTREE t = (A,B);\nEND;\n",
                "t.nex");
  ASSERT_EQ(ErrorInfo().Code, 0) << ErrorMessage();
  EXPECT_EQ(document.Main()->Notes, "First note\nSecond\n");
}

// The main profile has index 0 and the distributions follow from 1 in file order. With no TREES
// block there are no main trees to show, so the first distribution is shown. Hosts can be given by
// label or by number: "y: 3 4" means C and D. The second block is written out here because it has
// a title and three associates.
TEST_F(NexusReaderTest, TaxaAndDistributionWithoutTreesShowTheFirstDistribution) {
  const std::string text = kTaxa + Distribution("x: A B, y: 3 4", "TREE t = (x,y);\n") +
                           "BEGIN DISTRIBUTION;\nTITLE = Lice;\nNTAX=3;\nRANGE p: A, q: B C, r: ;\n"
                           "TREE t = (p,(q,r));\nTREE u = ((p,q),r);\nEND;\n";
  ReadNexusText(document, text, "t.nex");
  ASSERT_EQ(ErrorInfo().Code, 0) << ErrorMessage();
  EXPECT_EQ(document.LastProfile, 2);
  EXPECT_EQ(document.ShownIndex, 1);
  EXPECT_EQ(document.CurrentIndex, 1);
  EXPECT_TRUE(document.HasAll(dfDistribution | dfMainProfile));
  EXPECT_FALSE(document.HasAny(dfTreesBlock));
  const TProfile& first = *document.Profile(1);
  // A block without a TITLE is named after its number.
  EXPECT_EQ(first.Title, "BLOCK 1");
  EXPECT_TRUE(first.HasAll(pfDistribution));
  EXPECT_EQ(LabelsOf(first), (std::vector<std::string>{"x", "y"}));
  EXPECT_EQ(first.Ranges[1], (TLeafSet{1, 2}));
  EXPECT_EQ(first.Ranges[2], (TLeafSet{3, 4}));
  EXPECT_EQ(TreeText(first, 1), "(x,y)");
  const TProfile& second = *document.Profile(2);
  EXPECT_EQ(second.Title, "Lice");
  EXPECT_EQ(second.LeafCount, 3);
  EXPECT_EQ(second.Ranges[2], (TLeafSet{2, 3}));
  EXPECT_TRUE(second.Ranges[3].IsEmpty()) << "the last range may be empty";
  EXPECT_EQ(second.StoredTreeCount, 2);
}

// The second block ends without a tree, which is error 36. Its profile must not remain in the
// document: LastProfile and CurrentIndex go back to the first distribution, which keeps its tree.
TEST_F(NexusReaderTest, FailedDistributionBlockIsRemovedAndEarlierProfilesStay) {
  const std::string text =
      kTaxa + Distribution("x: A, y: B", "TREE t = (x,y);\n") + Distribution("x: A, y: B", "");
  ReadNexusText(document, text, "t.nex");
  EXPECT_EQ(ErrorInfo().Code, 36);
  EXPECT_EQ(document.LastProfile, 1);
  EXPECT_EQ(document.CurrentIndex, 1);
  EXPECT_EQ(document.Profile(1)->StoredTreeCount, 1);
}

// A TREES block takes over the display from the distribution read before it, which stays as
// profile 1. Reading ends with the END of the TREES block, so the unfinished text after it causes
// no error.
TEST_F(NexusReaderTest, TreesAfterDistributionFillTheMainProfileAndShowIt) {
  const std::string text = kTaxa + Distribution("x: A, y: B", "TREE t = (x,y);\n") +
                           "BEGIN TREES;\nTREE t = ((A,B),(C,D));\nEND;\nBEGIN garbage after the trees";
  ReadNexusText(document, text, "t.nex");
  ASSERT_EQ(ErrorInfo().Code, 0) << ErrorMessage();
  EXPECT_EQ(document.ShownIndex, 0);
  EXPECT_EQ(document.CurrentIndex, 0);
  EXPECT_EQ(document.LastProfile, 1);
  EXPECT_EQ(TreeText(*document.Main(), 1), "((A,B),(C,D))");
}

// The commands inside a skipped block are not interpreted, so WHATEVER and hsearch raise no error.
// The empty TAXA block here follows a skipped block and is passed over, whereas a TAXA block
// directly after the first one is error 153 in the table above.
TEST_F(NexusReaderTest, SkippedBlocksAreShownBracketedAndPassedOver) {
  TRecordingProgress progress;
  // The reader reports through this pointer, so progress has to stay alive until ReadNexusText
  // returns.
  SetCurrentProgress(&progress);
  const std::string text = kTaxa +
                           "BEGIN DATA;\nDIMENSIONS NCHAR=2;\nMATRIX A 01 B 10;\nWHATEVER x;\nEND;\n"
                           "BEGIN TAXA;\nEND;\nBEGIN PAUP;\nhsearch;\nEND;\n" +
                           "BEGIN TREES;\nTREE t = ((A,B),(C,D));\nEND;\n";
  ReadNexusText(document, text, "t.nex");
  ASSERT_EQ(ErrorInfo().Code, 0) << ErrorMessage();
  EXPECT_EQ(progress.Text(piBlock), "TREES");
  EXPECT_EQ(progress.Text(piStatus), "Reading");
  EXPECT_EQ(progress.Text(piFileName), "t.nex");
  EXPECT_EQ(progress.Number(piTreeNumber), 1);
  EXPECT_EQ(document.Main()->StoredTreeCount, 1);
}

TEST_F(NexusReaderTest, SkippedBlockFixtureWithNotesAndExponents) {
  // The data folder is joined to the path at compile time, so the macro must expand to a string
  // literal.
  ReadFile(document, TREVISK_TEST_DATA "/files/data/skipped_blocks.nex");
  // Blocks before the first TAXA or TREES block are skipped too.
  ASSERT_EQ(ErrorInfo().Code, 0) << ErrorMessage();
  EXPECT_EQ(document.Main()->TreeCount(), 1);
  EXPECT_EQ(document.Main()->Notes, "Sample notes\n");
}

TEST_F(NexusReaderTest, CancelStopsAfterTheCurrentTree) {
  TRecordingProgress progress;
  SetCurrentProgress(&progress);
  std::string trees;
  // Fifty trees are far more than the three that are reached, so a reader that ignored the cancel
  // would end with code 0 and a different count.
  for (int i = 0; i < 50; ++i) trees += "TREE t = ((A,B),(C,D));\n";
  // The updates before the trees: status, file name, two blocks, then one number per tree: Cancel
  // is pressed while the third tree (line 9) is read.
  progress.CancelAtUpdate(4 + 3);
  ReadNexusText(document, WithTrees(trees), "t.nex");
  EXPECT_EQ(ErrorInfo().Code, 99);
  // The third tree is read up to its semicolon but not stored, so the profile holds the two trees
  // before it.
  EXPECT_EQ(document.Main()->StoredTreeCount, 2);
  EXPECT_EQ(ErrorInfo().Line, 10) << "the place after the third tree's semicolon";
}

TEST_F(NexusReaderTest, TodaysProgramsOutputReads) {
  struct TCase {
    const char* what;
    std::string trees;
    std::string expected;
  };
  // Values after a closing parenthesis, bare or quoted, are node labels, and comments may stand
  // before or after the equals sign, after a leaf or before a length. None of this shows in the
  // expected text. In the last case the subtree moves behind C and D, because leaves come first in
  // stored trees.
  const std::vector<TCase> cases = {
      {"support values and lengths", "TREE t = ((A:0.1,B:0.2)95:0.1,(C,D)'0.95':1.5e-05);\n",
       "((A,B),(C,D))"},
      {"BEAST comments", "TREE STATE_0 [&lnP=-123.4] = [&R] ((A[&rate=1.0]:1.5E-2,B:[&x]2),(C,D)[&s=1]);\n",
       "((A,B),(C,D))"},
      {"MrBayes header comment", "TREE gen.1 = [&U] ((A:1e-3,B:2.5e+1),C,D);\n", "(C,D,(A,B))"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.what);
    TTreeFile file;
    ResetErrorInfo();
    ReadNexusText(file, WithTrees(c.trees), "t.nex");
    ASSERT_EQ(ErrorInfo().Code, 0) << ErrorMessage() << " at " << ErrorInfo().Token;
    EXPECT_EQ(TreeText(*file.Main(), 1), c.expected);
  }
}

// The first word after the parenthesis, 95, is taken as the label of the node. A second one has no
// place in the syntax, so the error names 96.
TEST_F(NexusReaderTest, SecondLabelAfterAParenthesisIsASyntaxError) {
  ReadNexusText(document, WithTrees("TREE t = ((A,B)95 96,C,D);\n"), "t.nex");
  EXPECT_EQ(ErrorInfo().Code, 11);
  EXPECT_EQ(ErrorInfo().Token, "96");
}

// The labels are numbered by TAXLABELS, with Ærø as 1 and 'Homo sapiens' as 2, so the inner pair
// is stored in the opposite order from the text. The carriage returns must not become part of a
// label.
TEST_F(NexusReaderTest, Utf8LabelsAndCrLfLineEndsRead) {
  ReadNexusText(
      document,
      "#NEXUS\r\nBEGIN TAXA;\r\nDIMENSIONS NTAX=3;\r\nTAXLABELS Ærø 'Homo sapiens' Ñandú;\r\nEND;\r\n"
      "BEGIN TREES;\r\nTREE t = (Ñandú,('Homo sapiens',Ærø));\r\nEND;\r\n",
      "t.nex");
  ASSERT_EQ(ErrorInfo().Code, 0) << ErrorMessage();
  EXPECT_EQ(LabelsOf(*document.Main()), (std::vector<std::string>{"Ærø", "Homo sapiens", "Ñandú"}));
  // Stored trees come out in label order, and the writer quotes labels beyond ASCII.
  EXPECT_EQ(TreeText(*document.Main(), 1), "('Ñandú',('Ærø','Homo sapiens'))");
}

TEST_F(NexusReaderTest, CrOnlyLineEndsCountLines) {
  ReadNexusText(document, "#NEXUS\rBEGIN TREES;\rTREE t = (A,B);\rTREE u = (A,C);\rEND;\r", "t.nex");
  EXPECT_EQ(ErrorInfo().Code, 46);
  EXPECT_EQ(ErrorInfo().Line, 4);
}

// The quotes are removed, while the blank and the capitals stay. The title given in the TAXA block
// goes to the main profile.
TEST_F(NexusReaderTest, TitleIsKeptAsWritten) {
  ReadNexusText(document,
                "#NEXUS\nBEGIN TAXA;\nTITLE = 'My Taxa';\nDIMENSIONS NTAX=2;\nTAXLABELS a b;\nEND;\n"
                "BEGIN TREES;\nTREE t = (a,b);\nEND;\n",
                "t.nex");
  ASSERT_EQ(ErrorInfo().Code, 0) << ErrorMessage();
  EXPECT_EQ(document.Main()->Title, "My Taxa");
}

// The TAXA block has already set the number of leaves to 4, so an NTAX of 5 in the command is
// refused with error 74.
TEST_F(NexusReaderTest, RandomCommandAfterTaxaRefusesItsOwnNtax) {
  ReadNexusText(document, WithTrees("RANDOM MODEL=EQUIPROBABLE NTAX=5 NTREES=3 SEED=7;\n"), "t.nex");
  EXPECT_EQ(ErrorInfo().Code, 74);
}

TEST_F(NexusReaderTest, RandomCommandTakesTheLeavesOfTheTaxaBlock) {
  ReadNexusText(document, WithTrees("RANDOM MODEL=EQUIPROBABLE NTREES=3 SEED=7;\n"), "t.nex");
  ASSERT_EQ(ErrorInfo().Code, 0) << ErrorMessage();
  EXPECT_EQ(document.Main()->TreeCount(), 3);
  EXPECT_EQ(document.Main()->Generation.LeafTotal, 4);
}

// There are 15 rooted binary trees with 4 labelled leaves: the third leaf can join in 3 places and
// the fourth in 5, and 3 * 5 = 15.
TEST_F(NexusReaderTest, AllCommandWithoutTaxaGivesItsOwnLeafCount) {
  ReadNexusText(document, "#NEXUS\nBEGIN TREES;\nALL MODEL=LABELED NTAX=4;\nEND;\n", "t.nex");
  ASSERT_EQ(ErrorInfo().Code, 0) << ErrorMessage();
  EXPECT_EQ(document.Main()->TreeCount(), 15);
}

}  // namespace

#include <charconv>

#include "files/tree_parser.h"

namespace {

// Branch lengths have a fast path of their own; it must agree with the library's conversion.
TEST(BranchLengthTest, AgreesWithTheLibraryConversion) {
  // Some texts are chosen to be hard for simple arithmetic: 1234567890123456789 and the digits of
  // 9.999999999999999e22 are larger than 2^53, so a double cannot hold them exactly, and 10^30 has
  // no exact double either. Others test the form, such as "5." and "-.5" with digits on one side
  // of the point only.
  const std::vector<std::string> texts = {"0.1",
                                          "1.5e-05",
                                          "2E+3",
                                          "3.0e2",
                                          "-0.25",
                                          "5.",
                                          "-.5",
                                          "0.00674",
                                          "123456789012345",
                                          "1234567890123456789",
                                          "1e-30",
                                          "9.999999999999999e22",
                                          "0.1e1",
                                          "7",
                                          "00012.5000"};
  for (const std::string& text : texts) {
    SCOPED_TRACE(text);
    double expected = 0;
    const auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), expected);
    // This checks the table itself: a text that the library reads only in part would give an
    // expected value for something else.
    ASSERT_TRUE(ec == std::errc() && ptr == text.data() + text.size());
    // No text in the table stands for -1, so a ParseReal that returned true without setting the
    // value would be noticed.
    double value = -1;
    ASSERT_TRUE(ParseReal(text, value));
    // The comparison is exact, with no tolerance, so a result that differs in the last bit fails.
    EXPECT_EQ(value, expected);
  }
  // The whole text must be a number. The library conversion would accept the front part of several
  // of these, such as 12 in "12a" or 1.2 in "1.2.3", so success on a prefix is not enough.
  for (const std::string text : {"-.", "1e", "1e+", "12a", "1.2.3", "--1", "1e5x"}) {
    double value = 0;
    EXPECT_FALSE(ParseReal(text, value)) << text;
  }
}

}  // namespace

namespace {

// Hostile input: every prefix of a file that uses each block, and bytes of it overwritten by
// punctuation, must end in success or a numbered error with a message, never a crash.
TEST(NexusReaderRobustnessTest, TruncatedAndDamagedFilesEndInAnError) {
  const std::string text =
      "#NEXUS\n[!note]\nBEGIN TAXA;\nTITLE = t;\nDIMENSIONS NTAX=4;\nTAXLABELS A B 'C c' D;\nEND;\n"
      "BEGIN NOTES;\nTEXT x='y';\nEND;\n"
      "BEGIN DISTRIBUTION;\nTITLE = d;\nNTAX=2;\nRANGE x: A B, y: 3 4;\nTREE t = (x,y);\nEND;\n"
      "BEGIN TREES;\nTRANSLATE 1 A, 2 B, 3 'C c', 4 D;\nTREE * t1 = ((1:0.5,2)90:1e-3,(3,4));\n"
      "TREE t2 = (1,(2,(3,4)));\nEND;\n";
  const std::string punctuation = "();:,=*'[]!#-.\x1a";
  // The starting value is fixed, so each run damages the same bytes and a failure can be repeated.
  uint32_t state = 12345;
  auto next = [&state] {
    // The product wraps around at 32 bits, which is defined for unsigned numbers. The low bits of
    // such a generator repeat after short periods, so the lowest 8 are dropped.
    state = state * 1103515245u + 12345u;
    return state >> 8;
  };
  // The loop includes both ends: a cut of 0 reads an empty text and the last cut reads the
  // complete one.
  for (std::size_t cut = 0; cut <= text.size(); ++cut) {
    TTreeFile file;
    ReadNexusText(file, text.substr(0, cut), "t.nex");
    if (ErrorInfo().Code != 0) {
      // A prefix may be valid or not, so no particular code is expected. What counts is that a
      // code other than 0 has a message text.
      EXPECT_NE(MessageTemplate(ErrorInfo().Code), nullptr) << ErrorInfo().Code;
    }
    EXPECT_LE(file.LastProfile, 2);
  }
  for (int round = 0; round < 2000; ++round) {
    std::string damaged = text;
    for (int k = 0; k < 3; ++k) {
      // The right side of an assignment is evaluated first since C++17, so the character is drawn
      // before the position. Positions may repeat, so a round changes at most three bytes, and a
      // byte may also be replaced by itself.
      damaged[next() % damaged.size()] = punctuation[next() % punctuation.size()];
    }
    TTreeFile file;
    ReadNexusText(file, damaged, "t.nex");
    if (ErrorInfo().Code != 0) {
      EXPECT_NE(MessageTemplate(ErrorInfo().Code), nullptr) << ErrorInfo().Code << "\n" << damaged;
    }
  }
  // The last damaged text may have left an error behind. The undamaged text is then read to show
  // that the failures above come from the damage and not from the text itself.
  ResetErrorInfo();
  TTreeFile whole;
  ReadNexusText(whole, text, "t.nex");
  ASSERT_EQ(ErrorInfo().Code, 0) << ErrorMessage();
  EXPECT_EQ(TreeText(*whole.Main(), 1), "((A,B),('C c',D))");
  // Only the output comment reaches the notes; the TEXT command in the NOTES block adds nothing.
  EXPECT_EQ(whole.Main()->Notes, "note\n");
}

}  // namespace
