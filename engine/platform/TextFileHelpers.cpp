// Key/value text readers, the block finder and whole-file helpers.
#include "engine/platform/TextFileHelpers.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <new>
#include <string>
#include <vector>

#include "engine/core/NumberScan.h"
#include "engine/core/Result.h"
#include "engine/os/FileIO.h"
#include "engine/os/Paths.h"

namespace {

// Counts the terminator: a value of 255 characters fits, and a longer one makes the key readers
// return -2.
constexpr int32_t kValueBufferSize = 256;

// The terminator is not a line break, so loops that run to the end of a line must test for it as
// well.
bool IsLineBreak(char character) { return character == '\r' || character == '\n'; }

// A key only counts where it is a whole word: "speed" must not answer from "maxspeed".
bool StartsWord(const char* text, const char* position) {
  // Must come first, since there is no character before the start of the text to look at.
  if (position == text) return true;
  const char before = position[-1];
  // Braces count as borders so that a key written right against one, as in "{speed 5", is found.
  return IsBlank(before) || IsLineBreak(before) || before == '{' || before == '}';
}

bool ReadFileBytes(const char* path, std::vector<uint8_t>& bytes) {
  std::string hostPath;
  if (!path || !ResolvePath(path, PathSource::Program, hostPath)) return false;
  // This is the reader that fills a vector, not the one with a char** output defined further down.
  return Succeeded(::ReadWholeFile(hostPath.c_str(), bytes));
}

// Reads an int the way "%d" does, but refuses values outside 32 bits instead of leaving them undefined.
bool ReadInt(const char* text, int32_t& out) { return ScanWholeNumber(text, out, nullptr, RangeRule::Refuse); }

bool ReadFloat(const char* text, float& out) { return ScanDecimalNumber(text, out, nullptr, FiniteRule::Any); }

}  // namespace

// The source is not advanced; SkipToNextLine does that for a caller walking through a text.
int32_t ReadLine(const char* source, char* buffer, int32_t max) {
  if (!source || !buffer || max < 0) return -1;
  int32_t copied = 0;
  while (source[copied] != '\0' && !IsLineBreak(source[copied])) {
    // Tested only when another character is waiting, so a line of exactly max characters succeeds:
    // with max 3, "abc" gives 3, while "abcd" leaves "abc" in the buffer and gives -1.
    if (copied == max) {
      buffer[copied] = '\0';
      return -1;
    }
    buffer[copied] = source[copied];
    ++copied;
  }
  buffer[copied] = '\0';
  return copied;
}

// Matches any substring, so "speed" is also found inside "maxspeed"; ReadKeyValue is the one that
// insists on whole words.
const char* FindKey(const char* text, const char* key) {
  if (!text || !key) return nullptr;
  const char* found = std::strstr(text, key);
  return found ? found + std::strlen(key) : nullptr;
}

bool IsBlank(char character) { return character == ' ' || character == '\t'; }

// Stops at line breaks and at the terminator, so it never leaves the current line.
void SkipBlanks(const char*& cursor) {
  while (IsBlank(*cursor)) ++cursor;
}

// Works in place, so the text must be writable. Line breaks are not blanks and stop the trimming.
void TrimTrailingBlanks(char* text) {
  if (!text) return;
  size_t length = std::strlen(text);
  while (length > 0 && IsBlank(text[length - 1])) text[--length] = '\0';
}

char SkipLineBreaks(const char*& cursor) {
  while (IsLineBreak(*cursor)) ++cursor;
  return *cursor;
}

// Empty lines are passed over together: from the start of "ab\r\n\r\ncd" the cursor lands on "c".
// A result of 0 means the text has ended.
char SkipToNextLine(const char*& cursor) {
  while (*cursor != '\0' && !IsLineBreak(*cursor)) ++cursor;
  return SkipLineBreaks(cursor);
}

// The walk steps on after each replacement, so to may be 0: replacing the commas of "a,b,c" leaves
// three terminated strings and returns 2. The terminator itself is never matched.
int32_t ReplaceCharInText(char* text, char from, char to) {
  if (!text) return 0;
  int32_t replaced = 0;
  for (char* at = text; *at != '\0'; ++at) {
    if (*at == from) {
      *at = to;
      ++replaced;
    }
  }
  return replaced;
}

int64_t GetFileSizeByName(const char* path) {
  std::string hostPath;
  if (!path || !ResolvePath(path, PathSource::Program, hostPath)) return -1;
  // With an error_code, the filesystem calls report a failure through it instead of throwing.
  std::error_code error;
  // A folder is no regular file and gives -1.
  if (!std::filesystem::is_regular_file(hostPath, error)) return -1;
  const uintmax_t size = std::filesystem::file_size(hostPath, error);
  if (error || size > static_cast<uintmax_t>(INT64_MAX)) return -1;
  return static_cast<int64_t>(size);
}

// The file is read into a vector first, so a file that is too large leaves the buffer untouched.
// No terminator is added.
int64_t ReadFileIntoBuffer(const char* path, void* buffer, int64_t size) {
  std::vector<uint8_t> bytes;
  if (!buffer || !ReadFileBytes(path, bytes)) return -1;
  // The sign is tested before the cast, which would turn a negative size into a huge one.
  if (size < 0 || bytes.size() > static_cast<uint64_t>(size)) return -1;
  if (!bytes.empty()) std::memcpy(buffer, bytes.data(), bytes.size());
  return static_cast<int64_t>(bytes.size());
}

