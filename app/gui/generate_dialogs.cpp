/*
 * Lets the user set how many trees of what kind to generate, and keeps OK in step with the input.
 * Each constructor fills the controls from the initial options, connects the change signals late
 * and then runs the handler once by hand, so that ranges and buttons match the starting state.
 * CanGenerate is the one test behind the OK button, accept and the Enter key. Options reads the
 * controls afresh and checks nothing, so its values have passed the tests only once accept has let
 * the dialog close.
 */
#include "app/gui/generate_dialogs.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPushButton>

#include "app/gui/dialog_controls.h"
#include "app/gui/number_box.h"
#include "app/gui/user_dialogs.h"
#include "core/leaf_set.h"
#include "spin/nudge.h"

namespace {

// Both dialogs draw on these ids: idLabeled and idRooted name controls in each, idLabeled a radio
// button in one and a check box in the other.
constexpr int idLeaves = 300;
constexpr int idLabeled = 301;
constexpr int idRooted = 302;
constexpr int idSpin = 303;
constexpr int idUnlabeled = 307;
constexpr int idDendrogram = 308;
constexpr int idTrees = 309;
constexpr int idSeed = 310;
constexpr int idClock = 311;
constexpr int idUserSeed = 312;

constexpr long kMaxTrees = 10000;
// One below the largest int32_t, so the cast in Options cannot overflow for a seed within this
// limit.
constexpr long kMaxSeed = 2147483646;

// With 3 leaves there is just one fully resolved unrooted tree, while rooted ones already differ
// in their labels; unrooted trees start at 4.
long MinimumLeaves(bool rooted) { return rooted ? 3 : 4; }

bool IsEnter(const QKeyEvent& event) { return event.key() == Qt::Key_Return || event.key() == Qt::Key_Enter; }

}  // namespace

TRandomTreesDialog::TRandomTreesDialog(QWidget* parent, TUserDialogs& dialogs, const TRandomOptions& initial)
    : THelpDialog(parent, dialogs, "RANDOM_TREES_DIALOG", QStringLiteral("Random Trees"), 108) {
  auto* layout = new QVBoxLayout(this);
  auto* top = new QHBoxLayout;
  QRadioButton* labeled = RadioButton(this, QStringLiteral("&Labeled"), idLabeled);
  QRadioButton* unlabeled = RadioButton(this, QStringLiteral("&Unlabeled"), idUnlabeled);
  QRadioButton* dendrogram = RadioButton(this, QStringLiteral("Labeled &dendrogram"), idDendrogram);
  // The group finds its buttons by control id, which RootedChanged and Options rely on.
  models_ = Exclusive(this, {labeled, unlabeled, dendrogram});
  rooted_ = CheckBox(this, QStringLiteral("&Rooted"), idRooted, initial.Rooted);
  top->addWidget(GroupBox(this, QStringLiteral("Model"), {labeled, unlabeled, dendrogram, rooted_}));

  auto* sizes = new QGroupBox(QStringLiteral("Size"), this);
  auto* form = new QFormLayout(sizes);
  trees_ = new TNumberBox(sizes, dialogs, idTrees, 5, 1, kMaxTrees);
  trees_->SetValue(initial.TreeTotal);
  leaves_ = new TNumberBox(sizes, dialogs, idLeaves, 3, MinimumLeaves(initial.Rooted), kMaxLeaves);
  leaves_->SetValue(initial.LeafTotal);
  form->addRow(BuddyLabel(sizes, QStringLiteral("Number of &trees:"), trees_), trees_);
  form->addRow(BuddyLabel(sizes, QStringLiteral("Number of l&eaves:"), leaves_), leaves_);
  top->addWidget(sizes, 1);
  layout->addLayout(top);

  auto* seedGroup = new QGroupBox(QStringLiteral("Random number seed"), this);
  auto* seedLayout = new QHBoxLayout(seedGroup);
  QRadioButton* clock = RadioButton(seedGroup, QStringLiteral("&System clock"), idClock);
  user_seed_ = RadioButton(seedGroup, QStringLiteral("User &value"), idUserSeed);
  Exclusive(this, {clock, user_seed_});
  seed_ = new TNumberBox(seedGroup, dialogs, idSeed, 10, 1, kMaxSeed);
  // Without a seed in the options the box still holds 1, so choosing User value gives a usable
  // number at once.
  seed_->SetValue(initial.Seed.value_or(1));
  seedLayout->addWidget(clock);
  seedLayout->addWidget(user_seed_);
  seedLayout->addWidget(seed_);
  seedLayout->addStretch();
  (initial.Seed ? user_seed_ : clock)->setChecked(true);
  layout->addWidget(seedGroup);

  QDialogButtonBox* buttons = StandardButtons();
  ok_ = buttons->button(QDialogButtonBox::Ok);
  layout->addWidget(buttons);

  switch (initial.Model) {
    case TRandomModel::Labeled:
      labeled->setChecked(true);
      break;
    case TRandomModel::Unlabeled:
      unlabeled->setChecked(true);
      break;
    case TRandomModel::LabeledDendrogram:
      dendrogram->setChecked(true);
      break;
  }
  // Connected only now: the handlers use models_, leaves_ and ok_, which must all exist before a
  // signal can arrive.
  connect(rooted_, &QCheckBox::toggled, this, &TRandomTreesDialog::RootedChanged);
  connect(trees_, &QLineEdit::textChanged, this, &TRandomTreesDialog::UpdateOk);
  connect(leaves_, &QLineEdit::textChanged, this, &TRandomTreesDialog::UpdateOk);
  // Dendrogram together with unrooted in the initial options is settled here: the choice moves to
  // Labeled.
  RootedChanged(rooted_->isChecked());
}

