// The modeless dialog that shows a long command's progress and offers Cancel, built for each of the
// program's progress templates. It is the command's progress display: every update lets the user
// interface run (repaints, the Cancel button), which is the only time it runs during a computation.
//
// The frame is disabled from the dialog's creation to its closing, so that no second command starts.
// Because a disabled widget disables its child windows too, the dialog is a window of its own that
// stays above the frame, not a child of it.
//
// Updates come once per tree, pair or cluster, thousands a second: the texts change at once, but the
// events (and so the repainting) are pumped at most every kPumpInterval, and always when the
// dialog finishes. The first pump comes kPumpInterval after the dialog opened, so that work done
// sooner than that is not slowed by painting a dialog the user could not have read.
//
// Running, Cancel only asks the computation to stop (the cancel flag it polls). Finished, the
// dialog waits with OK enabled; OK, Escape or the window's close button close it. A template without
// buttons (CHECK_OUTGRP_DIALOG) never waits: its users close it themselves.
#pragma once

#include <QDialog>
#include <QPointer>
#include <chrono>
#include <functional>
#include <map>

#include "app/commands/front_end.h"
#include "output/progress.h"

class QLabel;
class QPushButton;
class TMeter;

// Milliseconds since any fixed moment.
using TProgressClock = std::function<std::chrono::milliseconds()>;

class TProgressDialog : public QDialog, public TProgressDisplay {
  Q_OBJECT

 public:
  static constexpr std::chrono::milliseconds kPumpInterval{20};

  // Disables `frame` (when given) and clears the cancel flag.
  TProgressDialog(QWidget* frame, TProgressTemplate dialog);
  // Re-enables the frame.
  ~TProgressDialog() override;

  TProgressTemplate Template() const { return template_; }
  bool HasButtons() const { return ok_ != nullptr; }
  bool Finished() const { return finished_; }
  // Finished and waiting for the user.
  bool Waits() const { return finished_ && !closed_ && HasButtons(); }

  // Items the template lacks are ignored.
  void ShowText(int item, std::string_view text) override;
  void ShowNumber(int item, int16_t value) override;
  void SetMeterTotal(int16_t total) override;
  void SetMeterDone(int16_t count) override;
  void FinishSuccessful() override;
  void FinishTerminated() override;
  bool IsClosed() const override;

  // The clock that spaces the pumping; tests give their own.
  void SetClock(TProgressClock clock) {
    clock_ = std::move(clock);
    last_pump_ = clock_();
  }

 protected:
  // Escape: the Cancel button.
  void reject() override;
  void closeEvent(QCloseEvent* event) override;

 private:
  // Lets the user interface run: at once when `now`, else when kPumpInterval has passed since
  // the last time.
  void PumpMessages(bool now = false) const;
  void AddText(int item, const QString& label);
  void AddMeter(const QString& label);
  void AddButtons();
  void Finish(const char* status);
  void Cancel();
  // OK, or Cancel once finished.
  void Close();
  void CentreOverFrame();

  TProgressTemplate template_;
  QPointer<QWidget> frame_;
  std::map<int, QLabel*> items_;
  TMeter* meter_ = nullptr;
  QPushButton* ok_ = nullptr;
  QPushButton* cancel_ = nullptr;
  bool finished_ = false;
  bool closed_ = false;
  TProgressClock clock_;
  // When the dialog opened or last pumped.
  mutable std::chrono::milliseconds last_pump_;
};
