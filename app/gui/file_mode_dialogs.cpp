/*
 * Asks two questions that end with the button pressed: the result code is the whole answer, so
 * neither dialog keeps state of its own. Each constructor stacks a row from QuestionRow, the icon
 * beside the text, over a button box whose buttons carry their result codes. The caller reads the
 * code from the finished dialog.
 */
#include "app/gui/file_mode_dialogs.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>
#include <algorithm>

#include "app/gui/control_id.h"

namespace {

// The question's icon beside its text, as the program's message boxes show it.
QHBoxLayout* QuestionRow(QWidget* dialog, QLabel* text) {
  // The row has no parent yet; the caller's addLayout hands it to the dialog's layout.
  auto* row = new QHBoxLayout;
  auto* icon = new QLabel(dialog);
  const int size = dialog->style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, dialog);
  icon->setPixmap(dialog->style()->standardIcon(QStyle::SP_MessageBoxQuestion, nullptr, dialog).pixmap(size));
  icon->setAlignment(Qt::AlignTop);
  row->addWidget(icon);
  // A text 300 pixels wide gets a minimum of 304 and stays on one line; one of 600 is held to 420
  // and wraps.
  text->setWordWrap(true);
  // One line where it fits; longer texts (a long file name) wrap.
  text->setMinimumWidth(std::min(420, text->fontMetrics().horizontalAdvance(text->text()) + 4));
  row->addWidget(text, 1);
  return row;
}

}  // namespace

TFileModeDialog::TFileModeDialog(QWidget* parent, TUserDialogs& dialogs)
    : THelpDialog(parent, dialogs, "FILEMODE_DIALOG", QStringLiteral("File Open Mode"), 0) {
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(
      QuestionRow(this, new QLabel(QStringLiteral("Do you want to edit the file or view the trees?"), this)));
  auto* buttons = new QDialogButtonBox(this);
  QPushButton* tree = ResultButton(QStringLiteral("&Tree"), idViewTrees);
  tree->setDefault(true);
  buttons->addButton(tree, QDialogButtonBox::AcceptRole);
  // Both buttons have the accept role, so the role cannot tell the answers apart; only the result
  // codes do.
  buttons->addButton(ResultButton(QStringLiteral("&Edit"), idEditFile), QDialogButtonBox::AcceptRole);
  layout->addWidget(buttons);
}

TReplaceAppendDialog::TReplaceAppendDialog(QWidget* parent, TUserDialogs& dialogs, const QString& fileName)
    : THelpDialog(parent, dialogs, "REPLACE_APPEND_DIALOG", QStringLiteral("TREVISK"), 0) {
  auto* layout = new QVBoxLayout(this);
  auto* text = WithId(new QLabel(QStringLiteral("Output file %1 already exists.").arg(fileName), this), 101);
  // The file name must already be in the label here, since QuestionRow measures its text.
  layout->addLayout(QuestionRow(this, text));
  auto* buttons = new QDialogButtonBox(this);
  QPushButton* replace = ResultButton(QStringLiteral("&Replace"), idReplace);
  replace->setDefault(true);
  buttons->addButton(replace, QDialogButtonBox::AcceptRole);
  buttons->addButton(ResultButton(QStringLiteral("&Append"), idAppend), QDialogButtonBox::AcceptRole);
  buttons->addButton(ResultButton(QStringLiteral("Cancel"), idCancel), QDialogButtonBox::RejectRole);
  QPushButton* help = WithId(buttons->addButton(QStringLiteral("&Help"), QDialogButtonBox::HelpRole), idHelp);
  connect(help, &QPushButton::clicked, this, &THelpDialog::Help);
  layout->addWidget(buttons);
}