void TRandomTreesDialog::RootedChanged(bool rooted) {
  QAbstractButton* dendrogram = models_->button(idDendrogram);
  // Labeled is checked rather than dendrogram unchecked, since an exclusive group keeps one button
  // checked.
  if (!rooted && dendrogram->isChecked()) models_->button(idLabeled)->setChecked(true);
  dendrogram->setEnabled(rooted);
  leaves_->SetRange(MinimumLeaves(rooted), kMaxLeaves);
  // The lower limit has moved, so OK may change even when the text of the leaves does not.
  UpdateOk();
}

bool TRandomTreesDialog::CanGenerate() const {
  const long trees = trees_->Value();
  const long leaves = leaves_->Value();
  return trees >= 1 && trees <= kMaxTrees && leaves >= MinimumLeaves(rooted_->isChecked()) &&
         leaves <= kMaxLeaves;
}

void TRandomTreesDialog::UpdateOk() { ok_->setEnabled(CanGenerate()); }

void TRandomTreesDialog::accept() {
  if (!CanGenerate()) {
    Dialogs().Beep();
    return;
  }
  // The seed is outside CanGenerate, so OK stays enabled with a bad one; the refusal puts the
  // cursor in the box with its text selected, ready to be retyped. With System clock chosen the
  // number is ignored.
  if (user_seed_->isChecked() && seed_->Value() <= 0) {
    seed_->setFocus();
    seed_->selectAll();
    return;
  }
  QDialog::accept();
}

void TRandomTreesDialog::keyPressEvent(QKeyEvent* event) {
  // Qt does nothing on Enter when the default button is disabled, so the beep has to come from
  // here.
  if (IsEnter(*event) && !CanGenerate()) {
    Dialogs().Beep();
    return;
  }
  THelpDialog::keyPressEvent(event);
}

TRandomOptions TRandomTreesDialog::Options() const {
  TRandomOptions options;
  switch (models_->checkedId()) {
    case idUnlabeled:
      options.Model = TRandomModel::Unlabeled;
      break;
    case idDendrogram:
      options.Model = TRandomModel::LabeledDendrogram;
      break;
    default:
      options.Model = TRandomModel::Labeled;
      break;
  }
  options.Rooted = rooted_->isChecked();
  options.TreeTotal = static_cast<int>(trees_->Value());
  options.LeafTotal = static_cast<int>(leaves_->Value());
  // Seed stays unset for System clock; that absence is what tells the two choices apart.
  if (user_seed_->isChecked()) options.Seed = static_cast<int32_t>(seed_->Value());
  return options;
}

