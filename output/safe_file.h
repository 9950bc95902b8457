// Saving a file so that the previous one survives any failure.
#pragma once

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "output/text_sink.h"

// A file written under a temporary name (".trevisk-PID-N.tmp") in the folder of its final name
// and renamed over it only once everything reached the disk, so that the previous file survives
// any failure byte for byte. The temporary file is removed unless Commit succeeded; those left by
// a process that was killed are removed by the next save in that folder.
//
// A file the user named is replaced as an editor replaces it: through a link, to the file it
// names, and never when the user may not write it. A file of the program's own (the object
// stream) replaces whatever stands at its name, a link among it, without following it.
//
// A failure leaves the system's reason (an errno value) in ErrorInfo().SystemError.
class TSafeFile {
 public:
  enum TKind { UserFile, OwnFile };

  explicit TSafeFile(std::string fileName, TKind kind = UserFile) : final_(std::move(fileName)), kind_(kind) {}
  ~TSafeFile() { Discard(); }
  TSafeFile(const TSafeFile&) = delete;
  TSafeFile& operator=(const TSafeFile&) = delete;

  // 0, 100 (the folder or the old file cannot be examined) or 101 (no file can be made there, or
  // the user may not write the old one).
  [[nodiscard]] int Open();
  TFileSink& Sink() { return *sink_; }
  // Flush, sync, close, give the file `time` as its modification time when one is given, rename;
  // 0 or 101.
  [[nodiscard]] int Commit(const std::filesystem::file_time_type* time = nullptr);

 private:
  void Discard();
  // The code with the reason `systemError` recorded.
  static int Failure(int code, int systemError);

  std::string final_;
  TKind kind_;
  std::string temp_;
  std::FILE* file_ = nullptr;
  std::unique_ptr<TFileSink> sink_;
};

// Removes the temporary files of saves in `folder` whose process no longer runs (never those of
// this process, nor a link or a folder of that name); a file that cannot be removed is left.
void RemoveLeftoverTemporaryFiles(const std::filesystem::path& folder);
