/*
 * Lays out trees and draws them on any QPainter, singly or as the pages of a profile. Draw calls
 * Layout for the node positions, then a TTreePainter walks the nodes: bands and circles are
 * painted at once, while lines and labels are collected and drawn after the walk. DrawPage repeats
 * this for each cell of a page, moving one shared layout from cell to cell and reusing the tree
 * and label cache in TPageWork. The page functions set font, pen and grid before calling it,
 * because label widths and the branch pen are read from the painter.
 */
#include "draw/tree_drawing.h"

#include <QFontMetrics>
#include <QGlyphRun>
#include <QPaintEngine>
#include <QPainter>
#include <QPainterPath>
#include <QPen>
#include <QPoint>
#include <QRawFont>
#include <QRect>
#include <QTextLayout>
#include <algorithm>
#include <cmath>
#include <vector>

#include "core/labels.h"
#include "core/tree.h"
#include "draw/fonts.h"
#include "mapping/reconciled_tree.h"
#include "output/error_info.h"
#include "profile/profile.h"

namespace {

// These carry no alpha; QColor's constructor from a QRgb ignores alpha and makes the colour
// opaque.
constexpr QRgb kWhite = 0xFFFFFF;
constexpr QRgb kLightGray = 0xC0C0C0;
constexpr QRgb kBlack = 0x000000;
constexpr int kPreviewFrame = 10;
constexpr int kShadowOffset = 12;
// The shadow starts at 20, further in than the frame's corner at 10, so it shows only along the
// right and bottom edges.
constexpr int kShadowStart = 20;
constexpr int kShadowWidth = 5;

// The polygon is outlined with the painter's current pen and filled with its current brush, so
// callers set the brush first.
void DrawBand(QPainter& painter, const TNode& v, int halfWidth) {
  const std::array<TDrawPoint, 5> band = BranchBand(v, halfWidth);
  QPoint points[5];
  for (int i = 0; i < 5; ++i)
    points[i] = QPoint(band[static_cast<size_t>(i)].X, band[static_cast<size_t>(i)].Y);
  painter.drawPolygon(points, 5);
}

// Whether the painter's engine draws text as glyphs (PDF, images, windows); the engines that write
// the characters themselves (SVG, metafiles) need each label as a text.
bool DrawsGlyphs(const QPainter& painter) {
  const QPaintEngine* engine = painter.paintEngine();
  // The engine is null when the painter is not active; the answer is then false, and labels would
  // go the plain text way.
  return engine != nullptr && (engine->type() == QPaintEngine::Pdf || engine->type() == QPaintEngine::Raster);
}

// Whether the painter writes a PDF document (a file or a printer), whose page streams are
// compressed: the fewer points, the less to compress.
bool WritesPdf(const QPainter& painter) {
  const QPaintEngine* engine = painter.paintEngine();
  return engine != nullptr && engine->type() == QPaintEngine::Pdf;
}

// The labels of one tree gathered into one glyph run per font. A PDF page then holds one text
// object per tree instead of one per label, which is a third of what the PDF writer has to
// compress, and shaped labels come from the cache.
class TLabelRuns {
 public:
  // Appends the glyphs of one shaped label, moved to its place on the page. Glyphs and Positions
  // grow together and must stay the same length, as the n-th position belongs to the n-th glyph. A
  // glyph at (12, 0) in a label placed at (100, 50) is stored at (112, 50). One label can bring
  // several runs when its characters need more than one font.
  void Add(const QList<QGlyphRun>& shaped, QPointF at) {
    for (const QGlyphRun& run : shaped) {
      // A pointer into runs_ is good only until the next emplace_back, which may move the
      // elements, so it is looked up again for each run.
      TRun* into = nullptr;
      for (TRun& r : runs_) {
        if (r.Font == run.rawFont()) into = &r;
      }
      if (into == nullptr) into = &runs_.emplace_back(TRun{run.rawFont(), {}, {}});
      into->Glyphs.append(run.glyphIndexes());
      for (const QPointF& p : run.positions()) into->Positions.append(p + at);
    }
  }

  void Draw(QPainter& painter) const {
    for (const TRun& r : runs_) {
      QGlyphRun run;
      run.setRawFont(r.Font);
      run.setGlyphIndexes(r.Glyphs);
      run.setPositions(r.Positions);
      // The stored positions already include each label's place, hence the zero origin.
      painter.drawGlyphRun(QPointF(0, 0), run);
    }
  }