TAllTreesDialog::TAllTreesDialog(QWidget* parent, TUserDialogs& dialogs, const TAllOptions& initial)
    : THelpDialog(parent, dialogs, "ALLTREES_DIALOG", QStringLiteral("Generate All Trees"), 107) {
  auto* layout = new QVBoxLayout(this);
  labeled_ = CheckBox(this, QStringLiteral("&Labeled"), idLabeled, initial.Model == TAllModel::Labeled);
  rooted_ = CheckBox(this, QStringLiteral("&Rooted"), idRooted, initial.Rooted);
  auto* top = new QHBoxLayout;
  top->addWidget(GroupBox(this, QStringLiteral("Trees"), {labeled_, rooted_}));

  auto* sizes = new QGroupBox(QStringLiteral("Size"), this);
  auto* row = new QHBoxLayout(sizes);
  auto* spin = WithId(new Nudge(sizes), idSpin);
  // This starting range is replaced by UpdateRange below, which goes by the check boxes.
  leaves_ = new TSpinNumberBox(sizes, dialogs, idLeaves, 3, 3, 7, spin);
  leaves_->SetValue(initial.LeafTotal);
  row->addWidget(BuddyLabel(sizes, QStringLiteral("Number of l&eaves:"), leaves_));
  auto* box = new QHBoxLayout;
  box->setSpacing(0);
  box->addWidget(leaves_);
  box->addWidget(spin);
  row->addLayout(box);
  row->addStretch();
  top->addWidget(sizes, 1);
  layout->addLayout(top);

  QDialogButtonBox* buttons = StandardButtons();
  ok_ = buttons->button(QDialogButtonBox::Ok);
  layout->addWidget(buttons);

  connect(labeled_, &QCheckBox::toggled, this, &TAllTreesDialog::UpdateRange);
  connect(rooted_, &QCheckBox::toggled, this, &TAllTreesDialog::UpdateRange);
  connect(leaves_, &QLineEdit::textChanged, this, &TAllTreesDialog::UpdateOk);
  UpdateRange();
  leaves_->Initialise();
}

void TAllTreesDialog::UpdateRange() {
  // The largest numbers of leaves whose every tree the profile can hold.
  const bool rooted = rooted_->isChecked();
  // A root counts like one more leaf, so the labeled limits differ by one: 7 rooted and 8 unrooted
  // leaves both have 1*3*5*7*9*11 = 10395 fully resolved trees.
  const long maximum = labeled_->isChecked() ? (rooted ? 7 : 8) : (rooted ? 15 : 19);
  leaves_->SetRange(MinimumLeaves(rooted), maximum);
  UpdateOk();
}

bool TAllTreesDialog::CanGenerate() const {
  const long leaves = leaves_->Value();
  return leaves >= MinimumLeaves(rooted_->isChecked()) && leaves <= kMaxLeaves;
}

void TAllTreesDialog::UpdateOk() { ok_->setEnabled(CanGenerate()); }

void TAllTreesDialog::accept() {
  if (!CanGenerate()) {
    Dialogs().Beep();
    return;
  }
  QDialog::accept();
}

void TAllTreesDialog::keyPressEvent(QKeyEvent* event) {
  if (IsEnter(*event) && !CanGenerate()) {
    Dialogs().Beep();
    return;
  }
  THelpDialog::keyPressEvent(event);
}

TAllOptions TAllTreesDialog::Options() const {
  TAllOptions options;
  options.Model = labeled_->isChecked() ? TAllModel::Labeled : TAllModel::Unlabeled;
  options.Rooted = rooted_->isChecked();
  options.LeafTotal = static_cast<int>(leaves_->Value());
  return options;
}
