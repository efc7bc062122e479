// Fuzz target: a language's text file. Any bytes are read into the text table, checked against the English
// table; every text handed out is one of the file's lines or the English default, and none carries a printf
// conversion the English text does not.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "engine/core/EngineLog.h"
#include "engine/platform/TextFileHelpers.h"
#include "game/services/TextTable.h"

namespace {

// An English table whose every text takes a number and a name, read once.
const TextTable& English() {
  static TextTable english;
  static bool read = false;
  if (!read) {
    read = true;
    std::string text;
    for (int i = 0; i < 1000; ++i) {
      char line[64];
      std::snprintf(line, sizeof(line), "%04d English text %%d of %%s\n", i);
      text += line;
    }
    english.ReadText(text.data(), static_cast<int32_t>(text.size()));
  }
  return english;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  SetEngineLogSink([](const char*) {});
  if (size > (1u << 20)) return 0;
  TextTable table;
  table.SetTranslating(true);
  table.ReadText(reinterpret_cast<const char*>(data), static_cast<int32_t>(size), &English());
  for (int32_t number = 0; number < 1000; ++number) {
    const char* text = table.GetText(number, "English text %d of %s");
    if (!text) __builtin_trap();
    char filled[256];
    // The table promises texts whose conversions match the English ones: filling them is safe.
    std::snprintf(filled, sizeof(filled), text, 7, "seven");
  }
  return 0;
}
