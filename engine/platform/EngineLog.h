// The engine's one logging entry for code below the game: printf-style lines sent to a sink the game installs.
#pragma once

// Receives each finished entry; the writer supplies its own line breaks.
using EngineLogSink = void (*)(const char* text);

// Installs the sink, which the host log shares (null restores the default, which writes to standard error).
void SetEngineLogSink(EngineLogSink sink);

// Formats one entry (the format always comes from code, never from data) and hands it to the sink.
void EngineLog(const char* format, ...) __attribute__((format(printf, 1, 2)));
