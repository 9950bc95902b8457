/*
 * Builds the dialogs that choose a tree-to-tree distance and turns their checked buttons into
 * options for the commands. Constant tables pair a control id with the enum value it stands for; a
 * constructor passes such a table to RadioGroupBox, which makes the buttons and checks the first.
 * Options() later looks up the checked id in the same table. The dialog for two profiles words its
 * buttons differently but keeps the ids, so its value and variant go through those tables as well.
 */
#include "app/gui/distance_dialogs.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>

#include "app/gui/dialog_controls.h"

namespace {

struct TNniButton {
  TNniVariant Variant;
  int Id;
  const char* Text;
};
// Row order is button order, and RadioGroupBox checks the first row, so dra is the initial
// variant.
constexpr TNniButton kNniButtons[] = {
    {TNniVariant::Dra, 158, "dr&a"}, {TNniVariant::Drs, 159, "dr&s"}, {TNniVariant::Dus, 315, "d&us"}};

struct TValueButton {
  TSubsetValue Value;
  int Id;
  const char* Text;
};
constexpr TValueButton kValueButtons[] = {
    {TSubsetValue::ResolvedDifferent, 109, "&d     (resolved and different)"},
    {TSubsetValue::ResolvedSame, 110, "&s     (resolved and same)"},
    {TSubsetValue::SymmetricDifference, 112, "SD  (S&ymmetric Difference)"},
    {TSubsetValue::StrictJointAssertions, 111, "S&JA (Strict Joint Assertions)"},
    {TSubsetValue::All, 113, "&All "}};

}  // namespace

TNniDialog::TNniDialog(QWidget* parent, TUserDialogs& dialogs)
    : THelpDialog(parent, dialogs, "NNI_DIALOG", QStringLiteral("Nearest Neighbor Interchange"), 258) {
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(RadioGroupBox(this, QStringLiteral("Approximation"), kNniButtons, variants_));
  layout->addWidget(StandardButtons());
}

TDistancesOptions TNniDialog::Options() const {
  TDistancesOptions options;
  options.Choice.Measure = TDistanceMeasure::Nni;
  for (const TNniButton& button : kNniButtons)
    if (variants_->checkedId() == button.Id) options.Choice.Variant = button.Variant;
  return options;
}

// Any measure but Quartets gets the Triplets name, title and help page 260, while measure_ goes
// into Options() as passed; hence the caller must pass one of those two.
TSubsetDialog::TSubsetDialog(QWidget* parent, TUserDialogs& dialogs, TDistanceMeasure measure)
    : THelpDialog(
          parent, dialogs, measure == TDistanceMeasure::Quartets ? "QUARTETS_DIALOG" : "TRIPLETS_DIALOG",
          measure == TDistanceMeasure::Quartets ? QStringLiteral("QUARTETS") : QStringLiteral("Triplets"),
          measure == TDistanceMeasure::Quartets ? 259 : 260),
      measure_(measure) {
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(RadioGroupBox(this, QStringLiteral("Value"), kValueButtons, values_));
  layout->addWidget(StandardButtons());
}

TDistancesOptions TSubsetDialog::Options() const {
  TDistancesOptions options;
  options.Choice.Measure = measure_;
  for (const TValueButton& button : kValueButtons)
    if (values_->checkedId() == button.Id) options.Choice.Value = button.Value;
  return options;
}

TProfileDialog::TProfileDialog(QWidget* parent, TUserDialogs& dialogs, std::vector<TCompatibleWindow> windows)
    : THelpDialog(parent, dialogs, "PROFILE_DIALOG", QStringLiteral("Trees Compare With"), 0),
      windows_(std::move(windows)) {
  auto* layout = new QVBoxLayout(this);
  list_ = WithId(new QListWidget(this), 130);
  auto* label = new QLabel(QStringLiteral("Compare the current trees &with the trees of:"), this);
  label->setBuddy(list_);
  // Row n of the list is windows_[n]. Document() relies on this, so the list must not be sorted on
  // its own.
  for (const TCompatibleWindow& window : windows_) list_->addItem(window.Title);
  if (!windows_.empty()) list_->setCurrentRow(0);
  list_->setMinimumWidth(320);
  layout->addWidget(label);
  layout->addWidget(list_);
  QDialogButtonBox* buttons = StandardButtons(false);
  ok_ = buttons->button(QDialogButtonBox::Ok);
  ok_->setEnabled(!windows_.empty());
  // Connected after ok_ is set, because the slot uses it. Row 0 was selected before this
  // connection, so the button's first state is set by hand above.
  connect(list_, &QListWidget::currentRowChanged, this, [this](int row) { ok_->setEnabled(row >= 0); });
  connect(list_, &QListWidget::itemDoubleClicked, this, &QDialog::accept);
  layout->addWidget(buttons);
}

