// The dialogs of the tree-to-tree distances: the NNI variant, the triplet or quartet value, and
// for Compare with the choice of the other window and of the measure between the two profiles.
#pragma once

#include <QString>
#include <memory>
#include <vector>

#include "app/commands/compare_with_commands.h"
#include "app/commands/distance_commands.h"
#include "app/gui/expanding_dialog.h"
#include "app/gui/help_dialog.h"

class QButtonGroup;
class QCheckBox;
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

// PROFILE_TREE_TO_TREE_DIALOG: the measure between the active profile and document `document`'s;
// "&Options >>" shows its triplet or quartet value and NNI variant, all against all or pairs,
// and the histogram, which otherwise keep their initial values. `grayed` holds distance-flag bits:
// 4 grays "&Quartets", any of 0x7000 "&NNI", 0x8000 "Agreement &subtree". The value group's "All"
// is grayed: a comparison is made on one value.
class TProfileTreeToTreeDialog : public TExpandingDialog {
  Q_OBJECT

 public:
  TProfileTreeToTreeDialog(QWidget* parent, TUserDialogs& dialogs, int document, uint16_t grayed);
  TCompareWithOptions Options() const;

 private:
  int document_;
  QButtonGroup* measures_;
  QButtonGroup* values_;
  QButtonGroup* variants_;
  QButtonGroup* modes_;
  QCheckBox* histogram_;
};

// The measure dialog for comparing the session's active document with document `document`, its
// measures grayed as CompareWithGrayedMeasures says.
std::unique_ptr<TProfileTreeToTreeDialog> ProfileTreeToTreeDialog(QWidget* parent, TUserDialogs& dialogs,
                                                                  const TSession& session, int document);
