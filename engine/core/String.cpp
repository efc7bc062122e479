// String members and the bounded C-text helpers.
#include "engine/core/String.h"

#include <cstdio>
#include <cstring>
#include <new>

namespace {

// A zero-filled block for a text of the given length plus its terminator; null when memory runs out.
char* AllocateText(int32_t textLength) { return new (std::nothrow) char[static_cast<size_t>(textLength) + 1](); }

// Bytes of a NUL-terminated text, clipped to what a String can hold.
int32_t ClippedLength(const char* source) {
  const size_t size = std::strlen(source);
  // kToEnd serves both as the longest length a String can have and as the count that means "to the
  // end", so a longer text is cut here before the cast to 32 bits.
  return size > static_cast<size_t>(String::kToEnd) ? String::kToEnd : static_cast<int32_t>(size);
}

// Whether byte is one of the bytes of set (the terminator never counts).
bool InSet(char byte, const char* set, size_t setLength) {
  return std::memchr(set, static_cast<unsigned char>(byte), setLength) != nullptr;
}

// The number printed by snprintf; the buffer holds the longest "%f" of a double (309 digits and more).
template <typename Value>
String PrintNumber(const char* format, Value value) {
  char printed[400];
  // snprintf returns the length the whole text would need, which can exceed the buffer; the clip
  // below keeps the String constructor from reading past what was really printed.
  const int written = std::snprintf(printed, sizeof(printed), format, value);
  if (written <= 0) return String();
  const int32_t used =
      written < static_cast<int>(sizeof(printed)) ? written : static_cast<int32_t>(sizeof(printed)) - 1;
  return String(printed, used);
}

}  // namespace

// The assignment reads and may free the members, so it depends on them already describing an empty
// String.
String::String(const String& other) { *this = other; }

// Takes over the block without copying; other must be emptied, or both destructors would free the
// same block.
String::String(String&& other) noexcept : length(other.length), text(other.text), capacity(other.capacity) {
  other.length = 0;
  other.text = nullptr;
  other.capacity = 0;
}

String::String(const char* source) {
  if (source) Assign(source, ClippedLength(source));
}

// The caller must guarantee that count bytes are readable at source, since no terminator is looked
// for. Running out of memory leaves an empty String.
String::String(const char* source, int32_t count) {
  if (!source || count <= 0) return;
  char* block = AllocateText(count);
  if (!block) return;
  // Exact bytes, embedded 0s included, unlike Assign.
  std::memcpy(block, source, static_cast<size_t>(count));
  Take(block, count);
}

String::String(char byte) {
  char* block = AllocateText(1);
  if (!block) return;
  block[0] = byte;
  Take(block, 1);
}

String::String(short value) : String(PrintNumber("%d", static_cast<int>(value))) {}
String::String(unsigned short value) : String(PrintNumber("%u", static_cast<unsigned>(value))) {}
String::String(int value) : String(PrintNumber("%d", value)) {}
String::String(unsigned int value) : String(PrintNumber("%u", value)) {}
String::String(long value) : String(PrintNumber("%ld", value)) {}
String::String(unsigned long value) : String(PrintNumber("%lu", value)) {}
String::String(long long value) : String(PrintNumber("%lld", value)) {}
String::String(unsigned long long value) : String(PrintNumber("%llu", value)) {}
String::String(float value) : String(PrintNumber("%f", static_cast<double>(value))) {}
String::String(double value) : String(PrintNumber("%f", value)) {}

String::~String() { delete[] text; }

// A block is reused only when both texts have the same length; any other length gets a block of
// exactly that size. This also keeps the bytes between length and capacity at 0, because the end
// of the text never moves inside an old block.
String& String::operator=(const String& other) {
  if (this == &other) return *this;
  if (other.length == 0 || !other.text) {
    Take(nullptr, 0);
    return *this;
  }
  if (other.length != length || !text || capacity == 0) {
    delete[] text;
    text = nullptr;
    length = 0;
    capacity = 0;
    // With the old text already gone a failure leaves the String empty.
    text = AllocateText(other.length);
    if (!text) return *this;
    capacity = other.length;
  }
  std::memcpy(text, other.text, static_cast<size_t>(other.length));
  text[other.length] = 0;
  length = other.length;
  return *this;
}

// Nothing is allocated, so this cannot fail; Insert and Replace build their result aside and hand
// it over here as their last step.
String& String::operator=(String&& other) noexcept {
  if (this == &other) return *this;
  delete[] text;
  length = other.length;
  text = other.text;
  capacity = other.capacity;
  other.length = 0;
  other.text = nullptr;
  other.capacity = 0;
  return *this;
}

