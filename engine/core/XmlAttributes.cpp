// The attribute count over XML text.
#include "engine/core/XmlAttributes.h"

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

}  // namespace

int32_t MaxXmlAttributeCount(const char* bytes, size_t size) {
  if (!bytes) return 0;
  const char* at = bytes;
  const char* end = bytes + size;
  int32_t most = 0;
  while (at < end) {
    const void* open = std::memchr(at, '<', static_cast<size_t>(end - at));
    if (!open) break;
    at = static_cast<const char*>(open);
    if (StartsWith(at, end, "<!--", 4)) {
      at = After(at + 4, end, "-->", 3);
    } else if (StartsWith(at, end, "<![CDATA[", 9)) {
      at = After(at + 9, end, "]]>", 3);
    } else if (StartsWith(at, end, "<!", 2) || StartsWith(at, end, "<?", 2) || StartsWith(at, end, "</", 2)) {
      at = After(at + 2, end, ">", 1);
    } else {
      // A start tag: quoted values may hold '>' and '=', so they are stepped over whole; every '=' outside them
      // begins an attribute's value.
      int32_t attributes = 0;
      char quote = 0;
      for (++at; at < end; ++at) {
        const char c = *at;
        if (quote) {
          if (c == quote) quote = 0;
        } else if (c == '"' || c == '\'') {
          quote = c;
        } else if (c == '=') {
          ++attributes;
        } else if (c == '>') {
          break;
        }
      }
      if (attributes > most) most = attributes;
      if (at < end) ++at;
    }
  }
  return most;
}
