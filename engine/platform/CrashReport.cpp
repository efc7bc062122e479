// Crash report set-up and the dump status names.
#include "engine/platform/CrashReport.h"

#include <string>

#include "engine/core/EngineLog.h"
#include "engine/os/CrashReport.h"
#include "engine/platform/SystemHelpers.h"

// Turns dump status codes into names and points the crash handlers at a text file in the user's
// data folder, reporting the result with the same codes.
const char* MiniDumpStatusName(int32_t status) {
  static const char* const kNames[] = {"DEATH_ERROR",      "DUMP_SUCCEEDED",          "MINIDUMPWRITEDUMP_FAILED",
                                       "OPEN_DUMP_FAILED", "DBGHELP_MISSING_EXPORTS", "DBGHELP_NOT_FOUND",
                                       "BAD_PARAM"};
  if (status < kDeathError || status > kBadParam) return "INVALID_ERROR";
  // Codes start at 1 and the table at 0, so status 2 reads entry 1.
  return kNames[status - kDeathError];
}

int32_t InstallCrashReport() {
  const char* folder = GetAppDataPath(nullptr, "Velmarn\\Tidefront");
  if (!folder) return kOpenDumpFailed;
  // The file name is joined without a separator, so the folder text must already end in one.
  const std::string path = std::string(folder) + "crash.txt";
  if (!InstallCrashHandlers(path.c_str())) {
    EngineLog("Crash reports are off: cannot set the handlers for %s\n", path.c_str());
    return kOpenDumpFailed;
  }
  return kDumpSucceeded;
}
