// SchemaDocument: loading "schema.xml" and merging the other schema files into it.
#include "game/shell/SchemaDocument.h"

#include <new>
#include <string>

#include "engine/core/Result.h"
#include "engine/os/Paths.h"
#include "engine/core/EngineLog.h"
#include "engine/platform/Stopwatch.h"

bool LoadDataXml(TiXmlDocument& document, const char* fileName) {
  std::string path;
  if (!fileName || !ResolvePath(fileName, PathSource::Program, path)) return false;
  // Text in the schema keeps its blanks and line breaks exactly as written.
  TiXmlBase::SetCondenseWhiteSpace(false);
  return document.LoadFile(path.c_str());
}

int32_t SchemaDocument::Load(Stopwatch* section) {
  document.Clear();
  if (!LoadDataXml(document, "schema.xml")) {
    EngineLog("FAILED to load schema.xml\n");
    return E_FAIL;
  }
  for (const char* fileName : kMergedFiles) {
    const int32_t result = Merge(fileName);
    if (Failed(result)) {
      EngineLog("FAILED to merge %s\n", fileName);
      return result;
    }
  }
  if (section) EngineLog("Loaded schema in %.1f\n", static_cast<double>(section->Elapsed()));
  return S_OK;
}

int32_t SchemaDocument::Merge(const char* fileName) {
  TiXmlDocument merged;
  if (!LoadDataXml(merged, fileName)) return E_FAIL;
  for (const TiXmlElement* element = merged.FirstChildElement(); element; element = element->NextSiblingElement()) {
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
