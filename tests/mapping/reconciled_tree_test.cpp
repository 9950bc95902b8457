/*
 * Checks the reconciliation report and the reconciled tree drawn at its end. Most tests pass a
 * NEXUS text to ReconcileFile, which reads it, picks a host tree, runs Reconcile and returns the
 * report and the drawing as strings to compare. The last two skip the files and go through
 * TTreeMapper: SetAssociate, then Map, then Build on the same host tree. Error state is shared
 * between tests through ErrorInfo, so a test that provokes an error clears it again.
 */
#include "mapping/reconciled_tree.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "files/tree_file.h"
#include "mapping/map_trees.h"
#include "output/error_info.h"
#include "output/text_sink.h"
#include "profile/profile.h"
#include "tests/core/tree_builder.h"
#include "tests/mapping/mapping_fixture.h"

namespace {

using mapping_test::FillBlock;
using mapping_test::NumberedTree;
using mapping_test::ReadDocument;

// Hosts (h1,(h2,h3)); lice ((a1,a2),(a3,a4)) with a1 and a2 both on h1.
constexpr const char* kOverlapFile = R"(#NEXUS
BEGIN TAXA;
  DIMENSIONS NTAX=3;
  TAXLABELS h1 h2 h3;
ENDBLOCK;
BEGIN DISTRIBUTION;
  TITLE = lice;
  NTAX = 4;
  RANGE a1 : h1, a2 : h1, a3 : h2, a4 : h3;
  TREE one = ((a1,a2),(a3,a4));
ENDBLOCK;
BEGIN TREES;
  TREE host = (h1,(h2,h3));
ENDBLOCK;
)";

// Hosts ((h1,h2),(h3,h4)), h2 without associates; the second host tree is a polytomy.
constexpr const char* kEmptyHostFile = R"(#NEXUS
BEGIN TAXA;
  DIMENSIONS NTAX=4;
  TAXLABELS h1 h2 h3 h4;
ENDBLOCK;
BEGIN DISTRIBUTION;
  NTAX = 3;
  RANGE a1 : h1, a2 : h3, a3 : h4;
  TREE one = (a1,(a2,a3));
ENDBLOCK;
BEGIN TREES;
  TREE host = ((h1,h2),(h3,h4));
  TREE star = (h1,h2,h3,h4);
ENDBLOCK;
)";

// Ok is what Reconcile returned. Drawing stays empty when Reconcile fails and also when it
// succeeds without building a tree, so an empty Drawing alone does not mean failure.
struct TReport {
  bool Ok = false;
  std::string Text;
  std::string Drawing;
};

// Uses the first DISTRIBUTION block of the file; hostTree counts from 1 in the TREES block.
TReport ReconcileFile(const char* file, TMapOptions options, int hostTree = 1) {
  TTreeFile document;
  ReadDocument(document, file);
  TReport report;
  // A failed ASSERT in ReadDocument ends that helper but not this function, so the pointers are
  // tested before use. The report then goes back with Ok false.
  if (document.Main() == nullptr || document.Profile(1) == nullptr) return report;
  document.Main()->SetCurrentTree(hostTree);
  TStringSink sink;
  TReconciledTree tree;
  report.Ok = Reconcile(sink, *document.Profile(1), *document.Main(), tree, options);
  report.Text = sink.Text();
  // Reconcile returns true without a tree when too few hosts carry associates, so the root is
  // tested as well as Ok.
  if (report.Ok && tree.Root != nullptr) {
    TStringSink drawing;
    // Drawn a second time into its own sink, so that tests can look at the drawing apart from the
    // report.
    tree.WriteText(drawing, document.Main()->Labels);
    report.Drawing = drawing.Text();
  }
  return report;
}

