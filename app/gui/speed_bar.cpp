/*
 * Places the bar's controls at fixed positions and turns the user's choices into gotoTree and
 * selectBlock. The tree window pushes its state in through SetTrees and SetBlocks. The number box
 * works together with the spin button, and it is the spin button's value that gotoTree carries.
 */
#include "app/gui/speed_bar.h"

#include <QComboBox>
#include <QLabel>
#include <QPainter>
#include <QSignalBlocker>
#include <algorithm>
#include <cstdint>

#include "app/gui/control_id.h"
#include "app/gui/number_box.h"
#include "spin/nudge.h"

namespace {

const QColor kFace(192, 192, 192);
const QColor kShadow(128, 128, 128);
constexpr int kMaxTreeDigits = 7;
// The spin button counts in 16 bits.
constexpr int kMaxTrees = INT16_MAX;

QLabel* BarLabel(const QString& text, int id, QWidget* bar) {
  auto* label = WithId(new QLabel(text, bar), id);
  QPalette palette = label->palette();
  palette.setColor(QPalette::Window, kFace);
  palette.setColor(QPalette::WindowText, Qt::black);
  label->setPalette(palette);
  // Its own role: the bar's parent, the tree area, paints on the base colour.
  label->setBackgroundRole(QPalette::Window);
  // The palette's colour is painted behind the text only with this on.
  label->setAutoFillBackground(true);
  label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  return label;
}

}  // namespace

TSpeedBar::TSpeedBar(TUserDialogs& user, QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("SpeedBar"));
  setCursor(Qt::ArrowCursor);
  BarLabel(QStringLiteral("Tree"), idTreeLabel, this)->setGeometry(8, 8, 35, 24);

  // The spin button comes first because the number box takes it in its constructor.
  tree_spin_ = WithId(new Nudge(this), idTreeSpin);
  tree_spin_->setGeometry(126, 6, 17, 25);
  tree_number_ = new TSpinNumberBox(this, user, idTreeNumber, kMaxTreeDigits, 1, 1, tree_spin_);
  tree_number_->setGeometry(50, 6, 75, 24);
  tree_number_->SetValue(1);
  tree_number_->Initialise();
  connect(tree_number_, &TSpinNumberBox::valueChanged, this, [this] { emit gotoTree(tree_spin_->Value()); });

  block_label_ = BarLabel(QStringLiteral("Block"), idBlockLabel, this);
  block_label_->setGeometry(150, 8, 50, 24);
  block_list_ = WithId(new QComboBox(this), idBlockList);
  block_list_->setGeometry(200, 6, 160, 24);
  block_list_->setMaxVisibleItems(10);
  // Qt sends this signal for changes made by code as well as by the user, hence the blocker in
  // SetBlocks.
  connect(block_list_, &QComboBox::currentIndexChanged, this,
          [this](int position) { emit selectBlock(position); });
}

void TSpeedBar::SetTrees(int count, int current) {
  // A count of 0 still gives the range 1 to 1. A count of 40000 with current 35000 gives 32767 for
  // both, so the cast to 16 bits below loses nothing.
  const int maximum = std::clamp(count, 1, kMaxTrees);
  const int shown = std::clamp(current, 1, maximum);
  tree_number_->SetRange(1, maximum);
  tree_number_->SetValue(shown);
  tree_spin_->SetValue(static_cast<int16_t>(shown));
}

void TSpeedBar::SetBlocks(const QStringList& entries, int selected, bool shown) {
  // Clearing the list, filling it (which selects the first entry) and choosing an entry could each
  // emit selectBlock and send the window's own update back to it.
  const QSignalBlocker quiet(block_list_);
  block_list_->clear();
  block_list_->addItems(entries);
  block_list_->setCurrentIndex(selected);
  block_list_->setVisible(shown);
  block_label_->setVisible(shown);
}

void TSpeedBar::paintEvent(QPaintEvent*) {
  // A raised panel: the face outlined in black, lit along its top and left inner edge and shaded
  // along its bottom and right.
  QPainter painter(this);
  const QRect r = rect();
  painter.fillRect(r, kFace);
  painter.setPen(Qt::black);
  // A one-pixel pen draws a rectangle one pixel larger than its size, so the outline is reduced by
  // one to keep the right and bottom lines inside the bar.
  painter.drawRect(r.adjusted(0, 0, -1, -1));
  const int left = r.left() + 1, top = r.top() + 1, right = r.right() - 1, bottom = r.bottom() - 1;
  painter.setPen(Qt::white);
  painter.drawLine(left, top, right, top);
  painter.drawLine(left, top, left, bottom);
  painter.setPen(kShadow);
  painter.drawLine(left, bottom, right, bottom);
  painter.drawLine(right, top, right, bottom);
}
