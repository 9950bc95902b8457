/*
 * Imports tree files of five formats and compares the trees, labels and flags, or the error's
 * code, token and line, with what is expected. Short inputs are written to the temporary folder by
 * WriteTemp and longer ones come from the test data; ImportFile takes a path and a format, while
 * ReadFile opens a NEXUS document, which may itself contain an IMPORT command. Results land in a
 * TTreeFile, errors in the global ErrorInfo. The last test cuts a sample of each format at every
 * length to check that the readers end in an orderly way.
 */
#include "files/import.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "files/nexus_reader.h"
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

// The path is joined to the macro by the compiler, so TREVISK_TEST_DATA must be defined as a
// string literal.
const std::string kData = TREVISK_TEST_DATA "/files/data";

// A file of its own for each text, in the test's temporary folder.
std::string WriteTemp(const std::string& name, const std::string& text) {
  // A name used twice means the same path, and the later text replaces the earlier. A test that
  // refers to such a file by name must include the prefix added here.
  const std::filesystem::path path = std::filesystem::path(::testing::TempDir()) / ("trevisk_import_" + name);
  // Binary mode keeps CR LF and LF just as the case spells them, on any platform. The stream is a
  // temporary, so it is flushed and closed at the end of this statement, before a reader opens the
  // path.
  std::ofstream(path, std::ios::binary) << text;
  return path.string();
}

class ImportTest : public ::testing::Test {
 protected:
  void SetUp() override { ResetGlobals(); }
  void TearDown() override { ResetGlobals(); }
  // The test framework builds a new fixture object for each test, so this document starts empty
  // every time. Tests that import more than once use local documents instead.
  TTreeFile document;
};

struct TImportCase {
  const char* what;
  int type;
  std::string text;
  // Child order may differ from the file's: the PHYLIP text ((A,B),C) is expected as (C,(A,B)).
  std::vector<std::string> trees;  // expected trees, when the import succeeds
  // Code 0 means that the import must succeed. In a failing case an empty token or a line of 0
  // leaves that detail unchecked, so a row may stop after the code.
  int code = 0;
  std::string token = {};
  int line = 0;
};

