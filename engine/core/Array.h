// Array, the engine's one growable container, and SplitStringArray over an Array of String.
#pragma once

#include <cassert>
#include <cstdint>
#include <cstring>
#include <new>
#include <type_traits>
#include <utility>

#include "engine/core/String.h"

// Items that copy themselves through their own (often virtual) CopyFrom instead of operator=.
template <typename T>
concept ArrayItemHasCopyFrom = requires(T& target, const T& source) {
  target.CopyFrom(source);
};

// Items that hand their resources to another item through MoveFrom (pictures moving their pixels).
template <typename T>
concept ArrayItemHasMoveFrom = requires(T& target, T& source) {
  target.MoveFrom(source);
};

namespace array_items {

// Items that are copied byte for byte: no copy hook of their own.
template <typename T>
inline constexpr bool kBitwise =
    std::is_trivially_copyable_v<T> && !ArrayItemHasCopyFrom<T> && !ArrayItemHasMoveFrom<T>;

// Copies one item with the item type's own copy: CopyFrom when it has one, else assignment.
template <typename T>
void CopyItem(T& target, const T& source) {
  if constexpr (ArrayItemHasCopyFrom<T>) {
    target.CopyFrom(source);
  } else {
    target = source;
  }
}

// Copies count items into other storage.
template <typename T>
void CopyItems(T* target, const T* source, int32_t count) {
  if (count <= 0) return;
  if constexpr (kBitwise<T>) {
    std::memcpy(static_cast<void*>(target), static_cast<const void*>(source), sizeof(T) * static_cast<size_t>(count));
  } else {
    for (int32_t i = 0; i < count; ++i) CopyItem(target[i], source[i]);
  }
}

// Carries count items over to new storage whose old storage is about to be released: afterwards exactly
// one item owns each resource (MoveFrom, else CopyFrom, else move assignment, which copies types without one).
template <typename T>
void RelocateItems(T* target, T* source, int32_t count) {
  if (count <= 0) return;
  if constexpr (kBitwise<T>) {
    std::memcpy(static_cast<void*>(target), static_cast<const void*>(source), sizeof(T) * static_cast<size_t>(count));
  } else {
    for (int32_t i = 0; i < count; ++i) {
      if constexpr (ArrayItemHasMoveFrom<T>) {
        target[i].MoveFrom(source[i]);
      } else if constexpr (ArrayItemHasCopyFrom<T>) {
        target[i].CopyFrom(source[i]);
      } else {
        target[i] = std::move(source[i]);
      }
    }
  }
}

// Storage of count default-constructed items (plain values stay unset); null when memory runs out.
template <typename T>
T* AllocateItems(int32_t count) {
  return new (std::nothrow) T[static_cast<size_t>(count)];
}

}  // namespace array_items

// A growable array holding its items by value in one block. A full array grows by its step or by half its
// capacity, whichever is more, so many adds cost time in proportion to their number. Removes by moving the
// last item into the gap, reports allocation failure as false and never throws. Access is unchecked in
// release builds; debug builds assert on reads at or past the count and on the callers' promises.
template <typename T>
class Array {
 public:
  Array() = default;
  Array(const Array& other) { Copy(other); }
  Array(Array&& other) noexcept : data(other.data), count(other.count), capacity(other.capacity), growBy(other.growBy) {
    other.data = nullptr;
    other.count = 0;
    other.capacity = 0;
  }
  ~Array() { Free(); }

  Array& operator=(const Array& other) {
    Copy(other);
    return *this;
  }
  Array& operator=(Array&& other) noexcept {
    if (this == &other) return *this;
    Free();
    // As with a copy, an array without storage leaves this one empty with its own step.
    if (!other.data) return *this;
    data = other.data;
    count = other.count;
    capacity = other.capacity;
    growBy = other.growBy;
    other.data = nullptr;
    other.count = 0;
    other.capacity = 0;
    return *this;
  }

  // Releases the storage (destroying its items); the step is kept.
  void Free() {
    delete[] data;
    data = nullptr;
    count = 0;
    capacity = 0;
  }

