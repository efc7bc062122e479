// ObjBase: property look-up through attributes and "property" children, number parsing and child walks.
#include "game/world/ObjBase.h"

#include <tinyxml.h>

#include <cstring>

#include "engine/core/NumberScan.h"
#include "engine/core/Result.h"
#include "game/services/XmlValues.h"

namespace {

// Reads up to count reals one after the other into out, infinities and NaNs included; returns how many were read
// before the first failure.
int32_t ParseFloats(const char* text, float* out, int32_t count) {
  int32_t parsed = 0;
  while (parsed < count && ScanDecimalNumber(text, out[parsed], &text, FiniteRule::Any)) ++parsed;
  // The scan moves text past each number it reads, so the next pass starts where the last one
  // stopped.
  return parsed;
}

bool NameIs(const TiXmlElement* element, const char* name) { return std::strcmp(element->Value(), name) == 0; }

}  // namespace

int32_t ObjBase::Hook(int32_t, int32_t) { return 0; }

const char* ObjBase::GetProperty(const TiXmlNode* element, const char* name) { return GetXmlProperty(element, name); }

// A missing property leaves out as it was, so callers can fill in a default first. S_OK is 0 and
// S_FALSE is 1, which is why loaders test the result against 0 and not as a truth value.
int32_t ObjBase::GetStringProperty(const TiXmlNode* element, const char* name, String& out) {
  const char* text = GetProperty(element, name);
  if (!text) return S_FALSE;
  out = String(text);
  return S_OK;
}

int32_t ObjBase::GetIntProperty(const TiXmlNode* element, const char* name, int32_t& out) {
  const char* text = GetProperty(element, name);
  int32_t value = 0;
  // Numbers beyond 32 bits are held at the ends.
  if (!ScanWholeNumber(text, value, nullptr, RangeRule::Clamp)) return S_FALSE;
  // Written only after a successful scan, so text that is no number keeps the caller's value.
  out = value;
  return S_OK;
}

int32_t ObjBase::GetByteProperty(const TiXmlNode* element, const char* name, uint8_t& out) {
  int32_t value = 0;
  if (GetIntProperty(element, name, value) != S_OK) return S_FALSE;
  // Keeps the low eight bits instead of clamping: 300 gives 44 and -1 gives 255.
  out = static_cast<uint8_t>(value & 0xFF);
  return S_OK;
}

int32_t ObjBase::GetBoolProperty(const TiXmlNode* element, const char* name, bool& out) {
  int32_t value = 0;
  if (GetIntProperty(element, name, value) != S_OK) return S_FALSE;
  out = value != 0;
  return S_OK;
}

int32_t ObjBase::GetFloatProperty(const TiXmlNode* element, const char* name, float& out) {
  const char* text = GetProperty(element, name);
  float value = 0;
  // FiniteRule::Any lets infinities and NaN through as successes, so a caller that needs a finite
  // value has to check it.
  if (!ScanDecimalNumber(text, value, nullptr, FiniteRule::Any)) return S_FALSE;
  out = value;
  return S_OK;
}

int32_t ObjBase::GetPointProperty(const TiXmlNode* element, const char* name, Vector2D& out) {
  const char* text = GetProperty(element, name);
  if (!text) return S_FALSE;
  float values[2];
  const int32_t parsed = ParseFloats(text, values, 2);
  // A partial read still writes: "12" sets x to 12, leaves y alone and returns S_FALSE.
  // Obj::ReadObjAttributes depends on this for a "Pos" with one number.
  if (parsed >= 1) out.x = values[0];
  if (parsed >= 2) out.y = values[1];
  return parsed == 2 ? S_OK : S_FALSE;
}

int32_t ObjBase::GetFloat3Property(const TiXmlNode* element, const char* name, float (&out)[3]) {
  const char* text = GetProperty(element, name);
  if (!text) return S_FALSE;
  float values[3];
  const int32_t parsed = ParseFloats(text, values, 3);
  // Stops at parsed because the rest of values is uninitialised; the components not read keep the
  // caller's numbers.
  for (int32_t i = 0; i < parsed; ++i) out[i] = values[i];
  return parsed == 3 ? S_OK : S_FALSE;
}

// Looks at direct children only and returns the first match in document order. Names are compared
// case-sensitively.
TiXmlElement* ObjBase::FindChild(const TiXmlNode* node, const char* name) {
  if (!node || !name) return nullptr;
  for (const TiXmlElement* child = node->FirstChildElement(); child; child = child->NextSiblingElement()) {
    if (NameIs(child, name)) return const_cast<TiXmlElement*>(child);
  }
  return nullptr;
}

int32_t ObjBase::GetChildren(const TiXmlNode* node, const char* parentName, const char* childName,
                             Array<TiXmlElement*>& out, bool clear) {
  // Clearing comes before the parent is looked up, so a failed call also empties the list; without
  // clear, matches are appended to what is there.
  if (clear) out.Clear();
  out.SetGrowBy(16);
  const TiXmlNode* parent = parentName ? FindChild(node, parentName) : node;
  if (!parent) return E_FAIL;
  // With no child name the call only tells whether the parent exists.
  if (!childName) return S_OK;
  for (const TiXmlElement* child = parent->FirstChildElement(); child; child = child->NextSiblingElement()) {
    // When the array can't grow, the matches added so far stay in out.
    if (NameIs(child, childName) && !out.Add(const_cast<TiXmlElement*>(child))) return E_OUTOFMEMORY;
  }
  return S_OK;
}

int32_t ObjBase::GetChildElements(const TiXmlNode* node, Array<TiXmlElement*>& out) {
  out.Clear();
  out.SetGrowBy(16);
  // A null node counts as having no children and succeeds, whereas GetChildren returns E_FAIL for
  // it.
  if (!node) return S_OK;
  for (const TiXmlElement* child = node->FirstChildElement(); child; child = child->NextSiblingElement()) {
    if (!out.Add(const_cast<TiXmlElement*>(child))) return E_OUTOFMEMORY;
  }
  return S_OK;
}

TiXmlElement* ObjBase::FindChildWithAttribute(const TiXmlNode* node, const char* parentName, const char* childName,
                                              const char* propName, const char* value) {
  // Only the first element named parentName is searched; later siblings of that name are ignored.
  const TiXmlNode* parent = parentName ? FindChild(node, parentName) : node;
  if (!parent || !childName) return nullptr;
  if (propName && !value) return nullptr;
  for (const TiXmlElement* child = parent->FirstChildElement(); child; child = child->NextSiblingElement()) {
    if (!NameIs(child, childName)) continue;
    // Without a property name the first child of the right name is enough, and value is not looked
    // at.
    if (!propName) return const_cast<TiXmlElement*>(child);
    const char* property = GetProperty(child, propName);
    if (property && std::strcmp(property, value) == 0) return const_cast<TiXmlElement*>(child);
  }
  return nullptr;
}
