// Arbitrary bytes as a file of one of the five import formats; the first byte chooses the format.
#include <array>
#include <cstddef>
#include <cstdint>

#include "files/import.h"
#include "files/tree_file.h"
#include "output/error_info.h"
#include "profile/profile.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  static constexpr std::array<int, 5> kFormats = {ftNexus, ftHennig86, ftPhylip, ftTrevisk, ftContree};
  const int format = kFormats[data[0] % kFormats.size()];
  ResetGlobals();
  const std::string path = WriteInputFile("input.tre", data + 1, size - 1);
  TTreeFile document;
  ImportFile(document, path, format);
  if (HasError()) return 0;
  Exercise(document);
  SaveAndReadAgain(document);
  return 0;
}
