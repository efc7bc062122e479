// Filling the one argument of a language text in code.
#include "game/services/TextFormat.h"

#include <cstdio>

namespace {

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
    } else if (next != '\0' && next == conversions[used] && next != 'f' && next != 'g' && next != 'z') {
      filled += arguments[used] != nullptr ? arguments[used] : "";
      ++used;
    } else if ((conversions[used] == 'f' && next == '.' && at[2] == '0' && at[3] == 'f') ||
               (conversions[used] == 'g' && next == '.' && at[2] == '1' && at[3] == 'f') ||
               (conversions[used] == 'z' && next == '0' && at[2] == '2' && at[3] == 'd')) {
      // A conversion of three letters: its argument is already written as it asks.
      filled += arguments[used] != nullptr ? arguments[used] : "";
      ++used;
      at += 2;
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
