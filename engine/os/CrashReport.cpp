// Fatal-signal handlers that write a crash report with write(2), backtrace_symbols_fd and /proc/self/maps.
#include "engine/os/CrashReport.h"

#include <execinfo.h>
#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <time.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>

namespace {

// Installing the handlers fills static buffers with the report path and the program path, loads
// the unwinder, sets up an alternate stack and saves the previous signal actions. When one of the
// signals arrives, the handler writes the report through small helpers built on write, puts the
// default action back and raises the signal again. Installation has to come before the crash,
// since the handler takes both paths from those buffers. Removal hands the saved actions back.
constexpr int kSignals[] = {SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL};
constexpr int kSignalCount = sizeof(kSignals) / sizeof(kSignals[0]);
constexpr int kMaxFrames = 64;

// Everything the handler needs is prepared beforehand: it may not allocate or format with stdio.
char reportPath[PATH_MAX];
char programPath[PATH_MAX];
// Entry i belongs to kSignals[i]; installing, rolling back and removing all rely on that shared
// index.
struct sigaction previous[kSignalCount];
bool installed = false;
alignas(16) char alternateStack[64 * 1024];

const char* SignalName(int signal) {
  switch (signal) {
    case SIGSEGV:
      return "SIGSEGV (invalid memory access)";
    case SIGABRT:
      return "SIGABRT (abort)";
    case SIGBUS:
      return "SIGBUS (bus error)";
    case SIGFPE:
      return "SIGFPE (arithmetic error)";
    case SIGILL:
      return "SIGILL (illegal instruction)";
    default:
      return "unknown signal";
  }
}

void WriteText(int file, const char* text) {
  size_t left = std::strlen(text);
  while (left > 0) {
    const ssize_t put = write(file, text, left);
    // Giving up on an error keeps the handler moving on to the next section instead of looping on
    // a full disk.
    if (put <= 0) return;
    text += put;
    left -= static_cast<size_t>(put);
  }
}

// Fills the buffer from its end, so the digits come out in order without a reversal: 255 in base
// 16 stores 'f', then 'f', and prints "0xff". The do loop makes 0 print as "0". The base must lie
// between 2 and 16; a 64-bit value needs at most 20 decimal digits, which fit.
void WriteNumber(int file, uint64_t value, unsigned base) {
  char digits[24];
  int at = sizeof(digits) - 1;
  digits[at] = '\0';
  do {
    digits[--at] = "0123456789abcdef"[value % base];
    value /= base;
  } while (value != 0 && at > 0);
  if (base == 16) WriteText(file, "0x");
  WriteText(file, digits + at);
}

void CopyMemoryMap(int file) {
  const int maps = open("/proc/self/maps", O_RDONLY | O_CLOEXEC);
  if (maps < 0) return;
  char chunk[4096];
  ssize_t got;
  while ((got = read(maps, chunk, sizeof(chunk))) > 0) {
    if (write(file, chunk, static_cast<size_t>(got)) != got) break;
  }
  close(maps);
}

void OnFatalSignal(int signal, siginfo_t* info, void*) {
  const int file = open(reportPath, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (file >= 0) {
    struct timespec now;
    clock_gettime(CLOCK_REALTIME, &now);
    WriteText(file, "Tidefront crash report\nSignal: ");
    WriteText(file, SignalName(signal));
    WriteText(file, "\nAddress: ");
    // For SIGSEGV and SIGBUS this is the memory address that was touched, for SIGFPE and SIGILL
    // that of the instruction.
    WriteNumber(file, reinterpret_cast<uintptr_t>(info ? info->si_addr : nullptr), 16);
    WriteText(file, "\nTime: ");
    WriteNumber(file, static_cast<uint64_t>(now.tv_sec), 10);
    WriteText(file, " seconds since 1970\nProcess: ");
    WriteNumber(file, static_cast<uint64_t>(getpid()), 10);
    WriteText(file, "\nProgram: ");
    WriteText(file, programPath);
    WriteText(file, "\n\nBacktrace:\n");
    void* frames[kMaxFrames];
    // Nothing is buffered, so the lines above are already written before the unwinder walks a
    // possibly damaged stack.
    const int count = backtrace(frames, kMaxFrames);
    backtrace_symbols_fd(frames, count, file);
    WriteText(file, "\nMemory map:\n");
    CopyMemoryMap(file);
    close(file);
  }
  // The default action ends the program as the signal would have; the signal is blocked in here, so it
  // arrives as soon as the handler returns (a faulting instruction also simply faults again).
  struct sigaction fallback;
  std::memset(&fallback, 0, sizeof(fallback));
  fallback.sa_handler = SIG_DFL;
  sigemptyset(&fallback.sa_mask);
  sigaction(signal, &fallback, nullptr);
  raise(signal);
}

}  // namespace

bool InstallCrashHandlers(const char* path) {
  if (!path || std::strlen(path) >= sizeof(reportPath)) return false;
  // Without this, a second installation would save our own handler in previous, and the original
  // actions would be lost.
  RemoveCrashHandlers();
  std::memcpy(reportPath, path, std::strlen(path) + 1);
  // readlink adds no terminator, hence the byte held back; on failure it returns -1 and the
  // program path becomes empty.
  const ssize_t length = readlink("/proc/self/exe", programPath, sizeof(programPath) - 1);
  programPath[length > 0 ? length : 0] = '\0';
  // The first backtrace loads the unwinder, which must not happen inside a handler.
  void* warmUp[1];
  backtrace(warmUp, 1);

  stack_t stack;
  std::memset(&stack, 0, sizeof(stack));
  stack.ss_sp = alternateStack;
  stack.ss_size = sizeof(alternateStack);
  sigaltstack(&stack, nullptr);

  struct sigaction action;
  std::memset(&action, 0, sizeof(action));
  action.sa_sigaction = OnFatalSignal;
  action.sa_flags = SA_SIGINFO | SA_ONSTACK;
  sigemptyset(&action.sa_mask);
  for (int i = 0; i < kSignalCount; ++i) {
    if (sigaction(kSignals[i], &action, &previous[i]) != 0) {
      // Signals 0 to i - 1 already have the new handler; putting them back leaves either all five
      // installed or none.
      for (int j = 0; j < i; ++j) sigaction(kSignals[j], &previous[j], nullptr);
      return false;
    }
  }
  installed = true;
  return true;
}

void RemoveCrashHandlers() {
  if (!installed) return;
  for (int i = 0; i < kSignalCount; ++i) sigaction(kSignals[i], &previous[i], nullptr);
  installed = false;
}
