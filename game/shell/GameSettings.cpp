// "settings.xml": the settings moved to and from the Game by one routine over one table of keys.
#include "game/shell/GameSettings.h"

#include <tinyxml.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "engine/core/Result.h"
#include "engine/os/FileIO.h"
#include "game/shell/Game.h"

namespace {

constexpr int32_t kSettingsVersion = 2;

enum class KeyType { Int, Flag, Float };

// One key of the file: its name, how its value is written, and where it lives in GameSettings.
struct SettingsKey {
  const char* name;
  KeyType type;
  int32_t GameSettings::*intValue;
  uint8_t GameSettings::*flagValue;
  float GameSettings::*floatValue;
};

constexpr SettingsKey IntKey(const char* name, int32_t GameSettings::*member) {
  return {name, KeyType::Int, member, nullptr, nullptr};
}
constexpr SettingsKey FlagKey(const char* name, uint8_t GameSettings::*member) {
  return {name, KeyType::Flag, nullptr, member, nullptr};
}
constexpr SettingsKey FloatKey(const char* name, float GameSettings::*member) {
  return {name, KeyType::Float, nullptr, nullptr, member};
}

// In file order, after "Version".
const SettingsKey kKeys[] = {
    IntKey("SoundVolume", &GameSettings::SoundVolume),
    IntKey("MusicVolume", &GameSettings::MusicVolume),
    IntKey("AutoAttenuateMusic", &GameSettings::AutoAttenuateMusic),
    FlagKey("SoundStereo", &GameSettings::SoundStereo),
    IntKey("SoundFreqEnum", &GameSettings::SoundFreqEnum),
    IntKey("EnableGameMusic", &GameSettings::EnableGameMusic),
    IntKey("ShadowType", &GameSettings::ShadowType),
    IntKey("EditMode", &GameSettings::EditMode),
    IntKey("AutoStartGame", &GameSettings::AutoStartGame),
    FloatKey("UpdateScale", &GameSettings::UpdateScale),
    IntKey("GodMode", &GameSettings::GodMode),
};

// The value of a key: an attribute of the root first, else the first "property" element of that name.
const char* FindValue(const TiXmlElement* root, const char* key) {
  if (const char* attribute = root->Attribute(key)) return attribute;
  for (const TiXmlElement* property = root->FirstChildElement("property"); property;
       property = property->NextSiblingElement("property")) {
    const char* name = property->Attribute("name");
    if (name && std::strcmp(name, key) == 0) return property->Attribute("value");
  }
  return nullptr;
}

// Reads one value the way "%d" and "%f" would; a value that does not start with a number leaves the key alone.
void ReadKey(const SettingsKey& key, const char* text, GameSettings& settings) {
  if (!text) return;
  if (key.type == KeyType::Float) {
    float value = 0.0f;
    if (std::sscanf(text, "%f", &value) == 1) settings.*key.floatValue = value;
    return;
  }
  int value = 0;
  if (std::sscanf(text, "%d", &value) != 1) return;
  if (key.type == KeyType::Flag)
    settings.*key.flagValue = value != 0 ? 1 : 0;
  else
    settings.*key.intValue = value;
}

void AppendProperty(TiXmlElement& root, const char* name, const char* value) {
  TiXmlElement property("property");
  property.SetAttribute("name", name);
  property.SetAttribute("value", value);
  root.InsertEndChild(property);
}

}  // namespace

int32_t Game::ExchangeSettings(const char* path, bool read) {
  if (!path) return E_INVALIDARG;
  if (read) {
    // Read through the host layer, which refuses folders and bounds the size, then parsed from memory.
    std::vector<uint8_t> bytes;
    if (Failed(ReadWholeFile(path, bytes))) return E_FAIL;
    bytes.push_back(0);
    TiXmlBase::SetCondenseWhiteSpace(false);
    TiXmlDocument document;
    document.Parse(reinterpret_cast<const char*>(bytes.data()));
    if (document.Error()) return E_FAIL;
    const TiXmlElement* root = document.FirstChildElement("settings");
    if (!root) return S_FALSE;
    const char* versionText = FindValue(root, "Version");
    int version = 0;
    if (!versionText || std::sscanf(versionText, "%d", &version) != 1 || version < kSettingsVersion) return S_FALSE;
    for (const SettingsKey& key : kKeys) ReadKey(key, FindValue(root, key.name), settings);
    return S_OK;
  }

  TiXmlDocument document;
  TiXmlElement root("settings");
  char value[64];
  std::snprintf(value, sizeof(value), "%d", kSettingsVersion);
  AppendProperty(root, "Version", value);
  for (const SettingsKey& key : kKeys) {
    switch (key.type) {
      case KeyType::Int:
        std::snprintf(value, sizeof(value), "%d", settings.*key.intValue);
        break;
      case KeyType::Flag:
        std::snprintf(value, sizeof(value), "%d", settings.*key.flagValue != 0 ? 1 : 0);
        break;
      case KeyType::Float:
        std::snprintf(value, sizeof(value), "%f", static_cast<double>(settings.*key.floatValue));
        break;
    }
    AppendProperty(root, key.name, value);
  }
  document.InsertEndChild(root);
  TiXmlPrinter printer;
  document.Accept(&printer);
  // The old file stays whole until the new one is complete on disk.
  return WriteFileAtomic(path, printer.CStr(), printer.Size());
}
