// How many attributes the most crowded element of an XML text has, found without parsing it: the parser compares
// each new attribute with all of its element's others, so one element of tens of thousands would take minutes.
#pragma once

#include <cstddef>
#include <cstdint>

// The most attributes of one start tag in the bytes, in one pass. Comments, CDATA sections, declarations and
// quoted attribute values are stepped over as a parser would; where the text is not well formed the count errs
// high, never low, so a caller that refuses crowded texts stays safe.
int32_t MaxXmlAttributeCount(const char* bytes, size_t size);
