// Progress and cancellation: the protocol between a long computation and a progress display.
//
// A computation never opens or closes a display. It updates `CurrentProgress()` when one is open
// (the helpers below test for nil), and after each unit of work it calls `CheckCancel()`: when the
// user asked to cancel, that stores error 99 and the computation stops. Everything runs the same
// with no display open. The batch front end's Ctrl-C sets the cancel flag from a signal handler, so
// the flag is a lock-free atomic.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// Items of a progress display.
enum : int16_t {
  piStatus = 150,
  piFileName = 151,
  piTreeNumber = 152,
  piBlock = 153,
  piMeter = 154,
  piMethod = 155,
  piCluster = 156,
  piImportFile = 318,
  piSearchFirst = 142,  // 142..147: counters of the heuristic search
  piSearchLast = 147,
};

class TProgressDisplay {
 public:
  virtual ~TProgressDisplay() = default;
  virtual void ShowText(int item, std::string_view text) = 0;
  virtual void ShowNumber(int item, int16_t value) = 0;
  virtual void SetMeterTotal(int16_t total) = 0;
  virtual void SetMeterDone(int16_t count) = 0;
  // Item 150 reads "Successful" / "User terminated"; the display waits for the user's OK.
  virtual void FinishSuccessful() = 0;
  virtual void FinishTerminated() = 0;
  virtual bool IsClosed() const = 0;
};

// The open display, or nullptr.
TProgressDisplay* CurrentProgress();
// Opening a display (non-null) clears the cancel flag.
void SetCurrentProgress(TProgressDisplay* display);

bool CancelRequested();
// Safe to call from a signal handler.
void SetCancelRequested(bool on);

// Updates that do nothing when no display is open.
void ProgressText(int item, std::string_view text);
void ProgressNumber(int item, int value);
void ProgressMeterTotal(int total);
void ProgressMeterDone(int count);

// True (and error 99 stored in ErrorInfo) when the user asked to cancel.
[[nodiscard]] bool CheckCancel();

// A display that records what it was told; tests and non-interactive front ends use it.
class TRecordingProgress : public TProgressDisplay {
 public:
  void ShowText(int item, std::string_view text) override;
  void ShowNumber(int item, int16_t value) override;
  void SetMeterTotal(int16_t total) override;
  void SetMeterDone(int16_t count) override;
  void FinishSuccessful() override;
  void FinishTerminated() override;
  bool IsClosed() const override { return finished_; }

  int16_t MeterTotal() const { return meter_total_; }
  int16_t MeterDone() const { return meter_done_; }
  // Calls of ShowText, ShowNumber, SetMeterTotal and SetMeterDone, items outside the table included.
  int Updates() const { return updates_; }
  // Empty text and 0 for items never set and for items outside 0..399.
  std::string_view Text(int item) const;
  int16_t Number(int item) const;
  // When set, the display requests cancellation at its n-th update (as a user pressing Cancel).
  void CancelAtUpdate(int n) { cancel_at_ = n; }

 private:
  void Count();
  static constexpr int kItems = 400;
  std::string texts_[kItems];
  int16_t numbers_[kItems] = {};
  int16_t meter_total_ = 0, meter_done_ = 0;
  int updates_ = 0, cancel_at_ = 0;
  bool finished_ = false;
};
