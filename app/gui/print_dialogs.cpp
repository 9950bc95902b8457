/*
 * Small dialogs that take the current choice, show it in their controls and give the edited choice
 * back through getters. They change no settings themselves: the caller runs a dialog, and reads
 * the getters if it was accepted. The controls hold the state, so a getter derives its answer from
 * what is checked or selected at that moment. TGridChooser is the one custom control; it turns a
 * click or drag into a column and row count and signals a change, which TLayoutDialog shows as
 * numbers.
 */
#include "app/gui/print_dialogs.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QRadioButton>
#include <QVBoxLayout>
#include <algorithm>

#include "app/commands/picture_commands.h"
#include "app/gui/control_id.h"
#include "draw/tree_layout.h"

namespace {

constexpr int kPreviewHelp = 103;
constexpr int kCellSize = 18;

constexpr int idProduct = 182;
constexpr int idFaces = 183;
constexpr int idSizes = 184;
constexpr int idSlant = 186;
constexpr int idRectangle = 187;
// The first of three consecutive ids: the radio buttons get idFirstWidth + i, which is 188 to 190,
// so those numbers must stay free. The tree style and edge thickness dialogs both use them.
constexpr int idFirstWidth = 188;
constexpr int idColumns = 191;
constexpr int idRows = 192;
constexpr int idItalic = 193;
constexpr int idBold = 194;
constexpr int idGrid = 320;
constexpr int idShowNumbers = 359;

// Both arrays are indexed by radio button position, so their order has to match the order in which
// the buttons are made.
constexpr int kLineWidths[] = {1, 2, 3};
constexpr int kThicknesses[] = {1, 2, 5};

}  // namespace

TGridChooser::TGridChooser(QWidget* parent, int maxColumns, int maxRows)
    : QWidget(parent), max_columns_(maxColumns), max_rows_(maxRows) {
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  // Without tracking, move events arrive while a mouse button is held, which is all that dragging
  // needs.
  setMouseTracking(false);
}

// Does not emit gridChosen, so a caller that shows the numbers elsewhere has to refresh them
// itself.
void TGridChooser::SetGrid(int columns, int rows) {
  columns_ = std::clamp(columns, 1, max_columns_);
  rows_ = std::clamp(rows, 1, max_rows_);
  update();
}

// The inverse of the division in ChooseAt. Cell (3, 2) gives the point (46, 28), and 46 / 18 + 1 =
// 3 and 28 / 18 + 1 = 2 lead back to it.
QPoint TGridChooser::CellCentre(int column, int row) const {
  return {(column - 1) * kCellSize + kCellSize / 2 + 1, (row - 1) * kCellSize + kCellSize / 2 + 1};
}

QSize TGridChooser::sizeHint() const { return {max_columns_ * kCellSize + 2, max_rows_ * kCellSize + 2}; }

void TGridChooser::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  const QPalette& colours = palette();
  for (int row = 1; row <= max_rows_; ++row) {
    for (int column = 1; column <= max_columns_; ++column) {
      // Cells repeat every 18 pixels. The fill is 16 wide and the outline reaches one pixel
      // further, which leaves a one-pixel gap before the next cell.
      const QRect cell((column - 1) * kCellSize + 1, (row - 1) * kCellSize + 1, kCellSize - 2, kCellSize - 2);
      const bool chosen = column <= columns_ && row <= rows_;
      painter.fillRect(cell, chosen ? colours.color(QPalette::Highlight) : colours.color(QPalette::Base));
      painter.setPen(colours.color(QPalette::Mid));
      painter.drawRect(cell);
    }
  }
}

void TGridChooser::mousePressEvent(QMouseEvent* event) { ChooseAt(event->position().toPoint()); }

void TGridChooser::mouseMoveEvent(QMouseEvent* event) {
  if ((event->buttons() & Qt::LeftButton) != 0) ChooseAt(event->position().toPoint());
}

void TGridChooser::ChooseAt(QPoint point) {
  // A drag can leave the widget while the button is held, so the point may be negative or too
  // large. An x of -40 gives -2 + 1 = -1, which is clamped to column 1.
  const int column = std::clamp(point.x() / kCellSize + 1, 1, max_columns_);
  const int row = std::clamp(point.y() / kCellSize + 1, 1, max_rows_);
  // Moving within the same cell neither repaints nor signals.
  if (column == columns_ && row == rows_) return;
  SetGrid(column, row);
  emit gridChosen(columns_, rows_);
}

