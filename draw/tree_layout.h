// The layout of a graphic tree drawing: where every node and label goes, as plain numbers.
//
// A caller fills a TTreeLayout with the box to draw into; Layout gives every node its X and Y (the
// root at Left, the leaves in one column at Left + TreeWidth, top to bottom in the order of the
// stored children). The drawing itself (draw/tree_drawing.h) only reads these numbers, so the
// arithmetic here is tested without painting anything.
//
// Coordinates are 16-bit device units, as on the printer pages and windows the drawings are made
// for (a 600-dpi A4 page is 4961 by 7016 units). A tree of fewer than 2 leaves would divide by
// n − 1 = 0: its spacings are 0 and its nodes sit at the box's top-left.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>

// A layout coordinate: the layouts keep 16 bits, and a value beyond them is clamped, not wrapped.
inline int16_t ClampedShort(int value) { return static_cast<int16_t>(std::clamp(value, -32768, 32767)); }

class TTree;
class TNode;

// Draw styles: bit 1 set draws slanted branches, any other value rectangular ones.
enum : int16_t {
  dsSlanted = 1,
  dsRectangular = 2,
};

// Pen styles, numbered as the drawings' metafiles number them.
enum : int16_t {
  psSolid = 0,
  psNull = 5,
};

struct TTreeLayout {
  int16_t MarginX = 0, MarginY = 0;  // page margins (printing)
  int16_t Left = 0, Top = 0;         // origin of the drawing box
  int16_t BoxWidth = 0, BoxHeight = 0;
  int16_t TreeWidth = 0;  // from the root to the leaves
  int16_t LabelDX = 0;    // from a leaf to its label
  int16_t LabelDY = 0;    // the label's text stands this far above the leaf's y
  double XSpacing = 0;    // TreeWidth / (n − 1)
  double YSpacing = 0;    // BoxHeight / (n − 1)
  int16_t FontHeight = 0;
  int16_t PenWidth = 1, PenStyle = psSolid;
  uint32_t TextColour = 0;    // 0xRRGGBB
  int16_t SecondLabelDX = 0;  // start of the second label column (reconciled trees)
  // Half the thickness of the branch bands of editor and reconciled drawings. Each drawing
  // carries its own, so that a window that changes it for its painting changes no other.
  int16_t EdgeHalfWidth = 3;
};

struct TDrawPoint {
  int X = 0;
  int Y = 0;
  bool operator==(const TDrawPoint&) const = default;
};

// round(x): to the nearest integer, halves away from zero.
int RoundHalfAway(double x);
// The last child of a node with children.
const TNode* LastChild(const TNode* v);

// XSpacing := TreeWidth / (n − 1), YSpacing := BoxHeight / (n − 1), both 0 when n < 2.
void SetSpacings(TTreeLayout& layout, int leafCount);
// The spacings, then every node's X and Y. Assumes the tree's weights are current.
void Layout(TTree& tree, TTreeLayout& layout, int style);

// The band of the branch into `node`, a closed polygon of five points half a band `halfWidth`
// above and below the branch line; the root's band runs from the left edge (x 0) to the root.
std::array<TDrawPoint, 5> BranchBand(const TNode& node, int halfWidth);

// What the layouts need to know of the label font, measured on the device drawn on.
struct TFontMeasures {
  int Ascent = 0;
  int InternalLeading = 0;  // the part of the ascent above the font's em square (accents)
  int CharWidth = 0;        // the width of one (average) character
  int Height = 0;           // the height of a line of text
};

// (ascent − internal leading) div 2 + internal leading: a label drawn this far above a leaf is
// centred on the leaf's y.
int LabelOffset(const TFontMeasures& font);

// The label font height of a window layout: round(0.8 × YSpacing); round(YSpacing) when that is
// below 1; at most `maximum`.
int WindowFontHeight(double ySpacing, int maximum);

// Steps 1 to 5 of a tree window's layout in its client rectangle, for a tree of `leafCount`
// leaves: the box, the spacing, the font height, the pen. TreeWidth is left at half the box until
// FinishWindowLayout knows the labels.
TTreeLayout WindowLayoutBox(int clientLeft, int clientTop, int clientWidth, int clientHeight,
                            int speedBarHeight, int leafCount, uint32_t textColour);
// Step 6, with the window's label font: LabelDY, and TreeWidth := BoxWidth − the widest "X" +
// label of the profile.
void FinishWindowLayout(TTreeLayout& layout, const TFontMeasures& font, int maxLabelWidth);

// The reconciled-tree window's layout below its button row, before the labels are measured.
TTreeLayout ReconciledWindowLayoutBox(int clientWidth, int clientHeight, int buttonRowHeight, int leafCount,
                                      uint32_t textColour);
// With the widest associate and host labels ("X" + label) and the gap, the width of "XXXXX": the
// tree leaves room for both label columns, the associates' column starting past the widest host
// label.
void FinishReconciledWindowLayout(TTreeLayout& layout, const TFontMeasures& font, int associateWidth,
                                  int hostWidth, int gapWidth);
