// The host's self-description, from uname(2) and clock_gettime(2).
#include "engine/os/SystemInfo.h"

#include <sys/utsname.h>
#include <time.h>

// Copies the kernel's names out of uname's local buffer into owned strings, and folds the
// monotonic clock's seconds and nanoseconds into one nanosecond count, so 3 s and 5 ns read
// 3000000005.
bool GetKernelInfo(KernelInfo* info) {
  if (!info) return false;
  *info = KernelInfo();
  struct utsname names;
  if (uname(&names) != 0) return false;
  info->name = names.sysname;
  info->release = names.release;
  info->version = names.version;
  info->machine = names.machine;
  return true;
}

uint64_t MonotonicTicks() {
  struct timespec now;
  if (clock_gettime(CLOCK_MONOTONIC, &now) != 0) return 0;
  return static_cast<uint64_t>(now.tv_sec) * 1000000000ull + static_cast<uint64_t>(now.tv_nsec);
}

uint64_t MonotonicTicksPerSecond() { return 1000000000ull; }
