// LoadFile: the package first, loose files second, one shared load buffer under the loader lock.
#include "engine/files/LoadFile.h"

#include <cassert>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>

#include "engine/core/EngineLog.h"
#include "engine/core/Result.h"
#include "engine/files/PackFile.h"
#include "engine/os/Paths.h"

int32_t LoaderStatus = 0;

namespace {

// The one buffer every LoadFile fills; it grows to the largest file met and never shrinks.
struct LoadBuffer {
  uint8_t* bytes = nullptr;
  int32_t size = 0;

  ~LoadBuffer() { Free(); }
  void Free() {
    std::free(bytes);
    bytes = nullptr;
    size = 0;
  }
  // Replaces the buffer by one of exactly the given size; the old contents are not kept.
  bool Resize(int32_t newSize) {
    Free();
    bytes = static_cast<uint8_t*>(std::malloc(newSize > 0 ? static_cast<size_t>(newSize) : 1));
    if (bytes == nullptr) return false;
    size = newSize;
    return true;
  }
};

// Destroyed after the program's entry returns, in the reverse order of their construction.
PackFile packFile;
LoadBuffer loadBuffer;
std::recursive_mutex loaderLock;
int32_t firstBufferSize = 10240;
bool usePackFile = false;
bool useLooseFiles = false;

#ifndef NDEBUG
// Static objects are built on the main thread, before the program's entry runs.
const std::thread::id mainThread = std::this_thread::get_id();
#endif

// The loose file's host path, or false when the name is refused.
bool LoosePath(const char* name, std::string& path) {
  if (ResolvePath(name, PathSource::Data, path)) return true;
  EngineLog("WARNING: file name \"%s\" refused: absolute or outside the data folder\n", name);
  return false;
}

// Opens the file and measures it; -1 when it cannot be opened or does not fit an int32.
std::FILE* OpenMeasured(const std::string& path, int64_t& size) {
  size = -1;
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) return nullptr;
  if (std::fseek(file, 0, SEEK_END) == 0) size = std::ftell(file);
  if (size < 0 || size > 0x7FFFFFFF || std::fseek(file, 0, SEEK_SET) != 0) {
    std::fclose(file);
    size = -1;
    return nullptr;
  }
  return file;
}

// Reads the whole measured file and closes it; E_FAIL when it turns out shorter or longer than measured.
int32_t ReadMeasured(std::FILE* file, int64_t size, uint8_t* buffer) {
  const size_t wanted = static_cast<size_t>(size);
  const size_t read = wanted > 0 ? std::fread(buffer, 1, wanted, file) : 0;
  // One more byte is asked for so that a file that grew since it was measured is noticed.
  const bool ended = read == wanted && std::fgetc(file) == EOF && !std::ferror(file);
  std::fclose(file);
  return ended ? S_OK : E_FAIL;
}

}  // namespace

PackFile& ThePackFile() { return packFile; }

void ClosePackFile() {
  std::lock_guard<std::recursive_mutex> guard(loaderLock);
  packFile.Close();
}

void SetLoadBufferSize(int32_t bytes) { firstBufferSize = bytes > 0 ? bytes : 1; }

int32_t GetLoadBufferSize() { return loadBuffer.size; }

void FreeLoadBuffer() {
  std::lock_guard<std::recursive_mutex> guard(loaderLock);
  loadBuffer.Free();
}

bool SetUsePackFile(bool on) {
  bool previous = usePackFile;
  usePackFile = on;
  return previous;
}

bool SetUseLooseFiles(bool on) {
  bool previous = useLooseFiles;
  useLooseFiles = on;
  return previous;
}

