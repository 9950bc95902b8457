// What every test program shares: the bytes of a file, and the globals put back as the program
// starts with them, so that no test inherits an error, a progress display, a cancel or a report
// from the one before.
#pragma once

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "output/display_buffer.h"
#include "output/error_info.h"
#include "output/progress.h"

// The file's bytes; empty when it cannot be read.
inline std::string ReadText(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// ErrorInfo empty, no progress display, no cancel, and the display buffer started afresh with the
// program's title (echo off), its date line from the clock as it is now.
inline void ResetGlobals() {
  ResetErrorInfo();
  SetCurrentProgress(nullptr);
  SetCancelRequested(false);
  DisplayBuffer().Init("TREVISK 2.0");
}
