// NEXUS words in tree files: underscores as blanks, words with `-`, `.` and digits that may begin
// with a digit, quoted labels that are never leaf numbers. Every file is read with and without
// whole-description scanning, which must agree.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "files/import.h"
#include "files/nexus_reader.h"
#include "files/nexus_writer.h"
#include "files/tree_file.h"
#include "output/error_info.h"
#include "profile/profile.h"
#include "tests/files/profile_text.h"
#include "tests/test_support.h"

namespace {

using files_test::LabelsOf;
using files_test::TreesOf;

namespace fs = std::filesystem;

// When code is not 0 only the code and the token are compared, so such rows leave labels and trees
// empty. The trees are in file order and in stored form, where labels like A-1 are written with
// quotes.
struct TWordCase {
  const char* what;
  int format;  // ftOwnBlock: opened as a NEXUS file; otherwise imported
  std::string text;
  std::vector<std::string> labels;
  std::vector<std::string> trees;
  int code = 0;
  std::string token;
};

// The four labels take the numbers 1 to 4 in this order. They cover a quoted blank, a hyphen
// before a digit, a leading digit with an underscore, and a hyphen together with a period.
const std::string kTaxa = "#NEXUS\nBEGIN TAXA;\nDIMENSIONS NTAX=4;\nTAXLABELS 'A b' A-1 2_A Crab-E.Mac;\nEND;\n";

std::string WithTrees(const std::string& trees) { return kTaxa + "BEGIN TREES;\n" + trees + "END;\n"; }

class NexusWordsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetGlobals();
    // The folder is shared by the tests and is not emptied, so a file written under a name used
    // before replaces the earlier one.
    folder_ = fs::path(::testing::TempDir()) / "trevisk_words";
    fs::create_directories(folder_);
  }
  void TearDown() override { ResetGlobals(); }

  std::string Write(const std::string& name, const std::string& text) {
    const fs::path path = folder_ / name;
    // Binary mode keeps the line ends as given on every platform. The stream is a temporary that
    // is closed at the end of this statement, so the file is complete before its path is returned.
    std::ofstream(path, std::ios::binary) << text;
    return path.string();
  }

  // Clears the previous error and then takes one of two ways in: ftOwnBlock opens the path as the
  // document's own NEXUS file, and other formats go through the import. The scan setting is handed
  // to both, so one case can test the two ways of reading trees.
  void Read(TTreeFile& document, const std::string& path, int format, bool scan) {
    ResetErrorInfo();
    TTreeReadOptions options;
    options.ScanWholeTrees = scan;
    if (format == ftOwnBlock) {
      ReadFile(document, path, options);
    } else {
      ImportFile(document, path, format, options);
    }
  }

  fs::path folder_;
};

