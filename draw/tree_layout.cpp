/*
 * Turns a tree and a drawing box into integer coordinates, and prepares that box for two kinds of
 * window. A box function sets margins, spacing and font height first; once the labels are measured
 * in that font, its Finish partner sets TreeWidth to leave them room. Layout must run after both,
 * because it derives XSpacing anew from the final TreeWidth.
 */
#include "draw/tree_layout.h"

#include <algorithm>
#include <cmath>

#include "core/tree.h"

namespace {

constexpr int kWindowMargin = 30;
constexpr int kWindowLabelGap = 5;
constexpr int kWindowPenWidth = 2;
constexpr int kWindowMaxFont = 20;
constexpr int kReconciledMargin = 10;
constexpr int kReconciledPenWidth = 5;
constexpr int kReconciledMaxFont = 10;

}  // namespace

// The node must have a child: the first one is dereferenced without a test.
const TNode* LastChild(const TNode* v) {
  const TNode* c = v->Child;
  while (c->Sib != nullptr) c = c->Sib;
  return c;
}

int RoundHalfAway(double x) { return static_cast<int>(std::lround(x)); }

// There is one gap fewer than leaves: 5 leaves in a BoxHeight of 402 stand 100.5 apart, and the
// fraction is kept until a coordinate is rounded.
void SetSpacings(TTreeLayout& layout, int leafCount) {
  if (leafCount < 2) {
    layout.XSpacing = 0;
    layout.YSpacing = 0;
    return;
  }
  layout.XSpacing = static_cast<double>(layout.TreeWidth) / (leafCount - 1);
  layout.YSpacing = static_cast<double>(layout.BoxHeight) / (leafCount - 1);
}

void Layout(TTree& tree, TTreeLayout& layout, int style) {
  const int n = tree.LeafCount;
  SetSpacings(layout, n);
  if (tree.Root == nullptr) return;
  const bool slanted = (style & dsSlanted) != 0;
  // Without a second leaf there is no column of leaves: everything stays at the top-left.
  const int leafX = n < 2 ? layout.Left : layout.Left + layout.TreeWidth;
  int k = 0;
  // Postorder reaches a subtree's leaves before its root, so at an inner node this holds the Y of
  // its lowest leaf.
  int lastLeafY = layout.Top;
  for (TNode* v : Postorder(tree.Root)) {
    if (v->IsLeaf()) {
      // Multiplying by k instead of adding rounded steps keeps errors from piling up: BoxHeight
      // 100 and 4 leaves give offsets 0, 33, 67 and 100.
      v->Y = ClampedShort(RoundHalfAway(k * layout.YSpacing) + layout.Top);
      v->X = ClampedShort(leafX);
      lastLeafY = v->Y;
      ++k;
      continue;
    }
    // With n = 5 and XSpacing 100, weight 5 lands on Left and weight 2 on Left + 300.
    v->X = ClampedShort(layout.Left + RoundHalfAway(layout.XSpacing * (n - v->Weight)));
    if (slanted) {
      // Goes up half the height the node's leaves span: 3 leaves 20 apart, the last at 90, give 90
      // − 40 / 2 = 70.
      v->Y = ClampedShort(lastLeafY - RoundHalfAway((v->Weight - 1) * layout.YSpacing) / 2);
    } else if (v->Child == nullptr) {
      v->Y = ClampedShort(lastLeafY);
    } else {
      const int first = v->Child->Y;
      // Midway between the outer children; any between them have no influence. Children at 33 and
      // 100 give 66, as the division drops the half.
      v->Y = ClampedShort(first + (LastChild(v)->Y - first) / 2);
    }
  }
}

std::array<TDrawPoint, 5> BranchBand(const TNode& node, int halfWidth) {
  const int h = halfWidth;
  const int parentX = node.Anc != nullptr ? node.Anc->X : 0;
  const int parentY = node.Anc != nullptr ? node.Anc->Y : node.Y;
  return {TDrawPoint{node.X, node.Y - h}, TDrawPoint{node.X, node.Y + h}, TDrawPoint{parentX, parentY + h},
          TDrawPoint{parentX, parentY - h}, TDrawPoint{node.X, node.Y - h}};
}

int LabelOffset(const TFontMeasures& font) {
  return (font.Ascent - font.InternalLeading) / 2 + font.InternalLeading;
}

int WindowFontHeight(double ySpacing, int maximum) {
  int height = RoundHalfAway(0.8 * ySpacing);
  // A spacing of 0.6 gives round(0.48) = 0 above and 1 here; below 0.5 the height stays 0.
  if (height < 1) height = RoundHalfAway(ySpacing);
  return std::min(height, maximum);
}

TTreeLayout WindowLayoutBox(int clientLeft, int clientTop, int clientWidth, int clientHeight,
                            int speedBarHeight, int leafCount, uint32_t textColour) {
  TTreeLayout layout;
  layout.Left = ClampedShort(clientLeft + kWindowMargin);
  layout.Top = ClampedShort(clientTop + speedBarHeight + kWindowMargin);
  layout.BoxWidth = ClampedShort(clientWidth - 2 * kWindowMargin);
  layout.BoxHeight = ClampedShort(clientHeight - layout.Top - kWindowMargin);
  layout.TreeWidth = ClampedShort(layout.BoxWidth / 2);
  // Needs BoxHeight, and must come before the font height, which reads YSpacing.
  SetSpacings(layout, leafCount);
  layout.LabelDX = kWindowLabelGap;
  layout.FontHeight = ClampedShort(WindowFontHeight(layout.YSpacing, kWindowMaxFont));
  layout.PenWidth = kWindowPenWidth;
  layout.PenStyle = psSolid;
  layout.TextColour = textColour;
  return layout;
}

void FinishWindowLayout(TTreeLayout& layout, const TFontMeasures& font, int maxLabelWidth) {
  layout.LabelDY = ClampedShort(LabelOffset(font));
  layout.TreeWidth = ClampedShort(layout.BoxWidth - maxLabelWidth);
}

TTreeLayout ReconciledWindowLayoutBox(int clientWidth, int clientHeight, int buttonRowHeight, int leafCount,
                                      uint32_t textColour) {
  TTreeLayout layout;
  layout.Left = kReconciledMargin;
  layout.Top = ClampedShort(buttonRowHeight + kReconciledMargin);
  layout.BoxWidth = ClampedShort(clientWidth - 2 * kReconciledMargin);
  layout.BoxHeight = ClampedShort(clientHeight - buttonRowHeight - 2 * kReconciledMargin);
  SetSpacings(layout, leafCount);
  layout.LabelDX = kWindowLabelGap;
  layout.FontHeight = ClampedShort(WindowFontHeight(layout.YSpacing, kReconciledMaxFont));
  layout.PenWidth = kReconciledPenWidth;
  layout.PenStyle = psSolid;
  layout.TextColour = textColour;
  return layout;
}

void FinishReconciledWindowLayout(TTreeLayout& layout, const TFontMeasures& font, int associateWidth,
                                  int hostWidth, int gapWidth) {
  layout.LabelDY = ClampedShort(LabelOffset(font));
  // In a box of 600, associates 80, hosts 100, gap 40 and LabelDX 5 leave 375 for the tree.
  layout.TreeWidth = ClampedShort(layout.BoxWidth - associateWidth - hostWidth - gapWidth - layout.LabelDX);
  // The second column holds the associates, so it starts past the widest host label: started past
  // the widest associate label it would overprint host labels longer than that.
  layout.SecondLabelDX = ClampedShort(hostWidth + gapWidth);
}
