// LoadFile: the package first, loose files second, one shared load buffer under the loader lock.
#include "engine/files/LoadFile.h"

#include <algorithm>
#include <cassert>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/EngineLog.h"
#include "engine/core/Result.h"
#include "engine/core/ShownPath.h"
#include "engine/files/PackFile.h"
#include "engine/os/FileIO.h"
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

// Reads the whole loose file through the host layer's one whole-file reader; false when it cannot be read or does
// not fit an int32.
// Why the last loose read found a file and could not read it ("" otherwise).
thread_local std::string looseRefusal;

bool ReadLooseBytes(const char* name, std::vector<uint8_t>& bytes) {
  looseRefusal.clear();
  std::string diskPath;
  if (!LoosePath(name, diskPath)) return false;
  if (Failed(ReadWholeFile(diskPath.c_str(), bytes))) {
    if (!LastFileErrorWasMissing()) looseRefusal = LastFileError();
    return false;
  }
  return bytes.size() <= static_cast<size_t>(INT32_MAX);
}

}  // namespace

PackFile& ThePackFile() { return packFile; }

const char* LastLooseFileRefusal() { return looseRefusal.c_str(); }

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
    EngineLog("ERROR: cannot read %s from package %s\n", ShownPath(name).Text(),
              ShownPath(packFile.Path().Text()).Text());
    return E_FAIL;
  }
  LoaderStatus = 0;
  *size = entrySize;
  return S_OK;
}

int32_t ReadLooseFileToBuffer(const char* name, uint8_t* buffer, int32_t* size) {
  if (name == nullptr || buffer == nullptr || size == nullptr) return E_INVALIDARG;
  std::vector<uint8_t> bytes;
  if (!ReadLooseBytes(name, bytes)) return E_FAIL;
  const int32_t fileSize = static_cast<int32_t>(bytes.size());
  if (fileSize > *size) {
    *size = fileSize;
    return E_OUTOFMEMORY;
  }
  if (fileSize > 0) std::memcpy(buffer, bytes.data(), bytes.size());
  *size = fileSize;
  return S_OK;
}

int32_t GetLooseFileSize(const char* path) {
  std::string diskPath;
  if (path == nullptr || !LoosePath(path, diskPath)) return -1;
  // Measuring only: the file is opened (regular files only, never waiting) and its end sought, never read.
  std::FILE* file = OpenFileStreamForReading(diskPath.c_str());
  if (file == nullptr) return -1;
  long size = -1;
  if (std::fseek(file, 0, SEEK_END) == 0) size = std::ftell(file);
  std::fclose(file);
  return size >= 0 && size <= INT32_MAX ? static_cast<int32_t>(size) : -1;
}

int32_t ReadLooseFile(const char* path, uint8_t* buffer, int32_t bufferSize) {
  if (path == nullptr || buffer == nullptr) return E_INVALIDARG;
  std::vector<uint8_t> bytes;
  if (!ReadLooseBytes(path, bytes)) return E_FAIL;
  if (bytes.size() > static_cast<size_t>(std::max(bufferSize, 0))) return E_OUTOFMEMORY;
  if (!bytes.empty()) std::memcpy(buffer, bytes.data(), bytes.size());
  return S_OK;
}
