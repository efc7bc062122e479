// SchemaDocument: "schema.xml" with the GUI, terrain and terrain-object files merged in, kept for the whole run.
#pragma once

#include <cstdint>

#include <tinyxml.h>

#include "engine/core/String.h"

class Stopwatch;

// The merged schema. Loading reads "schema.xml" from the current folder and merges "gui.xml",
// "terrain.xml" and "terrainobjects.xml" into it, in that order, with white-space condensing off. A merged
// file's top-level element whose name the schema already has at its top level gives its child elements
// to the first such element; any other top-level element is added whole at the end. Only elements are
// merged: comments, text, declarations and the merged element's own attributes are dropped.
class SchemaDocument {
 public:
  // The files merged into "schema.xml", in order.
  static constexpr const char* kMergedFiles[] = {"gui.xml", "terrain.xml", "terrainobjects.xml"};

  // Loads and merges everything, each file through the game's XML reader as a data file; logs "FAILED to load
  // schema.xml: <reason>" or "FAILED to merge <file>: <reason>" and returns E_FAIL (a file that cannot be loaded)
  // or E_OUTOFMEMORY (a copy that cannot be made), leaving FailureText for the player's message. With a section
  // watch, logs "Loaded schema in" with its time on success.
  int32_t Load(Stopwatch* section = nullptr);

  // Merges one more file by the rule above: 0, E_FAIL (reason says why) or E_OUTOFMEMORY (nothing logged).
  int32_t Merge(const char* fileName, String* reason = nullptr);

  // What the last failed Load could not do, naming the file and the reason; empty after a successful one.
  const String& FailureText() const { return failureText; }

  // The first top-level element of that name, or null.
  TiXmlElement* FindTopLevel(const char* name);

  TiXmlDocument& Document() { return document; }

 private:
  TiXmlDocument document;
  String failureText;
};

// Loads an XML file of the data folder (a name with backslashes, any letter case on disk) through the game's XML
// reader with white-space condensing off: false when it cannot be found, read, passes the reader's checks or
// parsed, with the reason when asked for.
bool LoadDataXml(TiXmlDocument& document, const char* fileName, String* reason = nullptr);
