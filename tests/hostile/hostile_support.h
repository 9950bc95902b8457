// What the hostile-input tests share: a private folder for the files they write, and the checks
// that every refused input must pass.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "output/error_info.h"
#include "tests/test_support.h"

class HostileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string name = (std::filesystem::temp_directory_path() / "hostile_test-XXXXXX").string();
    ASSERT_NE(::mkdtemp(name.data()), nullptr);
    folder_ = name;
    ResetGlobals();
  }
  void TearDown() override {
    std::error_code ec;
    std::filesystem::remove_all(folder_, ec);
    ResetGlobals();
  }

  std::string Path(const std::string& name) const { return (folder_ / name).string(); }
  std::string Write(const std::string& name, const std::string& bytes) const {
    const std::string path = Path(name);
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }

  std::filesystem::path folder_;
};

inline std::string Example(const std::string& name) {
  return ReadText(std::string(TREVISK_EXAMPLES) + "/" + name);
}

// The error record after a refused input: a code with a message of its own, and a place that
// lies inside the input (lines counted from 1, offsets within its bytes).
inline ::testing::AssertionResult IsDocumentedRefusal(const std::string& input) {
  const TErrorInfo& e = ErrorInfo();
  if (e.Code == 0) return ::testing::AssertionFailure() << "the input was accepted";
  if (MessageTemplate(e.Code) == nullptr)
    return ::testing::AssertionFailure() << "undocumented code " << e.Code;
  const auto lines =
      std::count(input.begin(), input.end(), '\n') + std::count(input.begin(), input.end(), '\r');
  if (e.Line < 1 || e.Line > lines + 1 || e.Column < 0) {
    return ::testing::AssertionFailure()
           << "code " << e.Code << " at line " << e.Line << " column " << e.Column;
  }
  if (e.TokenStart < 0 || e.TokenStart > e.Position || e.Position > static_cast<int64_t>(input.size()) + 1) {
    return ::testing::AssertionFailure() << "code " << e.Code << " at offsets " << e.TokenStart << ".."
                                         << e.Position << " of " << input.size();
  }
  if (e.Token.size() > 80) return ::testing::AssertionFailure() << "token of " << e.Token.size() << " bytes";
  return ::testing::AssertionSuccess();
}
