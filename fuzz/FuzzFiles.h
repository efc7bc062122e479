// Scratch files for the fuzz targets whose readers take a path: one file per process, rewritten for every input.
#pragma once

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

// A path in the fastest temporary folder (memory-backed /dev/shm when there is one), ending in `suffix`,
// removed when the process ends. The same name comes back for the same suffix.
inline const char* ScratchPath(const char* suffix) {
  static std::string path;
  if (path.empty()) {
    std::string folder = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
    std::string pattern = folder + "/tidefront-fuzz-XXXXXX" + suffix;
    int descriptor = mkstemps(pattern.data(), static_cast<int>(std::string(suffix).size()));
    if (descriptor < 0) std::abort();
    close(descriptor);
    path = pattern;
    std::atexit([] { unlink(path.c_str()); });
  }
  return path.c_str();
}

// Replaces the file's contents by the input; any failure ends the run, as it is the harness's, not the reader's.
inline void WriteScratch(const char* path, const uint8_t* data, size_t size) {
  std::FILE* file = std::fopen(path, "wb");
  if (file == nullptr || (size > 0 && std::fwrite(data, 1, size, file) != size) || std::fclose(file) != 0) std::abort();
}
