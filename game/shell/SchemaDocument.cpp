// SchemaDocument: loading "schema.xml" and merging the other schema files into it.
#include "game/shell/SchemaDocument.h"

#include <new>
#include <string>

#include "engine/core/Result.h"
#include "engine/os/Paths.h"
#include "engine/core/EngineLog.h"
#include "engine/platform/Stopwatch.h"
#include "game/services/XmlFile.h"

// Builds one XML tree from a base file and several more. Load empties the tree, reads the base
// file straight into it, then has Merge parse each further file into a temporary document and
// clone its elements across. Both read through LoadDataXml, whose reason text ends up in the log
// and in failureText. A failure stops the run at once and leaves in the tree whatever was merged
// before it.
bool LoadDataXml(TiXmlDocument& document, const char* fileName, String* reason) {
  std::string path;
  if (!fileName || !ResolvePath(fileName, PathSource::Program, path)) {
    if (reason) *reason = "its name is refused";
    return false;
  }
  // Text in the schema keeps its blanks and line breaks exactly as written.
  TiXmlBase::SetCondenseWhiteSpace(false);
  // The white-space switch is global to TinyXML and acts during parsing, so it has to be set
  // before this read.
  XmlFileFailure failure;
  if (Succeeded(ReadXmlFile(path.c_str(), XmlFileKind::Data, document, failure))) return true;
  if (reason) *reason = failure.missing ? String("it is missing") : failure.reason;
  return false;
}

int32_t SchemaDocument::Load(Stopwatch* section) {
  document.Clear();
  failureText = String();
  String reason;
  if (!LoadDataXml(document, "schema.xml", &reason)) {
    EngineLog("FAILED to load schema.xml: %s\n", reason.Text() ? reason.Text() : "");
    failureText = String("The data file schema.xml cannot be loaded: ") + reason;
    return E_FAIL;
  }
  for (const char* fileName : kMergedFiles) {
    const int32_t result = Merge(fileName, &reason);
    if (Failed(result)) {
      EngineLog("FAILED to merge %s: %s\n", fileName, reason.Text() ? reason.Text() : "out of memory");
      failureText = String("The data file ") + String(fileName) + String(" cannot be merged into the schema: ") +
                    (reason.IsEmpty() ? String("out of memory") : reason);
      return result;
    }
  }
  if (section) EngineLog("Loaded schema in %.1f\n", static_cast<double>(section->Elapsed()));
  return S_OK;
}

int32_t SchemaDocument::Merge(const char* fileName, String* reason) {
  // Emptied first because Load takes an empty reason after a failure to mean out of memory; the
  // E_OUTOFMEMORY returns below set no text.
  if (reason) *reason = String();
  TiXmlDocument merged;
  if (!LoadDataXml(merged, fileName, reason)) return E_FAIL;
  for (const TiXmlElement* element = merged.FirstChildElement(); element; element = element->NextSiblingElement()) {
    // The search covers the growing tree, so a second element of the same name in one file joins
    // the copy just added for the first.
    TiXmlElement* target = FindTopLevel(element->Value());
    if (!target) {
      TiXmlNode* copy = element->Clone();
      if (!copy) return E_OUTOFMEMORY;
      if (!document.LinkEndChild(copy)) {
        delete copy;
        return E_OUTOFMEMORY;
      }
      continue;
    }
    for (const TiXmlElement* child = element->FirstChildElement(); child; child = child->NextSiblingElement()) {
      TiXmlNode* copy = child->Clone();
      if (!copy) return E_OUTOFMEMORY;
      if (!target->LinkEndChild(copy)) {
        delete copy;
        return E_OUTOFMEMORY;
      }
    }
  }
  return S_OK;
}

TiXmlElement* SchemaDocument::FindTopLevel(const char* name) {
  return name ? document.FirstChildElement(name) : nullptr;
}
