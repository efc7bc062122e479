// The engine log entry point and its default sink.
#include "engine/core/EngineLog.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>

namespace {

void WriteToStandardError(const char* text) { std::fputs(text, stderr); }

// Sound and web workers log from their own threads, so the sink is swapped atomically.
std::atomic<EngineLogSink> currentSink{WriteToStandardError};

}  // namespace

void SetEngineLogSink(EngineLogSink sink) { currentSink.store(sink ? sink : WriteToStandardError); }

void EngineLog(const char* format, ...) {
  if (!format) return;
  // Entries longer than the buffer are cut, never overrun.
  char text[kEngineLogEntryBytes];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof(text), format, args);
  va_end(args);
  currentSink.load()(text);
}