  // Sets the capacity, keeping the first items when keep is set; the count is never changed.
  bool Resize(int32_t newCapacity, bool keep) {
    if (newCapacity == capacity) return true;
    if (newCapacity <= 0) {
      Free();
      return true;
    }
    if (keep && data) {
      T* grown = array_items::AllocateItems<T>(newCapacity);
      if (!grown) return false;
      array_items::RelocateItems(grown, data, capacity < newCapacity ? capacity : newCapacity);
      delete[] data;
      data = grown;
      capacity = newCapacity;
      return true;
    }
    // Without keep the old storage goes first, so a failure leaves the array empty.
    delete[] data;
    data = array_items::AllocateItems<T>(newCapacity);
    if (!data) {
      count = 0;
      capacity = 0;
      return false;
    }
    capacity = newCapacity;
    return true;
  }

  // Resize, then every slot counts as an item; n <= 0 leaves the array without storage.
  bool SetSize(int32_t n, bool keep) {
    if (n <= 0) {
      Free();
      return true;
    }
    if (!Resize(n, keep)) return false;
    count = capacity;
    return true;
  }

  // Appends a copy of the item, growing a full array by the step or by half its capacity (the larger); item
  // may be one of this array's own.
  bool Add(const T& item) {
    assert(growBy >= 1);
    assert(count <= capacity);
    if (count == capacity) {
      const int32_t fixedStep = growBy >= 1 ? growBy : 1;
      const int32_t half = capacity / 2;
      int32_t step = half > fixedStep ? half : fixedStep;
      if (capacity > INT32_MAX - step) step = fixedStep;
      if (capacity > INT32_MAX - step) return false;
      T* grown = array_items::AllocateItems<T>(capacity + step);
      if (!grown) return false;
      // The new item is copied before the old items move, while item still refers to live storage.
      array_items::CopyItem(grown[count], item);
      array_items::RelocateItems(grown, data, capacity);
      delete[] data;
      data = grown;
      capacity += step;
      ++count;
      return true;
    }
    if (!data) return false;
    array_items::CopyItem(data[count], item);
    ++count;
    return true;
  }

  // Address of item index.
  T* Get(int32_t index) {
    assert(index >= 0 && index < count);
    return data + index;
  }
  const T* Get(int32_t index) const {
    assert(index >= 0 && index < count);
    return data + index;
  }
  T& operator[](int32_t index) { return *Get(index); }
  const T& operator[](int32_t index) const { return *Get(index); }

  int32_t Count() const { return count; }
  int32_t Capacity() const { return capacity; }
  int32_t GrowBy() const { return growBy; }
  // The storage, null without storage; usable as a raw buffer up to the capacity.
  T* Data() { return data; }
  const T* Data() const { return data; }
  T* begin() { return data; }
  T* end() { return data + count; }
  const T* begin() const { return data; }
  const T* end() const { return data + count; }

  // Forgets the items; storage and capacity are kept for reuse.
  void Clear() { count = 0; }
  // Sets the count after the caller filled the storage itself (at most the capacity).
  void SetCount(int32_t n) {
    assert(n >= 0 && n <= capacity);
    count = n;
  }
  // The least step by which a full array grows; at least 1.
  void SetGrowBy(int32_t step) {
    assert(step >= 1);
    growBy = step;
  }

  // Index of the first item equal to value, else -1.
  int32_t Find(const T& value) const {
    for (int32_t i = 0; i < count; ++i) {
      if (data[i] == value) return i;
    }
    return -1;
  }

  // Binary search of an array sorted ascending by less-than; -1 when not found.
  int32_t FindSorted(const T& value) const {
    if (!data) return -1;
    int32_t low = 0;
    int32_t remaining = count;
    // Probing as the C library's bsearch does, so among equal items the same one is found.
    while (remaining > 1) {
      const int32_t half = remaining / 2;
      const bool odd = (remaining & 1) != 0;
      const int32_t probe = odd ? low + half : low + half - 1;
      if (value < data[probe]) {
        remaining = odd ? half : half - 1;
      } else if (data[probe] < value) {
        low = probe + 1;
        remaining = half;
      } else {
        return probe;
      }
    }
    if (remaining == 1 && !(data[low] < value) && !(value < data[low])) return low;
    return -1;
  }

