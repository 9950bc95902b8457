// Test helper: a fresh copy of the examples folder, made the current folder while it lives, so
// that reports name files without a folder and the files that commands write land there.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

class TExampleFolder {
 public:
  explicit TExampleFolder(const std::string& prefix)
      : saved_(std::filesystem::current_path()),
        path_(std::filesystem::path(::testing::TempDir()) /
              (prefix + std::to_string(::getpid()) + "_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name())) {
    std::filesystem::remove_all(path_);
    std::filesystem::create_directories(path_);
    for (const auto& entry : std::filesystem::directory_iterator(TREVISK_EXAMPLES)) {
      std::filesystem::copy_file(entry.path(), path_ / entry.path().filename());
    }
    std::filesystem::current_path(path_);
  }
  ~TExampleFolder() {
    std::filesystem::current_path(saved_);
    std::filesystem::remove_all(path_);
  }
  TExampleFolder(const TExampleFolder&) = delete;
  TExampleFolder& operator=(const TExampleFolder&) = delete;

  const std::filesystem::path& Path() const { return path_; }

 private:
  std::filesystem::path saved_;
  std::filesystem::path path_;
};
