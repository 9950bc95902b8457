// Trees drawn through QPainter: the lines and labels of plain nodes at the layout's coordinates
// (read back from a metafile), editor bands, reconciled bands and circles by the node flags (read
// back as pixels), and pages of trees.
#include "draw/tree_drawing.h"

#include <gtest/gtest.h>

#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <algorithm>
#include <set>
#include <string>
#include <tuple>

#include "core/labels.h"
#include "core/tree.h"
#include "draw/fonts.h"
#include "draw/page_layout.h"
#include "files/tree_file.h"
#include "mapping/reconciled_tree.h"
#include "output/text_sink.h"
#include "profile/profile.h"
#include "tests/core/tree_builder.h"
#include "tests/draw/draw_support.h"

namespace {

using draw_test::TDrawing;
using draw_test::TLine;

constexpr const char* kGophers = TREVISK_EXAMPLES "/gophers.nex";

TTreeLayout FiveLeafBox() {
  TTreeLayout layout;
  layout.Left = 100;
  layout.Top = 200;
  layout.BoxWidth = 1500;
  layout.BoxHeight = 800;
  layout.TreeWidth = 1200;
  layout.LabelDX = 20;
  layout.LabelDY = 15;
  return layout;
}

std::multiset<std::tuple<int, int, int, int>> LineSet(const std::vector<TLine>& lines) {
  std::multiset<std::tuple<int, int, int, int>> set;
  for (const TLine& l : lines) set.insert({l.X1, l.Y1, l.X2, l.Y2});
  return set;
}

// Rectangular: a line from each node to its parent's x at its own y, and at each internal node a
// bar from its first to its last child's y. Slanted: straight to the parent.
TEST(TreeDrawingTest, PlainBranchesRunBetweenTheLayoutsCoordinates) {
  for (const int style : {dsRectangular, dsSlanted}) {
    auto tree = tree_test::MakeTree("((1,2,3),(4,(5,6)),7)");
    ASSERT_NE(tree, nullptr);
    TLabelTable labels;
    labels.DefaultLabels(7);
    TTreeLayout layout = FiveLeafBox();
    const TDrawing d = draw_test::Record(2000, 1200, [&](QPainter& p) {
      p.setFont(LabelFont(QString(), 30, false, false));
      Draw(p, *tree, layout, labels, style);
    });
    ASSERT_EQ(d.Problem, "");
    std::vector<TLine> want;
    for (const TNode* v : Postorder(static_cast<const TNode*>(tree->Root))) {
      if (style == dsSlanted) {
        if (v->Anc != nullptr) want.push_back({v->X, v->Y, v->Anc->X, v->Anc->Y});
        continue;
      }
      if (v->Anc != nullptr) want.push_back({v->X, v->Y, v->Anc->X, v->Y});
      if (!v->IsLeaf()) want.push_back({v->X, v->Child->Y, v->X, LastChild(v)->Y});
    }
    EXPECT_EQ(LineSet(d.Lines), LineSet(want)) << "style " << style;
  }
}

// A label stands at (X + LabelDX, Y − LabelDY): there the top of its text, or its baseline.
TEST(TreeDrawingTest, LabelsStandBesideTheirLeaves) {
  for (const TLabelAnchor anchor : {TLabelAnchor::Top, TLabelAnchor::Baseline}) {
    auto tree = tree_test::MakeTree("((1,2),(3,(4,5)))");
    TLabelTable labels;
    for (int i = 1; i <= 5; ++i) ASSERT_EQ(labels.AddLabel("leaf_" + std::to_string(i), i), 0);
    TTreeLayout layout = FiveLeafBox();
    int ascent = 0;
    const TDrawing d = draw_test::Record(2000, 1200, [&](QPainter& p) {
      p.setFont(LabelFont(QString(), 30, false, false));
      ascent = QFontMetrics(p.font(), p.device()).ascent();
      Draw(p, *tree, layout, labels, dsRectangular, anchor);
    });
    ASSERT_EQ(d.Problem, "");
    ASSERT_EQ(d.Texts.size(), 5u);
    for (int i = 1; i <= 5; ++i) {
      const TNode* leaf = tree->Nodes[static_cast<size_t>(i)];
      const draw_test::TText& text = d.Texts[static_cast<size_t>(i - 1)];
      EXPECT_EQ(text.Text, "leaf " + std::to_string(i));
      EXPECT_EQ(text.X, leaf->X + 20);
      EXPECT_EQ(text.Y, leaf->Y - 15 + (anchor == TLabelAnchor::Top ? ascent : 0));
    }
  }
}

// Editor nodes: every branch a band, the root's from the left edge of the device.
TEST(TreeDrawingTest, EditorNodesDrawBands) {
  auto tree = tree_test::MakeTree("((1,2),3)");
  for (TNode* v : Preorder(tree->Root)) v->Kind = TNodeKind::Editor;
  TLabelTable labels;
  labels.DefaultLabels(3);
  TTreeLayout layout = FiveLeafBox();
  layout.EdgeHalfWidth = 2;
  const TDrawing d = draw_test::Record(2000, 1200, [&](QPainter& p) {
    p.setBrush(Qt::black);
    Draw(p, *tree, layout, labels, dsSlanted);
  });
  ASSERT_EQ(d.Problem, "");
  EXPECT_TRUE(d.Lines.empty());
  std::vector<std::vector<int>> want;
  for (const TNode* v : Postorder(static_cast<const TNode*>(tree->Root))) {
    std::vector<int> points;
    for (const TDrawPoint& point : BranchBand(*v, 2)) {
      points.push_back(point.X);
      points.push_back(point.Y);
    }
    want.push_back(points);
  }
  ASSERT_EQ(d.Shapes.size(), want.size());
  for (size_t i = 0; i < want.size(); ++i) {
    EXPECT_EQ(d.Shapes[i].Function, mfPolygon);
    EXPECT_EQ(d.Shapes[i].Points, want[i]);
  }
  // The root's stub starts at x 0.
  EXPECT_EQ(d.Shapes.back().Points[4], 0);
}

class ReconciledDrawingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    draw_test::ReadDocument(document_, draw_test::FileBytes(kGophers));
    TStringSink sink;
    ASSERT_TRUE(Reconcile(sink, *document_.Profile(1), *document_.Main(), tree_, TMapOptions{}));
    ASSERT_NE(tree_.Root, nullptr);
  }

  const TLabelTable& Hosts() const { return document_.Main()->Labels; }

  TTreeFile document_;
  TReconciledTree tree_;
};

