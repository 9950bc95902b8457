// The option dialogs of the Trees menu that shape the profile and its reports: Order, Consensus
// and About trees. Each is set up from the profile's state and gives the options of its command.
#pragma once

#include <QString>
#include <optional>

#include "app/commands/consensus_commands.h"
#include "app/commands/profile_commands.h"
#include "app/gui/help_dialog.h"

class QButtonGroup;
class QCheckBox;
class QPlainTextEdit;
class QPushButton;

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
