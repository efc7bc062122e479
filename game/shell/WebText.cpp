// Percent-encoding, query parameters, answer values and whole text files.
#include "game/shell/WebText.h"

#include <cstdio>
#include <cstring>
#include <new>

#include "engine/platform/SystemHelpers.h"

namespace {

// Turns values into URL query parameters, picks values out of key-and-section text, and loads
// whole files as text. The integer appenders format their number and pass it to AppendUrlParam,
// which sizes a temporary buffer for PercentEncode and appends the result. FindTextValue and
// LoadFileText work independently of that path. No state is kept between calls.
bool IsLetterOrDigit(unsigned char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

}  // namespace

int32_t PercentEncode(const char* text, char* out, int32_t room, int32_t flags) {
  if (!text || !out || room <= 0) return 0;
  static const char kHex[] = "0123456789ABCDEF";
  int32_t written = 0;
  out[0] = '\0';
  for (const char* at = text; *at; ++at) {
    // Room is checked for a whole "%XX" plus the terminator before each byte, so running out never
    // leaves half an escape.
    if (written + 4 >= room) return written;
    // Unsigned, so that bytes above 127 give table indexes from 0 to 15 below.
    const auto c = static_cast<unsigned char>(*at);
    if (IsLetterOrDigit(c)) {
      out[written++] = static_cast<char>(c);
    } else if (c == ' ' && (flags & 1) != 0) {
      out[written++] = '+';
    } else {
      out[written++] = '%';
      out[written++] = kHex[c >> 4];
      out[written++] = kHex[c & 15];
    }
    out[written] = '\0';
  }
  return 1;
}

void AppendUrlParam(String& url, const char* name, const char* value) {
  if (!name || !value) return;
  url += url.Find("?", 0) >= 0 ? "&" : "?";
  url += name;
  url += "=";
  if (*value == '\0') return;
  const size_t length = std::strlen(value);
  // Three bytes per input byte at most, and the terminator with a byte to spare.
  if (length > 700000000u) return;
  const auto room = static_cast<int32_t>(3 * length + 2);
  char* encoded = new (std::nothrow) char[static_cast<size_t>(room)]();
  if (!encoded) return;
  PercentEncode(value, encoded, room, 0);
  url += encoded;
  delete[] encoded;
}

void AppendUrlParamInt(String& url, const char* name, int32_t value) {
  char text[256];
  // A minus sign is escaped later: -5 arrives in the address as "%2D5".
  std::snprintf(text, sizeof(text), "%d", value);
  AppendUrlParam(url, name, text);
}

void AppendUrlParamUnsigned(String& url, const char* name, uint32_t value) {
  char text[256];
  std::snprintf(text, sizeof(text), "%u", value);
  AppendUrlParam(url, name, text);
}

int32_t FindTextValue(const char* text, const char* section, const char* key, String& out) {
  if (!text || !section || !key) return 0;
  out = String();
  const char* end = text + std::strlen(text);
  const char* sectionAt = std::strstr(text, section);
  if (!sectionAt) return 0;
  // Each search starts one character past the previous find, which must therefore not end the text.
  const char* keyFrom = sectionAt + std::strlen(section);
  if (keyFrom >= end) return 0;
  const char* keyAt = std::strstr(keyFrom + 1, key);
  if (!keyAt) return 0;
  const char* equalsFrom = keyAt + std::strlen(key);
  if (equalsFrom >= end) return 0;
  // With section "[A]" and key "id", the text "[A]\r\nid = 7\r\n" gives "7" and returns 1.
  const char* equals = std::strchr(equalsFrom + 1, '=');
  if (!equals) return 0;
  const char* value = equals + 1;
  while (*value == ' ' || *value == '\t') ++value;
  const char* valueEnd = std::strchr(value, '\r');
  if (!valueEnd) valueEnd = std::strchr(value, '\n');
  if (!valueEnd) valueEnd = end;
  out = String(value, static_cast<int32_t>(valueEnd - value));
  // An empty value also returns 0, just like a missing key.
  return out.length;
}

int32_t LoadFileText(const char* path, char** out) {
  if (!out) return -1;
  // Read into a local, so the caller's pointer changes only on success.
  char* text = nullptr;
  int32_t size = 0;
  // The engine's read checks that every byte arrived, so no unread buffer bytes can pass for text.
  if (ReadFileText(path, &text, &size) != 0 || !text) return -1;
  *out = text;
  return size;
}
