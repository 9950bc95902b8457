// Arbitrary bytes as a NEXUS file, read from disk so that the input's buffering, the header check
// and the whole block state machine run as File Open runs them (IMPORT commands included: the
// file may import itself under its own name).
#include <cstddef>
#include <cstdint>

#include "files/nexus_reader.h"
#include "files/tree_file.h"
#include "output/error_info.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  ResetGlobals();
  const std::string path = WriteInputFile("input.nex", data, size);
  TTreeFile document;
  ReadFile(document, path);
  if (HasError()) return 0;
  Exercise(document);
  SaveAndReadAgain(document);
  return 0;
}
