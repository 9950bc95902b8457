// Test helpers of the drawing tests: profiles from NEXUS text, drawings recorded as metafiles,
// files and external programs.
#pragma once

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QPainter>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "draw/metafile.h"
#include "files/nexus_reader.h"
#include "files/tree_file.h"
#include "output/error_info.h"
#include "tests/draw/metafile_reader.h"

namespace draw_test {

// What `draw` records on a metafile device of `width` by `height` units at 600 per inch.
inline TDrawing Record(int width, int height, const std::function<void(QPainter&)>& draw) {
  TMetafileDevice device(width, height, 600);
  QPainter painter(&device);
  draw(painter);
  painter.end();
  return ReadMetafile(device.Bits());
}

// A document read from NEXUS text; fails the test when reading fails.
inline void ReadDocument(TTreeFile& document, std::string_view text) {
  ResetErrorInfo();
  ReadNexusText(document, text, "test.nex");
  ASSERT_EQ(ErrorInfo().Code, 0) << ErrorMessage();
}

inline std::string FileBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

inline void WriteBytes(const std::filesystem::path& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary);
  out << bytes;
}

// Whether a program is on the PATH.
inline bool HasProgram(const std::string& name) {
  return std::system(("command -v " + name + " >/dev/null 2>&1").c_str()) == 0;
}

// Runs a program with an argument vector (no shell); its standard output, and whether it exited 0.
inline bool RunProgram(const std::vector<std::string>& argv, std::string& output) {
  int pipeFds[2];
  if (::pipe(pipeFds) != 0) return false;
  const pid_t child = ::fork();
  if (child == 0) {
    ::dup2(pipeFds[1], 1);
    ::close(pipeFds[0]);
    ::close(pipeFds[1]);
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    ::execvp(args[0], args.data());
    ::_exit(127);
  }
  ::close(pipeFds[1]);
  output.clear();
  char block[4096];
  ssize_t got = 0;
  while ((got = ::read(pipeFds[0], block, sizeof block)) > 0) output.append(block, static_cast<size_t>(got));
  ::close(pipeFds[0]);
  int status = 0;
  if (::waitpid(child, &status, 0) != child) return false;
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// How often `needle` occurs in `text`.
inline int Occurrences(const std::string& text, const std::string& needle) {
  int count = 0;
  for (size_t at = text.find(needle); at != std::string::npos; at = text.find(needle, at + needle.size()))
    ++count;
  return count;
}

// A fresh folder for a test's files, removed afterwards.
class TScratchFolder {
 public:
  TScratchFolder() {
    path_ = std::filesystem::temp_directory_path() /
            ("trevisk-draw-" + std::to_string(::getpid()) + "-" +
             ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(path_);
    std::filesystem::create_directories(path_);
  }
  ~TScratchFolder() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  std::string File(const std::string& name) const { return (path_ / name).string(); }
  const std::filesystem::path& Path() const { return path_; }

 private:
  std::filesystem::path path_;
};

}  // namespace draw_test