TEST_F(NexusWordsTest, WordsReadAsTheStandardDefinesThem) {
  const std::vector<std::string> labels = {"A b", "A-1", "2_A", "Crab-E.Mac"};
  // An underscore and a blank match in either direction: A_b finds 'A b', and '2 A' finds 2_A.
  // Quotes decide between label and number: with the labels x, '1', y, a quoted '1' is the second
  // leaf while a bare 1 is x. A line end splits a word, so "A" and "-1" are separate tokens and
  // the error names A. A bare -1 is read as a leaf number and refused as out of range.
  const std::vector<TWordCase> cases = {
      {"TAXLABELS and trees with joined words", ftOwnBlock, WithTrees("TREE t = ((A_b,A-1),(2_A,Crab-E.Mac));\n"),
       labels, {"(('A b','A-1'),('2_A','Crab-E.Mac'))"}, 0, ""},
      {"an underscore names the label with a blank, and a blank the label with an underscore", ftOwnBlock,
       WithTrees("TREE t = (('A b',A-1),('2 A',Crab-E.Mac));\n"), labels, {"(('A b','A-1'),('2_A','Crab-E.Mac'))"}, 0, ""},
      {"joined words with branch lengths and a node label", ftOwnBlock,
       WithTrees("TREE t = ((A_b:0.5,A-1:1e-3)x-1.5:2,(2_A,Crab-E.Mac)0.95);\n"), labels,
       {"(('A b','A-1'),('2_A','Crab-E.Mac'))"}, 0, ""},
      {"leaf numbers stay numbers", ftOwnBlock, WithTrees("TREE t = ((1,2),(3,4));\n"), labels,
       {"(('A b','A-1'),('2_A','Crab-E.Mac'))"}, 0, ""},
      {"TRANSLATE labels as words", ftOwnBlock,
       WithTrees("TRANSLATE 1 A_b, 2 A-1, 3 2_A, 4 Crab-E.Mac;\nTREE t = ((1,3),(2,4));\n"), labels,
       {"(('A b','2_A'),('A-1','Crab-E.Mac'))"}, 0, ""},
      {"a quoted number is a label", ftOwnBlock,
       "#NEXUS\nBEGIN TAXA;\nDIMENSIONS NTAX=3;\nTAXLABELS x '1' y;\nEND;\nBEGIN TREES;\n"
       "TREE t = ('1',(x,y));\nTREE u = (1,(2,3));\nEND;\n",
       {"x", "1", "y"}, {"('1',(x,y))", "(x,('1',y))"}, 0, ""},
      {"trees that define their labels", ftOwnBlock, "#NEXUS\nBEGIN TREES;\nTREE t = ((A-1,2_A),Crab-E.Mac);\nEND;\n",
       {"A-1", "2_A", "Crab-E.Mac"}, {"('Crab-E.Mac',('A-1','2_A'))"}, 0, ""},
      {"PHYLIP", ftPhylip, "((A-1,2_A),(B.c-2,1.2.3));\n((A-1,B.c-2),(2_A,1.2.3));\n",
       {"A-1", "2_A", "B.c-2", "1.2.3"}, {"(('A-1','2_A'),('B.c-2','1.2.3'))", "(('A-1','B.c-2'),('2_A','1.2.3'))"}, 0, ""},
      {"an imported NEXUS TREES block", ftNexus,
       "#NEXUS\nBEGIN TREES;\nTRANSLATE 1 A-1, 2 2_A, 3 Crab-E.Mac;\nTREE t = (1,(2,3));\nEND;\n",
       {"A-1", "2_A", "Crab-E.Mac"}, {"('A-1',('2_A','Crab-E.Mac'))"}, 0, ""},
      // Still refused.
      {"a word that is no label", ftOwnBlock, WithTrees("TREE t = ((A_b,A-2),(2_A,Crab-E.Mac));\n"), {}, {}, 46,
       "A-2"},
      {"a word across a line end is two tokens", ftOwnBlock, WithTrees("TREE t = ((A_b,A\n-1),(2_A,Crab-E.Mac));\n"),
       {}, {}, 46, "A"},
      {"a label named twice in two forms", ftOwnBlock, "#NEXUS\nBEGIN TREES;\nTREE t = ('A b',(A_b,C));\nEND;\n", {},
       {}, 33, "A_b"},
      {"a signed leaf number", ftOwnBlock, WithTrees("TREE t = ((-1,2),(3,4));\n"), {}, {}, 48, "-1"},
  };
  for (const TWordCase& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string path = Write(c.format == ftPhylip ? "words.phy" : "words.nex", c.text);
    // Both settings must meet the same expectations, including the token of an error. The document
    // is new for each read, so nothing carries over from the first.
    for (const bool scan : {true, false}) {
      SCOPED_TRACE(scan ? "scanned" : "built");
      TTreeFile document;
      Read(document, path, c.format, scan);
      EXPECT_EQ(ErrorInfo().Code, c.code) << ErrorInfo().Message;
      if (c.code != 0) {
        EXPECT_EQ(ErrorInfo().Token, c.token);
        // A failed read has no labels or trees to compare, so the next setting follows.
        continue;
      }
      ASSERT_NE(document.Main(), nullptr);
      EXPECT_EQ(LabelsOf(*document.Main()), c.labels);
      EXPECT_EQ(TreesOf(*document.Main()), c.trees);
    }
  }
}

// Labels with blanks, hyphens, periods and leading digits are saved so that they read back.
TEST_F(NexusWordsTest, SavedWordsReadBackTheSame) {
  TTreeFile original;
  Read(original, Write("original.nex", WithTrees("TREE t = ((A_b,A-1),(2_A,Crab-E.Mac));\n"
                                                  "TREE u = ((A_b,2_A),(A-1,Crab-E.Mac));\n")),
       ftOwnBlock, true);
  ASSERT_EQ(ErrorInfo().Code, 0) << ErrorInfo().Message;
  // The saved file gets a name of its own, so the copy cannot be read from the original text by
  // mistake.
  original.FileName = (folder_ / "saved.nex").string();
  ASSERT_TRUE(SaveNexus(original));
  TTreeFile copy;
  Read(copy, original.FileName, ftOwnBlock, true);
  ASSERT_EQ(ErrorInfo().Code, 0) << ErrorInfo().Message;
  EXPECT_EQ(LabelsOf(*copy.Main()), LabelsOf(*original.Main()));
  EXPECT_EQ(TreesOf(*copy.Main()), TreesOf(*original.Main()));
}

}  // namespace
