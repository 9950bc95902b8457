/*
 * Keeps at most one progress dialog open for the running command and passes questions and messages
 * on to the user's dialogs, announcing the start and end of work by signals.
 */
#include "app/gui/gui_front_end.h"

#include <QWidget>

#include "app/gui/progress_dialog.h"
#include "app/gui/user_dialogs.h"

namespace {

QString Text(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace

TGuiFrontEnd::TGuiFrontEnd(QWidget* frame, TUserDialogs& user) : frame_(frame), user_(user) {}

TGuiFrontEnd::~TGuiFrontEnd() = default;

TProgressDisplay* TGuiFrontEnd::OpenProgress(TProgressTemplate dialog) {
  // Assignment alone would build the new dialog before destroying the old one.
  progress_.reset();
  progress_ = std::make_unique<TProgressDialog>(frame_, dialog);
  progress_->show();
  progress_->activateWindow();
  emit working();
  return progress_.get();
}

void TGuiFrontEnd::CloseProgress(TProgressDisplay& display) {
  // A display already replaced is ignored, so ready is not sent for it.
  if (&display != progress_.get()) return;
  if (progress_->Waits()) user_.WaitForClose(*progress_);
  progress_.reset();
  emit ready();
}

bool TGuiFrontEnd::Ask(TQuestion question) {
  const TQuestionText text = QuestionText(question);
  return user_.Message(Text(text.Caption), Text(text.Text), TMessageButtons::YesNo, TMessageIcon::Question) ==
         TAnswer::Yes;
}

void TGuiFrontEnd::ShowMessage(std::string_view text) { user_.Inform(Text(text)); }
