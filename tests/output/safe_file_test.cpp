/*
 * Checks saving through a temporary file that takes the place of the target on Commit. Save runs
 * the whole sequence of Open, writing to the sink and Commit, and returns the first error code.
 * The tests then look at the folder: the target holds either its old or its new text, and no
 * temporary file is left. The kind decides how links and write protection are treated, and a save
 * also clears away what ended processes left behind.
 */
#include "output/safe_file.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include "output/error_info.h"
#include "tests/test_support.h"

namespace {

namespace fs = std::filesystem;

class SafeFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetGlobals();
    std::string name = (fs::temp_directory_path() / "safe_file_test-XXXXXX").string();
    // mkdtemp replaces the X's in the string itself, so name holds the real folder only after this
    // call.
    ASSERT_NE(::mkdtemp(name.data()), nullptr);
    folder_ = name;
  }
  void TearDown() override {
    // With an error code remove_all does not throw, so a failed cleanup does not hide the test's
    // own result.
    std::error_code ec;
    fs::remove_all(folder_, ec);
    ResetGlobals();
  }

  fs::path Write(const std::string& name, const std::string& text) const {
    std::ofstream(folder_ / name, std::ios::binary) << text;
    return folder_ / name;
  }
  // Includes names that begin with a dot, so a forgotten temporary file shows up in the
  // comparisons.
  std::set<std::string> Names() const {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder_)) names.insert(entry.path().filename().string());
    return names;
  }

  fs::path folder_;
};

// 0 and the file holds `text`, or the code of the first step that failed.
int Save(const fs::path& path, const std::string& text, TSafeFile::TKind kind = TSafeFile::UserFile) {
  TSafeFile file(path.string(), kind);
  if (const int code = file.Open(); code != 0) return code;
  // The result of the write is not looked at here; a failure has to come out in the code from
  // Commit.
  Write(file.Sink(), text);
  return file.Commit();
}

TEST_F(SafeFileTest, AUsersLinkIsFollowedAndTheFileItNamesReplaced) {
  const fs::path target = Write("target.nex", "old\n");
  fs::create_symlink(target, folder_ / "link.nex");
  ASSERT_EQ(Save(folder_ / "link.nex", "new\n"), 0);
  EXPECT_TRUE(fs::is_symlink(folder_ / "link.nex"));
  EXPECT_EQ(ReadText(target), "new\n");
}

TEST_F(SafeFileTest, AnOwnFileReplacesALinkAtItsNameAndNeverWritesThroughIt) {
  const fs::path other = Write("other.txt", "the user's file\n");
  fs::create_symlink(other, folder_ / "s.tvs");
  ASSERT_EQ(Save(folder_ / "s.tvs", "stream", TSafeFile::OwnFile), 0);
  EXPECT_FALSE(fs::is_symlink(folder_ / "s.tvs"));
  EXPECT_EQ(ReadText(folder_ / "s.tvs"), "stream");
  EXPECT_EQ(ReadText(other), "the user's file\n");
  // A dangling link is replaced as well, and nothing is made where it pointed.
  fs::remove(folder_ / "s.tvs");
  fs::create_symlink(folder_ / "nowhere.txt", folder_ / "s.tvs");
  ASSERT_EQ(Save(folder_ / "s.tvs", "stream", TSafeFile::OwnFile), 0);
  EXPECT_FALSE(fs::exists(folder_ / "nowhere.txt"));
  EXPECT_EQ(Names(), (std::set<std::string>{"other.txt", "s.tvs"}));
}