// The literal must outlive its use here, and a block held before the call is not freed.
void String::AttachLiteral(const char* literal) {
  text = const_cast<char*>(literal);
  length = literal ? ClippedLength(literal) : 0;
  // No room of its own: the first change makes a block, never writing into the literal.
  capacity = 0;
}

// Lets go of the text without freeing it. An attached literal has to be dropped this way before
// destruction, since the destructor passes text to delete[].
void String::Forget() {
  text = nullptr;
  length = 0;
  capacity = 0;
}

// Becomes the owner of block, which must come from AllocateText, and frees the old text. Callers
// must therefore finish reading the old text first. A null block gives an empty String, and
// capacity shrinks to the length, so a block with spare room needs its capacity set afterwards.
void String::Take(char* block, int32_t newLength) {
  delete[] text;
  text = block;
  length = block ? newLength : 0;
  capacity = length;
}

void String::Assign(const char* source, int32_t count) {
  if (count < 0) return;
  if (count == 0) {
    Take(nullptr, 0);
    return;
  }
  // A fresh block is filled before the old one goes, so source may lie inside this String's text.
  char* block = AllocateText(count);
  if (!block) return;
  if (source) {
    // Copying stops at the first 0 byte, but the length is still count: "ab" assigned with a count
    // of 5 gives two letters and three 0 bytes. A null source gives count 0 bytes.
    const size_t copied = strnlen(source, static_cast<size_t>(count));
    std::memcpy(block, source, copied);
  }
  Take(block, count);
}

void String::Resize(int32_t newLength) {
  if (newLength < 0 || newLength == length) return;
  if (newLength == 0) {
    Take(nullptr, 0);
    return;
  }
  // Growth within the block: the bytes past the old text are already 0.
  if (newLength > length && newLength <= capacity) {
    length = newLength;
    return;
  }
  // Shrinking moves to a new block too, so no old bytes remain past the new end for a later growth
  // within capacity to uncover. If the allocation fails, the text and its length stay as they
  // were.
  char* block = AllocateText(newLength);
  if (!block) return;
  const int32_t kept = newLength < length ? newLength : length;
  if (kept > 0) std::memcpy(block, text, static_cast<size_t>(kept));
  Take(block, newLength);
}

void String::AppendBytes(const char* source, int32_t count) {
  if (count <= 0) return;
  // Comparing with the remaining room avoids overflowing length + count; text that would not fit
  // is not appended at all.
  if (count > kToEnd - length) return;
  const int32_t newLength = length + count;
  if (newLength <= capacity) {
    // Source may be this String's own text, which lies before the bytes written here.
    std::memmove(text + length, source, static_cast<size_t>(count));
    // No terminator is written, because the bytes from the new end up to capacity are still 0 from
    // the allocation.
    length = newLength;
    return;
  }
  // Half as much again as needed, so a text built by many appends is copied a bounded number of times per byte.
  const int32_t spare = newLength / 2;
  // A new length of 10 asks for room for 15; near the upper limit the room is held at kToEnd
  // instead of overflowing.
  const int32_t roomy = spare > kToEnd - newLength ? kToEnd : newLength + spare;
  int32_t blockCapacity = roomy;
  char* block = AllocateText(roomy);
  // When the generous block cannot be had, one of the exact size may still fit.
  if (!block) {
    blockCapacity = newLength;
    block = AllocateText(newLength);
  }
  if (!block) return;
  // Both copies happen before the old text is freed: source may be this String's own text.
  if (length > 0) std::memcpy(block, text, static_cast<size_t>(length));
  std::memcpy(block + length, source, static_cast<size_t>(count));
  Take(block, newLength);
  // Take has just set capacity to the length, so the spare room must be recorded after it.
  capacity = blockCapacity;
}

String& String::operator+=(const String& other) {
  if (other.text) AppendBytes(other.text, other.length);
  return *this;
}

String& String::operator+=(char byte) {
  AppendBytes(&byte, 1);
  return *this;
}

String& String::operator+=(const char* source) {
  if (source) AppendBytes(source, ClippedLength(source));
  return *this;
}

String String::operator+(const String& other) const {
  String joined(*this);
  joined += other;
  return joined;
}

