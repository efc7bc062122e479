// How deeply the elements of an XML text nest, found without parsing it, so a recursive parser is spared a
// document that would exhaust its stack.
#pragma once

#include <cstddef>
#include <cstdint>

// The deepest element nesting in the bytes (a lone root is 1, a text without elements 0). Comments,
// CDATA sections, declarations and quoted attribute values are stepped over as a parser would; where the text
// is not well formed the count errs high, never low, so a caller that refuses deep texts stays safe.
int32_t MaxXmlNestingDepth(const char* bytes, size_t size);