TLayoutDialog::TLayoutDialog(QWidget* parent, TUserDialogs& dialogs, const TLayoutChoice& choice)
    : THelpDialog(parent, dialogs, "LAYOUT_DIALOG", QStringLiteral("Layout"), kPreviewHelp) {
  grid_ = WithId(new TGridChooser(this, kMaxGrid, kMaxGrid), idGrid);
  // A choice outside the grid is clamped here, so the dialog shows and returns the clamped
  // numbers.
  grid_->SetGrid(choice.Columns, choice.Rows);
  columns_ = WithId(new QLabel(this), idColumns);
  rows_ = WithId(new QLabel(this), idRows);
  product_ = WithId(new QLabel(this), idProduct);
  show_numbers_ = WithId(new QCheckBox(tr("Show tree numbers"), this), idShowNumbers);
  show_numbers_->setChecked(choice.ShowNumbers);

  auto* numbers = new QFormLayout;
  numbers->addRow(tr("Columns:"), columns_);
  numbers->addRow(tr("Rows:"), rows_);
  numbers->addRow(tr("Trees per page:"), product_);
  auto* side = new QVBoxLayout;
  side->addLayout(numbers);
  side->addStretch();
  side->addWidget(show_numbers_);
  auto* group = new QGroupBox(tr("Trees on a page"), this);
  auto* body = new QHBoxLayout(group);
  body->addWidget(grid_);
  body->addLayout(side);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(group);
  layout->addWidget(StandardButtons());

  connect(grid_, &TGridChooser::gridChosen, this, &TLayoutDialog::ShowNumbers);
  // SetGrid sent no signal, so the labels get their first numbers by this call, read back from the
  // grid after clamping.
  ShowNumbers(grid_->Columns(), grid_->Rows());
}

// Fills the three number labels; the check box show_numbers_ is a separate matter. A grid of 3 by
// 4 shows 12 trees per page.
void TLayoutDialog::ShowNumbers(int columns, int rows) {
  columns_->setText(QString::number(columns));
  rows_->setText(QString::number(rows));
  product_->setText(QString::number(columns * rows));
}

TLayoutChoice TLayoutDialog::Choice() const {
  return {grid_->Columns(), grid_->Rows(), show_numbers_->isChecked()};
}

// The style is tested for its slanted bit alone, and Style() returns one of two plain values, so
// other bits passed in do not come back.
TTreeStyleDialog::TTreeStyleDialog(QWidget* parent, TUserDialogs& dialogs, int style, int lineWidth)
    : THelpDialog(parent, dialogs, "TREE_STYLE_DIALOG", QStringLiteral("Tree Style"), kPreviewHelp) {
  auto* shape = new QGroupBox(tr("Style"), this);
  auto* rectangle = WithId(new QRadioButton(tr("&Rectangle"), shape), idRectangle);
  slant_ = WithId(new QRadioButton(tr("&Slant"), shape), idSlant);
  ((style & dsSlanted) != 0 ? slant_ : rectangle)->setChecked(true);
  auto* shapeLayout = new QVBoxLayout(shape);
  shapeLayout->addWidget(rectangle);
  shapeLayout->addWidget(slant_);

  // Radio buttons exclude each other within one parent. The separate group boxes let a shape and a
  // width be checked at the same time.
  auto* width = new QGroupBox(tr("Line width"), this);
  auto* widthLayout = new QVBoxLayout(width);
  for (int i = 0; i < 3; ++i) {
    widths_[i] =
        WithId(new QRadioButton(QStringLiteral("%1 pt").arg(kLineWidths[i]), width), idFirstWidth + i);
    widths_[i]->setChecked(kLineWidths[i] == lineWidth);
    widthLayout->addWidget(widths_[i]);
  }
  // The widths offered are exactly 1, 2 and 3, so this covers every value that matched no button;
  // a width of 5 selects 1 pt.
  if (lineWidth < 1 || lineWidth > 3) widths_[0]->setChecked(true);

  auto* groups = new QHBoxLayout;
  groups->addWidget(shape);
  groups->addWidget(width);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(groups);
  layout->addWidget(StandardButtons());
}

int TTreeStyleDialog::Style() const { return slant_->isChecked() ? dsSlanted : dsRectangular; }

