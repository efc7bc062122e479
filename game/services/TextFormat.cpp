// Filling the one argument of a language text in code.
#include "game/services/TextFormat.h"

#include <cstdio>

namespace {

// Conversion letters that stand for a longer form in the text: 'f' a whole amount "%.0f", 'g' one decimal "%.1f",
// 'z' two digits "%02d".
struct LongCode {
  char code;
  const char* form;
};
constexpr LongCode kLongCodes[] = {{'f', ".0f"}, {'g', ".1f"}, {'z', "02d"}};

bool IsLongCode(char code) {
  for (const LongCode& entry : kLongCodes)
    if (entry.code == code) return true;
  return false;
}

// The length of the long form of code at text (just after the '%'), 0 when the text does not hold it there.
int32_t LongCodeLength(char code, const char* text) {
  for (const LongCode& entry : kLongCodes) {
    if (entry.code != code) continue;
    int32_t length = 0;
    while (entry.form[length] != '\0' && text[length] == entry.form[length]) ++length;
    return entry.form[length] == '\0' ? length : 0;
  }
  return 0;
}

// Writes pattern into out with its conversions, which must be exactly `conversions` in that order, replaced by
// the arguments; false otherwise.
bool FillSequence(const char* pattern, const char* conversions, const char* const* arguments, String& out) {
  if (pattern == nullptr) return false;
  String filled;
  int32_t used = 0;
  const char* runStart = pattern;
  const char* at = pattern;
  for (; *at != '\0'; ++at) {
    if (*at != '%') continue;
    filled += String(runStart, static_cast<int32_t>(at - runStart));
    const char next = at[1];
    if (next == '%') {
      filled += '%';
    } else if (next != '\0' && next == conversions[used] && !IsLongCode(next)) {
      filled += arguments[used] != nullptr ? arguments[used] : "";
      ++used;
    } else if (const int32_t length = LongCodeLength(conversions[used], at + 1); length > 0) {
      // An amount with a fixed form ("%.0f", "%.1f", "%02d"): its argument is already written in it.
      filled += arguments[used] != nullptr ? arguments[used] : "";
      ++used;
      at += length - 1;
    } else {
      return false;
    }
    ++at;
    runStart = at + 1;
  }
  filled += String(runStart, static_cast<int32_t>(at - runStart));
  if (conversions[used] != '\0') return false;
  out = filled;
  return true;
}

}  // namespace

String FillTextArguments(const char* text, const char* english, const char* conversions, const char* const* arguments) {
  String out;
  if (FillSequence(text, conversions, arguments, out)) return out;
  if (FillSequence(english, conversions, arguments, out)) return out;
  return String(english);
}

String FillTextArgument(const char* text, const char* english, const char* argument) {
  return FillTextArguments(text, english, "s", &argument);
}

String FillTextNumber(const char* text, const char* english, int32_t number) {
  char digits[16];
  std::snprintf(digits, sizeof(digits), "%d", number);
  const char* argument = digits;
  return FillTextArguments(text, english, "d", &argument);
}
