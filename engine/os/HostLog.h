// Log lines of the host layer, handed to a sink the game installs (standard error until then).
#pragma once

// Receives each finished line; the writer supplies its own line breaks.
using HostLogSink = void (*)(const char* text);

// Installs the sink (null restores the default, which writes to standard error). The engine log shares it,
// so one sink the game installs receives every line.
void SetHostLogSink(HostLogSink sink);

// Hands one finished line to the sink as it is.
void WriteHostLogLine(const char* text);

// Formats one line (the format always comes from code, never from data) and hands it to the sink.
void HostLog(const char* format, ...) __attribute__((format(printf, 1, 2)));
