#include "output/run_time_report.h"

#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <exception>
#include <iterator>
#include <new>
#include <stdexcept>

namespace {

// An exception nobody caught (other than those mapped below); the code has no name of its own.
constexpr int kUnhandledException = 217;

constexpr const char* kFaultNames[] = {
    "Division by zero",                  // 200
    "Range check error",                 // 201
    "Stack overflow error",              // 202
    "Heap overflow error",               // 203
    "Invalid pointer operation",         // 204
    "Floating point overflow",           // 205
    "Floating point underflow",          // 206
    "Invalid floating point operation",  // 207
    "",                                  // 208
    "",                                  // 209
    "Object not initialized",            // 210
    "Call to abstract method",           // 211
    "Stream registration error",         // 212
    "Collection index out of range",     // 213
    "Collection overflow error",         // 214
};
constexpr int kFirstFault = 200;
constexpr int kLastFault = kFirstFault + static_cast<int>(std::size(kFaultNames)) - 1;

constexpr int kFatalSignals[] = {SIGFPE, SIGSEGV, SIGBUS, SIGILL, SIGABRT};

// The alternate signal stack: a handler cannot run on the stack that has just overflowed.
alignas(16) char alternate_stack[64 * 1024];
// The installing thread's stack, recorded in advance because the handler may not ask for it.
uintptr_t stack_low = 0, stack_high = 0;
std::terminate_handler previous_terminate = nullptr;
volatile sig_atomic_t reporting = 0;

// Everything below runs inside a signal handler: no allocation, no stdio, no locks.

size_t Length(const char* text) {
  size_t length = 0;
  while (text[length] != '\0') ++length;
  return length;
}

void Copy(char*& out, const char* end, const char* text) {
  while (*text != '\0' && out < end) *out++ = *text++;
}

void CopyNumber(char*& out, const char* end, int value) {
  char digits[12];
  int count = 0;
  unsigned magnitude = value < 0 ? 0u - static_cast<unsigned>(value) : static_cast<unsigned>(value);
  do {
    digits[count++] = static_cast<char>('0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude != 0);
  if (value < 0 && out < end) *out++ = '-';
  while (count > 0 && out < end) *out++ = digits[--count];
}

// "Internal error N.\n\n(name)" into `buffer`; returns its length.
size_t FormatReport(int exitCode, char* buffer, size_t size) {
  char* out = buffer;
  const char* end = buffer + size;
  Copy(out, end, "Internal error ");
  CopyNumber(out, end, exitCode);
  Copy(out, end, ".\n\n(");
  Copy(out, end, RunTimeFaultName(exitCode));
  Copy(out, end, ")");
  return static_cast<size_t>(out - buffer);
}

void WriteError(const char* text, size_t length) {
  while (length > 0) {
    const ssize_t written = ::write(STDERR_FILENO, text, length);
    if (written <= 0) return;
    text += written;
    length -= static_cast<size_t>(written);
  }
}

void Report(int exitCode) {
  if (reporting != 0) return;  // a fault while reporting: the first report stands
  reporting = 1;
  char text[160];
  const size_t length = FormatReport(exitCode, text, sizeof text);
  const char* caption = "TREVISK Internal Error\n";
  WriteError(caption, Length(caption));
  WriteError(text, length);
  WriteError("\n", 1);
}

// How a fatal signal maps onto the run-time fault codes:
//   SIGFPE   200 Division by zero; by its si_code a floating-point trap is 205 (overflow),
//            206 (underflow) or 207 (invalid, inexact or subscript);
//   SIGSEGV  202 Stack overflow error when the address lies in or just below the installing
//            thread's stack, else 204 Invalid pointer operation;
//   SIGBUS   204 Invalid pointer operation (misaligned or unmapped memory);
//   SIGILL   204 Invalid pointer operation: execution reached something that is no instruction,
//            through a corrupt code pointer or a compiler's trap;
//   SIGABRT  204 Invalid pointer operation: the C library aborts on heap corruption and double
//            frees (std::terminate is reported by its own handler before it aborts).
int FaultCode(int signal, const siginfo_t* info) {
  switch (signal) {
    case SIGFPE:
      switch (info->si_code) {
        case FPE_FLTOVF:
          return 205;
        case FPE_FLTUND:
          return 206;
        case FPE_FLTINV:
        case FPE_FLTRES:
        case FPE_FLTSUB:
          return 207;
        default:
          return 200;
      }
    case SIGSEGV: {
      constexpr uintptr_t kGuard = 64 * 1024;
      const auto address = reinterpret_cast<uintptr_t>(info->si_addr);
      const bool onStack = stack_high != 0 && address < stack_high && address + kGuard >= stack_low;
      return onStack ? 202 : 204;
    }
    default:
      return 204;
  }
}

void RestoreDefault(int signal) {
  struct sigaction action {};
  action.sa_handler = SIG_DFL;
  sigemptyset(&action.sa_mask);
  sigaction(signal, &action, nullptr);
}

// After the report the signal is raised again with its default action, so that the program still
// ends by that signal (its exit status and core dump are what they would have been).
void OnFatalSignal(int signal, siginfo_t* info, void*) {
  Report(FaultCode(signal, info));
  RestoreDefault(signal);
  raise(signal);
}

// An exception nobody caught: out of memory is the heap overflow, a failed bounds check the range
// check; terminate without an exception is, in practice, a call of a pure virtual function.
int TerminateCode() {
  const std::exception_ptr exception = std::current_exception();
  if (!exception) return 211;
  try {
    std::rethrow_exception(exception);
  } catch (const std::bad_alloc&) {
    return 203;
  } catch (const std::out_of_range&) {
    return 201;
  } catch (...) {
    return kUnhandledException;
  }
}

[[noreturn]] void OnTerminate() {
  std::set_terminate(previous_terminate);
  Report(TerminateCode());
  RestoreDefault(SIGABRT);  // the abort that follows is not a second fault
  if (previous_terminate != nullptr) previous_terminate();
  std::abort();
}

void RecordStack() {
  pthread_attr_t attributes;
  if (pthread_getattr_np(pthread_self(), &attributes) != 0) return;
  void* base = nullptr;
  size_t size = 0;
  if (pthread_attr_getstack(&attributes, &base, &size) == 0) {
    stack_low = reinterpret_cast<uintptr_t>(base);
    stack_high = stack_low + size;
  }
  pthread_attr_destroy(&attributes);
}

}  // namespace

std::string RunTimeReportText(int exitCode) {
  char text[160];
  return std::string(text, FormatReport(exitCode, text, sizeof text));
}

const char* RunTimeFaultName(int exitCode) {
  if (exitCode < kFirstFault || exitCode > kLastFault) return "";
  return kFaultNames[exitCode - kFirstFault];
}

void InstallRunTimeReport() {
  static bool installed = false;
  if (installed) return;
  installed = true;
  RecordStack();
  stack_t stack{};
  stack.ss_sp = alternate_stack;
  stack.ss_size = sizeof alternate_stack;
  sigaltstack(&stack, nullptr);
  struct sigaction action {};
  action.sa_sigaction = OnFatalSignal;
  action.sa_flags = SA_SIGINFO | SA_ONSTACK;
  sigemptyset(&action.sa_mask);
  for (int signal : kFatalSignals) sigaction(signal, &action, nullptr);
  previous_terminate = std::set_terminate(OnTerminate);
}
