// The subcommands of a RANDOM or ALL command, as a TREES block holds them, read through the NEXUS
// reader. The first byte chooses the command and whether a TAXA block comes first (which makes
// an NTAX subcommand a repeat). Sizes are left as they come: NTREES=10000 or ALL with 100 leaves
// are slow inputs, but they are inputs a file may hold.
#include <cstddef>
#include <cstdint>
#include <string>

#include "files/nexus_reader.h"
#include "files/tree_file.h"
#include "output/error_info.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const bool allTrees = (data[0] & 1) != 0;
  const bool withTaxa = (data[0] & 2) != 0;
  std::string text = "#NEXUS\n";
  if (withTaxa) text += "BEGIN TAXA;\n\tDIMENSIONS NTAX=5;\n\tTAXLABELS a b c d e;\nEND;\n";
  text += allTrees ? "BEGIN TREES;\n\tALL " : "BEGIN TREES;\n\tRANDOM ";
  text.append(reinterpret_cast<const char*>(data + 1), size - 1);
  ResetGlobals();
  const std::string path =
      WriteInputFile("generate.nex", reinterpret_cast<const uint8_t*>(text.data()), text.size());
  TTreeFile document;
  ReadFile(document, path);
  if (HasError()) return 0;
  Exercise(document);
  SaveAndReadAgain(document);
  return 0;
}
