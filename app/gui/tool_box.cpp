/*
 * Draws the tool pictures in code, makes buttons and cursors from them, and runs the movable box
 * that holds the buttons. A left press makes a button show itself pressed and emit clicked; the
 * box then releases the previous button, records the new tool in pressed_ and emits toolChosen.
 * SelectTool makes the same switch from code without emitting. A tool's number is also its
 * button's control id, which is how the box finds the button again.
 */
#include "app/gui/tool_box.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <algorithm>
#include <array>
#include <cmath>

#include "app/gui/control_id.h"

namespace {

constexpr QRgb kInk = 0xFF000000;
constexpr QRgb kMark = 0xFFD00000;  // the part of a picture the tool changes
constexpr QRgb kPaper = 0xFFFFFFFF;

QPen Ink(QRgb colour, qreal width = 2) {
  QPen pen{QColor::fromRgba(colour), width};
  // Flat caps end a line exactly at its end point, so short strokes do not grow by half the pen's
  // width.
  pen.setCapStyle(Qt::FlatCap);
  pen.setJoinStyle(Qt::MiterJoin);
  return pen;
}

// Fills a triangle 5 long and 6 wide that points from `from` to `tip`. For tip (27, 4) and from
// (27, 9), u is (0, -1) and n is (1, 0), which puts the other corners at (30, 9) and (24, 9). The
// minimum length of 1 avoids dividing by zero when both points are the same.
void Arrowhead(QPainter& p, QPointF tip, QPointF from, QRgb colour) {
  const QPointF d = tip - from;
  const qreal length = std::max(1.0, std::hypot(d.x(), d.y()));
  const QPointF u = d / length;
  const QPointF n(-u.y(), u.x());
  const QPointF points[3] = {tip, tip - 5 * u + 3 * n, tip - 5 * u - 3 * n};
  p.setPen(Qt::NoPen);
  p.setBrush(QColor::fromRgba(colour));
  p.drawPolygon(points, 3);
  // The painter is left with neither pen nor brush, so a caller that draws lines after an
  // arrowhead must set a pen first.
  p.setBrush(Qt::NoBrush);
}

// A rooted fork drawn slanted, as the editor draws trees: the root at the left, tips at the right.
void Fork(QPainter& p, QPointF root, std::initializer_list<QPointF> tips, QRgb colour = kInk) {
  p.setPen(Ink(colour));
  for (const QPointF& tip : tips) p.drawLine(root, tip);
}

void DrawMove(QPainter& p) {
  Fork(p, {4, 20}, {{27, 28}, {16, 13}});
  // This fork starts at a tip of the first one, so that the two read as one tree.
  Fork(p, {16, 13}, {{27, 18}});
  p.setPen(Ink(kMark));
  p.drawLine(QPointF(16, 13), QPointF(27, 6));
  // The moved branch travels along the arrow.
  QPainterPath path(QPointF(24, 8));
  // The curve ends at (9, 18), inside the arrowhead whose tip is at (9.5, 21), so no gap shows
  // between them.
  path.cubicTo(QPointF(12, 2), QPointF(6, 10), QPointF(9, 18));
  p.setPen(Ink(kMark, 1.5));
  p.drawPath(path);
  Arrowhead(p, {9.5, 21}, {8.5, 15}, kMark);
}

void DrawCollapseBranch(QPainter& p) {
  Fork(p, {3, 16}, {{28, 4}, {28, 28}});
  p.setPen(Ink(kMark, 2));
  p.drawLine(QPointF(3, 16), QPointF(15, 16));
  Fork(p, {15, 16}, {{28, 12}, {28, 20}});
  // The collapsed branch is struck out.
  p.setPen(Ink(kMark, 1.5));
  // The two strokes cross at (9, 16), the middle of the marked branch from x = 3 to 15.
  p.drawLine(QPointF(6, 11), QPointF(12, 21));
  p.drawLine(QPointF(6, 21), QPointF(12, 11));
}

void DrawCollapseClade(QPainter& p) {
  Fork(p, {2, 16}, {{10, 16}});
  Fork(p, {10, 16}, {{29, 3}, {29, 11}, {29, 21}, {29, 29}}, kMark);
  p.setPen(Ink(kInk, 1));
  // A thin tick across the middle of the stem, the branch below the clade.
  p.drawLine(QPointF(6, 13), QPointF(6, 19));
}

void DrawReroot(QPainter& p) {
  Fork(p, {12, 16}, {{28, 5}, {28, 27}});
  // The first fork's upper line passes (20, 10.5), so this extra tip appears to branch off it.
  Fork(p, {20, 10}, {{28, 14}});
  // The new root: a stub and a marker on the branch.
  p.setPen(Ink(kMark, 2));
  p.drawLine(QPointF(2, 16), QPointF(12, 16));
  p.setPen(Qt::NoPen);
  p.setBrush(QColor::fromRgba(kMark));
  p.drawEllipse(QPointF(12, 16), 3.5, 3.5);
  p.setBrush(Qt::NoBrush);
}

void DrawRotate(QPainter& p) {
  Fork(p, {4, 16}, {{24, 6}, {24, 26}});
  QPainterPath arc;
  // Qt measures angles counterclockwise from three o'clock, so 60 with a sweep of -120 runs down
  // the right side of the ellipse, from about (27.5, 6.5) to (27.5, 25.5). Without the arcMoveTo,
  // arcTo would first draw a line from the origin.
  arc.arcMoveTo(QRectF(17, 5, 14, 22), 60);
  arc.arcTo(QRectF(17, 5, 14, 22), 60, -120);
  p.setPen(Ink(kMark, 1.5));
  p.drawPath(arc);
  Arrowhead(p, {26.5, 25.5}, {29, 21}, kMark);
  Arrowhead(p, {26.5, 6.5}, {29, 11}, kMark);
}

void DrawExchange(QPainter& p) {
  Fork(p, {3, 16}, {{22, 4}, {22, 12}, {22, 20}, {22, 28}});
  p.setPen(Ink(kMark, 1.5));
  // The shaft runs from 7 to 25 and the heads cover 4 to 9 and 23 to 28, so both of its ends are
  // hidden.
  p.drawLine(QPointF(27, 7), QPointF(27, 25));
  Arrowhead(p, {27, 4}, {27, 9}, kMark);
  Arrowhead(p, {27, 28}, {27, 23}, kMark);
}

// A caterpillar ladderized to one side: the heavier clade of every node on top (left) or at the
// bottom (right), its spine in the mark colour.
void DrawLadder(QPainter& p, bool left) {
  // The right-hand picture is the left one mirrored about y = 16: the root (4, 16) stays where it
  // is, and (22, 7) becomes (22, 25).
  const auto at = [left](qreal x, qreal y) { return QPointF(x, left ? y : 32 - y); };
  const std::array<QPointF, 4> spine = {at(4, 16), at(10, 13), at(16, 10), at(22, 7)};
  const std::array<QPointF, 4> tips = {at(28, 28), at(28, 22), at(28, 16), at(28, 10)};
  p.setPen(Ink(kInk, 1.5));
  for (std::size_t i = 0; i < spine.size(); ++i) p.drawLine(spine[i], tips[i]);
  // The last spine node has no successor, so it gets a second tip and every node forks in two.
  p.drawLine(spine[3], at(28, 4));
  // The spine is drawn last so that its colour lies over the black branches where they meet.
  p.setPen(Ink(kMark, 2));
  for (std::size_t i = 0; i + 1 < spine.size(); ++i) p.drawLine(spine[i], spine[i + 1]);
}

void DrawExpand(QPainter& p) {
  p.setPen(Ink(kInk, 2.5));
  p.drawEllipse(QPointF(13, 13), 9, 9);
  p.setPen(Ink(kInk, 4));
  p.drawLine(QPointF(19.5, 19.5), QPointF(29, 29));
  p.setPen(Ink(kMark, 2));
  p.drawLine(QPointF(8, 13), QPointF(18, 13));
  p.drawLine(QPointF(13, 8), QPointF(13, 18));
}

// The picture of `tool` on `ground`, `size` pixels square.
QImage DrawPicture(int tool, int size, QRgb ground) {
  // The drawing is made at the button's size, which the fixed coordinates are meant for, and only
  // then scaled to `size`. An unknown tool gives the plain ground.
  QImage image(TToolButton::kSize, TToolButton::kSize, QImage::Format_ARGB32_Premultiplied);
  image.fill(ground);
  {
    // The block ends the painter before the image is scaled or returned.
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    switch (tool) {
      case toolMove:
        DrawMove(p);
        break;
      case toolCollapseBranch:
        DrawCollapseBranch(p);
        break;
      case toolCollapseClade:
        DrawCollapseClade(p);
        break;
      case toolReroot:
        DrawReroot(p);
        break;
      case toolRotate:
        DrawRotate(p);
        break;
      case toolExchange:
        DrawExchange(p);
        break;
      case toolLadderLeft:
        DrawLadder(p, true);
        break;
      case toolLadderRight:
        DrawLadder(p, false);
        break;
      case toolExpand:
        DrawExpand(p);
        break;
      default:
        break;
    }
  }
  if (size == TToolButton::kSize) return image;
  return image.scaled(size, size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

// A cursor of 32 by 32: a small arrow whose tip is the hot spot, with the tool's picture below it,
// outlined in white so that it shows on the black branches.
QCursor PictureCursor(int tool) {
  QImage image(32, 32, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  {
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const QPointF arrow[7] = {{1, 1}, {1, 13}, {4, 10}, {6.5, 15}, {8.5, 14}, {6, 9}, {10, 9}};
    p.setPen(QPen(Qt::white, 1.5));
    p.setBrush(Qt::black);
    p.drawPolygon(arrow, 7);
    const QImage picture = DrawPicture(tool, 18, kPaper);
    p.setPen(QPen(Qt::black, 1));
    p.setBrush(Qt::NoBrush);
    p.drawImage(QPoint(12, 12), picture);
    // The picture covers pixels 12 to 29. The half coordinates centre the one-pixel pen on pixels
    // 11 and 30, so the frame lies just outside it.
    p.drawRect(QRectF(11.5, 11.5, 19, 19));
  }
  return QCursor(QPixmap::fromImage(image), 1, 1);
}

}  // namespace

// `zoomed` matters only for toolExpand, whose click then shrinks the tree again. The texts begin
// with a blank, which the tooltip trims off; an unknown tool gives an empty text.
QString ToolStatusText(int tool, bool zoomed) {
  switch (tool) {
    case toolMove:
      return QStringLiteral(" Move branch: Click on branch, drag to new position, and release");
    case toolCollapseBranch:
      return QStringLiteral(" Collapse branch: Click on branch to be collapsed");
    case toolCollapseClade:
      return QStringLiteral(" Collapse clade: Click on branch below clade to be collapsed");
    case toolReroot:
      return QStringLiteral(" Reroot: Click on branch where tree is to be rerooted");
    case toolRotate:
      return QStringLiteral(" Rotate branch: Click on branch to exchange descendants");
    case toolExchange:
      return QStringLiteral(" Polytomy exchange: Click on first branch, drag to other branch, and release.");
    case toolLadderLeft:
      return QStringLiteral(" Ladderize clade left: Click on branch below clade to be ladderized");
    case toolLadderRight:
      return QStringLiteral(" Ladderize clade right:  Click on branch below clade to be ladderized");
    case toolExpand:
      return zoomed ? QStringLiteral(" Shrink clade: Click on root of tree to shrink tree")
                    : QStringLiteral(" Expand clade: Click on branch below clade you want to expand");
    default:
      return {};
  }
}

QImage ToolPicture(int tool) { return DrawPicture(tool, TToolButton::kSize, kPaper); }

QCursor ToolCursor(int tool) {
  // Numbers outside the tool range get the plain arrow as toolMove does, rather than a cursor with
  // an empty picture.
  if (tool == toolMove || tool < kFirstTool || tool > kLastTool) return QCursor(Qt::ArrowCursor);
  return PictureCursor(tool);
}

QCursor MoveCursor() {
  QImage image(32, 32, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  {
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // Four arrows from the hot spot in the middle, black outlined in white.
    for (const QPen& pen : {QPen(Qt::white, 4), QPen(Qt::black, 2)}) {
      // The white pass, 4 wide, goes first; the black one, 2 wide, leaves a white edge of one
      // pixel on each side.
      p.setPen(pen);
      p.drawLine(QPointF(16, 4), QPointF(16, 28));
      p.drawLine(QPointF(4, 16), QPointF(28, 16));
    }
    // Each pair is an arrow's tip and a point behind it that gives the direction. The tips reach 1
    // and 31, beyond the shafts, which end at 4 and 28.
    const std::array<std::array<QPointF, 2>, 4> heads = {
        {{{{16, 1}, {16, 8}}}, {{{16, 31}, {16, 24}}}, {{{1, 16}, {8, 16}}}, {{{31, 16}, {24, 16}}}}};
    for (const auto& head : heads) Arrowhead(p, head[0], head[1], kInk);
  }
  return QCursor(QPixmap::fromImage(image), 16, 16);
}

TToolButton::TToolButton(int id, QWidget* parent) : QWidget(parent), id_(id), picture_(ToolPicture(id)) {
  WithId(this, id);
  setFixedSize(kSize, kSize);
  setCursor(Qt::ArrowCursor);
  setToolTip(ToolStatusText(id).trimmed());
}

void TToolButton::SetPressed(bool pressed) {
  // Setting the state the button already has causes no repaint.
  if (pressed == pressed_) return;
  pressed_ = pressed;
  update();
}

void TToolButton::paintEvent(QPaintEvent*) {
  QPainter p(this);
  if (!pressed_) {
    p.drawImage(0, 0, picture_);
    return;
  }
  // Inverting the copy detaches it from picture_, which stays as it was for the released state.
  QImage inverted = picture_;
  inverted.invertPixels();
  p.drawImage(0, 0, inverted);
}

void TToolButton::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  // The outermost pixel on each side does not react, nor does a button that is already pressed, so
  // choosing the current tool again emits nothing.
  if (!rect().adjusted(1, 1, -1, -1).contains(event->position().toPoint()) || pressed_) return;
  // The button goes down before the signal, since TToolBox::ButtonClicked releases only the old
  // button and relies on the new one being pressed.
  SetPressed(true);
  emit clicked(id_);
}

TToolBox::TToolBox(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("TOOLBOX"));
  setCursor(Qt::ArrowCursor);
  setAutoFillBackground(false);
  // Three columns have gaps on both outer sides, hence four. The rows start directly under the
  // caption strip, so the height needs only three.
  setFixedSize(3 * TToolButton::kSize + 4 * kGap, kCaptionHeight + 3 * TToolButton::kSize + 3 * kGap);
  for (int tool = kFirstTool; tool <= kLastTool; ++tool) {
    auto* button = new TToolButton(tool, this);
    button->move(ButtonPosition(tool));
    connect(button, &TToolButton::clicked, this, &TToolBox::ButtonClicked);
  }
}

QPoint TToolBox::ButtonPosition(int tool) {
  // Places run row by row, three to a row: the tool numbered kFirstTool + 4 has place 4, which is
  // column 1 of row 1, both counted from 0.
  const int place = tool - kFirstTool;
  return {kGap + (place % 3) * (TToolButton::kSize + kGap),
          kCaptionHeight + (place / 3) * (TToolButton::kSize + kGap)};
}

TToolButton* TToolBox::Button(int tool) const { return Control<TToolButton>(this, tool); }

// Releases the old button before looking up the new one. A tool without a button therefore leaves
// none pressed, and pressed_ keeps its number. Choosing the current tool releases its button and
// presses it again.
void TToolBox::SelectTool(int tool) {
  if (TToolButton* old = Button(pressed_)) old->SetPressed(false);
  TToolButton* button = Button(tool);
  if (button == nullptr) return;
  button->SetPressed(true);
  pressed_ = tool;
}

void TToolBox::ButtonClicked(int tool) {
  // pressed_ can already name the clicked tool when its button was not down; the second test keeps
  // that button from being released again.
  if (TToolButton* old = Button(pressed_); old != nullptr && pressed_ != tool) old->SetPressed(false);
  // Recorded before the signal, so that a slot which calls SelectTool finds the new tool in
  // pressed_.
  pressed_ = tool;
  emit toolChosen(tool);
}

void TToolBox::MoveToBottomLeft() {
  if (parentWidget() == nullptr) return;
  move(0, parentWidget()->height() - height());
}

void TToolBox::paintEvent(QPaintEvent*) {
  QPainter p(this);
  // The active group's colour is used even in an inactive window, so the strip does not change
  // with the focus.
  p.fillRect(rect(), palette().color(QPalette::Active, QPalette::Highlight));
  p.setPen(QPen(Qt::black, 1));
  p.drawLine(0, kCaptionHeight / 2, width() - 1, kCaptionHeight / 2);
}

// The buttons take their own clicks, so every press that arrives here is on the strip or a gap:
// the box is moved as a caption would move it.
void TToolBox::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  moving_ = true;
  // The point within the box where it was taken hold of; mouseMoveEvent keeps this point under the
  // mouse.
  grip_ = event->position().toPoint();
}

void TToolBox::mouseMoveEvent(QMouseEvent* event) {
  if (!moving_ || parentWidget() == nullptr) return;
  // With the box at (100, 50), a grip of (5, 3) and the mouse now at (15, 3) in the box, the new
  // place is (115, 53) - (5, 3) = (110, 50).
  QPoint place = mapToParent(event->position().toPoint()) - grip_;
  const QRect room = parentWidget()->rect();
  // Keeps the whole box inside its parent. In a parent narrower than the box the upper limit would
  // be negative, which std::clamp does not allow; the inner maximum makes it 0 and holds the box
  // at the left edge. The same goes for the height.
  place.setX(std::clamp(place.x(), 0, std::max(0, room.width() - width())));
  place.setY(std::clamp(place.y(), 0, std::max(0, room.height() - height())));
  move(place);
}

void TToolBox::mouseReleaseEvent(QMouseEvent* event) {
  // Releasing another button during a drag does not end it.
  if (event->button() == Qt::LeftButton) moving_ = false;
}
