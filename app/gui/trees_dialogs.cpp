/*
 * Turns a profile's state into the controls of the Trees menu's option dialogs, and the controls
 * back into the option structs the commands take. The factory functions at the end read plain
 * values from the profile and pass them to the constructors, so the dialogs keep no profile and
 * change none. Options() reads the controls afterwards; for the notes it reads a copy that
 * accept() makes, so there OK has to come first. Where input can be unusable, accept() returns
 * without calling the base class and the dialog stays open. The id and caption tables share their
 * index with the check box arrays, so their order matters.
 */
#include "app/gui/trees_dialogs.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextBlock>
#include <QTextLayout>
#include <QTextOption>
#include <algorithm>
#include <utility>

#include "app/gui/dialog_controls.h"
#include "app/gui/number_box.h"
#include "app/gui/user_dialogs.h"
#include "profile/profile.h"
#include "profile/selection.h"

namespace {

// Named because the constructor looks this button up again to gray it.
constexpr int idLlr = 313;

// Ties a choice to its button, so that setting up the dialog and reading it back walk the same
// rows.
struct TOrderButton {
  TOrderChoice Choice;
  int Id;
  const char* Text;
};
// Read in both directions: from order mode to button id, and from checked id to choice. The ids
// must differ, since Options takes the first row that matches. The mnemonics differ too: "l&eft"
// uses E because L belongs to "&LLR".
constexpr TOrderButton kOrderButtons[] = {{TOrderChoice::Input, 102, "&Input"},
                                          {TOrderChoice::LadderizeLeft, 103, "Ladderize l&eft"},
                                          {TOrderChoice::LadderizeRight, 104, "Ladderize &right"},
                                          {TOrderChoice::LeftLightRooted, idLlr, "&LLR"}};

// The index is the method: the constructor's initial states and the numbered reads in Options
// follow this order. The last id breaks the run, so an id can't be computed from its index.
constexpr int kConsensusIds[5] = {101, 102, 103, 104, 122};
constexpr const char* kConsensusTexts[5] = {"&Strict", "&Majority rule", "S&emi strict", "&Nelson", "&Adams"};

}  // namespace

// A mode that matches no row leaves every button off, and Options then falls back to the default
// order.
TOrderDialog::TOrderDialog(QWidget* parent, TUserDialogs& dialogs, int orderMode, bool llrAllowed)
    : THelpDialog(parent, dialogs, "ORDER_DIALOG", QStringLiteral("Trees Order"), 100) {
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(RadioGroupBox(this, QStringLiteral("Order of children"), kOrderButtons, methods_));
  for (const TOrderButton& button : kOrderButtons) {
    if (OrderMode(button.Choice) == orderMode) methods_->button(button.Id)->setChecked(true);
  }
  // Graying does not clear the button: a profile already in this mode keeps it checked, and
  // Options still returns it.
  methods_->button(idLlr)->setEnabled(llrAllowed);
  layout->addWidget(StandardButtons());
}

// With no button checked the group reports -1, which is no row's id, so the default options are
// returned.
TOrderOptions TOrderDialog::Options() const {
  for (const TOrderButton& button : kOrderButtons)
    if (methods_->checkedId() == button.Id) return {button.Choice};
  return {};
}

namespace {

// Shared by the Show and Select dialogs; in Select the first id belongs to the range list instead
// of a number box.
constexpr int idBoxFrom = 167;
constexpr int idBoxTo = 168;
constexpr int idAllTrees = 169;
constexpr int idSomeTrees = 170;

}  // namespace