// Positions and counts are read as unsigned. A negative pos becomes huge and erases nothing, while
// a negative count becomes huge and erases to the end: on "abcdef", pos 2 and count -1 leave "ab".
void String::Erase(int32_t pos, int32_t count) {
  const uint32_t start = static_cast<uint32_t>(pos);
  uint32_t removed = static_cast<uint32_t>(count);
  const uint32_t size = static_cast<uint32_t>(length);
  if (start >= size) return;
  // The sum is taken in 64 bits because a huge count would wrap around in 32 and pass as a small
  // one.
  if (static_cast<uint64_t>(start) + removed > size) removed = size - start;
  if (removed == 0) return;
  const int32_t newLength = static_cast<int32_t>(size - removed);
  if (newLength == 0) {
    Take(nullptr, 0);
    return;
  }
  // Built in a new block so a failed allocation leaves the text untouched.
  char* block = AllocateText(newLength);
  if (!block) return;
  std::memcpy(block, text, start);
  std::memcpy(block + start, text + start + removed, size - start - removed);
  Take(block, newLength);
}

void String::Insert(const char* inserted, int32_t pos) {
  // An empty String stays empty, whatever is inserted. Otherwise Mid does the clamping: a pos of
  // -1 inserts at the front, and one past the end appends.
  if (length == 0) return;
  // The pieces are copies, so inserted may point into this String.
  String joined = Mid(0, pos);
  joined += inserted;
  joined += Mid(pos, kToEnd);
  *this = static_cast<String&&>(joined);
}

void String::Insert(const String& inserted, int32_t pos) {
  if (length == 0) return;
  String joined = Mid(0, pos);
  joined += inserted;
  joined += Mid(pos, kToEnd);
  *this = static_cast<String&&>(joined);
}

// Returns the number of replacements and leaves the text alone when there are none. Replacing "a"
// with "aa" in "banana" gives "baanaanaa" and returns 3. Either argument may be this String,
// because the original stays intact until the final move.
int32_t String::Replace(const String& from, const String& to) {
  if (from.length == 0) return 0;
  int32_t found = Find(from, 0);
  if (found < 0) return 0;
  // One pass over the original: each search resumes after the replaced text, so inserted text is never searched.
  String result;
  int32_t copiedUpTo = 0;
  int32_t replaced = 0;
  while (found >= 0) {
    result += Mid(copiedUpTo, found - copiedUpTo);
    result += to;
    ++replaced;
    copiedUpTo = found + from.length;
    found = Find(from, copiedUpTo);
  }
  result += Mid(copiedUpTo, kToEnd);
  *this = static_cast<String&&>(result);
  return replaced;
}

int32_t String::ReplaceChar(char from, char to) {
  int32_t replaced = 0;
  for (int32_t i = 0; i < length; ++i) {
    if (text[i] == from) {
      text[i] = to;
      ++replaced;
    }
  }
  return replaced;
}

// Only the 26 ASCII letters change, whatever the locale; bytes of 128 and above pass through, so
// UTF-8 sequences stay whole.
char CharToLower(char byte) { return (byte >= 'A' && byte <= 'Z') ? static_cast<char>(byte - 'A' + 'a') : byte; }

char CharToUpper(char byte) { return (byte >= 'a' && byte <= 'z') ? static_cast<char>(byte - 'a' + 'A') : byte; }

void String::MakeLower() {
  for (int32_t i = 0; i < length; ++i) text[i] = CharToLower(text[i]);
}

void String::MakeUpper() {
  for (int32_t i = 0; i < length; ++i) text[i] = CharToUpper(text[i]);
}

void String::TrimLeft(const char* set) {
  if (!set || !*set || length == 0) return;
  const size_t setLength = std::strlen(set);
  // The whole run is measured first and erased in one go, so trimming costs one allocation however
  // many bytes go.
  int32_t run = 0;
  while (run < length && InSet(text[run], set, setLength)) ++run;
  if (run > 0) Erase(0, run);
}

void String::TrimRight(const char* set) {
  if (!set || !*set || length == 0) return;
  const size_t setLength = std::strlen(set);
  int32_t end = length;
  while (end > 0 && InSet(text[end - 1], set, setLength)) --end;
  if (end < length) Resize(end);
}

void String::Trim(const char* set) {
  TrimLeft(set);
  TrimRight(set);
}

void String::Fill(char byte) {
  if (length > 0) std::memset(text, static_cast<unsigned char>(byte), static_cast<size_t>(length));
}

