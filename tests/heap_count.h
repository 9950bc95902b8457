// Counts the heap allocations of a test program. A program that includes it compiles
// tests/heap_count.cpp too: it replaces the global operator new and delete.
#pragma once

#include <atomic>

// Allocations made since the program started.
inline std::atomic<long>& HeapAllocations() {
  static std::atomic<long> count{0};
  return count;
}
