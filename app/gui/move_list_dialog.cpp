/*
 * Builds two lists side by side with a button for each direction between them, and lets single
 * labels change sides. The list widgets themselves hold the split, and Left and Right read their
 * labels back. A button click and a double click take the same path, through MoveRight or MoveLeft
 * into Move, which ends in UpdateSides. UpdateSides sets the enabled state that Move tests on the
 * next request.
 */
#include "app/gui/move_list_dialog.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

#include "app/gui/control_id.h"

namespace {

QStringList Labels(const QListWidget& list) {
  QStringList labels;
  for (int i = 0; i < list.count(); ++i) labels << list.item(i)->text();
  return labels;
}

}  // namespace

TMoveListDialog::TMoveListDialog(QWidget* parent, TUserDialogs& dialogs, const char* templateName,
                                 const QString& caption, int helpContext, const TMoveListTexts& texts,
                                 const QStringList& left, const QStringList& right, int minimum)
    : THelpDialog(parent, dialogs, templateName, caption, helpContext), minimum_(minimum) {
  left_ = WithId(new QListWidget(this), idLeftList);
  right_ = WithId(new QListWidget(this), idRightList);
  left_label_ = WithId(new QLabel(texts.LeftLabel, this), idLeftLabel);
  right_label_ = WithId(new QLabel(texts.RightLabel, this), idRightLabel);
  left_label_->setBuddy(left_);
  right_label_->setBuddy(right_);
  move_right_ = WithId(new QPushButton(texts.MoveRight, this), idMoveRight);
  move_left_ = WithId(new QPushButton(texts.MoveLeft, this), idMoveLeft);
  // Push buttons in a dialog are auto-default, so without this Enter could press a move button
  // instead of the dialog's default one.
  for (QPushButton* button : {move_right_, move_left_}) button->setAutoDefault(false);
  for (QListWidget* list : {left_, right_}) list->setSelectionMode(QAbstractItemView::SingleSelection);
  left_->addItems(left);
  right_->addItems(right);

  auto* grid = new QGridLayout;
  grid->addWidget(left_label_, 0, 0);
  grid->addWidget(right_label_, 0, 2);
  grid->addWidget(left_, 1, 0);
  grid->addWidget(right_, 1, 2);
  auto* buttons = new QVBoxLayout;
  buttons->addStretch();
  buttons->addWidget(move_right_);
  buttons->addWidget(move_left_);
  buttons->addStretch();
  grid->addLayout(buttons, 1, 1);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(grid);
  layout->addWidget(StandardButtons());

  connect(move_right_, &QPushButton::clicked, this, &TMoveListDialog::MoveRight);
  connect(move_left_, &QPushButton::clicked, this, &TMoveListDialog::MoveLeft);
  connect(left_, &QListWidget::itemDoubleClicked, this, &TMoveListDialog::MoveRight);
  connect(right_, &QListWidget::itemDoubleClicked, this, &TMoveListDialog::MoveLeft);
  UpdateSides();
}

QStringList TMoveListDialog::Left() const { return Labels(*left_); }

QStringList TMoveListDialog::Right() const { return Labels(*right_); }

void TMoveListDialog::MoveRight() { Move(left_, right_); }

void TMoveListDialog::MoveLeft() { Move(right_, left_); }

void TMoveListDialog::Move(QListWidget* from, QListWidget* to) {
  const int row = from->currentRow();
  // The enabled state is the minimum check: UpdateSides turns the left list off at its limit. A
  // row can be current without being selected, so the selection is tested as well.
  if (!from->isEnabled() || row < 0 || from->selectedItems().isEmpty()) return;
  // takeItem gives up ownership of the item and addItem takes it over. Taking row 4 of 5 leaves 4
  // items, and min(4, 3) then selects the new last row, 3.
  to->addItem(from->takeItem(row));
  // The label that took its place is selected, so that labels move on one after another.
  if (from->count() > 0) from->setCurrentRow(std::min(row, from->count() - 1));
  UpdateSides();
}

void TMoveListDialog::UpdateSides() {
  // With a minimum of 3, four labels on the left allow one more move; at three the side is
  // disabled.
  const bool leftGives = left_->count() > minimum_;
  const bool rightGives = right_->count() > 0;
  for (QWidget* control : {static_cast<QWidget*>(left_), static_cast<QWidget*>(left_label_),
                           static_cast<QWidget*>(move_right_)}) {
    control->setEnabled(leftGives);
  }
  for (QWidget* control : {static_cast<QWidget*>(right_), static_cast<QWidget*>(right_label_),
                           static_cast<QWidget*>(move_left_)}) {
    control->setEnabled(rightGives);
  }
}
