// BitmapStream: decoding the stream file field by field, lending its pictures and taking them back.
#include "game/shell/BitmapStream.h"

#include <bit>
#include <cstdint>
#include <cstring>
#include <string>

#include "engine/core/Result.h"
#include "engine/files/ResourceCache.h"
#include "engine/files/StreamLayout.h"
#include "engine/os/Paths.h"
#include "engine/core/EngineLog.h"
#include "engine/core/ShownPath.h"
#include "engine/platform/Stopwatch.h"

static_assert(std::endian::native == std::endian::little, "stream pixels are used in place as little-endian words");

namespace {

// The stream file's layout, which tools/streamfile writes.
using namespace streamlayout;

// A cursor over the mapped bytes; every read checks what remains first.
class StreamReader {
 public:
  StreamReader(const uint8_t* bytes, size_t size) : data(bytes), length(size) {}

  size_t Remaining() const { return length - at; }
  size_t Position() const { return at; }
  const uint8_t* Here() const { return data + at; }

  bool Skip(size_t n) {
    if (n > Remaining()) return false;
    at += n;
    return true;
  }
  bool Read8(uint8_t& value) {
    if (Remaining() < 1) return false;
    value = data[at++];
    return true;
  }
  bool Read16(uint16_t& value) {
    if (Remaining() < 2) return false;
    value = static_cast<uint16_t>(data[at] | data[at + 1] << 8);
    at += 2;
    return true;
  }
  bool Read32(uint32_t& value) {
    if (Remaining() < 4) return false;
    value =
        uint32_t(data[at]) | uint32_t(data[at + 1]) << 8 | uint32_t(data[at + 2]) << 16 | uint32_t(data[at + 3]) << 24;
    at += 4;
    return true;
  }

 private:
  const uint8_t* data;
  size_t length;
  size_t at = 0;
};

// The 24-byte picture record, decoded field by field.
struct StreamRecord {
  uint16_t width = 0;
  uint16_t height = 0;
  uint32_t pixelReference = 0;    // an address in the writing program: ignored
  uint32_t runListReference = 0;  // stream pictures carry no run list: ignored
  uint16_t clipLeft = 0;
  uint16_t clipTop = 0;
  uint16_t clipRight = 0;
  uint16_t clipBottom = 0;
  uint8_t runsShapeOnly = 0;
  uint8_t unused = 0;
  uint16_t firstRow = 0;
};

bool ReadRecord(StreamReader& reader, StreamRecord& record) {
  return reader.Read16(record.width) && reader.Read16(record.height) && reader.Read32(record.pixelReference) &&
         reader.Read32(record.runListReference) && reader.Read16(record.clipLeft) && reader.Read16(record.clipTop) &&
         reader.Read16(record.clipRight) && reader.Read16(record.clipBottom) && reader.Read8(record.runsShapeOnly) &&
         reader.Read8(record.unused) && reader.Read16(record.firstRow);
}

// Whether the picture is one of count pictures from first on; compared as integers, since relational
// comparison of pointers into different blocks is not defined.
bool IsAmong(const Bitmap* picture, const Bitmap* first, int32_t count) {
  const uintptr_t at = reinterpret_cast<uintptr_t>(picture);
  const uintptr_t start = reinterpret_cast<uintptr_t>(first);
  return first && at >= start && at - start < sizeof(Bitmap) * static_cast<size_t>(count);
}

double Seconds(Stopwatch& watch) { return static_cast<double>(watch.Elapsed()); }

int32_t StopLoad(int32_t result) {
  EngineLog("FAILED: stream load %d\n", result);
  return result;
}

}  // namespace

int32_t BitmapStream::Load(ResourceCache<Bitmap>& cache, Stopwatch* total, const char* fileName) {
  Release();
  Stopwatch section;
  std::string path;
  if (!fileName || !ResolvePath(fileName, PathSource::Program, path)) {
    EngineLog("Stream %s cannot be read: not a name of the game's folder\n",
              fileName ? ShownPath(fileName).Text() : "(none)");
    return StopLoad(E_FAIL);
  }
  // Read whole, through the regular-file check: a FIFO or a folder in its place is refused at once.
  const int32_t read = ReadWholeFile(path.c_str(), bytes, kMaxFileBytes);
  if (read != S_OK) {
    EngineLog("Stream %s cannot be read: %s\n", path.c_str(), LastFileError());
    bytes.clear();
    return StopLoad(E_FAIL);
  }
  if (bytes.empty()) {
    EngineLog("Stream %s is empty\n", path.c_str());
    return StopLoad(E_FAIL);
  }

  StreamReader header(bytes.data(), bytes.size());
  uint32_t words[7] = {};
  for (uint32_t& word : words) {
    if (!header.Read32(word)) {
      EngineLog("Stream header cut short: %zu bytes\n", bytes.size());
      Drop();
      return StopLoad(E_FAIL);
    }
  }
  EngineLog("Stream %u tpixel %u int %u char %u bitmap %u sizeofbitmap %u\n", words[0], words[1], words[2], words[3],
            words[4], kRecordBytes);
  if (words[0] != kStreamVersion || words[1] != kBytesPerPixel || words[2] != kIntegerBytes ||
      words[3] != kCharacterBytes) {
    Drop();
    return StopLoad(E_FAIL);
  }
  const uint32_t pictureCount = words[6];
  EngineLog("Stream bytes %u count %u\n", words[5], pictureCount);
  // Each picture needs an entry and a block; a count the file cannot hold is refused before anything is sized.
  if (pictureCount == 0 || pictureCount > (bytes.size() - kHeaderBytes) / (kMinimumEntryBytes + kMinimumBlockBytes) ||
      pictureCount > INT32_MAX) {
    if (pictureCount != 0) EngineLog("Stream count %u does not fit in %zu bytes\n", pictureCount, bytes.size());
    Drop();
    return StopLoad(E_FAIL);
  }
  EngineLog("Create stream in %.1f\n", Seconds(section));
  section.Restart();
  if (cache.Count() > 0) EngineLog("WARNING:  Bitmap manager already contains data before loading stream.\n");

  const int32_t entries = static_cast<int32_t>(pictureCount);
  if (!pictures.SetSize(entries, false) || !names.SetSize(entries, false)) {
    Drop();
    return StopLoad(E_OUTOFMEMORY);
  }
  if (!DecodeEntries(pictureCount)) {
    Drop();
    return StopLoad(E_FAIL);
  }

  // Every entry is sound, so the pictures go to the cache together; should the cache's lists fail to grow,
  // the ones already lent come out again.
  for (int32_t i = 0; i < entries; ++i) {
    if (!cache.Insert(names[i], &pictures[i])) {
      const Bitmap* first = pictures.Data();
      cache.DetachIf([first, entries](const Bitmap* picture) { return IsAmong(picture, first, entries); });
      Drop();
      return StopLoad(E_OUTOFMEMORY);
    }
  }
  lentTo = &cache;
  count = entries;
  EngineLog("Set stream data in %.1f\n", Seconds(section));
  EngineLog("Loaded stream in %.1f\n", total ? Seconds(*total) : 0.0);
  return S_OK;
}

