// The serialisation archive's transfers and the whole-file load and save of Serializable objects.
#include "engine/files/Archive.h"

#include <bit>
#include <climits>
#include <cstring>
#include <vector>

#include "engine/core/EngineLog.h"
#include "engine/os/FileIO.h"

void Archive::Attach(uint8_t* buffer, size_t size, bool loadFromBuffer) {
  base = buffer;
  cursor = buffer;
  remaining = buffer ? size : 0;
  done = 0;
  countOnly = false;
  loading = loadFromBuffer;
}

void Archive::BeginCount() {
  countOnly = true;
  done = 0;
}

int32_t Archive::Transfer(void* field, int32_t length) {
  if (length < 0) return E_ARCHIVE_END;
  if (countOnly) {
    done += static_cast<size_t>(length);
    return length;
  }
  if (remaining < static_cast<size_t>(length)) return E_ARCHIVE_END;
  if (length > 0 && !field) return E_POINTER;
  if (length > 0) {
    if (loading) {
      std::memcpy(field, cursor, static_cast<size_t>(length));
    } else {
      std::memcpy(cursor, field, static_cast<size_t>(length));
    }
  }
  cursor += length;
  remaining -= static_cast<size_t>(length);
  done += static_cast<size_t>(length);
  return length;
}

int32_t Archive::TransferBool(bool& value) {
  uint8_t byte = value ? 1 : 0;
  int32_t result = TransferWord(byte);
  if (result >= 0 && loading) value = byte != 0;
  return result;
}

int32_t Archive::TransferFloat(float& value) {
  uint32_t bits = std::bit_cast<uint32_t>(value);
  int32_t result = TransferWord(bits);
  if (result >= 0 && loading) value = std::bit_cast<float>(bits);
  return result;
}

int32_t Archive::TransferString(String& value) {
  if (!loading || countOnly) {
    // Only the text up to its first 0 byte is stored, so what is written reads back as one String.
    const char* text = value.Text();
    size_t length = text ? strnlen(text, static_cast<size_t>(value.length)) : 0;
    if (length > static_cast<size_t>(INT32_MAX - 1)) return E_INVALIDARG;
    if (!text) {
      uint8_t terminator = 0;
      return Transfer(&terminator, 1);
    }
    return Transfer(const_cast<char*>(text), static_cast<int32_t>(length + 1));
  }

  value = String();
  // An archive over an empty or null buffer has nothing to search (memchr must not see a null pointer).
  const void* terminator = remaining ? std::memchr(cursor, 0, remaining) : nullptr;
  size_t length = terminator ? static_cast<size_t>(static_cast<const uint8_t*>(terminator) - cursor) : remaining;
  if (length > static_cast<size_t>(INT32_MAX - 1)) return E_ARCHIVE_END;
  if (length > 0) {
    value = String(reinterpret_cast<const char*>(cursor), static_cast<int32_t>(length));
    if (value.length != static_cast<int32_t>(length)) return E_OUTOFMEMORY;
  }
  if (!terminator) {
    // The buffer ended inside the text: what was read stays, and the load fails.
    cursor += length;
    remaining = 0;
    done += length;
    return E_ARCHIVE_END;
  }
  cursor += length + 1;
  remaining -= length + 1;
  done += length + 1;
  return static_cast<int32_t>(length + 1);
}

int32_t Archive::ReadCount(int32_t& count, size_t minimumSize) {
  count = 0;
  int32_t result = TransferInt32(count);
  if (result < 0) return result;
  // A count is believed only when the bytes left could hold that many elements, so a damaged or
  // hostile file cannot ask for a huge allocation.
  if (count > 0 && minimumSize > 0 && static_cast<size_t>(count) > remaining / minimumSize) {
    EngineLog("Archive: a stored count of %d does not fit the %zu bytes left\n", count, remaining);
    return E_ARCHIVE_END;
  }
  return result;
}

int32_t Archive::TransferStringArray(Array<String>& items) {
  int32_t count = 0;
  if (!loading || countOnly) {
    count = items.Count();
    int32_t total = TransferInt32(count);
    if (total < 0) return total;
    for (int32_t i = 0; i < count; ++i) {
      int32_t result = TransferString(*items.Get(i));
      if (result < 0) return result;
      total += result;
    }
    return total;
  }

  items.Free();
  // Every stored String takes at least its 0 byte.
  int32_t total = ReadCount(count, 1);
  if (total < 0 || count <= 0) return total;
  if (!items.Resize(count, false)) return E_OUTOFMEMORY;
  for (int32_t i = 0; i < count; ++i) {
    // The storage holds count slots, so this Add does not allocate.
    if (!items.Add(String())) return E_OUTOFMEMORY;
    int32_t result = TransferString(*items.Get(i));
    if (result < 0) {
      items.RemoveRange(i, 1);
      return result;
    }
    total += result;
  }
  return total;
}

