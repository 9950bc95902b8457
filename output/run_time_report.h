// The last-resort report of a fatal fault: a fatal signal or std::terminate.
//
// It writes the caption "TREVISK Internal Error", then "Internal error N." and the fault's name in
// parentheses to standard error, using only async-signal-safe calls, then lets the program end as it
// would have without the report: the default action of the signal, or the previous terminate handler.
#pragma once

#include <string>

// The report text for an exit code: "Internal error 201.\n\n(Range check error)".
std::string RunTimeReportText(int exitCode);
// The fault's name for an exit code (200 "Division by zero" ... 214), empty for others.
const char* RunTimeFaultName(int exitCode);
// Installs the handlers for SIGFPE, SIGSEGV, SIGBUS, SIGILL, SIGABRT and std::terminate (once;
// further calls do nothing). Signals are handled on an alternate stack, so that a stack overflow is
// reported too.
void InstallRunTimeReport();