TEST(Reconcile, WritesTheWholeReportOfTheOverlapCase) {
  const TReport report = ReconcileFile(kOverlapFile, TMapOptions{});
  ASSERT_TRUE(report.Ok);
  // Compared character by character, tabs and trailing blanks included. The drawing is appended
  // from report.Drawing, so this test fixes its place at the end of the report while the next one
  // fixes its content. In the map, internal nodes appear by number and leaves by label, and 6 goes
  // to h1 because both its leaves live there.
  EXPECT_EQ(report.Text,
            "\n"
            "Reconciling tree 1 from block lice with tree 1 from the TREES block\n"
            "\n"
            "   Absence is treated as missing data\n"
            "   Widespread associates mapped\n"
            "\n"
            "\"Associate\" tree\n"
            "\n"
            "TREE  = \n"
            "\n"
            "  ┌─a1\n"
            "┌─6\n"
            "│ └─a2\n"
            "5\n"
            "│ ┌─a3\n"
            "└─7\n"
            "  └─a4\n"
            "\n"
            "\"Host\" tree\n"
            "\n"
            "TREE  = \n"
            "\n"
            "┌──h1\n"
            "4\n"
            "│┌─h2\n"
            "└5\n"
            " └─h3\n"
            "\n"
            "\n"
            "Reconciled tree statistics\n"
            "   Duplications = 1\n"
            "   Total leaves = 4\n"
            "   Leaves added = 0\n"
            "   Losses = 0\n"
            "\n"
            "\n"
            "Map between associate and host tree\n"
            "\n"
            "   Associate\t\t\tHost\t\t\tDuplication?\n"
            "\n"
            "    5\t\t\t->\t 4\t\t\tNO\n"
            "    6\t\t\t->\th1              \tYES (OVERLAP)\n"
            "   a1              \t->\th1              \t-\n"
            "   a2              \t->\th1              \t-\n"
            "    7\t\t\t->\t 5\t\t\tNO\n"
            "   a3              \t->\th2              \t-\n"
            "   a4              \t->\th3              \t-\n"
            "\n" +
                report.Drawing)
      << "the drawing of the reconciled tree ends the report";
}

TEST(Reconcile, DrawsTheOverlappingDuplicationAboveTheSharedHost) {
  const TReport report = ReconcileFile(kOverlapFile, TMapOptions{});
  ASSERT_TRUE(report.Ok);
  // Host h1 is drawn twice, once for each louse, under the sign for an overlapping duplication.
  // The numbers in the drawing are host nodes: 4 is the host root and 5 joins h2 and h3.
  EXPECT_EQ(report.Drawing,
            "Reconciled tree\n"
            "\n"
            "Symbols\n"
            " ═ present\n"
            " ─ absent\n"
            " ∙ unknown\n"
            " █ duplication\n"
            " ▒ duplication (overlap)\n"
            "\n"
            "Leaf labels\n"
            "  First label  : host\n"
            "  Second label : associate (if any)\n"
            "\n"
            "  ╔═h1     a1\n"
            "╔═▒\n"
            "│ ╚═h1     a2\n"
            "4\n"
            "│ ╔═h2     a3\n"
            "╚═5\n"
            "  ╚═h3     a4\n"
            "\n");
}

TEST(Reconcile, DrawsBothCopiesOfADuplicatedHostTreeWithTheirLosses) {
  // ((a1,a3),(a2,a4)) on ((h1,h2),(h3,h4)), each associate on the host of its number: the root
  // duplicates the whole host tree, and each copy loses one lineage on either side.
  constexpr const char* kFile = R"(#NEXUS
BEGIN TAXA; DIMENSIONS NTAX=4; TAXLABELS h1 h2 h3 h4; ENDBLOCK;
BEGIN DISTRIBUTION; NTAX = 4; RANGE a1 : h1, a2 : h2, a3 : h3, a4 : h4; TREE one = ((a1,a3),(a2,a4)); ENDBLOCK;
BEGIN TREES; TREE host = ((h1,h2),(h3,h4)); ENDBLOCK;
)";
  const TReport report = ReconcileFile(kFile, TMapOptions{false, true});
  ASSERT_TRUE(report.Ok);
  // The root duplication draws the four hosts twice, which makes 8 leaves; four of them carry an
  // associate, so the other four are the added ones.
  EXPECT_NE(
      report.Text.find("   Duplications = 1\n   Total leaves = 8\n   Leaves added = 4\n   Losses = 4\n"),
      std::string::npos);
  // The halves live on {h1,h3} and {h2,h4}, which have no host in common, so the line says YES
  // without OVERLAP.
  EXPECT_NE(report.Text.find("    5\t\t\t->\t 5\t\t\tYES\n"), std::string::npos) << report.Text;
  // Skips the heading and the legend; 10 is the length of the text searched for, 8 characters and
  // two line ends.
  const std::string rows = report.Drawing.substr(report.Drawing.find("(if any)\n\n") + 10);
  // Nodes 5, 6 and 7 appear in both copies because they are host nodes. The upper copy keeps a1
  // and a3 and lacks h2 and h4, the lower one the reverse. Nodes 6 and 7 have one absent child in
  // each copy, which gives the 4 losses.
  EXPECT_EQ(rows,
            "      ╔═h1     a1\n"
            "    ╔═6\n"
            "    │ └─h2     \n"
            "╔═══5\n"
            "│   │ ╔═h3     a3\n"
            "│   ╚═7\n"
            "│     └─h4     \n"
            "█\n"
            "│     ┌─h1     \n"
            "│   ╔═6\n"
            "│   │ ╚═h2     a2\n"
            "╚═══5\n"
            "    │ ┌─h3     \n"
            "    ╚═7\n"
            "      ╚═h4     a4\n"
            "\n");
}