int TProfileDialog::Document() const {
  const int row = list_->currentRow();
  // currentRow() is -1 when no row is current, as in an empty list; the test keeps that from
  // becoming a huge index in the cast below.
  if (row < 0 || row >= static_cast<int>(windows_.size())) return 0;
  return windows_[static_cast<std::size_t>(row)].Document;
}

namespace {

constexpr int idPartitions = 161;
constexpr int idTriplets = 162;
constexpr int idQuartets = 163;
constexpr int idNni = 160;
constexpr int idAgreement = 174;
constexpr int idPairs = 180;

}  // namespace

TProfileTreeToTreeDialog::TProfileTreeToTreeDialog(QWidget* parent, TUserDialogs& dialogs, int document,
                                                   uint16_t grayed)
    : TExpandingDialog(parent, dialogs, "PROFILE_TREE_TO_TREE_DIALOG",
                       QStringLiteral("Between Profile Tree-to-tree Distances"), 0),
      document_(document) {
  auto* main = new QVBoxLayout(MainPart());
  main->setContentsMargins(0, 0, 0, 0);
  main->addWidget(RadioGroupBox(MainPart(), QStringLiteral("Measure"),
                                {{idPartitions, "&Partitions"},
                                 {idTriplets, "Trip&lets"},
                                 {idQuartets, "&Quartets"},
                                 {idNni, "&NNI"},
                                 {idAgreement, "Agreement &subtree"}},
                                measures_));
  // Bits in `grayed` disable a button: 0x2004 turns off Quartets and NNI and leaves Agreement
  // usable. Partitions, the one checked at the start, is not disabled here, so the initial choice
  // stays valid.
  measures_->button(idQuartets)->setEnabled((grayed & 4) == 0);
  measures_->button(idNni)->setEnabled((grayed & 0x7000) == 0);
  measures_->button(idAgreement)->setEnabled((grayed & 0x8000) == 0);

  QWidget* extension = Extension();
  auto* grid = new QGridLayout(extension);
  grid->setContentsMargins(0, 0, 0, 0);
  // The ids must be those of kValueButtons, since Options() searches that table for the checked
  // one. The box spans two rows, with NNI and Compare stacked to its right.
  grid->addWidget(RadioGroupBox(extension, QStringLiteral("Triplets, quartets"),
                                {{109, "d"}, {110, "s"}, {112, "SD"}, {111, "SJA"}, {113, "All"}}, values_),
                  0, 0, 2, 1);
  values_->button(113)->setEnabled(false);
  grid->addWidget(
      RadioGroupBox(extension, QStringLiteral("NNI"), {{158, "dra"}, {159, "drs"}, {315, "dus"}}, variants_),
      0, 1);
  grid->addWidget(
      RadioGroupBox(extension, QStringLiteral("Compare"), {{179, "&All"}, {idPairs, "Pai&rs"}}, modes_), 1,
      1);
  histogram_ = CheckBox(extension, QStringLiteral("Histo&gram"), 178, true);
  grid->addWidget(histogram_, 2, 0, 1, 2);
}

TCompareWithOptions TProfileTreeToTreeDialog::Options() const {
  TCompareWithOptions options;
  options.Document = document_;
  switch (measures_->checkedId()) {
    case idTriplets:
      options.Choice.Measure = TDistanceMeasure::Triplets;
      break;
    case idQuartets:
      options.Choice.Measure = TDistanceMeasure::Quartets;
      break;
    case idNni:
      options.Choice.Measure = TDistanceMeasure::Nni;
      break;
    case idAgreement:
      options.Choice.Measure = TDistanceMeasure::Agreement;
      break;
    // Partitions has no case of its own: id 161 arrives here, as would -1, which checkedId()
    // returns when no button is on.
    default:
      options.Choice.Measure = TDistanceMeasure::Partition;
      break;
  }
  // Value and Variant are filled in whatever the measure is. The extension's buttons exist from
  // construction, so a user who never opens it gets the starting values, ResolvedDifferent and
  // Dra.
  for (const TValueButton& button : kValueButtons)
    if (values_->checkedId() == button.Id) options.Choice.Value = button.Value;
  for (const TNniButton& button : kNniButtons)
    if (variants_->checkedId() == button.Id) options.Choice.Variant = button.Variant;
  options.Pairs = modes_->checkedId() == idPairs;
  options.Histogram = histogram_->isChecked();
  return options;
}

std::unique_ptr<TProfileTreeToTreeDialog> ProfileTreeToTreeDialog(QWidget* parent, TUserDialogs& dialogs,
                                                                  const TSession& session, int document) {
  // The grayed bits are computed once, before the dialog exists; it does not follow later changes
  // in the session.
  return std::make_unique<TProfileTreeToTreeDialog>(parent, dialogs, document,
                                                    CompareWithGrayedMeasures(session, document));
}
