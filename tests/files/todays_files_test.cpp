// Tree files as today's programs write them (MrBayes, BEAST, PAUP, Mesquite, RAxML, IQ-TREE,
// DendroPy): one fixture per NEXUS convention, with what it reads or the error it gives, and the
// round trip of each through Save.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/tree.h"
#include "files/import.h"
#include "files/nexus_reader.h"
#include "files/nexus_writer.h"
#include "files/tree_file.h"
#include "output/error_info.h"
#include "output/text_sink.h"
#include "profile/profile.h"
#include "tests/files/profile_text.h"
#include "tests/test_support.h"

namespace {

using files_test::LabelsOf;
using files_test::TreesOf;
using files_test::TreeText;

const std::string kTaxa = "#NEXUS\nBEGIN TAXA;\nDIMENSIONS NTAX=4;\nTAXLABELS A B C D;\nEND;\n";

std::string WithTrees(const std::string& trees) { return kTaxa + "BEGIN TREES;\n" + trees + "END;\n"; }

// Gives a Newick leaf list without the parentheses: Leaves(3) is "L1,L2,L3". Just the first leaf
// goes without a comma.
std::string Leaves(int n) {
  std::string list;
  for (int i = 1; i <= n; ++i) list += (i > 1 ? ",L" : "L") + std::to_string(i);
  return list;
}

// Gives the body of a TRANSLATE command without its semicolon, key before label: Pairs(3) is "1
// L1, 2 L2, 3 L3".
std::string Pairs(int n) {
  std::string list;
  for (int i = 1; i <= n; ++i) list += (i > 1 ? ", " : "") + std::to_string(i) + " L" + std::to_string(i);
  return list;
}

// Filled by position, so the order of the fields is part of the table. A case that reads can stop
// after the last field that differs from its default; one that fails has to write out trees,
// rooted and labels as placeholders to reach `code`.
struct TConventionCase {
  const char* what;
  std::string text;
  // What it reads (when `code` is 0).
  std::vector<std::string> trees = {};
  // True suits a plain TREE command, which reads as rooted when no comment says otherwise.
  bool rooted = true;
  // Left empty, the labels are not compared with the table, though the round trip still compares
  // them.
  std::vector<std::string> labels = {};
  // Or the error it gives.
  int code = 0;
  int line = 0;
  // Counts from 1 and points just past the token. In "TREE b = [&R] (" the parenthesis is
  // character 15, so the column is 16; a refused TREE at the start of a line gives 5.
  int column = 0;
  // The end of the text counts as a token too, written "\x1a" in the case that is cut short.
  std::string token = {};
};

// Errors are kept in global state, so it is reset before the test and again after it, which keeps
// the last case from leaking into other tests of the same program.
class TodaysFilesTest : public ::testing::Test {
 protected:
  void SetUp() override { ResetGlobals(); }
  void TearDown() override { ResetGlobals(); }
};

TEST_F(TodaysFilesTest, EachConventionReadsOrIsRefusedAtItsPlace) {
  // For the two cases of 101 leaves the column is computed. "TREE t = (" and "TRANSLATE " are both
  // 10 characters, so what follows starts at column 11; adding the length of the list, or the
  // offset of the last key plus its 3 digits, gives the place just past the refused token.
  const std::vector<TConventionCase> cases = {
      // Rooting comments
      {"[&U] makes a tree unrooted", WithTrees("TREE a = [&U] (A,B,(C,D));\n"), {"(A,B,(C,D))"}, false},
      {"[&R] makes a tree rooted", WithTrees("TREE a = [&R] ((A,B),(C,D));\n"), {"((A,B),(C,D))"}, true},
      {"[&u] in lower case", WithTrees("TREE a = [&u] (A,B,(C,D));\n"), {"(A,B,(C,D))"}, false},
      {"[&R] after UTREE", WithTrees("UTREE a = [&R] ((A,B),(C,D));\n"), {"((A,B),(C,D))"}, true},
      {"[&U] before the =", WithTrees("TREE a [&U] = (A,B,(C,D));\n"), {"(A,B,(C,D))"}, false},
      {"[&U] beside other comments",
       WithTrees("TREE a = [&lnP=-12.5] [&U] (A,B,(C,D));\n"),
       {"(A,B,(C,D))"},
       false},
      {"unrooted trees of both commands",
       WithTrees("UTREE a = (A,B,(C,D));\nTREE b = [&U] (A,C,(B,D));\n"),
       {"(A,B,(C,D))", "(A,C,(B,D))"},
       false},
      {"without a mark the command decides", WithTrees("TREE a = ((A,B),(C,D));\n"), {"((A,B),(C,D))"}, true},
      {"[&U] then [&R] is a mix",
       WithTrees("TREE a = [&U] (A,B,(C,D));\nTREE b = [&R] ((A,B),(C,D));\n"),
       {},
       true,
       {},
       34,
       8,
       16,
       "("},
      {"[&U] then TREE is a mix",
       WithTrees("TREE a = [&U] (A,B,(C,D));\nTREE b = ((A,B),(C,D));\n"),
       {},
       true,
       {},
       34,
       8,
       5,
       "TREE"},
      {"UTREE then TREE is a mix",
       WithTrees("UTREE a = (A,B,(C,D));\nTREE b = ((A,B),(C,D));\n"),
       {},
       true,
       {},
       34,
       8,
       5,
       "TREE"},
      // Tree names
      {"a number as the name", WithTrees("TREE 1 = ((A,B),(C,D));\n"), {"((A,B),(C,D))"}},
      {"a name that begins with a digit", WithTrees("TREE 1a = ((A,B),(C,D));\n"), {"((A,B),(C,D))"}},
      {"MrBayes and BEAST names",
       WithTrees("TREE gen.10000 = ((A,B),(C,D));\nTREE STATE_0 = ((A,C),(B,D));\n"),
       {"((A,B),(C,D))", "((A,C),(B,D))"}},
      {"no name", WithTrees("TREE = ((A,B),(C,D));\n"), {}, true, {}, 36, 7, 7, "="},
      // Blocks the program does not read
      {"SETS, PAUP and MRBAYES before TAXA",
       "#NEXUS\nBEGIN SETS;\nTAXSET x = 1-2;\nEND;\nBEGIN PAUP;\nhsearch;\nEND;\nBEGIN MRBAYES;\nmcmc "
       "ngen=10;\nEND;\n" +
           WithTrees("TREE a = ((A,B),(C,D));\n").substr(7),
       {"((A,B),(C,D))"}},
      {"FIGTREE and DISTANCES between TAXA and TREES",
       kTaxa + "BEGIN DISTANCES;\nMATRIX A 0 B 1;\nEND;\nBEGIN FIGTREE;\nset appearance.x=1;\nEND;\n" +
           "BEGIN TREES;\nTREE a = ((A,B),(C,D));\nEND;\n",
       {"((A,B),(C,D))"}},
      {"UNALIGNED after a DISTRIBUTION block",
       kTaxa +
           "BEGIN DISTRIBUTION;\nNTAX=2;\nRANGE x: A, y: B;\nTREE t = (x,y);\nEND;\nBEGIN UNALIGNED;\nMATRIX "
           "x ACGT;\nEND;\n" +
           "BEGIN TREES;\nTREE a = ((A,B),(C,D));\nEND;\n",
       {"((A,B),(C,D))"}},
      {"an unknown block cut short",
       "#NEXUS\nBEGIN SETS;\nTAXSET x = 1-2;\n",
       {},
       true,
       {},
       10,
       4,
       0,
       "\x1a"},
      {"a second TAXA block",
       kTaxa + "BEGIN TAXA;\nDIMENSIONS NTAX=4;\nEND;\n",
       {},
       true,
       {},
       153,
       7,
       0,
       "TAXA"},
      // TRANSLATE without TAXA, and labels beside TRANSLATE
      {"TRANSLATE without TAXA defines the taxa",
       "#NEXUS\nBEGIN TREES;\nTRANSLATE 1 ant, 2 bee, 3 cow, 4 'd og';\nTREE a = [&U] (1,2,(3,4));\nEND;\n",
       {"(ant,bee,(cow,'d og'))"},
       false,
       {"ant", "bee", "cow", "d og"}},
      {"TRANSLATE without TAXA, a label twice",
       "#NEXUS\nBEGIN TREES;\nTRANSLATE 1 ant, 2 ant;\n",
       {},
       true,
       {},
       33,
       3,
       23,
       "ant"},
      {"labels beside TRANSLATE",
       WithTrees("TRANSLATE a A, b B, c C, d D;\nTREE t = ((a,B),(c,D));\n"),
       {"((A,B),(C,D))"}},
      // Full-length labels
      {"labels of 17 to 253 bytes (the longest token), two sharing their first 16",
       "#NEXUS\nBEGIN TAXA;\nDIMENSIONS NTAX=4;\nTAXLABELS Drosophila_melanogaster_1 "
       "Drosophila_melanogaster_2 '" +
           std::string(253, 'x') + "' '" + std::string(120, 'y') +
           " \xC3\xA9';\nEND;\nBEGIN TREES;\n"
           "TRANSLATE 1 Drosophila_melanogaster_1, 2 Drosophila_melanogaster_2, 3 '" +
           std::string(253, 'x') + "', 4 '" + std::string(120, 'y') +
           " \xC3\xA9';\nTREE a = ((1,2),(3,4));\nTREE b = ((Drosophila_melanogaster_1,3),(2,4));\nEND;\n",
       {"((Drosophila_melanogaster_1,Drosophila_melanogaster_2),(" + std::string(253, 'x') + ",'" +
            std::string(120, 'y') + " \xC3\xA9'))",
        "((Drosophila_melanogaster_1," + std::string(253, 'x') + "),(Drosophila_melanogaster_2,'" +
            std::string(120, 'y') + " \xC3\xA9'))"},
       true,
       {"Drosophila_melanogaster_1", "Drosophila_melanogaster_2", std::string(253, 'x'),
        std::string(120, 'y') + " \xC3\xA9"}},
      // Refusals that name their reason
      {"NTAX beyond 100", "#NEXUS\nBEGIN TAXA;\nDIMENSIONS NTAX=193;\n", {}, true, {}, 155, 3, 20, "193"},
      {"a tree of 101 leaves",
       "#NEXUS\nBEGIN TREES;\nTREE t = (" + Leaves(101) + ");\nEND;\n",
       {},
       true,
       {},
       154,
       3,
       static_cast<int>(11 + Leaves(101).size()),
       "L101"},
      {"a translation of 101 leaves",
       "#NEXUS\nBEGIN TREES;\nTRANSLATE " + Pairs(101) + ";\n",
       {},
       true,
       {},
       154,
       3,
       static_cast<int>(11 + Pairs(101).find("101 L101") + 3),
       "101"},
      // Mesquite
      {"TITLE, LINK and BLOCKID in TAXA and TREES",
       "#NEXUS\nBEGIN TAXA;\nTITLE Taxa;\nBLOCKID WM114;\nDIMENSIONS NTAX=4;\nTAXLABELS A B C D;\nEND;\n"
       "BEGIN TREES;\nTITLE 'Trees from Mesquite';\nLINK Taxa = Taxa;\nBLOCKID WM115;\nTREE a = "
       "((A,B),(C,D));\nEND;\n",
       {"((A,B),(C,D))"}},
  };
  for (const TConventionCase& c : cases) {
    // All cases share one test body, so this is what tells which of them a failure belongs to.
    SCOPED_TRACE(c.what);
    // SetUp runs once for the whole table; without this reset, the code of a refused case could be
    // taken for the result of the next.
    ResetErrorInfo();
    TTreeFile document;
    // The text comes from memory and the outcome is read from ErrorInfo().
    ReadNexusText(document, c.text, "/nonexistent/today.nex");
    if (c.code != 0) {
      // EXPECT rather than ASSERT, so a wrong code still shows the line, column and token, and the
      // later cases still run.
      EXPECT_EQ(ErrorInfo().Code, c.code) << ErrorMessage();
      EXPECT_EQ(ErrorInfo().Line, c.line);
      EXPECT_EQ(ErrorInfo().Column, c.column);
      EXPECT_EQ(ErrorInfo().Token, c.token);
      continue;
    }
    // Stops the whole test, later cases included, because the lines below need a profile that was
    // read.
    ASSERT_EQ(ErrorInfo().Code, 0) << ErrorMessage() << " at line " << ErrorInfo().Line << ", token "
                                   << ErrorInfo().Token;
    const TProfile& main = *document.Main();
    // Compares number and order of the trees as well as their text. Leaves are written by label,
    // so the translated (1,2,(3,4)) has to come out as (ant,bee,(cow,'d og')).
    EXPECT_EQ(TreesOf(main), c.trees);
    // Rooting is asked of the profile as a whole, which fits the refusal of files that mix both
    // kinds with code 34.
    EXPECT_EQ(main.HasAll(pfRooted), c.rooted);
    if (!c.labels.empty()) {
      // Labels are compared bare, without the quotes that Newick text needs: d og here, 'd og' in
      // the tree.
      EXPECT_EQ(LabelsOf(main), c.labels);
    }
    // Saved and read again, the file gives the same trees, labels and rooting.
    document.FileName = ::testing::TempDir() + "/trevisk_today_saved.nex";
    // Every case saves to the same path, so going on after a failed save could read back the file
    // of an earlier case.
    ASSERT_TRUE(SaveNexus(document)) << ErrorMessage();
    TTreeFile again;
    ReadFile(again, document.FileName);
    // Prints the saved text on failure, since the next case would overwrite the file.
    ASSERT_EQ(ErrorInfo().Code, 0) << ErrorMessage() << "\n" << ReadText(document.FileName);
    // Compared with the first reading instead of the table, so labels are checked here even for
    // cases that list none.
    EXPECT_EQ(TreesOf(*again.Main()), TreesOf(main));
    EXPECT_EQ(LabelsOf(*again.Main()), LabelsOf(main));
    EXPECT_EQ(again.Main()->HasAll(pfRooted), main.HasAll(pfRooted));
  }
}

}  // namespace
