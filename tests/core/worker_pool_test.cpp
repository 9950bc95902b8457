#include "core/worker_pool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "tests/thread_count.h"

namespace {

using thread_test::ScopedThreads;

// Every item's result, taken in order, is the one computed for it, whatever the number of
// threads and the window.
TEST(OrderedWork, TheConsumerTakesEveryItemInOrder) {
  for (int threads : {1, 2, 3, 8}) {
    for (int window : {1, 2, 5, 64}) {
      constexpr int kItems = 500;
      std::vector<int64_t> slots(static_cast<std::size_t>(window), -1);
      TOrderedWork work(kItems, threads, window, [&](int, int64_t item) {
        slots[static_cast<std::size_t>(item % window)] = item * item;
      });
      for (int64_t item = 0; item < kItems; ++item) {
        ASSERT_TRUE(work.Wait(item));
        ASSERT_EQ(slots[static_cast<std::size_t>(item % window)], item * item)
            << threads << " threads, window " << window;
        work.Release(item);
      }
    }
  }
}

// No worker runs more than a window ahead of the consumer, so a slot is never overwritten while
// the consumer still reads it.
TEST(OrderedWork, WorkersStayWithinTheWindow) {
  constexpr int kWindow = 4;
  std::atomic<int64_t> released{0};
  std::atomic<bool> ahead{false};
  TOrderedWork work(200, 6, kWindow, [&](int, int64_t item) {
    if (item >= released.load() + kWindow) ahead = true;
  });
  for (int64_t item = 0; item < 200; ++item) {
    ASSERT_TRUE(work.Wait(item));
    std::this_thread::yield();
    released = item + 1;
    work.Release(item);
  }
  EXPECT_FALSE(ahead.load());
}

// Each worker number is used by one thread at a time, so a worker's scratch space is its own.
TEST(OrderedWork, AWorkerNumberIsOneThreadAtATime) {
  constexpr int kThreads = 5;
  std::vector<std::atomic<int>> busy(kThreads);
  std::atomic<bool> shared{false};
  TOrderedWork work(300, kThreads, 16, [&](int worker, int64_t) {
    if (busy[static_cast<std::size_t>(worker)].fetch_add(1) != 0) shared = true;
    std::this_thread::yield();
    busy[static_cast<std::size_t>(worker)].fetch_sub(1);
  });
  EXPECT_LE(work.Threads(), kThreads);
  for (int64_t item = 0; item < 300; ++item) {
    ASSERT_TRUE(work.Wait(item));
    work.Release(item);
  }
  EXPECT_FALSE(shared.load());
}

// One thread starts no worker: each item is computed by the consumer when it waits for it.
TEST(OrderedWork, OneThreadComputesOnTheConsumer) {
  const std::thread::id consumer = std::this_thread::get_id();
  std::vector<int64_t> order;
  bool elsewhere = false;
  TOrderedWork work(5, 1, 2, [&](int worker, int64_t item) {
    elsewhere = elsewhere || worker != 0 || std::this_thread::get_id() != consumer;
    order.push_back(item);
  });
  EXPECT_EQ(work.Threads(), 1);
  EXPECT_TRUE(order.empty());
  for (int64_t item = 0; item < 5; ++item) {
    ASSERT_TRUE(work.Wait(item));
    ASSERT_TRUE(work.Wait(item));  // waiting again computes nothing again
    work.Release(item);
  }
  EXPECT_FALSE(elsewhere);
  EXPECT_EQ(order, (std::vector<int64_t>{0, 1, 2, 3, 4}));
}

// A computation that runs out of memory fails its item alone.
TEST(OrderedWork, AnItemThatThrowsFailsAlone) {
  for (int threads : {1, 4}) {
    TOrderedWork work(20, threads, 3, [](int, int64_t item) {
      if (item == 7) throw std::bad_alloc();
    });
    for (int64_t item = 0; item < 20; ++item) {
      EXPECT_EQ(work.Wait(item), item != 7) << threads << " threads, item " << item;
      work.Release(item);
    }
  }
}

// A gated run starts nothing before the consumer allows it, and then only the items allowed.
TEST(OrderedWork, GatedItemsWaitToBeAllowed) {
  std::vector<std::atomic<int>> prepared(10);
  std::atomic<bool> early{false};
  TOrderedWork work(
      10, 4, 10,
      [&](int, int64_t item) {
        if (prepared[static_cast<std::size_t>(item)].load() == 0) early = true;
      },
      true);
  for (int64_t item = 0; item < 10; ++item) {
    prepared[static_cast<std::size_t>(item)] = 1;
    work.Allow(item + 1);
    ASSERT_TRUE(work.Wait(item));
    work.Release(item);
  }
  EXPECT_FALSE(early.load());
}

// After Stop no item is started; the destructor waits for those under way.
TEST(OrderedWork, StopStartsNoMoreItems) {
  std::atomic<int> started{0};
  {
    TOrderedWork work(1000, 4, 8, [&](int, int64_t) { started.fetch_add(1); });
    ASSERT_TRUE(work.Wait(0));
    work.Stop();
  }
  EXPECT_LE(started.load(), 8);
}

TEST(WorkerThreadCount, ComesFromTheVariableOrTheMachine) {
  const int machine = std::max(1, static_cast<int>(std::thread::hardware_concurrency()));
  struct TCase {
    std::optional<std::string> Value;
    int Expected;
  };
  for (const TCase& c : std::vector<TCase>{{std::nullopt, machine},
                                           {"1", 1},
                                           {"7", 7},
                                           {"1024", 1024},
                                           {"0", machine},
                                           {"-3", machine},
                                           {"1025", machine},
                                           {"4x", machine},
                                           {"", machine},
                                           {" 2", machine}}) {
    ScopedThreads scoped(c.Value);
    EXPECT_EQ(WorkerThreadCount(), c.Expected) << c.Value.value_or("(unset)");
  }
}

}  // namespace