bool BitmapStream::DecodeEntries(uint32_t pictureCount) {
  StreamReader reader(bytes.data(), bytes.size());
  reader.Skip(kHeaderBytes);
  Stopwatch section;
  for (uint32_t i = 0; i < pictureCount; ++i) {
    uint32_t nameBytes = 0;
    if (!reader.Read32(nameBytes)) {
      EngineLog("Stream entry %u runs past the end of the file\n", i);
      return false;
    }
    // The name needs its terminating zero and at least one character: the cache never serves an empty name.
    if (nameBytes > kMaxNameBytes || nameBytes < 2) {
      EngineLog("Error loading name for %d bitmap len %u\n", static_cast<int32_t>(i), nameBytes);
      return false;
    }
    const char* name = reinterpret_cast<const char*>(reader.Here());
    if (!reader.Skip(nameBytes)) {
      EngineLog("Stream entry %u runs past the end of the file\n", i);
      return false;
    }
    if (name[nameBytes - 1] != '\0' || std::memchr(name, '\0', nameBytes - 1) != nullptr) {
      EngineLog("Error loading name for %d bitmap len %u\n", static_cast<int32_t>(i), nameBytes);
      return false;
    }
    StreamRecord record;
    if (!ReadRecord(reader, record)) {
      EngineLog("Stream entry %u runs past the end of the file\n", i);
      return false;
    }
    names[static_cast<int32_t>(i)] = String(name, static_cast<int32_t>(nameBytes - 1));
    Bitmap& picture = pictures[static_cast<int32_t>(i)];
    // The pixels are set from the blocks; a run list never comes from a file, and the clip is held inside.
    picture.Attach(nullptr, record.width, record.height);
    picture.SetClip(record.clipLeft, record.clipTop, record.clipRight, record.clipBottom);
  }
  EngineLog("Copy stream info in %.1f\n", Seconds(section));

  for (uint32_t i = 0; i < pictureCount; ++i) {
    uint32_t pixelBytes = 0;
    uint32_t padding = 0;
    Bitmap& picture = pictures[static_cast<int32_t>(i)];
    const uint64_t expected = uint64_t{kBytesPerPixel} * picture.width * picture.height;
    if (!reader.Read32(pixelBytes) || !reader.Read32(padding) || !reader.Skip(padding)) {
      EngineLog("Stream pixels of %u run past the end of the file\n", i);
      return false;
    }
    if (pixelBytes != expected) {
      EngineLog("Stream pixels of %u: %u bytes for a %u x %u picture\n", i, pixelBytes, unsigned(picture.width),
                unsigned(picture.height));
      return false;
    }
    const uint8_t* pixels = reader.Here();
    if (!reader.Skip(pixelBytes)) {
      EngineLog("Stream pixels of %u run past the end of the file\n", i);
      return false;
    }
    // Pixels are read in place as 32-bit words, which a misaligned block cannot give.
    if (reinterpret_cast<uintptr_t>(pixels) % alignof(uint32_t) != 0) {
      EngineLog("Stream pixels of %u are not aligned\n", i);
      return false;
    }
    int left, top, right, bottom;
    picture.GetClip(left, top, right, bottom);
    uint32_t* inPlace = pixelBytes > 0 ? const_cast<uint32_t*>(reinterpret_cast<const uint32_t*>(pixels)) : nullptr;
    picture.Attach(inPlace, picture.width, picture.height);
    picture.SetClip(left, top, right, bottom);
  }
  return true;
}

void BitmapStream::Release() {
  if (lentTo) {
    const Bitmap* first = pictures.Data();
    const int32_t lent = count;
    lentTo->DetachIf([first, lent](const Bitmap* picture) { return IsAmong(picture, first, lent); });
    lentTo = nullptr;
  }
  Drop();
}

void BitmapStream::Drop() {
  // Pictures that still point into the bytes forget them; those that copied their pixels free their copies.
  for (Bitmap& picture : pictures) {
    if (!picture.ownsPixels) picture.pixels = nullptr;
  }
  pictures.Free();
  names.Free();
  count = 0;
  bytes.clear();
  bytes.shrink_to_fit();
}
