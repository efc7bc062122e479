// The shape of an XML text found without parsing it: how deeply its elements nest and how many attributes one
// element has at most, so a parser that recurses per level and compares each attribute with the element's others
// is never handed a text that would exhaust its stack or its time.
#pragma once

#include <cstddef>
#include <cstdint>

struct XmlShape {
  int32_t depth = 0;       // the deepest element nesting (a lone root is 1, a text without elements 0)
  int32_t attributes = 0;  // the most attributes of one start tag
};

// One pass over the bytes. Comments, CDATA sections, declarations and quoted attribute values are stepped over as
// a parser would; where the text is not well formed the counts err high, never low, so a caller that refuses deep
// or crowded texts stays safe.
XmlShape MeasureXmlShape(const char* bytes, size_t size);
