// The package file reader: checks and sorts the bit-inverted index once, then serves exact look-ups.
#include "engine/files/PackFile.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

#include "engine/core/EngineLog.h"
#include "engine/files/PackageNames.h"
#include "engine/os/FileIO.h"
#include "engine/os/Paths.h"

namespace {

// The smallest index record: an empty name's terminator, then the size and the offset.
constexpr int64_t kSmallestRecord = 1 + 4 + 4;
// A count of four bytes and one flag byte come before the first record, so a 100-byte file has
// room for at most (100 - 5) / 9 = 10 records.
constexpr int64_t kIndexHeaderSize = 4 + 1;

// Buffered byte reads of the index that know how far they got.
class IndexReader {
 public:
  // The stream is only borrowed: PackFile::Open closes it or keeps it, whichever way the read
  // goes.
  explicit IndexReader(std::FILE* source) : file(source) {}

  // Hands out bytes from a 16384-byte block and refills it when it runs dry. Open turns the
  // stream's own buffering off, so without this block each index byte would cost its own read.
  // False means the end of the file or a read error alike.
  bool NextByte(uint8_t& byte) {
    if (position == filled) {
      filled = std::fread(block, 1, sizeof(block), file);
      position = 0;
      if (filled == 0) return false;
    }
    byte = block[position++];
    // Counts bytes handed out, not bytes fetched: the stream itself may already be most of a block
    // further on, so its position cannot tell where the index ends.
    ++consumed;
    return true;
  }

  // Lowest byte first: 01 02 00 00 gives 0x201, or 513. On false the value may hold only part of
  // the number.
  bool Next32(uint32_t& value) {
    value = 0;
    for (int shift = 0; shift < 32; shift += 8) {
      uint8_t byte = 0;
      if (!NextByte(byte)) return false;
      value |= static_cast<uint32_t>(byte) << shift;
    }
    return true;
  }

  int64_t Consumed() const { return consumed; }

 private:
  std::FILE* file;
  uint8_t block[16384];
  size_t position = 0;
  size_t filled = 0;
  int64_t consumed = 0;
};

// The index order the packer writes.
int CompareNames(const char* a, int32_t aLength, const char* b, int32_t bLength) {
  return ComparePackageNames(a, static_cast<size_t>(aLength), b, static_cast<size_t>(bLength));
}

}  // namespace

PackFile::~PackFile() { Close(); }

void PackFile::Close() {
  if (file != nullptr) std::fclose(file);
  file = nullptr;
  FreeEntries();
  path = String();
}

// The count goes to 0 together with the array, so no index range outlives its entries.
void PackFile::FreeEntries() {
  delete[] entries;
  entries = nullptr;
  count = 0;
}

bool PackFile::Open(const char* packageName) {
  if (packageName == nullptr ||
      (std::strstr(packageName, ".pak") == nullptr && std::strstr(packageName, ".dat") == nullptr)) {
    return false;
  }
  Close();
  // The reason is set ahead of the steps that can fail with it, so an early return leaves the
  // right one behind.
  openFailure = "its name is refused";
  std::string diskPath;
  if (!ResolvePath(packageName, PathSource::Program, diskPath)) {
    EngineLog("ERROR: package name %s refused\n", packageName);
    return false;
  }
  // Through the regular-file check: a FIFO in its place would hang the open, a folder would be read as huge.
  std::FILE* opened = OpenFileStreamForReading(diskPath.c_str());
  if (opened == nullptr) {
    openFailure = LastFileErrorWasMissing() ? "it is missing" : LastFileError();
    if (!LastFileErrorWasMissing()) EngineLog("ERROR: package %s cannot be opened: %s\n", packageName, LastFileError());
    return false;
  }
  openFailure = "its index is damaged";
  // Entry reads go straight to the file: one seek and one read, no second copy through a stream buffer.
  std::setvbuf(opened, nullptr, _IONBF, 0);
  // Staying at -1 when the seek fails lets one test below cover both calls. The seek back to the
  // start matters too, as ReadIndex reads from the current position.
  int64_t fileSize = -1;
  if (std::fseek(opened, 0, SEEK_END) == 0) fileSize = std::ftell(opened);
  if (fileSize < 0 || std::fseek(opened, 0, SEEK_SET) != 0) {
    EngineLog("ERROR: package %s cannot be read\n", packageName);
    std::fclose(opened);
    return false;
  }
  namesInverted = 1;
  // The member file is still null here, so a failure must close the local handle and drop whatever
  // entries were filled in.
  if (!ReadIndex(opened, fileSize, packageName)) {
    std::fclose(opened);
    FreeEntries();
    return false;
  }
  // Find needs exactly this order. Entries with equal names end up in no particular order, and
  // Find returns whichever it meets first.
  std::sort(entries, entries + count, [](const PackEntry& a, const PackEntry& b) {
    return CompareNames(a.name.Text(), a.name.length, b.name.Text(), b.name.length) < 0;
  });
  sorted = 1;
  // The handle that read the index stays open for the entry reads.
  file = opened;
  path = String(packageName);
  openFailure = String();
  if (count == 0) EngineLog("WARNING: package %s holds no files\n", packageName);
  return true;
}