// Good and bad inputs share one table, and the code alone decides which checks a row gets. A
// Hennig86 or PHYLIP root with more than two children is expected two-way, its first child against
// the rest: (A,B,(C,D)) becomes (A,(B,(C,D))). The CONTREE rows keep such a root, as in
// (A,D,(B,C)).
TEST_F(ImportTest, EachFormatReadsItsTreesAndRejectsWhatItCannotRead) {
  const std::vector<TImportCase> cases = {
      // Hennig86
      {"xread in lower case",
       ftHennig86,
       "xread\n2 3\nA 01\nB 10\nC 11\n;\ntread 'x'\n(0 (1 2));\n",
       {"(A,(B,C))"}},
      {"tread reads (0 1 (2 3))", ftHennig86, "tread 'c'\n(0 1 (2 3));\n", {"('0',('1',('2','3')))"}},
      {"tread without a comment", ftHennig86, "tread\n(0 1)*(1 0);\n", {"('0','1')", "('0','1')"}},
      {"tread with a blank after )", ftHennig86, "tread 'c'\n((2 3) 0 1);\n", {"(('0','1'),('2','3'))"}},
      {"tread with a leaf right after )", ftHennig86, "tread 'c'\n((0 1)2 3);\n", {"(('0','1'),('2','3'))"}},
      {"tread with blanks between groups",
       ftHennig86,
       "tread 'c'\n(0 (1 2) (3 4));\n",
       {"('0',(('1','2'),('3','4')))"}},
      {"tread with a line feed between groups",
       ftHennig86,
       "tread 'c'\n(0 (1 2)\n(3 4));\n",
       {"('0',(('1','2'),('3','4')))"}},
      {"tread with a comma after )", ftHennig86, "tread 'c'\n((0 1),2);\n", {}, 11, ",", 2},
      {"tread leaf named twice", ftHennig86, "tread 'c'\n(0 1 0);\n", {}, 33, "0", 2},
      {"tread leaf 100", ftHennig86, "tread 'c'\n(0 100);\n", {}, 48, "100", 2},
      {"tread word without labels", ftHennig86, "tread 'c'\n(0 x);\n", {}, 13, "x", 2},
      {"tread unbalanced", ftHennig86, "tread 'c'\n(0 1));\n", {}, 41, ")", 2},
      {"tread open at the end", ftHennig86, "tread 'c'\n((0 1);\n", {}, 43, ";", 3},
      {"other first word", ftHennig86, "hello\n(0 1);\n", {}, 35, "hello", 2},
      {"xread short of data", ftHennig86, "xread\n3 2\nA 01\nB 1\n", {}, 10},
      {"xread more than 100 taxa", ftHennig86, "xread\n1 101\n", {}, 155, "101", 3},
      {"xread label twice", ftHennig86, "xread\n1 2\nA 0\nA 1\n;\ntread\n(0 1);\n", {}, 33, "A", 4},
      // PHYLIP
      {"two-child root is rooted", ftPhylip, "((A,B),(C,D));\n", {"((A,B),(C,D))"}},
      {"three-child root is made two-way", ftPhylip, "(A,B,(C,D));\n", {"(A,(B,(C,D)))"}},
      {"several trees, later ones by label",
       ftPhylip,
       "((A,B),C);\r\n((B,C),A);\r\n",
       {"(C,(A,B))", "(A,(B,C))"}},
      {"support values and exponents", ftPhylip, "(A:1e-06,B:2.5E+01,(C,D)0.95:1);\n", {"(A,(B,(C,D)))"}},
      {"blanks after the last line break", ftPhylip, "((A,B),(C,D));\n  ", {}, 10, "\x1a", 2},
      {"missing leaf", ftPhylip, "((A,B),(C,D));\n(A,(B,D));\n", {}, 73, "C", 3},
      {"PHYLIP with a header", ftPhylip, "tree t = (A,B);\n", {}, 11, "t", 1},
      // CONTREE
      {"contree",
       ftContree,
       "Title line\n4 taxa LABELS\nA B C D\n((1,2)(3,4));\n(1,(2,3)4);\n",
       {"((A,B),(C,D))", "(A,D,(B,C))"}},
      {"contree Taxa compared exactly",
       ftContree,
       "Title line\n5 Taxa LABELS\nA B C D E\n",
       {},
       35,
       "Taxa",
       2},
      {"contree without its second line", ftContree, "Title line", {}, 35},
      {"contree comma after )", ftContree, "T\n3 taxa LABELS\nA B C\n((1,2),3);\n", {}, 11, ",", 4},
      {"contree branch length", ftContree, "T\n3 taxa LABELS\nA B C\n((1:1,2),3);\n", {}, 11, ":", 4},
      {"contree too few labels", ftContree, "T\n3 taxa LABELS\nA B\n", {}, 10},
      {"contree label twice", ftContree, "T\n3 taxa LABELS\nA B A\n((1,2),3);\n", {}, 33, "A", 4},
      {"contree of 300 taxa", ftContree, "T\n300 taxa LABELS\nA B C\n", {}, 155},
      {"contree blanks at the end", ftContree, "T\n3 taxa LABELS\nA B C\n((1,2)3);\n ", {}, 10, "\x1a", 5},
      // The older own format
      {"older format",
       ftTrevisk,
       "C comment\n 2 3\nA\nB\nC\n((1,2),3);\n(A,(2,C));\n",
       {"(C,(A,B))", "(A,(B,C))"}},
      {"older format starting with a blank", ftTrevisk, " 1 2\nx y\nz\n(1,2);\n", {"(x,z)"}},
      {"older format omitting leaves", ftTrevisk, "C\n 1 4\nA\nB\nC\nD\n(1,(2,3));\n", {"(A,(B,C))"}},
      {"older format unknown label", ftTrevisk, "C\n 1 2\nA\nB\n(A,Q);\n", {}, 46, "Q", 5},
      {"older format leaf number too large", ftTrevisk, "C\n 1 2\nA\nB\n(1,3);\n", {}, 48, "3", 5},
      {"older format other first token", ftTrevisk, "X\n 1 2\n", {}, 35},
      {"older format ends in the labels", ftTrevisk, "C\n 1 3\nA\nB\n", {}, 10},
      // NEXUS TREES block
      {"NEXUS with translation",
       ftNexus,
       "#NEXUS\nBEGIN TREES;\nTRANSLATE 1 x, 2 y, 3 z;\nTREE a = (1,(2,3));\nEND;\n",
       {"(x,(y,z))"}},
      {"NEXUS without translation",
       ftNexus,
       "#NEXUS\nBEGIN TREES;\nTREE a = (p,(q,r));\nTREE b = ((p,q),r);\nEND;\n",
       {"(p,(q,r))", "(r,(p,q))"}},
      {"NEXUS without a TREES block", ftNexus, "#NEXUS\nBEGIN TAXA;\nEND;\n", {}, 156},
      {"NEXUS whose TREES block follows others",
       ftNexus,
       "#NEXUS\nBEGIN TAXA;\nDIMENSIONS NTAX=2;\nTAXLABELS p q;\nEND;\nBEGIN SETS;\nEND;\nBEGIN TREES;\nTREE "
       "a = (p,q);\nEND;\n",
       {"(p,q)"}},
      {"NEXUS not NEXUS", ftNexus, "(A,B);\n", {}, 35},
      {"NEXUS with another command", ftNexus, "#NEXUS\nBEGIN TREES;\nNTAX = 3;\n", {}, 39, "NTAX", 3},
      {"NEXUS bad translation", ftNexus, "#NEXUS\nBEGIN TREES;\nTRANSLATE 1 x 2 y;\n", {}, 55},
      {"NEXUS mixing",
       ftNexus,
       "#NEXUS\nBEGIN TREES;\nUTREE a = (p,q,r);\nTREE b = (p,q,r);\nEND;\n",
       {},
       34,
       "TREE",
       4},
  };
  // Numbers the temporary files, so that each row has its own and a failing row's input can be
  // looked at afterwards.
  int n = 0;
  for (const TImportCase& c : cases) {
    SCOPED_TRACE(c.what);
    TTreeFile file;
    // Nothing in this loop resets ErrorInfo, so a good row after a refused one gets code 0 only if
    // the import itself clears the old error.
    ImportFile(file, WriteTemp(std::to_string(++n) + ".tre", c.text), c.type);
    if (c.code == 0) {
      // The ASSERTs leave the test at once, because the lines below dereference Main().
      ASSERT_EQ(ErrorInfo().Code, 0) << ErrorMessage() << " at " << ErrorInfo().Token;
      ASSERT_NE(file.Main(), nullptr);
      EXPECT_EQ(TreesOf(*file.Main()), c.trees);
      // HasAll wants all the listed flags together, so one missing flag fails the row.
      EXPECT_TRUE(file.Main()->HasAll(pfMain | pfImported | pfHasTrees));
      EXPECT_TRUE(file.HasAll(dfWriteNexus | dfMainProfile));
      EXPECT_EQ(file.Main()->FileType, c.type);
      EXPECT_EQ(file.Main()->StoredTreeCount, static_cast<int>(c.trees.size()));
    } else {
      EXPECT_EQ(ErrorInfo().Code, c.code);
      if (!c.token.empty()) {
        EXPECT_EQ(ErrorInfo().Token, c.token);
      }
      if (c.line != 0) {
        EXPECT_EQ(ErrorInfo().Line, c.line);
      }
      // LastProfile is an index, so −1 means that the document holds no profile at all, not even a
      // partly filled one.
      EXPECT_EQ(file.LastProfile, -1) << "a failed import leaves no profile";
    }
  }
}