QRgb Pixel(const QImage& image, int x, int y) { return image.pixel(x, y) & 0xFFFFFF; }

// Bands white without the present flag, light gray with present and absent (unknown), black with
// present only; a duplication's circle black, or white when it overlaps.
TEST_F(ReconciledDrawingTest, BandsAndCirclesFollowTheNodeFlags) {
  const uint16_t kinds[3] = {0, nfPresent | nfAbsent, nfPresent};
  int i = 0;
  std::vector<TNode*> internal;
  for (TNode* v : Preorder(tree_.Root)) {
    v->SetFlags(nfPresent | nfAbsent | nfDuplication | nfOverlap, false);
    v->SetFlags(kinds[i++ % 3], true);
    if (!v->IsLeaf() && v != tree_.Root) internal.push_back(v);
  }
  ASSERT_GE(internal.size(), 2u);
  internal[0]->SetFlags(nfDuplication, true);
  internal[1]->SetFlags(nfDuplication | nfOverlap, true);

  QImage image(1200, 900, QImage::Format_RGB32);
  image.fill(Qt::white);
  TTreeLayout layout;
  layout.Left = 100;
  layout.Top = 50;
  layout.BoxWidth = 1000;
  layout.BoxHeight = 800;
  layout.TreeWidth = 700;
  layout.LabelDX = 5;
  layout.EdgeHalfWidth = 4;
  {
    QPainter painter(&image);
    painter.setPen(QPen(Qt::black, 1));
    painter.setFont(LabelFont(QString(), 14, false, false));
    Draw(painter, tree_, layout, Hosts(), dsSlanted);
  }
  i = 0;
  int seen[3] = {0, 0, 0};
  for (const TNode* v : Preorder(static_cast<const TNode*>(tree_.Root))) {
    const int kind = i++ % 3;
    if (v->Anc == nullptr) continue;
    const QRgb want = kind == 0 ? 0xFFFFFF : kind == 1 ? 0xC0C0C0 : 0x000000;
    EXPECT_EQ(Pixel(image, (v->X + v->Anc->X) / 2, (v->Y + v->Anc->Y) / 2), want) << tree_test::TreeText(v);
    ++seen[kind];
  }
  EXPECT_GT(seen[0] * seen[1] * seen[2], 0);
  EXPECT_EQ(Pixel(image, internal[0]->X, internal[0]->Y), 0x000000u);
  EXPECT_EQ(Pixel(image, internal[1]->X, internal[1]->Y), 0xFFFFFFu);
  // The circle's radius is twice the half band: black just inside it, beside the node.
  EXPECT_EQ(Pixel(image, internal[0]->X, internal[0]->Y - 7), 0x000000u);
}