 private:
  struct TRun {
    QRawFont Font;
    QList<quint32> Glyphs;
    QList<QPointF> Positions;
  };
  std::vector<TRun> runs_;
};

// What one Draw keeps while it walks: the pens, the label font's ascent, the branch lines and the
// labels, which are drawn once the walk is done.
class TTreePainter {
 public:
  // Reads the painter's font, pen and engine once, so these must be set before construction. The
  // painter, tree, layout, labels and cache are kept by reference and must outlive the object. The
  // ascent is added to each label's y because both ways of drawing text start from the baseline:
  // with TLabelAnchor::Top, y = 200 and an ascent of 40 put the baseline at 240, and with Baseline
  // it stays at 200.
  TTreePainter(QPainter& painter, TTree& tree, const TTreeLayout& layout, const TLabelTable& labels,
               int style, TLabelAnchor anchor, TLabelCache& cache)
      : painter_(painter),
        tree_(tree),
        layout_(layout),
        labels_(labels),
        style_(style),
        ascent_(anchor == TLabelAnchor::Top ? QFontMetrics(painter.font(), painter.device()).ascent() : 0),
        branch_pen_(painter.pen()),
        text_pen_(QColor(static_cast<QRgb>(layout.TextColour))),
        glyphs_(DrawsGlyphs(painter)),
        paths_(WritesPdf(painter)),
        cache_(cache),
        reconciled_(dynamic_cast<const TReconciledTree*>(&tree)) {}

  // Paints bands during the walk, then the collected lines or path, then the labels, so no branch
  // covers a label. Slanted trees fill lines_ on every engine; rectangular ones fill path_ on a
  // PDF and lines_ elsewhere. The painter leaves with the pen it came with, but its brush may have
  // changed, which Draw puts right.
  void Walk() {
    for (const TNode* v : Postorder(static_cast<const TNode*>(tree_.Root))) {
      if (v->IsLeaf()) DrawLabel(*v);
      DrawBranch(*v);
    }
    if (!lines_.empty()) painter_.drawLines(lines_.data(), static_cast<int>(lines_.size()));
    if (!path_.isEmpty()) {
      // Mitred corners, as the square ends of two lines meeting there make them.
      QPen corners = branch_pen_;
      corners.setJoinStyle(Qt::MiterJoin);
      painter_.setPen(corners);
      painter_.drawPath(path_);
      painter_.setPen(branch_pen_);
    }
    // Glyphs and text take their colour from the pen. It is switched only when the colour differs,
    // which spares the output a needless pen change.
    if (text_pen_.color() != branch_pen_.color()) painter_.setPen(text_pen_);
    if (glyphs_) {
      runs_.Draw(painter_);
    } else {
      for (const TLabel& label : texts_) painter_.drawText(label.X, label.Y, label.Text);
    }
    painter_.setPen(branch_pen_);
  }

 private:
  struct TLabel {
    int X, Y;
    QString Text;
  };

  // Queues one label whose y is the top or the baseline, as the anchor says; exactly one of runs_
  // and texts_ is used in a drawing.
  void Text(const std::string& text, int x, int y) {
    const QString label = QString::fromStdString(text);
    if (glyphs_) {
      // Add copies the glyphs at once, so the reference from the cache need not survive the next
      // label.
      runs_.Add(cache_.Shaped(painter_, label), QPointF(x, y + ascent_));
    } else {
      texts_.push_back({x, y + ascent_, label});
    }
  }

  // Places the leaf's own label and, for a reconciled leaf, its associate's label SecondLabelDX
  // further right on the same height.
  void DrawLabel(const TNode& v) {
    const int y = v.Y - layout_.LabelDY;
    const int x = v.X + layout_.LabelDX;
    // Without a reconciled tree behind it there is no associate table to ask, so the node gets its
    // single label.
    if (v.Kind != TNodeKind::Reconciled || reconciled_ == nullptr) {
      Text(labels_.DisplayText(v.Label), x, y);
      return;
    }
    Text(labels_.DisplayText(v.Label), x, y);
    const TLabelTable* associates = reconciled_->AssociateLabels();
    // A second label needs a leaf that is present and not also flagged absent. Reserved then holds
    // the associate's label number, with 0 meaning none.
    if (v.HasAll(nfPresent) && !v.HasAll(nfAbsent) && v.Reserved != 0 && associates != nullptr) {
      Text(associates->DisplayText(static_cast<int>(v.Reserved)), x + layout_.SecondLabelDX, y);
    }
  }