TEST_F(ImportTest, RootingFollowsTheFormat) {
  struct TCase {
    int type;
    std::string text;
    bool rooted;
  };
  // In PHYLIP the shape of the roots decides, for the whole profile: two trees with two-child
  // roots are rooted, but one three-child root among them makes the profile unrooted. Hennig86
  // trees are unrooted even when written with two groups, as here. In NEXUS the command word
  // decides: UTREE gives unrooted trees, TREE rooted ones.
  const std::vector<TCase> cases = {
      {ftPhylip, "((A,B),(C,D));\n((A,C),(B,D));\n", true},
      {ftPhylip, "((A,B),(C,D));\n(A,C,(B,D));\n", false},
      {ftHennig86, "tread 'c'\n((0 1)(2 3));\n", false},
      {ftNexus, "#NEXUS\nBEGIN TREES;\nUTREE a = (p,q,r);\nEND;\n", false},
      {ftNexus, "#NEXUS\nBEGIN TREES;\nTREE a = (p,(q,r));\nEND;\n", true},
  };
  int n = 0;
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.text);
    TTreeFile file;
    ImportFile(file, WriteTemp("rooting" + std::to_string(++n), c.text), c.type);
    ASSERT_EQ(ErrorInfo().Code, 0) << ErrorMessage();
    EXPECT_EQ(file.Main()->HasAll(pfRooted), c.rooted);
  }
}