TShowTreesDialog::TShowTreesDialog(QWidget* parent, TUserDialogs& dialogs, int treeCount)
    : THelpDialog(parent, dialogs, "SHOW_TREES_DIALOG", QStringLiteral("Trees Show"), 102) {
  auto* layout = new QVBoxLayout(this);
  auto* group = new QGroupBox(QStringLiteral("Trees"), this);
  auto* grid = new QGridLayout(group);
  all_ = RadioButton(group, QStringLiteral("&All "), idAllTrees);
  from_ = RadioButton(group, QStringLiteral("&From"), idSomeTrees);
  Exclusive(this, {all_, from_});
  first_ = new TNumberBox(group, dialogs, idBoxFrom, 7, 1, treeCount);
  first_->SetValue(1);
  last_ = new TNumberBox(group, dialogs, idBoxTo, 7, 1, treeCount);
  last_->SetValue(treeCount);
  grid->addWidget(all_, 0, 0);
  grid->addWidget(from_, 1, 0);
  grid->addWidget(first_, 1, 1);
  grid->addWidget(BuddyLabel(group, QStringLiteral("&to"), last_), 1, 2);
  grid->addWidget(last_, 1, 3);
  grid->setColumnStretch(4, 1);
  all_->setChecked(true);
  for (TNumberBox* box : {first_, last_}) {
    // textEdited comes only from the user's typing, unlike textChanged, so a value set by code
    // leaves the radio buttons alone.
    connect(box, &QLineEdit::textEdited, this, [this] { from_->setChecked(true); });
  }
  layout->addWidget(group);
  compress_ = CheckBox(this, QStringLiteral("&Vertically compress"), 171);
  inactive_ = CheckBox(this, QStringLiteral("&Include inactive trees"), 173);
  layout->addWidget(compress_);
  layout->addWidget(inactive_);
  layout->addWidget(StandardButtons());
}

// While All is on, From and To keep their defaults whatever the boxes hold; the two check boxes
// count either way.
TShowOptions TShowTreesDialog::Options() const {
  TShowOptions options;
  options.Compress = compress_->isChecked();
  options.IncludeInactive = inactive_->isChecked();
  if (all_->isChecked()) return options;
  // A value below 1 counts as not given. With 12 trees, 0 and 5 become 1 to 5, and 9 and 0 become
  // 9 to 12.
  auto given = [](const TNumberBox& box) -> std::optional<int> {
    const long value = box.Value();
    if (value < 1) return std::nullopt;
    return static_cast<int>(value);
  };
  options.From = given(*first_).value_or(1);
  options.To = given(*last_).value_or(static_cast<int>(last_->Maximum()));
  // Done after the defaults are filled in, so both ends are known: 9 and 4 become 4 to 9.
  if (*options.From > *options.To) std::swap(options.From, options.To);
  return options;
}

// The range text is filled in even when All is checked, so a switch to Range starts from the trees
// active now.
TSelectTreesDialog::TSelectTreesDialog(QWidget* parent, TUserDialogs& dialogs, int treeCount, bool allActive,
                                       const QString& selection)
    : THelpDialog(parent, dialogs, "SELECT_TREES_DIALOG", QStringLiteral("Trees Select"), 101) {
  auto* layout = new QVBoxLayout(this);
  auto* group = new QGroupBox(QStringLiteral("Active trees"), this);
  auto* grid = new QGridLayout(group);
  all_ = RadioButton(group, QStringLiteral("&All "), idAllTrees);
  range_ = RadioButton(group, QStringLiteral("&Range"), idSomeTrees);
  Exclusive(this, {all_, range_});
  list_ = new TRangeListBox(group, dialogs, idBoxFrom, 255, 1, treeCount);
  // A longer selection text is shown whole: cut, it would name other trees.
  list_->setMaxLength(std::max(255, static_cast<int>(selection.size())));
  // Must follow setMaxLength, because a line edit cuts text that is longer than its maximum.
  list_->setText(selection);
  // Room for 28 digits is only the minimum width; longer text scrolls.
  list_->setMinimumWidth(list_->fontMetrics().horizontalAdvance(QString(28, u'0')));
  grid->addWidget(all_, 0, 0);
  grid->addWidget(range_, 1, 0);
  grid->addWidget(list_, 1, 1);
  (allActive ? all_ : range_)->setChecked(true);
  connect(list_, &QLineEdit::textEdited, this, [this] { range_->setChecked(true); });
  layout->addWidget(group);
  layout->addWidget(StandardButtons());
}

// The list is checked only while Range is on. Under All its text is ignored here and left out by
// Options, so a half-typed range does not hold the dialog open.
void TSelectTreesDialog::accept() {
  if (range_->isChecked() && !list_->Check()) return;
  QDialog::accept();
}

// The range goes on as typed, in UTF-8; it is not parsed into tree numbers here.
TSelectOptions TSelectTreesDialog::Options() const {
  if (all_->isChecked()) return {true, {}};
  return {false, list_->text().toStdString()};
}

