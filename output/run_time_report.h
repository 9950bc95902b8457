// The last-resort report of a fatal fault: a fatal signal or std::terminate.
//
// It writes "Internal error N." and the fault's name in parentheses to standard error (and through
// a front end's hook, for the GUI's message box), then lets the program end.
#pragma once

#include <string>

// The report text for an exit code: "Internal error 201.\n\n(Range check error)".
std::string RunTimeReportText(int exitCode);
// The fault's name for an exit code (200 "Division by zero" ... 214), empty for others.
const char* RunTimeFaultName(int exitCode);
// Installs the handlers for SIGFPE, SIGSEGV, SIGBUS, SIGILL, SIGABRT and std::terminate.
void InstallRunTimeReport();
