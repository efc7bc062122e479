// Crash reports: on a fatal signal, a text file with the signal, a backtrace and the memory map is written.
#pragma once

// Installs handlers for SIGSEGV, SIGABRT, SIGBUS, SIGFPE and SIGILL (on a stack of their own, so a stack
// overflow is reported too). A handler writes the report to reportPath with async-signal-safe calls only, then
// lets the signal end the program as it would have (core dump included). False when the path is too long or a
// handler cannot be installed. The report names the program file, so "addr2line -e program address" (with the
// address less the mapping's start, from the memory map) turns each frame into a source line.
bool InstallCrashHandlers(const char* reportPath);
// Restores the handlers that were there before.
void RemoveCrashHandlers();
