/*
 * Connects the setup dialogs to the installation and acts as its front end. OK calls Run directly
 * from the click handler, and the installation calls back here for prompts, progress and event
 * handling, so clicks can arrive while Run is still active; `running_` and `ended_` keep those
 * calls in order. Progress is stored first and copied to the widgets later, by ShowProgress.
 */
#include "setup/setup_program.h"

#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

// Members are initialized in their declared order, so `welcome_` reads DefDir before `info` is
// moved into `installation_`. Reordering the fields could leave the dialog with an empty
// directory.
TSetupProgram::TSetupProgram(TSetupInfo info, TInstallPlaces places, TEnvironment environment,
                             TSpaceProbe probe, TSetupPrompts& prompts)
    : prompts_(prompts),
      welcome_(std::make_unique<TWelcomeDialog>(QString::fromStdString(info.DefDir))),
      copying_(std::make_unique<TCopyDialog>(nullptr)),
      installation_(std::move(info), std::move(places), std::move(environment), std::move(probe), *this) {
  QObject::connect(welcome_->Ok(), &QPushButton::clicked, welcome_.get(), [this] { Install(); });
  QObject::connect(welcome_->CancelButton(), &QPushButton::clicked, welcome_.get(),
                   [this] { CancelOrEnd(); });
  welcome_->SetOnCancel([this] { CancelOrEnd(); });
  QObject::connect(copying_->CancelButton(), &QPushButton::clicked, copying_.get(),
                   [this] { installation_.Cancel(); });
  copying_->SetOnCancel([this] { installation_.Cancel(); });
}

TSetupProgram::~TSetupProgram() = default;

void TSetupProgram::Show() { welcome_->show(); }

void TSetupProgram::Install() {
  // OK is disabled with its dialog while a copy runs; this guards a queued second click.
  if (running_ || ended_) return;
  // Set before Run because events handled during the copy can call Install or CancelOrEnd again.
  running_ = true;
  const TInstallEnd end = installation_.Run(welcome_->CopyTo()->text().toStdString());
  running_ = false;
  if (end != TInstallEnd::StayInDialog) End(end == TInstallEnd::Completed);
}

// Cancel in dialog 1, its Escape key or its close button: they end SETUP, except while a copy
// runs, where they stop the copy as the copy dialog's Cancel does.
void TSetupProgram::CancelOrEnd() {
  if (running_) {
    installation_.Cancel();
  } else {
    End(false);
  }
}

void TSetupProgram::End(bool installed) {
  // The ending callback must run once only, even if a cancel arrives after an ending.
  if (ended_) return;
  ended_ = true;
  copying_->hide();
  welcome_->hide();
  if (onEnd_) onEnd_(installed);
}

// Messages and the disk prompt belong to the window the user works in: dialog 1 is disabled
// while the copy dialog shows.
QWidget* TSetupProgram::ActiveWindow() const {
  return copying_->isVisible() ? static_cast<QWidget*>(copying_.get()) : welcome_.get();
}

TAnswer TSetupProgram::Ask(const TPrompt& prompt) {
  ShowProgress();
  return prompts_.Ask(ActiveWindow(), prompt);
}

std::optional<std::string> TSetupProgram::AskForDisk(const std::string& label, const std::string& sourceDir) {
  ShowProgress();
  TDiskDialog dialog(ActiveWindow(), QString::fromStdString(label), QString::fromStdString(sourceDir));
  prompts_.Beep();
  if (prompts_.RunModal(dialog) != QDialog::Accepted) return std::nullopt;
  return dialog.SourcePath()->text().toStdString();
}

void TSetupProgram::ShowCopying(bool shown) {
  if (!shown) ShowProgress();
  welcome_->setEnabled(!shown);
  copying_->setVisible(shown);
}

void TSetupProgram::ShowFileName(const std::string& name) {
  fileName_ = name;
  progressChanged_ = true;
}

// Every meter id other than kFileMeter counts as the meter of all files.
void TSetupProgram::SetMeterTotal(int meter, uint32_t total) {
  (meter == kFileMeter ? fileMeter_ : filesMeter_).Total = total;
  progressChanged_ = true;
}

void TSetupProgram::SetMeterDone(int meter, uint32_t done) {
  (meter == kFileMeter ? fileMeter_ : filesMeter_).Done = done;
  progressChanged_ = true;
}

void TSetupProgram::DispatchPending() {
  // Only the drawing is rationed; processEvents below runs on each call, so Cancel is noticed
  // without waiting for the interval.
  if (progressChanged_ && std::chrono::steady_clock::now() - progressShownAt_ >= kShowInterval)
    ShowProgress();
  QCoreApplication::processEvents();
}

void TSetupProgram::ShowProgress() {
  // The time is taken even when nothing changed, so the interval counts from the last call, not
  // from the last change shown.
  progressShownAt_ = std::chrono::steady_clock::now();
  if (!progressChanged_) return;
  progressChanged_ = false;
  copying_->FileName()->setText(QString::fromStdString(fileName_));
  copying_->FileMeter()->SetTotal(fileMeter_.Total);
  copying_->FileMeter()->SetDone(fileMeter_.Done);
  copying_->FilesMeter()->SetTotal(filesMeter_.Total);
  copying_->FilesMeter()->SetDone(filesMeter_.Done);
}
