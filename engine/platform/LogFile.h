// LogFile, the program's plain-text log, and the entries that describe the machine.
#pragma once

#include "engine/core/String.h"

// Appends each entry to the file on its own (opened, written, closed) so the log survives a crash;
// while buffered, entries wait in memory and are written in one go when buffering ends.
class LogFile {
 public:
  // Longest path kept, without its terminator.
  static constexpr int32_t kMaxPath = 259;
  // Longest entry that Printf writes; longer texts are cut.
  static constexpr int32_t kMaxPrintf = 2047;

  LogFile() = default;
  LogFile(const LogFile&) = delete;
  LogFile& operator=(const LogFile&) = delete;
  // Writes what is still buffered.
  ~LogFile();

  // Names the file (at most kMaxPath characters are kept); an empty or null path means no log.
  void SetPath(const char* newPath);
  const char* Path() const { return path; }

  // Appends the text unchanged (the writer supplies its line breaks); lost silently when it cannot be written.
  void Write(const char* text);
  // Formats a text of at most kMaxPrintf characters and writes it as Write does.
  void Printf(const char* format, ...) __attribute__((format(printf, 2, 3)));
  // Stores the flag; switching off (any call with false) writes the collected entries as one and empties them.
  void SetBuffered(bool on);
  bool IsBuffered() const { return buffered; }

 private:
  // Appends bytes to the file; the file is never held open between entries.
  void AppendToFile(const char* bytes, int32_t count) const;

  char path[kMaxPath + 1] = {};
  String buffer;
  bool buffered = false;
};

// One entry naming the kernel: "Version: major.minor", "Build patch", "Platform: name machine", "Info: version".
void LogOSVersion(LogFile* log);
// Entries with the monotonic clock's rate and reading, and the tick count in milliseconds.
void LogTimerInfo(LogFile* log);
// The processor family ("Intel", "Mips", "Alpha", else "Unknown") and model name of the machine.
void GetProcessorNames(String* architecture, String* processor);