int TTreeStyleDialog::LineWidth() const {
  for (int i = 0; i < 3; ++i) {
    if (widths_[i]->isChecked()) return kLineWidths[i];
  }
  return kLineWidths[0];
}

// The row in the size list is the index into this list, both when the dialog selects a size and
// when Choice reads it back. Keep the two in the same order.
const QList<int>& FontSizes() {
  static const QList<int> sizes{6, 8, 10, 12, 14, 16, 18, 24};
  return sizes;
}

TFontDialog::TFontDialog(QWidget* parent, TUserDialogs& dialogs, const TFontChoice& choice,
                         const QStringList& faces)
    : THelpDialog(parent, dialogs, "FONT_DIALOG", QStringLiteral("Fonts"), kPreviewHelp) {
  faces_ = WithId(new QListWidget(this), idFaces);
  faces_->addItems(faces);
  const qsizetype face = faces.indexOf(choice.Face);
  faces_->setCurrentRow(face >= 0 ? static_cast<int>(face) : 0);
  sizes_ = WithId(new QListWidget(this), idSizes);
  // The field width of 2 pads single digits, so 6 is listed as " 6". That is why sizes are read
  // back by row and not by text.
  for (const int size : FontSizes()) sizes_->addItem(QStringLiteral("%1").arg(size, 2));
  const qsizetype size = FontSizes().indexOf(choice.Size);
  // A size that is not offered, such as 11, falls back to the first row, 6 points.
  sizes_->setCurrentRow(size >= 0 ? static_cast<int>(size) : 0);
  sizes_->setMaximumWidth(sizes_->fontMetrics().horizontalAdvance(QStringLiteral("00000")) + 40);
  italic_ = WithId(new QCheckBox(tr("&Italic"), this), idItalic);
  italic_->setChecked(choice.Italic);
  bold_ = WithId(new QCheckBox(tr("&Bold"), this), idBold);
  bold_->setChecked(choice.Bold);

  auto* faceLabel = new QLabel(tr("&Face:"), this);
  faceLabel->setBuddy(faces_);
  auto* sizeLabel = new QLabel(tr("Si&ze:"), this);
  sizeLabel->setBuddy(sizes_);
  auto* lists = new QGridLayout;
  lists->addWidget(faceLabel, 0, 0);
  lists->addWidget(sizeLabel, 0, 1);
  lists->addWidget(faces_, 1, 0);
  lists->addWidget(sizes_, 1, 1);
  auto* styles = new QHBoxLayout;
  styles->addWidget(italic_);
  styles->addWidget(bold_);
  styles->addStretch();
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(lists);
  layout->addLayout(styles);
  layout->addWidget(StandardButtons());
}

TFontChoice TFontDialog::Choice() const {
  TFontChoice choice;
  // With an empty list of faces there is no current item, and Face stays empty.
  if (faces_->currentItem() != nullptr) choice.Face = faces_->currentItem()->text();
  const int size = sizes_->currentRow();
  choice.Size = size >= 0 ? FontSizes()[size] : FontSizes()[0];
  choice.Italic = italic_->isChecked();
  choice.Bold = bold_->isChecked();
  return choice;
}

TEdgeThicknessDialog::TEdgeThicknessDialog(QWidget* parent, TUserDialogs& dialogs, int thickness)
    : THelpDialog(parent, dialogs, "EDGE_THICKNESS_DIALOG", QStringLiteral("Tree Style"), 0) {
  auto* group = new QGroupBox(tr("Edge thickness"), this);
  auto* groupLayout = new QVBoxLayout(group);
  const QString texts[] = {tr("&Thin"), tr("&Medium"), tr("Thic&k")};
  for (int i = 0; i < 3; ++i) {
    choices_[i] = WithId(new QRadioButton(texts[i], group), idFirstWidth + i);
    // A thickness that is not offered leaves all three buttons unchecked. Given 3, for example,
    // Thickness() returns the middle value, 2, until the user picks one.
    choices_[i]->setChecked(kThicknesses[i] == thickness);
    groupLayout->addWidget(choices_[i]);
  }
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(group);
  layout->addWidget(StandardButtons(false));
}

int TEdgeThicknessDialog::Thickness() const {
  for (int i = 0; i < 3; ++i) {
    if (choices_[i]->isChecked()) return kThicknesses[i];
  }
  return kThicknesses[1];
}