int32_t LoadFile(const char* name, const char* packageName, const uint8_t** data, int32_t* size) {
#ifndef NDEBUG
  // The bytes outlive the lock, so a second thread would overwrite what the first is still reading.
  assert(std::this_thread::get_id() == mainThread && "LoadFile is for the main thread only");
#endif
  if (name == nullptr || data == nullptr || size == nullptr) return E_INVALIDARG;
  std::lock_guard<std::recursive_mutex> guard(loaderLock);
  if (loadBuffer.size == 0 && !loadBuffer.Resize(firstBufferSize)) return E_OUTOFMEMORY;
  int32_t byteCount = loadBuffer.size;
  int32_t result = ReadFileAny(name, packageName, loadBuffer.bytes, &byteCount);
  if (result == E_OUTOFMEMORY) {
    if (loadBuffer.size >= byteCount) return E_OUTOFMEMORY;
    if (!loadBuffer.Resize(byteCount)) return E_OUTOFMEMORY;
    byteCount = loadBuffer.size;
    result = ReadFileAny(name, packageName, loadBuffer.bytes, &byteCount);
  }
  if (Failed(result)) return result;
  *data = loadBuffer.bytes;
  *size = byteCount;
  return S_OK;
}

int32_t ReadFileAny(const char* name, const char* packageName, uint8_t* buffer, int32_t* size) {
  if (name == nullptr || buffer == nullptr || size == nullptr) return E_INVALIDARG;
  const int32_t bufferSize = *size;
  int32_t result = usePackFile ? ReadFromPack(name, packageName, buffer, size) : E_FAIL;
  // A packaged file that does not fit is the caller's to grow for; any other miss tries the disk.
  if (useLooseFiles && Failed(result) && result != E_OUTOFMEMORY) {
    *size = bufferSize;
    return ReadLooseFileToBuffer(name, buffer, size);
  }
  return result;
}

int32_t ReadFromPack(const char* name, const char* packageName, uint8_t* buffer, int32_t* size) {
  if (name == nullptr || buffer == nullptr || size == nullptr) return E_INVALIDARG;
  std::lock_guard<std::recursive_mutex> guard(loaderLock);
  if (packageName == nullptr) {
    LoaderStatus = -1;
    return E_INVALIDARG;
  }
  if (!packFile.IsOpen() && !packFile.Open(packageName)) {
    LoaderStatus = -2;
    return E_FAIL;
  }
  int32_t offset = 0;
  int32_t entrySize = 0;
  if (!packFile.Find(name, &offset, &entrySize)) {
    LoaderStatus = -3;
    return E_FAIL;
  }
  if (entrySize > *size) {
    LoaderStatus = -4;
    *size = entrySize;
    return E_OUTOFMEMORY;
  }
  const int32_t read = packFile.ReadAt(offset, entrySize, buffer);
  if (read != 0) {
    LoaderStatus = read;
    EngineLog("ERROR: cannot read %s from package %s\n", name, packFile.Path().Text());
    return E_FAIL;
  }
  LoaderStatus = 0;
  *size = entrySize;
  return S_OK;
}

int32_t ReadLooseFileToBuffer(const char* name, uint8_t* buffer, int32_t* size) {
  if (name == nullptr || buffer == nullptr || size == nullptr) return E_INVALIDARG;
  std::string diskPath;
  if (!LoosePath(name, diskPath)) return E_FAIL;
  // One open serves both the measuring and the read.
  int64_t fileSize = -1;
  std::FILE* file = OpenMeasured(diskPath, fileSize);
  if (file == nullptr) return E_FAIL;
  if (fileSize > *size) {
    std::fclose(file);
    *size = static_cast<int32_t>(fileSize);
    return E_OUTOFMEMORY;
  }
  const int32_t result = ReadMeasured(file, fileSize, buffer);
  if (Succeeded(result)) *size = static_cast<int32_t>(fileSize);
  return result;
}

int32_t GetLooseFileSize(const char* path) {
  std::string diskPath;
  if (path == nullptr || !LoosePath(path, diskPath)) return -1;
  int64_t size = -1;
  std::FILE* file = OpenMeasured(diskPath, size);
  if (file == nullptr) return -1;
  std::fclose(file);
  return static_cast<int32_t>(size);
}

int32_t ReadLooseFile(const char* path, uint8_t* buffer, int32_t bufferSize) {
  if (path == nullptr || buffer == nullptr) return E_INVALIDARG;
  std::string diskPath;
  if (!LoosePath(path, diskPath)) return E_FAIL;
  int64_t size = -1;
  std::FILE* file = OpenMeasured(diskPath, size);
  if (file == nullptr) return E_FAIL;
  if (size > bufferSize) {
    std::fclose(file);
    return E_OUTOFMEMORY;
  }
  return ReadMeasured(file, size, buffer);
}
