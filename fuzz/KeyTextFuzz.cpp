// Fuzz target: the text key/value helpers over any text and key. The first byte sizes the key, which
// follows it; the rest is the text. Every result stays within its buffer and describes what it wrote.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "engine/core/EngineLog.h"
#include "engine/platform/TextFileHelpers.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  SetEngineLogSink([](const char*) {});
  if (size < 1) return 0;
  const size_t keyLength = 1 + data[0] % 12;
  if (size < 1 + keyLength) return 0;
  std::string key(reinterpret_cast<const char*>(data + 1), keyLength);
  key.resize(std::strlen(key.c_str()));
  if (key.empty()) key = "key";
  // The text in a block of exactly its length and terminator, so any read past it is caught.
  const std::vector<char> text = [&] {
    std::vector<char> bytes(data + 1 + keyLength, data + size);
    bytes.push_back('\0');
    return bytes;
  }();
  const char* source = text.data();
  const size_t length = std::strlen(source);

  char value[32];
  const int32_t found = ReadKeyValue(source, key.c_str(), value, sizeof(value));
  if (found >= 0 && (found >= static_cast<int32_t>(sizeof(value)) || std::strlen(value) != size_t(found))) {
    __builtin_trap();
  }
  int32_t number = 0;
  float real = 0;
  String word;
  ReadKeyInt(source, key.c_str(), number);
  ReadKeyFloat(source, key.c_str(), real);
  ReadKeyString(source, key.c_str(), word);
  ParseInt(source, number);
  ParseFloat(source, real);

  char line[16];
  const int32_t copied = ReadLine(source, line, sizeof(line) - 1);
  if (copied > static_cast<int32_t>(sizeof(line)) - 1 || std::strlen(line) > sizeof(line) - 1) __builtin_trap();
  if (copied >= 0 && std::strlen(line) != size_t(copied)) __builtin_trap();
  const char* after = FindKey(source, key.c_str());
  if (after && (after < source || after > source + length)) __builtin_trap();
  for (const char* cursor = source; *cursor != '\0';) {
    const char* before = cursor;
    SkipToNextLine(cursor);
    if (cursor <= before || cursor > source + length) __builtin_trap();
  }
  MakeInitials(source, line, sizeof(line));

  std::vector<char> editable = text;
  char* start = nullptr;
  char* end = nullptr;
  if (FindBlock(editable.data(), key.c_str(), &start, &end) == 0) {
    if (start < editable.data() || end < start || end >= editable.data() + editable.size() || *end != '\0') {
      __builtin_trap();
    }
  }
  editable = text;
  TrimTrailingBlanks(editable.data());
  ReplaceCharInText(editable.data(), ' ', '\t');
  return 0;
}
