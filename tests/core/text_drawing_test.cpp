#include "core/text_drawing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "core/labels.h"
#include "core/tree.h"
#include "output/text_sink.h"
#include "tree_builder.h"

namespace {

using tree_test::BuildTree;
using tree_test::Drawing;
using tree_test::RandomTreeText;

// Labels A, B, C, ... for leaves 1, 2, 3, ...; beyond Z, "L" and the leaf number.
TLabelTable Letters(int n) {
  TLabelTable labels;
  labels.Init();
  for (int i = 1; i <= n; ++i) {
    const std::string text =
        i <= 26 ? std::string(1, static_cast<char>('A' + i - 1)) : JoinText("L", std::to_string(i));
    EXPECT_EQ(labels.AddLabel(text, i), 0);
  }
  return labels;
}

// The lines of a text, without their line ends.
std::vector<std::string> Lines(std::string_view text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    const std::size_t end = text.find('\n', start);
    lines.emplace_back(text.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

std::string Draw(TTree& tree, const TLabelTable& labels, bool compressed) {
  TStringSink sink;
  if (compressed) {
    tree.WriteCompressed(sink, labels);
  } else {
    tree.WriteText(sink, labels);
  }
  return sink.Text();
}

std::string Draw(std::string_view description, bool rooted, bool compressed) {
  TTree tree;
  EXPECT_TRUE(BuildTree(tree, description, rooted)) << description;
  return Draw(tree, Letters(100), compressed);
}

struct TDrawingCase {
  const char* Description;
  bool Rooted;
  bool Compressed;
  const char* Rows;
};

void PrintTo(const TDrawingCase& c, std::ostream* os) {
  *os << c.Description << (c.Rooted ? "" : " unrooted") << (c.Compressed ? " compressed" : "");
}

class TextDrawing : public ::testing::TestWithParam<TDrawingCase> {};

TEST_P(TextDrawing, DrawsTheExpectedRows) {
  const TDrawingCase& c = GetParam();
  EXPECT_EQ(Draw(c.Description, c.Rooted, c.Compressed), Drawing(c.Rooted ? "TREE  = " : "UTREE  = ", c.Rows))
      << c.Description;
}

INSTANTIATE_TEST_SUITE_P(
    Shapes, TextDrawing,
    ::testing::Values(
        // ((A,B),C): the cherry's own row lies between A and B, the root's between the cherry and C.
        TDrawingCase{"((1,2),3)", true, false, R"(
 ┌─A
┌┤
│└─B
┤
└──C)"},
        TDrawingCase{"((1,2),3)", true, true, R"(
┌┬─A
│└─B
└──C)"},
        TDrawingCase{"(1,2)", true, false, R"(
┌─A
┤
└─B)"},
        // Unrooted, the root is only an anchor: a plain line instead of a junction.
        TDrawingCase{"(1,2)", false, false, R"(
┌─A
│
└─B)"},
        TDrawingCase{"(1,2)", true, true, R"(
┌─A
└─B)"},
        // A polytomy: every child but the last is followed by a row, the first by the root's own,
        // the others by one that only continues the vertical line.
        TDrawingCase{"(1,2,3)", true, false, R"(
┌──A
┤
├──B
│
└──C)"},
        TDrawingCase{"(1,2,3)", false, false, R"(
┌──A
│
├──B
│
└──C)"},
        TDrawingCase{"(1,2,3)", true, true, R"(
┌──A
├──B
└──C)"},
        // ((A,(B,C)),(D,E)): u = (A,(B,C)) in column 2, w = (B,C) and z = (D,E) in column 3, the
        // leaves in column 4; w hangs below A, so u's line passes w's first row.
        TDrawingCase{"((1,(2,3)),(4,5))", true, false, R"(
  ┌──A
┌─┤
│ │┌─B
│ └┤
│  └─C
┤
│  ┌─D
└──┤
   └─E)"},
        TDrawingCase{"((1,(2,3)),(4,5))", true, true, R"(
┌─┬──A
│ └┬─B
│  └─C
└──┬─D
   └─E)"},
        // A polytomy at the root of an unrooted tree, whose own row is a plain line.
        TDrawingCase{"((1,2,3),(4,5),6)", false, false, R"(
   ┌──A
┌──┤
│  ├──B
│  │
│  └──C
│
│   ┌─D
├───┤
│   └─E
│
└─────F)"},
        TDrawingCase{"((1,2,3),(4,5),6)", false, true, R"(
┌──┬──A
│  ├──B
│  └──C
├───┬─D
│   └─E
└─────F)"},
        // One leaf below the root, and a tree pruned down to a root that is itself the leaf.
        TDrawingCase{"(1)", true, false, "┌A"}, TDrawingCase{"(1)", true, true, "┌A"},
        TDrawingCase{"1", true, false, "─A"}, TDrawingCase{"1", true, true, "─A"}));

TEST(TextDrawingHeader, NamesTheTreeAndItsRooting) {
  TTree tree;
  ASSERT_TRUE(BuildTree(tree, "(1,2)"));
  tree.SetName("Strict");
  EXPECT_EQ(Draw(tree, Letters(2), false), Drawing("TREE Strict = ", "┌─A\n┤\n└─B"));
  EXPECT_EQ(Draw(tree, Letters(2), true), Drawing("TREE Strict = ", "┌─A\n└─B"));
  tree.SetFlags(tfRooted, false);
  EXPECT_EQ(Draw(tree, Letters(2), true), Drawing("UTREE Strict = ", "┌─A\n└─B"));
}

TEST(TextDrawingHeader, AnEmptyTreeHasOnlyItsHeaderLines) {
  TTree tree;
  EXPECT_EQ(Draw(tree, Letters(2), false), "\nTREE  = \n\n\n");
  EXPECT_EQ(Draw(tree, Letters(2), true), "\nTREE  = \n\n\n");
}

// The drawings again, from their geometry rather than from the walk: every node hangs from its
// parent's column by a corner on its own row, a parent's vertical line runs from its first
// child's row to its last child's, and the labels stand in column n.
class TGeometricDrawing {
 public:
  TGeometricDrawing(const TTree& tree, const TLabelTable& labels, bool compressed)
      : tree_(tree), labels_(labels), compressed_(compressed) {}

  // The rows, separated by line ends.
  std::string Rows() {
    if (compressed_ && !tree_.Root->IsLeaf()) {
      NumberCompressed(tree_.Root);
    } else {
      NumberStandard(tree_.Root);
    }
    for (const TNode* v : Preorder(tree_.Root)) DrawNode(v);
    std::string text;
    for (std::size_t r = 0; r < rows_.size(); ++r) {
      if (r > 0) text += '\n';
      TTextRow row;
      for (std::size_t k = 0; k < rows_[r].size(); ++k) row.Put(static_cast<int>(k), rows_[r][k]);
      text += row.Text() + labelOfRow_[r];
    }
    return text;
  }

 private:
  int Column(const TNode* v) const { return v == tree_.Root ? 0 : tree_.LeafCount - v->Weight; }

  // Rows of the standard layout: the first child's subtree, the node's own row, then each later
  // child's subtree, all but the last followed by a row of the node's vertical line.
  void NumberStandard(const TNode* v) {
    if (v->IsLeaf()) {
      row_[v] = NewRow();
      return;
    }
    for (const TNode* c : Children(v)) {
      NumberStandard(c);
      if (c == v->Child) {
        row_[v] = NewRow();
      } else if (c->Sib != nullptr) {
        NewRow();
      }
    }
  }

  // Rows of the compressed layout: one a leaf; a node on the row of its first leaf.
  void NumberCompressed(const TNode* v) {
    if (v->IsLeaf()) {
      row_[v] = NewRow();
      return;
    }
    for (const TNode* c : Children(v)) NumberCompressed(c);
    row_[v] = row_[v->Child];
  }

  int NewRow() {
    rows_.emplace_back();
    labelOfRow_.emplace_back();
    return static_cast<int>(rows_.size()) - 1;
  }

  void Put(int row, int column, char32_t c) {
    std::u32string& r = rows_[static_cast<std::size_t>(row)];
    if (r.size() <= static_cast<std::size_t>(column)) r.resize(static_cast<std::size_t>(column) + 1, U' ');
    r[static_cast<std::size_t>(column)] = c;
  }

  void DrawNode(const TNode* v) {
    const int r = row_.at(v);
    const TNode* p = v->Anc;
    if (p == nullptr && v->IsLeaf()) Put(r, 0, kBoxHorizontal);
    if (p != nullptr) {
      // An internal node's own column holds its mark, or in the compressed layout the junction
      // of its first child.
      const int to = v->IsLeaf() ? Column(v) : Column(v) - 1;
      for (int k = Column(p) + 1; k <= to; ++k) Put(r, k, kBoxHorizontal);
      char32_t corner = v->Sib == nullptr ? kBoxBottomCorner : kBoxJunctionRight;
      if (p->Child == v) corner = compressed_ && p != tree_.Root ? kBoxJunctionDown : kBoxTopCorner;
      Put(r, Column(p), corner);
    }
    if (v->IsLeaf()) {
      labelOfRow_[static_cast<std::size_t>(r)] = labels_.DisplayText(v->Label);
      return;
    }
    if (!compressed_) {
      const bool plain = v == tree_.Root && !tree_.HasAll(tfRooted);
      Put(r, Column(v), plain ? kBoxVertical : kBoxJunctionLeft);
    }
    std::vector<int> childRows;
    for (const TNode* c : Children(v)) childRows.push_back(row_.at(c));
    for (int k = childRows.front() + 1; k < childRows.back(); ++k) {
      const bool ownRow = k == r && !compressed_;
      if (!ownRow && std::find(childRows.begin(), childRows.end(), k) == childRows.end()) {
        Put(k, Column(v), kBoxVertical);
      }
    }
  }

  const TTree& tree_;
  const TLabelTable& labels_;
  bool compressed_;
  std::map<const TNode*, int> row_;
  std::vector<std::u32string> rows_;
  std::vector<std::string> labelOfRow_;
};

TEST(TextDrawingGeometry, RandomTreesLookAsTheirShapeSays) {
  const TLabelTable labels = Letters(100);
  for (uint32_t seed = 1; seed <= 60; ++seed) {
    const int n = 1 + static_cast<int>((seed * 37) % 100);
    const std::string description = RandomTreeText(n, seed, 2 + static_cast<int>(seed % 3));
    for (const bool rooted : {true, false}) {
      for (const bool compressed : {false, true}) {
        TTree tree;
        ASSERT_TRUE(BuildTree(tree, description, rooted));
        TGeometricDrawing geometry(tree, labels, compressed);
        const std::string expected = Drawing(rooted ? "TREE  = " : "UTREE  = ", geometry.Rows());
        EXPECT_EQ(Draw(tree, labels, compressed), expected)
            << description << (compressed ? " compressed" : "") << (rooted ? "" : " unrooted");
      }
    }
  }
}

TEST(TextRow, GrowsWithBlanksAndIgnoresColumnsLeftOfTheRow) {
  TTextRow row;
  row.Put(3, kBoxVertical);
  row.Put(-1, U'x');
  EXPECT_EQ(row.Text(), "   │");
  row.Fill(5, 4, U'y');
  EXPECT_EQ(row.Length(), 4);
  row.Fill(-2, 1, kBoxHorizontal);
  EXPECT_EQ(row.Text(), "── │");
  EXPECT_EQ(row.PutNumber(5, 100), 8);
  EXPECT_EQ(row.Text(), "── │ 100");
  EXPECT_EQ(row.At(4), U' ');
  EXPECT_EQ(row.At(99), U' ');
  row.Append("Zoë");
  EXPECT_EQ(row.Length(), 11);
  EXPECT_EQ(row.At(10), U'ë');
}

TEST(TextRow, ABadByteBecomesOneReplacementCharacter) {
  TTextRow row;
  row.Append(
      "a\xFF"
      "b\xC3");  // a stray byte, and a sequence cut short
  EXPECT_EQ(row.Length(), 4);
  EXPECT_EQ(row.At(1), U'\uFFFD');
  EXPECT_EQ(row.At(3), U'\uFFFD');
  TTextRow overlong;
  overlong.Append("\xC0\xAF");
  EXPECT_EQ(overlong.Length(), 2);
}

TEST(TextRow, IsWrittenAsOneLineAndThenEmpty) {
  TTextRow row;
  row.Put(1, kBoxTopCorner);
  TStringSink sink;
  row.WriteTo(sink);
  EXPECT_EQ(sink.Text(), " ┌\n");
  EXPECT_EQ(row.Length(), 0);
}

// Records every write statement separately.
class TPieceSink : public TTextSink {
 public:
  void Put(std::string_view text) override { pieces.emplace_back(text); }
  std::vector<std::string> pieces;
};

TEST(TextDrawingOutput, EveryLineIsOneWriteStatement) {
  TTree tree;
  ASSERT_TRUE(BuildTree(tree, "((1,(2,3)),(4,5))"));
  for (const bool compressed : {false, true}) {
    TPieceSink sink;
    if (compressed) {
      tree.WriteCompressed(sink, Letters(5));
    } else {
      tree.WriteText(sink, Letters(5));
    }
    ASSERT_EQ(sink.pieces.size(), compressed ? 9u : 13u);
    for (const std::string& piece : sink.pieces) {
      EXPECT_EQ(std::count(piece.begin(), piece.end(), '\n'), 1) << piece;
      EXPECT_EQ(piece.back(), '\n') << piece;
    }
  }
}

TEST(TextDrawingLabels, ColumnsCountCharactersNotBytes) {
  TLabelTable labels;
  labels.Init();
  ASSERT_EQ(labels.AddLabel("Ärger_über", 1), 0);
  ASSERT_EQ(labels.AddLabel("Zoë", 2), 0);
  ASSERT_EQ(labels.AddLabel("日本", 3), 0);
  TTree tree;
  ASSERT_TRUE(BuildTree(tree, "(3,(1,2))"));
  // Underscores show as blanks; the wide label of the first row moves nothing below it.
  EXPECT_EQ(Draw(tree, labels, false), Drawing("TREE  = ", R"(
┌──日本
┤
│┌─Ärger über
└┤
 └─Zoë)"));
}

// 100 leaves with labels of two-byte characters, as a caterpillar (((1,2),3),...,100) and as a
// bush (1,2,...,100), whose leaf rows carry 100 three-byte box characters before the label: every
// label starts in column 100 and is drawn whole.
TEST(TextDrawingLabels, AHundredLeavesAreNeverCut) {
  TLabelTable labels;
  labels.Init();
  std::string caterpillar = "1";
  std::string bush = "(1";
  for (int i = 1; i <= 100; ++i) {
    ASSERT_EQ(labels.AddLabel(std::to_string(i) + "ééééé", i), 0) << i;
    if (i > 1) {
      caterpillar = "(" + caterpillar + "," + std::to_string(i) + ")";
      bush += JoinText(",", std::to_string(i));
    }
  }
  bush += ")";
  for (const std::string& description : {caterpillar, bush}) {
    TTree tree;
    ASSERT_TRUE(BuildTree(tree, description));
    for (const bool compressed : {false, true}) {
      int leaf = 0;
      for (const std::string& line : Lines(Draw(tree, labels, compressed))) {
        const std::size_t at = line.find_first_of("0123456789");
        if (at == std::string::npos) continue;
        ++leaf;
        EXPECT_EQ(line.substr(at), labels.DisplayText(leaf));
        EXPECT_EQ(CharCount(line.substr(0, at)), 100) << leaf;
        if (description == bush) {
          EXPECT_GT(line.size(), 255u);
        }
      }
      EXPECT_EQ(leaf, 100) << (compressed ? "compressed" : "standard");
    }
  }
}

// The reconciliation displays show internal nodes by number, "&" marking those added to resolve
// polytomies.
TEST(TextDrawingModes, TheTextModeWritesNodeNumbersAndAddedMarks) {
  TTree tree;
  ASSERT_TRUE(BuildTree(tree, "((1,2),3)"));
  tree.Root->Label = 4;
  tree.Root->Child->Label = 15;
  tree.Root->Child->SetFlags(nfAdded, true);
  tree.SetFlags(tfTextMode, true);
  EXPECT_EQ(Draw(tree, Letters(3), false), Drawing("TREE  = ", R"(
 ┌─A
┌15&
│└─B
4
└──C)"));
}

// A tree type of the comparison code shows a value at every internal node but the root.
class TSymbolTree : public TTree {
 protected:
  void WriteLeafMark(TTextRow& row, const TNode* v, int column) const override {
    if (v == Root) {
      TTree::WriteLeafMark(row, v, column);
    } else {
      row.PutNumber(column, v->Symbol);
    }
  }
};

// A tree type with a second label column, as the reconciled trees have.
class TTwoColumnTree : public TTree {
 protected:
  void WriteLeafLabel(TTextRow& row, const TNode* leaf, const TLabelTable& labels) const override {
    TTree::WriteLeafLabel(row, leaf, labels);
    row.Put(LeafCount + 4, U'=');
    row.PutNumber(row.Length(), leaf->Label);
  }
};

TEST(TextDrawingSteps, ADerivedMarkChangesOnlyTheInternalNodesRows) {
  TSymbolTree tree;
  ASSERT_TRUE(BuildTree(tree, "((1,(2,3)),(4,5))"));
  const int16_t symbols[] = {66, 100, 50};
  int k = 0;
  for (TNode* v : Preorder(tree.Root)) {
    if (v->IsInternal() && v != tree.Root) v->Symbol = symbols[k++];
  }
  EXPECT_EQ(Draw(tree, Letters(5), false), Drawing("TREE  = ", R"(
  ┌──A
┌─66
│ │┌─B
│ └100
│  └─C
┤
│  ┌─D
└──50
   └─E)"));
  EXPECT_EQ(Draw(tree, Letters(5), true), Draw("((1,(2,3)),(4,5))", true, true));
}

TEST(TextDrawingSteps, ADerivedLabelIsUsedByBothLayouts) {
  TTwoColumnTree tree;
  ASSERT_TRUE(BuildTree(tree, "((1,2),3)"));
  EXPECT_EQ(Draw(tree, Letters(3), false), Drawing("TREE  = ", R"(
 ┌─A   =1
┌┤
│└─B   =2
┤
└──C   =3)"));
  EXPECT_EQ(Draw(tree, Letters(3), true), Drawing("TREE  = ", R"(
┌┬─A   =1
│└─B   =2
└──C   =3)"));
}

// A tree type that heads its drawing itself and draws the branches into leaves with double lines,
// as the reconciled trees draw present nodes.
class TDoubleLineTree : public TTree {
 public:
  void WriteText(TTextSink& sink, const TLabelTable& labels) override {
    WriteLn(sink, "Reconciled tree");
    WriteLn(sink);
    WriteTextRows(sink, labels);
    WriteLn(sink);
  }

 protected:
  void WriteLeafRow(TTextRow& row, const TNode* leaf, const TLabelTable& labels) const override {
    const TNode* p = leaf->Anc;
    row.Fill(p->X + 1, leaf->X, kBoxDoubleHorizontal);
    row.Put(p->X, p->Child == leaf ? kBoxDoubleTopCorner : kBoxDoubleBottomCorner);
    WriteBranch(row, leaf);
    WriteLeafLabel(row, leaf, labels);
  }
};

TEST(TextDrawingSteps, ADerivedTreeCanHeadItsOwnDrawingAndDrawItsOwnBranches) {
  TDoubleLineTree tree;
  ASSERT_TRUE(BuildTree(tree, "((1,2),3)"));
  TStringSink sink;
  tree.WriteText(sink, Letters(3));
  EXPECT_EQ(sink.Text(), R"(Reconciled tree

 ╔═A
┌┤
│╚═B
┤
╚══C

)");
}

}  // namespace
