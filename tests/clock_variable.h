// Test helper: restores TREVISK_CLOCK as the test found it.
#pragma once

#include <cstdlib>
#include <optional>
#include <string>

class ClockVariable {
 public:
  ClockVariable() {
    // A later setenv may invalidate the pointer from getenv, hence the copy; saved_ stays without
    // a value when the variable was unset, which the destructor must tell apart.
    if (const char* value = std::getenv("TREVISK_CLOCK")) saved_ = value;
  }
  ~ClockVariable() {
    if (saved_) {
      setenv("TREVISK_CLOCK", saved_->c_str(), 1);
    } else {
      unsetenv("TREVISK_CLOCK");
    }
  }
  ClockVariable(const ClockVariable&) = delete;
  ClockVariable& operator=(const ClockVariable&) = delete;

 private:
  std::optional<std::string> saved_;
};