TEST(Reconcile, HostWithoutAssociatesIsDrawnUnknownUnderEitherAbsence) {
  for (bool missing : {true, false}) {
    const TReport report = ReconcileFile(kEmptyHostFile, TMapOptions{missing, true});
    ASSERT_TRUE(report.Ok);
    // The dots mark h2 as unknown. The same rows are expected in both rounds, since the absence
    // option changes the counts and not how an empty host is drawn.
    EXPECT_NE(report.Drawing.find("  ╔═h1     a1\n"
                                  "╔═6\n"
                                  "│ ∙∙h2     \n"
                                  "5\n"),
              std::string::npos)
        << report.Drawing;
    // The lineage of a1 passes the node that joins h1 and h2. Its other side counts as a loss when
    // absence is primitive, and h2 then also counts as the fourth leaf.
    EXPECT_NE(report.Text.find(missing ? "   Losses = 0\n" : "   Losses = 1\n"), std::string::npos);
    EXPECT_NE(report.Text.find(missing ? "   Total leaves = 3\n" : "   Total leaves = 4\n"),
              std::string::npos);
    EXPECT_NE(report.Text.find(missing ? "   Absence is treated as missing data\n"
                                       : "   Absence is treated as primitively absent\n"),
              std::string::npos);
  }
}

TEST(Reconcile, ResolvedHostPolytomyIsNotedAndMarked) {
  // Picks the second host tree, star. Absence is missing data by default, and h2 is empty, yet the
  // host tree in the report still shows h2.
  const TReport report = ReconcileFile(kEmptyHostFile, TMapOptions{}, 2);
  ASSERT_TRUE(report.Ok);
  // (h1,h2,h3,h4) becomes (((h1,h2),h3),h4): nodes 6 and 7 are the inserted ones.
  EXPECT_NE(report.Text.find("\"Host\" tree\n"
                             "\n"
                             "(Nonbinary tree: nodes marked \"&\" inserted to resolve polytomies.)\n"
                             "\n"
                             "TREE  = \n"
                             "\n"
                             "  ┌─h1\n"
                             " ┌7&\n"
                             " │└─h2\n"
                             "┌6&\n"
                             "│└──h3\n"
                             "5\n"
                             "└───h4\n"),
            std::string::npos)
      << report.Text;
  // First and last occurrence coincide, so the note appears once: the host tree has it and the
  // binary associate tree does not. The check above has already shown that it is present.
  EXPECT_EQ(report.Text.find("(Nonbinary tree"), report.Text.rfind("(Nonbinary tree"));
}

