// The dialogs of the mapping commands: Map options, Map onto all trees and Heuristic search.
#pragma once

#include <memory>

#include "app/commands/mapping_commands.h"
#include "app/commands/search_commands.h"
#include "app/gui/help_dialog.h"

class TTreeFile;
class QButtonGroup;
class QCheckBox;
class QRadioButton;

// MAP_OPTIONS_DIALOG: whether an absent associate is missing information, and whether widespread
// associates are mapped; set up from the document's options.
class TMapOptionsDialog : public THelpDialog {
  Q_OBJECT

 public:
  TMapOptionsDialog(QWidget* parent, TUserDialogs& dialogs, bool absenceIsMissing, bool mapWidespread);
  TMapOptionsChoice Options() const;

 private:
  QRadioButton* missing_;
  QCheckBox* widespread_;
};

// MAP_ONTO_DIALOG, asked only when the document has several DISTRIBUTION blocks: all of them or
// the current one.
class TMapOntoDialog : public THelpDialog {
  Q_OBJECT

 public:
  TMapOntoDialog(QWidget* parent, TUserDialogs& dialogs);
  TMapAllOptions Options() const;

 private:
  QRadioButton* all_;
};

// HEURISTIC_DIALOG: the rearrangements, the criterion, and, grayed unless the document has
// several DISTRIBUTION blocks, which blocks to include.
class THeuristicDialog : public THelpDialog {
  Q_OBJECT

 public:
  THeuristicDialog(QWidget* parent, TUserDialogs& dialogs, bool severalBlocks);
  TSearchOptions Options() const;

 private:
  QButtonGroup* swapping_;
  QButtonGroup* criteria_;
  QRadioButton* all_blocks_;
};

// The dialogs as a tree window sets them up from its document.
std::unique_ptr<TMapOptionsDialog> MapOptionsDialog(QWidget* parent, TUserDialogs& dialogs,
                                                    const TTreeFile& document);
std::unique_ptr<THeuristicDialog> HeuristicDialog(QWidget* parent, TUserDialogs& dialogs,
                                                  const TTreeFile& document);
// Map onto all trees asks which blocks only when there is more than one.
bool AsksWhichBlocks(const TTreeFile& document);
