// ZipPackage: reads named files out of a zip archive into a caller's buffer, beside the package file.
#pragma once

#include <cstdint>

#include "engine/core/Array.h"
#include "engine/core/String.h"

// The archive has no file of that name.
constexpr int32_t MK_E_CANTOPENFILE = static_cast<int32_t>(0x800401EAu);

// One file of the archive: its stored name (forward slashes), its size and where its record is.
struct ZipEntry {
  String name;
  uint64_t uncompressedSize = 0;
  uint64_t directoryPosition = 0;  // position of its record in the central directory
  uint64_t fileNumber = 0;         // its number in the archive
};

// A zip archive opened at the first successful read and kept, with a sorted directory for exact look-ups.
class ZipPackage {
 public:
  ZipPackage() = default;
  ~ZipPackage();
  ZipPackage(const ZipPackage&) = delete;
  ZipPackage& operator=(const ZipPackage&) = delete;

  // Reads the named file (backslashes count as slashes; exact, case-sensitive bytes) into the buffer;
  // *size is the buffer size on entry and the file's size on return. 0; E_INVALIDARG for a null
  // argument or a negative buffer size; E_FAIL when the archive cannot be opened, the file cannot be read or is
  // damaged, or the name has 260 characters or more; MK_E_CANTOPENFILE when there is no such file; E_OUTOFMEMORY with
  // *size set to the file's size when the buffer is smaller, or when the directory cannot be built.
  // Later calls read the archive of the first successful call whatever their archive path.
  int32_t ReadFile(const char* archivePath, const char* name, uint8_t* buffer, int32_t* size);

  bool IsLoaded() const { return loaded != 0; }
  const String& Path() const { return path; }

 private:
  // Opens the archive and reads and sorts its directory.
  int32_t LoadDirectory(const char* archivePath);

  uint8_t loaded = 0;
  void* archive = nullptr;    // minizip's archive handle
  Array<ZipEntry> directory;  // shorter names first, then by unsigned bytes
  String path;
};

// The file's uncompressed size, opening and closing the archive itself and finding the name with
// minizip's own search (as given, then with slashes). 0; E_INVALIDARG; E_FAIL when the archive cannot
// be opened or has no such file.
int32_t ZipGetFileSize(const char* archivePath, const char* name, int32_t* size);

// As ZipPackage::ReadFile, but opening and closing the archive itself and reporting a missing file with E_FAIL.
int32_t ZipReadFile(const char* archivePath, const char* name, uint8_t* buffer, int32_t* size);
