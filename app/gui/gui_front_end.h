// The desktop program as the commands' front end: their progress displays are progress dialogs over
// the frame, their questions and messages go to the user's dialogs.
#pragma once

#include <QObject>
#include <QPointer>
#include <memory>

#include "app/commands/front_end.h"

class TProgressDialog;
class TUserDialogs;
class QWidget;

class TGuiFrontEnd : public QObject, public TFrontEnd {
  Q_OBJECT

 public:
  // `frame` is disabled while a progress dialog is open; it may be nullptr.
  TGuiFrontEnd(QWidget* frame, TUserDialogs& user);
  ~TGuiFrontEnd() override;

  // Shows the dialog of `dialog` (one at a time: an open one is closed first), then working.
  TProgressDisplay* OpenProgress(TProgressTemplate dialog) override;
  // A finished dialog waits for the user's OK first; then it is destroyed, the frame re-enabled,
  // and ready.
  void CloseProgress(TProgressDisplay& display) override;
  // A Yes/No question with the question icon; true for Yes.
  bool Ask(TQuestion question) override;
  // An information box captioned "TREVISK".
  void ShowMessage(std::string_view text) override;

  // The open progress dialog, or nullptr.
  TProgressDialog* Progress() const { return progress_.get(); }

 signals:
  // A progress dialog has opened: the status line reads " Working...".
  void working();
  // It has closed: the status line reads " Ready".
  void ready();

 private:
  QPointer<QWidget> frame_;
  TUserDialogs& user_;
  std::unique_ptr<TProgressDialog> progress_;
};