// Removes each marked stretch together with its markers and returns how many went. With "<" and
// ">", "a<b>c<d>" becomes "ac<d>" and then "ac", giving 2. Markers do not nest: the first closing
// one ends the stretch, and an opening one without a closing one stays.
int32_t String::RemoveBetween(const char* opening, const char* closing) {
  // An empty marker would match without consuming anything and never end.
  if (!opening || !*opening || !closing || !*closing) return 0;
  const int32_t openingLength = ClippedLength(opening);
  const int32_t closingLength = ClippedLength(closing);
  int32_t removed = 0;
  int32_t searchFrom = 0;
  for (;;) {
    const int32_t start = Find(opening, searchFrom);
    if (start < 0) break;
    // Searching starts behind the opening marker, so the two markers may be the same text.
    const int32_t end = Find(closing, start + openingLength);
    if (end < 0) break;
    Erase(start, end + closingLength - start);
    // The text after the gap has moved down to start, so the next search begins there.
    searchFrom = start;
    ++removed;
  }
  return removed;
}

// Reverses this String itself and then returns a copy of it, unlike Repeated and PaddedLeft, which
// leave their String unchanged. Bytes are swapped, not characters, so multi-byte sequences come
// out reversed.
String String::Reversed() {
  for (int32_t low = 0, high = length - 1; low < high; ++low, --high) {
    const char swapped = text[low];
    text[low] = text[high];
    text[high] = swapped;
  }
  return *this;
}

void String::Repeat(int32_t times) {
  if (times < 0) return;
  if (times == 0 || length == 0) {
    Take(nullptr, 0);
    return;
  }
  // The product is checked in 64 bits before the 32-bit one is formed; a result that is too long
  // leaves the text unchanged.
  if (static_cast<int64_t>(length) * times > kToEnd) return;
  const int32_t newLength = length * times;
  char* block = AllocateText(newLength);
  if (!block) return;
  for (int32_t i = 0; i < times; ++i)
    std::memcpy(block + static_cast<size_t>(i) * length, text, static_cast<size_t>(length));
  Take(block, newLength);
}

String String::Repeated(int32_t times) const {
  String copy(*this);
  copy.Repeat(times);
  return copy;
}

// The argument is the number of blanks to add, not a final width: "7" padded by 3 becomes three
// blanks and the 7.
void String::PadLeft(int32_t blanks) {
  if (blanks <= 0 || blanks > kToEnd - length) return;
  const int32_t newLength = length + blanks;
  char* block = AllocateText(newLength);
  if (!block) return;
  std::memset(block, ' ', static_cast<size_t>(blanks));
  if (length > 0) std::memcpy(block + blanks, text, static_cast<size_t>(length));
  Take(block, newLength);
}

String String::PaddedLeft(int32_t blanks) const {
  String copy(*this);
  copy.PadLeft(blanks);
  return copy;
}

void String::DropLeft(int32_t count) {
  // Needed because Erase takes a negative count as everything up to the end.
  if (count <= 0) return;
  // Dropping more than the text leaves nothing, never a negative length.
  Erase(0, count);
}

String String::DroppedLeft(int32_t count) const {
  String copy(*this);
  copy.DropLeft(count);
  return copy;
}

bool String::operator==(const String& other) const {
  if (text && other.text) {
    if (length != other.length) return false;
    // strcmp stops at the first 0 byte, so texts of equal length that differ only after an
    // embedded 0 compare equal.
    return std::strcmp(text, other.text) == 0;
  }
  return length == 0 && other.length == 0;
}

bool String::operator==(const char* other) const {
  if (text && other) return std::strcmp(text, other) == 0;
  // Reached when either side is null: a String without text equals a null pointer, but not "".
  return length == 0 && !other;
}

int String::Compare(const String& other) const {
  // strcmp orders by unsigned bytes, which is the order names are sorted and searched in.
  return std::strcmp(text ? text : "", other.text ? other.text : "");
}

// A negative pos uses up part of count: on "abcdef", pos -2 and count 5 give "abc". The 64-bit
// sums let kToEnd be added to any pos without overflow.
String String::Mid(int32_t pos, int32_t count) const {
  int64_t start = pos;
  int64_t wanted = count;
  if (start < 0) {
    wanted += start;
    start = 0;
  } else if (start > length) {
    start = length;
  }
  if (length == 0 || start == length || wanted <= 0) return String();
  if (start + wanted > length) wanted = length - start;
  String piece;
  piece.Assign(text + start, static_cast<int32_t>(wanted));
  return piece;
}

// The search ends at the first 0 byte from offset on. An empty C text is found at offset itself,
// whereas the overload taking a String never finds an empty one.
int32_t String::Find(const char* needle, int32_t offset) const {
  if (length == 0 || !text || !needle) return -1;
  if (offset < 0) offset = 0;
  if (offset > length) return -1;
  const char* found = std::strstr(text + offset, needle);
  return found ? static_cast<int32_t>(found - text) : -1;
}

