// Pages of trees as numbers: the grid and its pages, gaps, cells, tree numbers, the preview page,
// the PDF printer's page and the reconciled tree's print layout.
#include "draw/page_layout.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QPdfWriter>

#include "draw/picture_file.h"

namespace {

// The PDF printer's A4 page at 600 dpi.
TPageGeometry A4() { return PageGeometryOf(QPageSize(QPageSize::A4), QPageLayout::Portrait, 600); }

// 595 points are 595 × 600 / 72 = 4958.3 units and 842 points are 7016.7, which round to 4958 and
// 7017.
TEST(PageLayoutTest, ThePdfPrintersA4Page) {
  const TPageGeometry page = A4();
  // Qt's A4 is 595 by 842 points.
  EXPECT_EQ(page.ResolutionX, 4958);
  EXPECT_EQ(page.ResolutionY, 7017);
  // Whole points are not whole millimetres (595 points are 209.9 mm), hence the tolerance.
  EXPECT_NEAR(page.PaperWidthMm, 210, 0.5);
  EXPECT_NEAR(page.PaperHeightMm, 297, 0.5);
  EXPECT_EQ(page.Orientation, poPortrait);
  // The printable area starts at the paper's edge; the margins of a tree page are added by the
  // layout, not by the geometry.
  EXPECT_DOUBLE_EQ(page.OffsetXMm, 0);
  EXPECT_NEAR(page.PointScale, 600.0 / 72, 0.01);
  EXPECT_EQ(InchUnits(page), 600);
  const TPageGeometry image = PageGeometryOf(QPageSize(QPageSize::A4), QPageLayout::Portrait, 150);
  EXPECT_EQ(InchUnits(image), 150);
}

// The geometry is what Qt's PDF writer paints on.
TEST(PageLayoutTest, TheGeometryIsThePdfWritersPage) {
  for (const QPageSize::PageSizeId id : {QPageSize::A4, QPageSize::Letter}) {
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    writer.setResolution(600);
    // The margins are zero because the writer's width and height are those of its paint area,
    // which margins would make smaller than the page.
    writer.setPageLayout(QPageLayout(QPageSize(id), QPageLayout::Portrait, QMarginsF(0, 0, 0, 0)));
    const TPageGeometry page = PageGeometryOf(QPageSize(id), QPageLayout::Portrait, 600);
    EXPECT_EQ(writer.width(), page.ResolutionX);
    EXPECT_EQ(writer.height(), page.ResolutionY);
  }
}

TEST(PageLayoutTest, PointScaleIsResolutionOverPrintableHeightInPoints) {
  // The printable height of 266.7 mm is 10.5 inches or 756 points, so the scale is 3150 / 756 =
  // 4.17 units per point. The offsets are half of what the paper has beyond the printable area:
  // (216 − 203.2) / 2 = 6.4 and (279 − 266.7) / 2 = 6.15.
  const TPageGeometry page = MakePageGeometry(216, 279, poPortrait, 2400, 3150, 203.2, 266.7);
  EXPECT_NEAR(page.PointScale, 3150 / (266.7 / 25.4 * 72), 1e-9);
  EXPECT_NEAR(page.OffsetXMm, 6.4, 1e-9);
  EXPECT_NEAR(page.OffsetYMm, 6.15, 1e-9);
}

// A profile of 5 trees with a 2 by 2 grid has 2 pages; the second starts at tree 5.
TEST(PageLayoutTest, FiveTreesTwoByTwoMakeTwoPages) {
  TPageLayout page;
  SetGrid(page, 2, 2, 5);
  EXPECT_EQ(page.PerPage, 4);
  EXPECT_EQ(page.Pages, 2);
  EXPECT_EQ(page.FirstTree, 1);
  EXPECT_EQ(FirstTreeOfPage(page, 2), 5);
  // Four trees fill the page exactly and must not open an empty second one.
  SetGrid(page, 2, 2, 4);
  EXPECT_EQ(page.Pages, 1);
  SetGrid(page, 4, 4, 1000);
  // 1000 trees at 16 per page are 62.5 pages, and the part page counts as a whole one.
  EXPECT_EQ(page.Pages, 63);
}

// With one row the row gap is 0; with three rows it is half the margin.
TEST(PageLayoutTest, GapsBetweenRowsAndColumns) {
  struct TCase {
    int Columns, Rows, ColumnGap, RowGap;
  };
  // The margin of 600 is shared among the gaps, n − 1 of them for n columns or rows: 600, 300 and
  // 200 for 2, 3 and 4. A single column or row has no gap, and the unequal grids show that each
  // direction is worked out on its own.
  for (const TCase& c : {TCase{1, 1, 0, 0}, TCase{2, 1, 600, 0}, TCase{1, 3, 0, 300}, TCase{3, 3, 300, 300},
                         TCase{4, 4, 200, 200}}) {
    TPageLayout page;
    SetGrid(page, c.Columns, c.Rows, 20);
    SetCells(page, 600, 600, 4958 - 1200, 7017 - 1200);
    EXPECT_EQ(page.ColumnGap, c.ColumnGap) << c.Columns << " by " << c.Rows;
    EXPECT_EQ(page.RowGap, c.RowGap) << c.Columns << " by " << c.Rows;
    // The gaps come off before the division, and the remainder is dropped: three columns give
    // (3758 − 600) / 3 = 1052.
    EXPECT_EQ(page.CellWidth, (4958 - 1200 - (c.Columns - 1) * c.ColumnGap) / c.Columns);
    EXPECT_EQ(page.CellHeight, (7017 - 1200 - (c.Rows - 1) * c.RowGap) / c.Rows);
  }
}

TEST(PageLayoutTest, PrinterPageCells) {
  TPageLayout page;
  SetGrid(page, 2, 2, 5);
  PrinterPageLayout(page, A4(), {42, 8, 27, 58}, 300, 12);
  // The margin is one inch, 600 units at this resolution.
  EXPECT_EQ(page.Tree.MarginX, 600);
  EXPECT_EQ(page.Tree.MarginY, 600);
  EXPECT_EQ(page.CellWidth, 1579);   // (4958 − 1200 − 600) div 2
  EXPECT_EQ(page.CellHeight, 2608);  // (7017 − 1200 − 600) div 2
  EXPECT_EQ(page.Tree.BoxWidth, 1579);
  EXPECT_EQ(page.Tree.BoxHeight, 2608);
  // The 300 units passed for the labels come off the cell's width: 1579 − 300.
  EXPECT_EQ(page.Tree.TreeWidth, 1279);
  // 12 leaves have 11 spaces between them, so the first and the last stand on the box's edges.
  EXPECT_NEAR(page.Tree.YSpacing, 2608.0 / 11, 1e-9);
  EXPECT_EQ(page.Tree.LabelDX, 27);
  EXPECT_EQ(page.Tree.LabelDY, 25);  // (42 − 8) div 2 + 8
  // Cells are numbered from 0 along the row and then down, so in a grid of two columns cell 1 is
  // to the right of cell 0 and cell 3 is below cell 1.
  EXPECT_EQ(CellOrigin(page, 0), (TDrawPoint{600, 600}));
  EXPECT_EQ(CellOrigin(page, 1), (TDrawPoint{600 + 1579 + 600, 600}));
  EXPECT_EQ(CellOrigin(page, 3), (TDrawPoint{600 + 1579 + 600, 600 + 2608 + 600}));
}

// Tree numbers in the rectangular style stand two lines above each cell's top.
TEST(PageLayoutTest, TreeNumbersStandTwoLinesAboveARectangularCell) {
  TPageLayout page;
  page.Style = dsRectangular;
  // Two lines of 50 above the cell's top at 700 give 600; the slanted style below keeps the cell's
  // own corner.
  EXPECT_EQ(TreeNumberPosition(page, {600, 700}, 50), (TDrawPoint{600, 600}));
  page.Style = dsSlanted;
  EXPECT_EQ(TreeNumberPosition(page, {600, 700}, 50), (TDrawPoint{600, 700}));
}

TEST(PageLayoutTest, PreviewPage) {
  const TPreviewPage portrait = PreviewPage(A4());
  // The longer side of the paper becomes 330 and the other follows in proportion, so landscape
  // swaps the two sizes.
  EXPECT_EQ(portrait.Height, 330);
  EXPECT_EQ(portrait.Width, 233);   // round(330 × 210 / 297)
  EXPECT_EQ(portrait.MarginX, 28);  // round(25 × 233 / 210)
  EXPECT_EQ(portrait.MarginY, 28);
  const TPageGeometry landscape = MakePageGeometry(297, 210, poLandscape, 7016, 4961, 297, 210);
  const TPreviewPage wide = PreviewPage(landscape);
  EXPECT_EQ(wide.Width, 330);
  EXPECT_EQ(wide.Height, 233);

  TPageLayout page;
  SetGrid(page, 1, 3, 7);
  PreviewPageLayout(page, portrait, {5, 1, 3, 7}, 40, 8);
  // The page itself stands 10 in from the origin, and its margin of 28 is added to that.
  EXPECT_EQ(CellOrigin(page, 0), (TDrawPoint{10 + 28, 10 + 28}));
  // Three rows share the margin as on the printer: 28 / 2 = 14. The cell height is then (330 − 56
  // − 28) / 3 = 82.
  EXPECT_EQ(page.RowGap, 14);
  EXPECT_EQ(page.CellWidth, 233 - 56);
  EXPECT_EQ(page.CellHeight, (330 - 56 - 2 * 14) / 3);
  // 6 points at the preview's scale: 6 × 330 / 7016 × PointScale.
  EXPECT_NEAR(PreviewScaled(A4(), portrait, 6), 6 * 330.0 / A4().ResolutionY * A4().PointScale, 1e-9);
}

TEST(PageLayoutTest, ReconciledPrintLayout) {
  const TPageGeometry page = A4();
  const TTreeLayout layout = ReconciledPrintLayout(page, {70, 13, 45, 97}, 83, 500, 900, 150, 5, 9, false);
  EXPECT_EQ(layout.Left, 600);
  EXPECT_EQ(layout.Top, 600);
  EXPECT_EQ(layout.BoxWidth, 4958 - 1200);
  EXPECT_EQ(layout.BoxHeight, 7017 - 1200);
  EXPECT_EQ(layout.PenWidth, 4);  // max(1, round(8.33) div 2)
  EXPECT_EQ(layout.FontHeight, 83);
  EXPECT_EQ(layout.LabelDX, 45);
  // The tree gets what the box leaves after the three widths passed in and the label distance of
  // 45: 3758 − 1595 = 2163.
  EXPECT_EQ(layout.TreeWidth, 3758 - 500 - 900 - 150 - 45);
  // The second labels start after the width of 900 and the space of 150.
  EXPECT_EQ(layout.SecondLabelDX, 900 + 150);
  EXPECT_EQ(layout.LabelDY, (70 - 13) / 2 + 13);
  // Thick bands: 5 points on each side of the branch line.
  EXPECT_EQ(layout.EdgeHalfWidth, RoundHalfAway(page.PointScale * 5));
  // For a metafile the label offset is minus half the line height of 70, not the 41 found above. A
  // band of 1 point is 8.33 units, rounded to 8.
  const TTreeLayout metafile = ReconciledPrintLayout(page, {70, 13, 45, 97}, 83, 500, 900, 150, 1, 9, true);
  EXPECT_EQ(metafile.LabelDY, -35);
  EXPECT_EQ(metafile.EdgeHalfWidth, 8);
}

// The ending is compared without regard to case, and a path before the name does not matter.
TEST(PageLayoutTest, PictureFormatsByExtension) {
  EXPECT_EQ(PictureFormatOf("tree.wmf"), TPictureFormat::Wmf);
  EXPECT_EQ(PictureFormatOf("/tmp/A.WMF"), TPictureFormat::Wmf);
  EXPECT_EQ(PictureFormatOf("x.svg"), TPictureFormat::Svg);
  EXPECT_EQ(PictureFormatOf("x.Pdf"), TPictureFormat::Pdf);
  EXPECT_EQ(PictureFormatOf("x.png"), TPictureFormat::Png);
  EXPECT_EQ(PictureFormatOf("x.jpg"), std::nullopt);
  EXPECT_EQ(PictureFormatOf("pdf"), std::nullopt);
  // A dot in a folder's name is not an extension: only the last part of the path counts.
  EXPECT_EQ(PictureFormatOf("a.pdf/tree"), std::nullopt);
}

}  // namespace