TEST(Reconcile, UnmappedWidespreadAssociateShowsNoImage) {
  // a1 lives on h1 and h2, its sister a2 on h3 alone.
  constexpr const char* kFile = R"(#NEXUS
BEGIN TAXA; DIMENSIONS NTAX=4; TAXLABELS h1 h2 h3 h4; ENDBLOCK;
BEGIN DISTRIBUTION; NTAX = 3; RANGE a1 : h1 h2, a2 : h3, a3 : h4; TREE one = ((a1,a2),a3); ENDBLOCK;
BEGIN TREES; TREE host = ((h1,h2),(h3,h4)); ENDBLOCK;
)";
  const TReport unmapped = ReconcileFile(kFile, TMapOptions{true, false});
  ASSERT_TRUE(unmapped.Ok);
  EXPECT_NE(unmapped.Text.find("   Widespread associates not mapped\n"), std::string::npos);
  // A dash stands where the host node would be. The ranges {h1,h2} and {h3} have no host in
  // common, so with the option off a1 gets no image.
  EXPECT_NE(unmapped.Text.find("   a1              \t->\t-\t\t\t-\n"), std::string::npos) << unmapped.Text;
  const TReport mapped = ReconcileFile(kFile, TMapOptions{true, true});
  // With the option on, a1 maps to node 6, the parent of h1 and h2.
  EXPECT_NE(mapped.Text.find("   a1              \t->\t 6\t\t\t-\n"), std::string::npos) << mapped.Text;
}

TEST(Reconcile, PrunedHostLeafLeavesTheSameReconciliationAsAFileWithoutIt) {
  // Pruning h2 renumbers the host tree's leaves (h3 becomes leaf 2), while the ranges keep naming
  // hosts by their numbers in the file.
  constexpr const char* kWithH2 = R"(#NEXUS
BEGIN TAXA; DIMENSIONS NTAX=5; TAXLABELS h1 h2 h3 h4 h5; ENDBLOCK;
BEGIN DISTRIBUTION; NTAX = 4; RANGE a1 : h1, a2 : h3, a3 : h4, a4 : h5; TREE one = ((a1,a4),(a2,a3)); ENDBLOCK;
BEGIN TREES; TREE host = ((h1,h2),((h3,h4),h5)); ENDBLOCK;
)";
  constexpr const char* kWithoutH2 = R"(#NEXUS
BEGIN TAXA; DIMENSIONS NTAX=4; TAXLABELS h1 h3 h4 h5; ENDBLOCK;
BEGIN DISTRIBUTION; NTAX = 4; RANGE a1 : h1, a2 : h3, a3 : h4, a4 : h5; TREE one = ((a1,a4),(a2,a3)); ENDBLOCK;
BEGIN TREES; TREE host = (h1,((h3,h4),h5)); ENDBLOCK;
)";
  for (bool missing : {true, false}) {
    TTreeFile pruned, reference;
    ReadDocument(pruned, kWithH2);
    ReadDocument(reference, kWithoutH2);
    // Must come before Reconcile, which then works on the host tree without h2. The set uses the
    // numbers of the file, where 2 is h2.
    pruned.Main()->SetPresentLeaves(TLeafSet{1, 3, 4, 5});
    TStringSink a, b;
    TReconciledTree ta, tb;
    ASSERT_TRUE(Reconcile(a, *pruned.Profile(1), *pruned.Main(), ta, TMapOptions{missing, true}));
    ASSERT_TRUE(Reconcile(b, *reference.Profile(1), *reference.Main(), tb, TMapOptions{missing, true}));
    // Cuts off the title and the two tree diagrams, so the comparison covers the statistics, the
    // map and the drawing. A report without that heading makes substr throw, so two broken reports
    // cannot pass as equal.
    const auto from = [](const std::string& text) {
      return text.substr(text.find("Reconciled tree statistics"));
    };
    EXPECT_EQ(from(a.Text()), from(b.Text()));
    // Pins one known value, so that equal reports with a wrong count still fail. The pair (a1,a4)
    // spans h1 and h5 and maps to the host root, as the associate root does, which makes that root
    // a duplication.
    EXPECT_NE(a.Text().find("   Duplications = 1\n"), std::string::npos) << a.Text();
    TStringSink da, db;
    // The two label tables number the hosts differently, h3 being 3 in one and 2 in the other, so
    // equal drawings show that the labels are looked up by the right numbers.
    ta.WriteText(da, pruned.Main()->Labels);
    tb.WriteText(db, reference.Main()->Labels);
    EXPECT_EQ(da.Text(), db.Text());
  }
}

