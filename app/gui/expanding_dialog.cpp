#include "app/gui/expanding_dialog.h"

#include <QDialogButtonBox>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/gui/control_id.h"

TExpandingDialog::TExpandingDialog(QWidget* parent, TUserDialogs& dialogs, const char* templateName,
                                   const QString& caption, int helpContext)
    : THelpDialog(parent, dialogs, templateName, caption, helpContext),
      main_(new QWidget(this)),
      extension_(new QWidget(this)) {
  auto* layout = new QVBoxLayout(this);
  // The dialog takes the size of what it shows: small at first, full once expanded.
  layout->setSizeConstraint(QLayout::SetFixedSize);
  layout->addWidget(main_);
  layout->addWidget(extension_);
  QDialogButtonBox* buttons = StandardButtons();
  options_ = WithId(buttons->addButton(tr("&Options >>"), QDialogButtonBox::ActionRole), idOptions);
  options_->setAutoDefault(false);
  connect(options_, &QPushButton::clicked, this, &TExpandingDialog::Expand);
  layout->addWidget(buttons);
  extension_->setEnabled(false);
  extension_->hide();
}

void TExpandingDialog::Expand() {
  if (expanded_) return;
  expanded_ = true;
  extension_->setEnabled(true);
  extension_->show();
  // The focus goes on to the first control that was out of reach, before the button is disabled.
  QWidget* next = nullptr;
  for (QWidget* w = extension_->nextInFocusChain(); w != extension_; w = w->nextInFocusChain()) {
    if (extension_->isAncestorOf(w) && (w->focusPolicy() & Qt::TabFocus) && w->isEnabled()) {
      next = w;
      break;
    }
  }
  if (next != nullptr) {
    next->setFocus(Qt::TabFocusReason);
  } else {
    focusNextChild();
  }
  options_->setEnabled(false);
}
