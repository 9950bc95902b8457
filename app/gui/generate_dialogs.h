// The Generate menu's dialogs: Random trees and All trees. Each is set up from the options it
// starts with and gives the options of its command; OK is shown disabled, and only beeps, while
// the numbers cannot make trees.
#pragma once

#include "app/commands/file_commands.h"
#include "app/gui/help_dialog.h"

class QButtonGroup;
class QCheckBox;
class QPushButton;
class QRadioButton;
class TNumberBox;
class TSpinNumberBox;

// RANDOM_TREES_DIALOG: "&Rooted" enables "Labeled &dendrogram" and lets the leaves go down to 3;
// unrooted trees have at least 4 leaves and are not dendrograms. A user's seed must be above 0.
class TRandomTreesDialog : public THelpDialog {
  Q_OBJECT

 public:
  TRandomTreesDialog(QWidget* parent, TUserDialogs& dialogs, const TRandomOptions& initial = {});
  TRandomOptions Options() const;
  // The numbers of trees and leaves can make trees (OK is enabled).
  bool CanGenerate() const;

  void accept() override;

 protected:
  // Enter while OK is disabled beeps, as pressing OK does.
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void RootedChanged(bool rooted);
  void UpdateOk();

  QButtonGroup* models_;
  QCheckBox* rooted_;
  TNumberBox* trees_;
  TNumberBox* leaves_;
  QRadioButton* user_seed_;
  TNumberBox* seed_;
  QPushButton* ok_;
};

// ALLTREES_DIALOG: the range of the leaves follows the two check boxes (rooted labeled 3 to 7,
// rooted unlabeled 3 to 15, unrooted labeled 4 to 8, unrooted unlabeled 4 to 19), clamping the
// number shown.
class TAllTreesDialog : public THelpDialog {
  Q_OBJECT

 public:
  TAllTreesDialog(QWidget* parent, TUserDialogs& dialogs, const TAllOptions& initial = {});
  TAllOptions Options() const;
  bool CanGenerate() const;

  void accept() override;

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void UpdateRange();
  void UpdateOk();

  QCheckBox* labeled_;
  QCheckBox* rooted_;
  TSpinNumberBox* leaves_;
  QPushButton* ok_;
};
