/*
 * Checks in which order a command run writes its texts, gives the display its verdict, closes the
 * display and calls the follow-up step. The display buffer's listener and the logging front end
 * append to one shared log, so buffer texts and bracketed marks such as [close] can be compared as
 * a single sequence. A run starts its timing first, may open a progress display and compute, and
 * finishes with End, whose TEnding value decides the order of what is written and told.
 */
#include "app/commands/command_run.h"

#include <gtest/gtest.h>

#include <new>
#include <string>
#include <vector>

#include "output/display_buffer.h"
#include "output/error_info.h"
#include "output/progress.h"
#include "output/text_sink.h"
#include "tests/app/command_fixture.h"

namespace {

// One log of what reached the display buffer and what the display was told, in order.
struct TEvents {
  std::vector<std::string> log;
};

// Each override logs its mark before it calls the recorder, so the mark keeps its place in the log
// and the recorded state is still kept.
class TLoggedDisplay : public TRecordingProgress {
 public:
  explicit TLoggedDisplay(TEvents& events) : events_(events) {}
  void FinishSuccessful() override {
    events_.log.emplace_back("[Successful]");
    TRecordingProgress::FinishSuccessful();
  }
  void FinishTerminated() override {
    events_.log.emplace_back("[User terminated]");
    TRecordingProgress::FinishTerminated();
  }

 private:
  TEvents& events_;
};

// Hands out the address of its one display member on every open, so the display lives on after
// CloseProgress and serves the next run as well.
class TLoggedFrontEnd : public TAnsweringFrontEnd {
 public:
  explicit TLoggedFrontEnd(TEvents& events) : events_(events), display_(events) {}
  TProgressDisplay* OpenProgress(TProgressTemplate dialog) override {
    events_.log.emplace_back("[open " + std::string(TemplateName(dialog)) + "]");
    return &display_;
  }
  void CloseProgress(TProgressDisplay&) override { events_.log.emplace_back("[close]"); }

 private:
  TEvents& events_;
  TLoggedDisplay display_;
};

class CommandRunTest : public TCommandTest {
 protected:
  void SetUp() override {
    TCommandTest::SetUp();
    // The listener holds a pointer to this fixture, which is why TearDown has to replace it before
    // the fixture is destroyed.
    DisplayBuffer().SetListener([this](std::string_view piece) {
      // Whole lines are enough to see the order; empty lines are left out.
      std::string text(piece);
      while (!text.empty() && text.back() == '\n') text.pop_back();
      while (!text.empty() && text.front() == '\n') text.erase(text.begin());
      if (!text.empty()) events_.log.push_back(text);
    });
  }
  void TearDown() override {
    // Detached before the base teardown, so nothing written from here on reaches events_.
    DisplayBuffer().SetListener({});
    TCommandTest::TearDown();
  }

