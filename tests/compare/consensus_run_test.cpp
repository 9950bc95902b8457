#include "compare/consensus_run.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "compare/consensus.h"
#include "core/tree.h"
#include "files/nexus_reader.h"
#include "files/tree_file.h"
#include "output/error_info.h"
#include "output/progress.h"
#include "output/text_sink.h"
#include "profile/profile.h"
#include "tests/compare/profile_fixture.h"
#include "tests/core/tree_builder.h"
#include "tests/test_support.h"

namespace {

namespace fs = std::filesystem;

using compare_test::Fill;

// Three rooted trees on a..e:
//
//   ((a,b),(c,(d,e)))     ((a,b),((c,d),e))     (((a,b),c),(d,e))
//
// {a,b} is in all three, {c,d,e} and {d,e} in two, {c,d} and {a,b,c} in one. {c,d} conflicts
// with {d,e}, {a,b,c} with {c,d,e} and {c,d}, so only {a,b} is compatible with every cluster.
// The best clique {a,b} {d,e} {c,d,e} scores 2 + 1 + 1.
const std::vector<std::string> kFiveLeafTrees = {"((1,2),(3,(4,5)))", "((1,2),((3,4),5))",
                                                 "(((1,2),3),(4,5))"};

// The whole run over kFiveLeafTrees with every method.
const char* const kFullReport = R"REPORT(
COMMAND: Trees Consensus


Cluster table

    12345
    -----
  1 **...    3
  2 ***..    1
  3 ..**.    1
  4 ...**    2
  5 ..***    2


Compatibility matrix

  2| 1
  3| 1.
  4| 11.
  5| 1.11

     12345
     -----
     *....


TREE Strict = 

   ┌─a
┌──100
│  └─b
┤
├────c
│
├────d
│
└────e


TREE MajRule = 

   ┌─a
┌──100
│  └─b
┤
│ ┌──c
└─66
  │┌─d
  └66
   └─e


TREE SemiStrict = 

   ┌─a
┌──100
│  └─b
┤
├────c
│
├────d
│
└────e


Largest cliques

     [ 1 4 5 ]

Cluster partitions

   T:[ 1 4 5 ]
   A:[ ]
   F:[ 2 3 ]

TREE Nelson = 

   ┌─a
┌──100
│  └─b
┤
│ ┌──c
└─66
  │┌─d
  └66
   └─e


TREE Adams = 

   ┌─a
┌──┤
│  └─b
┤
├────c
│
│  ┌─d
└──┤
   └─e

)REPORT";

// Records every text shown, and presses Cancel when a given text is shown.
class TLoggingProgress : public TRecordingProgress {
 public:
  explicit TLoggingProgress(std::string cancelAt = "") : cancel_at_(std::move(cancelAt)) {}
  void ShowText(int item, std::string_view text) override {
    TRecordingProgress::ShowText(item, text);
    log_.push_back(std::to_string(item) + " " + std::string(text));
    if (!cancel_at_.empty() && text == cancel_at_) SetCancelRequested(true);
  }
  const std::vector<std::string>& Log() const { return log_; }

 private:
  std::string cancel_at_;
  std::vector<std::string> log_;
};

int Occurrences(const std::string& text, const std::string& part) {
  int count = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
  return count;
}

// A tree's clusters below the root as label sets, "bc" for {b, c}.
std::set<std::string> LabelClusters(const TTree& tree, const TLabelTable& labels) {
  std::set<std::string> clusters;
  for (const TNode* v : Preorder(static_cast<const TNode*>(tree.Root))) {
    if (!v->IsInternal() || v == tree.Root) continue;
    std::string text;
    for (int k = v->Cluster.Members.NextMember(1); k > 0; k = v->Cluster.Members.NextMember(k + 1)) {
      text += labels.LabelText(k);
    }
    clusters.insert(text);
  }
  return clusters;
}

class ConsensusRunTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetGlobals();
    folder_ =
        fs::path(::testing::TempDir()) / ("trevisk_consensus_" + std::to_string(::getpid()) + "_" +
                                          ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(folder_);
    fs::create_directories(folder_);
  }
  void TearDown() override {
    ResetGlobals();
    fs::remove_all(folder_);
  }

  std::string Run(unsigned methods, const std::string& fileName = "") {
    TStringSink sink;
    EXPECT_TRUE(RunConsensus(profile_, methods, fileName, sink)) << ErrorInfo().Code;
    EXPECT_EQ(profile_.ClusterTable, nullptr) << "the run keeps its cluster table";
    return sink.Text();
  }

  TProfile profile_;
  fs::path folder_;
};

