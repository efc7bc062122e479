// Reading schema values: an attribute or its "property" child, and numbers read the way scanf reads them.
#pragma once

#include <cstdint>

class TiXmlNode;

// The one property look-up of schema values: the attribute of that name (when the node is an element), else the
// "value" of the first "property" child whose "name" is the name (null when that child has no "value"); null for
// a null node or name, or when neither exists. Names are case-sensitive.
const char* GetXmlProperty(const TiXmlNode* node, const char* name);

// Reads up to `count` whole numbers separated by white space, as "%d %d ..." does: leading blanks and a sign are
// allowed, reading stops at the first text that is not a number. Returns how many were read; the others keep
// their values. Numbers beyond the int32 range are clamped to it (ScanWholeNumber's Clamp rule).
int32_t ScanInts(const char* text, int32_t* values, int32_t count);
// The same for decimal numbers ("%f %f ..."); infinities and NaNs count as not a number (the Finite rule).
int32_t ScanFloats(const char* text, float* values, int32_t count);

// One number; false (value unchanged) when the text does not start with one.
inline bool ScanInt(const char* text, int32_t& value) { return ScanInts(text, &value, 1) == 1; }
inline bool ScanFloat(const char* text, float& value) { return ScanFloats(text, &value, 1) == 1; }

// A colour from three numbers "red green blue" read as decimals and truncated, (r << 16) | (g << 8) | b without
// clamping, so a component above 255 spills into the next one; missing numbers count as 0.
uint32_t ScanColour(const char* text);