TEST_F(ImportTest, MissingFileIsNotFound) {
  ImportFile(document, kData + "/import/none.tre", ftPhylip);
  EXPECT_EQ(ErrorInfo().Code, 30);
  // The token carries the full path as passed in, so that the message can name the file.
  EXPECT_EQ(ErrorInfo().Token, kData + "/import/none.tre");
  EXPECT_EQ(document.LastProfile, -1);
}

TEST_F(ImportTest, ProgressShowsImporting) {
  TRecordingProgress progress;
  // The progress object is reached through a global pointer, so it must be set before the import,
  // whose messages the recorder keeps by item.
  SetCurrentProgress(&progress);
  ImportFile(document, kData + "/import/iqtree.treefile", ftPhylip);
  // The pointer is cleared before the ASSERT below, which may return early; otherwise it would
  // still point to the local recorder after that is gone.
  SetCurrentProgress(nullptr);
  ASSERT_EQ(ErrorInfo().Code, 0);
  EXPECT_EQ(progress.Text(piStatus), "Importing");
  EXPECT_EQ(progress.Text(piImportFile), kData + "/import/iqtree.treefile");
  // An import fills the document without giving it a file name: the imported path is shown as
  // progress but does not become the document's own.
  EXPECT_EQ(document.FileName, "");
}

TEST_F(ImportTest, XreadMatrixGivesLabelsAndTreadComment) {
  ImportFile(document, kData + "/import/xread.tre", ftHennig86);
  ASSERT_EQ(ErrorInfo().Code, 0) << ErrorMessage() << " at " << ErrorInfo().Token;
  const TProfile& main = *document.Main();
  // The labels come from the rows of the xread matrix, in their order, and the tread comment
  // becomes the profile's notes.
  EXPECT_EQ(LabelsOf(main), (std::vector<std::string>{"Homo", "Pan", "Gorilla", "Pongo", "Hylobates"}));
  EXPECT_EQ(main.Notes, "two trees");
  // The trees below have two-child roots and the profile is still unrooted, so pfRooted has to be
  // asked and not the shape of a root.
  EXPECT_FALSE(main.HasAny(pfRooted));
  // (0 1 (2 (3 4))) with its root made two-way; (0 (1 2)(3 4)) likewise.
  EXPECT_EQ(TreesOf(main), (std::vector<std::string>{"(Homo,(Pan,(Gorilla,(Pongo,Hylobates))))",
                                                     "(Homo,((Pan,Gorilla),(Pongo,Hylobates)))"}));
}