TEST_F(ConsensusRunTest, EveryMethodReportsTheTableTheMatrixTheCliquesAndTheTrees) {
  Fill(profile_, 5, kFiveLeafTrees, true);
  EXPECT_EQ(Run(cmStrict | cmMajorityRule | cmSemiStrict | cmNelson | cmAdams), kFullReport);
}

TEST_F(ConsensusRunTest, AProgressDisplayFollowsThePhasesAndChangesNothing) {
  Fill(profile_, 5, kFiveLeafTrees, true);
  TLoggingProgress progress;
  SetCurrentProgress(&progress);
  EXPECT_EQ(Run(cmStrict | cmMajorityRule | cmSemiStrict | cmNelson | cmAdams), kFullReport);
  const std::vector<std::string> expected = {"150 Getting clusters",
                                             "150 Compatibility matrix",
                                             "150 Finding cliques",
                                             "155 Strict",
                                             "150 Computing",
                                             "150 Saving tree",
                                             "155 Majority rule",
                                             "150 Computing",
                                             "150 Saving tree",
                                             "155 Semi-strict",
                                             "150 Computing",
                                             "150 Saving tree",
                                             "155 Nelson",
                                             "150 Computing",
                                             "150 Computing",
                                             "150 Saving tree",
                                             "155 Adams",
                                             "150 Computing",
                                             "150 Saving tree"};
  EXPECT_EQ(progress.Log(), expected);
  EXPECT_EQ(progress.Number(piTreeNumber), 3);
  EXPECT_GT(progress.Number(piCluster), 0);
}

// Strict consensus alone reads the trees once by the interval table and draws a plain tree;
// asked for with another cluster-table method it comes from the cluster table, with percentages,
// and keeps its name.
TEST_F(ConsensusRunTest, StrictAloneIsPlainAndStrictWithMajorityRuleShowsPercentages) {
  // Four trees on a..e: {a,b} in all, {d,e} in three, {c,d,e} in two.
  const std::vector<std::string> trees = {"((1,2),(3,(4,5)))", "((1,2),(3,(4,5)))", "((1,2),((3,4),5))",
                                          "(((1,2),3),(4,5))"};
  struct TCase {
    unsigned methods;
    bool clusterTable;
    std::vector<std::string> names;
    std::vector<std::string> marks;  // in the drawings
    std::vector<std::string> absent;
  };
  const std::vector<TCase> cases = {
      {cmStrict, false, {"TREE Strict = "}, {}, {"100", "MajRule"}},
      {cmStrict | cmAdams, true, {"TREE Strict = ", "TREE Adams = "}, {}, {"100", "Compatibility matrix"}},
      {cmStrict | cmMajorityRule, true, {"TREE Strict = ", "TREE MajRule = "}, {"100", "75"}, {"50"}},
      {cmMajorityRule, true, {"TREE MajRule = "}, {"100", "75"}, {"TREE Strict", "50"}},
  };
  Fill(profile_, 5, trees, true);
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.methods);
    const std::string report = Run(c.methods);
    EXPECT_EQ(report.find("Cluster table") != std::string::npos, c.clusterTable);
    std::size_t at = 0;
    for (const std::string& name : c.names) {
      const std::size_t found = report.find(name, at);
      EXPECT_NE(found, std::string::npos) << name;
      at = found;
    }
    EXPECT_EQ(Occurrences(report, "TREE "), static_cast<int>(c.names.size()));
    for (const std::string& mark : c.marks) EXPECT_NE(report.find(mark), std::string::npos) << mark;
    for (const std::string& text : c.absent) EXPECT_EQ(report.find(text), std::string::npos) << text;
  }
  // Strict through the cluster table: every percentage is 100.
  const std::string both = Run(cmStrict | cmMajorityRule);
  const std::string strict =
      both.substr(both.find("TREE Strict"), both.find("TREE MajRule") - both.find("TREE Strict"));
  EXPECT_EQ(Occurrences(strict, "100"), 1);
}

