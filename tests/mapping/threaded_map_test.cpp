// Map onto all trees on several threads: the same report, histograms and errors as on one, and
// a cancel leaving what a cancel on one thread leaves.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "files/tree_file.h"
#include "mapping/map_reports.h"
#include "output/error_info.h"
#include "output/histogram.h"
#include "output/progress.h"
#include "output/text_sink.h"
#include "profile/profile.h"
#include "tests/core/tree_builder.h"
#include "tests/mapping/mapping_fixture.h"
#include "tests/thread_count.h"

namespace {

using mapping_test::ReadDocument;
using thread_test::ScopedThreads;

// Two blocks over hosts h1..h9 and 75 host trees, some with polytomies (resolved before they
// are mapped, and marked so in the table).
std::string Document() {
  std::string text = R"(#NEXUS
BEGIN TAXA;
  DIMENSIONS NTAX=9;
  TAXLABELS h1 h2 h3 h4 h5 h6 h7 h8 h9;
ENDBLOCK;
BEGIN DISTRIBUTION;
  TITLE = lice;
  NTAX = 7;
  RANGE a1 : h1, a2 : h3, a3 : h4, a4 : h4, a5 : h7, a6 : h8, a7 : h9;
  TREE one = ((a1,(a2,a3)),((a4,a5),(a6,a7)));
ENDBLOCK;
BEGIN DISTRIBUTION;
  TITLE = mites;
  NTAX = 6;
  RANGE m1 : h1 h2, m2 : h2, m3 : h5, m4 : h6, m5 : h6, m6 : h9;
  TREE one = ((m1,m2),((m3,m4),(m5,m6)));
ENDBLOCK;
BEGIN TREES;
)";
  // Every third tree, 25 of the 75, passes 3 as the last argument and the others pass 2. The
  // second argument runs from 301 to 375, so each tree gets its own.
  for (int k = 1; k <= 75; ++k) {
    // The leaf numbers become the host labels h1..h9.
    std::string tree;
    for (char c : tree_test::RandomTreeText(9, 300 + static_cast<uint32_t>(k), k % 3 == 0 ? 3 : 2)) {
      // Prefixing each digit works only because the nine leaves have one-digit numbers: "(1,2)"
      // becomes "(h1,h2)", while a leaf 10 would come out as "h1" followed by "0" and match no
      // label.
      if (c >= '1' && c <= '9') tree.push_back('h');
      tree.push_back(c);
    }
    text += JoinText("  TREE t", std::to_string(k), " = ", tree, ";\n");
  }
  return text + "ENDBLOCK;\n";
}

// Everything a run leaves behind, compared in one step by the defaulted ==. The progress figures
// are part of it, so a threaded run must also report as many updates as the run on one thread.
struct TOutcome {
  std::string Text;
  std::string Histograms;
  int Error = 0;
  int MeterDone = 0;
  int Updates = 0;
  bool operator==(const TOutcome&) const = default;
};

class ThreadedMapping : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetErrorInfo();
    SetCancelRequested(false);
    ReadDocument(document_, Document());
  }
  void TearDown() override {
    SetCurrentProgress(nullptr);
    SetCancelRequested(false);
    ResetErrorInfo();
  }

  // Runs one mapping from a clean error state and gathers its outcome. With cancelAt left at 0 the
  // run is expected to finish; a positive value makes the progress object cancel at that update.
  TOutcome MapAll(bool allBlocks, TMapOptions options, int threads, int cancelAt = 0) {
    ScopedThreads scoped(threads);
    ResetErrorInfo();
    TRecordingProgress progress;
    progress.CancelAtUpdate(cancelAt);
    SetCurrentProgress(&progress);
    TStringSink sink;
    TMapHistograms histograms;
    const std::vector<const TProfile*> blocks{document_.Profile(1), document_.Profile(2)};
    (void)MapOntoAllTrees(sink, *document_.Main(), blocks, *document_.Profile(1), allBlocks, options,
                          histograms);
    // The progress object is local, so the global pointer must let go of it before the return.
    // Clearing the cancel flag keeps one cancelled run from stopping the next.
    SetCurrentProgress(nullptr);
    SetCancelRequested(false);
    TStringSink summaries;
    for (THistogram* h : {histograms.LeavesAdded.get(), histograms.Losses.get()}) {
      // A cancelled run leaves both histogram pointers null. Writing "none" for them keeps that
      // state visible in the comparison.
      if (h == nullptr) {
        WriteLn(summaries, "none");
      } else {
        h->Report(summaries);
      }
    }
    return {sink.Text(), summaries.Text(), ErrorInfo().Code, progress.MeterDone(), progress.Updates()};
  }

  TTreeFile document_;
};

TEST_F(ThreadedMapping, TheTableIsTheSameOnAnyNumberOfThreads) {
  for (bool inactive : {false, true}) {
    if (inactive) {
      // Deactivates trees 2, 8, 14 and so on to 74, 13 in all. Nothing activates them again, so
      // the pass with all trees active has to come first.
      for (int i = 2; i <= 75; i += 6) document_.Main()->Trees.Deactivate(i);
    }
    for (bool allBlocks : {true, false}) {
      for (const TMapOptions options : {TMapOptions{true, true}, TMapOptions{false, false}}) {
        SCOPED_TRACE(std::string(inactive ? "some host trees inactive" : "all host trees active") +
                     (allBlocks ? ", all blocks" : ", one block"));
        const TOutcome one = MapAll(allBlocks, options, 1);
        EXPECT_EQ(one.Error, 0);
        // Tree 75 is never among the deactivated ones, so its number must appear in both passes.
        // This keeps the comparison below from succeeding on reports that all stop early.
        EXPECT_NE(one.Text.find("\t   75"), std::string::npos);
        for (int threads : {2, 4, 9})
          EXPECT_EQ(MapAll(allBlocks, options, threads), one) << threads << " threads";
      }
    }
  }
}

TEST_F(ThreadedMapping, ACancelLeavesWhatOneThreadLeaves) {
  for (int cancelAt : {2, 3, 10, 41}) {
    SCOPED_TRACE("cancel at update " + std::to_string(cancelAt));
    // The run on one thread is the reference and is checked by itself first. Otherwise a cancel
    // that was ignored by every run would still compare as equal.
    const TOutcome one = MapAll(true, TMapOptions{}, 1, cancelAt);
    EXPECT_EQ(one.Error, kErrUserInterrupt);
    EXPECT_EQ(one.Histograms, "none\nnone\n");
    for (int threads : {2, 6})
      EXPECT_EQ(MapAll(true, TMapOptions{}, threads, cancelAt), one) << threads << " threads";
  }
}

}  // namespace
