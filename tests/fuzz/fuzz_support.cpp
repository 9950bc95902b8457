#include "tests/fuzz/fuzz_support.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "core/byte_stream.h"
#include "core/tree.h"
#include "files/nexus_reader.h"
#include "files/nexus_writer.h"
#include "files/object_stream.h"
#include "files/tree_file.h"
#include "output/error_info.h"
#include "output/text_sink.h"
#include "profile/profile.h"

namespace {

// Enough trees to reach every code path of decoding and drawing without making a file of 16 384
// trees cost seconds per input.
constexpr int kTreesExercised = 40;

const std::string& Folder() {
  // A plain array: the exit handler below still finds it after the string has been destroyed.
  static char name[] = "/tmp/trevisk-fuzz-XXXXXX";
  static const std::string folder = [] {
    if (::mkdtemp(name) == nullptr) std::abort();
    // A run ends through exit() when its time is up; a crash leaves the folder for a look.
    std::atexit([] {
      std::error_code ec;
      std::filesystem::remove_all(name, ec);
    });
    return std::string(name);
  }();
  return folder;
}

}  // namespace

std::string WriteInputFile(const std::string& name, const uint8_t* data, std::size_t size) {
  const std::string path = Folder() + "/" + name;
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) std::abort();
  if (size > 0 && std::fwrite(data, 1, size, file) != size) std::abort();
  if (std::fclose(file) != 0) std::abort();
  return path;
}

void Exercise(const TTreeFile& document) {
  for (int p = 0; p <= document.LastProfile; ++p) {
    const TProfile* profile = document.Profile(p);
    if (profile == nullptr) std::abort();
    const int last = std::min(profile->TreeCount(), kTreesExercised);
    for (int i = 1; i <= last; ++i) {
      TTree tree;
      if (profile->GetTree(i, tree, true)) {
        TStringSink sink;
        tree.WriteNewick(sink, profile->Labels);
      }
    }
    TStringSink drawing;
    (void)profile->ListTrees(drawing, 1, std::min(last, 3), false, true);
  }
  TByteWriter out;
  if (!StoreDocument(document, out)) return;
  TTreeFile loaded;
  if (!LoadDocument(out.Data(), loaded)) std::abort();
  TByteWriter again;
  if (!StoreDocument(loaded, again) || again.Data() != out.Data()) std::abort();
}

void SaveAndReadAgain(TTreeFile& document) {
  document.FileName = Folder() + "/saved.nex";
  if (!SaveNexus(document)) return;
  TTreeFile again;
  ReadFile(again, document.FileName);
  if (HasError() || again.LastProfile != document.LastProfile) std::abort();
  for (int p = 0; p <= document.LastProfile; ++p) {
    if (again.Profile(p)->TreeCount() != document.Profile(p)->TreeCount()) std::abort();
    if (again.Profile(p)->Labels.LabelCount != document.Profile(p)->Labels.LabelCount) std::abort();
  }
}