int32_t String::Find(const String& needle, int32_t offset) const {
  if (needle.length == 0) return -1;
  return Find(needle.text, offset);
}

// The match must end at or before limit, not merely start before it: in "abcabc", "bc" is found at
// 4 with limit 6 but at 1 with limit 5.
int32_t String::FindLast(const String& needle, int32_t limit) const {
  if (length == 0 || needle.length == 0 || !text || !needle.text) return -1;
  const int32_t end = limit < length ? limit : length;
  for (int32_t pos = end - needle.length; pos >= 0; --pos) {
    if (std::strncmp(text + pos, needle.text, static_cast<size_t>(needle.length)) == 0) return pos;
  }
  return -1;
}

// Returns the length of the run counted from offset, not a position in the text; 0 means the byte
// at offset is not in set or offset is the end.
int32_t String::SpanOf(const char* set, int32_t offset) const {
  if (length == 0 || !text || !set || offset > length) return -1;
  if (offset < 0) offset = 0;
  return static_cast<int32_t>(std::strspn(text + offset, set));
}

int32_t String::SpanNotOf(const char* set, int32_t offset) const {
  if (length == 0 || !text || !set || offset > length) return -1;
  if (offset < 0) offset = 0;
  // Counts the bytes before the first one in set: "key=1" with "=" gives 3, and the whole rest is
  // counted when none occurs.
  return static_cast<int32_t>(std::strcspn(text + offset, set));
}

String String::Field(int32_t n, char separator) const {
  if (length == 0 || !text) return String();
  // Fields end at the separator or at the first 0 byte; a 0 separator never splits.
  const char* end = text + std::strlen(text);
  // Negative numbers count from the last field: "a,b,c" holds two separators, so -1 becomes 2 and
  // gives "c", while -4 becomes -1 and gives an empty String.
  if (n < 0) {
    int32_t separators = 0;
    for (const char* cursor = text; cursor < end; ++cursor) separators += (*cursor == separator) ? 1 : 0;
    n += separators + 1;
    if (n < 0) return String();
  }
  const char* start = text;
  for (int32_t skipped = 0; skipped < n; ++skipped) {
    const void* next = std::memchr(start, static_cast<unsigned char>(separator), static_cast<size_t>(end - start));
    // Too few fields give an empty String, which looks the same as a field that is really empty,
    // such as field 1 of "a,,b".
    if (!next) return String();
    start = static_cast<const char*>(next) + 1;
  }
  const void* stop = std::memchr(start, static_cast<unsigned char>(separator), static_cast<size_t>(end - start));
  const char* fieldEnd = stop ? static_cast<const char*>(stop) : end;
  return String(start, static_cast<int32_t>(fieldEnd - start));
}

String MakeString(const char* source) { return String(source); }

// Works like strlcat: it returns the length the joined text would need, so a result of size or
// more means it was cut. With size 8, "abcde" plus "xyzw" leaves "abcdexy" and returns 9.
int32_t AppendBounded(char* dst, const char* src, int32_t size) {
  const size_t sourceLength = src ? std::strlen(src) : 0;
  const size_t capacity = size > 0 ? static_cast<size_t>(size) : 0;
  const size_t destinationLength = capacity > 0 ? strnlen(dst, capacity) : 0;
  // No terminator inside the buffer: nothing is written.
  if (destinationLength == capacity) return static_cast<int32_t>(capacity + sourceLength);
  const size_t room = capacity - destinationLength - 1;
  const size_t copied = sourceLength < room ? sourceLength : room;
  // The check also keeps a null src away from memmove, as its length counts as 0.
  if (copied > 0) std::memmove(dst + destinationLength, src, copied);
  dst[destinationLength + copied] = 0;
  return static_cast<int32_t>(destinationLength + sourceLength);
}

// Works like strlcpy: "hello" with size 4 stores "hel" and returns 5, the full source length. A
// size of 0 or below writes nothing, not even a terminator.
int32_t CopyBounded(char* dst, const char* src, int32_t size) {
  const size_t sourceLength = src ? std::strlen(src) : 0;
  if (size <= 0) return static_cast<int32_t>(sourceLength);
  const size_t room = static_cast<size_t>(size) - 1;
  const size_t copied = sourceLength < room ? sourceLength : room;
  if (copied > 0) std::memmove(dst, src, copied);
  dst[copied] = 0;
  return static_cast<int32_t>(sourceLength);
}
