// Damaged files of the five import formats: cut short anywhere, with end-of-file bytes anywhere,
// with counts and leaf numbers past their limits. Each is imported or refused with a documented
// code and a place inside the imported file.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/byte_stream.h"
#include "files/import.h"
#include "files/nexus_reader.h"
#include "files/nexus_writer.h"
#include "files/object_stream.h"
#include "files/tree_file.h"
#include "output/error_info.h"
#include "output/text_sink.h"
#include "profile/profile.h"
#include "tests/hostile/hostile_support.h"

namespace {

struct Sample {
  const char* file;
  int format;
};

const std::vector<Sample> kSamples = {
    {"tread.tre", ftHennig86},     {"phylip.tre", ftPhylip},     {"contree.tre", ftContree},
    {"old_format.tre", ftTrevisk}, {"trees_block.nex", ftNexus},
};

class ImportHostileTest : public HostileTest {
 protected:
  void Import(const std::string& text, int format) {
    ResetErrorInfo();
    document_ = TTreeFile();
    ImportFile(document_, Write("hostile.tre", text), format);
  }

  TTreeFile document_;
};

TEST_F(ImportHostileTest, EverySampleImports) {
  for (const Sample& s : kSamples) {
    Import(Example(s.file), s.format);
    EXPECT_EQ(ErrorInfo().Code, 0) << s.file << ": " << ErrorMessage();
  }
}

TEST_F(ImportHostileTest, AFileCutShortAnywhereImportsOrIsRefused) {
  for (const Sample& s : kSamples) {
    const std::string whole = Example(s.file);
    for (std::size_t n = 0; n < whole.size(); ++n) {
      const std::string cut = whole.substr(0, n);
      Import(cut, s.format);
      if (ErrorInfo().Code != 0) {
        EXPECT_TRUE(IsDocumentedRefusal(cut)) << s.file << " cut at " << n;
        EXPECT_EQ(document_.LastProfile, -1)
            << s.file << " cut at " << n << ": a failed import keeps no profile";
      }
    }
  }
}

TEST_F(ImportHostileTest, NulAndCtrlZAnywhereImportOrAreRefused) {
  for (const Sample& s : kSamples) {
    const std::string whole = Example(s.file);
    for (const char end : {'\0', '\x1a'}) {
      for (std::size_t at = 0; at < whole.size(); ++at) {
        std::string text = whole;
        text.insert(at, 1, end);
        Import(text, s.format);
        if (ErrorInfo().Code != 0) {
          EXPECT_TRUE(IsDocumentedRefusal(text)) << s.file << " at " << at;
        }
      }
    }
  }
}

// A NUL that the import reads is refused at its place, never taken for the end of the file.
TEST_F(ImportHostileTest, ANulBeforeTheLastTreeIsRefusedAtItsPlace) {
  for (const Sample& s : kSamples) {
    std::string text = Example(s.file);
    const std::size_t at = text.rfind('(');
    text.insert(at, 1, '\0');
    Import(text, s.format);
    EXPECT_EQ(ErrorInfo().Code, kErrNulByte) << s.file;
    EXPECT_EQ(ErrorInfo().Position, static_cast<int32_t>(at)) << s.file;
  }
}

TEST_F(ImportHostileTest, CountsAndLeafNumbersPastTheirLimitsAreRefused) {
  std::string manyTrees;
  for (int i = 0; i < 16385; ++i) manyTrees += "(a,(b,c));\n";
  std::string wide = "(";
  for (int i = 0; i < 101; ++i) wide += JoinText(i > 0 ? "," : "", "x", std::to_string(i));
  wide += ");\n";
  struct Case {
    const char* what;
    int format;
    std::string text;
  };
  const std::vector<Case> cases = {
      {"PHYLIP 16385 trees", ftPhylip, manyTrees},
      {"PHYLIP 101 leaves", ftPhylip, wide},
      {"older format 65537 trees", ftTrevisk, " 65537 2\nA\nB\n(A,B);\n"},
      {"older format 65539 leaves", ftTrevisk, " 1 65539\nA\nB\nC\n(A,(B,C));\n"},
      {"older format 4294967298 leaves", ftTrevisk, " 1 4294967298\nA\nB\n(A,B);\n"},
      {"older format leaf 65537", ftTrevisk, " 1 2\nA\nB\n(1,65537);\n"},
      {"CONTREE 65539 taxa", ftContree, "title\n65539 taxa LABELS\na b c\n(1,(2,3));\n"},
      {"CONTREE 4294967299 taxa", ftContree, "title\n4294967299 taxa LABELS\na b c\n(1,(2,3));\n"},
      {"CONTREE leaf 65537", ftContree, "title\n3 taxa LABELS\na b c\n(1,(2,65537));\n"},
      {"xread 65539 taxa", ftHennig86, "xread\n1 65539\nA 0\nB 1\nC 0\n;\ntread\n(0 (1 2));\n"},
      {"xread 65537 characters", ftHennig86, "xread\n65537 2\nA 0\nB 1\n;\ntread\n(0 1);\n"},
      {"tread leaf 65536", ftHennig86, "tread 'c'\n(0 65536);\n"},
      {"tread leaf 4294967296", ftHennig86, "tread 'c'\n(0 4294967296);\n"},
  };
  for (const Case& c : cases) {
    Import(c.text, c.format);
    EXPECT_TRUE(IsDocumentedRefusal(c.text)) << c.what;
  }
}

// Stored trees number their leaves 1..k by position, so a tree with a gap among its leaf numbers
// would show every later leaf under its neighbour's label.
TEST_F(ImportHostileTest, ATreeWithAGapAmongItsLeavesIsRefused) {
  const std::vector<std::pair<int, std::string>> cases = {
      {ftHennig86, "tread 'c'\n(1 (2 3));\n"},
      {ftHennig86, "tread 'c'\n(0 1 2)*(0 (2 3));\n"},
      {ftHennig86, "xread\n1 4\nA 0\nB 1\nC 0\nD 1\n;\ntread 'c'\n(0 (2 3));\n"},
      {ftTrevisk, "C\n 1 4\nA\nB\nC\nD\n(1,(2,4));\n"},
  };
  for (const auto& [format, text] : cases) {
    Import(text, format);
    EXPECT_EQ(ErrorInfo().Code, 73) << text;
  }
  // Found by the import fuzz target: the tree lacks leaf 0 (and its root has one child), and its
  // document stored a stream that quick open refused.
  Import("tread\n'Th\xff\xff\xff (2 (1 (3 4))));3 4)))*\n(  (2 (1 (3 4))));\nproc/;\n", ftHennig86);
  EXPECT_EQ(ErrorInfo().Code, 47);
  // Leaving out the highest-numbered leaves is no gap.
  Import("tread 'c'\n(0 1 2)*(0 (1 (2 3)));\n", ftHennig86);
  ASSERT_EQ(ErrorInfo().Code, 0) << ErrorMessage();
  TByteWriter stream;
  ASSERT_TRUE(StoreDocument(document_, stream));
  TTreeFile loaded;
  EXPECT_TRUE(LoadDocument(stream.Data(), loaded));
}

// Found by the fuzz targets' save-and-read-again check: documents that read, but whose saved
// NEXUS text could not be read back.
TEST_F(ImportHostileTest, WhatIsImportedCanBeSavedAndReadAgain) {
  const std::vector<std::pair<int, std::string>> refused = {
      {ftPhylip, "\xd1.:0;"},                 // a lone leaf with a branch length
      {ftHennig86, "tread 'c'\n0;\n"},        // a lone leaf
      {ftHennig86, "tread 'c'\n(0 (1));\n"},  // a node of one child
  };
  for (const auto& [format, text] : refused) {
    Import(text, format);
    EXPECT_TRUE(IsDocumentedRefusal(text)) << text;
  }
  // An empty label is written as '' wherever it stands.
  Import("title\n3 taxa LABELS\na '' c\n(1,(2,3));\n", ftContree);
  ASSERT_EQ(ErrorInfo().Code, 0) << ErrorMessage();
  document_.FileName = Path("saved.nex");
  ASSERT_TRUE(SaveNexus(document_));
  TTreeFile again;
  ReadFile(again, Path("saved.nex"));
  ASSERT_EQ(ErrorInfo().Code, 0) << ErrorMessage();
  EXPECT_EQ(again.Main()->Labels.LabelText(2), "");

  // A tread comment of 200 tabs is one token, but as notes it is 1600 columns of comment; one of
  // 200 stray UTF-8 continuation bytes after tabs has no character boundary to break at.
  for (const std::string& comment :
       {std::string(200, '\t') + "x]y", std::string(20, '\t') + std::string(200, '\x9b')}) {
    Import("tread '" + comment + "'\n(0 ((1 2)(3 4)));\nproc/;\n", ftHennig86);
    ASSERT_EQ(ErrorInfo().Code, 0) << ErrorMessage();
    document_.FileName = Path("saved.nex");
    ASSERT_TRUE(SaveNexus(document_));
    TTreeFile third;
    ReadFile(third, Path("saved.nex"));
    EXPECT_EQ(ErrorInfo().Code, 0) << ErrorMessage();
  }
}

// A tread without a data matrix takes its labels from the trees; a later tree that names more
// leaves than the first gives the profile more leaves, so that saving and exporting write them all.
TEST_F(ImportHostileTest, ALaterTreeWithMoreLeavesWidensTheProfile) {
  Import("tread 'c'\n(0 1 2)*(0 (1 (2 3)));\n", ftHennig86);
  ASSERT_EQ(ErrorInfo().Code, 0) << ErrorMessage();
  EXPECT_EQ(document_.Main()->LeafCount, 4);
  EXPECT_EQ(document_.Main()->Selection.LeafTotal, 4);
  document_.FileName = Path("saved.nex");
  ASSERT_TRUE(SaveNexus(document_));
  ASSERT_TRUE(ExportTrees(Path("exported.nex"), nullptr, exNexus, *document_.Main()));
  for (const char* name : {"saved.nex", "exported.nex"}) {
    TTreeFile again;
    ReadFile(again, Path(name));
    EXPECT_EQ(ErrorInfo().Code, 0) << name << ": " << ErrorMessage();
  }
}

}  // namespace