  // Removes the first item equal to value, keeping the order of the others.
  bool Remove(const T& value) {
    if (!data || count <= 0) return false;
    const int32_t found = Find(value);
    if (found < 0) return false;
    for (int32_t i = found + 1; i < count; ++i) array_items::CopyItem(data[i - 1], data[i]);
    --count;
    return true;
  }

  // Removes item index by moving the last item into its slot, and steps the caller's index back so an
  // upward walk visits the moved item next.
  bool RemoveAt(int32_t& index) {
    if (!data || index < 0 || index >= count) return false;
    if (index != count - 1) array_items::CopyItem(data[index], data[count - 1]);
    --count;
    --index;
    return true;
  }

  // Removes n items from first on, keeping the order of the others.
  bool RemoveRange(int32_t first, int32_t n) {
    assert(first <= count);
    if (!data || first < 0 || n < 1) return false;
    if (static_cast<int64_t>(first) + n >= count) {
      if (first < count) count = first;
      return true;
    }
    for (int32_t i = first + n; i < count; ++i) array_items::CopyItem(data[i - n], data[i]);
    count -= n;
    return true;
  }

  // Deep copy of other (storage of other's capacity, its items and its step); false when memory runs out.
  bool Copy(const Array& other) {
    if (this == &other) return true;
    if (!other.data) {
      Free();
      return true;
    }
    if (other.capacity != capacity) {
      // The old storage goes first, so a failure leaves the array empty.
      Free();
      data = array_items::AllocateItems<T>(other.capacity);
      if (!data) return false;
      capacity = other.capacity;
    }
    array_items::CopyItems(data, other.data, other.count);
    count = other.count;
    growBy = other.growBy;
    return true;
  }

  // Equal counts and equal items in order; capacities do not matter.
  bool operator==(const Array& other) const {
    if (count != other.count) return false;
    for (int32_t i = 0; i < count; ++i) {
      if (!(data[i] == other.data[i])) return false;
    }
    return true;
  }

 private:
  T* data = nullptr;
  int32_t count = 0;
  int32_t capacity = 0;
  int32_t growBy = 1;
};

namespace array_items {

// The first occurrence of the needle's bytes in [at, end), or null.
inline const char* FindBytes(const char* at, const char* end, const char* needle, size_t needleLength) {
  while (static_cast<size_t>(end - at) >= needleLength) {
    const void* first =
        std::memchr(at, static_cast<unsigned char>(needle[0]), static_cast<size_t>(end - at) - needleLength + 1);
    if (!first) return nullptr;
    const char* candidate = static_cast<const char*>(first);
    if (std::memcmp(candidate, needle, needleLength) == 0) return candidate;
    at = candidate + 1;
  }
  return nullptr;
}

}  // namespace array_items

// Appends the pieces of text between occurrences of separator to out (never clearing it); empty pieces
// are kept, and an empty or absent separator gives the whole text as one piece. As String::Find does, no
// separator is found past the text's first 0 byte. One pass over the text, however many pieces it has.
inline void SplitStringArray(const String& text, const String& separator, Array<String>* out) {
  if (!out) return;
  const char* begin = text.Text();
  const size_t separatorLength = separator.Text() ? std::strlen(separator.Text()) : 0;
  if (!begin || text.length == 0 || separatorLength == 0) {
    out->Add(text);
    return;
  }
  const void* zero = std::memchr(begin, 0, static_cast<size_t>(text.length));
  const char* searchEnd = zero ? static_cast<const char*>(zero) : begin + text.length;
  const char* found = array_items::FindBytes(begin, searchEnd, separator.Text(), separatorLength);
  if (!found) {
    out->Add(text);
    return;
  }
  const char* start = begin;
  while (found) {
    out->Add(String(start, static_cast<int32_t>(found - start)));
    start = found + separatorLength;
    found = array_items::FindBytes(start, searchEnd, separator.Text(), separatorLength);
  }
  out->Add(text.Mid(static_cast<int32_t>(start - begin), String::kToEnd));
}