// Over one tree the majority-rule threshold is the number of trees, so that tree is named "Strict"
// as well.
TEST_F(ConsensusRunTest, OneActiveTreeIsItsOwnStrictMajorityAndSemiStrictConsensus) {
  Fill(profile_, 6, {"((1,2),((3,4),(5,6)))"}, true);
  const std::string report = Run(cmStrict | cmMajorityRule | cmSemiStrict);
  const std::size_t first = report.find("TREE Strict = ");
  const std::size_t second = report.find("TREE Strict = ", first + 1);
  const std::size_t third = report.find("TREE SemiStrict = ");
  ASSERT_NE(second, std::string::npos);
  ASSERT_NE(third, std::string::npos);
  const std::string strict = report.substr(first, second - first);
  const std::string majority = report.substr(second, third - second);
  EXPECT_EQ(Occurrences(strict, "100"), 4);
  EXPECT_EQ(majority, strict);
  auto drawing = [](std::string text) {
    text = text.substr(text.find('\n'));
    return text.substr(0, text.find_last_not_of('\n') + 1);
  };
  EXPECT_EQ(drawing(report.substr(third)), drawing(strict));
}

TEST_F(ConsensusRunTest, BushesGiveAnEmptyTableAnEmptyCliqueAndBushes) {
  Fill(profile_, 4, {"(1,2,3,4)", "(4,3,2,1)"}, true);
  const std::string report = Run(cmMajorityRule | cmNelson);
  EXPECT_NE(
      report.find("Largest cliques\n\n     [ ]\n\nCluster partitions\n\n   T:[ ]\n   A:[ ]\n   F:[ ]\n"),
      std::string::npos)
      << report;
  EXPECT_EQ(Occurrences(report, "TREE "), 2);
  EXPECT_EQ(report.find("100"), std::string::npos);
}

// Trees on five leaves a..e and a leaf z pruned from every one of them; the consensus trees are
// over a..e, and the file names them by the labels of the active leaves.
TEST_F(ConsensusRunTest, TheSavedFileReadsBackAsTheConsensusTrees) {
  profile_.Init();
  profile_.Labels.AddLabel("z", 1);
  for (int i = 2; i <= 6; ++i) profile_.Labels.AddLabel(std::string(1, static_cast<char>('a' + i - 2)), i);
  profile_.LeafCount = 6;
  profile_.Selection.Init(6);
  TTree tree;
  for (const char* text : {"(((2,3),1),(4,(5,6)))", "(((2,3),((4,5),6)),1)", "((((2,3),4),(5,6)),1)"}) {
    ASSERT_TRUE(tree_test::BuildTree(tree, text));
    ASSERT_TRUE(profile_.Trees.Add(tree));
  }
  profile_.SetPresentLeaves(TLeafSet({2, 3, 4, 5, 6}));
  profile_.SetRooting(rsRooted);
  const std::string file = (folder_ / "contree.nex").string();
  std::ofstream(file) << "an older file\n";
  Run(cmStrict | cmMajorityRule | cmSemiStrict | cmNelson | cmAdams, file);

  const std::string text = ReadText(file);
  std::size_t at = 0;
  for (const char* name : {"   TREE Strict = ", "   TREE MajRule = ", "   TREE SemiStrict = ",
                           "   TREE Nelson = ", "   TREE Adams = "}) {
    at = text.find(name, at);
    EXPECT_NE(at, std::string::npos) << name << text;
  }
  TTreeFile document;
  ReadFile(document, file);
  ASSERT_FALSE(HasError()) << ErrorMessage();
  const TProfile& read = *document.Main();
  ASSERT_EQ(read.TreeCount(), 5);
  ASSERT_EQ(read.LeafCount, 5);
  const std::vector<std::set<std::string>> expected = {
      {"ab"}, {"ab", "cde", "de"}, {"ab"}, {"ab", "cde", "de"}, {"ab", "de"}};
  for (int i = 1; i <= 5; ++i) {
    ASSERT_TRUE(read.GetTree(i, tree, false));
    EXPECT_EQ(LabelClusters(tree, read.Labels), expected[static_cast<std::size_t>(i - 1)]) << i;
  }
  EXPECT_EQ(std::distance(fs::directory_iterator(folder_), fs::directory_iterator()), 1)
      << "a temporary file was left";
}

TEST_F(ConsensusRunTest, AnUnrootedProfileSavesUnrootedTrees) {
  Fill(profile_, 5, kFiveLeafTrees, false);
  const std::string file = (folder_ / "unrooted.nex").string();
  Run(cmStrict | cmMajorityRule, file);
  const std::string text = ReadText(file);
  EXPECT_EQ(Occurrences(text, " = [&U] ("), 2) << text;
  EXPECT_EQ(Occurrences(text, "UTREE"), 0);
}