namespace {

// The constructor and Options address these by fixed index: 3 and 4 are the measures that need
// fully resolved trees. Reordering the tables means changing those indexes as well.
constexpr int kCompareIds[5] = {161, 162, 163, 160, 174};
constexpr const char* kCompareTexts[5] = {"&Partitions", "&Triplets", "&Quartets", "&NNI",
                                          "&Greatest agreement subtree"};

}  // namespace

TCompareTreeWithDialog::TCompareTreeWithDialog(QWidget* parent, TUserDialogs& dialogs, int treeCount,
                                               int currentTree, bool fullyResolved)
    : THelpDialog(parent, dialogs, "COMPARE_TREE_WITH_DIALOG", QStringLiteral("Trees Compare Tree With"),
                  106) {
  auto* layout = new QVBoxLayout(this);
  auto* form = new QFormLayout;
  form->setFieldGrowthPolicy(QFormLayout::FieldsStayAtSizeHint);
  other_ = new TNumberBoxExcept(this, dialogs, 175, 7, 1, treeCount, currentTree);
  // The proposal must avoid the excluded current tree: for current tree 1 it is 2, for current
  // tree 5 it is 1.
  other_->SetValue(currentTree == 1 ? 2 : 1);
  form->addRow(BuddyLabel(this, QStringLiteral("&Compare with tree"), other_), other_);
  layout->addLayout(form);
  auto* group = new QGroupBox(QStringLiteral("Measures"), this);
  auto* groupLayout = new QVBoxLayout(group);
  for (int i = 0; i < 5; ++i) {
    // Only the first measure, Partitions, starts checked.
    measures_[i] = CheckBox(group, QString::fromLatin1(kCompareTexts[i]), kCompareIds[i], i == 0);
    groupLayout->addWidget(measures_[i]);
  }
  measures_[3]->setEnabled(fullyResolved);
  measures_[4]->setEnabled(fullyResolved);
  layout->addWidget(group);
  layout->addWidget(StandardButtons());
}

// With 12 trees and tree 5 current, 0, 13 and 5 are refused while 4 passes. After a refusal the
// number is selected, so the next digit typed replaces it.
void TCompareTreeWithDialog::accept() {
  const long other = other_->Value();
  if (other < other_->Minimum() || other > other_->Maximum() || other == other_->Excluded()) {
    Dialogs().Beep();
    other_->setFocus();
    other_->selectAll();
    return;
  }
  QDialog::accept();
}

// Meant to be read after OK: accept has then limited the number to the box's range, so the cast to
// int loses nothing.
TCompareTreeOptions TCompareTreeWithDialog::Options() const {
  TCompareTreeOptions options;
  options.With = static_cast<int>(other_->Value());
  options.Partitions = measures_[0]->isChecked();
  options.Triplets = measures_[1]->isChecked();
  options.Quartets = measures_[2]->isChecked();
  // A grayed measure counts as off whatever its check mark says, so the command is not asked for
  // it on trees that are not fully resolved.
  options.Nni = measures_[3]->isEnabled() && measures_[3]->isChecked();
  options.Agreement = measures_[4]->isEnabled() && measures_[4]->isChecked();
  return options;
}

TConsensusDialog::TConsensusDialog(QWidget* parent, TUserDialogs& dialogs, const TConsensusOptions& initial)
    : THelpDialog(parent, dialogs, "CONSENSUS_DIALOG", QStringLiteral("Trees Consensus"), 105) {
  auto* layout = new QVBoxLayout(this);
  auto* group = new QGroupBox(QStringLiteral("Consensus methods"), this);
  auto* groupLayout = new QVBoxLayout(group);
  // Same order as the id and caption tables, since one index serves all three.
  const bool checked[5] = {initial.Strict, initial.MajorityRule, initial.SemiStrict, initial.Nelson,
                           initial.Adams};
  for (int i = 0; i < 5; ++i) {
    methods_[i] = CheckBox(group, QString::fromLatin1(kConsensusTexts[i]), kConsensusIds[i], checked[i]);
    groupLayout->addWidget(methods_[i]);
    // Connected once the box has its initial state, because UpdateOk uses ok_, which is not set
    // until the button row exists.
    connect(methods_[i], &QCheckBox::toggled, this, &TConsensusDialog::UpdateOk);
  }
  layout->addWidget(group);
  // Of the initial file name only its presence counts: it checks this box, and Options does not
  // hand the name back.
  save_ = CheckBox(this, QStringLiteral("Sa&ve trees"), 106, !initial.FileName.empty());
  layout->addWidget(save_);
  QDialogButtonBox* buttons = StandardButtons();
  ok_ = buttons->button(QDialogButtonBox::Ok);
  layout->addWidget(buttons);
  // The initial check marks did not reach UpdateOk, so OK is brought into line here; with no
  // method on at the start it begins disabled.
  UpdateOk();
}