  void DrawBranch(const TNode& v) {
    switch (v.Kind) {
      case TNodeKind::Plain:
        DrawLines(v);
        break;
      case TNodeKind::Editor:
        DrawBand(painter_, v, layout_.EdgeHalfWidth);
        break;
      case TNodeKind::Reconciled:
        DrawReconciled(v);
        break;
    }
  }

  // Slanted style draws one straight line from a node to its ancestor. Rectangular style draws a
  // horizontal line from each node to its ancestor's x and a vertical bar at each internal node
  // from its first child's y to its last child's. The root has no ancestor and so no line of its
  // own.
  void DrawLines(const TNode& v) {
    if ((style_ & dsSlanted) != 0) {
      if (v.Anc != nullptr) lines_.emplace_back(v.X, v.Y, v.Anc->X, v.Anc->Y);
      return;
    }
    // A PDF page gets each internal node's branches as one path: its first child's line, its bar
    // and its last child's line. The same strokes as the lines in a third fewer points, which is
    // a sixth less for the page to compress.
    if (paths_) {
      // On this route a parent draws its children's lines, so a leaf has nothing to add.
      if (v.IsLeaf() || v.Child == nullptr) return;
      const TNode* first = v.Child;
      const TNode* last = LastChild(&v);
      // With the node at x = 100 and children at (200, 20) and (200, 80), the stroke runs (200,
      // 20), (100, 20), (100, 80), (200, 80): four points where three separate lines take six.
      path_.moveTo(first->X, first->Y);
      path_.lineTo(v.X, first->Y);
      path_.lineTo(v.X, last->Y);
      path_.lineTo(last->X, last->Y);
      for (const TNode* c = first->Sib; c != last; c = c->Sib) {
        path_.moveTo(c->X, c->Y);
        path_.lineTo(v.X, c->Y);
      }
      return;
    }
    if (v.Anc != nullptr) lines_.emplace_back(v.X, v.Y, v.Anc->X, v.Y);
    if (!v.IsLeaf() && v.Child != nullptr) lines_.emplace_back(v.X, v.Child->Y, v.X, LastChild(&v)->Y);
  }

  // Fills the band by the node's flags and then marks a duplication on top. The root gets no band
  // but can still get a circle.
  void DrawReconciled(const TNode& v) {
    const int h = layout_.EdgeHalfWidth;
    if (v.Anc != nullptr) {
      QRgb fill = kWhite;
      // Present and absent together mean undecided and give light gray; present alone gives black;
      // without the present flag the band stays white.
      if (v.HasAll(nfPresent)) fill = v.HasAll(nfAbsent) ? kLightGray : kBlack;
      painter_.setBrush(QColor(fill));
      DrawBand(painter_, v, h);
    }
    if (v.HasAll(nfDuplication)) {
      painter_.setBrush(QColor(v.HasAll(nfOverlap) ? kWhite : kBlack));
      // The two numbers are radii, so the circle is twice as wide as the band: with h = 6 the band
      // is 12 across and the circle 24. Children are drawn before their parent, so it lies over
      // their bands.
      painter_.drawEllipse(QPoint(v.X, v.Y), 2 * h, 2 * h);
    }
  }

  QPainter& painter_;
  TTree& tree_;
  const TTreeLayout& layout_;
  const TLabelTable& labels_;
  int style_;
  int ascent_;
  // The painter's pen at construction, used for the branches and put back after the labels.
  QPen branch_pen_;
  QPen text_pen_;
  bool glyphs_;
  bool paths_;
  TLabelCache& cache_;
  // Null when the tree is not a TReconciledTree.
  const TReconciledTree* reconciled_;
  std::vector<QLine> lines_;
  QPainterPath path_;
  std::vector<TLabel> texts_;
  TLabelRuns runs_;
};

// A solid black pen. Negative widths become 0, which Qt draws as a line one pixel wide, so a thin
// line scaled down to nothing still shows.
QPen PagePen(int width) {
  QPen pen(QColor(static_cast<QRgb>(kBlack)));
  pen.setWidth(std::max(0, width));
  pen.setStyle(Qt::SolidLine);
  return pen;
}

}  // namespace

