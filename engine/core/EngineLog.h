// The engine's one log: printf-style entries from every engine folder, handed to a sink the game installs.
#pragma once

#include <cstddef>

// Receives each finished entry; the writer supplies its own line breaks.
using EngineLogSink = void (*)(const char* text);

// The longest entry in bytes, its terminating zero included; longer entries are cut to fit.
inline constexpr size_t kEngineLogEntryBytes = 2048;

// Installs the sink (null restores the default, which writes to standard error).
void SetEngineLogSink(EngineLogSink sink);

// Formats one entry (the format always comes from code, never from data) and hands it to the sink.
void EngineLog(const char* format, ...) __attribute__((format(printf, 1, 2)));
