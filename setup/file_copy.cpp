#include "setup/file_copy.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <string>

namespace {

constexpr uint64_t kKilobyteMetering = 1024;

// Closes on every way out.
class TFileDescriptor {
 public:
  explicit TFileDescriptor(int fd) : fd_(fd) {}
  ~TFileDescriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  TFileDescriptor(const TFileDescriptor&) = delete;
  TFileDescriptor& operator=(const TFileDescriptor&) = delete;

  int Get() const { return fd_; }
  bool Valid() const { return fd_ >= 0; }
  // Closing can report a late write error.
  bool Close() {
    const int fd = fd_;
    fd_ = -1;
    return ::close(fd) == 0;
  }

 private:
  int fd_;
};

bool WriteAll(int fd, const char* data, size_t size) {
  while (size > 0) {
    const ssize_t written = ::write(fd, data, size);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return false;
    data += written;
    size -= static_cast<size_t>(written);
  }
  return true;
}

ssize_t ReadSome(int fd, char* data, size_t size) {
  for (;;) {
    const ssize_t got = ::read(fd, data, size);
    if (got >= 0 || errno != EINTR) return got;
  }
}

// One chunk of `length` bytes, fewer only at the end of the file; -1 on an error. The kernel
// copies it when the two file systems let it (no copy through this process, one call instead of
// two); otherwise, and from then on for this file, it goes through `buffer`.
ssize_t CopyChunk(int in, int out, size_t length, char* buffer, bool& inKernel) {
  size_t copied = 0;
  while (copied < length) {
    ssize_t got = 0;
    if (inKernel) {
      got = ::copy_file_range(in, nullptr, out, nullptr, length - copied, 0);
      if (got < 0 && errno == EINTR) continue;
      if (got < 0 && (errno == EXDEV || errno == EINVAL || errno == ENOSYS || errno == EOPNOTSUPP)) {
        inKernel = false;
        continue;
      }
    } else {
      got = ReadSome(in, buffer, length - copied);
      if (got > 0 && !WriteAll(out, buffer, static_cast<size_t>(got))) return -1;
    }
    if (got < 0) return -1;
    if (got == 0) break;
    copied += static_cast<size_t>(got);
  }
  return static_cast<ssize_t>(copied);
}

// The file-mode creation mask, read once: asking umask(2) would change it.
mode_t ProcessUmask() {
  static const mode_t mask = [] {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
      if (line.rfind("Umask:", 0) == 0)
        return static_cast<mode_t>(std::strtoul(line.c_str() + 6, nullptr, 8));
    }
    return static_cast<mode_t>(0777);  // unknown: the bits are always set afterwards
  }();
  return mask;
}

}  // namespace

uint32_t MeterTotal(uint64_t size) {
  return static_cast<uint32_t>(size > kKilobyteMetering ? size / 1024 : size);
}

uint32_t MeterStep(uint64_t size, uint64_t chunk) {
  return static_cast<uint32_t>(size > kKilobyteMetering ? chunk / 1024 : chunk);
}

TCopyResult CopySetupFile(const std::string& source, const std::string& destination,
                          TCopyProgress& progress) {
  progress.SetFileDone(0);
  TFileDescriptor in(::open(source.c_str(), O_RDONLY | O_CLOEXEC));
  struct stat from {};
  if (!in.Valid() || ::fstat(in.Get(), &from) != 0 || !S_ISREG(from.st_mode)) return TCopyResult::Failed;
  struct stat existing {};
  const bool replacing = ::stat(destination.c_str(), &existing) == 0;
  if (replacing && existing.st_dev == from.st_dev && existing.st_ino == from.st_ino)
    return TCopyResult::Failed;
  const mode_t mode = from.st_mode & 0777;
  TFileDescriptor out(::open(destination.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, mode));
  if (!out.Valid()) return TCopyResult::Failed;

  const uint64_t size = static_cast<uint64_t>(from.st_size);
  progress.SetFileTotal(MeterTotal(size));
  uint32_t done = 0;
  uint64_t copied = 0;
  char buffer[kCopyChunk];
  bool inKernel = true;
  bool cancelled = false;
  // Up to the size the file had when opened; a file that shrinks meanwhile ends early.
  while (copied < size) {
    const ssize_t got =
        CopyChunk(in.Get(), out.Get(), std::min<uint64_t>(kCopyChunk, size - copied), buffer, inKernel);
    if (got < 0) return TCopyResult::Failed;
    if (got == 0) break;
    copied += static_cast<uint64_t>(got);
    done += MeterStep(size, static_cast<uint64_t>(got));
    progress.SetFileDone(done);
    if (progress.DispatchAndCheckCancel()) {
      cancelled = true;
      break;
    }
  }
  if (!cancelled) {
    // A new file has its bits from open unless the umask took some; a replaced one keeps its old bits.
    const bool bitsSet = !replacing && (mode & ProcessUmask()) == 0;
    const struct timespec times[2] = {from.st_atim, from.st_mtim};
    if ((!bitsSet && ::fchmod(out.Get(), mode) != 0) || ::futimens(out.Get(), times) != 0)
      return TCopyResult::Failed;
  }
  if (!out.Close()) return TCopyResult::Failed;
  return cancelled ? TCopyResult::Cancelled : TCopyResult::Copied;
}