// Looks the text up and shapes it only on a miss. One font and device are held at a time, and a
// change of either empties the cache, since glyph positions depend on both. The reference points
// into the hash, so use it before the next call, which may clear or grow the table.
const QList<QGlyphRun>& TLabelCache::Shaped(const QPainter& painter, const QString& text) {
  if (painter.font() != font_ || painter.device() != device_) {
    shaped_.clear();
    font_ = painter.font();
    device_ = painter.device();
  }
  auto found = shaped_.find(text);
  if (found != shaped_.end()) return found.value();
  QTextLayout layout(text, font_, device_);
  layout.beginLayout();
  // No line width is set, so a long label is not wrapped.
  const QTextLine line = layout.createLine();
  layout.endLayout();
  // Positions from the start of the baseline, in whole device units: a PDF page then stores
  // "20 0 Td" where a fraction took seven decimals. A unit is 1/600 inch on a printed page and
  // half a pixel at most on a screen.
  QList<QGlyphRun> runs = layout.glyphRuns();
  for (QGlyphRun& run : runs) {
    QList<QPointF> positions = run.positions();
    // Qt measures y from the top of the line. Taking off the ascent moves the baseline to 0, so a
    // glyph at (12.4, 18.5) in a line with ascent 18.5 becomes (12, 0); TTreePainter adds its own
    // ascent when placing the label.
    for (QPointF& p : positions) p = QPointF(std::round(p.x()), std::round(p.y() - line.ascent()));
    run.setPositions(positions);
  }
  return shaped_.insert(text, runs).value();
}

void Draw(QPainter& painter, TTree& tree, TTreeLayout& layout, const TLabelTable& labels, int style,
          TLabelAnchor anchor, TLabelCache* cache) {
  // Runs even for a tree without a root, before the early return. It works on the caller's layout
  // and tree, which is why neither is const.
  Layout(tree, layout, style);
  if (tree.Root == nullptr) return;
  const QBrush brush = painter.brush();
  // Stands in when the caller gives no cache; labels repeated within this one tree are still
  // shaped once.
  TLabelCache local;
  TTreePainter(painter, tree, layout, labels, style, anchor, cache != nullptr ? *cache : local).Walk();
  // Reconciled bands choose their own fills.
  painter.setBrush(brush);
}

// Works in two steps because the sizes depend on each other: the box yields the font height, and
// only then can the labels be measured in that font to finish the layout.
TTreeLayout ComputeWindowLayout(const QPaintDevice& device, const QRect& client, int speedBarHeight,
                                int leafCount, const TLabelTable& labels, uint32_t textColour) {
  TTreeLayout layout = WindowLayoutBox(client.left(), client.top(), client.width(), client.height(),
                                       speedBarHeight, leafCount, textColour);
  const QFontMetrics metrics(LabelFont(SansSerifFace(), layout.FontHeight, false, false), &device);
  FinishWindowLayout(layout, MeasureFont(metrics, layout.FontHeight), MaxLabelWidth(metrics, labels));
  return layout;
}

// The same two steps as ComputeWindowLayout, but with two label widths. A tree without an
// associate table counts as having associate labels of width 0.
TTreeLayout ComputeReconciledWindowLayout(const QPaintDevice& device, int clientWidth, int clientHeight,
                                          int buttonRowHeight, const TReconciledTree& tree,
                                          const TLabelTable& hostLabels, uint32_t textColour) {
  TTreeLayout layout =
      ReconciledWindowLayoutBox(clientWidth, clientHeight, buttonRowHeight, tree.LeafCount, textColour);
  const QFontMetrics metrics(LabelFont(SansSerifFace(), layout.FontHeight, false, false), &device);
  const TLabelTable* associates = tree.AssociateLabels();
  FinishReconciledWindowLayout(layout, MeasureFont(metrics, layout.FontHeight),
                               associates != nullptr ? MaxLabelWidth(metrics, *associates) : 0,
                               MaxLabelWidth(metrics, hostLabels),
                               TextWidth(metrics, QStringLiteral("XXXXX")));
  return layout;
}

