// The dialogs of the tree-to-tree distances: the NNI variant, the triplet or quartet value, and
// the choice of the other window for Compare with.
#pragma once

#include <QString>
#include <vector>

#include "app/commands/distance_commands.h"
#include "app/gui/help_dialog.h"

class QButtonGroup;
class QListWidget;
class QPushButton;

// NNI_DIALOG: "dr&a", "dr&s" or "d&us".
class TNniDialog : public THelpDialog {
  Q_OBJECT

 public:
  TNniDialog(QWidget* parent, TUserDialogs& dialogs);
  TDistancesOptions Options() const;

 private:
  QButtonGroup* variants_;
};

// TRIPLETS_DIALOG or QUARTETS_DIALOG (by `measure`): the value the table shows.
class TSubsetDialog : public THelpDialog {
  Q_OBJECT

 public:
  // `measure`: TDistanceMeasure::Triplets or Quartets.
  TSubsetDialog(QWidget* parent, TUserDialogs& dialogs, TDistanceMeasure measure);
  TDistancesOptions Options() const;

 private:
  TDistanceMeasure measure_;
  QButtonGroup* values_;
};

// A tree window that can be compared with the active one.
struct TCompatibleWindow {
  int Document;  // the session's number of its document
  QString Title;
};

// PROFILE_DIALOG: list 130 holds the titles of the compatible windows, the first one selected; OK
// (or a double click) chooses the selected one.
class TProfileDialog : public THelpDialog {
  Q_OBJECT

 public:
  TProfileDialog(QWidget* parent, TUserDialogs& dialogs, std::vector<TCompatibleWindow> windows);
  // The chosen window's document; 0 when the list is empty.
  int Document() const;

 private:
  std::vector<TCompatibleWindow> windows_;
  QListWidget* list_;
  QPushButton* ok_;
};
