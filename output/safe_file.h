// Saving a file so that the previous one survives any failure.
#pragma once

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "output/text_sink.h"

// A file written under a temporary name in the folder of its final name and renamed over it only
// once everything reached the disk, so that the previous file survives any failure byte for byte.
// The temporary file is removed unless Commit succeeded.
class TSafeFile {
 public:
  explicit TSafeFile(std::string fileName) : final_(std::move(fileName)) {}
  ~TSafeFile() { Discard(); }
  TSafeFile(const TSafeFile&) = delete;
  TSafeFile& operator=(const TSafeFile&) = delete;

  // 0, 100 (the folder or the old file cannot be examined) or 101 (no file can be made there).
  [[nodiscard]] int Open();
  TFileSink& Sink() { return *sink_; }
  // Flush, sync, close, give the file `time` as its modification time when one is given, rename;
  // 0 or 101.
  [[nodiscard]] int Commit(const std::filesystem::file_time_type* time = nullptr);

 private:
  void Discard();

  std::string final_;
  std::string temp_;
  std::FILE* file_ = nullptr;
  std::unique_ptr<TFileSink> sink_;
};
