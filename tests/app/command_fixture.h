// Test helpers for the commands: a front end whose progress displays are recorders, and a fixture
// that gives every test a fresh display buffer, error record and cancel flag at a fixed clock.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/commands/front_end.h"
#include "output/display_buffer.h"
#include "output/error_info.h"
#include "output/progress.h"
#include "tests/clock_variable.h"
#include "tests/test_support.h"

// A recorder that also logs every text it is shown, so that texts later overwritten are still seen.
class TLoggingProgress : public TRecordingProgress {
 public:
  void ShowText(int item, std::string_view text) override {
    shown.emplace_back(item, std::string(text));
    TRecordingProgress::ShowText(item, text);
  }
  std::vector<std::pair<int, std::string>> shown;
};

// Answers each question as `answers` says (Yes for the others) and records the questions asked and
// the messages shown; it has no progress displays.
class TAnsweringFrontEnd : public TFrontEnd {
 public:
  TProgressDisplay* OpenProgress(TProgressTemplate) override { return nullptr; }
  void CloseProgress(TProgressDisplay&) override {}
  bool Ask(TQuestion question) override {
    questions.push_back(question);
    const auto answer = answers.find(question);
    return answer == answers.end() || answer->second;
  }
  void ShowMessage(std::string_view text) override { messages.emplace_back(text); }

  std::map<TQuestion, bool> answers;
  std::vector<TQuestion> questions;
  std::vector<std::string> messages;
};

// Hands out displays of type Display that press Cancel at their cancelAt-th update (0: never),
// and remembers which dialogs were asked for and how many displays were given back.
template <typename Display>
class TFrontEndOf : public TAnsweringFrontEnd {
 public:
  explicit TFrontEndOf(int cancelAtUpdate = 0) : cancelAt(cancelAtUpdate) {}
  TProgressDisplay* OpenProgress(TProgressTemplate dialog) override {
    names.emplace_back(TemplateName(dialog));
    displays.push_back(std::make_unique<Display>());
    displays.back()->CancelAtUpdate(cancelAt);
    return displays.back().get();
  }
  void CloseProgress(TProgressDisplay&) override { ++closed; }

  int cancelAt;
  std::vector<std::string> names;
  std::vector<std::unique_ptr<Display>> displays;
  int closed = 0;
};

using TRecordingFrontEnd = TFrontEndOf<TRecordingProgress>;
using TLoggingFrontEnd = TFrontEndOf<TLoggingProgress>;

class TCommandTest : public ::testing::Test {
 protected:
  explicit TCommandTest(const char* clock = "2026-12-21 12:05:00") : clock_text_(clock) {}

  void SetUp() override {
    setenv("TREVISK_CLOCK", clock_text_, 1);
    ResetGlobals();
    start_ = DisplayBuffer().Text().size();
  }
  void TearDown() override { ResetGlobals(); }
  // What the commands wrote since the test began.
  std::string Written() const { return DisplayBuffer().Text().substr(start_); }

 private:
  ClockVariable clock_;
  const char* clock_text_;
  std::size_t start_ = 0;
};
