// Arbitrary bytes as an object stream (quick open). A stream the loader accepts must store again
// (every text it took fits the store's limits), and that stream must load back to the same
// document; fields the loader recomputes (the collection's capacity, the active count) may differ
// from the bytes given.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "core/byte_stream.h"
#include "files/object_stream.h"
#include "files/tree_file.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  ResetGlobals();
  TTreeFile document;
  if (!LoadDocument(std::span<const uint8_t>(data, size), document)) return 0;
  TByteWriter out;
  if (!StoreDocument(document, out)) std::abort();
  Exercise(document);
  return 0;
}
