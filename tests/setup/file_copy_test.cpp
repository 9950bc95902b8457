/*
 * Runs CopySetupFile on real files and compares its result code, the bytes on disk and the calls
 * it makes to a TCopyProgress. TRecordingProgress keeps those calls and can ask for a cancel;
 * Bytes makes contents in which a lost or repeated chunk shows. MeterTotal and MeterStep are
 * tested without files, and the meter values expected of the copies follow from their rounding.
 */
#include "setup/file_copy.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/setup/temp_folder.h"

namespace {

namespace fs = std::filesystem;

// Records what the meter is told; cancels after `cancelAfter` chunks when asked to.
class TRecordingProgress final : public TCopyProgress {
 public:
  void SetFileTotal(uint32_t total) override { totals.push_back(total); }
  void SetFileDone(uint32_t done) override { dones.push_back(done); }
  // The count goes up before it is compared, so a cancelAfter of 2 answers true at the second
  // call; the default of -1 is never met by a count that rises from 0.
  bool DispatchAndCheckCancel() override { return ++chunks == cancelAfter; }

  std::vector<uint32_t> totals;
  std::vector<uint32_t> dones;
  int chunks = 0;
  int cancelAfter = -1;
};

// Byte i and byte i + 10241 differ by 171 or 172 modulo 256: the product adds 131 and the quotient
// 40 or 41. A repeated or swapped chunk therefore spoils the comparison, which a file of equal
// bytes would not show.
std::string Bytes(size_t size) {
  std::string text(size, '\0');
  for (size_t i = 0; i < size; ++i) text[i] = static_cast<char>((i * 131 + i / 251) & 0xFF);
  return text;
}

TEST(MeterUnits, FilesAbove1024BytesAreMeteredInKilobytes) {
  struct TCase {
    uint64_t size;
    uint32_t total;
    uint32_t fullChunkStep;
  };
  // The unit depends on the size of the whole file, not of the chunk: 1024 bytes stay bytes, 1025
  // become 1 kilobyte. Divisions round down, so 5000000000 bytes give 4882812, which fits a 32-bit
  // meter where the byte count would not.
  const std::vector<TCase> cases = {
      {0, 0, 10241},   {1, 1, 10241},        {1024, 1024, 10241},          {1025, 1, 10},
      {10241, 10, 10}, {1u << 20, 1024, 10}, {5000000000ull, 4882812, 10},
  };
  for (const TCase& c : cases) {
    EXPECT_EQ(MeterTotal(c.size), c.total) << c.size;
    EXPECT_EQ(MeterStep(c.size, kCopyChunk), c.fullChunkStep) << c.size;
  }
  EXPECT_EQ(MeterStep(1025, 1025), 1u);
  EXPECT_EQ(MeterStep(1024, 1024), 1024u);
}

// The meter and the chunks for files around the edges: a chunk is 10 241 bytes.
TEST(CopySetupFile, CopiesInChunksAndMovesTheMeter) {
  struct TCase {
    size_t size;
    uint32_t total;
    std::vector<uint32_t> dones;  // after the opening 0
  };
  const std::vector<TCase> cases = {
      {0, 0, {}},
      {1024, 1024, {1024}},
      {1025, 1, {1}},
      {10241, 10, {10}},
      {10242, 10, {10, 10}},  // the last byte is a chunk of its own, which adds 1 div 1024 = 0
      {30723, 30, {10, 20, 30}},
  };
  TTempFolder folder("file_copy_");
  for (const TCase& c : cases) {
    const std::string source = folder / ("in" + std::to_string(c.size));
    const std::string destination = folder / ("out" + std::to_string(c.size));
    WriteText(source, Bytes(c.size));
    TRecordingProgress progress;
    ASSERT_EQ(CopySetupFile(source, destination, progress), TCopyResult::Copied) << c.size;
    EXPECT_EQ(ReadText(destination), Bytes(c.size)) << c.size;
    EXPECT_EQ(progress.totals, std::vector<uint32_t>{c.total}) << c.size;
    // The meter is set to 0 before the first chunk, even for an empty file, which then has no
    // chunk and no cancel check.
    std::vector<uint32_t> dones = {0};
    dones.insert(dones.end(), c.dones.begin(), c.dones.end());
    EXPECT_EQ(progress.dones, dones) << c.size;
    EXPECT_EQ(progress.chunks, static_cast<int>(c.dones.size())) << c.size;
  }
}

// Between two kinds of file system the kernel may refuse to copy: the chunks then go through
// the process, with the same meter.
TEST(CopySetupFile, CopiesBetweenFileSystems) {
  struct stat shm {};
  struct stat temp {};
  if (::stat("/dev/shm", &shm) != 0 || ::stat(::testing::TempDir().c_str(), &temp) != 0 ||
      shm.st_dev == temp.st_dev) {
    GTEST_SKIP() << "no second file system at /dev/shm";
  }
  TTempFolder folder("file_copy_");
  const fs::path source = fs::path("/dev/shm") / ("trevisk_file_copy_" + std::to_string(::getpid()));
  WriteText(source, Bytes(3 * kCopyChunk + 7));
  TRecordingProgress progress;
  const TCopyResult result = CopySetupFile(source, folder / "copy", progress);
  const std::string copied = ReadText(folder / "copy");
  fs::remove(source);
  EXPECT_EQ(result, TCopyResult::Copied);
  EXPECT_EQ(copied, Bytes(3 * kCopyChunk + 7));
  // The last 7 bytes are a fourth chunk that adds 0 kilobytes, hence the repeated 30.
  EXPECT_EQ(progress.dones, (std::vector<uint32_t>{0, 10, 20, 30, 30}));
}

TEST(CopySetupFile, KeepsPermissionBitsAndTimes) {
  TTempFolder folder("file_copy_");
  const std::string program = folder / "program";
  WriteText(program, "#!/bin/sh\necho hello\n");
  ASSERT_EQ(::chmod(program.c_str(), 0751), 0);
  const fs::file_time_type then = fs::file_time_type::clock::now() - std::chrono::hours(24 * 400);
  fs::last_write_time(program, then);
  // The old file is longer than the new one, 40 bytes against 21, so a copy that did not shorten
  // it would leave a tail behind.
  WriteText(folder / "copy", "an older file, replaced, with other bits");
  ASSERT_EQ(::chmod((folder / "copy").c_str(), 0600), 0);

  TRecordingProgress progress;
  ASSERT_EQ(CopySetupFile(program, folder / "copy", progress), TCopyResult::Copied);
  struct stat copied {};
  ASSERT_EQ(::stat((folder / "copy").c_str(), &copied), 0);
  EXPECT_EQ(copied.st_mode & 07777, 0751u);
  EXPECT_EQ(fs::last_write_time(folder / "copy"), then);
  EXPECT_EQ(ReadText(folder / "copy"), "#!/bin/sh\necho hello\n");
}

// The cancel is looked at after a chunk is written: two checks leave two whole chunks, 20482
// bytes. The source is dated two days back so that a date carried over could not be mistaken for
// the time of writing.
TEST(CopySetupFile, ACancelEndsTheCopyAfterItsChunkAndKeepsNoDate) {
  TTempFolder folder("file_copy_");
  WriteText(folder / "big", Bytes(5 * kCopyChunk));
  fs::last_write_time(folder / "big", fs::file_time_type::clock::now() - std::chrono::hours(48));
  TRecordingProgress progress;
  progress.cancelAfter = 2;
  EXPECT_EQ(CopySetupFile(folder / "big", folder / "part", progress), TCopyResult::Cancelled);
  EXPECT_EQ(progress.chunks, 2);
  EXPECT_EQ(fs::file_size(folder / "part"), 2 * kCopyChunk);
  EXPECT_NE(fs::last_write_time(folder / "part"), fs::last_write_time(folder / "big"));
}

TEST(CopySetupFile, FailsWithoutHarm) {
  TTempFolder folder("file_copy_");
  WriteText(folder / "keep", "precious");
  fs::create_directories(folder / "folder");
  struct TCase {
    std::string source;
    std::string destination;
  };
  const std::vector<TCase> cases = {
      {folder / "missing", folder / "out"},       // no source
      {folder / "folder", folder / "out"},        // a folder is no file to copy
      {folder / "keep", folder / "no/such/dir"},  // the destination's folder is missing
      {folder / "keep", folder / "keep"},         // onto itself: it would be emptied
      {folder / "keep", (folder.Path() / "folder/../keep").string()},
      {folder / "keep", folder / "folder"},  // a folder cannot be replaced
  };
  for (const TCase& c : cases) {
    TRecordingProgress progress;
    EXPECT_EQ(CopySetupFile(c.source, c.destination, progress), TCopyResult::Failed)
        << c.source << " " << c.destination;
  }
  // The copy onto itself must be refused under both spellings of the path, or this text would be
  // gone. A source that cannot be copied must not leave an empty "out" either.
  EXPECT_EQ(ReadText(folder / "keep"), "precious");
  EXPECT_FALSE(fs::exists(folder / "out"));
}

// A disk that fills up part-way: writes beyond the process's file-size limit fail, as they
// would on a full disk, so the copy must not count a short file as copied.
TEST(CopySetupFile, AFullDiskFailsTheCopy) {
  TTempFolder folder("file_copy_");
  WriteText(folder / "data", Bytes(3 * kCopyChunk));
  // The limit holds for a whole process, so a child takes it on and reports through its exit
  // status; _exit ends it without running destructors or the remaining tests.
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // Writing past the limit raises SIGXFSZ, which ends the process by default; with the signal
    // ignored the write fails with an error instead.
    std::signal(SIGXFSZ, SIG_IGN);
    // The limit is 10341 bytes: the first chunk fits and the second gets 100 bytes in, which is
    // the size the parent finds at the end.
    const struct rlimit limit = {kCopyChunk + 100, kCopyChunk + 100};
    TRecordingProgress progress;
    const bool failed = ::setrlimit(RLIMIT_FSIZE, &limit) == 0 &&
                        CopySetupFile(folder / "data", folder / "copy", progress) == TCopyResult::Failed;
    ::_exit(failed ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_EQ(fs::file_size(folder / "copy"), kCopyChunk + 100);
}

}  // namespace
