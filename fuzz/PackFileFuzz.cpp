// Fuzz target: PackFile::Open over any bytes; every entry of an accepted index must lie inside the file.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "engine/files/PackFile.h"
#include "engine/core/EngineLog.h"

namespace {

// One scratch package per process, rewritten for every input.
const char* ScratchPackage() {
  static char path[] = "/tmp/tidefront-fuzz-XXXXXX.pak";
  static bool made = false;
  if (!made) {
    int descriptor = mkstemps(path, 4);
    if (descriptor < 0) std::abort();
    close(descriptor);
    std::atexit([] { unlink(path); });
    made = true;
  }
  return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  SetEngineLogSink([](const char*) {});
  const char* path = ScratchPackage();
  std::FILE* file = std::fopen(path, "wb");
  if (file == nullptr || std::fwrite(data, 1, size, file) != size || std::fclose(file) != 0) std::abort();

  PackFile pack;
  if (!pack.Open(path)) return 0;
  std::vector<uint8_t> buffer;
  for (int32_t i = 0; i < pack.EntryCount(); ++i) {
    const PackEntry& entry = pack.Entry(i);
    if (entry.size < 0 || entry.offset < 5 ||
        static_cast<size_t>(entry.offset) + static_cast<size_t>(entry.size) > size) {
      __builtin_trap();
    }
    int32_t offset = -1;
    int32_t found = -1;
    if (!pack.Find(entry.name.Text() != nullptr ? entry.name.Text() : "", &offset, &found)) {
      // Only an empty name or one with an inner 0 byte is unreachable by a C text look-up.
      continue;
    }
    buffer.resize(static_cast<size_t>(found) + 1);
    if (pack.ReadAt(offset, found, buffer.data()) != 0) __builtin_trap();
  }
  return 0;
}