// Draws up to PerPage trees, stopping early after the profile's last one: with FirstTree 9,
// PerPage 4 and 10 trees, only cells 0 and 1 are filled. Trees are numbered from 1. The painter's
// pen on entry serves as the branch pen for active trees and is restored on both ways out.
bool DrawPage(QPainter& painter, const TProfile& profile, TPageLayout& page, bool showNumbers, int lineHeight,
              TPageWork& work) {
  const QPen pagePen = painter.pen();
  QPen inactivePen = pagePen;
  inactivePen.setColor(QColor(static_cast<QRgb>(kInactiveColour)));
  const QFontMetrics metrics(painter.font(), painter.device());
  const int f = page.FirstTree;
  for (int i = 0; i < page.PerPage && f + i <= profile.TreeCount(); ++i) {
    const TDrawPoint cell = CellOrigin(page, i);
    // The cell's origin must be in the layout before Draw runs, as Layout places the nodes from
    // it. Coordinates have to fit 16 bits; an A4 page at 600 dpi is about 7,000 dots high and
    // does.
    page.Tree.Left = static_cast<int16_t>(cell.X);
    page.Tree.Top = static_cast<int16_t>(cell.Y);
    if (showNumbers) {
      const TDrawPoint at = TreeNumberPosition(page, cell, lineHeight);
      painter.setPen(QColor(static_cast<QRgb>(page.Tree.TextColour)));
      DrawTextAt(painter, metrics, QString::number(f + i), at.X, at.Y, TTextPlace::TopLeft);
    }
    if (!profile.GetTree(f + i, work.Tree, true)) {
      // A tree the profile cannot decode, for no reason it names, is an undocumented error.
      if (!HasError()) SetErrorCode(kErrUndocumented);
      painter.setPen(pagePen);
      return false;
    }
    // Set for each tree, because the number above it may have changed the pen, and Draw takes its
    // branch pen from the painter.
    painter.setPen(profile.Trees.IsActive(f + i) ? pagePen : inactivePen);
    Draw(painter, work.Tree, page.Tree, profile.Labels, page.Style, TLabelAnchor::Top, &work.Labels);
  }
  painter.setPen(pagePen);
  return true;
}

// Call once before DrawPrinterPage. The font goes onto the painter first, since the metrics that
// size the layout are read from it, and the grid is set before the layout that divides the page by
// it.
void PreparePrinterPage(QPainter& painter, const TPageGeometry& geometry, const TProfile& profile,
                        const TPrintSettings& settings, TPageLayout& page) {
  // Points become device dots: with a PointScale of 8.33, Size 6 gives a font 50 dots high and
  // LineWidth 1 a pen 8 dots wide.
  const int fontHeight = RoundHalfAway(geometry.PointScale * settings.Size);
  painter.setFont(LabelFont(settings.Face, fontHeight, settings.Bold, settings.Italic));
  painter.setPen(PagePen(RoundHalfAway(geometry.PointScale * settings.LineWidth)));
  painter.setBrush(Qt::NoBrush);
  painter.setBackgroundMode(Qt::TransparentMode);
  const QFontMetrics metrics(painter.font(), painter.device());
  SetGrid(page, settings.Columns, settings.Rows, profile.TreeCount());
  page.Style = static_cast<int16_t>(settings.Style);
  page.Tree.TextColour = kBlack;
  PrinterPageLayout(page, geometry, MeasureFont(metrics, fontHeight),
                    MaxLabelWidth(metrics, profile.Labels, &profile.Selection.Active),
                    profile.Selection.ActiveCount);
  page.Tree.FontHeight = static_cast<int16_t>(fontHeight);
  page.Tree.PenWidth = static_cast<int16_t>(RoundHalfAway(geometry.PointScale * settings.LineWidth));
}

// Relies on the grid, layout, font and pen left by PreparePrinterPage; only FirstTree changes from
// page to page.
bool DrawPrinterPage(QPainter& painter, const TProfile& profile, const TPrintSettings& settings,
                     TPageLayout& page, int number, TPageWork& work) {
  page.FirstTree = static_cast<int16_t>(FirstTreeOfPage(page, number));
  return DrawPage(painter, profile, page, settings.ShowNumbers, page.Tree.FontHeight, work);
}

