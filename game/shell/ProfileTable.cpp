// The player profile's table, its joined and stored forms, the key/value store and the statistics update.
#include "game/shell/ProfileTable.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "engine/core/Result.h"
#include "engine/os/KeyValueStore.h"
#include "engine/core/EngineLog.h"
#include "engine/platform/TextFileHelpers.h"
#include "game/shell/MachineFacts.h"
#include "game/services/UtcDate.h"

namespace {

// Added to every byte of the joined text before it is written as hex; a profile written with another offset
// does not decode.
constexpr uint8_t kStoredByteOffset = 0x5A;

const char kProfileKeyPath[] = "Software\\Velmarn Graphics\\Config\\";
const char kProfileValueName[] = "Config";

String StorePath(const char* code) { return String(kProfileKeyPath) + String(code); }

int32_t HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Commas separate the pieces of the joined text, so inside a piece they (and the escape's own "%") are coded.
void AppendEscaped(String& out, const String& piece) {
  for (int32_t i = 0; i < piece.length; ++i) {
    const char c = piece.Text()[i];
    if (c == ',') {
      out += "%2C";
    } else if (c == '%') {
      out += "%25";
    } else {
      out += c;
    }
  }
}

String Unescaped(const String& piece) {
  if (piece.Find("%", 0) < 0) return piece;
  String out;
  const char* text = piece.Text();
  for (int32_t i = 0; i < piece.length; ++i) {
    if (text[i] == '%' && i + 2 < piece.length) {
      if (text[i + 1] == '2' && (text[i + 2] == 'C' || text[i + 2] == 'c')) {
        out += ',';
        i += 2;
        continue;
      }
      if (text[i + 1] == '2' && text[i + 2] == '5') {
        out += '%';
        i += 2;
        continue;
      }
    }
    out += text[i];
  }
  return out;
}

bool SameDate(const String& value, const UtcDate& today) {
  if (value.IsEmpty()) return false;
  int32_t month = 0;
  int32_t day = 0;
  int32_t year = 0;
  if (std::sscanf(value.Text(), "%02d/%02d/%04d", &month, &day, &year) != 3) return false;
  return month == today.month && day == today.day && year == today.year;
}

}  // namespace

ProfileTable::ProfileTable() {
  keys.SetGrowBy(1);
  values.SetGrowBy(1);
}

int32_t ProfileTable::IndexOf(const char* key) const {
  if (!key) return -1;
  for (int32_t i = 0; i < keys.Count(); ++i) {
    const char* name = keys[i].Text();
    if (std::strcmp(name ? name : "", key) == 0) return i;
  }
  return -1;
}

String ProfileTable::Get(const char* key) const {
  const int32_t index = IndexOf(key);
  return index < 0 ? String() : values[index];
}

bool ProfileTable::Lookup(const char* key, String& out) const {
  const int32_t index = IndexOf(key);
  if (index < 0) return false;
  out = values[index];
  return true;
}

bool ProfileTable::GetInt(const char* key, int32_t* out) const {
  const int32_t index = IndexOf(key);
  if (index < 0) return false;
  int32_t value = 0;
  if (out && !values[index].IsEmpty() && ParseInt(values[index].Text(), value) == 1) *out = value;
  return true;
}

bool ProfileTable::SetString(const char* key, const char* text) {
  if (!key || !text) return false;
  const int32_t index = IndexOf(key);
  if (index >= 0) {
    values[index] = text;
    return true;
  }
  keys.Add(String(key));
  values.Add(String(text));
  return false;
}

void ProfileTable::SetInt(const char* key, int32_t value) {
  char text[32];
  std::snprintf(text, sizeof(text), "%d", value);
  SetString(key, text);
}

void ProfileTable::SetTime(const char* key, int64_t seconds) {
  const UtcDate date = UtcDateOf(seconds);
  char text[128];
  std::snprintf(text, sizeof(text), "%02d/%02d/%04d %02d:%02d:%02d", date.month, date.day, date.year, date.hour,
                date.minute, date.second);
  SetString(key, text);
}

void ProfileTable::SetTimeNow(const char* key) { SetTime(key, CurrentUtcSeconds()); }

bool ProfileTable::IsNewDay(const char* key, int64_t seconds) const {
  const int32_t index = IndexOf(key);
  return index < 0 || !SameDate(values[index], UtcDateOf(seconds));
}

void ProfileTable::AppendJoined(String& out) const {
  for (int32_t i = 0; i < keys.Count(); ++i) {
    if (!out.IsEmpty()) out += ',';
    AppendEscaped(out, keys[i]);
    out += ',';
    AppendEscaped(out, values[i]);
  }
}

String ProfileTable::Join() const {
  String joined;
  AppendJoined(joined);
  return joined;
}

void ProfileTable::Parse(const String& joined) {
  Array<String> pieces;
  pieces.SetGrowBy(64);
  SplitStringArray(joined, String(","), &pieces);
  for (int32_t i = 0; i + 1 < pieces.Count(); i += 2) {
    keys.Add(Unescaped(pieces[i]));
    values.Add(Unescaped(pieces[i + 1]));
  }
}

void ProfileTable::DecodeText(const String& stored, String& out) {
  out = String();
  const char* text = stored.Text();
  for (int32_t i = 0; i + 1 < stored.length; i += 2) {
    const int32_t high = HexDigit(text[i]);
    const int32_t low = HexDigit(text[i + 1]);
    if (high < 0 || low < 0) continue;
    out += static_cast<char>(static_cast<uint8_t>(high * 16 + low - kStoredByteOffset));
  }
}

void ProfileTable::EncodeText(const String& joined, String& out) {
  static const char kDigits[] = "0123456789abcdef";
  out = String();
  for (int32_t i = 0; i < joined.length; ++i) {
    const auto shifted = static_cast<uint8_t>(static_cast<uint8_t>(joined.Text()[i]) + kStoredByteOffset);
    out += kDigits[shifted >> 4];
    out += kDigits[shifted & 15];
  }
}

bool ProfileTable::Load(const char* code) {
  if (!code) return false;
  std::string stored;
  if (!ReadStoreText(StorePath(code).Text(), kProfileValueName, stored)) return false;
  String joined;
  DecodeText(String(stored.data(), static_cast<int32_t>(stored.size())), joined);
  keys.Clear();
  values.Clear();
  Parse(joined);
  // From the last entry to the first, an entry whose key occurred earlier goes, so the first one wins.
  for (int32_t i = keys.Count() - 1; i > 0; --i) {
    bool repeated = false;
    for (int32_t j = 0; j < i && !repeated; ++j) repeated = keys[j] == keys[i];
    if (!repeated) continue;
    for (int32_t k = i + 1; k < keys.Count(); ++k) {
      keys[k - 1] = keys[k];
      values[k - 1] = values[k];
    }
    keys.SetCount(keys.Count() - 1);
    values.SetCount(values.Count() - 1);
  }
  return true;
}

bool ProfileTable::Save(const char* code) const {
  if (!code) return false;
  String stored;
  EncodeText(Join(), stored);
  const std::string text = stored.Text() ? std::string(stored.Text(), static_cast<size_t>(stored.length)) : "";
  const int32_t result = WriteStoreText(StorePath(code).Text(), kProfileValueName, text);
  if (Failed(result)) {
    EngineLog("Profile: cannot store the player profile (error %d)\n", result);
    return false;
  }
  return true;
}

void ProfileTable::RecordSystemInfo(const MachineFacts& machine) {
  SetString("OEM", "PC");
  if (!machine.osVersion.IsEmpty()) SetString("OSVersion", machine.osVersion.Text());
  if (!machine.megahertz.IsEmpty()) SetString("CPUSpeed", machine.megahertz.Text());
  char screen[32];
  std::snprintf(screen, sizeof(screen), "%dx%d", machine.hasDesktop ? machine.desktop.width : 0,
                machine.hasDesktop ? machine.desktop.height : 0);
  SetString("Screen", screen);
}

void UpdateProfile(ProfileTable& profile, const ProfileUpdate& update, int64_t nowSeconds) {
  if (profile.IsNewDay("LastPlayed", nowSeconds)) {
    int32_t days = 0;
    profile.GetInt("NumDaysPlayed", &days);
    if (days < 0) days = 0;
    if (days < 2147483647) ++days;
    profile.SetInt("NumDaysPlayed", days);
  }
  profile.SetInt("Sessions", update.SessionCount);
  profile.SetInt("GamesWon", update.Wins);
  profile.SetInt("MusicTrack", update.MusicTrack);
  if (update.playerCount > 1 && update.playerPopulation != 0 && update.enemyPopulation != 0) {
    profile.SetInt("PlayerPop", update.playerPopulation);
    profile.SetInt("EnemyPop", update.enemyPopulation);
  }
  profile.SetInt("GamesLost", update.Losses);
  if (!update.ClimateName.IsEmpty()) profile.SetString("LastClimate", update.ClimateName.Text());
  if (!update.LandscapeName.IsEmpty()) profile.SetString("LastLandscape", update.LandscapeName.Text());
  profile.SetInt("LastDifficulty", update.Difficulty);
  profile.SetInt("LastMapSize", update.MapSize);
  profile.SetInt("LastPopulation", update.Population);
  profile.SetInt("LastRevealMap", update.RevealMap);
  profile.SetInt("Language", update.Language);
  // A game time beyond 32 bits (or not a number) would not convert; it is held at the ends instead.
  const float seconds = update.gameTimeSeconds;
  int32_t elapsed = 0;
  if (seconds >= 2147483647.0f) {
    elapsed = 2147483647;
  } else if (seconds > 0.0f) {
    elapsed = static_cast<int32_t>(seconds);
  }
  profile.SetInt("GameElapsed", elapsed);
  profile.SetTime("LastPlayed", nowSeconds);
  profile.Save(kProfileProductCode);
}
