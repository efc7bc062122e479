// "settings.xml": the key table, reading with clamping, and the atomic write.
#include "game/services/GameSettings.h"

#include <tinyxml.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "engine/core/NumberScan.h"
#include "engine/core/ReportConsent.h"
#include "engine/core/Result.h"
#include "engine/os/FileIO.h"
#include "engine/core/EngineLog.h"
#include "engine/platform/SystemHelpers.h"
#include "engine/platform/TextFileHelpers.h"
#include "game/services/XmlFile.h"
#include "game/services/XmlValues.h"

namespace {

enum class KeyType { Int, Flag, Float, Text };

// One key of the file: its name, how its value is written, the member it fills and the range it is clamped to.
struct SettingKey {
  const char* name;
  KeyType type;
  void* (*member)(GameSettings& settings);
  double low;
  double high;
};

constexpr double kNoLimit = 2147483647.0;

#define SETTING(type, key, member, low, high)                                         \
  {                                                                                   \
    key, KeyType::type, [](GameSettings& s) -> void* { return &s.member; }, low, high \
  }

// Every key after "Version", in file order. Ranges follow what the menus offer and what the users of each
// setting can take; a hand-edited or damaged value never reaches them outside these.
const SettingKey kSettingKeys[] = {
    SETTING(Int, "Resolution", Resolution, 0, 1023),
    SETTING(Text, "ResolutionString", ResolutionString, 0, kMaxResolutionTextLength),
    SETTING(Int, "Mutator", Mutator, 0, 1023),
    SETTING(Int, "VictoryType", VictoryType, 0, 6),
    SETTING(Text, "MutatorName", MutatorName, 0, kMaxNameTextLength),
    SETTING(Flag, "Fullscreen", Fullscreen, 0, 1),
    SETTING(Flag, "AutoDisplayMobileMenu", AutoDisplayMobileMenu, 0, 1),
    SETTING(Int, "AutoBuildGatesForPlayer", AutoBuildGatesForPlayer, 0, 1),
    SETTING(Int, "ScreenRotation", ScreenRotation, 0, 3),
    SETTING(Int, "UnselectCount", UnselectCount, 0, kNoLimit),
    SETTING(Int, "RotateKeyMapping", RotateKeyMapping, 0, 3),
    SETTING(Int, "ShowStats", ShowStats, 0, 6),
    SETTING(Int, "SoundVolume", SoundVolume, 0, 100),
    SETTING(Int, "MusicVolume", MusicVolume, 0, 100),
    SETTING(Int, "AutoAttenuateMusic", AutoAttenuateMusic, 0, 1),
    SETTING(Flag, "SoundStereo", SoundStereo, 0, 1),
    SETTING(Int, "SoundFreqEnum", SoundFreqEnum, 0, 5),
    SETTING(Int, "EnableGameMusic", EnableGameMusic, 0, 1),
    SETTING(Int, "EnableEnvironmentalSounds", EnableEnvironmentalSounds, 0, 1),
    SETTING(Int, "EnableIdleSounds", EnableIdleSounds, 0, 1),
    SETTING(Int, "EnableVoiceSounds", EnableVoiceSounds, 0, 1),
    SETTING(Int, "NumPlayers", NumPlayers, 2, 4),
    SETTING(Int, "Difficulty", Difficulty, 1, 6),
    SETTING(Int, "EnemyStatMult", EnemyStatMult, 0, 100),
    SETTING(Int, "Landscape", Landscape, 0, 1023),
    SETTING(Int, "Climate", Climate, 0, 1023),
    SETTING(Int, "MapSize", MapSize, 0, 3),
    SETTING(Int, "Population", Population, 50, 1000),
    SETTING(Int, "Resources", Resources, 0, 2),
    SETTING(Int, "RevealMap", RevealMap, 0, 2),
    SETTING(Int, "DrawWaterReflection", DrawWaterReflection, 0, 1),
    SETTING(Int, "AIBuildGates", AIBuildGates, 0, 1),
    SETTING(Int, "StippledFog", StippledFog, 0, 2),
    SETTING(Int, "StippledWater", StippledWater, 0, 3),
    SETTING(Int, "ShadowType", ShadowType, 0, 3),
    SETTING(Int, "VerboseMessages", VerboseMessages, 0, 1),
    SETTING(Int, "AutoCreateGroups", AutoCreateGroups, 0, 1),
    SETTING(Int, "DetailedUnitInfo", DetailedUnitInfo, 0, 1),
    SETTING(Int, "PercChanceVoice", PercChanceVoice, 0, 100),
    SETTING(Int, "EnableNotifyVoices", EnableNotifyVoices, 0, 1),
    // Chatter waits a random time from 10 s up to this, so less than 10 would turn the range around.
    SETTING(Int, "ChatterTime", ChatterTime, 10, 3600),
    SETTING(Int, "DrawParticles", DrawParticles, 0, 2),
    SETTING(Float, "TreeDensity", TreeDensity, 0, 10),
    SETTING(Int, "ShowMinimapGroups", ShowMinimapGroups, 0, 1),
    SETTING(Int, "SmartphoneControls", SmartphoneControls, 0, 1),
    SETTING(Float, "ScrollSpeed", ScrollSpeed, 200, 900),
    SETTING(Float, "ScrollSpeedSmartphone", ScrollSpeedSmartphone, 0.05, 5),
    SETTING(Float, "TimePlayed", TimePlayed, 0, 1e9),
    SETTING(Int, "EditMode", EditMode, 0, 1),
    SETTING(Flag, "CachedBlit", CachedBlit, 0, 1),
    SETTING(Flag, "Hires", Hires, 0, 1),
    SETTING(Int, "DrawTracks", DrawTracks, 0, 1),
    SETTING(Int, "StartingCredits", StartingCredits, 0, 1000000),
    SETTING(Int, "StartingTechPoints", StartingTechPoints, 0, 10000),
    SETTING(Int, "AskTutorial", AskTutorial, 0, 1),
    SETTING(Int, "ShowHelp", ShowHelp, 0, 1),
    SETTING(Int, "ShowTacticalHelp", ShowTacticalHelp, 0, 1),
    SETTING(Int, "ShowTutorial", ShowTutorial, 0, 1),
    SETTING(Int, "HelpOpacity", HelpOpacity, 0, 255),
    SETTING(Int, "HighContrast", HighContrast, 0, 1),
    SETTING(Int, "MoveAttackOn", MoveAttackOn, 0, 1),
    SETTING(Int, "BuildSnapToCenter", BuildSnapToCenter, 0, 1),
    SETTING(Int, "ShowItemHelp", ShowItemHelp, 0, 1),
    SETTING(Int, "PlayerTeam", PlayerTeam, 0, 1023),
    SETTING(Int, "FastGUI", FastGUI, 0, 1),
    SETTING(Int, "DisableScreensaver", DisableScreensaver, 0, 1),
    SETTING(Int, "AlignPlayers", AlignPlayers, 0, 3),
    SETTING(Flag, "AICanSurrender", AICanSurrender, 0, 1),
    SETTING(Flag, "DrawHealthWhenAttacked", DrawHealthWhenAttacked, 0, 1),
    SETTING(Flag, "SelectOnScreen", SelectOnScreen, 0, 1),
    SETTING(Int, "AutoStartGame", AutoStartGame, 0, 1),
    SETTING(Int, "EbbUnits", EbbUnits, 0, 1),
    SETTING(Int, "DrawSplotches", DrawSplotches, 0, 1),
    SETTING(Int, "InstantBuild", InstantBuild, 0, 1),
    SETTING(Int, "RestrictUnitsByTechLevel", RestrictUnitsByTechLevel, 0, 1),
    SETTING(Int, "StartingTechLevel", StartingTechLevel, 1, 3),
    SETTING(Int, "PowerOutputBasedOnHealth", PowerOutputBasedOnHealth, 0, 1),
    SETTING(Text, "BaseConfig", BaseConfig, 0, kMaxNameTextLength),
    SETTING(Int, "Language", Language, 0, kMaxLanguageIndex),
    SETTING(Int, "TowerAmount", TowerAmount, 0, 100),
    // Hours of validity times 3600 must stay a 32-bit number of seconds.
    SETTING(Int, "SpecialConfig", SpecialConfig, 0, 2147483647 / 3600),
    SETTING(Int, "StartTime", StartTime, 0, kNoLimit),
    SETTING(Int, "TacticalSlow", TacticalSlow, 0, kNoLimit),
    SETTING(Int, "Wins", Wins, 0, kNoLimit),
    SETTING(Int, "Losses", Losses, 0, kNoLimit),
    SETTING(Float, "MaxShadowOffset.x", MaxShadowOffset.x, -500, 500),
    SETTING(Float, "MaxShadowOffset.y", MaxShadowOffset.y, -500, 500),
    SETTING(Int, "MemoryPoolSize", MemoryPoolSize, kMinMemoryPoolSize, kMaxMemoryPoolSize),
    SETTING(Flag, "AutoSave", AutoSave, 0, 1),
    SETTING(Flag, "ShowResumeGame", ShowResumeGame, 0, 1),
    SETTING(Flag, "AutoPlay", AutoPlay, 0, 1),
    // The game speed divides some durations, so it never reaches 0; the menu offers 0.04 to 5.
    SETTING(Float, "UpdateScale", UpdateScale, 0.04, 5),
    SETTING(Float, "BuildScale", BuildScale, 0.01, 100),
    SETTING(Int, "IgnorePrecedences", IgnorePrecedences, 0, 1),
    SETTING(Int, "DetailedIconInfo", DetailedIconInfo, 0, 1),
    SETTING(Float, "AccelerateBuildMult", AccelerateBuildMult, 0, 100),
    SETTING(Float, "UnitHelpTileRadius", UnitHelpTileRadius, 0, 100),
    SETTING(Int, "SmoothScrollBorder", SmoothScrollBorder, 0, 16),
    SETTING(Int, "GodMode", GodMode, 0, 1),
    SETTING(Int, "NotifyDay", NotifyDay, 0, kNoLimit),
    SETTING(Int, "NotifyLastChecked", NotifyLastChecked, 0, kNoLimit),
    SETTING(Text, "WebHost", WebHost, 0, kMaxWebHostLength),
    SETTING(Int, "SendReports", SendReports, 0, 1),
};

#undef SETTING

const char kVersionKey[] = "Version";
const char kAutoHelpKey[] = "AutoHelpDone";
const char kMutatorKey[] = "Mutator";
const char kMutatorNameKey[] = "MutatorName";
const char kConsentKey[] = "SendReports";
const char kWebHostKey[] = "WebHost";

// Whether the root holds keys besides the host, the consent and the version: a file of more than a first run's
// seed, worth keeping when it is refused.
bool HasOtherKeys(const TiXmlElement* root) {
  static const char* const kSeedKeys[] = {"WebHost", "SendReports", "Version"};
  auto isSeed = [](const char* name) {
    for (const char* seed : kSeedKeys)
      if (name && std::strcmp(name, seed) == 0) return true;
    return false;
  };
  for (const TiXmlAttribute* attribute = root->FirstAttribute(); attribute; attribute = attribute->Next())
    if (!isSeed(attribute->Name())) return true;
  for (const TiXmlElement* child = root->FirstChildElement(); child; child = child->NextSiblingElement()) {
    if (std::strcmp(child->Value(), "property") != 0 || !isSeed(child->Attribute("name"))) return true;
  }
  return false;
}

// A whole number of 32 bits and nothing else, blanks around it allowed: "2.5", "0x10", "1abc" and 99999999999 are
// none.
bool ReadWholeInt(const char* text, int32_t& value) {
  if (!text) return false;
  const char* end = nullptr;
  int32_t number = 0;
  if (!ScanWholeNumber(text, number, &end, RangeRule::Refuse)) return false;
  while (*end == ' ' || *end == '\t' || *end == '\r' || *end == '\n') ++end;
  if (*end != '\0') return false;
  value = number;
  return true;
}

// ReadWholeInt for a key's value; a value that is there but no whole number keeps the default, with a log line.
bool ReadKeyInt(const char* key, const char* text, int32_t& value) {
  if (!text) return false;
  if (ReadWholeInt(text, value)) return true;
  EngineLog("Settings: %s is not a whole number (\"%.32s\"); it keeps its value\n", key, text);
  return false;
}

// Consent to reports is given by exactly "1"; any other value ("2", " 1", "01", "1abc") is none, and says so.
void ReadConsent(const TiXmlElement* root, int32_t& consent) {
  const char* text = GetXmlProperty(root, kConsentKey);
  if (!text) return;
  consent = GivesReportConsent(text) ? 1 : 0;
  if (consent == 0 && std::strcmp(text, "0") != 0)
    EngineLog("Settings: %s is \"%.32s\", which is neither 0 nor 1; no reports are sent\n", kConsentKey, text);
}

// True when the text is a whole number and nothing else (blanks around it allowed).
bool IsIntegerText(const char* text) {
  if (!text) return false;
  while (*text == ' ' || *text == '\t') ++text;
  if (*text == '-' || *text == '+') ++text;
  if (*text < '0' || *text > '9') return false;
  while (*text >= '0' && *text <= '9') ++text;
  while (*text == ' ' || *text == '\t') ++text;
  return *text == '\0';
}

// The read forms of one key; false leaves the variable as it was.
bool ReadProperty(const TiXmlElement* root, const char* key, int32_t& variable) {
  return ReadKeyInt(key, GetXmlProperty(root, key), variable);
}

bool ReadProperty(const TiXmlElement* root, const char* key, uint8_t& variable) {
  int32_t value = 0;
  if (!ReadKeyInt(key, GetXmlProperty(root, key), value)) return false;
  variable = value != 0 ? 1 : 0;
  return true;
}

bool ReadProperty(const TiXmlElement* root, const char* key, float& variable) {
  const char* text = GetXmlProperty(root, key);
  float value = 0.0f;
  // "nan" and "inf" read as floats but no setting can use them.
  if (!text || ParseFloat(text, value) != 1 || !std::isfinite(value)) return false;
  variable = value;
  return true;
}

// Text keys have a longest length: a longer value is no value of theirs, and would be kept and written again at
// every exit.
bool ReadProperty(const TiXmlElement* root, const char* key, int32_t longest, String& variable) {
  const char* text = GetXmlProperty(root, key);
  if (!text) return false;
  const size_t length = std::strlen(text);
  if (length > static_cast<size_t>(longest)) {
    EngineLog("Settings: %s is %zu characters long, more than its %d; the default stays\n", key, length, longest);
    return false;
  }
  variable = text;
  return true;
}

// Files of earlier versions hold two "Mutator" keys, the index first and the name second. The index is the
// first of them that reads as a number; the name comes from "MutatorName", else from a "Mutator" value that
// is not a plain number, so the name never turns into the index's digits.
void ReadMutator(const TiXmlElement* root, GameSettings& settings) {
  const char* attribute = root->Attribute(kMutatorKey);
  bool haveIndex = ReadWholeInt(attribute, settings.Mutator);
  bool haveName = ReadProperty(root, kMutatorNameKey, kMaxNameTextLength, settings.MutatorName);
  if (!haveName && attribute && !IsIntegerText(attribute) && std::strlen(attribute) <= kMaxNameTextLength) {
    settings.MutatorName = attribute;
    haveName = true;
  }
  for (const TiXmlElement* property = root->FirstChildElement("property"); property && !(haveIndex && haveName);
       property = property->NextSiblingElement("property")) {
    const char* name = property->Attribute("name");
    const char* value = property->Attribute("value");
    if (!name || !value || std::strcmp(name, kMutatorKey) != 0) continue;
    if (!haveIndex && ReadWholeInt(value, settings.Mutator)) {
      haveIndex = true;
    } else if (!haveName && !IsIntegerText(value) && std::strlen(value) <= kMaxNameTextLength) {
      settings.MutatorName = value;
      haveName = true;
    }
  }
}

void ReadKey(const TiXmlElement* root, const SettingKey& key, GameSettings& settings) {
  void* member = key.member(settings);
  switch (key.type) {
    case KeyType::Int:
      ReadProperty(root, key.name, *static_cast<int32_t*>(member));
      break;
    case KeyType::Flag:
      ReadProperty(root, key.name, *static_cast<uint8_t*>(member));
      break;
    case KeyType::Float:
      ReadProperty(root, key.name, *static_cast<float*>(member));
      break;
    case KeyType::Text:
      ReadProperty(root, key.name, static_cast<int32_t>(key.high), *static_cast<String*>(member));
      break;
  }
}

// Appends the texts of the "item" children of the first child element named key; the list is not emptied. A
// text already in the list is not added again, and the list holds at most kMaxSettingsListItems texts: a file the
// game wrote never has more, and what is read is written back at the exit, where it must stay a file the next
// start reads.
void ReadItemList(const TiXmlElement* root, const char* key, Array<String>& list) {
  const TiXmlElement* holder = root->FirstChildElement(key);
  if (!holder) return;
  int32_t tooLong = 0;
  int32_t beyond = 0;
  for (const TiXmlElement* item = holder->FirstChildElement("item"); item; item = item->NextSiblingElement("item")) {
    const char* value = item->Attribute("value");
    if (!value) continue;
    if (std::strlen(value) > kMaxNameTextLength) {
      ++tooLong;
      continue;
    }
    if (list.Count() >= kMaxSettingsListItems) {
      ++beyond;
      continue;
    }
    bool known = false;
    for (const String& entry : list) known = known || std::strcmp(entry.Text() ? entry.Text() : "", value) == 0;
    if (!known) list.Add(String(value));
  }
  if (tooLong > 0)
    EngineLog("Settings: %d %s items longer than %d characters were dropped\n", tooLong, key, kMaxNameTextLength);
  if (beyond > 0)
    EngineLog("Settings: %s holds more than %d items; %d were dropped\n", key, kMaxSettingsListItems, beyond);
}

void AppendProperty(TiXmlElement& root, const char* key, const char* value) {
  TiXmlElement property("property");
  property.SetAttribute("name", key);
  property.SetAttribute("value", value);
  root.InsertEndChild(property);
}

void WriteKey(TiXmlElement& root, const SettingKey& key, GameSettings& settings) {
  void* member = key.member(settings);
  char number[64];
  switch (key.type) {
    case KeyType::Int:
      std::snprintf(number, sizeof(number), "%d", *static_cast<int32_t*>(member));
      break;
    case KeyType::Flag:
      std::snprintf(number, sizeof(number), "%d", *static_cast<uint8_t*>(member) != 0 ? 1 : 0);
      break;
    case KeyType::Float:
      std::snprintf(number, sizeof(number), "%f", static_cast<double>(*static_cast<float*>(member)));
      break;
    case KeyType::Text: {
      const String& text = *static_cast<String*>(member);
      AppendProperty(root, key.name, text.Text() ? text.Text() : "");
      return;
    }
  }
  AppendProperty(root, key.name, number);
}

// Moves a refused settings file aside, so the player keeps its contents when the exit writes the defaults.
void SetRefusedFileAside(const char* path) {
  std::string aside;
  if (SetDamagedFileAside(path, aside))
    EngineLog("Settings: %s was kept as %s\n", path, aside.c_str());
  else
    EngineLog("Settings: %s could not be kept aside\n", path);
}

int32_t ReadSettings(GameSettings& settings, const char* path) {
  TiXmlDocument document;
  XmlFileFailure failure;
  if (Failed(ReadXmlFile(path, XmlFileKind::User, document, failure))) {
    // A missing file is a first run; anything else (a folder, a FIFO, a device, a file too large, too deep or
    // not XML) is refused with its reason, and the game runs on its defaults.
    if (!failure.missing) {
      EngineLog("Settings: %s refused (%s); the defaults stay\n", path, failure.reason.Text());
      if (failure.damaged) SetRefusedFileAside(path);
    }
    return E_FAIL;
  }
  const TiXmlElement* root = document.FirstChildElement("settings");
  if (!root) {
    EngineLog("Settings: %s has no \"settings\" root; the defaults stay\n", path);
    SetRefusedFileAside(path);
    return S_FALSE;
  }
  // The host and the player's consent are honoured from any file, so a machine can be given them before the
  // game's first run without the file counting as settings.
  ReadProperty(root, kWebHostKey, kMaxWebHostLength, settings.WebHost);
  ReadConsent(root, settings.SendReports);
  ClampSettings(settings);
  int32_t version = 2;
  if (!ReadProperty(root, kVersionKey, version) || version < 2) {
    // A file with only the host and the consent, put there before the first run, is no damage.
    EngineLog("Settings: %s has no \"Version\" of 2 or more; only WebHost and SendReports are taken\n", path);
    if (root->FirstChildElement() != nullptr && HasOtherKeys(root)) SetRefusedFileAside(path);
    return S_FALSE;
  }
  settings.Version = version;
  for (const SettingKey& key : kSettingKeys) {
    // The host and the consent were read above, once, so a value they refuse is logged once.
    if (std::strcmp(key.name, kMutatorKey) == 0 || std::strcmp(key.name, kMutatorNameKey) == 0 ||
        std::strcmp(key.name, kConsentKey) == 0 || std::strcmp(key.name, kWebHostKey) == 0) {
      continue;
    }
    ReadKey(root, key, settings);
  }
  ReadMutator(root, settings);
  ReadItemList(root, kAutoHelpKey, settings.AutoHelpDone);
  ClampSettings(settings);
  return S_OK;
}

int32_t WriteSettings(GameSettings& settings, const char* path) {
  TiXmlDocument document;
  TiXmlElement root("settings");
  AppendProperty(root, kVersionKey, "2");
  for (const SettingKey& key : kSettingKeys) WriteKey(root, key, settings);
  TiXmlElement list(kAutoHelpKey);
  for (const String& entry : settings.AutoHelpDone) {
    TiXmlElement item("item");
    item.SetAttribute("value", entry.Text() ? entry.Text() : "");
    list.InsertEndChild(item);
  }
  root.InsertEndChild(list);
  document.InsertEndChild(root);
  // One element a line without indentation: the file stays readable, and what the read accepted is never
  // written back larger than the read accepts.
  TiXmlPrinter printer;
  printer.SetIndent("");
  document.Accept(&printer);
  const int32_t result = WriteFileAtomic(path, printer.CStr(), printer.Size());
  if (Failed(result)) {
    EngineLog("Settings: cannot write %s (%s); the old file stays\n", path, LastFileError());
    return result;
  }
  return S_OK;
}

}  // namespace