void TConsensusDialog::UpdateOk() {
  bool any = false;
  for (const QCheckBox* method : methods_) any = any || method->isChecked();
  ok_->setEnabled(any);
}

// FileName stays at its default; the caller learns from SaveTrees whether to ask for one.
TConsensusOptions TConsensusDialog::Options() const {
  TConsensusOptions options;
  options.Strict = methods_[0]->isChecked();
  options.MajorityRule = methods_[1]->isChecked();
  options.SemiStrict = methods_[2]->isChecked();
  options.Nelson = methods_[3]->isChecked();
  options.Adams = methods_[4]->isChecked();
  return options;
}

bool TConsensusDialog::SaveTrees() const { return save_->isChecked(); }

namespace {

// The doubled carriage return tells a wrap from the plain line feed between paragraphs, so wraps
// can be removed without touching the breaks the user typed.
constexpr QLatin1String kSoftLineBreak("\r\r\n");

}  // namespace

TAddCommentsDialog::TAddCommentsDialog(QWidget* parent, TUserDialogs& dialogs, const QString& notes)
    : THelpDialog(parent, dialogs, "ADD_COMMENTS_DIALOG", QStringLiteral("About Trees"), 294) {
  auto* layout = new QVBoxLayout(this);
  text_ = WithId(new QPlainTextEdit(this), 317);
  text_->setLineWrapMode(QPlainTextEdit::WidgetWidth);
  // WithSoftLineBreaks reads this mode back from the box, so the stored breaks follow whatever is
  // set here.
  text_->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  // The breaks go before the text is set, since the box would turn their characters into real
  // paragraph breaks. remove() works in place, hence the copy.
  text_->setPlainText(QString(notes).remove(kSoftLineBreak));
  text_->setMinimumSize(420, 220);
  // Connected after the text is in, so filling the box does not run the limit check.
  connect(text_, &QPlainTextEdit::textChanged, this, &TAddCommentsDialog::KeepToLimit);
  auto* label = new QLabel(QStringLiteral("&Notes on these trees:"), this);
  label->setBuddy(text_);
  layout->addWidget(label);
  layout->addWidget(text_);
  layout->addWidget(StandardButtons());
}

// characterCount includes the final paragraph separator, hence the 1 taken off. For a limit of
// 1000, a text of 1003 characters counts 1004 and gives an excess of 3.
void TAddCommentsDialog::KeepToLimit() {
  const int excess = text_->document()->characterCount() - 1 - static_cast<int>(kMaxNotes);
  if (excess <= 0) return;
  // What was typed or pasted beyond the limit goes again, as an edit control's limit refuses it.
  QTextCursor cursor = text_->textCursor();
  // After typing or pasting, the cursor stands behind the new text, so selecting to the left takes
  // the end of what was just added, not the end of the notes. The removal emits textChanged and
  // enters this method again, where the excess is then gone and it returns at once.
  cursor.movePosition(QTextCursor::Left, QTextCursor::KeepAnchor, excess);
  cursor.removeSelectedText();
  Dialogs().Beep();
}

// The text is taken while the box still has the width the user saw, since that width decides the
// wraps. Each break adds three characters: a text 10 below the limit that wraps four times grows
// by 12 and is stored without breaks.
void TAddCommentsDialog::accept() {
  notes_ = WithSoftLineBreaks(*text_);
  // The breaks only format the notes; where they would take the notes beyond the limit the text
  // goes without them rather than being refused.
  if (notes_.size() > static_cast<qsizetype>(kMaxNotes)) notes_ = text_->toPlainText();
  QDialog::accept();
}

