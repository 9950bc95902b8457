// Counts the heap allocations of a test program. Include it in exactly one file of the program:
// it replaces the global operator new and delete.
#pragma once

#include <atomic>
#include <cstdlib>
#include <new>

// Allocations made since the program started.
inline std::atomic<long>& HeapAllocations() {
  static std::atomic<long> count{0};
  return count;
}

void* operator new(std::size_t size) {
  HeapAllocations().fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
