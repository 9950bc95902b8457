/*
 * Gives the option dialogs one way to end and one way to ask for help. The help button and F1 both
 * call Help, which hands the stored context to ShowDialogHelp; a context of 0, or a page that
 * cannot be shown, leads to a message instead of a page.
 */
#include "app/gui/help_dialog.h"

#include <QDialogButtonBox>
#include <QKeyEvent>
#include <QPushButton>

#include "app/gui/control_id.h"
#include "app/gui/user_dialogs.h"

THelpDialog::THelpDialog(QWidget* parent, TUserDialogs& dialogs, const char* templateName,
                         const QString& caption, int helpContext)
    : QDialog(parent), dialogs_(dialogs), help_context_(helpContext) {
  setObjectName(QString::fromLatin1(templateName));
  setWindowTitle(caption);
}

void ShowDialogHelp(TUserDialogs& dialogs, int context) {
  if (context == 0) {
    dialogs.Message(QStringLiteral("Help"), QStringLiteral("No help available (HelpContextID = HELP_NULL)"),
                    TMessageButtons::Ok, TMessageIcon::Information);
  } else if (!dialogs.ShowHelp(context)) {
    dialogs.Message(QStringLiteral("Help"),
                    QStringLiteral("Call to WinHelp failed. HelpContextID = %1").arg(context),
                    TMessageButtons::Ok, TMessageIcon::Information);
  }
}

void THelpDialog::Help() { ShowDialogHelp(dialogs_, help_context_); }

QDialogButtonBox* THelpDialog::StandardButtons(bool withHelp) {
  auto* box = new QDialogButtonBox(this);
  QPushButton* ok = WithId(box->addButton(QDialogButtonBox::Ok), idOk);
  ok->setDefault(true);
  WithId(box->addButton(QDialogButtonBox::Cancel), idCancel);
  connect(box, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(box, &QDialogButtonBox::rejected, this, &QDialog::reject);
  if (withHelp) {
    // A button with HelpRole raises neither accepted nor rejected, so it needs its own connection
    // and leaves the dialog open.
    QPushButton* help = WithId(box->addButton(tr("&Help"), QDialogButtonBox::HelpRole), idHelp);
    connect(help, &QPushButton::clicked, this, &THelpDialog::Help);
  }
  return box;
}

QPushButton* THelpDialog::ResultButton(const QString& text, int id) {
  auto* button = WithId(new QPushButton(text, this), id);
  // The id becomes the dialog's result code. QDialog uses 0 for Rejected and 1 for Accepted, so
  // callers would read those two ids that way.
  connect(button, &QPushButton::clicked, this, [this, id] { done(id); });
  return button;
}

void THelpDialog::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_F1) {
    Help();
    return;
  }
  QDialog::keyPressEvent(event);
}