// An empty text is passed on when the profile had notes, which is how they get cleared. Before OK
// notes_ is empty, whatever the box shows.
std::optional<TNotesOptions> TAddCommentsDialog::Options(bool hadNotes) const {
  if (!hadNotes && notes_.isEmpty()) return std::nullopt;
  return TNotesOptions{notes_.toStdString()};
}

QString WithSoftLineBreaks(const QPlainTextEdit& box) {
  // The box's own layout exists only for what has been shown; the lines are laid out again here
  // at the width the box wraps at.
  const QTextDocument& document = *box.document();
  // The document keeps its margin on both sides: a viewport 420 wide with a margin of 4 wraps at
  // 412.
  const qreal width = box.viewport()->width() - 2 * document.documentMargin();
  QTextOption option = document.defaultTextOption();
  option.setWrapMode(box.wordWrapMode());
  QString text;
  for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
    // Paragraphs are joined by a plain line feed, as in toPlainText; an empty paragraph adds
    // nothing else.
    if (block != document.begin()) text += QLatin1Char('\n');
    const QString line = block.text();
    QTextLayout layout(line, box.font());
    layout.setTextOption(option);
    layout.beginLayout();
    for (QTextLine wrapped = layout.createLine(); wrapped.isValid(); wrapped = layout.createLine()) {
      // The width must be set before the line is read or the next one created, because it decides
      // how many characters the line takes.
      wrapped.setLineWidth(width);
      // The break goes in front of each continuation line, so a paragraph neither starts nor ends
      // with one. "abc def" wrapped after the space becomes "abc ", the break, "def"; the space
      // stays, so removing the break restores the paragraph.
      if (wrapped.textStart() > 0) text += kSoftLineBreak;
      text += line.mid(wrapped.textStart(), wrapped.textLength());
    }
    layout.endLayout();
  }
  return text;
}

std::unique_ptr<TOrderDialog> OrderDialog(QWidget* parent, TUserDialogs& dialogs, const TProfile& profile) {
  return std::make_unique<TOrderDialog>(parent, dialogs, profile.Selection.OrderMode,
                                        LeftLightRootedOffered(profile));
}

std::unique_ptr<TShowTreesDialog> ShowTreesDialog(QWidget* parent, TUserDialogs& dialogs,
                                                  const TProfile& profile) {
  return std::make_unique<TShowTreesDialog>(parent, dialogs, profile.TreeCount());
}

std::unique_ptr<TSelectTreesDialog> SelectTreesDialog(QWidget* parent, TUserDialogs& dialogs,
                                                      const TProfile& profile) {
  std::string selection;
  // A negative result means the text is too long to show. The user is told before the dialog is
  // built, and the dialog still opens with what SelectionText left in the string.
  if (SelectionText(profile, selection) < 0) {
    dialogs.Message(QString::fromUtf8(kSelectionTooLargeCaption.data(), kSelectionTooLargeCaption.size()),
                    QString::fromUtf8(kSelectionTooLargeMessage.data(), kSelectionTooLargeMessage.size()),
                    TMessageButtons::Ok, TMessageIcon::Exclamation);
  }
  // Equal counts mean that no tree is inactive, which puts the dialog on All.
  return std::make_unique<TSelectTreesDialog>(parent, dialogs, profile.TreeCount(),
                                              profile.ActiveCount() == profile.TreeCount(),
                                              QString::fromStdString(selection));
}

std::unique_ptr<TCompareTreeWithDialog> CompareTreeWithDialog(QWidget* parent, TUserDialogs& dialogs,
                                                              const TProfile& profile) {
  // One flag, held by all trees, decides both NNI and the agreement subtree.
  return std::make_unique<TCompareTreeWithDialog>(
      parent, dialogs, profile.TreeCount(), profile.CurrentTreeNumber(), profile.HasAll(pfFullyResolved));
}

// Whether the profile had notes is not kept in the dialog; the caller passes it to Options.
std::unique_ptr<TAddCommentsDialog> AddCommentsDialog(QWidget* parent, TUserDialogs& dialogs,
                                                      const TProfile& profile) {
  return std::make_unique<TAddCommentsDialog>(parent, dialogs, QString::fromStdString(profile.Notes));
}
