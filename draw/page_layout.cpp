/*
 * Computes where things go on a page of trees, in plain numbers and without painting. A
 * TPageGeometry describes the paper and its scale. SetGrid then fixes columns and rows,
 * PrinterPageLayout or PreviewPageLayout sizes the cells for that grid, and CellOrigin places each
 * tree. The order matters, because each step reads fields the one before it stored in the shared
 * TPageLayout. ReconciledPrintLayout stands apart: it lays out a single tree over the whole page.
 */
#include "draw/page_layout.h"

#include <algorithm>

namespace {

constexpr double kMmPerInch = 25.4;
constexpr double kPointsPerInch = 72;
constexpr int kPreviewLongSide = 330;
constexpr double kPreviewMarginMm = 25;
constexpr int kPreviewOrigin = 10;

}  // namespace

TPageGeometry MakePageGeometry(double paperWidthMm, double paperHeightMm, int16_t orientation,
                               int resolutionX, int resolutionY, double printableWidthMm,
                               double printableHeightMm) {
  TPageGeometry page;
  page.PaperWidthMm = paperWidthMm;
  page.PaperHeightMm = paperHeightMm;
  page.Orientation = orientation;
  page.ResolutionX = resolutionX;
  page.ResolutionY = resolutionY;
  page.PrintableWidthMm = printableWidthMm;
  page.PrintableHeightMm = printableHeightMm;
  page.OffsetXMm = (paperWidthMm - printableWidthMm) / 2;
  page.OffsetYMm = (paperHeightMm - printableHeightMm) / 2;
  // The scale comes from the vertical resolution alone and serves both directions. A printable
  // height of 279.4 mm is 11 inches or 792 points, so 3300 units give about 4.17 units per point,
  // and InchUnits then gives 300. Without a height the scale is 1.
  page.PointScale =
      printableHeightMm > 0 ? resolutionY / (printableHeightMm / kMmPerInch * kPointsPerInch) : 1;
  return page;
}

int InchUnits(const TPageGeometry& page) { return RoundHalfAway(page.PointScale * kPointsPerInch); }

// Columns and rows are raised to at least 1, since PerPage and the cell sizes are divided by them
// later.
void SetGrid(TPageLayout& page, int columns, int rows, int treeCount) {
  page.Columns = ClampedShort(std::max(1, columns));
  page.Rows = ClampedShort(std::max(1, rows));
  page.PerPage = ClampedShort(page.Columns * page.Rows);
  // Rounds up without fractions: with 6 trees to a page, 12 trees need 11 / 6 + 1 = 2 pages and 13
  // need 3. No trees still give one page.
  page.Pages = ClampedShort(treeCount < 1 ? 1 : (treeCount - 1) / page.PerPage + 1);
  page.FirstTree = 1;
}

int FirstTreeOfPage(const TPageLayout& page, int number) { return (number - 1) * page.PerPage + 1; }

// Reads Columns and Rows, so SetGrid comes first. With both margins 300, three columns and a
// usable width of 1800, the gaps are 300 / 2 = 150 and the cells (1800 - 300) / 3 = 500 wide.
// Divisions drop the remainder, so a few units may stay unused at the right and bottom.
void SetCells(TPageLayout& page, int marginX, int marginY, int usableWidth, int usableHeight) {
  page.Tree.MarginX = ClampedShort(marginX);
  page.Tree.MarginY = ClampedShort(marginY);
  page.RowGap = ClampedShort(page.Rows > 1 ? marginX / (page.Rows - 1) : 0);
  page.ColumnGap = ClampedShort(page.Columns > 1 ? marginY / (page.Columns - 1) : 0);
  page.CellWidth = ClampedShort((usableWidth - (page.Columns - 1) * page.ColumnGap) / page.Columns);
  page.CellHeight = ClampedShort((usableHeight - (page.Rows - 1) * page.RowGap) / page.Rows);
}

// Needs the cell size from SetCells. The box and tree sizes are stored before SetSpacings is
// called on the same tree; keep that order.
void SetCellTree(TPageLayout& page, const TFontMeasures& font, int maxLabelWidth, int activeLeaves) {
  TTreeLayout& tree = page.Tree;
  tree.BoxWidth = page.CellWidth;
  tree.BoxHeight = page.CellHeight;
  tree.TreeWidth = ClampedShort(page.CellWidth - maxLabelWidth);
  SetSpacings(tree, activeLeaves);
  tree.LabelDX = ClampedShort(font.CharWidth);
  tree.LabelDY = ClampedShort(LabelOffset(font));
}

void PrinterPageLayout(TPageLayout& page, const TPageGeometry& geometry, const TFontMeasures& font,
                       int maxLabelWidth, int activeLeaves) {
  const int margin = InchUnits(geometry);
  SetCells(page, margin, margin, geometry.ResolutionX - 2 * margin, geometry.ResolutionY - 2 * margin);
  page.OriginX = 0;
  page.OriginY = 0;
  SetCellTree(page, font, maxLabelWidth, activeLeaves);
}

