// The host layer's log entry point and its default sink.
#include "engine/os/HostLog.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>

namespace {

void WriteToStandardError(const char* text) { std::fputs(text, stderr); }

std::atomic<HostLogSink> currentSink{WriteToStandardError};

}  // namespace

void SetHostLogSink(HostLogSink sink) { currentSink.store(sink ? sink : WriteToStandardError); }

void WriteHostLogLine(const char* text) { currentSink.load()(text); }

void HostLog(const char* format, ...) {
  if (!format) return;
  // Lines longer than the buffer are cut, never overrun.
  char text[1024];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof(text), format, args);
  va_end(args);
  WriteHostLogLine(text);
}
