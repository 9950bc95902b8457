// The dialogs of printed trees and pictures: the page layout with its grid chooser, the tree
// style, the fonts, and the reconciled tree's edge thickness.
#pragma once

#include <QString>
#include <QStringList>
#include <QWidget>

#include "app/gui/help_dialog.h"

class QCheckBox;
class QLabel;
class QListWidget;
class QRadioButton;

// The program's grid control: a square of cells on which the user picks columns and rows of
// trees (the cell clicked or dragged to is the bottom-right of the grid chosen).
class TGridChooser : public QWidget {
  Q_OBJECT

 public:
  TGridChooser(QWidget* parent, int maxColumns, int maxRows);

  void SetGrid(int columns, int rows);
  int Columns() const { return columns_; }
  int Rows() const { return rows_; }
  // The middle of cell (column, row), 1-based, for a click there.
  QPoint CellCentre(int column, int row) const;
  QSize sizeHint() const override;

 signals:
  void gridChosen(int columns, int rows);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;

 private:
  void ChooseAt(QPoint point);

  int max_columns_;
  int max_rows_;
  int columns_ = 1;
  int rows_ = 1;
};

struct TLayoutChoice {
  int Columns = 1;
  int Rows = 1;
  bool ShowNumbers = true;
};

// "LAYOUT_DIALOG" ("Layout"): columns (191), rows (192), their product (182), the grid (320) and
// "Show tree numbers" (359).
class TLayoutDialog : public THelpDialog {
  Q_OBJECT

 public:
  TLayoutDialog(QWidget* parent, TUserDialogs& dialogs, const TLayoutChoice& choice);
  TLayoutChoice Choice() const;

 private:
  void ShowNumbers(int columns, int rows);

  TGridChooser* grid_;
  QLabel* columns_;
  QLabel* rows_;
  QLabel* product_;
  QCheckBox* show_numbers_;
};

// "TREE_STYLE_DIALOG" ("Tree Style"): "&Rectangle" (187) or "&Slant" (186), lines of 1, 2 or 3
// points (188, 189, 190).
class TTreeStyleDialog : public THelpDialog {
  Q_OBJECT

 public:
  TTreeStyleDialog(QWidget* parent, TUserDialogs& dialogs, int style, int lineWidth);
  int Style() const;
  int LineWidth() const;

 private:
  QRadioButton* slant_;
  QRadioButton* widths_[3];
};

struct TFontChoice {
  QString Face;
  int Size = 6;
  bool Bold = false;
  bool Italic = false;
};

// "FONT_DIALOG" ("Fonts"): faces (183), sizes (184) " 6" to "24", "&Italic" (193), "&Bold" (194).
class TFontDialog : public THelpDialog {
  Q_OBJECT

 public:
  // `choice.Face` is selected when it is among `faces`, else the first face.
  TFontDialog(QWidget* parent, TUserDialogs& dialogs, const TFontChoice& choice, const QStringList& faces);
  TFontChoice Choice() const;

 private:
  QListWidget* faces_;
  QListWidget* sizes_;
  QCheckBox* italic_;
  QCheckBox* bold_;
};

// The sizes the font dialog offers, in points.
const QList<int>& FontSizes();

// "EDGE_THICKNESS_DIALOG" ("Tree Style", "Edge thickness"): "&Thin" (188, 1 point), "&Medium"
// (189, 2) and "Thic&k" (190, 5).
class TEdgeThicknessDialog : public THelpDialog {
  Q_OBJECT

 public:
  TEdgeThicknessDialog(QWidget* parent, TUserDialogs& dialogs, int thickness);
  int Thickness() const;

 private:
  QRadioButton* choices_[3];
};
