// Reading schema values: an attribute or its "property" child, and numbers read the way scanf reads them.
#include "game/services/XmlValues.h"

#include <tinyxml.h>

#include <cstring>

#include "engine/core/NumberScan.h"

const char* GetXmlProperty(const TiXmlNode* node, const char* name) {
  if (node == nullptr || name == nullptr) return nullptr;
  if (const TiXmlElement* element = node->ToElement()) {
    const char* attribute = element->Attribute(name);
    if (attribute != nullptr) return attribute;
  }
  for (const TiXmlElement* child = node->FirstChildElement("property"); child != nullptr;
       child = child->NextSiblingElement("property")) {
    const char* childName = child->Attribute("name");
    if (childName != nullptr && std::strcmp(childName, name) == 0) return child->Attribute("value");
  }
  return nullptr;
}

int32_t ScanInts(const char* text, int32_t* values, int32_t count) {
  if (text == nullptr || values == nullptr) return 0;
  int32_t read = 0;
  while (read < count && ScanWholeNumber(text, values[read], &text, RangeRule::Clamp)) ++read;
  return read;
}

int32_t ScanFloats(const char* text, float* values, int32_t count) {
  if (text == nullptr || values == nullptr) return 0;
  int32_t read = 0;
  while (read < count && ScanDecimalNumber(text, values[read], &text, FiniteRule::Finite)) ++read;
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
