// Filling the one argument of a language text in code, so that no text from a language file is a printf format.
#pragma once

#include <cstdint>

#include "engine/core/String.h"

// A numbered text and its English default, which stands in when the language's text is missing or malformed.
struct LanguageText {
  int32_t number;
  const char* english;
};

// The text with its one "%s" replaced by argument and every "%%" by "%". A text that holds anything else after a
// '%' (another conversion, a second "%s", none at all) gives the English default filled the same way instead.
String FillTextArgument(const char* text, const char* english, const char* argument);

// The same for a text whose one conversion is "%d".
String FillTextNumber(const char* text, const char* english, int32_t number);

// The text with its conversions, which must be exactly the letters of `conversions` in order ("ddd", "sd"; 'f'
// stands for "%.0f", a whole amount, 'g' for "%.1f" and 'z' for "%02d"), replaced by the already formatted
// arguments and every "%%" by "%"; otherwise the English default filled the same way.
String FillTextArguments(const char* text, const char* english, const char* conversions, const char* const* arguments);
