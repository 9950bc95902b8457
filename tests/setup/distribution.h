// Test helper: the distribution folder scripts/dist writes from the programs of this build, with
// the examples split over two disks.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/setup/run_program.h"

// Writes the distribution into `out`; true when scripts/dist succeeded (its output is reported).
inline bool WriteDistribution(const std::filesystem::path& out, uintmax_t diskSize) {
  std::vector<std::string> argv = {TREVISK_SOURCE_DIR "/scripts/dist", "--build", TREVISK_BUILD_DIR, "--out",
                                   out.string()};
  if (diskSize > 0) argv.insert(argv.end(), {"--disk-size", std::to_string(diskSize)});
  const TProgramRun run = RunProgram(argv);
  EXPECT_EQ(run.Status, 0) << run.Output;
  return run.Status == 0;
}

inline uintmax_t FolderBytes(const std::filesystem::path& folder) {
  uintmax_t bytes = 0;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
    if (entry.is_regular_file()) bytes += entry.file_size();
  }
  return bytes;
}

// Two disks: the first run puts everything on disk 1; a disk of its size without half the
// examples (SETUP.INF counts 4 KB) pushes the rest of the examples onto disk 2.
inline bool WriteTwoDiskDistribution(const std::filesystem::path& out) {
  if (!WriteDistribution(out, 0)) return false;
  const std::filesystem::path disk1 = out / "disk1";
  const uintmax_t examples = FolderBytes(disk1 / "examples");
  const uintmax_t rest = FolderBytes(disk1) - std::filesystem::file_size(disk1 / "SETUP.INF") - examples;
  return WriteDistribution(out, 4096 + rest + examples / 2) && std::filesystem::is_directory(out / "disk2") &&
         !std::filesystem::exists(out / "disk3");
}
