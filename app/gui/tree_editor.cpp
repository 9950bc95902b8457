/*
 * Lets the user edit a tree with the mouse on a widget this code does not own. An event filter
 * turns the area's paint, resize, mouse and key events into calls here. A left press looks up the
 * branch under the pointer and lets the current tool act on it; moves and exchanges continue as a
 * drag and are settled on release. Changes are made in edit_, then drawn into picture_, which
 * paint events copy to the area. The highlighted and pressed nodes are plain pointers into edit_,
 * so a highlight is dropped before the tree changes.
 */
#include "app/gui/tree_editor.h"

#include <QEvent>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPolygon>
#include <QWidget>
#include <array>

#include "app/gui/tool_box.h"
#include "app/gui/user_dialogs.h"
#include "app/gui/wait_cursor.h"
#include "core/labels.h"
#include "core/tree_storage.h"
#include "draw/fonts.h"
#include "draw/tree_drawing.h"

namespace {

constexpr QRgb kHighlightColour = 0xFFFF0000;
constexpr int kEditorHalfWidth = 2;

// Only the tools whose changes go through KeepUndo have a text of their own; the others get the
// plain one.
QString UndoItemText(int tool) {
  switch (tool) {
    case toolMove:
      return QStringLiteral("&Undo branch move");
    case toolCollapseBranch:
      return QStringLiteral("&Undo branch collapse");
    case toolCollapseClade:
      return QStringLiteral("&Undo clade collapse");
    case toolReroot:
      return QStringLiteral("&Undo rerooting");
    default:
      return QStringLiteral("&Undo");
  }
}

QPolygon BandPolygon(const TNode& node, int halfWidth) {
  const std::array<TDrawPoint, 5> band = BranchBand(node, halfWidth);
  QPolygon polygon;
  for (const TDrawPoint& p : band) polygon << QPoint(p.X, p.Y);
  return polygon;
}

// The hourglass for as long as a redraw lasts.

}  // namespace

std::unique_ptr<TTreeEditor> TTreeEditor::Open(QWidget& area, int topMargin, const TTreeList& trees,
                                               int number, const TLabelTable& labels, TUserDialogs& user) {
  auto tree = std::make_unique<TEditTree>();
  // The constructor works on the tree at once, so one that fails to decode or has no root must be
  // turned away here.
  if (!trees.Decode(number, *tree) || tree->Root == nullptr) return nullptr;
  return std::make_unique<TTreeEditor>(area, topMargin, std::move(tree), labels, user);
}

TTreeEditor::TTreeEditor(QWidget& area, int topMargin, std::unique_ptr<TEditTree> tree,
                         const TLabelTable& labels, TUserDialogs& user)
    : area_(area),
      top_margin_(topMargin),
      edit_(std::move(tree)),
      undo_(std::make_unique<TEditTree>()),
      labels_(labels),
      user_(user) {
  edit_->ComputeWeights();
  edit_->ComputeClusters();
  area_.setMouseTracking(true);
  area_.installEventFilter(this);
  RepaintAll();
}

TTreeEditor::~TTreeEditor() {
  // An editor destroyed in mid-drag would otherwise leave the area holding the mouse and keyboard
  // grabs.
  if (dragging_) {
    area_.releaseMouse();
    area_.releaseKeyboard();
  }
  area_.removeEventFilter(this);
  area_.unsetCursor();
  area_.update();
}

TEditTree& TTreeEditor::FullTree() {
  if (edit_->Zoomed()) {
    DropHighlight();
    edit_->Shrink();
    RepaintAll();
  }
  return *edit_;
}

// The colours the area paints with: the tree window's are the text and base colours.
QColor TTreeEditor::TextColour() const { return area_.palette().color(area_.foregroundRole()); }
QColor TTreeEditor::BackgroundColour() const { return area_.palette().color(area_.backgroundRole()); }

QString TTreeEditor::UndoText() const { return UndoItemText(tool_) + QStringLiteral("\tAlt+BkSp"); }

QString TTreeEditor::ToolStatusTextFor(int tool) const { return ToolStatusText(tool, edit_->Zoomed()); }

void TTreeEditor::SelectTool(int tool) {
  if (tool < kFirstTool || tool > kLastTool) return;
  tool_ = tool;
  area_.setCursor(ToolCursor(tool));
  // The Undo text names the current tool, so a step made with the previous one is withdrawn here
  // instead of being offered under the wrong name.
  undo_ready_ = false;
  emit undoState(UndoText(), false);
  emit statusText(StatusText());
}

