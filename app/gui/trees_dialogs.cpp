#include "app/gui/trees_dialogs.h"

#include <QAbstractTextDocumentLayout>
#include <QDialogButtonBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextBlock>
#include <QTextLayout>
#include <QTextOption>

#include "app/gui/dialog_controls.h"
#include "app/gui/user_dialogs.h"

namespace {

constexpr int idLlr = 313;

struct TOrderButton {
  TOrderChoice Choice;
  int Id;
  const char* Text;
};
constexpr TOrderButton kOrderButtons[] = {{TOrderChoice::Input, 102, "&Input"},
                                          {TOrderChoice::LadderizeLeft, 103, "Ladderize l&eft"},
                                          {TOrderChoice::LadderizeRight, 104, "Ladderize &right"},
                                          {TOrderChoice::LeftLightRooted, idLlr, "&LLR"}};

constexpr int kConsensusIds[5] = {101, 102, 103, 104, 122};
constexpr const char* kConsensusTexts[5] = {"&Strict", "&Majority rule", "S&emi strict", "&Nelson", "&Adams"};

}  // namespace

TOrderDialog::TOrderDialog(QWidget* parent, TUserDialogs& dialogs, int orderMode, bool llrAllowed)
    : THelpDialog(parent, dialogs, "ORDER_DIALOG", QStringLiteral("Trees Order"), 100) {
  auto* layout = new QVBoxLayout(this);
  auto* group = new QGroupBox(QStringLiteral("Order of children"), this);
  auto* groupLayout = new QVBoxLayout(group);
  methods_ = new QButtonGroup(this);
  for (const TOrderButton& button : kOrderButtons) {
    QRadioButton* radio = RadioButton(group, QString::fromLatin1(button.Text), button.Id);
    methods_->addButton(radio, button.Id);
    groupLayout->addWidget(radio);
    radio->setChecked(OrderMode(button.Choice) == orderMode);
  }
  methods_->button(idLlr)->setEnabled(llrAllowed);
  if (methods_->checkedButton() == nullptr) methods_->button(kOrderButtons[0].Id)->setChecked(true);
  layout->addWidget(group);
  layout->addWidget(StandardButtons());
}

TOrderOptions TOrderDialog::Options() const {
  for (const TOrderButton& button : kOrderButtons)
    if (methods_->checkedId() == button.Id) return {button.Choice};
  return {};
}

TConsensusDialog::TConsensusDialog(QWidget* parent, TUserDialogs& dialogs, const TConsensusOptions& initial)
    : THelpDialog(parent, dialogs, "CONSENSUS_DIALOG", QStringLiteral("Trees Consensus"), 105) {
  auto* layout = new QVBoxLayout(this);
  auto* group = new QGroupBox(QStringLiteral("Consensus methods"), this);
  auto* groupLayout = new QVBoxLayout(group);
  const bool checked[5] = {initial.Strict, initial.MajorityRule, initial.SemiStrict, initial.Nelson, initial.Adams};
  for (int i = 0; i < 5; ++i) {
    methods_[i] = CheckBox(group, QString::fromLatin1(kConsensusTexts[i]), kConsensusIds[i], checked[i]);
    groupLayout->addWidget(methods_[i]);
    connect(methods_[i], &QCheckBox::toggled, this, &TConsensusDialog::UpdateOk);
  }
  layout->addWidget(group);
  save_ = CheckBox(this, QStringLiteral("Sa&ve trees"), 106, !initial.FileName.empty());
  layout->addWidget(save_);
  QDialogButtonBox* buttons = StandardButtons();
  ok_ = buttons->button(QDialogButtonBox::Ok);
  layout->addWidget(buttons);
  UpdateOk();
}

void TConsensusDialog::UpdateOk() {
  bool any = false;
  for (const QCheckBox* method : methods_) any = any || method->isChecked();
  ok_->setEnabled(any);
}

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

constexpr QLatin1String kSoftLineBreak("\r\r\n");

}  // namespace

TAddCommentsDialog::TAddCommentsDialog(QWidget* parent, TUserDialogs& dialogs, const QString& notes)
    : THelpDialog(parent, dialogs, "ADD_COMMENTS_DIALOG", QStringLiteral("About Trees"), 294) {
  auto* layout = new QVBoxLayout(this);
  text_ = WithId(new QPlainTextEdit(this), 317);
  text_->setLineWrapMode(QPlainTextEdit::WidgetWidth);
  text_->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  text_->setPlainText(QString(notes).remove(kSoftLineBreak));
  text_->setMinimumSize(420, 220);
  connect(text_, &QPlainTextEdit::textChanged, this, &TAddCommentsDialog::KeepToLimit);
  layout->addWidget(text_);
  layout->addWidget(StandardButtons());
}

void TAddCommentsDialog::KeepToLimit() {
  const int excess = text_->document()->characterCount() - 1 - static_cast<int>(kMaxNotes);
  if (excess <= 0) return;
  // What was typed or pasted beyond the limit goes again, as an edit control's limit refuses it.
  QTextCursor cursor = text_->textCursor();
  cursor.movePosition(QTextCursor::Left, QTextCursor::KeepAnchor, excess);
  cursor.removeSelectedText();
  Dialogs().Beep();
}

void TAddCommentsDialog::accept() {
  notes_ = WithSoftLineBreaks(*text_);
  // The breaks only format the notes; where they would take the notes beyond the limit the text
  // goes without them rather than being refused.
  if (notes_.size() > static_cast<qsizetype>(kMaxNotes)) notes_ = text_->toPlainText();
  QDialog::accept();
}

std::optional<TNotesOptions> TAddCommentsDialog::Options(bool hadNotes) const {
  if (!hadNotes && notes_.isEmpty()) return std::nullopt;
  return TNotesOptions{notes_.toStdString()};
}

QString WithSoftLineBreaks(const QPlainTextEdit& box) {
  // The box's own layout exists only for what has been shown; the lines are laid out again here
  // at the width the box wraps at.
  const QTextDocument& document = *box.document();
  const qreal width = box.viewport()->width() - 2 * document.documentMargin();
  QTextOption option = document.defaultTextOption();
  option.setWrapMode(box.wordWrapMode());
  QString text;
  for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
    if (block != document.begin()) text += QLatin1Char('\n');
    const QString line = block.text();
    QTextLayout layout(line, box.font());
    layout.setTextOption(option);
    layout.beginLayout();
    for (QTextLine wrapped = layout.createLine(); wrapped.isValid(); wrapped = layout.createLine()) {
      wrapped.setLineWidth(width);
      if (wrapped.textStart() > 0) text += kSoftLineBreak;
      text += line.mid(wrapped.textStart(), wrapped.textLength());
    }
    layout.endLayout();
  }
  return text;
}
