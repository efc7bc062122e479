// The one scanner of numbers in text: whole and decimal numbers read as "%d" and "%f" read them, under a rule.
#pragma once

#include <cstdint>

// What a whole number outside its range becomes.
enum class RangeRule {
  Clamp,   // held at the nearer end of the range
  Refuse,  // not read at all: the text counts as holding no number
};

// Reads one decimal whole number at the start of text as "%d" does: blanks (space, tab, line breaks, vertical tab,
// form feed), an optional sign, then digits. A number outside low..high follows the rule, however many digits it
// has. On success stores the number in value and the first character after it in end (may be null); false leaves
// both untouched (no digits, a null text, or a refused number).
bool ScanWholeNumber(const char* text, int32_t& value, const char** end = nullptr, RangeRule rule = RangeRule::Clamp,
                     int32_t low = INT32_MIN, int32_t high = INT32_MAX);

// What a decimal number that is not finite becomes.
enum class FiniteRule {
  Any,     // kept: "inf", "nan" and numbers too large for a float (which become infinities) are read
  Finite,  // not read at all: the text counts as holding no number
};

// Reads one decimal number at the start of text as "%f" does (blanks, a sign, digits with a point and an exponent,
// or the words "inf", "infinity" and "nan"); numbers too small for a float become 0 or the nearest tiny one.
// On success stores it in value and the first character after it in end (may be null); false leaves both
// untouched (no number, a null text, or a number the rule refuses).
bool ScanDecimalNumber(const char* text, float& value, const char** end = nullptr, FiniteRule rule = FiniteRule::Any);