  // The order of these three members matters: the front end refers to events_ and the session to
  // the front end, so they are built in this order and destroyed in reverse.
  TEvents events_;
  TLoggedFrontEnd front_end_{events_};
  TSession session_{&front_end_};
};

struct TEndingCase {
  const char* name;
  TEnding ending;
  int16_t code;  // what the computation leaves: 0, 99 or 101
  // What is expected after the [open ...] mark, which the test puts in front itself.
  std::vector<std::string> log;
};

// The same code gives different orders: for 99, Verdict writes the termination text, gives the
// verdict, closes and then writes the time, while TimeThenVerdict writes its text and the time
// before the verdict. The [after] mark stands only in the cases with code 0.
TEST_F(CommandRunTest, EachEndingWritesAndConcludesInItsOrder) {
  const std::string time = "Time used: 0:00 minute(s)";
  const std::string write = " Disk write error.";
  const std::string interrupt = " User interupted.";
  const std::vector<TEndingCase> cases = {
      {"verdict, done", TEnding::Verdict, 0, {"[Successful]", "[close]", "[after]", time}},
      {"verdict, cancelled",
       TEnding::Verdict,
       99,
       {"***User terminated***", "[User terminated]", "[close]", time}},
      {"verdict, failed", TEnding::Verdict, 101, {write, "[close]", time}},
      {"reading, done", TEnding::TimeThenVerdict, 0, {time, "[Successful]", "[close]", "[after]"}},
      {"reading, cancelled", TEnding::TimeThenVerdict, 99, {interrupt, time, "[User terminated]", "[close]"}},
      {"reading, failed", TEnding::TimeThenVerdict, 101, {write, time, "[close]"}},
      {"message then time, done", TEnding::MessageThenTime, 0, {"[close]", "[after]", time}},
      {"message then time, cancelled", TEnding::MessageThenTime, 99, {interrupt, "[close]", time}},
      {"without time, done", TEnding::WithoutTime, 0, {"[close]", "[after]"}},
      {"without time, cancelled", TEnding::WithoutTime, 99, {"***User terminated***", "[close]"}},
      {"without time, failed", TEnding::WithoutTime, 101, {write, "[close]"}},
      {"result only, failed", TEnding::ResultOnly, 101, {"[close]"}},
  };
  for (const TEndingCase& c : cases) {
    SCOPED_TRACE(c.name);
    events_.log.clear();
    TCommandResult result;
    {
      // The run lives in an inner block, so that it is destroyed before Busy is checked below.
      TCommandRun run(session_);
      run.StartTiming();
      run.OpenProgress(TProgressTemplate::ShowTreesInfo);
      EXPECT_TRUE(session_.Busy());
      // The lambda returns nothing, so Compute can tell success only from the error record: code 0
      // gives true, 99 and 101 give false.
      EXPECT_EQ(run.Compute([&] {
        if (c.code != 0) SetErrorCode(c.code);
      }),
                c.code == 0);
      result = run.End(c.ending, [&] { events_.log.emplace_back("[after]"); });
    }
    EXPECT_FALSE(session_.Busy());
    std::vector<std::string> expected = {"[open SHOW_TREES_INFO_DIALOG]"};
    expected.insert(expected.end(), c.log.begin(), c.log.end());
    EXPECT_EQ(events_.log, expected);
    EXPECT_EQ(result.Code, c.code);
    EXPECT_EQ(result.Ok(), c.code == 0);
    EXPECT_EQ(ErrorInfo().Code, 0) << "the run leaves the error record reset";
    EXPECT_EQ(CurrentProgress(), nullptr);
  }
}

TEST_F(CommandRunTest, AFailureAfterSuccessIsWrittenAndBecomesTheResult) {
  TCommandRun run(session_);
  run.StartTiming();
  // Nothing failed before this, so End takes the way of success and calls the follow-up step,
  // whose exception then becomes the code and the message. No display was opened, hence no marks
  // in the log.
  const TCommandResult result = run.End(TEnding::Verdict, [] { throw std::bad_alloc(); });
  EXPECT_EQ(result.Code, kErrNoMemory);
  EXPECT_EQ(events_.log,
            (std::vector<std::string>{" Insufficient free memory.", "Time used: 0:00 minute(s)"}));
}

TEST_F(CommandRunTest, ComputationsReportMemoryAndMissingCodes) {
  TCommandRun run(session_);
  run.StartTiming();
  EXPECT_FALSE(run.Compute([] { throw std::bad_alloc(); }));
  EXPECT_EQ(ErrorInfo().Code, kErrNoMemory);
  ResetErrorInfo();
  // A false return that leaves no code in the record gets the code passed as second argument; with
  // a true return, as below, that argument has no effect.
  EXPECT_FALSE(run.Compute([] { return false; }, kErrUndocumented));
  EXPECT_EQ(ErrorInfo().Code, kErrUndocumented);
  ResetErrorInfo();
  EXPECT_TRUE(run.Compute([] { return true; }, kErrUndocumented));
  // The text given here takes the place of a standard message, both in the result and in the
  // buffer.
  run.Fail(kErrDiskRead, "Error reading stream");
  const TCommandResult result = run.End(TEnding::MessageThenTime);
  EXPECT_EQ(result.Message, "Error reading stream");
  EXPECT_EQ(events_.log, (std::vector<std::string>{"Error reading stream", "Time used: 0:00 minute(s)"}));
}

}  // namespace
