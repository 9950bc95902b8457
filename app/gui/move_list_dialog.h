// A dialog that splits a list of labels in two: the selected label moves across by a button or a
// double click, and the left list never drops below its minimum (the outgroup dialog keeps 2
// ingroup leaves, the pruning dialog 3 unpruned ones). A side whose list cannot give a label is
// disabled: its list, label and button.
#pragma once

#include <QString>
#include <QStringList>

#include "app/gui/help_dialog.h"

class QLabel;
class QListWidget;
class QPushButton;

// Control ids.
inline constexpr int idLeftList = 124;
inline constexpr int idRightList = 125;
inline constexpr int idLeftLabel = 126;
inline constexpr int idRightLabel = 127;
inline constexpr int idMoveLeft = 128;
inline constexpr int idMoveRight = 129;

struct TMoveListTexts {
  QString LeftLabel;   // " I&ngroup leaves:"
  QString RightLabel;  // " O&utgroup leaves:"
  QString MoveRight;   // "&Outgroup>>"
  QString MoveLeft;    // "<<&Ingroup"
};

class TMoveListDialog : public THelpDialog {
  Q_OBJECT

 public:
  TMoveListDialog(QWidget* parent, TUserDialogs& dialogs, const char* templateName, const QString& caption,
                  int helpContext, const TMoveListTexts& texts, const QStringList& left,
                  const QStringList& right, int minimum);

  int Minimum() const { return minimum_; }
  // The two lists as they stand, in their order.
  QStringList Left() const;
  QStringList Right() const;

  // The selected label of a side to the end of the other; nothing without a selection or while the
  // side is disabled.
  void MoveRight();
  void MoveLeft();

 private:
  void Move(QListWidget* from, QListWidget* to);
  // Left side: more than the minimum; right side: any label.
  void UpdateSides();

  int minimum_;
  QListWidget* left_;
  QListWidget* right_;
  QLabel* left_label_;
  QLabel* right_label_;
  QPushButton* move_right_;
  QPushButton* move_left_;
};