// Unlike the printer route, this does the set-up and the drawing in one call, between save and
// restore, so the caller's painter state is unchanged whether or not the trees could be drawn.
bool DrawPreviewPage(QPainter& painter, const TPageGeometry& geometry, const TProfile& profile,
                     const TPrintSettings& settings, TPageLayout& page, TPageWork& work) {
  const TPreviewPage preview = PreviewPage(geometry);
  painter.save();
  painter.setPen(PagePen(1));
  painter.setBrush(Qt::NoBrush);
  const int right = kPreviewFrame + preview.Width;
  const int bottom = kPreviewFrame + preview.Height;
  painter.drawRect(QRect(QPoint(kPreviewFrame, kPreviewFrame), QPoint(right, bottom)));
  painter.setPen(PagePen(kShadowWidth));
  // The shadow's centre line runs 12 - 10 = 2 pixels outside the frame: a preview 400 high has its
  // bottom edge at 410 and the shadow at 412.
  painter.drawLine(kShadowStart, bottom + kShadowOffset - kPreviewFrame,
                   right + kShadowOffset - kPreviewFrame, bottom + kShadowOffset - kPreviewFrame);
  painter.drawLine(right + kShadowOffset - kPreviewFrame, kShadowStart, right + kShadowOffset - kPreviewFrame,
                   bottom + kShadowOffset - kPreviewFrame);

  // Size and line width are scaled to the preview page, not the printer's, so the text keeps its
  // proportion to the sheet.
  const int fontHeight = RoundHalfAway(PreviewScaled(geometry, preview, settings.Size));
  painter.setFont(LabelFont(settings.Face, fontHeight, settings.Bold, settings.Italic));
  painter.setPen(PagePen(RoundHalfAway(PreviewScaled(geometry, preview, settings.LineWidth))));
  painter.setBackgroundMode(Qt::TransparentMode);
  const QFontMetrics metrics(painter.font(), painter.device());
  // The page being viewed is remembered across SetGrid and put back, so the preview stays on it
  // whatever the grid call does to FirstTree.
  const int first = page.FirstTree;
  SetGrid(page, settings.Columns, settings.Rows, profile.TreeCount());
  page.FirstTree = static_cast<int16_t>(first);
  page.Style = static_cast<int16_t>(settings.Style);
  page.Tree.TextColour = kBlack;
  PreviewPageLayout(page, preview, MeasureFont(metrics, fontHeight),
                    MaxLabelWidth(metrics, profile.Labels, &profile.Selection.Active),
                    profile.Selection.ActiveCount);
  page.Tree.FontHeight = static_cast<int16_t>(fontHeight);
  const bool drawn = DrawPage(painter, profile, page, settings.ShowNumbers, metrics.height(), work);
  painter.restore();
  return drawn;
}

// Measures both label sets in the print font, lets ReconciledPrintLayout place the columns and
// draws the tree slanted. The painter's state is saved and restored around it all.
void DrawReconciledPage(QPainter& painter, const TPageGeometry& geometry, TReconciledTree& tree,
                        const TLabelTable& hostLabels, const TReconciledPrintSettings& settings,
                        bool forMetafile) {
  const int fontHeight = RoundHalfAway(geometry.PointScale * settings.Size);
  painter.save();
  painter.setFont(LabelFont(settings.Face, fontHeight, settings.Bold, settings.Italic));
  painter.setBackgroundMode(Qt::TransparentMode);
  const QFontMetrics metrics(painter.font(), painter.device());
  const TLabelTable* associates = tree.AssociateLabels();
  const int associateWidth = associates != nullptr ? MaxLabelWidth(metrics, *associates) : 0;
  TTreeLayout layout =
      ReconciledPrintLayout(geometry, MeasureFont(metrics, fontHeight), fontHeight, associateWidth,
                            MaxLabelWidth(metrics, hostLabels), TextWidth(metrics, QStringLiteral("XXX")),
                            settings.Thickness, tree.LeafCount, forMetafile);
  layout.TextColour = kBlack;
  painter.setPen(PagePen(layout.PenWidth));
  painter.setBrush(QColor(kBlack));
  // forMetafile must reach both the layout and the anchor, so that the label offsets and the point
  // they refer to agree.
  Draw(painter, tree, layout, hostLabels, dsSlanted,
       forMetafile ? TLabelAnchor::Baseline : TLabelAnchor::Top);
  painter.restore();
}