void TTreeEditor::Undo() {
  if (!undo_ready_ || undo_->Root == nullptr) return;
  CancelDrag();
  DropHighlight();
  // Swapping leaves the replaced tree in undo_ and undo_ready_ set, so a second Undo brings the
  // change back. The drag and the highlight end first because their nodes belong to the tree being
  // swapped out.
  std::swap(edit_, undo_);
  RepaintAll();
  emit statusText(StatusText());
}

std::unique_ptr<TEditTree> TTreeEditor::UndoCopy() {
  auto copy = std::make_unique<TEditTree>();
  if (!CopyEditTree(*edit_, *copy)) return nullptr;
  return copy;
}

// Without memory for the copy the change goes ahead and Undo stays grayed.
void TTreeEditor::KeepUndo(std::unique_ptr<TEditTree> copy) {
  // Tested before the move empties the pointer. After a failed copy undo_ may still hold an older
  // tree, which undo_ready_ keeps Undo from using.
  undo_ready_ = copy != nullptr;
  if (undo_ready_) undo_ = std::move(copy);
  changed_ = true;
  emit undoState(UndoText(), undo_ready_);
}

void TTreeEditor::SaveUndo() { KeepUndo(UndoCopy()); }

void TTreeEditor::Beep() { user_.Beep(); }

void TTreeEditor::MouseMove(QPoint point) {
  if (dragging_) {
    const QPoint old = drag_end_;
    drag_end_ = point;
    UpdateLine(old, point);
    return;
  }
  const TNode* under = HitTest(*edit_, point.x(), point.y(), layout_.EdgeHalfWidth);
  if (highlighted_ != nullptr && highlighted_ != under) DropHighlight();
  if (under != nullptr && under != highlighted_ && ToolAccepts(tool_, *edit_, under, edit_->Zoomed())) {
    Highlight(under, true);
    highlighted_ = under;
  }
}

void TTreeEditor::MousePress(QPoint point) {
  if (dragging_) return;
  TNode* node = HitTest(*edit_, point.x(), point.y(), layout_.EdgeHalfWidth);
  pressed_ = node;
  if (node == nullptr) return;
  // Must come before Press: the tool may remove the highlighted node or give it new coordinates,
  // and then its band could not be painted back.
  DropHighlight();
  Press(node, point);
}

void TTreeEditor::Press(TNode* node, QPoint point) {
  TEditTree& tree = *edit_;
  const bool root = tree.IsRoot(node);
  switch (tool_) {
    case toolMove:
    case toolExchange:
      if (root) {
        Beep();
        return;
      }
      dragging_ = true;
      area_.setCursor(MoveCursor());
      area_.grabMouse(MoveCursor());
      // The keyboard is taken along with the mouse so that Escape reaches the filter and can
      // cancel the drag.
      area_.grabKeyboard();
      drag_start_ = drag_end_ = point;
      Highlight(node, true);
      return;
    case toolCollapseBranch: {
      if (node->IsLeaf() || root) {
        Beep();
        return;
      }
      SaveUndo();
      // Read before the collapse, after which node is no longer used; the redraw starts from the
      // parent.
      const TNode* parent = node->Anc;
      CollapseBranch(tree, node);
      RedrawClade(parent);
      return;
    }
    case toolCollapseClade:
      // A clade whose leaves already hang from it would not change.
      if (!ToolAccepts(toolCollapseClade, tree, node, tree.Zoomed())) {
        Beep();
        return;
      }
      SaveUndo();
      CollapseClade(tree, node);
      RedrawClade(node);
      return;
    case toolReroot:
      // A node directly below the root already has the root above it, so it is refused like the
      // root itself.
      if (root || tree.IsRoot(node->Anc)) {
        Beep();
        return;
      }
      SaveUndo();
      RerootAbove(tree, node);
      RepaintAll();
      return;
    case toolRotate:
      if (!tree.Rotate(node)) {
        Beep();
        return;
      }
      RedrawClade(node);
      return;
    case toolLadderLeft:
    case toolLadderRight:
      LadderizeClade(tree, node, tool_ == toolLadderLeft);
      RedrawClade(node);
      return;
    case toolExpand:
      // With this tool, an expanded clade accepts only a click on its root, which leads back to
      // the whole tree. Otherwise the clicked clade needs a weight of at least 3: 2 is refused, 3
      // expands.
      if (tree.Zoomed()) {
        if (!root) {
          Beep();
          return;
        }
        tree.Shrink();
      } else {
        if (root || node->Weight <= 2) {
          Beep();
          return;
        }
        tree.Expand(node);
      }
      RepaintAll();
      emit statusText(StatusText());
      return;
    default:
      return;
  }
}

