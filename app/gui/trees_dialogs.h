// The option dialogs of the Trees menu that shape the profile and its reports: Order, Show,
// Select, Compare tree with, Consensus and About trees. Each is set up from the profile's state and gives the
// options of its command.
#pragma once

#include <QString>
#include <memory>
#include <optional>

#include "app/commands/consensus_commands.h"
#include "app/commands/distance_commands.h"
#include "app/commands/profile_commands.h"
#include "app/commands/trees_commands.h"
#include "app/gui/help_dialog.h"

class TProfile;
class QButtonGroup;
class QCheckBox;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class TNumberBox;
class TNumberBoxExcept;
class TRangeListBox;

// ORDER_DIALOG: the radio button of the profile's order mode is on; "&LLR" is grayed unless
// `llrAllowed` (fewer than 20 active leaves, every tree fully resolved).
class TOrderDialog : public THelpDialog {
  Q_OBJECT

 public:
  TOrderDialog(QWidget* parent, TUserDialogs& dialogs, int orderMode, bool llrAllowed);
  TOrderOptions Options() const;

 private:
  QButtonGroup* methods_;
};

// SHOW_TREES_DIALOG: "&All " or the trees between the two boxes (1 to `treeCount`, in either
// order); editing a box chooses "&From".
class TShowTreesDialog : public THelpDialog {
  Q_OBJECT

 public:
  TShowTreesDialog(QWidget* parent, TUserDialogs& dialogs, int treeCount);
  // A box left empty or below 1 stands for its initial value.
  TShowOptions Options() const;

 private:
  QRadioButton* all_;
  QRadioButton* from_;
  TNumberBox* first_;
  TNumberBox* last_;
  QCheckBox* compress_;
  QCheckBox* inactive_;
};

// SELECT_TREES_DIALOG: "&All " when every tree is active, else "&Range" with the active trees'
// selection text; the range list must be valid for OK to close the dialog while "&Range" is on.
class TSelectTreesDialog : public THelpDialog {
  Q_OBJECT

 public:
  TSelectTreesDialog(QWidget* parent, TUserDialogs& dialogs, int treeCount, bool allActive,
                     const QString& selection);
  TSelectOptions Options() const;

  void accept() override;

 private:
  QRadioButton* all_;
  QRadioButton* range_;
  TRangeListBox* list_;
};

// COMPARE_TREE_WITH_DIALOG: the other tree (never the current one; 2 is proposed when the current
// tree is 1, else 1) and the measures; NNI and the agreement subtree are grayed unless every tree
// is fully resolved. OK beeps while the other tree is not a tree of the profile.
class TCompareTreeWithDialog : public THelpDialog {
  Q_OBJECT

 public:
  TCompareTreeWithDialog(QWidget* parent, TUserDialogs& dialogs, int treeCount, int currentTree,
                         bool fullyResolved);
  TCompareTreeOptions Options() const;

  void accept() override;

 private:
  TNumberBoxExcept* other_;
  QCheckBox* measures_[5];
};

// CONSENSUS_DIALOG: OK is enabled only while at least one method is checked. "Sa&ve trees" asks
// for the consensus tree file afterwards, which the caller does (SaveTrees).
class TConsensusDialog : public THelpDialog {
  Q_OBJECT

 public:
  TConsensusDialog(QWidget* parent, TUserDialogs& dialogs, const TConsensusOptions& initial = {});
  // The methods chosen; the file name is the caller's.
  TConsensusOptions Options() const;
  bool SaveTrees() const;

 private:
  void UpdateOk();

  QCheckBox* methods_[5];
  QCheckBox* save_;
  QPushButton* ok_;
};

// ADD_COMMENTS_DIALOG: the profile's notes in a box of at most kMaxNotes characters. On OK the
// box's text gets a soft line break (carriage return, carriage return, line feed) where a line
// wraps; the notes become that text. Soft breaks of earlier notes are taken out when they are shown,
// so that they wrap afresh.
class TAddCommentsDialog : public THelpDialog {
  Q_OBJECT

 public:
  TAddCommentsDialog(QWidget* parent, TUserDialogs& dialogs, const QString& notes);
  // Notes: the text once OK was pressed.
  QString Notes() const { return notes_; }
  // The notes to store; none when a profile without notes would get an empty text, so that
  // nothing changes.
  std::optional<TNotesOptions> Options(bool hadNotes) const;

  void accept() override;

 private:
  void KeepToLimit();

  QPlainTextEdit* text_;
  QString notes_;
};

// The text of `box` with a soft line break at the end of each line that the box wrapped.
QString WithSoftLineBreaks(const QPlainTextEdit& box);

// The dialogs as a tree window sets them up from the profile its command acts on.
std::unique_ptr<TOrderDialog> OrderDialog(QWidget* parent, TUserDialogs& dialogs, const TProfile& profile);
std::unique_ptr<TShowTreesDialog> ShowTreesDialog(QWidget* parent, TUserDialogs& dialogs,
                                                  const TProfile& profile);
// When the active trees' selection text is too long to show, the user is told first and the
// dialog proposes "1-.".
std::unique_ptr<TSelectTreesDialog> SelectTreesDialog(QWidget* parent, TUserDialogs& dialogs,
                                                      const TProfile& profile);
std::unique_ptr<TCompareTreeWithDialog> CompareTreeWithDialog(QWidget* parent, TUserDialogs& dialogs,
                                                              const TProfile& profile);
std::unique_ptr<TAddCommentsDialog> AddCommentsDialog(QWidget* parent, TUserDialogs& dialogs,
                                                      const TProfile& profile);
