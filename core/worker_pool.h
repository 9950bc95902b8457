// Worker threads for the long computations whose units are independent (the cells of a distance
// table, the pairs of a profile comparison, the host trees of a mapping), while one thread, the
// consumer, takes the results in their order and alone writes reports, updates the progress
// display and reads the cancel flag.
//
// Items are numbered 0, 1, 2, ...; workers take them in increasing order, at most `window` ahead
// of the first item the consumer has not released, so the caller keeps each result in slot
// item % window of its own ring and reuses the slots. Workers only compute: they write their
// item's slot and nothing else the consumer reads until it has waited for that item.
//
// With one thread no worker is started: the consumer computes each item itself when it waits
// for it, which is the program's single-threaded path.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

// The threads a long computation uses: TREVISK_THREADS when it holds a number from 1 to 1024,
// else the machine's hardware threads (at least 1).
int WorkerThreadCount();

class TOrderedWork {
 public:
  // Computes item `item` into its slot as worker `worker` (0 .. Threads() - 1); a worker's
  // scratch space is the caller's, by that number. An exception (std::bad_alloc) that leaves it
  // marks the item failed.
  using TCompute = std::function<void(int worker, int64_t item)>;

  // `count` items, at most `window` (at least 1) of them computed ahead of the consumer, on
  // `threads` threads (cut to 1 .. count). Starting a thread may fail; the work then runs on
  // those that started, or on the consumer alone. With `gated`, no item starts before Allow
  // lets it.
  TOrderedWork(int64_t count, int threads, int window, TCompute compute, bool gated = false);
  ~TOrderedWork();
  TOrderedWork(const TOrderedWork&) = delete;
  TOrderedWork& operator=(const TOrderedWork&) = delete;

  // The number of workers, and so of scratch spaces the caller needs (the consumer counts as
  // worker 0 when no thread runs).
  int Threads() const { return threads_; }
  int Window() const { return window_; }

  // Items before `limit` may be started: a gated caller prepares the items' input on the
  // consumer thread and lets the workers in behind it.
  void Allow(int64_t limit);
  // Blocks until `item`, one not yet released, is computed; false when its computation threw.
  // Its slot then holds the result until Release. Assumes the item is allowed, and within the
  // window of the first item not yet released.
  [[nodiscard]] bool Wait(int64_t item);
  // The consumer is done with `item` and every item before it.
  void Release(int64_t item);
  // No further item is started (a cancel or an error ends the consumer's walk); computations
  // under way finish. The destructor stops and joins the workers.
  void Stop();

 private:
  void Run(int worker);
  bool Compute(int worker, int64_t item);

  const int64_t count_;
  int window_;
  int threads_ = 1;
  TCompute compute_;
  std::mutex mutex_;
  std::condition_variable can_start_;
  std::condition_variable finished_;
  int64_t next_ = 0;      // the next item a worker takes
  int64_t released_ = 0;  // items before this one are released
  int64_t allowed_;
  int64_t waiting_for_ = -1;  // the item the consumer sleeps on
  bool stop_ = false;
  std::vector<int64_t> done_;  // by slot: the item computed there, -1 for none
  std::vector<char> failed_;   // by slot
  std::vector<std::thread> workers_;
};
