/*
 * Checks the report written when the program dies of an internal error. The first tests compare
 * the names and texts for given codes. The death tests run small functions in a child process;
 * each installs the report and then fails in one way. The child must print the matching report and
 * still end by the original signal, so that its parent sees the true cause.
 */
#include "output/run_time_report.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdint>
#include <exception>
#include <new>
#include <string>

namespace {

TEST(RunTimeReportTest, FaultNamesOfTheRunTime) {
  struct Case {
    int code;
    const char* name;
  };
  const Case cases[] = {
      {200, "Division by zero"},
      {201, "Range check error"},
      {202, "Stack overflow error"},
      {203, "Heap overflow error"},
      {204, "Invalid pointer operation"},
      {205, "Floating point overflow"},
      {206, "Floating point underflow"},
      {207, "Invalid floating point operation"},
      {208, ""},
      {209, ""},
      {210, "Object not initialized"},
      {211, "Call to abstract method"},
      {212, "Stream registration error"},
      {213, "Collection index out of range"},
      {214, "Collection overflow error"},
      {0, ""},
      {2, ""},
      {101, ""},
      {199, ""},
      {215, ""},
      {217, ""},
      {-200, ""},
  };
  for (const Case& c : cases) {
    EXPECT_STREQ(RunTimeFaultName(c.code), c.name) << c.code;
    // A code without a name keeps its parentheses: 208 gives "Internal error 208.", an empty line
    // and "()".
    EXPECT_EQ(RunTimeReportText(c.code),
              "Internal error " + std::to_string(c.code) + ".\n\n(" + std::string(c.name) + ")");
  }
}

TEST(RunTimeReportTest, RangeCheckReport) {
  EXPECT_EQ(RunTimeReportText(201), "Internal error 201.\n\n(Range check error)");
}

void DivisionByZero() {
  InstallRunTimeReport();
  // Raised directly, because an integer division by zero is undefined in C++ and need not trap.
  std::raise(SIGFPE);
}

void OutOfMemoryNobodyHandles() {
  InstallRunTimeReport();
  try {
    throw std::bad_alloc();
  } catch (...) {
    // Called inside the handler, while bad_alloc is still the current exception; that is what lets
    // the report tell 203 from other causes.
    std::terminate();
  }
}

// Deeper than any stack; not a tail call, so that every level takes stack.
volatile int stack_levels = 1 << 30;

// The volatile frame makes each level take at least 1 KB, and the volatile limit keeps the
// compiler from working out the depth.
int Recurse(int depth) {
  volatile char frame[1024];
  frame[depth % sizeof frame] = static_cast<char>(depth);
  return depth < stack_levels ? Recurse(depth + 1) + frame[0] : frame[0];
}

void StackOverflow() {
  InstallRunTimeReport();
  // Should the recursion ever return, this is an ordinary exit, which the test does not accept as
  // death by a signal.
  std::exit(Recurse(0));
}

void NullPointer() {
  InstallRunTimeReport();
  // Not null: the sanitizers catch a null store before it faults.
  volatile int* volatile pointer = reinterpret_cast<int*>(uintptr_t{64});
  *pointer = 1;
}

TEST(RunTimeReportDeathTest, AFatalSignalIsReportedAndStillEndsTheProgram) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(DivisionByZero(), ::testing::KilledBySignal(SIGFPE),
              "TREVISK Internal Error\nInternal error 200\\.\n\n\\(Division by zero\\)");
}

TEST(RunTimeReportDeathTest, TerminateIsReportedAndStillAborts) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(OutOfMemoryNobodyHandles(), ::testing::KilledBySignal(SIGABRT),
              "TREVISK Internal Error\nInternal error 203\\.\n\n\\(Heap overflow error\\)");
}

// Both faults arrive as SIGSEGV, so the signal alone does not decide the code: the report must
// tell an exhausted stack (202) from a bad address (204).
TEST(RunTimeReportDeathTest, StackOverflowAndBadPointersAreTold) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(StackOverflow(), ::testing::KilledBySignal(SIGSEGV),
              "Internal error 202\\.\n\n\\(Stack overflow error\\)");
  EXPECT_EXIT(NullPointer(), ::testing::KilledBySignal(SIGSEGV),
              "Internal error 204\\.\n\n\\(Invalid pointer operation\\)");
}

}  // namespace
