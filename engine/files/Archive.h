// The serialisation archive and the Serializable base: one Serialize routine per class loads, saves
// and measures its binary form.
#pragma once

#include <cstddef>
#include <cstdint>
#include <new>
#include <type_traits>

#include "engine/core/Array.h"
#include "engine/core/Result.h"
#include "engine/core/String.h"

// A transfer ran past the end of the buffer (a short or damaged file), or the object has no binary form.
constexpr int32_t E_ARCHIVE_END = -1;

// How TransferObjectArray makes an element when it loads with create set: a plain new. Classes that
// live in an ObjectPool pass their own maker.
template <typename T>
struct NewArchiveElement {
  T* operator()() const { return new (std::nothrow) T(); }
};

// A cursor over a memory buffer that moves fields into it (save), out of it (load) or only adds up
// their sizes (count). The binary form is exactly the concatenation of the transfers, every number
// little-endian, with no headers, lengths or padding of the archive's own.
class Archive {
 public:
  Archive() = default;

  // Points the archive at a buffer of size bytes for loading from it or saving into it.
  void Attach(uint8_t* buffer, size_t size, bool loading);
  // Points the archive at bytes to load from; load mode never writes into its buffer.
  void Attach(const uint8_t* buffer, size_t size) { Attach(const_cast<uint8_t*>(buffer), size, true); }
  // Switches to count mode: nothing is copied, only Done grows.
  void BeginCount();

  bool IsLoading() const { return loading; }
  bool IsCounting() const { return countOnly; }
  // Bytes left between the cursor and the end of the buffer.
  size_t Remaining() const { return remaining; }
  // Bytes moved (or counted) since the mode was set.
  size_t Done() const { return done; }

  // Moves length raw bytes between the field and the buffer: length, or E_ARCHIVE_END (nothing moved)
  // when fewer remain. Numbers go through the typed transfers below, which fix the byte order.
  int32_t Transfer(void* field, int32_t length);

  int32_t TransferByte(uint8_t& value) { return TransferWord(value); }
  int32_t TransferBool(bool& value);
  int32_t TransferInt16(int16_t& value) { return TransferSigned<uint16_t>(value); }
  int32_t TransferUInt16(uint16_t& value) { return TransferWord(value); }
  int32_t TransferInt32(int32_t& value) { return TransferSigned<uint32_t>(value); }
  int32_t TransferUInt32(uint32_t& value) { return TransferWord(value); }
  int32_t TransferFloat(float& value);

  // A String as its characters up to the first 0 byte, then a 0 byte (an empty String is one 0 byte).
  // Loading a String that the buffer ends inside keeps what was read and returns E_ARCHIVE_END.
  int32_t TransferString(String& value);
  // An int32 count, then each String: total bytes or the first negative result.
  int32_t TransferStringArray(Array<String>& items);
  // An int32 count, then each element's Serialize: total bytes or the first negative result. Loading
  // with create deletes the elements held, then makes each stored one with make; loading without
  // create (fill) reads the stored count of elements in place and never resizes the array, failing
  // with E_ARCHIVE_END when more are stored than it holds. Each element moves at least one byte.
  template <typename T, typename Create = NewArchiveElement<T>>
  int32_t TransferObjectArray(Array<T*>& items, bool create, Create make = Create());

 private:
  // Reads a stored count for elements of at least minimumSize bytes each: the int32's size, or a
  // negative result when the count cannot be true of the bytes that remain.
  int32_t ReadCount(int32_t& count, size_t minimumSize);

  template <typename Word>
  int32_t TransferWord(Word& value);
  template <typename Word, typename Signed>
  int32_t TransferSigned(Signed& value);
  // Has the first count elements, all present, serialize themselves in place; total is what came before.
  template <typename T>
  int32_t SerializeInPlace(Array<T*>& items, int32_t count, int32_t total);

  uint8_t* base = nullptr;
  uint8_t* cursor = nullptr;
  size_t remaining = 0;
  size_t done = 0;
  bool loading = false;
  bool countOnly = false;
};

