// Reading schema values: an attribute or its "property" child, and numbers read the way scanf reads them.
#include "game/services/XmlValues.h"

#include <tinyxml.h>

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

const char* SkipBlanks(const char* text) {
  while (IsBlank(*text)) ++text;
  return text;
}

}  // namespace

const char* GetXmlProperty(const TiXmlElement* element, const char* name) {
  if (element == nullptr || name == nullptr) return nullptr;
  const char* attribute = element->Attribute(name);
  if (attribute != nullptr) return attribute;
  for (const TiXmlElement* child = element->FirstChildElement("property"); child != nullptr;
       child = child->NextSiblingElement("property")) {
    const char* childName = child->Attribute("name");
    if (childName != nullptr && std::strcmp(childName, name) == 0) return child->Attribute("value");
  }
  return nullptr;
}

int32_t ScanInts(const char* text, int32_t* values, int32_t count) {
  if (text == nullptr || values == nullptr) return 0;
  int32_t read = 0;
  while (read < count) {
    const char* start = SkipBlanks(text);
    char* end = nullptr;
    errno = 0;
    const long long value = std::strtoll(start, &end, 10);
    if (end == start) break;
    // strtoll clamps to its own range; the int32 clamp keeps a huge number from wrapping into a small one.
    values[read++] = value > INT32_MAX ? INT32_MAX : value < INT32_MIN ? INT32_MIN : static_cast<int32_t>(value);
    text = end;
  }
  return read;
}

int32_t ScanFloats(const char* text, float* values, int32_t count) {
  if (text == nullptr || values == nullptr) return 0;
  int32_t read = 0;
  while (read < count) {
    const char* start = SkipBlanks(text);
    char* end = nullptr;
    const float value = std::strtof(start, &end);
    if (end == start || !std::isfinite(value)) break;
    values[read++] = value;
    text = end;
  }
  return read;
}

uint32_t ScanColour(const char* text) {
  float rgb[3] = {0.0f, 0.0f, 0.0f};
  ScanFloats(text, rgb, 3);
  uint32_t parts[3];
  for (int i = 0; i < 3; ++i) {
    // Truncated like a C cast, but kept inside int32 so an absurd value cannot make the conversion undefined.
    const float clamped = rgb[i] > 2147483520.0f ? 2147483520.0f : rgb[i] < -2147483648.0f ? -2147483648.0f : rgb[i];
    parts[i] = static_cast<uint32_t>(static_cast<int32_t>(clamped));
  }
  return (parts[0] << 16) | (parts[1] << 8) | parts[2];
}
