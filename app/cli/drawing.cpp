/*
 * Decides whether a parsed command draws, finds the program that can draw, and runs a whole script
 * in it as a child process. The script travels through an in-memory file that becomes the child's
 * standard input, while the child writes straight to the descriptors behind the caller's two
 * streams. The caller blocks until the child ends and gets its exit status.
 */
#include "app/cli/drawing.h"

#include <spawn.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <variant>
#include <vector>

#include "app/cli/runner.h"

extern char** environ;

namespace {

constexpr const char* kDrawingProgramName = "trevisk-cli-pictures";

struct TDrawsVisitor {
  bool operator()(const TPictureOptions&) const { return true; }
  bool operator()(const TPrintOptions&) const { return true; }
  bool operator()(const TReconcileCommand& c) const { return !c.Picture.FileName.empty(); }
  bool operator()(const TStatisticsCommand& c) const { return !c.PictureFile.empty(); }
  bool operator()(const TDistancesCommand& c) const { return !c.PictureFile.empty(); }
  bool operator()(const TCompareWithCommand& c) const { return !c.PictureFile.empty(); }
  bool operator()(const TMapAllCommand& c) const { return !c.PictureFile.empty(); }
  // The exact overloads above win over this template, so a new command type counts as not drawing
  // until it gets an overload of its own.
  template <typename Other>
  bool operator()(const Other&) const {
    return false;
  }
};

bool Executable(const std::string& path) { return ::access(path.c_str(), X_OK) == 0; }

// The script as a file in memory, read from its start; -1 when none can be made.
int ScriptFile(std::string_view script) {
  const int fd = ::memfd_create("trevisk-script", MFD_CLOEXEC);
  if (fd < 0) return -1;
  size_t written = 0;
  while (written < script.size()) {
    const ssize_t n = ::write(fd, script.data() + written, script.size() - written);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      ::close(fd);
      return -1;
    }
    written += static_cast<size_t>(n);
  }
  // Duplicated descriptors share one offset, now at the end of the script; without the rewind the
  // child would read nothing.
  if (::lseek(fd, 0, SEEK_SET) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

}  // namespace

bool CommandDraws(const TCliCommand& command) { return std::visit(TDrawsVisitor{}, command); }

std::string DrawingProgram() {
  std::error_code ec;
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (!ec) {
    // For /usr/bin the second place normalises to /usr/libexec/trevisk.
    for (const std::filesystem::path& place :
         {self.parent_path(), self.parent_path() / ".." / "libexec" / "trevisk"}) {
      const std::string program = (place / kDrawingProgramName).lexically_normal().string();
      if (Executable(program)) return program;
    }
  }
#ifdef TREVISK_BUILD_DRAWING_PROGRAM
  if (Executable(TREVISK_BUILD_DRAWING_PROGRAM)) return TREVISK_BUILD_DRAWING_PROGRAM;
#endif
  return {};
}

int RunInDrawingProgram(const TCliOptions& options, std::string_view script, std::FILE* out, std::FILE* err) {
  const std::string program = DrawingProgram();
  if (program.empty()) {
    std::fprintf(err,
                 "trevisk-cli: this script draws, which needs %s beside trevisk-cli, and it is not there\n",
                 kDrawingProgramName);
    return kExitFailed;
  }
  const int scriptFile = ScriptFile(script);
  std::vector<std::string> arguments{program};
  if (options.Ascii) arguments.emplace_back("--ascii");
  if (options.EchoFile) {
    arguments.emplace_back("--echo");
    arguments.push_back(*options.EchoFile);
  }
  arguments.emplace_back("-");
  std::vector<char*> argv;
  // These pointers lead into the strings of arguments, which must not grow or change from here
  // until the spawn.
  for (std::string& a : arguments) argv.push_back(a.data());
  argv.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The copy at descriptor 0 stays open across the exec, while MFD_CLOEXEC closes the original in
  // the child.
  posix_spawn_file_actions_adddup2(&actions, scriptFile, 0);
  posix_spawn_file_actions_adddup2(&actions, ::fileno(out), 1);
  posix_spawn_file_actions_adddup2(&actions, ::fileno(err), 2);
  // The child bypasses these buffers, so text still held here would otherwise appear after its
  // output.
  std::fflush(out);
  std::fflush(err);
  pid_t child = 0;
  // posix_spawn returns its error number instead of setting errno.
  const int spawned =
      scriptFile < 0 ? errno : posix_spawn(&child, program.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (scriptFile >= 0) ::close(scriptFile);
  if (spawned != 0) {
    std::fprintf(err, "trevisk-cli: cannot start %s: %s\n", program.c_str(), std::strerror(spawned));
    return kExitFailed;
  }
  // Ctrl-C reaches the drawing program too, which stops its command; this one waits for it.
  int status = 0;
  // The interrupt handler is installed without SA_RESTART, so Ctrl-C can end the wait with EINTR
  // while the child still runs.
  while (::waitpid(child, &status, 0) < 0) {
    if (errno != EINTR) return kExitFailed;
  }
  // A child killed by a signal has no exit status and counts as failed.
  return WIFEXITED(status) ? WEXITSTATUS(status) : kExitFailed;
}
