// Trees several to a page: the printer page, its preview, and the grid of cells the trees of a
// profile fill page by page. Plain numbers; draw/tree_drawing.h paints a page.
//
// The page geometry is the printer's (resolution, printable size): without a printer it is the one
// Qt's PDF printer gives (see draw/picture_file.h), so that pictures and PDF files are the same with
// or without one. `PointScale` is device units per point.
#pragma once

#include <cstdint>

#include "draw/tree_layout.h"

enum : int16_t { poPortrait = 1, poLandscape = 2 };

struct TPageGeometry {
  double PaperWidthMm = 210;  // swapped for landscape
  double PaperHeightMm = 297;
  int16_t Orientation = poPortrait;
  int ResolutionX = 0;  // printable width in device units
  int ResolutionY = 0;  // printable height in device units
  double PrintableWidthMm = 210;
  double PrintableHeightMm = 297;
  double OffsetXMm = 0;  // (paper − printable size) / 2
  double OffsetYMm = 0;
  double PointScale = 1;
};

// The geometry of a page whose printable area is `printableWidthMm` by `printableHeightMm` at
// `resolutionX` by `resolutionY` units: offsets and PointScale := vertical resolution / (printable
// height in points).
TPageGeometry MakePageGeometry(double paperWidthMm, double paperHeightMm, int16_t orientation,
                               int resolutionX, int resolutionY, double printableWidthMm,
                               double printableHeightMm);

// The one-inch margin of printed pages and the units per inch of their metafiles:
// round(PointScale × 72).
int InchUnits(const TPageGeometry& page);

struct TPageLayout {
  TTreeLayout Tree;
  int16_t Columns = 1;
  int16_t Rows = 1;
  int16_t PerPage = 1;    // Columns × Rows
  int16_t Pages = 1;      // (trees − 1) div PerPage + 1
  int16_t FirstTree = 1;  // first tree of the current page
  int16_t CellWidth = 0;
  int16_t CellHeight = 0;
  int16_t ColumnGap = 0;
  int16_t RowGap = 0;
  int16_t OriginX = 0;
  int16_t OriginY = 0;
  int16_t Style = dsRectangular;
};

// The grid: trees per page and the number of pages for `treeCount` trees; the first page is
// current.
void SetGrid(TPageLayout& page, int columns, int rows, int treeCount);
// The first tree of page `number` (1-based).
int FirstTreeOfPage(const TPageLayout& page, int number);

// The cells of a page whose usable area is `usableWidth` by `usableHeight` inside margins
// `margin`: gaps between rows margin / (rows − 1) and between columns margin / (columns − 1),
// 0 for a single row or column; the cells share what is left.
void SetCells(TPageLayout& page, int marginX, int marginY, int usableWidth, int usableHeight);

// What the label font gives a page's tree layout: `maxLabelWidth` is the widest "X" + label of an
// active leaf of the profile, `activeLeaves` their number.
void SetCellTree(TPageLayout& page, const TFontMeasures& font, int maxLabelWidth, int activeLeaves);

// The printer page: one-inch margins, the cells over the whole resolution, origin (0, 0).
void PrinterPageLayout(TPageLayout& page, const TPageGeometry& geometry, const TFontMeasures& font,
                       int maxLabelWidth, int activeLeaves);

// The preview page: its size in pixels (the longer side 330), and its 25-millimetre margins.
struct TPreviewPage {
  int Width = 0;
  int Height = 0;
  int MarginX = 0;
  int MarginY = 0;
};
TPreviewPage PreviewPage(const TPageGeometry& geometry);
// The preview's cells: the preview page inside its margins, origin (10, 10).
void PreviewPageLayout(TPageLayout& page, const TPreviewPage& preview, const TFontMeasures& font,
                       int maxLabelWidth, int activeLeaves);
// The preview's scale for a size in points (font sizes and line widths): points × preview height
// / vertical resolution × PointScale.
double PreviewScaled(const TPageGeometry& geometry, const TPreviewPage& preview, double points);

// Cell i (0-based) of the page: its Left and Top.
TDrawPoint CellOrigin(const TPageLayout& page, int i);
// Where the tree number of a cell at `cell` is written: at the cell's top-left for the slanted
// style, two lines of `lineHeight` above it for the rectangular one.
TDrawPoint TreeNumberPosition(const TPageLayout& page, TDrawPoint cell, int lineHeight);

// The reconciled tree on a printer page (printing and pictures): one-inch margins, the label
// font `fontHeight` units high, the widest associate and host labels ("X" + label) and a gap of
// `gapWidth` (the width of "XXX") between the label columns, bands `thickness` points on each side
// of a branch. A metafile's labels stand on their baseline, half an ascent below the leaf's y.
TTreeLayout ReconciledPrintLayout(const TPageGeometry& geometry, const TFontMeasures& font, int fontHeight,
                                  int associateWidth, int hostWidth, int gapWidth, int thickness,
                                  int leafCount, bool forMetafile);