void TTreeEditor::MouseRelease(QPoint point) {
  if (!dragging_) return;
  EndDrag();
  TEditTree& tree = *edit_;
  TNode* node = pressed_;
  TNode* target = HitTest(tree, point.x(), point.y(), layout_.EdgeHalfWidth);
  const bool allowed = target != nullptr && (tool_ == toolMove ? CanMoveTo(tree, node, target)
                                                               : target != node && target->Anc == node->Anc);
  if (!allowed) {
    Beep();
    // A refused drag leaves the tree as it was, so the red band from the press must be painted
    // back here; after a successful one the redraw covers it.
    Highlight(node, false);
    return;
  }
  if (tool_ == toolMove) {
    TNode* redraw = MoveRedrawNode(node, target);
    // The copy is kept only once the move is made, so that a move without memory for its new node
    // leaves no undo step behind.
    std::unique_ptr<TEditTree> copy = UndoCopy();
    if (!MoveClade(tree, node, target)) {
      Beep();
      Highlight(node, false);
      return;
    }
    KeepUndo(std::move(copy));
    if (redraw == nullptr) {
      RepaintAll();
    } else {
      RedrawClade(redraw);
    }
    return;
  }
  ExchangeSiblings(node, target);
  RedrawClade(node->Anc);
}

void TTreeEditor::CancelDrag() {
  if (!dragging_) return;
  EndDrag();
  Highlight(pressed_, false);
}

void TTreeEditor::EndDrag() {
  dragging_ = false;
  area_.releaseMouse();
  area_.releaseKeyboard();
  area_.setCursor(ToolCursor(tool_));
  // Passing the start as the new end shrinks the second rectangle to that point, so the area the
  // line covered is repainted; dragging_ is already false and PaintArea leaves the line out.
  UpdateLine(drag_end_, drag_start_);
}

void TTreeEditor::UpdateLine(QPoint oldEnd, QPoint newEnd) {
  // The rectangles are normalised because a drag may run left or up. With the start at (10,10), an
  // old end of (50,30) and a new one of (40,60), x 8 to 52 and y 8 to 62 are repainted.
  const QRect before = QRect(drag_start_, oldEnd).normalized().adjusted(-2, -2, 2, 2);
  const QRect after = QRect(drag_start_, newEnd).normalized().adjusted(-2, -2, 2, 2);
  area_.update(before.united(after));
}

void TTreeEditor::DrawBand(QPainter& painter, const TNode& node) const {
  painter.drawPolygon(BandPolygon(node, layout_.EdgeHalfWidth));
}

void TTreeEditor::Highlight(const TNode* node, bool on) {
  if (node == nullptr) return;
  const QColor colour = on ? QColor::fromRgba(kHighlightColour) : TextColour();
  {
    QPainter painter(&picture_);
    painter.setPen(QPen(colour, 0));
    painter.setBrush(colour);
    DrawBand(painter, *node);
  }
  area_.update(BandPolygon(*node, layout_.EdgeHalfWidth).boundingRect().adjusted(-1, -1, 1, 1));
}

void TTreeEditor::DropHighlight() {
  if (highlighted_ == nullptr) return;
  Highlight(highlighted_, false);
  highlighted_ = nullptr;
}

void TTreeEditor::PrepareLabels(QPainter& painter) const {
  painter.setFont(LabelFont(SansSerifFace(), layout_.FontHeight, false, false));
  const QColor text = TextColour();
  painter.setPen(QPen(text, 0));
  painter.setBrush(text);
}

void TTreeEditor::DrawLabel(QPainter& painter, const TNode& leaf, int ascent) const {
  painter.drawText(leaf.X + layout_.LabelDX, leaf.Y - layout_.LabelDY + ascent,
                   QString::fromStdString(labels_.DisplayText(leaf.Label)));
}

