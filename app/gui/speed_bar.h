// The bar across the top of a tree window: the tree-number box with its spin button, which step
// through the profile's trees, and the block list, which chooses the profile. It passes what the
// user chooses on to the tree window as two notifications and keeps nothing of its own.
//
// The controls stand where the tree window has always had them (pixel positions within the bar),
// so that the bar reads the same in every style; only its width follows the window.
#pragma once

#include <QStringList>
#include <QWidget>

class Nudge;
class QComboBox;
class QLabel;
class TSpinNumberBox;
class TUserDialogs;

// Control ids of the bar's children.
inline constexpr int idTreeLabel = 100;
inline constexpr int idBlockList = 102;
inline constexpr int idTreeSpin = 103;
inline constexpr int idTreeNumber = 104;
inline constexpr int idBlockLabel = 105;

class TSpeedBar : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kHeight = 36;

  // `user` answers the tree-number box's complaints about numbers out of range.
  TSpeedBar(TUserDialogs& user, QWidget* parent = nullptr);

  // The tree-number box and the spin button run from 1 to `count` (at least 1) and show `current`.
  void SetTrees(int count, int current);
  // The block list holds `entries` with `selected` chosen (-1: none); it and its label are shown
  // only when `shown`.
  void SetBlocks(const QStringList& entries, int selected, bool shown);

  TSpinNumberBox& TreeNumber() const { return *tree_number_; }
  Nudge& TreeSpin() const { return *tree_spin_; }
  QComboBox& BlockList() const { return *block_list_; }

  QSize sizeHint() const override { return {360, kHeight}; }

 signals:
  void gotoTree(int n);            // UM_GOTO_TREE
  void selectBlock(int position);  // UM_SELECT_BLOCK, the list position from 0

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  TSpinNumberBox* tree_number_;
  Nudge* tree_spin_;
  QLabel* block_label_;
  QComboBox* block_list_;
};
