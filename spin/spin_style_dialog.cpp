/*
 * Shows a style in two controls and builds a new style from them. The constructor copies the given
 * id text and bits into the dialog, so the caller's style is never changed; the caller runs the
 * dialog and takes Result when it was accepted. Result can be read after exec returns, since the
 * controls live as long as the dialog.
 */
#include "spin/spin_style_dialog.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "spin/nudge.h"

namespace {

// Gives controls the "id" + number form of name, by which findChild can reach them.
QString ControlName(int id) { return QString("id%1").arg(id); }

// One of the dialog's shade panels: a sunken frame around a row of controls.
QFrame* Panel(QWidget* parent) {
  auto* panel = new QFrame(parent);
  panel->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
  return panel;
}

}  // namespace

TSpinStyleDialog::TSpinStyleDialog(const SpinStyle& style, QWidget* parent)
    : QDialog(parent), style_(style.Style) {
  setObjectName("101");
  setWindowTitle("Spin Button Style");

  QFrame* idPanel = Panel(this);
  auto* label = new QLabel(" &ID Value:", idPanel);
  idValue_ = new QLineEdit(style.IdText, idPanel);
  idValue_->setObjectName(ControlName(kIdValue));
  label->setBuddy(idValue_);
  auto* idRow = new QHBoxLayout(idPanel);
  idRow->addWidget(label);
  idRow->addWidget(idValue_, 1);

  QFrame* wrapPanel = Panel(this);
  wrap_ = new QCheckBox("&Wrap around", wrapPanel);
  wrap_->setObjectName(ControlName(kIdWrap));
  wrap_->setChecked((style.Style & SPNS_WRAP) != 0);
  auto* wrapRow = new QHBoxLayout(wrapPanel);
  wrapRow->addWidget(wrap_);

  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  buttons->button(QDialogButtonBox::Ok)->setObjectName(ControlName(kIdOk));
  buttons->button(QDialogButtonBox::Cancel)->setObjectName(ControlName(kIdCancel));
  // These end exec with Accepted or Rejected, the value the caller tests.
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

  auto* separator = new QFrame(this);
  separator->setFrameStyle(QFrame::HLine | QFrame::Sunken);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(idPanel);
  layout->addWidget(wrapPanel);
  layout->addStretch(1);
  layout->addWidget(separator);
  layout->addWidget(buttons);
  setMinimumWidth(240);
}

SpinStyle TSpinStyleDialog::Result() const {
  const auto wrap = static_cast<std::uint16_t>(wrap_->isChecked() ? SPNS_WRAP : 0);
  // Only the wrap bit is replaced: 5 with the box cleared gives 4, and 4 with it checked gives 5.
  // The operands promote to int, hence the cast back to 16 bits.
  return {idValue_->text(), static_cast<std::uint16_t>((style_ & ~SPNS_WRAP) | wrap)};
}