int32_t Serializable::Serialize(Archive&) { return E_ARCHIVE_END; }

int32_t Serializable::MeasureSize() {
  Archive archive;
  archive.BeginCount();
  int32_t result = Serialize(archive);
  if (result < 0 || archive.Done() > static_cast<size_t>(INT32_MAX)) return 0;
  return static_cast<int32_t>(archive.Done());
}

int32_t Serializable::SerializeBuffer(uint8_t* buffer, size_t size, bool loading) {
  Archive archive;
  archive.Attach(buffer, size, loading);
  return Serialize(archive);
}

int32_t Serializable::SerializeBuffer(const uint8_t* buffer, size_t size) {
  Archive archive;
  archive.Attach(buffer, size);
  return Serialize(archive);
}

int32_t Serializable::Load(const char* filePath) {
  path = String(filePath);
  if (!filePath || !*filePath) return E_FILE_OPEN;

  MappedFile mapped;
  int32_t result = mapped.Open(filePath);
  if (result == E_FILE_OPEN) {
    EngineLog("Archive: load failed, cannot %s\n", LastFileError());
    return result;
  }
  if (result == S_OK) {
    // The sizes of one load are counted in int32.
    if (mapped.Size() > static_cast<size_t>(INT32_MAX)) {
      EngineLog("Archive: \"%s\" is too large to load\n", filePath);
      return E_FILE_IO;
    }
    result = SerializeBuffer(mapped.Data(), mapped.Size());
  } else {
    // The system would not map the file (an empty one among them): read it whole instead.
    std::vector<uint8_t> bytes;
    result = ReadWholeFile(filePath, bytes);
    if (result < 0) {
      EngineLog("Archive: load failed, cannot %s\n", LastFileError());
      return result;
    }
    if (bytes.empty()) {
      EngineLog("Archive: \"%s\" is empty\n", filePath);
      return E_FILE_IO;
    }
    if (bytes.size() > static_cast<size_t>(INT32_MAX)) {
      EngineLog("Archive: \"%s\" is too large to load\n", filePath);
      return E_FILE_IO;
    }
    result = SerializeBuffer(bytes.data(), bytes.size());
  }
  if (result < 0) EngineLog("Archive: \"%s\" is damaged or short (%d)\n", filePath, result);
  return result;
}

int32_t Serializable::Save(const char* filePath) {
  path = String(filePath);
  if (!filePath || !*filePath) return E_FILE_OPEN;

  // Everything is made in memory first, so a failing Serialize never reaches the disk.
  Archive counter;
  counter.BeginCount();
  int32_t result = Serialize(counter);
  if (result < 0) {
    EngineLog("Archive: \"%s\" not saved, measuring failed (%d)\n", filePath, result);
    return result;
  }
  // An empty file could never be loaded again, so it is not written over a good one.
  if (counter.Done() == 0 || counter.Done() > static_cast<size_t>(INT32_MAX)) {
    EngineLog("Archive: \"%s\" not saved, its size of %zu bytes cannot be stored\n", filePath, counter.Done());
    return E_FILE_IO;
  }
  size_t size = counter.Done();
  uint8_t* buffer = new (std::nothrow) uint8_t[size];
  if (!buffer) {
    EngineLog("Archive: \"%s\" not saved, no memory for %zu bytes\n", filePath, size);
    return E_FILE_IO;
  }

  Archive writer;
  writer.Attach(buffer, size, false);
  result = Serialize(writer);
  if (result >= 0 && writer.Remaining() != 0) {
    // Measuring and saving disagree: the tail would be garbage.
    EngineLog("Archive: \"%s\" not saved, %zu of %zu measured bytes were not written\n", filePath, writer.Remaining(),
              size);
    result = E_FILE_IO;
  } else if (result < 0) {
    EngineLog("Archive: \"%s\" not saved, writing failed (%d)\n", filePath, result);
  }
  if (result >= 0) {
    int32_t written = WriteFileAtomic(filePath, buffer, size);
    if (written < 0) {
      EngineLog("Archive: \"%s\" not saved, cannot %s\n", filePath, LastFileError());
      result = written;
    }
  }
  delete[] buffer;
  return result;
}

int32_t FilterBufferNone(uint8_t*, size_t) { return 0; }

int32_t FilterBufferXor(uint8_t* buffer, size_t size) {
  if (!buffer || size < 2) return 0;
  for (size_t i = 1; i < size; ++i) buffer[i] ^= buffer[0];
  return 0;
}
