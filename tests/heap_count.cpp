#include "tests/heap_count.h"

#include <cstdlib>
#include <new>

// In a file of their own, so that no call is inlined into code whose allocations the compiler
// pairs itself: it would take the inlined free for a mismatch with operator new.
void* operator new(std::size_t size) {
  HeapAllocations().fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
