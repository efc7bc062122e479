// The package file "data.pak": an index of bit-inverted names, sizes and offsets, then the files' bytes.
#pragma once

#include <cstdint>
#include <cstdio>

#include "engine/core/String.h"

// One file of the package: its exact stored name, its size and its absolute offset.
struct PackEntry {
  String name;
  int32_t size = 0;
  int32_t offset = 0;
};

// The package reader: the index is read, checked and sorted once; each look-up is a binary search
// with exact, case-sensitive bytes, and each read one seek and one read on the file kept open.
class PackFile {
 public:
  PackFile() = default;
  ~PackFile();
  PackFile(const PackFile&) = delete;
  PackFile& operator=(const PackFile&) = delete;

  // Reads the index of the named package and keeps the file open; false (with a log line) when the
  // name holds neither ".pak" nor ".dat", the file cannot be read, or the index is damaged: an entry
  // count the file cannot hold, a name or number cut off by the end, a negative size, or an entry
  // that starts inside the index or ends past the file. A failed open leaves the package closed.
  bool Open(const char* packageName);
  // Closes the file and forgets the index.
  void Close();
  bool IsOpen() const { return file != nullptr; }

  // Finds the exact name; true with the entry's offset and size.
  bool Find(const char* name, int32_t* offset, int32_t* size) const;
  // Reads size bytes from the offset into the buffer: 0, kSeekFailed, or kShortRead when fewer bytes
  // arrive (the file shrank since it was opened).
  static constexpr int32_t kSeekFailed = -5;
  static constexpr int32_t kShortRead = -6;
  int32_t ReadAt(int32_t offset, int32_t size, uint8_t* buffer);

  int32_t EntryCount() const { return count; }
  const PackEntry& Entry(int32_t index) const { return entries[index]; }
  const String& Path() const { return path; }
  // Why the last Open failed ("" after a successful one), for a message that names the package and the reason.
  const String& OpenFailure() const { return openFailure; }

 private:
  // Reads and checks the whole index of the open file into a new entry array.
  bool ReadIndex(std::FILE* indexFile, int64_t fileSize, const char* packageName);
  void FreeEntries();

  std::FILE* file = nullptr;     // the package, open for the reads from a successful Open on
  PackEntry* entries = nullptr;  // sorted: shorter names first, then by unsigned bytes
  int32_t count = 0;
  uint8_t namesInverted = 0;  // set by every open: stored names are always complemented
  uint8_t sorted = 0;         // set once an index has been read and sorted
  String path;                // the package name that was opened
  String openFailure;         // why the last Open failed
};
