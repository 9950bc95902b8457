// Test helper: an installed trevisk-cli runs the demo script of an installed examples folder.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/clock_variable.h"
#include "tests/setup/run_program.h"
#include "tests/setup/temp_folder.h"

inline std::string Replace(std::string text, const std::string& from, const std::string& to) {
  for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
  return text;
}

// The examples are copied into `work` and the script's files written there, not into /tmp where
// the batch front end's own tests run it. Its reports are the golden ones up to the saves, whose
// texts name the files.
inline void ExpectDemoRuns(const std::filesystem::path& program, const std::filesystem::path& examples,
                           const std::filesystem::path& work) {
  namespace fs = std::filesystem;
  fs::create_directories(work / "examples");
  for (const auto& entry : fs::directory_iterator(examples)) {
    fs::copy_file(entry.path(), work / "examples" / entry.path().filename());
  }
  const std::string here = (work / "trevisk-demo-").string();
  WriteText(work / "examples/demo.tvc",
            Replace(ReadText(work / "examples/demo.tvc"), "/tmp/trevisk-demo-", here));
  ClockVariable clock;
  setenv("TREVISK_CLOCK", "2026-12-21 12:05:00", 1);
  const TProgramRun run = RunProgram({program.string(), "demo.tvc"}, (work / "examples").string());
  EXPECT_EQ(run.Status, 0) << run.Output;
  const std::string golden = ReadText(TREVISK_SOURCE_DIR "/tests/app/golden/demo.txt");
  const std::string saves = "\nCOMMAND: File Save As ";
  ASSERT_NE(golden.find(saves), std::string::npos);
  EXPECT_EQ(run.Output.substr(0, run.Output.find(saves)), golden.substr(0, golden.find(saves)));
  EXPECT_EQ(ReadText(here + "log.out"), run.Output);
  EXPECT_TRUE(fs::exists(here + "primates.tvs"));
}