// The host label first; the associate's in the second column, only at a leaf that is present and
// not unknown.
TEST_F(ReconciledDrawingTest, SecondLabelsOnlyAtPresentLeaves) {
  TTreeLayout layout = FiveLeafBox();
  layout.SecondLabelDX = 400;
  const TDrawing d = draw_test::Record(2000, 1200, [&](QPainter& p) {
    p.setFont(LabelFont(QString(), 30, false, false));
    Draw(p, tree_, layout, Hosts(), dsSlanted, TLabelAnchor::Baseline);
  });
  ASSERT_EQ(d.Problem, "");
  size_t t = 0;
  int seconds = 0;
  for (const TNode* v : Postorder(static_cast<const TNode*>(tree_.Root))) {
    if (!v->IsLeaf()) continue;
    ASSERT_LT(t, d.Texts.size());
    EXPECT_EQ(d.Texts[t].Text, Hosts().DisplayText(v->Label));
    EXPECT_EQ(d.Texts[t].X, v->X + 20);
    ++t;
    if (v->HasAll(nfPresent) && !v->HasAll(nfAbsent) && v->Reserved != 0) {
      ASSERT_LT(t, d.Texts.size());
      EXPECT_EQ(d.Texts[t].Text, tree_.AssociateLabels()->DisplayText(static_cast<int>(v->Reserved)));
      EXPECT_EQ(d.Texts[t].X, v->X + 20 + 400);
      EXPECT_EQ(d.Texts[t].Y, v->Y - 15);
      ++t;
      ++seconds;
    }
  }
  EXPECT_EQ(t, d.Texts.size());
  EXPECT_GT(seconds, 0);
}

TEST_F(ReconciledDrawingTest, ThePrintedPageLeavesRoomForBothColumns) {
  const TPageGeometry page = MakePageGeometry(210, 297, poPortrait, 4958, 7017, 210, 297);
  TReconciledPrintSettings settings;
  settings.Thickness = 5;
  const TDrawing d = draw_test::Record(
      4958, 7017, [&](QPainter& p) { DrawReconciledPage(p, page, tree_, Hosts(), settings, true); });
  ASSERT_EQ(d.Problem, "");
  // Every band lies within the page's margins, the labels to the right of the leaves.
  for (const draw_test::TShape& shape : d.Shapes) {
    for (size_t k = 0; k < shape.Points.size(); k += 2) {
      EXPECT_GE(shape.Points[k], 600 - 2 * 42);
      EXPECT_LE(shape.Points[k], 4958 - 600);
    }
  }
  for (const draw_test::TText& text : d.Texts) EXPECT_LT(text.X, 4958 - 600);
}

