// All trees on a few leaves against phangorn allTrees: the same number of trees and of distinct
// shapes, and for rooted trees on up to 6 leaves the very same trees.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "core/labels.h"
#include "core/tree.h"
#include "core/tree_storage.h"
#include "generate/all_trees.h"
#include "output/error_info.h"
#include "output/progress.h"
#include "tests/generate/tree_forms.h"
#include "tests/peers/peer_process.h"
#include "tests/test_support.h"

namespace {

// Prints "trees N", then "shapes N" for rooted trees, then with "forms" every tree in the form of
// tree_forms::Labelled: leaves by number, children ordered by their smallest leaf.
constexpr const char* kAllTreesScript = R"R(args <- commandArgs(trailingOnly = TRUE)
suppressPackageStartupMessages(library(phangorn))
n <- as.integer(args[1])
rooted <- args[2] == "rooted"
trees <- allTrees(n, rooted = rooted, tip.label = as.character(seq_len(n)))
cat("trees", length(trees), "\n")
form <- function(tr, labelled) {
  kids <- split(tr$edge[, 2], tr$edge[, 1])
  f <- function(node) {
    if (node <= n) {
      leaf <- as.integer(tr$tip.label[node])
      return(list(leaf, if (labelled) as.character(leaf) else "x"))
    }
    parts <- lapply(kids[[as.character(node)]], f)
    least <- vapply(parts, function(p) p[[1]], 0L)
    texts <- vapply(parts, function(p) p[[2]], "")
    text <- if (labelled) paste0("(", paste(texts[order(least)], collapse = ","), ")")
            else paste0("(", paste(sort(texts, method = "radix"), collapse = ""), ")")
    list(min(least), text)
  }
  f(n + 1L)[[2]]
}
if (rooted) cat("shapes", length(unique(vapply(trees, form, "", FALSE))), "\n")
if (length(args) > 2) for (i in seq_along(trees)) cat("form", form(trees[[i]], TRUE), "\n")
)R";

// Both counts start at -1, which no real count equals, so a line missing from R's output shows up
// as a mismatch. Shapes stays -1 for unrooted trees, as the script prints that line only for
// rooted ones. Forms is a multiset so that a tree listed twice is not hidden.
struct TPeerTrees {
  int Trees = -1;
  int Shapes = -1;
  std::multiset<std::string> Forms;
};

// Runs the script in a scratch folder and reads its lines back. R's error stream is merged into
// the output so that a failed run shows its message.
TPeerTrees Phangorn(int n, bool rooted, bool forms) {
  peer_test::TScratch scratch;
  EXPECT_TRUE(scratch.Ok());
  const std::string script = scratch.Write("all.R", kAllTreesScript);
  int status = 0;
  const std::string out = peer_test::Run("Rscript '" + script + "' " + std::to_string(n) + " " +
                                             (rooted ? "rooted" : "unrooted") + (forms ? " forms" : "") + " 2>&1",
                                         status);
  // EXPECT rather than ASSERT, since gtest's ASSERT macros return without a value and so need a
  // void function.
  EXPECT_EQ(status, 0) << out;
  TPeerTrees result;
  for (const auto& words : peer_test::Words(out)) {
    // A labelled form such as ((1,2),(3,4)) holds no blanks, so its line has two words like the
    // count lines; other output of R is passed over.
    if (words.size() != 2) continue;
    if (words[0] == "trees") result.Trees = std::stoi(words[1]);
    if (words[0] == "shapes") result.Shapes = std::stoi(words[1]);
    if (words[0] == "form") result.Forms.insert(words[1]);
  }
  return result;
}

struct TCase {
  int Leaves;
  bool Rooted;
  bool CompareTrees;  // the labelled trees themselves, not only their numbers
};

class AllTreesAgainstPhangorn : public ::testing::TestWithParam<TCase> {
 protected:
  void SetUp() override { ResetGlobals(); }
};

TEST_P(AllTreesAgainstPhangorn, SameTreesAndShapes) {
  if (!peer_test::HasRPackage("phangorn")) GTEST_SKIP() << "R's phangorn is not installed (Debian: r-cran-phangorn)";
  const TCase c = GetParam();
  TLabelTable labels;
  TTreeList list;
  TTreeEnumerator enumerator(c.Leaves, c.Rooted, labels, list);
  enumerator.Run();
  ASSERT_EQ(enumerator.Error, 0);

  std::multiset<std::string> forms;
  std::set<std::string> shapes;
  TTree tree;
  // Trees are numbered from 1, and one TTree takes each decoded tree in turn, so its texts are
  // stored before the next Decode.
  for (int i = 1; i <= list.Count(); ++i) {
    ASSERT_TRUE(list.Decode(i, tree));
    forms.insert(tree_forms::Labelled(tree.Root));
    shapes.insert(tree_forms::Shape(tree.Root));
  }

  const TPeerTrees theirs = Phangorn(c.Leaves, c.Rooted, c.CompareTrees);
  EXPECT_EQ(list.Count(), theirs.Trees);
  // Only the number of shapes is compared, so the two sides may write a shape differently: 4
  // rooted leaves give 15 trees in 2 shapes.
  if (c.Rooted) {
    EXPECT_EQ(static_cast<int>(shapes.size()), theirs.Shapes);
  }
  // Here the texts must match exactly, repeats included; without "forms" in the command
  // theirs.Forms would be empty.
  if (c.CompareTrees) {
    EXPECT_EQ(forms, theirs.Forms);
  }
}

// Rooted binary trees number 15, 105, 945 and 10395 on 4 to 7 leaves, and unrooted ones on n
// leaves as many as rooted ones on n - 1; tree by tree comparison stops at 945.
INSTANTIATE_TEST_SUITE_P(LeafCounts, AllTreesAgainstPhangorn,
                         ::testing::Values(TCase{4, true, true}, TCase{5, true, true}, TCase{6, true, true},
                                           TCase{7, true, false}, TCase{5, false, false},
                                           TCase{7, false, false}, TCase{8, false, false}),
                         [](const ::testing::TestParamInfo<TCase>& info) {
                           // gtest needs distinct names of letters and digits: {5, true, true}
                           // becomes 5LeavesRootedTreeByTree, {5, false, false} 5LeavesUnrooted.
                           return std::to_string(info.param.Leaves) + (info.param.Rooted ? "LeavesRooted" : "LeavesUnrooted") +
                                  (info.param.CompareTrees ? "TreeByTree" : "");
                         });

}  // namespace
