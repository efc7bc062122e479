// Reading the host and the consent from the game's settings file, with its size and nesting checked first.
#include "tellwick/ReportSettings.h"

#include <tinyxml.h>

#include <cstring>

#include "engine/core/EngineLog.h"
#include "engine/core/ReportConsent.h"
#include "engine/core/Result.h"
#include "engine/core/XmlAttributes.h"
#include "engine/core/XmlDepth.h"
#include "engine/core/XmlLimits.h"
#include "engine/os/FileIO.h"
#include "engine/os/UserFolders.h"

namespace {

const char* FindPropertyValue(const TiXmlElement* root, const char* key) {
  if (const char* attribute = root->Attribute(key)) return attribute;
  for (const TiXmlElement* property = root->FirstChildElement("property"); property;
       property = property->NextSiblingElement("property")) {
    const char* name = property->Attribute("name");
    if (name && std::strcmp(name, key) == 0) return property->Attribute("value");
  }
  return nullptr;
}

}  // namespace

std::string ReportSettingsPath() {
  const std::string home = UserDataHome();
  if (home.empty()) return std::string();
  return home + "/Velmarn/Tidefront/settings.xml";
}

bool ReadReportSettings(const char* path, ReportSettings& settings) {
  if (!path || !*path) return false;
  // Mapped rather than read, so an oversized file is refused before any of it is copied.
  MappedFile file;
  if (Failed(file.Open(path))) return false;
  if (file.Size() > kMaxUserXmlBytes) {
    EngineLog("Tellwick: %s is larger than %zu bytes; it is not read\n", path, kMaxUserXmlBytes);
    return false;
  }
  std::string text(reinterpret_cast<const char*>(file.Data()), file.Size());
  file.Close();
  // The parser descends once per element, so a deeply nested file could exhaust the stack.
  const int32_t depth = MaxXmlNestingDepth(text.data(), text.size());
  if (depth > kMaxXmlDepth) {
    EngineLog("Tellwick: %s nests %d elements deep; it is not read\n", path, depth);
    return false;
  }
  // The parser compares each attribute with its element's others: a crowded element would take minutes.
  const int32_t attributes = MaxXmlAttributeCount(text.data(), text.size());
  if (attributes > kMaxXmlAttributes) {
    EngineLog("Tellwick: %s has an element of %d attributes; it is not read\n", path, attributes);
    return false;
  }
  TiXmlDocument document;
  document.Parse(text.c_str());
  if (document.Error()) {
    EngineLog("Tellwick: %s is not readable XML (%s, line %d)\n", path, document.ErrorDesc(), document.ErrorRow());
    return false;
  }
  const TiXmlElement* root = document.FirstChildElement("settings");
  if (!root) {
    EngineLog("Tellwick: %s has no settings\n", path);
    return false;
  }
  if (const char* host = FindPropertyValue(root, "WebHost")) settings.webHost = host;
  if (const char* consent = FindPropertyValue(root, "SendReports")) settings.sendReports = GivesReportConsent(consent);
  return true;
}