int64_t ReadWholeFile(const char* path, char** buffer) {
  if (!buffer) return -1;
  *buffer = nullptr;
  std::vector<uint8_t> bytes;
  if (!ReadFileBytes(path, bytes)) return -1;
  // The returned size leaves out the extra byte for the terminator.
  char* text = new (std::nothrow) char[bytes.size() + 1];
  if (!text) return -1;
  if (!bytes.empty()) std::memcpy(text, bytes.data(), bytes.size());
  text[bytes.size()] = '\0';
  *buffer = text;
  return static_cast<int64_t>(bytes.size());
}

int32_t WriteWholeFile(const void* bytes, int64_t count, const char* path) {
  std::string hostPath;
  // Null bytes are accepted with a count of 0, which writes an empty file.
  if (!path || count < 0 || (!bytes && count > 0) || !ResolvePath(path, PathSource::Program, hostPath)) return -1;
  const int32_t result = WriteFileAtomic(hostPath.c_str(), bytes, static_cast<size_t>(count));
  if (result == E_FILE_OPEN) return -1;
  return Failed(result) ? -2 : 0;
}

// In "maxspeed 9\nspeed  5 \n" the key "speed" is first met inside "maxspeed" and rejected, then
// found on the second line; the buffer gets "5" and the result is 1. A key with no blank behind it
// is not found, while one with only blanks behind it gives an empty value and 0.
int32_t ReadKeyValue(const char* text, const char* key, char* buffer, int32_t size) {
  // An empty key is refused because strstr would match it at every position.
  if (!text || !key || *key == '\0') return -1;
  const size_t keyLength = std::strlen(key);
  const char* found = std::strstr(text, key);
  while (found && !(StartsWord(text, found) && IsBlank(found[keyLength]))) found = std::strstr(found + 1, key);
  if (!found) return -1;
  const char* value = found + keyLength;
  SkipBlanks(value);
  const char* end = value;
  while (*end != '\0' && !IsLineBreak(*end)) ++end;
  while (end > value && IsBlank(end[-1])) --end;
  const ptrdiff_t length = end - value;
  // A length equal to size is already too long, since the terminator needs a byte; a null buffer
  // gives the same -2.
  if (!buffer || length >= size) return -2;
  std::memcpy(buffer, value, static_cast<size_t>(length));
  buffer[length] = '\0';
  return static_cast<int32_t>(length);
}

namespace {

// A key's value read as a number by parse: 1, -3 when it is no number, or ReadKeyValue's failure.
template <typename Number>
int32_t ReadKeyNumber(const char* text, const char* key, Number& out, bool (*parse)(const char*, Number&)) {
  char value[kValueBufferSize];
  const int32_t result = ReadKeyValue(text, key, value, kValueBufferSize);
  if (result < 0) return result;
  // -3 stays apart from the -1 and -2 passed on above, so a caller can tell a bad number from a
  // missing key.
  return parse(value, out) ? 1 : -3;
}

}  // namespace

int32_t ReadKeyInt(const char* text, const char* key, int32_t& out) { return ReadKeyNumber(text, key, out, ReadInt); }

int32_t ReadKeyFloat(const char* text, const char* key, float& out) { return ReadKeyNumber(text, key, out, ReadFloat); }

int32_t ReadKeyString(const char* text, const char* key, String& out) {
  char value[kValueBufferSize];
  const int32_t result = ReadKeyValue(text, key, value, kValueBufferSize);
  // A failure clears out rather than keeping its old text; the result tells an empty value (0)
  // from a missing key (-1).
  out = result < 0 ? String() : String(value);
  return result;
}

int32_t ParseInt(const char* text, int32_t& out) { return ReadInt(text, out) ? 1 : 0; }

int32_t ParseFloat(const char* text, float& out) { return ReadFloat(text, out) ? 1 : 0; }

// Cuts the text in place, and only once all three pieces are found. String searches then stop at
// the cut, so to read past the block a caller must first put back at end the character
// BlockEndChar gives. Blocks do not nest: in "a { b { 1 } 2 }" the body of "a" ends after the 1.
int32_t FindBlock(char* text, const char* name, char** start, char** end) {
  if (!text || !name) return -1;
  char* found = std::strstr(text, name);
  if (!found) return -1;
  char* opening = std::strchr(found + std::strlen(name), '{');
  if (!opening) return -1;
  char* closing = std::strchr(opening + 1, '}');
  if (!closing) return -2;
  *closing = '\0';
  // Either output may be null; the cut is made all the same.
  if (start) *start = opening + 1;
  if (end) *end = closing;
  return 0;
}

int32_t BlockEndChar(char& out) {
  out = '}';
  return 0;
}

void MakeInitials(const char* source, char* buffer, int32_t size) {
  if (!source || *source == '\0' || !buffer || size <= 0) return;
  int32_t written = 0;
  // The first character is taken even if it is a blank; with size 1 there is room only for the
  // terminator.
  if (written < size - 1) buffer[written++] = source[0];
  for (const char* at = source + 1; *at != '\0'; ++at) {
    if (written >= size - 1) break;
    // Looking for a blank followed by a non-blank makes a run of blanks count once, so "ann  bee"
    // gives "ab".
    if (IsBlank(at[-1]) && !IsBlank(*at)) buffer[written++] = *at;
  }
  buffer[written] = '\0';
}
