// The nesting-depth scan over XML text.
#include "engine/core/XmlDepth.h"

#include <cstring>

namespace {

bool StartsWith(const char* at, const char* end, const char* text) {
  const size_t length = std::strlen(text);
  return static_cast<size_t>(end - at) >= length && std::memcmp(at, text, length) == 0;
}

// The first byte after the next occurrence of the text, or end when it never comes.
const char* After(const char* at, const char* end, const char* text) {
  const size_t length = std::strlen(text);
  for (; static_cast<size_t>(end - at) >= length; ++at) {
    if (std::memcmp(at, text, length) == 0) return at + length;
  }
  return end;
}

}  // namespace

int32_t MaxXmlNestingDepth(const char* bytes, size_t size) {
  if (!bytes) return 0;
  const char* at = bytes;
  const char* end = bytes + size;
  int32_t depth = 0;
  int32_t deepest = 0;
  while (at < end) {
    if (*at != '<') {
      ++at;
      continue;
    }
    if (StartsWith(at, end, "<!--")) {
      at = After(at + 4, end, "-->");
    } else if (StartsWith(at, end, "<![CDATA[")) {
      at = After(at + 9, end, "]]>");
    } else if (StartsWith(at, end, "<!") || StartsWith(at, end, "<?")) {
      // Declarations and unknown tags end at their first '>'; a parser that reads further in them only
      // sees fewer elements than counted here.
      at = After(at + 2, end, ">");
    } else if (StartsWith(at, end, "</")) {
      if (depth > 0) --depth;
      at = After(at + 2, end, ">");
    } else {
      // An element's start tag: quoted values may hold '>' and '/', so they are stepped over whole.
      ++depth;
      if (depth > deepest) deepest = depth;
      ++at;
      char quote = 0;
      char last = 0;
      for (; at < end; ++at) {
        const char c = *at;
        if (quote) {
          if (c == quote) quote = 0;
          last = c;
        } else if (c == '"' || c == '\'') {
          quote = c;
          last = c;
        } else if (c == '>') {
          break;
        } else if (c != ' ' && c != '\t' && c != '\r' && c != '\n') {
          last = c;
        }
      }
      if (at < end) {
        if (last == '/') --depth;
        ++at;
      }
    }
  }
  return deepest;
}
