#include "output/safe_file.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <filesystem>
#include <string_view>
#include <system_error>

#include "output/error_info.h"

namespace {

constexpr std::string_view kTempPrefix = ".trevisk-";
constexpr std::string_view kTempSuffix = ".tmp";

std::string TempName(int n) {
  return std::string(kTempPrefix) + std::to_string(::getpid()) + "-" + std::to_string(n) + std::string(kTempSuffix);
}

// The process number of a name ".trevisk-PID-N.tmp", or 0 when the name is not of that form.
pid_t TempOwner(std::string_view name) {
  if (!name.starts_with(kTempPrefix) || !name.ends_with(kTempSuffix)) return 0;
  name.remove_prefix(kTempPrefix.size());
  name.remove_suffix(kTempSuffix.size());
  const size_t dash = name.find('-');
  if (dash == std::string_view::npos || dash == 0 || dash + 1 == name.size()) return 0;
  long pid = 0;
  const auto [end, ec] = std::from_chars(name.data(), name.data() + dash, pid);
  if (ec != std::errc() || end != name.data() + dash || pid <= 0) return 0;
  for (const char c : name.substr(dash + 1)) {
    if (c < '0' || c > '9') return 0;
  }
  return static_cast<pid_t>(pid);
}

// A process of another user answers EPERM: it runs, and its file is kept.
bool ProcessIsGone(pid_t pid) { return ::kill(pid, 0) != 0 && errno == ESRCH; }

}  // namespace

void RemoveLeftoverTemporaryFiles(const std::filesystem::path& folder) {
  std::error_code ec;
  for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    const pid_t owner = TempOwner(it->path().filename().native());
    if (owner == 0 || owner == ::getpid() || !ProcessIsGone(owner)) continue;
    std::error_code status;
    if (!std::filesystem::is_regular_file(it->symlink_status(status))) continue;
    std::filesystem::remove(it->path(), status);
  }
}

int TSafeFile::Failure(int code, int systemError) {
  ErrorInfo().SystemError = systemError;
  return code;
}

int TSafeFile::Open() {
  std::error_code ec;
  std::filesystem::path target(final_);
  if (kind_ == UserFile && std::filesystem::is_symlink(std::filesystem::symlink_status(target, ec))) {
    const std::filesystem::path resolved = std::filesystem::weakly_canonical(target, ec);
    if (ec) return Failure(kErrDiskRead, ec.value());
    target = resolved;
    final_ = target.string();
  }
  // Our own file is looked at, not what a link there names.
  struct stat old {};
  bool hasOld = false;
  const int examined = kind_ == UserFile ? ::stat(final_.c_str(), &old) : ::lstat(final_.c_str(), &old);
  if (examined == 0) {
    if (S_ISDIR(old.st_mode)) return Failure(kErrDiskWrite, EISDIR);
    hasOld = S_ISREG(old.st_mode);
  } else if (errno != ENOENT) {
    return Failure(kErrDiskRead, errno);
  }
  // A file without any write permission, or one the user may not write, is not the user's to
  // replace, even though the folder would let us.
  if (hasOld && kind_ == UserFile) {
    if ((old.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) return Failure(kErrDiskWrite, EACCES);
    if (::access(final_.c_str(), W_OK) != 0) return Failure(kErrDiskWrite, errno);
  }
  std::filesystem::path folder = target.parent_path();
  if (folder.empty()) folder = ".";
  RemoveLeftoverTemporaryFiles(folder);
  int fd = -1;
  int reason = 0;
  for (int n = 0; n < 1000 && fd < 0; ++n) {
    temp_ = (folder / TempName(n)).string();
    fd = ::open(temp_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    reason = fd < 0 ? errno : 0;
    if (fd < 0 && reason != EEXIST) break;
  }
  if (fd < 0) {
    temp_.clear();
    return Failure(kErrDiskWrite, reason);
  }
  // The new file keeps the old one's permissions; a failure here only leaves the default mode.
  if (hasOld) (void)::fchmod(fd, old.st_mode & 07777);
  file_ = ::fdopen(fd, "w");
  if (file_ == nullptr) {
    reason = errno;
    ::close(fd);
    return Failure(kErrDiskWrite, reason);
  }
  std::setvbuf(file_, nullptr, _IOFBF, 1 << 16);
  sink_ = std::make_unique<TFileSink>(file_);
  return kErrNone;
}

int TSafeFile::Commit(const std::filesystem::file_time_type* time) {
  int reason = sink_->SystemError();
  bool ok = sink_->IoResult() == 0;
  if (ok && (std::fflush(file_) != 0 || std::ferror(file_) != 0)) {
    reason = errno;
    ok = false;
  }
  // Some file systems cannot sync a file; that is no write failure.
  if (ok && ::fsync(::fileno(file_)) != 0 && errno != EINVAL && errno != ENOTSUP) {
    reason = errno;
    ok = false;
  }
  const bool closed = std::fclose(file_) == 0;
  if (ok && !closed) reason = errno;
  file_ = nullptr;
  if (!ok || !closed) return Failure(kErrDiskWrite, reason);
  std::error_code ec;
  if (time != nullptr) std::filesystem::last_write_time(temp_, *time, ec);
  if (ec) return Failure(kErrDiskWrite, ec.value());
  // rename replaces a link at the final name; it never writes through it.
  if (std::rename(temp_.c_str(), final_.c_str()) != 0) return Failure(kErrDiskWrite, errno);
  temp_.clear();
  return kErrNone;
}

void TSafeFile::Discard() {
  if (file_ != nullptr) {
    std::fclose(file_);
    file_ = nullptr;
  }
  if (!temp_.empty()) {
    std::remove(temp_.c_str());
    temp_.clear();
  }
}
