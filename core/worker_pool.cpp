/*
 * Shares numbered items among threads under one mutex. Each worker loops in Run: it takes the next
 * number, computes with the mutex released, then records the outcome in the item's slot. The
 * consumer calls Wait and then Release in item order, and releasing moves the window that holds
 * the workers back. Without workers, Wait does the computing.
 */
#include "core/worker_pool.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <exception>
#include <string_view>
#include <system_error>
#include <utility>

int WorkerThreadCount() {
  if (const char* text = std::getenv("TREVISK_THREADS")) {
    const std::string_view view(text);
    int value = 0;
    const auto [end, error] = std::from_chars(view.data(), view.data() + view.size(), value);
    // The whole text must be the number: "8x" or " 8" falls through to the hardware count, as do 0
    // and 2000.
    if (error == std::errc() && end == view.data() + view.size() && value >= 1 && value <= 1024) return value;
  }
  return std::max(1, static_cast<int>(std::thread::hardware_concurrency()));
}

TOrderedWork::TOrderedWork(int64_t count, int threads, int window, TCompute compute, bool gated)
    : count_(std::max<int64_t>(count, 0)),
      window_(std::max(window, 1)),
      compute_(std::move(compute)),
      allowed_(gated ? 0 : count_),
      done_(static_cast<std::size_t>(window_), -1),
      failed_(static_cast<std::size_t>(window_), 0) {
  // 8 threads for 3 items give 3 workers; no items give 1, which starts none.
  const auto wanted = static_cast<int>(std::clamp<int64_t>(std::min<int64_t>(threads, count_), 1, 1024));
  if (wanted < 2) return;
  try {
    workers_.reserve(static_cast<std::size_t>(wanted));
    for (int w = 0; w < wanted; ++w) workers_.emplace_back([this, w] { Run(w); });
  } catch (const std::exception&) {
    // Fewer threads than asked for (or none: the consumer then computes every item).
  }
  threads_ = std::max(1, static_cast<int>(workers_.size()));
}

TOrderedWork::~TOrderedWork() {
  Stop();
  for (std::thread& t : workers_) t.join();
}

void TOrderedWork::Allow(int64_t limit) {
  {
    std::lock_guard lock(mutex_);
    allowed_ = std::max(allowed_, std::min(limit, count_));
  }
  can_start_.notify_all();
}

bool TOrderedWork::Wait(int64_t item) {
  const auto slot = static_cast<std::size_t>(item % window_);
  if (workers_.empty()) {
    // A second Wait for the same item returns the stored outcome without computing again.
    if (done_[slot] != item) {
      failed_[slot] = Compute(0, item) ? 0 : 1;
      done_[slot] = item;
    }
    return failed_[slot] == 0;
  }
  std::unique_lock lock(mutex_);
  waiting_for_ = item;
  finished_.wait(lock, [&] { return done_[slot] == item; });
  waiting_for_ = -1;
  return failed_[slot] == 0;
}

void TOrderedWork::Release(int64_t item) {
  int64_t freed = 0;
  {
    std::lock_guard lock(mutex_);
    // With 3 items released, releasing item 5 frees 3; an item released before gives 0 or less and
    // wakes nobody.
    freed = item + 1 - released_;
    released_ = std::max(released_, item + 1);
  }
  // Each item released lets one more start: waking every worker for one would have all but one
  // go back to sleep, item after item.
  if (freed == 1) {
    can_start_.notify_one();
  } else if (freed > 1) {
    can_start_.notify_all();
  }
}

void TOrderedWork::Stop() {
  {
    std::lock_guard lock(mutex_);
    stop_ = true;
  }
  can_start_.notify_all();
}

bool TOrderedWork::Compute(int worker, int64_t item) {
  // An exception leaving a thread's function would end the program.
  try {
    compute_(worker, item);
    return true;
  } catch (...) {
    return false;
  }
}

void TOrderedWork::Run(int worker) {
  std::unique_lock lock(mutex_);
  for (;;) {
    can_start_.wait(
        lock, [&] { return stop_ || next_ >= count_ || (next_ < allowed_ && next_ < released_ + window_); });
    if (stop_ || next_ >= count_) return;
    // Taken under the lock, so no two workers get one number. With window 4 and 2 items released,
    // items up to 5 may start.
    const int64_t item = next_++;
    lock.unlock();
    const bool ok = Compute(worker, item);
    lock.lock();
    const auto slot = static_cast<std::size_t>(item % window_);
    failed_[slot] = ok ? 0 : 1;
    // Set under the lock after the computation, so a consumer that sees it also sees the worker's
    // result.
    done_[slot] = item;
    if (waiting_for_ == item) finished_.notify_one();
  }
}