// An object that keeps a binary form: it defines the layout once in Serialize, and loads or saves a
// whole file in one call.
class Serializable {
 public:
  virtual ~Serializable() = default;
  // Moves every field through the archive: the bytes moved, or the first negative result.
  virtual int32_t Serialize(Archive& archive);

  // Bytes Serialize would write; 0 when it fails.
  int32_t MeasureSize();
  // Runs Serialize over a buffer to save into or load from.
  int32_t SerializeBuffer(uint8_t* buffer, size_t size, bool loading);
  int32_t SerializeBuffer(const uint8_t* buffer, size_t size);
  // Loads the whole file: Serialize's result, E_FILE_OPEN when it cannot be opened, E_FILE_IO when it
  // is empty or cannot be read.
  int32_t Load(const char* filePath);
  // Saves the whole file, replacing the old one only once the new one is complete on disk: Serialize's
  // result, or a negative result with the old file untouched (Serialize's own, E_FILE_IO when there
  // is nothing to write or a write fails, E_FILE_OPEN when the file cannot be created).
  int32_t Save(const char* filePath);

  // The path of the last Load or Save, kept even when that call failed.
  const String& Path() const { return path; }

 private:
  String path;
};

// Leaves the buffer alone; 0.
int32_t FilterBufferNone(uint8_t* buffer, size_t size);
// Replaces every byte after the first by its exclusive-or with the first; buffers of 0 or 1 bytes are
// left alone. Applied twice it restores the buffer. 0.
int32_t FilterBufferXor(uint8_t* buffer, size_t size);

template <typename Word>
int32_t Archive::TransferWord(Word& value) {
  static_assert(std::is_unsigned_v<Word>);
  constexpr int32_t length = sizeof(Word);
  if (countOnly) {
    done += length;
    return length;
  }
  if (remaining < sizeof(Word)) return E_ARCHIVE_END;
  if (loading) {
    Word word = 0;
    for (size_t i = 0; i < sizeof(Word); ++i) word = static_cast<Word>(word | (Word(cursor[i]) << (8 * i)));
    value = word;
  } else {
    for (size_t i = 0; i < sizeof(Word); ++i) cursor[i] = static_cast<uint8_t>(value >> (8 * i));
  }
  cursor += length;
  remaining -= length;
  done += length;
  return length;
}

template <typename Word, typename Signed>
int32_t Archive::TransferSigned(Signed& value) {
  static_assert(sizeof(Word) == sizeof(Signed));
  Word word = static_cast<Word>(value);
  int32_t result = TransferWord(word);
  if (result >= 0 && loading) value = static_cast<Signed>(word);
  return result;
}

template <typename T>
int32_t Archive::SerializeInPlace(Array<T*>& items, int32_t count, int32_t total) {
  for (int32_t i = 0; i < count; ++i) {
    T* element = *items.Get(i);
    if (!element) return E_POINTER;
    int32_t result = element->Serialize(*this);
    if (result < 0) return result;
    total += result;
  }
  return total;
}

template <typename T, typename Create>
int32_t Archive::TransferObjectArray(Array<T*>& items, bool create, Create make) {
  int32_t count = 0;
  if (!loading || countOnly) {
    count = items.Count();
    int32_t total = TransferInt32(count);
    if (total < 0) return total;
    return SerializeInPlace(items, count, total);
  }

  if (!create) {
    int32_t total = ReadCount(count, 0);
    if (total < 0) return total;
    // The elements read themselves in place, so more stored than present would write past the array.
    if (count > items.Count()) return E_ARCHIVE_END;
    return SerializeInPlace(items, count, total);
  }

  for (int32_t i = 0; i < items.Count(); ++i) delete *items.Get(i);
  items.Free();
  int32_t total = ReadCount(count, 1);
  if (total < 0 || count <= 0) return total;
  if (!items.Resize(count, false)) return E_OUTOFMEMORY;
  for (int32_t i = 0; i < count; ++i) {
    T* element = make();
    if (!element) return E_OUTOFMEMORY;
    int32_t result = element->Serialize(*this);
    if (result < 0) {
      delete element;
      return result;
    }
    // The storage was reserved for count elements, so this Add does not allocate.
    items.Add(element);
    total += result;
  }
  return total;
}