void TTreeEditor::RepaintAll() {
  highlighted_ = nullptr;
  const QRect client = area_.rect();
  if (picture_.size() != client.size()) picture_ = QImage(client.size(), QImage::Format_RGB32);
  picture_.fill(BackgroundColour());
  const uint32_t text = TextColour().rgb() & 0xFFFFFF;
  layout_ = ComputeWindowLayout(picture_, client, top_margin_, edit_->LeafCount, labels_, text);
  // Set after ComputeWindowLayout, which returns a whole new layout; hit tests, highlights and
  // clade redraws use this width.
  layout_.EdgeHalfWidth = kEditorHalfWidth;
  {
    QPainter painter(&picture_);
    PrepareLabels(painter);
    Draw(painter, *edit_, layout_, labels_, dsSlanted);
  }
  area_.update();
}

void TTreeEditor::RedrawClade(const TNode* node) {
  if (node == nullptr) {
    RepaintAll();
    return;
  }
  const TWaitCursor wait;
  highlighted_ = nullptr;
  const int h = layout_.EdgeHalfWidth;
  // The whole tree is laid out again but only one region is redrawn, so the caller must pass a
  // node whose clade holds every branch that moved.
  Layout(*edit_, layout_, dsSlanted);
  const int x0 = node->X;
  const int y0 = node->Y;
  const int xr = layout_.Left + layout_.TreeWidth;
  // Half the height spanned by the clade's leaves: a weight of 5 and a spacing of 12 give d = 24,
  // so with y0 = 100 the leaves run from 76 to 124.
  const int d = RoundHalfAway((node->Weight - 1) * layout_.YSpacing / 2);
  const int top = y0 - d;
  const int bottom = y0 + d;
  const int right = area_.width();
  QPolygon region;
  // A wedge widening from the node to the right edge of the tree, joined to a strip for the labels
  // that runs on to the area's edge. What lies outside it keeps its pixels.
  region << QPoint(x0, y0 - h) << QPoint(xr, top - h) << QPoint(xr, top - h - layout_.LabelDY)
         << QPoint(right, top - h - layout_.LabelDY) << QPoint(right, bottom + h + layout_.LabelDY)
         << QPoint(xr, bottom + h + layout_.LabelDY) << QPoint(xr, bottom + h) << QPoint(x0, y0 + h)
         << QPoint(x0, y0 - h);
  QPainter painter(&picture_);
  const QColor background = BackgroundColour();
  painter.setPen(QPen(background, 0));
  painter.setBrush(background);
  painter.drawPolygon(region);
  PrepareLabels(painter);
  const int ascent = QFontMetrics(painter.font(), &picture_).ascent();
  for (const TNode* v : Postorder(node)) {
    if (v->IsLeaf()) DrawLabel(painter, *v, ascent);
    DrawBand(painter, *v);
  }
  painter.end();
  area_.update(region.boundingRect().adjusted(-1, -1, 1, 1));
}

void TTreeEditor::PaintArea() {
  QPainter painter(&area_);
  painter.drawImage(0, 0, picture_);
  if (!dragging_) return;
  // Drawn on the area and not into picture_, so the next paint removes the old line by itself.
  QPen line(TextColour(), 1, Qt::DashLine);
  painter.setPen(line);
  painter.drawLine(drag_start_, drag_end_);
}

bool TTreeEditor::eventFilter(QObject* watched, QEvent* event) {
  if (watched != &area_) return false;
  switch (event->type()) {
    case QEvent::Paint:
      PaintArea();
      // Returning true keeps the area's own paintEvent from drawing over the picture, while a
      // resize is passed on below so that the area can handle it too.
      return true;
    case QEvent::Resize:
      CancelDrag();
      RepaintAll();
      return false;
    case QEvent::MouseMove:
      MouseMove(static_cast<QMouseEvent*>(event)->position().toPoint());
      return true;
    case QEvent::MouseButtonPress: {
      auto* mouse = static_cast<QMouseEvent*>(event);
      if (mouse->button() == Qt::LeftButton) MousePress(mouse->position().toPoint());
      return true;
    }
    case QEvent::MouseButtonRelease: {
      auto* mouse = static_cast<QMouseEvent*>(event);
      if (mouse->button() == Qt::LeftButton) MouseRelease(mouse->position().toPoint());
      return true;
    }
    case QEvent::KeyPress:
      if (static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape && dragging_) {
        CancelDrag();
        return true;
      }
      return false;
    default:
      return false;
  }
}