bool PackFile::ReadIndex(std::FILE* indexFile, int64_t fileSize, const char* packageName) {
  IndexReader reader(indexFile);
  uint32_t storedCount = 0;
  uint8_t flag = 0;
  if (!reader.Next32(storedCount) || !reader.NextByte(flag)) {
    EngineLog("ERROR: package %s is too short for its header\n", packageName);
    return false;
  }
  const int32_t entryCount = static_cast<int32_t>(storedCount);
  // The count is stored plainly, unlike the sizes and offsets. Zero, or a value with the top bit
  // set (negative after the cast), gives a package without entries.
  if (entryCount <= 0) return true;
  // Every record takes at least kSmallestRecord bytes, so the file bounds the count before any allocation.
  if (entryCount > (fileSize - kIndexHeaderSize) / kSmallestRecord) {
    EngineLog("ERROR: package %s claims %d entries, more than its %lld bytes can hold\n", packageName, entryCount,
              static_cast<long long>(fileSize));
    return false;
  }
  entries = new (std::nothrow) PackEntry[static_cast<size_t>(entryCount)];
  if (entries == nullptr) {
    EngineLog("ERROR: no memory for the %d entries of package %s\n", entryCount, packageName);
    return false;
  }
  count = entryCount;

  // One buffer serves all names and doubles when needed. If it cannot be had, complete starts
  // false and the failure takes the same way out as a cut-off index.
  size_t capacity = 1024;
  char* name = static_cast<char*>(std::malloc(capacity));
  bool complete = name != nullptr;
  for (int32_t i = 0; complete && i < entryCount; ++i) {
    size_t length = 0;
    uint8_t byte = 0;
    // The terminator is tested before inversion: a stored 0x9E becomes 0x61, 'a', while a stored 0
    // ends the name.
    while ((complete = reader.NextByte(byte)) && byte != 0) {
      if (length + 1 == capacity) {
        // Kept apart from name, because a failed realloc leaves the old block allocated and it
        // must still be freed below.
        char* grown = static_cast<char*>(std::realloc(name, capacity * 2));
        if (grown == nullptr) {
          complete = false;
          break;
        }
        name = grown;
        capacity *= 2;
      }
      name[length++] = static_cast<char>(~byte);
    }
    uint32_t size = 0;
    uint32_t offset = 0;
    complete = complete && reader.Next32(size) && reader.Next32(offset);
    if (!complete) break;
    entries[i].name = String(name, static_cast<int32_t>(length));
    // A stored 0xFFFFFFF0 means 15. A result above 0x7FFFFFFF turns negative and is rejected by
    // the range check below.
    entries[i].size = static_cast<int32_t>(~size);
    entries[i].offset = static_cast<int32_t>(~offset);
  }
  std::free(name);
  if (!complete) {
    EngineLog("ERROR: the index of package %s is cut off or unreadable\n", packageName);
    return false;
  }

  // An entry must lie wholly after the index and inside the file; anything else is damage.
  const int64_t indexEnd = reader.Consumed();
  for (int32_t i = 0; i < count; ++i) {
    const PackEntry& entry = entries[i];
    // The sum is taken in 64 bits because two large int32 values could overflow. In a 1000-byte
    // file, an entry at 990 may have 10 bytes but not 11.
    if (entry.size < 0 || entry.offset < indexEnd || int64_t{entry.offset} + entry.size > fileSize) {
      EngineLog("ERROR: package %s is damaged: entry %d of %d bytes at %d lies outside its data\n", packageName, i,
                entry.size, entry.offset);
      return false;
    }
  }
  return true;
}

// Either output pointer may be null, and both targets stay untouched when the name is not found.
bool PackFile::Find(const char* name, int32_t* offset, int32_t* size) const {
  if (name == nullptr || entries == nullptr) return false;
  const size_t nameLength = std::strlen(name);
  if (nameLength > 0x7FFFFFFF) return false;
  const int32_t length = static_cast<int32_t>(nameLength);
  // A match, if there is one, always lies within low..high. With "b", "aa", "ab" sorted so, a
  // search for "ab" tries "aa" first, moves low to 2 and finds it there.
  int32_t low = 0;
  int32_t high = count - 1;
  while (low <= high) {
    const int32_t middle = low + (high - low) / 2;
    const PackEntry& entry = entries[middle];
    const int order = CompareNames(entry.name.Text(), entry.name.length, name, length);
    if (order == 0) {
      if (offset != nullptr) *offset = entry.offset;
      if (size != nullptr) *size = entry.size;
      return true;
    }
    if (order < 0) {
      low = middle + 1;
    } else {
      high = middle - 1;
    }
  }
  return false;
}

// Moves the position of the one shared handle without taking a lock, so calls from several threads
// must be serialised by the caller. A size of 0 succeeds even with a null buffer; after kShortRead
// the buffer may be partly written.
int32_t PackFile::ReadAt(int32_t offset, int32_t size, uint8_t* buffer) {
  if (file == nullptr || offset < 0 || size < 0 || (size > 0 && buffer == nullptr)) return kSeekFailed;
  if (std::fseek(file, offset, SEEK_SET) != 0) return kSeekFailed;
  if (size > 0 && std::fread(buffer, 1, static_cast<size_t>(size), file) != static_cast<size_t>(size))
    return kShortRead;
  return 0;
}
