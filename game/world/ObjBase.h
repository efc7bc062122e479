// ObjBase: the root of every schema-reading class, with the property readers and the XML child helpers.
#pragma once

#include <cstdint>

#include "engine/core/Array.h"
#include "engine/core/String.h"
#include "engine/core/Vector2D.h"

class TiXmlElement;
class TiXmlNode;

// A data-less base whose readers find a value as an attribute of the element or, failing that, as the
// "value" of a child <property name="..."/>. The typed readers return 0 on success and 1 when the property
// is missing or does not parse, leaving the output unchanged unless they say otherwise. Numbers parse as a
// formatted-input scan does: leading blanks and a sign are taken and the first foreign character ends the
// number, so "12px" reads as 12 and "px" fails. Names compare exactly, case-sensitive.
class ObjBase {
 public:
  virtual ~ObjBase() = default;

  // A hook that subclasses may give meaning; 0 here.
  virtual int32_t Hook(int32_t first, int32_t second);

  // The text of the property, or null when the element is null or has neither the attribute nor a
  // matching "property" child (a child without "value" also gives null).
  static const char* GetProperty(const TiXmlNode* element, const char* name);

  static int32_t GetStringProperty(const TiXmlNode* element, const char* name, String& out);
  // A decimal integer; values past the 32-bit range are held at its ends.
  static int32_t GetIntProperty(const TiXmlNode* element, const char* name, int32_t& out);
  // A decimal integer of which the low 8 bits are kept.
  static int32_t GetByteProperty(const TiXmlNode* element, const char* name, uint8_t& out);
  // A decimal integer; non-zero gives true.
  static int32_t GetBoolProperty(const TiXmlNode* element, const char* name, bool& out);
  static int32_t GetFloatProperty(const TiXmlNode* element, const char* name, float& out);
  // Two real numbers separated by white space; a text with only one writes x and returns 1.
  static int32_t GetPointProperty(const TiXmlNode* element, const char* name, Vector2D& out);
  // Three real numbers; those that parse are written, and 0 comes only when all three do.
  static int32_t GetFloat3Property(const TiXmlNode* element, const char* name, float (&out)[3]);

  // The first child element of node with that name; null when node or name is null or none matches.
  static TiXmlElement* FindChild(const TiXmlNode* node, const char* name);
  // Appends every child element named childName of the first child element named parentName (of node
  // itself when parentName is null) to out, after emptying out when clear is set; out grows by 16.
  // E_FAIL when node is null or has no such parent.
  static int32_t GetChildren(const TiXmlNode* node, const char* parentName, const char* childName,
                             Array<TiXmlElement*>& out, bool clear);
  // Empties out and appends every child element of node (which must not be null); 0.
  static int32_t GetChildElements(const TiXmlNode* node, Array<TiXmlElement*>& out);
  // The first child element named childName (under the first child element named parentName when that is
  // given) whose property propName equals value exactly; with a null propName simply the first such element.
  // A null value matches nothing.
  static TiXmlElement* FindChildWithAttribute(const TiXmlNode* node, const char* parentName, const char* childName,
                                              const char* propName, const char* value);
};
