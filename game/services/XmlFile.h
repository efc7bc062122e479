// XmlFile: the one way the game reads an XML file, its own data's or the player's: bytes, checks, then the parser.
#pragma once

#include <cstddef>
#include <cstdint>

#include <tinyxml.h>

#include "engine/core/String.h"
#include "engine/core/XmlLimits.h"

// Where a file comes from, which sets its size limit (each far above any real file) and what a refusal means:
// a player's file is replaced by the defaults, a data file stops the start-up.
enum class XmlFileKind { User, Data };

// Why a read gave no document.
struct XmlFileFailure {
  bool missing = false;  // there is no such file (a first run, for a player's file)
  bool damaged = false;  // a file whose contents were refused (too large, too deep, crowded, not XML)
  String reason;         // what was wrong, for a log line or a message: "nested deeper than 64 elements", ...
};

// Reads the file at a host path as its kind allows: a regular file only, at most the kind's size limit, checked
// for depth and attributes before the parser sees it, then parsed. S_OK with the document; E_FAIL with why.
int32_t ReadXmlFile(const char* path, XmlFileKind kind, TiXmlDocument& document, XmlFileFailure& failure,
                    TiXmlEncoding encoding = TIXML_DEFAULT_ENCODING);

// The same checks and parse for bytes already read (a package entry, a test's text).
int32_t ParseXmlBytes(const char* bytes, size_t size, XmlFileKind kind, TiXmlDocument& document,
                      XmlFileFailure& failure, TiXmlEncoding encoding = TIXML_DEFAULT_ENCODING);
