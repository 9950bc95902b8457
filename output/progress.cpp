/*
 * Passes progress reports from long work to the display currently installed, and carries a request
 * to stop back the other way. Without a display the reports are dropped, so the work need not know
 * whether anyone is watching. Stopping is cooperative: the request is only a flag, and the work
 * must poll CheckCancel to see it.
 */
#include "output/progress.h"

#include <algorithm>
#include <atomic>
#include <limits>

#include "output/error_info.h"

namespace {

// Not owned: whoever installs a display must detach it with nullptr before destroying it.
TProgressDisplay* current_progress = nullptr;

// Written by the batch front end's SIGINT handler: only a lock-free atomic is safe there.
std::atomic<bool> cancel_requested{false};
// An atomic that used a lock could deadlock if the handler interrupted its holder, so such a
// platform is rejected at compile time.
static_assert(std::atomic<bool>::is_always_lock_free);

// A count of 40000 is shown as 32767; a plain cast would make it -25536.
int16_t ClampToInt16(int value) {
  return static_cast<int16_t>(
      std::clamp(value, int{std::numeric_limits<int16_t>::min()}, int{std::numeric_limits<int16_t>::max()}));
}

}  // namespace

TProgressDisplay* CurrentProgress() { return current_progress; }

void SetCurrentProgress(TProgressDisplay* display) {
  // A request left from earlier work must not stop the new one. Detaching keeps the flag, so it
  // can still be read afterwards.
  if (display != nullptr) SetCancelRequested(false);
  current_progress = display;
}

// Relaxed order is enough because the flag announces no other data.
bool CancelRequested() { return cancel_requested.load(std::memory_order_relaxed); }

void SetCancelRequested(bool on) { cancel_requested.store(on, std::memory_order_relaxed); }

void ProgressText(int item, std::string_view text) {
  if (TProgressDisplay* display = CurrentProgress()) display->ShowText(item, text);
}

void ProgressNumber(int item, int value) {
  if (TProgressDisplay* display = CurrentProgress()) display->ShowNumber(item, ClampToInt16(value));
}

void ProgressMeterTotal(int total) {
  if (TProgressDisplay* display = CurrentProgress()) display->SetMeterTotal(ClampToInt16(total));
}

void ProgressMeterDone(int count) {
  if (TProgressDisplay* display = CurrentProgress()) display->SetMeterDone(ClampToInt16(count));
}

// Does not clear the flag, so later calls also return true until it is reset or a new display is
// installed.
bool CheckCancel() {
  if (!CancelRequested()) return false;
  SetErrorCode(kErrUserInterrupt);
  return true;
}

void TRecordingProgress::ShowText(int item, std::string_view text) {
  // Counted before the range test, so an update for an unknown item still advances the count.
  Count();
  if (item >= 0 && item < kItems) texts_[item] = text;
}

void TRecordingProgress::ShowNumber(int item, int16_t value) {
  Count();
  if (item >= 0 && item < kItems) numbers_[item] = value;
}

void TRecordingProgress::SetMeterTotal(int16_t total) {
  Count();
  meter_total_ = total;
}

void TRecordingProgress::SetMeterDone(int16_t count) {
  Count();
  meter_done_ = count;
}

// Nobody waits for an OK here: the display counts as acknowledged at once.
void TRecordingProgress::FinishSuccessful() {
  texts_[piStatus] = "Successful";
  finished_ = true;
}

void TRecordingProgress::FinishTerminated() {
  texts_[piStatus] = "User terminated";
  finished_ = true;
}

std::string_view TRecordingProgress::Text(int item) const {
  if (item < 0 || item >= kItems) return {};
  return texts_[item];
}

int16_t TRecordingProgress::Number(int item) const {
  if (item < 0 || item >= kItems) return 0;
  return numbers_[item];
}

void TRecordingProgress::Count() {
  ++updates_;
  // Equality raises the request once: with cancel_at_ at 3, the third update sets it. Zero or less
  // turns this off.
  if (cancel_at_ > 0 && updates_ == cancel_at_) SetCancelRequested(true);
}