// The windows' layouts measure the labels in the window's font on the window's device.
TEST_F(ReconciledDrawingTest, WindowLayoutsMeasureTheirLabels) {
  const QImage window(800, 600, QImage::Format_RGB32);
  const TTreeLayout layout = ComputeWindowLayout(window, QRect(0, 0, 800, 600), 40, 6, Hosts(), 0x102030);
  const TTreeLayout box = WindowLayoutBox(0, 0, 800, 600, 40, 6, 0x102030);
  const QFontMetrics metrics(LabelFont(SansSerifFace(), box.FontHeight, false, false), &window);
  EXPECT_EQ(layout.Top, box.Top);
  EXPECT_EQ(layout.FontHeight, box.FontHeight);
  EXPECT_EQ(layout.LabelDY, LabelOffset(MeasureFont(metrics, box.FontHeight)));
  EXPECT_EQ(layout.TreeWidth, box.BoxWidth - MaxLabelWidth(metrics, Hosts()));
  EXPECT_EQ(layout.TextColour, 0x102030u);

  const TTreeLayout reconciled = ComputeReconciledWindowLayout(window, 800, 600, 30, tree_, Hosts(), 0);
  const TTreeLayout rbox = ReconciledWindowLayoutBox(800, 600, 30, tree_.LeafCount, 0);
  const QFontMetrics small(LabelFont(SansSerifFace(), rbox.FontHeight, false, false), &window);
  const int associates = MaxLabelWidth(small, *tree_.AssociateLabels());
  const int hosts = MaxLabelWidth(small, Hosts());
  const int gap = small.horizontalAdvance(QStringLiteral("XXXXX"));
  EXPECT_EQ(reconciled.TreeWidth, rbox.BoxWidth - associates - hosts - gap - 5);
  EXPECT_EQ(reconciled.SecondLabelDX, hosts + gap);
}

// Five trees, 2 by 2: the second page holds tree 5 alone, with its number.
TEST(PageDrawingTest, TheSecondPageOfFiveTreesTwoByTwo) {
  const std::string text =
      "#NEXUS\nBEGIN TAXA;\nDIMENSIONS NTAX=4;\nTAXLABELS p q r s;\nENDBLOCK;\nBEGIN TREES;\n"
      "TREE a = ((p,q),(r,s));\nTREE b = (p,(q,(r,s)));\nTREE c = ((p,r),(q,s));\n"
      "TREE d = (s,(r,(q,p)));\nTREE e = ((p,s),(q,r));\nENDBLOCK;\n";
  TTreeFile five;
  draw_test::ReadDocument(five, text);
  const TProfile& profile = *five.Main();
  ASSERT_EQ(profile.TreeCount(), 5);
  const TPageGeometry page = MakePageGeometry(210, 297, poPortrait, 4958, 7017, 210, 297);
  TPrintSettings settings;
  settings.Columns = 2;
  settings.Rows = 2;
  TPageWork work;
  for (const int number : {1, 2}) {
    TPageLayout layout;
    const TDrawing d = draw_test::Record(4958, 7017, [&](QPainter& p) {
      PreparePrinterPage(p, page, profile, settings, layout);
      EXPECT_TRUE(DrawPrinterPage(p, profile, settings, layout, number, work));
    });
    ASSERT_EQ(d.Problem, "");
    EXPECT_EQ(layout.Pages, 2);
    std::vector<std::string> numbers;
    for (const std::string& t : draw_test::Texts(d)) {
      if (std::all_of(t.begin(), t.end(), [](char c) { return c >= '0' && c <= '9'; })) numbers.push_back(t);
    }
    if (number == 1) {
      EXPECT_EQ(numbers, (std::vector<std::string>{"1", "2", "3", "4"}));
      EXPECT_EQ(d.Texts.size(), 4u * 5u);
    } else {
      EXPECT_EQ(numbers, (std::vector<std::string>{"5"}));
      EXPECT_EQ(d.Texts.size(), 5u);
      // The number stands two lines of the print font above the first cell.
      const int fontHeight = RoundHalfAway(page.PointScale * 6);
      EXPECT_EQ(d.Texts[0].X, 600);
      EXPECT_LT(d.Texts[0].Y, 600);
      EXPECT_GT(d.Texts[0].Y, 600 - 2 * fontHeight);
    }
  }
}

}  // namespace