// How files written by today's programs read.
TEST_F(ImportTest, TodaysProgramsFilesRead) {
  {
    // Each program has its own block, so that its trace text and its document end with it and a
    // failure is reported under the right program only.
    SCOPED_TRACE("IQ-TREE .treefile: PHYLIP import");
    TTreeFile file;
    ImportFile(file, kData + "/import/iqtree.treefile", ftPhylip);
    ASSERT_EQ(ErrorInfo().Code, 0) << ErrorMessage();
    EXPECT_EQ(TreesOf(*file.Main()), (std::vector<std::string>{"(Homo,(Pan,(Gorilla,Pongo)))"}));
    EXPECT_FALSE(file.Main()->HasAny(pfRooted));
  }
  {
    SCOPED_TRACE("RAxML: PHYLIP import, support values in brackets and after parentheses");
    TTreeFile file;
    ImportFile(file, kData + "/import/raxml.tre", ftPhylip);
    ASSERT_EQ(ErrorInfo().Code, 0) << ErrorMessage();
    EXPECT_EQ(TreesOf(*file.Main()),
              (std::vector<std::string>{"((Homo,Pan),(Gorilla,Pongo))", "((Homo,Gorilla),(Pan,Pongo))"}));
  }
  {
    SCOPED_TRACE("BEAST .trees: File Open (TAXA block, TRANSLATE, comments, CR LF)");
    TTreeFile file;
    // ReadFile is given no format, unlike ImportFile, which is told the type by the caller.
    ReadFile(file, kData + "/valid/beast.trees");
    ASSERT_EQ(ErrorInfo().Code, 0) << ErrorMessage();
    EXPECT_EQ(TreesOf(*file.Main()), (std::vector<std::string>{"(('Homo sapiens',Pan),(Gorilla,Pongo))",
                                                               "(Pongo,(Gorilla,('Homo sapiens',Pan)))"}));
    EXPECT_TRUE(file.Main()->HasAll(pfRooted));
  }
  {
    SCOPED_TRACE("MrBayes .t: File Open takes the TRANSLATE table's labels as the taxa");
    TTreeFile file;
    ReadFile(file, kData + "/valid/mrbayes.t");
    ASSERT_EQ(ErrorInfo().Code, 0) << ErrorMessage();
    EXPECT_EQ(LabelsOf(*file.Main()),
              (std::vector<std::string>{"Homo_sapiens", "Pan", "Gorilla", "Pongo", "Hylobates"}));
    // Opening the file is checked by labels, tree number and rooting; the trees themselves are
    // compared in the next block, which imports the same file.
    EXPECT_EQ(file.Main()->TreeCount(), 3);
    EXPECT_FALSE(file.Main()->HasAny(pfRooted));
  }
  {
    SCOPED_TRACE("MrBayes .t: Import NEXUS (TREES block) defines the labels from TRANSLATE");
    ResetErrorInfo();
    TTreeFile file;
    // The same file goes through the other entry point, and both must arrive at the same five
    // labels in the same order.
    ImportFile(file, kData + "/valid/mrbayes.t", ftNexus);
    ASSERT_EQ(ErrorInfo().Code, 0) << ErrorMessage();
    const TProfile& main = *file.Main();
    EXPECT_EQ(LabelsOf(main),
              (std::vector<std::string>{"Homo_sapiens", "Pan", "Gorilla", "Pongo", "Hylobates"}));
    EXPECT_EQ(main.LeafCount, 5);
    // The three-child roots stay as they are here, where a PHYLIP import would make them two-way.
    EXPECT_EQ(TreesOf(main), (std::vector<std::string>{"(Homo_sapiens,Pan,(Hylobates,(Gorilla,Pongo)))",
                                                       "(Homo_sapiens,(Pan,Gorilla),(Pongo,Hylobates))",
                                                       "(Homo_sapiens,Hylobates,(Pongo,(Pan,Gorilla)))"}));
    // [&U] makes the trees unrooted, as UTREE would.
    EXPECT_FALSE(main.HasAny(pfRooted));
    // The profile is expected without pfFullyResolved as well, in keeping with the three-child
    // roots above.
    EXPECT_FALSE(main.HasAny(pfFullyResolved));
  }
}