// Replacing a file by a rename needs write permission on the folder only, so protection of the
// file itself is respected only if it is tested for. That holds for user files; an OwnFile is
// replaced regardless.
TEST_F(SafeFileTest, AWriteProtectedFileIsNotReplaced) {
  const fs::path path = Write("ro.nex", "keep\n");
  fs::permissions(path, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  EXPECT_EQ(Save(path, "new\n"), kErrDiskWrite);
  EXPECT_EQ(ErrorInfo().SystemError, EACCES);
  EXPECT_EQ(ReadText(path), "keep\n");
  EXPECT_EQ(Names(), std::set<std::string>{"ro.nex"});
  // Through a link too; a stream of our own at that name is replaced all the same.
  fs::create_symlink(path, folder_ / "link.nex");
  EXPECT_EQ(Save(folder_ / "link.nex", "new\n"), kErrDiskWrite);
  EXPECT_EQ(ReadText(path), "keep\n");
  EXPECT_EQ(Save(path, "stream", TSafeFile::OwnFile), 0);
  EXPECT_EQ(ReadText(path), "stream");
}

TEST_F(SafeFileTest, FailuresLeaveTheSystemsReason) {
  fs::create_directory(folder_ / "dir.nex");
  EXPECT_EQ(Save(folder_ / "dir.nex", "x"), kErrDiskWrite);
  EXPECT_EQ(ErrorInfo().SystemError, EISDIR);
  // Cleared between the steps, so that each reason can only come from the save just made.
  ResetErrorInfo();
  EXPECT_EQ(Save(folder_ / "no such folder" / "a.nex", "x"), kErrDiskWrite);
  EXPECT_EQ(ErrorInfo().SystemError, ENOENT);
  ResetErrorInfo();
  EXPECT_EQ(ErrorInfo().SystemError, 0);

  // A write past the file-size limit fails as on a full disk (EFBIG), in a child of its own.
  const pid_t child = ::fork();
  // The size limit and the ignored signal would affect later tests, so they are set in the child.
  // It leaves by _exit, which skips the exit handlers and buffered output copied from the parent.
  if (child == 0) {
    // By default SIGXFSZ ends the process; ignored, it lets the write fail with EFBIG.
    std::signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{100, 100};
    // Status 2 means the limit could not be set, as distinct from 1 for a wrong result of the
    // save.
    if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) ::_exit(2);
    const int code = Save(folder_ / "big.nex", std::string(100000, 'x'));
    ::_exit(code == kErrDiskWrite && ErrorInfo().SystemError == EFBIG ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(Names(), std::set<std::string>{"dir.nex"});
}

// A process that has ended, so that its number names no process (for the short while it takes).
pid_t EndedProcess() {
  const pid_t child = ::fork();
  if (child == 0) ::_exit(0);
  int status = 0;
  ::waitpid(child, &status, 0);
  return child;
}

TEST_F(SafeFileTest, TheNextSaveRemovesTheTemporaryFilesOfEndedProcesses) {
  const std::string ended = std::to_string(EndedProcess());
  // Signal 0 sends nothing and only asks whether the process exists.
  ASSERT_NE(::kill(std::stoi(ended), 0), 0);
  const std::string running = std::to_string(::getppid());
  const std::string own = std::to_string(::getpid());
  Write(".trevisk-" + ended + "-0.tmp", std::string(1000, 'x'));
  Write(".trevisk-" + ended + "-17.tmp", "x");
  // Kept: a running process's, this process's own, names not of the form, and what is no file.
  const std::set<std::string> kept = {
      ".trevisk-" + running + "-0.tmp", ".trevisk-" + own + "-5.tmp", ".trevisk-" + ended + "-x.tmp",
      ".trevisk-" + ended + ".tmp",     "trevisk-" + ended + "-0.tmp", ".trevisk-" + ended + "-0.tmp.bak",
      "keep.nex"};
  for (const std::string& name : kept) Write(name, "x");
  fs::create_directory(folder_ / (".trevisk-" + ended + "-1.tmp"));
  // The name has the form of a leftover but is a link, so it must stay, and so must the file it
  // points to.
  fs::create_symlink(folder_ / "keep.nex", folder_ / (".trevisk-" + ended + "-2.tmp"));

  ASSERT_EQ(Save(folder_ / "saved.nex", "new\n"), 0);
  std::set<std::string> expected = kept;
  expected.insert({"saved.nex", ".trevisk-" + ended + "-1.tmp", ".trevisk-" + ended + "-2.tmp"});
  EXPECT_EQ(Names(), expected);
  EXPECT_EQ(ReadText(folder_ / "keep.nex"), "x");
}

}  // namespace
