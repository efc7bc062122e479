// Reading the generator's XML: names, numbers and points of layout operations and placement rules.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>

#include <tinyxml.h>

#include "engine/core/String.h"
#include "game/services/XmlValues.h"

namespace terrainxml {

// A name attribute; a missing one is the empty name.
inline String Name(const TiXmlElement* element, const char* attribute) {
  const char* text = GetXmlProperty(element, attribute);
  return String(text ? text : "");
}

// Whether the attribute is given at all.
inline bool Has(const TiXmlElement* element, const char* attribute) {
  return GetXmlProperty(element, attribute) != nullptr;
}

// The leading decimal of the text, else the fallback.
inline float Number(const TiXmlElement* element, const char* attribute, float fallback) {
  float value = fallback;
  ScanFloat(GetXmlProperty(element, attribute), value);
  return value;
}

// The leading whole number of the text, else the fallback.
inline int32_t Whole(const TiXmlElement* element, const char* attribute, int32_t fallback) {
  int32_t value = fallback;
  ScanInt(GetXmlProperty(element, attribute), value);
  return value;
}

// A point "x y" in fractions of the map; missing or malformed is (0, 0).
struct FractionPoint {
  float x = 0;
  float y = 0;
};
inline FractionPoint Point2(const TiXmlElement* element, const char* attribute) {
  float values[2] = {0, 0};
  if (ScanFloats(GetXmlProperty(element, attribute), values, 2) != 2) return {};
  return {values[0], values[1]};
}

// Truncates toward zero, holding values a map coordinate can never reach (and NaN) to safe ends.
inline int32_t Truncate(float value) {
  if (!(value == value)) return 0;
  if (value > 1.0e9f) return 1000000000;
  if (value < -1.0e9f) return -1000000000;
  return static_cast<int32_t>(value);
}

// The "Name" of each element child in document order; a child without one adds the empty name.
inline void Candidates(const TiXmlElement* element, Array<String>& names) {
  names.Clear();
  for (const TiXmlElement* child = element->FirstChildElement(); child; child = child->NextSiblingElement())
    names.Add(Name(child, "Name"));
}

// The first element child of the given name whose "Name" is exactly the name, else null.
inline const TiXmlElement* FindNamed(const TiXmlElement* parent, const char* element, const String& name) {
  if (!parent) return nullptr;
  for (const TiXmlElement* child = parent->FirstChildElement(element); child;
       child = child->NextSiblingElement(element)) {
    if (Name(child, "Name") == name) return child;
  }
  return nullptr;
}

}  // namespace terrainxml
