// What the host tells about itself: the kernel's names and the monotonic clock used for timer reports.
#pragma once

#include <cstdint>
#include <string>

// The kernel's own description of itself (uname): "Linux", "6.1.0-13-amd64", "#1 SMP ...", "x86_64".
struct KernelInfo {
  std::string name;
  std::string release;
  std::string version;
  std::string machine;
};

// Fills info from the kernel; false (info left empty) when the kernel does not answer.
bool GetKernelInfo(KernelInfo* info);

// Ticks of the monotonic clock and their number per second.
uint64_t MonotonicTicks();
uint64_t MonotonicTicksPerSecond();
