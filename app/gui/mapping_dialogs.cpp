/*
 * Builds the option dialogs of the mapping commands and turns the state of their controls into
 * option values. Each constructor lays out its controls and sets starting choices, and Options()
 * reads the live widgets, so it must be called while the dialog still exists. Nothing here writes
 * to the document: two factory functions at the end read its settings to prepare a dialog, and
 * applying the answer is left to the caller.
 */
#include "app/gui/mapping_dialogs.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>

#include "app/gui/dialog_controls.h"
#include "files/tree_file.h"

namespace {

constexpr int idAllBlocks = 327;
constexpr int idCurrentBlock = 328;

// The two block buttons, "All &blocks" on.
QGroupBox* BlockButtons(QWidget* parent, QRadioButton*& all) {
  // Only this button is handed back, through the reference, because the pair is read as one flag:
  // `all` unchecked means the current block.
  all = RadioButton(parent, QStringLiteral("All &blocks"), idAllBlocks);
  QRadioButton* current = RadioButton(parent, QStringLiteral("&Current block only"), idCurrentBlock);
  all->setChecked(true);
  return GroupBox(parent, QStringLiteral("Include"), {all, current});
}

}  // namespace

TMapOptionsDialog::TMapOptionsDialog(QWidget* parent, TUserDialogs& dialogs, bool absenceIsMissing,
                                     bool mapWidespread)
    : THelpDialog(parent, dialogs, "MAP_OPTIONS_DIALOG", QStringLiteral("Map Trees Options"), 319) {
  auto* layout = new QVBoxLayout(this);
  missing_ = RadioButton(this, QStringLiteral("&Missing information"), 322);
  QRadioButton* absent = RadioButton(this, QStringLiteral("&Absent associate"), 323);
  (absenceIsMissing ? missing_ : absent)->setChecked(true);
  layout->addWidget(GroupBox(this, QStringLiteral("An associate absent from a host is"), {missing_, absent}));
  widespread_ = CheckBox(this, QStringLiteral("Map &widespread associates"), 330, mapWidespread);
  layout->addWidget(widespread_);
  layout->addWidget(StandardButtons());
}

TMapOptionsChoice TMapOptionsDialog::Options() const {
  // Filled by position: the missing-information answer must stay first, as swapping two flags
  // would still compile.
  return {missing_->isChecked(), widespread_->isChecked()};
}

TMapOntoDialog::TMapOntoDialog(QWidget* parent, TUserDialogs& dialogs)
    : THelpDialog(parent, dialogs, "MAP_ONTO_DIALOG", QStringLiteral("Map Onto All Trees"), 0) {
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(BlockButtons(this, all_));
  layout->addWidget(StandardButtons(false));
}

TMapAllOptions TMapOntoDialog::Options() const { return {all_->isChecked()}; }

THeuristicDialog::THeuristicDialog(QWidget* parent, TUserDialogs& dialogs, bool severalBlocks)
    : THelpDialog(parent, dialogs, "HEURISTIC_DIALOG", QStringLiteral("Heuristic Search Options "), 318) {
  auto* layout = new QVBoxLayout(this);
  auto* row = new QHBoxLayout;
  // The numbers are the ids that Options() gets back from checkedId(), so a change here must be
  // repeated in its switch.
  row->addWidget(RadioGroupBox(
      this, QStringLiteral("Rearrangements"),
      {{138, "&Nearest-neighbor interchanges"}, {139, "&Subtree pruning-regrafting "}, {140, "N&o swapping"}},
      swapping_));
  row->addWidget(RadioGroupBox(this, QStringLiteral("Minimise"),
                               {{325, "Leaves &added"}, {326, "&Losses"}, {324, "&Duplications"}},
                               criteria_));
  layout->addLayout(row);
  QGroupBox* blocks = BlockButtons(this, all_blocks_);
  // Graying the box also disables the buttons in it but leaves "All blocks" checked, which is why
  // Options() tests both states.
  blocks->setEnabled(severalBlocks);
  layout->addWidget(blocks);
  layout->addWidget(StandardButtons());
}

TSearchOptions THeuristicDialog::Options() const {
  TSearchOptions options;
  // Nearest-neighbor interchanges (138) take the default branch, as does checkedId()'s -1 when no
  // button is checked.
  switch (swapping_->checkedId()) {
    case 139:
      options.Swapping = TSwapping::Spr;
      break;
    case 140:
      options.Swapping = TSwapping::None;
      break;
    default:
      options.Swapping = TSwapping::Nni;
      break;
  }
  // Works the same way: 325 or no selection gives LeavesAdded.
  switch (criteria_->checkedId()) {
    case 326:
      options.Criterion = TSearchCriterion::Losses;
      break;
    case 324:
      options.Criterion = TSearchCriterion::Duplications;
      break;
    default:
      options.Criterion = TSearchCriterion::LeavesAdded;
      break;
  }
  // With a single block the button is checked but disabled, so the result is false; with several
  // blocks and the choice untouched it is true.
  options.AllBlocks = all_blocks_->isEnabled() && all_blocks_->isChecked();
  return options;
}

// A LastProfile of 1 gives false, 2 gives true. HeuristicDialog uses the same test to gray its
// block choice.
bool AsksWhichBlocks(const TTreeFile& document) { return document.LastProfile > 1; }

std::unique_ptr<TMapOptionsDialog> MapOptionsDialog(QWidget* parent, TUserDialogs& dialogs,
                                                    const TTreeFile& document) {
  return std::make_unique<TMapOptionsDialog>(parent, dialogs, document.AbsenceIsMissing,
                                             document.MapWidespread);
}

std::unique_ptr<THeuristicDialog> HeuristicDialog(QWidget* parent, TUserDialogs& dialogs,
                                                  const TTreeFile& document) {
  return std::make_unique<THeuristicDialog>(parent, dialogs, AsksWhichBlocks(document));
}