TEST_F(ImportTest, ContreeAndOlderFormatFixturesRead) {
  TTreeFile contree;
  ImportFile(contree, kData + "/import/contree.tre", ftContree);
  ASSERT_EQ(ErrorInfo().Code, 0) << ErrorMessage();
  // The second tree keeps its three-child root, so this format's import does not force a root to
  // two branches.
  EXPECT_EQ(TreesOf(*contree.Main()),
            (std::vector<std::string>{"((Homo,Pan),(Gorilla,Pongo))", "(Homo,Pongo,(Pan,Gorilla))"}));
  TTreeFile old;
  // The older format is read into a second document, so the trees of the two fixtures cannot mix.
  ImportFile(old, kData + "/import/old.tre", ftTrevisk);
  ASSERT_EQ(ErrorInfo().Code, 0) << ErrorMessage();
  EXPECT_EQ(TreesOf(*old.Main()),
            (std::vector<std::string>{"((Homo,Pan),(Gorilla,Pongo))", "(Homo,(Pan,(Gorilla,Pongo)))"}));
}

TEST_F(ImportTest, ImportCommandReadsAFileRelativeToTheNexusFile) {
  ReadFile(document, kData + "/valid/relative_import.nex");
  ASSERT_EQ(ErrorInfo().Code, 0) << ErrorMessage() << " at " << ErrorInfo().Token;
  const TProfile& main = *document.Main();
  // The profile takes the type of the imported file, although the document that was opened is
  // NEXUS.
  EXPECT_EQ(main.FileType, ftHennig86);
  EXPECT_TRUE(main.HasAll(pfImported | pfHasTrees));
  EXPECT_FALSE(main.HasAny(pfRooted));
  // Hennig86 leaf numbers count from 0 through the TAXA block's labels.
  EXPECT_EQ(TreesOf(main), (std::vector<std::string>{"(Homo,(Pan,(Gorilla,Pongo)))"}));
  // The notes end in a line feed here, whereas those taken from a tread comment by a direct import
  // above have none.
  EXPECT_EQ(main.Notes, "Trees of a Hennig86 run\n");
  // Only the last part of the path is compared, since the folder depends on where the test data
  // lies.
  EXPECT_EQ(std::filesystem::path(main.ImportFile).filename(), "tread.tre");
}

TEST_F(ImportTest, ImportCommandFindsANameThatDiffersInCase) {
  ReadFile(document, kData + "/import/case_import.nex");
  ASSERT_EQ(ErrorInfo().Code, 0) << ErrorMessage() << " at " << ErrorInfo().Token;
  // The recorded name must have the spelling of the file on disk, the one the direct imports above
  // use, and not the spelling in the command.
  EXPECT_EQ(std::filesystem::path(document.Main()->ImportFile).filename(), "iqtree.treefile");
  EXPECT_EQ(TreesOf(*document.Main()), (std::vector<std::string>{"(Homo,(Pan,(Gorilla,Pongo)))"}));
}

// The imported file's TAXA block is passed over; its TRANSLATE names 'Homo sapiens', which is no
// label of the importing file.
TEST_F(ImportTest, ImportCommandOfANexusFileWhoseFirstBlockIsTaxaReadsItsTreesBlock) {
  ReadFile(document, kData + "/invalid/import_taxa_first.nex");
  // This code can come up only once the TRANSLATE table is being read, so it also proves that the
  // reader went past the TAXA block and into TREES.
  EXPECT_EQ(ErrorInfo().Code, kErrImportTranslation);
}

