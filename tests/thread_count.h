// Test helper: TREVISK_THREADS set for the lifetime of a scope, as a user sets it for a run.
#pragma once

#include <cstdlib>
#include <optional>
#include <string>

namespace thread_test {

class ScopedThreads {
 public:
  // nullopt: the variable unset.
  explicit ScopedThreads(const std::optional<std::string>& value) {
    if (const char* old = std::getenv("TREVISK_THREADS")) old_ = old;
    Set(value);
  }
  explicit ScopedThreads(int threads) : ScopedThreads(std::optional<std::string>(std::to_string(threads))) {}
  ~ScopedThreads() { Set(old_); }
  ScopedThreads(const ScopedThreads&) = delete;
  ScopedThreads& operator=(const ScopedThreads&) = delete;

 private:
  static void Set(const std::optional<std::string>& value) {
    if (value) {
      setenv("TREVISK_THREADS", value->c_str(), 1);
    } else {
      unsetenv("TREVISK_THREADS");
    }
  }
  std::optional<std::string> old_;
};

}  // namespace thread_test
