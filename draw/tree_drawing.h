// Drawing trees through a QPainter: one routine for every surface (a window, a printer, a PDF or
// SVG file, an image, a metafile), for the three kinds of node (plain, editor, reconciled), and the
// pages of trees that printing and pictures make of a profile.
//
// Branches are drawn with the painter's pen, bands filled with its brush; labels in the layout's
// text colour with the painter's font. The caller chooses font, pen and brush as its surface needs.
#pragma once

#include <QFont>
#include <QGlyphRun>
#include <QHash>
#include <QList>
#include <QString>

#include "core/tree.h"
#include "draw/page_layout.h"
#include "draw/tree_layout.h"

class QPainter;
class QPaintDevice;
class QRect;
class TLabelTable;
class TProfile;
class TReconciledTree;

// Where a label's (x, y) puts its text: the top of the text (windows, printers) or its baseline
// (the reconciled tree's metafile).
enum class TLabelAnchor { Top, Baseline };

// The labels of one font on one device laid out once, kept between drawings (the trees of a print
// job, the repaints of a window). Only the engines that draw glyphs use it.
class TLabelCache {
 public:
  // The glyph runs of `text` in the painter's font, positioned from the start of its baseline.
  const QList<QGlyphRun>& Shaped(const QPainter& painter, const QString& text);

 private:
  QFont font_;
  const QPaintDevice* device_ = nullptr;
  QHash<QString, QList<QGlyphRun>> shaped_;
};

// Lays the tree out in `layout` and draws it: each leaf's label, each node's branch, children
// before their parent. Plain nodes draw lines, editor nodes bands in the painter's brush,
// reconciled nodes bands white (absent), light gray (unknown) or black (present) and circles at
// duplications.
// Labels come after the branches. `cache`, when given, keeps the shaped labels for later drawings.
void Draw(QPainter& painter, TTree& tree, TTreeLayout& layout, const TLabelTable& labels, int style,
          TLabelAnchor anchor = TLabelAnchor::Top, TLabelCache* cache = nullptr);

// What drawing pages reuses from tree to tree and page to page: the working copy of a tree and
// the shaped labels.
struct TPageWork {
  TTree Tree;
  TLabelCache Labels;
};

// A tree window's layout in its client rectangle below a speed bar `speedBarHeight` high, for a
// tree of `leafCount` leaves, with the profile's labels measured in the window's label font (the
// sans-serif face, FontHeight high) on `device`.
TTreeLayout ComputeWindowLayout(const QPaintDevice& device, const QRect& client, int speedBarHeight,
                                int leafCount, const TLabelTable& labels, uint32_t textColour);
// The reconciled-tree window's layout below its button row: the associate labels (the tree's) and
// the host labels in their two columns.
TTreeLayout ComputeReconciledWindowLayout(const QPaintDevice& device, int clientWidth, int clientHeight,
                                          int buttonRowHeight, const TReconciledTree& tree,
                                          const TLabelTable& hostLabels, uint32_t textColour);

// The gray of inactive trees.
inline constexpr uint32_t kInactiveColour = 0x7F7F7F;

// The trees of the current page (from page.FirstTree, inactive ones included, in gray) taken from
// the profile with its leaf status applied, each with its number when `showNumbers` (two lines of
// `lineHeight` above its cell in the rectangular style). The painter's pen and font are the page's. False
// when a tree could not be taken (ErrorInfo says why: 1 out of memory, else 150); the trees before it are
// drawn.
[[nodiscard]] bool DrawPage(QPainter& painter, const TProfile& profile, TPageLayout& page, bool showNumbers,
                            int lineHeight, TPageWork& work);

// The settings of printed trees: the preview's initial values.
struct TPrintSettings {
  QString Face;  // empty: the sans-serif face
  int Size = 6;  // points
  bool Bold = false;
  bool Italic = false;
  int LineWidth = 1;  // points
  int Style = dsRectangular;
  bool ShowNumbers = true;
  int Columns = 1;
  int Rows = 1;
};

// The printer page layout for `profile` on the painter's device, whose page is `geometry`: the
// print font (Size × PointScale high) and the grid of the settings; the painter gets the font and
// the page's pen (solid black, LineWidth × PointScale wide).
void PreparePrinterPage(QPainter& painter, const TPageGeometry& geometry, const TProfile& profile,
                        const TPrintSettings& settings, TPageLayout& page);
// Draws page `number` (1-based) of a prepared printer page.
[[nodiscard]] bool DrawPrinterPage(QPainter& painter, const TProfile& profile, const TPrintSettings& settings,
                                   TPageLayout& page, int number, TPageWork& work);

// The preview of page `page.FirstTree`: the page's frame with its shadow, then the trees laid out
// on the preview page with the print font and pen scaled to it.
[[nodiscard]] bool DrawPreviewPage(QPainter& painter, const TPageGeometry& geometry, const TProfile& profile,
                                   const TPrintSettings& settings, TPageLayout& page, TPageWork& work);

// The settings of the reconciled tree's printed picture.
struct TReconciledPrintSettings {
  QString Face;  // empty: the sans-serif face
  int Size = 10;
  bool Bold = false;
  bool Italic = false;
  int Thickness = 2;  // points on each side of a branch: 1, 2 or 5
};

// The reconciled tree on a printer page (slanted, host labels first, associates in the second
// column), laid out by ReconciledPrintLayout; `forMetafile` puts the labels on their baseline.
void DrawReconciledPage(QPainter& painter, const TPageGeometry& geometry, TReconciledTree& tree,
                        const TLabelTable& hostLabels, const TReconciledPrintSettings& settings,
                        bool forMetafile);
