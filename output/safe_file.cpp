#include "output/safe_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>

#include "output/error_info.h"

int TSafeFile::Open() {
  // A link is followed so that the file it names is replaced, not the link.
  std::error_code ec;
  std::filesystem::path target(final_);
  if (std::filesystem::is_symlink(std::filesystem::symlink_status(target, ec))) {
    const std::filesystem::path resolved = std::filesystem::weakly_canonical(target, ec);
    if (ec) return kErrDiskRead;
    target = resolved;
    final_ = target.string();
  }
  struct stat old {};
  bool hasOld = false;
  if (::stat(final_.c_str(), &old) == 0) {
    if (S_ISDIR(old.st_mode)) return kErrDiskWrite;
    hasOld = true;
  } else if (errno != ENOENT) {
    return kErrDiskRead;
  }
  std::filesystem::path folder = target.parent_path();
  if (folder.empty()) folder = ".";
  int fd = -1;
  for (int n = 0; n < 1000 && fd < 0; ++n) {
    temp_ = (folder / (".trevisk-" + std::to_string(::getpid()) + "-" + std::to_string(n) + ".tmp")).string();
    fd = ::open(temp_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0 && errno != EEXIST) break;
  }
  if (fd < 0) {
    temp_.clear();
    return kErrDiskWrite;
  }
  // The new file keeps the old one's permissions; a failure here only leaves the default mode.
  if (hasOld) (void)::fchmod(fd, old.st_mode & 07777);
  file_ = ::fdopen(fd, "w");
  if (file_ == nullptr) {
    ::close(fd);
    return kErrDiskWrite;
  }
  std::setvbuf(file_, nullptr, _IOFBF, 1 << 16);
  sink_ = std::make_unique<TFileSink>(file_);
  return kErrNone;
}

int TSafeFile::Commit(const std::filesystem::file_time_type* time) {
  bool ok = sink_->IoResult() == 0 && std::fflush(file_) == 0 && std::ferror(file_) == 0;
  // Some file systems cannot sync a file; that is no write failure.
  if (ok && ::fsync(::fileno(file_)) != 0 && errno != EINVAL && errno != ENOTSUP) ok = false;
  const bool closed = std::fclose(file_) == 0;
  file_ = nullptr;
  std::error_code ec;
  if (ok && closed && time != nullptr) std::filesystem::last_write_time(temp_, *time, ec);
  if (!ok || !closed || ec || std::rename(temp_.c_str(), final_.c_str()) != 0) return kErrDiskWrite;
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
