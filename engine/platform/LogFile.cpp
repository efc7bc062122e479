// LogFile members and the machine-description entries.
#include "engine/platform/LogFile.h"

#include <cinttypes>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "engine/os/SystemInfo.h"

// Appends text entries to a named file and composes the entries that describe the kernel, the
// clock and the processor. Printf formats and passes its text to Write, which hands it to
// AppendToFile; that uses the held file if there is one and otherwise opens and closes the file
// around the entry. The path must be set first, since without one entries are dropped. The held
// file is opened by the first buffered Write and closed by Release.
LogFile::~LogFile() { Release(); }

void LogFile::Release() {
  if (held) std::fclose(held);
  // Clearing the pointer makes a repeated Release harmless and lets the next buffered Write open
  // the file again.
  held = nullptr;
}

void LogFile::SetPath(const char* newPath) {
  // The held file belongs to the old path; left open, it would go on receiving entries meant for
  // the new one.
  Release();
  CopyBounded(path, newPath ? newPath : "", sizeof(path));
}

void LogFile::AppendToFile(const char* bytes, int32_t count) const {
  if (held) {
    std::fwrite(bytes, 1, static_cast<size_t>(count), held);
    return;
  }
  std::FILE* file = std::fopen(path, "a");
  if (!file) return;
  std::fwrite(bytes, 1, static_cast<size_t>(count), file);
  std::fclose(file);
}

void LogFile::Write(const char* text) {
  if (!path[0] || !text) return;
  if (buffered && !held) {
    // If this open fails, AppendToFile still tries its own, and the next Write tries to hold the
    // file again.
    held = std::fopen(path, "a");
    // No buffer of the C library's either: each entry is one write, in the file before the next step runs.
    if (held) std::setvbuf(held, nullptr, _IONBF, 0);
  }
  AppendToFile(text, static_cast<int32_t>(std::strlen(text)));
}

void LogFile::Printf(const char* format, ...) {
  if (!path[0] || !format) return;
  char text[kMaxPrintf + 1];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof(text), format, args);
  va_end(args);
  // The finished text goes through Write, so a percent sign that came from an argument is not
  // formatted a second time.
  Write(text);
}

void LogFile::SetBuffered(bool on) {
  buffered = on;
  if (!on) Release();
}

namespace {

// Reads the next decimal number of a kernel release ("6.1.0-13-amd64"), stepping past one following dot.
unsigned ReadReleaseNumber(const char** cursor) {
  unsigned number = 0;
  const char* at = *cursor;
  while (*at >= '0' && *at <= '9') {
    number = number * 10u + static_cast<unsigned>(*at - '0');
    ++at;
  }
  // Any other character stops the cursor for good, so later calls return 0: "6.1-rc2" gives 6, 1
  // and 0.
  if (*at == '.') ++at;
  *cursor = at;
  return number;
}

}  // namespace

void LogOSVersion(LogFile* log) {
  if (!log) return;
  KernelInfo kernel;
  if (!GetKernelInfo(&kernel)) {
    log->Write("Could not get version info.\n\n");
    return;
  }
  // The kernel release gives the version and build numbers; name and machine stand for the platform.
  const char* cursor = kernel.release.c_str();
  const unsigned major = ReadReleaseNumber(&cursor);
  const unsigned minor = ReadReleaseNumber(&cursor);
  const unsigned build = ReadReleaseNumber(&cursor);
  char line[512];
  // The lines are gathered into one entry and written by a single call; each is cut to its own 511
  // characters, so a long version text cannot crowd out the others.
  String entry;
  std::snprintf(line, sizeof(line), "Version: %u.%u\nBuild %u\n", major, minor, build);
  entry += line;
  std::snprintf(line, sizeof(line), "Platform: %s %s\n", kernel.name.c_str(), kernel.machine.c_str());
  entry += line;
  if (!kernel.version.empty()) {
    std::snprintf(line, sizeof(line), "Info: %s\n", kernel.version.c_str());
    entry += line;
  }
  entry += "\n";
  log->Write(entry.Text());
}

void LogTimerInfo(LogFile* log) {
  if (!log) return;
  const uint64_t rate = MonotonicTicksPerSecond();
  const uint64_t ticks = MonotonicTicks();
  // Divides by whole ticks per millisecond, so the rate must be at least 1000. The 32-bit result
  // wraps after about 49.7 days.
  const uint32_t milliseconds = static_cast<uint32_t>(ticks / (rate / 1000u));
  // The low 32 bits come first, then the high: 5,000,000,000 would print as "705032704 1".
  log->Printf("QPF: %u %u\n", static_cast<uint32_t>(rate), static_cast<uint32_t>(rate >> 32));
  log->Printf("QPC: %u %u\n", static_cast<uint32_t>(ticks), static_cast<uint32_t>(ticks >> 32));
  log->Printf("QPC: %" PRIu64 "\n", ticks);
  log->Printf("GTC: %u\n", milliseconds);
  log->Write("\n");
}

namespace {

// Machine names of the kernel, matched by prefix, and the names the log gives them.
struct ProcessorName {
  const char* machinePrefix;
  const char* architecture;
  const char* processor;
};

constexpr ProcessorName kProcessorNames[] = {
    {"i386", "Intel", "Intel 386"},     {"i486", "Intel", "Intel 486"},       {"i586", "Intel", "Intel Pentium"},
    {"i686", "Intel", "Intel Pentium"}, {"x86_64", "Intel", "Intel Pentium"}, {"mips", "Mips", "Mips R4000"},
    {"alpha", "Alpha", "Unknown"},      {"sh3", "Unknown", "Hitachi SH3"},    {"sh4", "Unknown", "Hitachi SH4"},
};

}  // namespace

void GetProcessorNames(String* architecture, String* processor) {
  const char* architectureName = "Unknown";
  const char* processorName = "Unknown";
  KernelInfo kernel;
  if (GetKernelInfo(&kernel)) {
    for (const ProcessorName& entry : kProcessorNames) {
      // Only the start of the machine name has to agree, so "mips64" matches "mips"; a name
      // shorter than the prefix never matches. Without a match both names stay "Unknown".
      if (kernel.machine.compare(0, std::strlen(entry.machinePrefix), entry.machinePrefix) == 0) {
        architectureName = entry.architecture;
        processorName = entry.processor;
        break;
      }
    }
  }
  // Either output may be null when the caller wants just the other.
  if (architecture) *architecture = architectureName;
  if (processor) *processor = processorName;
}
