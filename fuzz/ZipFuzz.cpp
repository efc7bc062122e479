// Fuzz target: the zip reader over any archive: the package's directory and exact look-ups, the buffer-size
// protocol and both free functions, for every file the archive lists and for one it lacks.
#include <unzip.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "engine/core/Result.h"
#include "engine/files/ZipPackage.h"
#include "engine/core/EngineLog.h"
#include "fuzz/FuzzFiles.h"

namespace {

// minizip over the input in memory, for listing the names without going through the reader under test.
struct Memory {
  const uint8_t* data;
  size_t size;
  uint64_t position;
};

voidpf OpenMemory(voidpf opaque, const void*, int) { return opaque; }
uLong ReadMemory(voidpf, voidpf stream, void* buffer, uLong size) {
  auto* memory = static_cast<Memory*>(stream);
  const uint64_t left = memory->position < memory->size ? memory->size - memory->position : 0;
  const uint64_t count = size < left ? size : left;
  if (count > 0) std::memcpy(buffer, memory->data + memory->position, count);
  memory->position += count;
  return static_cast<uLong>(count);
}
uLong WriteMemory(voidpf, voidpf, const void*, uLong) { return 0; }
ZPOS64_T TellMemory(voidpf, voidpf stream) { return static_cast<Memory*>(stream)->position; }
long SeekMemory(voidpf, voidpf stream, ZPOS64_T offset, int origin) {
  auto* memory = static_cast<Memory*>(stream);
  const uint64_t base = origin == ZLIB_FILEFUNC_SEEK_CUR   ? memory->position
                        : origin == ZLIB_FILEFUNC_SEEK_END ? memory->size
                                                           : 0;
  memory->position = base + offset;
  return 0;
}
int CloseMemory(voidpf, voidpf) { return 0; }
int MemoryError(voidpf, voidpf) { return 0; }

// The results a read may give; anything else is a fault.
bool IsReadResult(int32_t result) {
  return result == S_OK || result == E_FAIL || result == E_OUTOFMEMORY || result == MK_E_CANTOPENFILE;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  SetEngineLogSink([](const char*) {});
  const char* path = ScratchPath(".zip");
  WriteScratch(path, data, size);

  // The names as minizip lists them, a few at most: every free-function call opens the archive anew.
  std::vector<std::string> names;
  Memory memory{data, size, 0};
  zlib_filefunc64_def functions{OpenMemory, ReadMemory,  WriteMemory, TellMemory,
                                SeekMemory, CloseMemory, MemoryError, &memory};
  if (unzFile zip = unzOpen2_64("input", &functions)) {
    int status = unzGoToFirstFile(zip);
    for (int listed = 0; status == UNZ_OK && listed < 6; ++listed, status = unzGoToNextFile(zip)) {
      unz_file_info64 info{};
      char name[260] = {};
      if (unzGetCurrentFileInfo64(zip, &info, name, sizeof(name) - 1, nullptr, 0, nullptr, 0) != UNZ_OK) break;
      names.emplace_back(name);
    }
    unzClose(zip);
  }
  names.emplace_back("absent\\name.txt");

  // Big enough for small files; larger ones must ask for more. Made once, as a fresh one costs more than a read.
  constexpr int32_t kBufferSize = 1 << 18;
  static std::vector<uint8_t> buffer(kBufferSize);
  ZipPackage package;
  for (const std::string& name : names) {
    int32_t length = kBufferSize;
    int32_t result = package.ReadFile(path, name.c_str(), buffer.data(), &length);
    if (!IsReadResult(result) || (result == S_OK && (length < 0 || length > kBufferSize))) __builtin_trap();
    // No room at all: only an empty file reads.
    length = 0;
    result = package.ReadFile(path, name.c_str(), buffer.data(), &length);
    if (!IsReadResult(result) || (result == S_OK && length != 0)) __builtin_trap();

    length = kBufferSize;
    result = ZipReadFile(path, name.c_str(), buffer.data(), &length);
    if (!IsReadResult(result) || (result == S_OK && (length < 0 || length > kBufferSize))) __builtin_trap();
    int32_t stated = -1;
    if (ZipGetFileSize(path, name.c_str(), &stated) == S_OK && stated < 0) __builtin_trap();
  }
  return 0;
}
