// The layout of tree drawings as numbers: node coordinates in both styles, the one- and two-leaf
// cases, the band polygon, and the window layouts' font heights.
#include "draw/tree_layout.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/tree.h"
#include "tests/core/tree_builder.h"

namespace {

struct TPlace {
  std::string Node;  // the subtree's text
  int X, Y;
};

// Every node's place, in preorder.
std::vector<TPlace> Places(const TTree& tree) {
  std::vector<TPlace> places;
  for (const TNode* v : Preorder(tree.Root)) places.push_back({tree_test::TreeText(v), v->X, v->Y});
  return places;
}

void ExpectPlaces(const std::vector<TPlace>& got, const std::vector<TPlace>& want) {
  ASSERT_EQ(got.size(), want.size());
  for (size_t i = 0; i < want.size(); ++i) {
    EXPECT_EQ(got[i].Node, want[i].Node);
    EXPECT_EQ(got[i].X, want[i].X) << want[i].Node;
    EXPECT_EQ(got[i].Y, want[i].Y) << want[i].Node;
  }
}

TTreeLayout Box(int left, int top, int treeWidth, int boxHeight) {
  TTreeLayout layout;
  layout.Left = static_cast<int16_t>(left);
  layout.Top = static_cast<int16_t>(top);
  layout.TreeWidth = static_cast<int16_t>(treeWidth);
  layout.BoxWidth = static_cast<int16_t>(treeWidth + 20);
  layout.BoxHeight = static_cast<int16_t>(boxHeight);
  return layout;
}

TEST(TreeLayoutTest, RoundsHalvesAwayFromZero) {
  EXPECT_EQ(RoundHalfAway(2.5), 3);
  EXPECT_EQ(RoundHalfAway(7.5), 8);
  EXPECT_EQ(RoundHalfAway(-2.5), -3);
  EXPECT_EQ(RoundHalfAway(2.49), 2);
}

// Two leaves: both spacings divide by 1; the root at Left, the leaves at Top and Top + BoxHeight.
TEST(TreeLayoutTest, TwoLeavesSpanTheBox) {
  for (const int style : {dsSlanted, dsRectangular}) {
    auto tree = tree_test::MakeTree("(1,2)");
    TTreeLayout layout = Box(10, 20, 50, 100);
    Layout(*tree, layout, style);
    EXPECT_DOUBLE_EQ(layout.XSpacing, 50);
    EXPECT_DOUBLE_EQ(layout.YSpacing, 100);
    ExpectPlaces(Places(*tree), {{"(1,2)", 10, 70}, {"1", 60, 20}, {"2", 60, 120}});
  }
}

// The tree of five leaves, with TreeWidth and BoxHeight 30, so both spacings are 7.5 and every
// rounding is a half:
//
//   rectangular                 slanted
//   ┌──────1  y 0               root (0,15); (1,2) (23,4); (3,(4,5)) (15,23); (4,5) (23,26)
//  ─┤ ┌────2  y 8
//   │ │ ┌──3  y 15
//   └─┤ ├──4  y 23
//     └─┤
//       └──5  y 30
TEST(TreeLayoutTest, NodeCoordinatesOfAFiveLeafTreeInBothStyles) {
  auto tree = tree_test::MakeTree("((1,2),(3,(4,5)))");
  ASSERT_NE(tree, nullptr);
  TTreeLayout layout = Box(0, 0, 30, 30);
  Layout(*tree, layout, dsRectangular);
  ExpectPlaces(Places(*tree), {{"((1,2),(3,(4,5)))", 0, 12},
                               {"(1,2)", 23, 4},
                               {"1", 30, 0},
                               {"2", 30, 8},
                               {"(3,(4,5))", 15, 20},
                               {"3", 30, 15},
                               {"(4,5)", 23, 26},
                               {"4", 30, 23},
                               {"5", 30, 30}});
  Layout(*tree, layout, dsSlanted);
  ExpectPlaces(Places(*tree), {{"((1,2),(3,(4,5)))", 0, 15},
                               {"(1,2)", 23, 4},
                               {"1", 30, 0},
                               {"2", 30, 8},
                               {"(3,(4,5))", 15, 23},
                               {"3", 30, 15},
                               {"(4,5)", 23, 26},
                               {"4", 30, 23},
                               {"5", 30, 30}});
}

// In the rectangular style a node's y is the integer midpoint of its first and last child's,
// whatever the children between them; the origin moves everything.
TEST(TreeLayoutTest, RectangularNodesSitAtTheIntegerMidpointOfTheirChildren) {
  for (uint32_t seed = 1; seed <= 30; ++seed) {
    auto tree = tree_test::MakeTree(tree_test::RandomTreeText(3 + static_cast<int>(seed % 40), seed, 4));
    ASSERT_NE(tree, nullptr);
    TTreeLayout layout = Box(17, 23, 311, 457);
    Layout(*tree, layout, dsRectangular);
    int k = 0;
    for (const TNode* v : Postorder(static_cast<const TNode*>(tree->Root))) {
      if (v->IsLeaf()) {
        EXPECT_EQ(v->X, 17 + 311);
        EXPECT_EQ(v->Y, 23 + RoundHalfAway(k++ * layout.YSpacing));
        continue;
      }
      const TNode* last = v->Child;
      while (last->Sib != nullptr) last = last->Sib;
      EXPECT_EQ(v->Y, v->Child->Y + (last->Y - v->Child->Y) / 2);
      EXPECT_EQ(v->X, 17 + RoundHalfAway(layout.XSpacing * (tree->LeafCount - v->Weight)));
    }
  }
}

// A single leaf would divide by n − 1 = 0: it is drawn at the box's top-left.
TEST(TreeLayoutTest, OneLeafSitsAtTheTopLeft) {
  for (const char* text : {"1", "(1)"}) {
    auto tree = tree_test::MakeTree(text);
    ASSERT_NE(tree, nullptr) << text;
    TTreeLayout layout = Box(40, 50, 200, 300);
    Layout(*tree, layout, dsRectangular);
    EXPECT_EQ(layout.XSpacing, 0);
    EXPECT_EQ(layout.YSpacing, 0);
    for (const TNode* v : Preorder(static_cast<const TNode*>(tree->Root))) {
      EXPECT_EQ(v->X, 40) << text;
      EXPECT_EQ(v->Y, 50) << text;
    }
  }
}

TEST(TreeLayoutTest, BranchBandAndRootStub) {
  auto tree = tree_test::MakeTree("(1,2)");
  TNode* root = tree->Root;
  TNode* leaf = root->Child;
  root->X = 40;
  root->Y = 20;
  leaf->X = 100;
  leaf->Y = 50;
  const std::array<TDrawPoint, 5> band = BranchBand(*leaf, 3);
  const std::array<TDrawPoint, 5> want = {TDrawPoint{100, 47}, {100, 53}, {40, 23}, {40, 17}, {100, 47}};
  EXPECT_EQ(band, want);
  // The root's band comes from the left edge of the device at its own height.
  const std::array<TDrawPoint, 5> stub = BranchBand(*root, 2);
  const std::array<TDrawPoint, 5> wantStub = {TDrawPoint{40, 18}, {40, 22}, {0, 22}, {0, 18}, {40, 18}};
  EXPECT_EQ(stub, wantStub);
}

TEST(TreeLayoutTest, LabelOffsetCentresTheCapitalsOnTheLeaf) {
  EXPECT_EQ(LabelOffset({20, 4, 9, 24}), 12);  // (20 − 4) div 2 + 4
  EXPECT_EQ(LabelOffset({11, 0, 5, 13}), 5);
}

TEST(TreeLayoutTest, WindowFontHeight) {
  struct TCase {
    double YSpacing;
    int Want;
  };
  for (const TCase& c :
       std::vector<TCase>{{30, 20}, {25, 20}, {10, 8}, {1.2, 1}, {0.6, 1}, {0.4, 0}, {0, 0}}) {
    EXPECT_EQ(WindowFontHeight(c.YSpacing, 20), c.Want) << c.YSpacing;
  }
  EXPECT_EQ(WindowFontHeight(30, 10), 10);
}

// A window so small that YSpacing is below 0.625 gives the font round(YSpacing): 1 or 0.
TEST(TreeLayoutTest, ATinyWindowsFontHeight) {
  // Client height 65: BoxHeight 65 − 30 − 30 = 5 over 9 spacings.
  TTreeLayout layout = WindowLayoutBox(0, 0, 400, 65, 0, 10, 0);
  EXPECT_EQ(layout.BoxHeight, 5);
  EXPECT_NEAR(layout.YSpacing, 5.0 / 9, 1e-12);
  EXPECT_EQ(layout.FontHeight, 1);
  layout = WindowLayoutBox(0, 0, 400, 64, 0, 10, 0);
  EXPECT_EQ(layout.FontHeight, 0);
}

TEST(TreeLayoutTest, TreeWindowLayout) {
  TTreeLayout layout = WindowLayoutBox(0, 0, 600, 500, 40, 11, 0x123456);
  EXPECT_EQ(layout.Left, 30);
  EXPECT_EQ(layout.Top, 70);
  EXPECT_EQ(layout.BoxWidth, 540);
  EXPECT_EQ(layout.BoxHeight, 400);
  EXPECT_EQ(layout.TreeWidth, 270);
  EXPECT_DOUBLE_EQ(layout.YSpacing, 40);
  EXPECT_EQ(layout.LabelDX, 5);
  EXPECT_EQ(layout.FontHeight, 20);  // round(32), at most 20
  EXPECT_EQ(layout.PenWidth, 2);
  EXPECT_EQ(layout.PenStyle, psSolid);
  EXPECT_EQ(layout.TextColour, 0x123456u);
  FinishWindowLayout(layout, {16, 3, 8, 19}, 120);
  EXPECT_EQ(layout.LabelDY, 9);
  EXPECT_EQ(layout.TreeWidth, 420);
}

TEST(TreeLayoutTest, ReconciledWindowLayoutLeavesRoomForBothLabelColumns) {
  TTreeLayout layout = ReconciledWindowLayoutBox(800, 600, 30, 21, 0);
  EXPECT_EQ(layout.Left, 10);
  EXPECT_EQ(layout.Top, 40);
  EXPECT_EQ(layout.BoxWidth, 780);
  EXPECT_EQ(layout.BoxHeight, 550);
  EXPECT_DOUBLE_EQ(layout.YSpacing, 27.5);
  EXPECT_EQ(layout.FontHeight, 10);
  EXPECT_EQ(layout.PenWidth, 5);
  // Associates at most 60 wide, hosts 150, the gap 50.
  FinishReconciledWindowLayout(layout, {10, 2, 6, 12}, 60, 150, 50);
  EXPECT_EQ(layout.TreeWidth, 780 - 60 - 150 - 50 - 5);
  // The associates' column starts past the widest host label, so that no host label runs into it.
  EXPECT_EQ(layout.SecondLabelDX, 200);
  EXPECT_EQ(layout.LabelDY, 6);
}

}  // namespace