// The orientation, not a comparison of the sides, decides which side gets the full length, so the
// paper size must already be swapped for landscape. Both sides must be above zero, as they are
// divisors. A4 portrait gives 233 by 330 with margins of 28.
TPreviewPage PreviewPage(const TPageGeometry& geometry) {
  TPreviewPage preview;
  const double w = geometry.PaperWidthMm;
  const double h = geometry.PaperHeightMm;
  if (geometry.Orientation == poLandscape) {
    preview.Width = kPreviewLongSide;
    preview.Height = RoundHalfAway(kPreviewLongSide * (h / w));
  } else {
    preview.Height = kPreviewLongSide;
    preview.Width = RoundHalfAway(kPreviewLongSide * (w / h));
  }
  // Each margin uses the rounded size of its own direction, so it matches the preview as drawn.
  preview.MarginX = RoundHalfAway(kPreviewMarginMm * preview.Width / w);
  preview.MarginY = RoundHalfAway(kPreviewMarginMm * preview.Height / h);
  return preview;
}

void PreviewPageLayout(TPageLayout& page, const TPreviewPage& preview, const TFontMeasures& font,
                       int maxLabelWidth, int activeLeaves) {
  SetCells(page, preview.MarginX, preview.MarginY, preview.Width - 2 * preview.MarginX,
           preview.Height - 2 * preview.MarginY);
  page.OriginX = kPreviewOrigin;
  page.OriginY = kPreviewOrigin;
  SetCellTree(page, font, maxLabelWidth, activeLeaves);
}

double PreviewScaled(const TPageGeometry& geometry, const TPreviewPage& preview, double points) {
  // Without a vertical resolution there is nothing to divide by, and the size is returned
  // unscaled.
  if (geometry.ResolutionY <= 0) return points;
  // Points become printer units and those shrink to preview pixels: 12 points at 300 units per
  // inch are 50 units, and on a page 3300 units high previewed at 330 pixels they are 5.
  return points * preview.Height / geometry.ResolutionY * geometry.PointScale;
}

// Cells fill row by row: with three columns, cell 4 is in the second column of the second row. `i`
// counts from 0 within the page, not over the profile.
TDrawPoint CellOrigin(const TPageLayout& page, int i) {
  const TTreeLayout& tree = page.Tree;
  return {page.OriginX + tree.MarginX + (page.CellWidth + page.ColumnGap) * (i % page.Columns),
          page.OriginY + tree.MarginY + (i / page.Columns) * (page.CellHeight + page.RowGap)};
}

// Y grows downwards, so subtracting moves the number above the cell, into the margin or the gap
// between rows.
TDrawPoint TreeNumberPosition(const TPageLayout& page, TDrawPoint cell, int lineHeight) {
  if ((page.Style & dsSlanted) != 0) return cell;
  return {cell.X, cell.Y - 2 * lineHeight};
}

TTreeLayout ReconciledPrintLayout(const TPageGeometry& geometry, const TFontMeasures& font, int fontHeight,
                                  int associateWidth, int hostWidth, int gapWidth, int thickness,
                                  int leafCount, bool forMetafile) {
  TTreeLayout layout;
  const int margin = InchUnits(geometry);
  layout.Left = ClampedShort(margin);
  layout.Top = ClampedShort(margin);
  layout.BoxWidth = ClampedShort(geometry.ResolutionX - 2 * margin);
  layout.BoxHeight = ClampedShort(geometry.ResolutionY - 2 * margin);
  // About half a point, halved in whole numbers: a scale of 4.17 gives 4 / 2 = 2. At a scale of 1
  // the half is 0, and the minimum keeps the line at 1.
  layout.PenWidth = ClampedShort(std::max(1, RoundHalfAway(geometry.PointScale) / 2));
  layout.PenStyle = psSolid;
  layout.FontHeight = ClampedShort(fontHeight);
  layout.LabelDX = ClampedShort(font.CharWidth);
  // What the two label columns, the gap between them and the label offset leave of the box.
  // LabelDX is read back here, so it has to be set first.
  layout.TreeWidth = ClampedShort(layout.BoxWidth - associateWidth - hostWidth - gapWidth - layout.LabelDX);
  SetSpacings(layout, leafCount);
  // The associates' column starts past the widest host label, as in the window.
  layout.SecondLabelDX = ClampedShort(hostWidth + gapWidth);
  layout.LabelDY = ClampedShort(forMetafile ? -(font.Ascent / 2) : LabelOffset(font));
  // The product is rounded, not the scale, so the error does not grow with the thickness: 2 points
  // at 4.17 give 8.
  layout.EdgeHalfWidth = ClampedShort(RoundHalfAway(geometry.PointScale * thickness));
  return layout;
}
