// TextTable: the numbered texts of the chosen language, read from its text file, and the check of their printf forms.
#include "game/services/TextTable.h"

#include <cstring>
#include <new>

#include "engine/core/Result.h"
#include "engine/files/LoadFile.h"
#include "engine/core/EngineLog.h"
#include "engine/core/NumberScan.h"
#include "engine/core/ShownPath.h"

namespace {

// A damaged file could hold thousands of bad lines; the log names the first few and counts the rest.
constexpr int32_t kMaxLoggedLines = 20;

constexpr int32_t kBadConversion = -1;

// Reads the next printf conversion at or after the cursor and moves past it. Returns 0 at the end of the text,
// kBadConversion for one that is malformed, positional, writing ("%n") or of a kind the game never passes, and
// otherwise a code of what it consumes: its argument class, its length modifier and its '*' arguments.
int32_t NextConversion(const char*& cursor) {
  for (;;) {
    const char* percent = std::strchr(cursor, '%');
    if (percent == nullptr) {
      cursor += std::strlen(cursor);
      return 0;
    }
    const char* p = percent + 1;
    if (*p == '%') {
      cursor = p + 1;
      continue;
    }
    while (*p != '\0' && std::strchr("-+ #0'", *p) != nullptr) ++p;
    int32_t stars = 0;
    if (*p == '*') {
      ++stars;
      ++p;
    } else {
      while (*p >= '0' && *p <= '9') ++p;
      if (*p == '$') return kBadConversion;
    }
    if (*p == '.') {
      ++p;
      if (*p == '*') {
        ++stars;
        ++p;
      } else {
        while (*p >= '0' && *p <= '9') ++p;
      }
    }
    int32_t lengthCode = 0;
    if (p[0] == 'h' && p[1] == 'h') {
      lengthCode = 1;
      p += 2;
    } else if (p[0] == 'l' && p[1] == 'l') {
      lengthCode = 4;
      p += 2;
    } else if (*p != '\0' && std::strchr("hlLjztq", *p) != nullptr) {
      static const char kLengths[] = "hlLjztq";
      static const int32_t kCodes[] = {2, 3, 5, 6, 7, 8, 4};
      lengthCode = kCodes[std::strchr(kLengths, *p) - kLengths];
      ++p;
    }
    int32_t kind = 0;
    if (*p != '\0') {
      if (std::strchr("di", *p) != nullptr) {
        kind = 1;
      } else if (std::strchr("ouxX", *p) != nullptr) {
        kind = 2;
      } else if (std::strchr("eEfFgGaA", *p) != nullptr) {
        kind = 3;
      } else if (*p == 'c') {
        kind = 4;
      } else if (*p == 's') {
        kind = 5;
      } else if (*p == 'p') {
        kind = 6;
      }
    }
    if (kind == 0) return kBadConversion;
    cursor = p + 1;
    return stars * 256 + lengthCode * 16 + kind;
  }
}

// True when every conversion of the text is one the game may pass arguments to.
bool WellFormed(const char* text) {
  for (;;) {
    const int32_t conversion = NextConversion(text);
    if (conversion == 0) return true;
    if (conversion == kBadConversion) return false;
  }
}

// Reads a line's text number as "%d" does; false when the line does not start with one or it is out of range.
bool ReadLineNumber(const char* line, int32_t& number, bool& outOfRange) {
  // Held one step beyond each end, so a number outside the table however long stays outside it.
  int32_t value = 0;
  outOfRange = false;
  if (!ScanWholeNumber(line, value, nullptr, RangeRule::Clamp, -1, TextTable::kLines)) return false;
  if (value < 0 || value >= TextTable::kLines) {
    outOfRange = true;
    return false;
  }
  number = value;
  return true;
}

}  // namespace

bool SameConversions(const char* translation, const char* englishText) {
  if (translation == nullptr) return false;
  if (englishText == nullptr) englishText = "";
  // Most texts carry no percent sign at all, and those need no closer look.
  if (std::strchr(translation, '%') == nullptr && std::strchr(englishText, '%') == nullptr) return true;
  const char* t = translation;
  const char* e = englishText;
  int32_t matched = 0;
  for (;;) {
    const int32_t translated = NextConversion(t);
    if (translated == kBadConversion) return false;
    const int32_t english = NextConversion(e);
    // An English text that is no valid format can only be replaced by a text that is no format at all.
    if (english == kBadConversion) return matched == 0 && translated == 0;
    if (translated != english) return false;
    if (translated == 0) return true;
    ++matched;
  }
}

TextTable::TextTable() { entries.SetGrowBy(1); }

TextTable::~TextTable() { FreeTextTable(); }