TEST(Reconcile, WritesNothingWithFewerThanThreeHostsCarryingAssociates) {
  constexpr const char* kFile = R"(#NEXUS
BEGIN TAXA; DIMENSIONS NTAX=4; TAXLABELS h1 h2 h3 h4; ENDBLOCK;
BEGIN DISTRIBUTION; NTAX = 3; RANGE a1 : h1, a2 : h1, a3 : h2; TREE one = ((a1,a2),a3); ENDBLOCK;
BEGIN TREES; TREE host = ((h1,h2),(h3,h4)); ENDBLOCK;
)";
  // Just h1 and h2 carry associates. Counting absence does not lift the limit, and the outcome is
  // success with an empty report, not an error.
  const TReport report = ReconcileFile(kFile, TMapOptions{false, true});
  EXPECT_TRUE(report.Ok);
  EXPECT_EQ(report.Text, "");
  EXPECT_EQ(report.Drawing, "");
}

TEST(Reconcile, FailsWith85WhenTheAssociateTreeReachesFewerThanThreeHosts) {
  // The ranges name three hosts, but the tree holds only the two associates of h1.
  constexpr const char* kFile = R"(#NEXUS
BEGIN TAXA; DIMENSIONS NTAX=3; TAXLABELS h1 h2 h3; ENDBLOCK;
BEGIN DISTRIBUTION; NTAX = 4; RANGE a1 : h1, a2 : h1, a3 : h2, a4 : h3; TREE one = (a1,a2); ENDBLOCK;
BEGIN TREES; TREE host = (h1,(h2,h3)); ENDBLOCK;
)";
  const TReport report = ReconcileFile(kFile, TMapOptions{});
  // Unlike the case above, the ranges name three hosts, so the file as a whole has enough. The
  // tree (a1,a2) reaches h1 alone, and this ends in an error.
  EXPECT_FALSE(report.Ok);
  EXPECT_EQ(ErrorInfo().Code, 85);
  EXPECT_EQ(report.Text.find("Reconciled tree statistics"), std::string::npos);
  // The code would otherwise stay set for whatever runs next.
  ResetErrorInfo();
}

// Associates living on every host duplicate at the host root each time: ten of them on twenty
// hosts make a reconciled tree of 200 leaves.
TEST(ReconciledTree, RefusesToDrawTreesOf182LeavesOrMore) {
  TTree host, associate;
  std::string caterpillar = "1";
  // Wraps the text so far in one more pair at each step: "1", "(1,2)", "((1,2),3)" and so on up to
  // 20 leaves.
  for (int k = 2; k <= 20; ++k) caterpillar = "(" + caterpillar + "," + std::to_string(k) + ")";
  std::string ladder = "1";
  for (int k = 2; k <= 10; ++k) ladder = "(" + ladder + "," + std::to_string(k) + ")";
  NumberedTree(host, caterpillar);
  NumberedTree(associate, ladder);
  std::vector<int> all;
  for (int k = 1; k <= 20; ++k) all.push_back(k);
  TProfile block;
  // Ten equal entries: each associate lives on hosts 1 to 20, so its image is the host root.
  FillBlock(block, std::vector<std::vector<int>>(10, all));
  TLabelTable hostLabels;
  hostLabels.DefaultLabels(20);
  TTreeMapper mapper;
  mapper.SetAssociate(associate, block, tree_test::MakeTree(caterpillar)->Root->Cluster, TMapOptions{});
  TReconcileStats stats;
  mapper.Map(host, stats);
  TReconciledTree tree;
  // Build takes the mapper after Map has run on the same host tree. It succeeds even for a tree
  // too large to draw, and the size check shows up in WriteText.
  ASSERT_TRUE(tree.Build(host, mapper, hostLabels, block.Labels));
  // The ladder of ten associates has nine internal nodes, and each of them maps to the host root
  // together with its children. The total is 20 leaves plus 9 copies of 20, which gives 200.
  EXPECT_EQ(stats.Duplications, 9);
  EXPECT_EQ(tree.LeafCount, 200);
  EXPECT_EQ(tree.LeafCount, stats.TotalLeaves);
  TStringSink sink;
  tree.WriteText(sink, hostLabels);
  // The heading is still written, but the message takes the place of the legend and the rows.
  EXPECT_EQ(sink.Text(), "Reconciled tree\n\n***Tree is too large to print***\n");
}

