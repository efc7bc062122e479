// Crash reports in the user folder, and the status names of the crash-dump writer.
#pragma once

#include <cstdint>

// Status codes of crash-dump writing.
enum MiniDumpStatus : int32_t {
  kDeathError = 1,
  kDumpSucceeded = 2,
  kMiniDumpWriteDumpFailed = 3,
  kOpenDumpFailed = 4,
  kDbgHelpMissingExports = 5,
  kDbgHelpNotFound = 6,
  kBadParam = 7,
};

// "DEATH_ERROR", "DUMP_SUCCEEDED", ... for 1 to 7; "INVALID_ERROR" for any other value.
const char* MiniDumpStatusName(int32_t status);

// From now on a crash writes "crash.txt" in the user folder (signal, backtrace, memory map) before the
// program ends; kDumpSucceeded, or kOpenDumpFailed when there is no user folder or no handler can be set.
int32_t InstallCrashReport();
