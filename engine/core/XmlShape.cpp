// The one-pass depth and attribute count over XML text.
#include "engine/core/XmlShape.h"

#include <cstring>

namespace {

bool StartsWith(const char* at, const char* end, const char* text, size_t length) {
  return static_cast<size_t>(end - at) >= length && std::memcmp(at, text, length) == 0;
}

// The first byte after the next occurrence of the text, or end when it never comes.
const char* After(const char* at, const char* end, const char* text, size_t length) {
  while (static_cast<size_t>(end - at) >= length) {
    const void* first =
        std::memchr(at, static_cast<unsigned char>(text[0]), static_cast<size_t>(end - at) - length + 1);
    if (!first) return end;
    const char* candidate = static_cast<const char*>(first);
    if (std::memcmp(candidate, text, length) == 0) return candidate + length;
    at = candidate + 1;
  }
  return end;
}

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

}  // namespace

XmlShape MeasureXmlShape(const char* bytes, size_t size) {
  XmlShape shape;
  if (!bytes) return shape;
  const char* at = bytes;
  const char* end = bytes + size;
  int32_t depth = 0;
  while (at < end) {
    const void* open = std::memchr(at, '<', static_cast<size_t>(end - at));
    if (!open) break;
    at = static_cast<const char*>(open);
    if (StartsWith(at, end, "<!--", 4)) {
      at = After(at + 4, end, "-->", 3);
    } else if (StartsWith(at, end, "<![CDATA[", 9)) {
      at = After(at + 9, end, "]]>", 3);
    } else if (StartsWith(at, end, "<!", 2) || StartsWith(at, end, "<?", 2)) {
      // Declarations and unknown tags end at their first '>'; a parser that reads further in them only sees
      // fewer elements than counted here.
      at = After(at + 2, end, ">", 1);
    } else if (StartsWith(at, end, "</", 2)) {
      if (depth > 0) --depth;
      at = After(at + 2, end, ">", 1);
    } else {
      // A start tag: quoted values may hold '>', '/' and '=', so they are stepped over whole; every '=' outside
      // them begins an attribute's value.
      ++depth;
      if (depth > shape.depth) shape.depth = depth;
      int32_t attributes = 0;
      char quote = 0;
      char last = 0;
      for (++at; at < end; ++at) {
        const char c = *at;
        if (quote) {
          if (c == quote) quote = 0;
          last = c;
        } else if (c == '"' || c == '\'') {
          quote = c;
          last = c;
        } else if (c == '>') {
          break;
        } else if (!IsBlank(c)) {
          if (c == '=') ++attributes;
          last = c;
        }
      }
      if (attributes > shape.attributes) shape.attributes = attributes;
      if (at < end) {
        if (last == '/') --depth;
        ++at;
      }
    }
  }
  return shape;
}
