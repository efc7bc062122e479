// Log lines of the host layer, handed to a sink the game installs (standard error until then).
#pragma once

// Receives each finished line; the writer supplies its own line breaks.
using HostLogSink = void (*)(const char* text);

// Installs the sink (null restores the default, which writes to standard error).
void SetHostLogSink(HostLogSink sink);

// Formats one line (the format always comes from code, never from data) and hands it to the sink.
void HostLog(const char* format, ...) __attribute__((format(printf, 1, 2)));