// Cancelling during a method keeps the trees of the methods before it, in a complete file.
TEST_F(ConsensusRunTest, CancellingKeepsTheTreesAlreadySavedInACompleteFile) {
  struct TCase {
    const char* cancelAt;
    unsigned methods;
    int treesKept;
  };
  const std::vector<TCase> cases = {
      {"Majority rule", cmStrict | cmMajorityRule, 1},
      {"Nelson", cmStrict | cmMajorityRule | cmSemiStrict | cmNelson, 3},
      {"Adams", cmStrict | cmAdams, 1},
  };
  Fill(profile_, 5, kFiveLeafTrees, true);
  const std::string file = (folder_ / "cancelled.nex").string();
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.cancelAt);
    std::ofstream(file) << "an older file\n";
    TLoggingProgress progress(c.cancelAt);
    SetCurrentProgress(&progress);
    TStringSink sink;
    EXPECT_FALSE(RunConsensus(profile_, c.methods, file, sink));
    EXPECT_EQ(ErrorInfo().Code, kErrUserInterrupt);
    EXPECT_EQ(profile_.ClusterTable, nullptr);
    EXPECT_EQ(Occurrences(sink.Text(), "TREE "), c.treesKept);
    SetCurrentProgress(nullptr);
    SetCancelRequested(false);
    ResetErrorInfo();

    const std::string text = ReadText(file);
    EXPECT_EQ(Occurrences(text, "   TREE "), c.treesKept) << text;
    EXPECT_EQ(text.substr(text.size() - 12), ";\nENDBLOCK;\n");
    TTreeFile document;
    ReadFile(document, file);
    EXPECT_FALSE(HasError()) << ErrorMessage();
    ResetErrorInfo();
  }
}

// Stopped before a tree was saved, the run has nothing to keep and the older file stays.
TEST_F(ConsensusRunTest, CancellingBeforeTheFirstTreeKeepsTheOlderFile) {
  Fill(profile_, 5, kFiveLeafTrees, true);
  const std::string file = (folder_ / "cancelled.nex").string();
  for (const char* cancelAt : {"Getting clusters", "Strict"}) {
    SCOPED_TRACE(cancelAt);
    std::ofstream(file) << "an older file\n";
    TLoggingProgress progress(cancelAt);
    SetCurrentProgress(&progress);
    TStringSink sink;
    EXPECT_FALSE(RunConsensus(profile_, cmStrict | cmMajorityRule, file, sink));
    EXPECT_EQ(ErrorInfo().Code, kErrUserInterrupt);
    EXPECT_EQ(sink.Text().find("TREE "), std::string::npos);
    EXPECT_EQ(ReadText(file), "an older file\n");
    EXPECT_EQ(std::distance(fs::directory_iterator(folder_), fs::directory_iterator()), 1);
    SetCurrentProgress(nullptr);
    SetCancelRequested(false);
    ResetErrorInfo();
  }
}

TEST_F(ConsensusRunTest, AFileThatCannotBeMadeStopsTheRunBeforeAnyMethod) {
  Fill(profile_, 5, kFiveLeafTrees, true);
  TStringSink sink;
  EXPECT_FALSE(
      RunConsensus(profile_, cmStrict | cmMajorityRule, (folder_ / "missing" / "x.nex").string(), sink));
  EXPECT_EQ(ErrorInfo().Code, kErrDiskWrite);
  EXPECT_EQ(sink.Text(), "\nCOMMAND: Trees Consensus\n\n");
  EXPECT_FALSE(fs::exists(folder_ / "missing"));
}

// 40 leaves and 30 random trees give several hundred distinct clusters: the matrix has no room,
// semi-strict and Nelson are skipped with one line, and the other methods still run.
TEST_F(ConsensusRunTest, MoreThan240ClustersSkipSemiStrictAndNelson) {
  std::vector<std::string> trees;
  for (uint32_t seed = 1; seed <= 30; ++seed) trees.push_back(tree_test::RandomTreeText(40, seed, 2));
  Fill(profile_, 40, trees, true);
  ASSERT_TRUE(profile_.GetClusters());
  ASSERT_GT(profile_.ClusterTable->ClusterCount(), 240);
  profile_.FreeClusters();

  const std::string report = Run(cmStrict | cmMajorityRule | cmSemiStrict | cmNelson | cmAdams);
  EXPECT_EQ(
      Occurrences(report,
                  "\nToo many clusters (more than 240) for the compatibility matrix: semi-strict and Nelson "
                  "consensus not computed\n"),
      1);
  for (const char* name : {"TREE Strict = ", "TREE MajRule = ", "TREE Adams = "}) {
    EXPECT_EQ(Occurrences(report, name), 1) << name;
  }
  EXPECT_EQ(report.find("TREE SemiStrict"), std::string::npos);
  EXPECT_EQ(report.find("TREE Nelson"), std::string::npos);
  EXPECT_EQ(report.find("Largest cliques"), std::string::npos);
}

