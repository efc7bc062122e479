// The engine log entry point and its default sink.
#include "engine/platform/EngineLog.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>

namespace {

void WriteToStandardError(const char* text) { std::fputs(text, stderr); }

std::atomic<EngineLogSink> currentSink{WriteToStandardError};

}  // namespace

void SetEngineLogSink(EngineLogSink sink) { currentSink.store(sink ? sink : WriteToStandardError); }

void EngineLog(const char* format, ...) {
  if (!format) return;
  // Entries longer than the buffer are cut, never overrun.
  char text[2048];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof(text), format, args);
  va_end(args);
  currentSink.load()(text);
}