const char* TextTable::GetText(int32_t number, const char* englishText) const {
  if (!translating || number < 0 || number >= count) return englishText;
  const char* translation = entries[number];
  // Callers may hand the text to printf with the English text's arguments, so only a matching form is used.
  if (translation == nullptr || !SameConversions(translation, englishText)) return englishText;
  return translation;
}

void TextTable::FreeTextTable() {
  count = 0;
  delete[] text;
  text = nullptr;
}

bool TextTable::LoadTextTable(const char* fileName, const char* packageName, const TextTable* reference) {
  FreeTextTable();
  const uint8_t* data = nullptr;
  int32_t size = 0;
  if (fileName == nullptr || Failed(LoadFile(fileName, packageName, &data, &size)) || size < 0) {
    // A file that is there but cannot be read says why; its callers only know it was not loaded.
    if (fileName != nullptr && LastLooseFileRefusal()[0] != '\0')
      EngineLog("Text file %s cannot be read: %s\n", ShownPath(fileName).Text(), LastLooseFileRefusal());
    return false;
  }
  return ReadText(reinterpret_cast<const char*>(data), size, reference);
}

bool TextTable::ReadText(const char* bytes, int32_t size, const TextTable* reference) {
  FreeTextTable();
  if (bytes == nullptr || size < 0) size = 0;
  text = new (std::nothrow) char[static_cast<size_t>(size) + 1];
  if (text == nullptr) return false;
  if (size > 0) std::memcpy(text, bytes, static_cast<size_t>(size));
  text[size] = '\0';
  if (entries.Count() != kLines && !entries.SetSize(kLines, false)) {
    FreeTextTable();
    return false;
  }
  for (int32_t i = 0; i < kLines; ++i) entries[i] = nullptr;
  count = kLines;

  char* cursor = text;
  char* const end = text + size;
  if (size >= 3 && static_cast<uint8_t>(text[0]) == 0xEF && static_cast<uint8_t>(text[1]) == 0xBB &&
      static_cast<uint8_t>(text[2]) == 0xBF) {
    cursor += 3;
  }
  // A file with any carriage return is read as CR-ended lines (a lone line feed then belongs to its text), every
  // other file as LF-ended lines. A line end never steps past the text, and the last line needs none.
  const bool carriageReturns = std::memchr(cursor, '\r', static_cast<size_t>(end - cursor)) != nullptr;
  const char lineEnd = carriageReturns ? '\r' : '\n';
  int32_t lineNumber = 1;
  int32_t logged = 0;
  while (cursor < end) {
    if (*cursor == '\r' || *cursor == '\n') {
      if (*cursor == lineEnd) ++lineNumber;
      ++cursor;
      continue;
    }
    char* stop = static_cast<char*>(std::memchr(cursor, lineEnd, static_cast<size_t>(end - cursor)));
    if (stop == nullptr) stop = end;
    *stop = '\0';
    StoreLine(cursor, static_cast<int32_t>(stop - cursor), lineNumber, logged);
    cursor = stop + (stop < end ? 1 : 0);
    if (carriageReturns && cursor < end && *cursor == '\n') ++cursor;
    ++lineNumber;
  }
  if (logged > kMaxLoggedLines) {
    EngineLog("Language file: %d more bad lines skipped\n", static_cast<int>(logged - kMaxLoggedLines));
  }
  CheckAgainst(reference);
  return true;
}

bool TextTable::StoreLine(char* line, int32_t length, int32_t lineNumber, int32_t& logged) {
  if (line[0] == '/') return false;
  int32_t number = 0;
  bool outOfRange = false;
  const char* problem = nullptr;
  if (!ReadLineNumber(line, number, outOfRange)) {
    problem = outOfRange ? "its number is outside 0 to 2199" : "it does not start with a text number";
  } else if (length < 5) {
    // The text starts five characters in ("0042 Ready"), which a shorter line does not reach.
    problem = "it is too short to hold a text";
  }
  if (problem != nullptr) {
    if (++logged <= kMaxLoggedLines) {
      EngineLog("Language file line %d skipped: %s\n", static_cast<int>(lineNumber), problem);
    }
    return false;
  }
  entries[number] = line + 5;
  return true;
}

void TextTable::CheckAgainst(const TextTable* reference) {
  int32_t refused = 0;
  for (int32_t number = 0; number < count; ++number) {
    const char* translation = entries[number];
    if (translation == nullptr) continue;
    // Without the English line only the translation's own form can be judged now; GetText compares it with the
    // caller's English text at every use.
    const char* english = reference != nullptr ? reference->GetEntry(number) : nullptr;
    if (english != nullptr ? SameConversions(translation, english) : WellFormed(translation)) continue;
    entries[number] = nullptr;
    if (++refused <= kMaxLoggedLines) {
      EngineLog("Text %d refused: its printf conversions differ from the English text\n", static_cast<int>(number));
    }
  }
}
