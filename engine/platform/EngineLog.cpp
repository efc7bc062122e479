// The engine log entry point, which writes through the host layer's sink so the game installs only one.
#include "engine/platform/EngineLog.h"

#include <cstdarg>
#include <cstdio>

#include "engine/os/HostLog.h"

void SetEngineLogSink(EngineLogSink sink) { SetHostLogSink(sink); }

void EngineLog(const char* format, ...) {
  if (!format) return;
  // Entries longer than the buffer are cut, never overrun.
  char text[2048];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof(text), format, args);
  va_end(args);
  WriteHostLogLine(text);
}