int32_t ExchangeSettings(GameSettings& settings, const char* path, bool read) {
  if (!path || !*path) return E_INVALIDARG;
  return read ? ReadSettings(settings, path) : WriteSettings(settings, path);
}

void ClampSettings(GameSettings& settings) {
  for (const SettingKey& key : kSettingKeys) {
    void* member = key.member(settings);
    switch (key.type) {
      case KeyType::Int: {
        auto& value = *static_cast<int32_t*>(member);
        if (value < key.low) value = static_cast<int32_t>(key.low);
        if (value > key.high) value = static_cast<int32_t>(key.high);
        break;
      }
      case KeyType::Flag: {
        auto& value = *static_cast<uint8_t*>(member);
        value = value != 0 ? 1 : 0;
        break;
      }
      case KeyType::Float: {
        auto& value = *static_cast<float*>(member);
        if (!std::isfinite(value)) value = static_cast<float>(key.low);
        if (value < key.low) value = static_cast<float>(key.low);
        if (value > key.high) value = static_cast<float>(key.high);
        break;
      }
      case KeyType::Text: {
        auto& value = *static_cast<String*>(member);
        if (value.length > key.high) value = String();
        break;
      }
    }
  }
  // A code longer than any the order server hands out came from somewhere else; it is no coupon.
  if (settings.BaseConfig.length > kMaxCouponCodeLength) settings.BaseConfig = String();
}

void ClampLanguage(GameSettings& settings, int32_t languageCount) {
  if (settings.Language >= languageCount) settings.Language = languageCount - 1;
  if (settings.Language < 0) settings.Language = 0;
}

String SettingsFilePath() {
  const char* folder = GetAppDataPath(nullptr, "Velmarn\\Tidefront");
  if (!folder) return String("settings.xml");
  return String(folder) + String("settings.xml");
}
