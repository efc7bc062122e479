// LogFile, the program's plain-text log, and the entries that describe the machine.
#pragma once

#include <cstdio>

#include "engine/core/String.h"

// Appends each entry to the file on its own (opened, written, closed) so the log survives a crash. While
// buffered (the busy start-up) the file is held open instead of opened per entry, and each entry still reaches
// the file as it is written: a crash or a fatal step at any point leaves every line before it in the file.
class LogFile {
 public:
  // Longest path kept, without its terminator.
  static constexpr int32_t kMaxPath = 259;
  // Longest entry that Printf writes; longer texts are cut.
  static constexpr int32_t kMaxPrintf = 2047;

  LogFile() = default;
  LogFile(const LogFile&) = delete;
  LogFile& operator=(const LogFile&) = delete;
  // Lets go of a file held open while buffered.
  ~LogFile();

  // Names the file (at most kMaxPath characters are kept); an empty or null path means no log.
  void SetPath(const char* newPath);
  const char* Path() const { return path; }

  // Appends the text unchanged (the writer supplies its line breaks); lost silently when it cannot be written.
  void Write(const char* text);
  // Formats a text of at most kMaxPrintf characters and writes it as Write does.
  void Printf(const char* format, ...) __attribute__((format(printf, 2, 3)));
  // Stores the flag; on holds the file open for the entries that follow, off lets it go.
  void SetBuffered(bool on);
  bool IsBuffered() const { return buffered; }

 private:
  // Appends bytes to the file; the file is never held open between entries.
  void AppendToFile(const char* bytes, int32_t count) const;

  // Closes the file held open while buffered.
  void Release();

  char path[kMaxPath + 1] = {};
  // The file held open while buffered (null when not open); unbuffered, so every entry is in the file at once.
  std::FILE* held = nullptr;
  bool buffered = false;
};

// One entry naming the kernel: "Version: major.minor", "Build patch", "Platform: name machine", "Info: version".
void LogOSVersion(LogFile* log);
// Entries with the monotonic clock's rate and reading, and the tick count in milliseconds.
void LogTimerInfo(LogFile* log);
// The processor family ("Intel", "Mips", "Alpha", else "Unknown") and model name of the machine.
void GetProcessorNames(String* architecture, String* processor);