// The counts read off the reconciled tree: its leaves are the total leaves, its duplication nodes
// the duplications, and its nodes with one present child that are not absent the losses. With
// every host carrying an associate this holds under primitive absence; under missing information
// it holds with hosts left empty, whose leaves the total does not count.
TEST(ReconciledTree, ShapeAgreesWithTheCountsOnRandomTreePairs) {
  for (bool missing : {false, true}) {
    for (uint32_t seed = 1; seed <= 200; ++seed) {
      const int hostCount = 3 + static_cast<int>(seed % 12);
      // Under primitive absence there are at least as many associates as hosts, because the first
      // ones must cover the hosts one by one. Under missing data as few as 2 will do, so some
      // hosts stay empty.
      const int associateCount = (missing ? 2 : hostCount) + static_cast<int>((seed * 5) % 15);
      TTree host, associate;
      NumberedTree(host, tree_test::RandomTreeText(hostCount, seed, 2));
      NumberedTree(associate, tree_test::RandomTreeText(associateCount, seed + 500, 2));
      std::vector<std::vector<int>> hosts;
      uint32_t state = seed;
      for (int i = 0; i < associateCount; ++i) {
        state = state * 1103515245u + 12345u;
        const int drawn = 1 + static_cast<int>((state >> 8) % static_cast<uint32_t>(hostCount));
        // Under primitive absence associate i+1 lives on host i+1 until the hosts run out, and the
        // rest are drawn. With 5 hosts and 8 associates, 1 to 5 are fixed and 6 to 8 random. The
        // number is drawn in either case, so the sequence does not depend on the mode.
        hosts.push_back({!missing && i < hostCount ? i + 1 : drawn});
      }
      TProfile block;
      FillBlock(block, hosts);
      TLabelTable hostLabels;
      hostLabels.DefaultLabels(hostCount);
      TTreeMapper mapper;
      mapper.SetAssociate(associate, block, host.Root->Cluster, TMapOptions{missing, true});
      // Under missing data the draw may put the associates on one or two hosts, as it must when
      // there are just two of them; such pairs are passed over.
      if (mapper.UsableHosts() < 3) continue;
      TReconcileStats stats;
      mapper.Map(host, stats);
      TReconciledTree tree;
      ASSERT_TRUE(tree.Build(host, mapper, hostLabels, block.Labels));
      int duplications = 0, losses = 0, leaves = 0;
      for (const TNode* v : Preorder(tree.Root)) {
        if (v->IsLeaf()) {
          // A leaf of the reconciled tree carries its host's number as its label, so the copies of
          // an empty host are recognised and left out, as they are in the total.
          if (!mapper.EmptyHosts().Contains(v->Label)) ++leaves;
          continue;
        }
        if (v->HasAll(nfDuplication)) ++duplications;
        const bool p1 = v->Child->HasAll(nfPresent), p2 = v->Child->Sib->HasAll(nfPresent);
        // Exactly one present child marks a lineage that went to one side. In the drawing of the
        // duplicated tree above this holds for nodes 6 and 7 in both copies, giving 4, while node
        // 5 has two present children and adds nothing.
        if (p1 != p2 && !v->HasAll(nfAbsent)) ++losses;
      }
      ASSERT_EQ(leaves, stats.TotalLeaves) << seed << " " << missing;
      ASSERT_EQ(duplications, stats.Duplications) << seed << " " << missing;
      ASSERT_EQ(losses, stats.Losses) << seed << " " << missing;
      // No host is empty in this mode, so the tree's own leaf count must match the total with
      // nothing left out.
      if (!missing) {
        ASSERT_EQ(tree.LeafCount, stats.TotalLeaves) << seed;
      }
    }
  }
}

}  // namespace