// 70 copies of one tree and 50 random trees on 60 leaves bring more clusters than the first 1991
// slots hold, so the table grows; the majority-rule tree still holds exactly the clusters a count
// over the trees themselves finds in more than half of them.
TEST_F(ConsensusRunTest, PastTheFirst1991ClustersMajorityRuleMatchesACountOverTheTrees) {
  std::vector<std::string> trees(70, tree_test::RandomTreeText(60, 7, 2));
  for (uint32_t seed = 100; seed < 150; ++seed) trees.push_back(tree_test::RandomTreeText(60, seed, 2));
  Fill(profile_, 60, trees, true);
  std::map<compare_test::TBitsKey, int> counts;
  TTree tree;
  for (int i = 1; i <= profile_.TreeCount(); ++i) {
    ASSERT_TRUE(profile_.GetTree(i, tree, true));
    for (const TNode* v : Preorder(static_cast<const TNode*>(tree.Root))) {
      if (v->IsInternal() && v != tree.Root) ++counts[compare_test::KeyOf(v->Cluster)];
    }
  }
  ASSERT_GT(counts.size(), 1991u);
  std::set<compare_test::TBitsKey> majority;
  for (const auto& [cluster, count] : counts) {
    if (count > 60) majority.insert(cluster);
  }
  TMajorityRule method(profile_);
  TStringSink sink;
  ASSERT_TRUE(method.Compute(sink));
  EXPECT_TRUE(profile_.ClusterTable->IsGrown());
  EXPECT_EQ(profile_.ClusterTable->ClusterCount(), static_cast<int>(counts.size()));
  std::set<compare_test::TBitsKey> found;
  for (const TNode* v : Preorder(static_cast<const TNode*>(method.Tree->Root))) {
    if (v->IsInternal() && v != method.Tree->Root) found.insert(compare_test::KeyOf(v->Cluster));
  }
  EXPECT_EQ(found, majority);
  EXPECT_EQ(majority.size(), 58u);
  profile_.FreeClusters();
}

// Run in a child process that can open no more files, so that the clique search gets no temp file:
// semi-strict and Nelson are skipped with one line, majority rule still runs. The child runs once
// before the limit, so that the sanitizer's type checks, which open a pipe when they meet a type
// for the first time, already know every type the run uses.
TEST_F(ConsensusRunTest, ACliqueSearchWithoutATempFileSkipsSemiStrictAndNelson) {
  Fill(profile_, 5, kFiveLeafTrees, true);
  auto run = [this] {
    TStringSink warmUp;
    if (!RunConsensus(profile_, cmMajorityRule | cmSemiStrict | cmNelson, "", warmUp) ||
        warmUp.Text().empty()) {
      std::_Exit(3);
    }
    const int lowest = ::open("/dev/null", O_RDONLY);
    ::close(lowest);
    const rlimit limit{static_cast<rlim_t>(lowest), static_cast<rlim_t>(lowest)};
    if (lowest < 0 || ::setrlimit(RLIMIT_NOFILE, &limit) != 0) std::_Exit(2);
    TStringSink sink;
    const bool ok = RunConsensus(profile_, cmMajorityRule | cmSemiStrict | cmNelson, "", sink);
    const std::string& report = sink.Text();
    const bool expected =
        ok &&
        Occurrences(report,
                    "\nNo temporary file for the clique search: semi-strict and Nelson consensus "
                    "not computed\n\n") == 1 &&
        Occurrences(report, "TREE ") == 1 && Occurrences(report, "TREE MajRule = ") == 1;
    std::_Exit(expected ? 0 : 1);
  };
  EXPECT_EXIT(run(), ::testing::ExitedWithCode(0), "");
}

TEST_F(ConsensusRunTest, MethodsOutsideTheMaskAreIgnored) {
  Fill(profile_, 5, kFiveLeafTrees, true);
  EXPECT_EQ(Run(32 | 64), "\nCOMMAND: Trees Consensus\n\n");
  EXPECT_EQ(Occurrences(Run(32 | cmAdams), "TREE "), 1);
}

}  // namespace