TEST_F(ImportTest, ErrorInsideAnImportedTreeNamesTheImportedToken) {
  // The imported file has to exist before ReadFile runs. Both files go to the same folder, and the
  // FILE setting below repeats the name with WriteTemp's prefix, so the relative path resolves
  // beside the main file.
  const std::string sub = WriteTemp("bad_sub.tre", "((Homo,Pan),(Gorilla,Orang));\n");
  const std::string main =
      WriteTemp("bad_main.nex",
                "#NEXUS\nBEGIN TAXA;\nDIMENSIONS NTAX=4;\nTAXLABELS Homo Pan Gorilla Pongo;\nEND;\n"
                "BEGIN TREES;\nIMPORT FILETYPE=PHYLIP FILE=trevisk_import_bad_sub.tre;\nEND;\n");
  ReadFile(document, main);
  EXPECT_EQ(ErrorInfo().Code, 46);
  EXPECT_EQ(ErrorInfo().Token, "Orang");
  EXPECT_EQ(ErrorInfo().Line, 1);
}

}  // namespace

namespace {

// Every prefix of each format's file ends in success or a numbered error, never a crash.
TEST(ImportRobustnessTest, TruncatedFilesEndInAnError) {
  struct TCase {
    int type;
    std::string text;
  };
  // Each text holds two trees and packs in its format's optional parts, such as a bracketed
  // comment inside a matrix row, "?" and "-" as states, "*" between trees, branch lengths and
  // support values, so that cuts fall inside those too.
  const std::vector<TCase> cases = {
      {ftHennig86, "xread\n'm'\n2 3\nA 01\nB 1[x]0\nC ?-\n;\ncc .;\ntread 'c'\n(0 (1 2))*(1 (0 2));\n"},
      {ftPhylip, "((A:1,B:2)9:3,(C,D));\n(A,B,(C,D));\n"},
      {ftContree, "T\n3 taxa LABELS\nA B C\n((1,2)3);\n(1,(2,3));\n"},
      {ftTrevisk, "C c\n 2 3\nA\nB\nC\n((1,2),3);\n(A,(B,C));\n"},
      {ftNexus,
       "#NEXUS\nBEGIN TREES;\nTRANSLATE 1 x, 2 y, 3 z;\nUTREE a = (1,2,3);\nUTREE b = (1,(2,3));\nEND;\n"},
  };
  for (const TCase& c : cases) {
    // Both ends are included: cut 0 gives an empty file and the last cut the complete text.
    for (std::size_t cut = 0; cut <= c.text.size(); ++cut) {
      SCOPED_TRACE(c.text.substr(0, cut));
      TTreeFile file;
      // The same file name serves for all cuts, as opening it for writing drops the previous
      // contents.
      ImportFile(file, WriteTemp("cut.tre", c.text.substr(0, cut)), c.type);
      // Success is allowed too, because some prefixes are complete files: the PHYLIP text cut
      // after its first line is a file of one tree. A failure must have a message template for its
      // code and must leave no profile.
      if (ErrorInfo().Code != 0) {
        EXPECT_NE(MessageTemplate(ErrorInfo().Code), nullptr) << ErrorInfo().Code;
        EXPECT_EQ(file.LastProfile, -1);
      }
    }
    // The uncut text must be read without error and give both trees; otherwise the loop above
    // could pass on a sample that is wrong from the start.
    TTreeFile whole;
    ImportFile(whole, WriteTemp("whole.tre", c.text), c.type);
    EXPECT_EQ(ErrorInfo().Code, 0) << c.text << ErrorMessage();
    EXPECT_EQ(whole.Main()->TreeCount(), 2) << c.text;
  }
}

}  // namespace
