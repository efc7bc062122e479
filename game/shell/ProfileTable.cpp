// The player profile's table, its joined and stored forms, the key/value store and the statistics update.
#include "game/shell/ProfileTable.h"

#include <algorithm>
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

// Ends in a separator because StorePath appends the product code directly.
const char kProfileKeyPath[] = "Software\\Velmarn Graphics\\Config\\";
const char kProfileValueName[] = "Config";
// UpdateProfile writes the same key as a literal, so the two spellings must stay equal.
const char kSessionsKey[] = "Sessions";

// One more than a count, held at the largest 32-bit value and never below 1.
int32_t NextCount(int32_t count) {
  // A negative count can only come from a damaged or foreign value, so counting starts over at 1;
  // 2147483647 stays where it is instead of wrapping.
  if (count < 0) return 1;
  return count < 2147483647 ? count + 1 : count;
}

String StorePath(const char* code) { return String(kProfileKeyPath) + String(code); }

// Takes both letter cases, though EncodeText writes lower case, and gives -1 for any other
// character so DecodeText can skip the pair.
int32_t HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Commas separate the pieces of the joined text, so inside a piece they (and the escape's own "%") are coded.
void AppendEscaped(String& out, const String& piece) {
  // The piece "a,b%" becomes "a%2Cb%25". Coding the percent sign too is what lets a value that
  // really contains "%2C" come back unchanged.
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

// Only the two sequences AppendEscaped makes are turned back; a lone "%" or something like "%41"
// stays as it is. Decoded characters are not looked at again, so "%252C" gives "%2C" and not a
// comma.
String Unescaped(const String& piece) {
  if (piece.Find("%", 0) < 0) return piece;
  String out;
  const char* text = piece.Text();
  for (int32_t i = 0; i < piece.length; ++i) {
    if (text[i] == '%' && i + 2 < piece.length) {
      if (text[i + 1] == '2' && (text[i + 2] == 'C' || text[i + 2] == 'c')) {
        out += ',';
        // With the loop's own step this passes the three characters of the escape.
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
  // Reads only the date at the start, so a value written by SetTime matches whatever its time of
  // day. Text that does not yield all three numbers counts as another date.
  if (std::sscanf(value.Text(), "%02d/%02d/%04d", &month, &day, &year) != 3) return false;
  return month == today.month && day == today.day && year == today.year;
}

}  // namespace

// The two arrays run in parallel: the value of keys[i] is values[i]. Whatever adds, moves or drops
// an entry must do it in both, in the same order.
ProfileTable::ProfileTable() {
  keys.SetGrowBy(1);
  values.SetGrowBy(1);
}

// A case-sensitive search from the front, so the first of repeated keys is the one found. A null
// stored text is compared as an empty key.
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
  // A present key with unreadable text still gives true and leaves out alone, so callers set a
  // default first, as CountSession does with 0. A null out makes this a plain test for the key.
  if (out && !values[index].IsEmpty() && ParseInt(values[index].Text(), value) == 1) *out = value;
  return true;
}

bool ProfileTable::SetString(const char* key, const char* text) {
  if (!key || !text) return false;
  // Looking the key up before adding is what keeps keys unique; Parse adds without this check.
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
  // The longest 32-bit number, "-2147483648", has 11 characters, so it fits with room to spare.
  char text[32];
  std::snprintf(text, sizeof(text), "%d", value);
  SetString(key, text);
}

void ProfileTable::SetTime(const char* key, int64_t seconds) {
  const UtcDate date = UtcDateOf(seconds);
  char text[128];
  // The date must stay first and in this order, since SameDate reads it back from the start of the
  // value.
  std::snprintf(text, sizeof(text), "%02d/%02d/%04d %02d:%02d:%02d", date.month, date.day, date.year, date.hour,
                date.minute, date.second);
  SetString(key, text);
}

void ProfileTable::SetTimeNow(const char* key) { SetTime(key, CurrentUtcSeconds()); }

bool ProfileTable::IsNewDay(const char* key, int64_t seconds) const {
  const int32_t index = IndexOf(key);
  // A key that is absent counts as a new day, so the first run of a profile is counted.
  return index < 0 || !SameDate(values[index], UtcDateOf(seconds));
}

void ProfileTable::AppendJoined(String& out) const {
  for (int32_t i = 0; i < keys.Count(); ++i) {
    // The entries A=1 and B=2 become "A,1,B,2"; keys and values use the same separator, so only
    // their place tells them apart.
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
  // Splitting comes before unescaping, otherwise a comma inside a value would cut it in two and
  // shift all later pairs. "A,1,B" gives A=1 and drops the B.
  SplitStringArray(joined, String(","), &pieces);
  for (int32_t i = 0; i + 1 < pieces.Count(); i += 2) {
    keys.Add(Unescaped(pieces[i]));
    values.Add(Unescaped(pieces[i + 1]));
  }
}

// Undoes EncodeText: "9b" is 155, less the offset 90 is 65, the letter "A". The cast to a byte
// wraps, so "4a" gives 74 - 90 = -16, which is byte 240 again.
void ProfileTable::DecodeText(const String& stored, String& out) {
  out = String();
  // Written into a block of the largest size and cut to what was decoded: one pass, however long the value.
  String decoded;
  decoded.Resize(stored.length / 2);
  // When the block could not be made, out stays empty. An odd last digit has no partner and is
  // left out by the halving.
  if (decoded.length != stored.length / 2) return;
  const char* text = stored.Text();
  char* into = decoded.Text();
  int32_t made = 0;
  for (int32_t i = 0; i + 1 < stored.length; i += 2) {
    const int32_t high = HexDigit(text[i]);
    const int32_t low = HexDigit(text[i + 1]);
    // The loop still moves on by two, so one bad pair costs one character and does not shift the
    // pairs after it.
    if (high < 0 || low < 0) continue;
    into[made++] = static_cast<char>(static_cast<uint8_t>(high * 16 + low - kStoredByteOffset));
  }
  decoded.Resize(made);
  out = static_cast<String&&>(decoded);
}

// Each byte becomes two digits, high half first: "A" is 65, plus 90 is 155, written "9b". Sums
// above 255 wrap within the byte, which DecodeText reverses.
void ProfileTable::EncodeText(const String& joined, String& out) {
  static const char kDigits[] = "0123456789abcdef";
  out = String();
  // The upper limit keeps the doubled length from overflowing. Empty or too long text leaves out
  // empty.
  if (joined.length <= 0 || joined.length > String::kToEnd / 2) return;
  String encoded;
  encoded.Resize(joined.length * 2);
  if (encoded.length != joined.length * 2) return;
  char* into = encoded.Text();
  for (int32_t i = 0; i < joined.length; ++i) {
    const auto shifted = static_cast<uint8_t>(static_cast<uint8_t>(joined.Text()[i]) + kStoredByteOffset);
    into[2 * i] = kDigits[shifted >> 4];
    into[2 * i + 1] = kDigits[shifted & 15];
  }
  out = static_cast<String&&>(encoded);
}

bool ProfileTable::Load(const char* code) {
  if (!code) return false;
  std::string stored;
  // The read must succeed before ParseStored clears the table; this order keeps the present
  // entries when nothing is stored.
  if (!ReadStoreText(StorePath(code).Text(), kProfileValueName, stored)) return false;
  ParseStored(stored);
  return true;
}

void ProfileTable::DropRepeatedKeys() {
  const int32_t total = keys.Count();
  if (total < 2) return;
  // The entries sorted by key, then by place, find every repeat in one sorted pass instead of a pass per entry.
  Array<int32_t> order;
  // Without memory for the work arrays the repeats simply stay, and IndexOf still finds the first
  // of each.
  if (!order.SetSize(total, false)) return;
  for (int32_t i = 0; i < total; ++i) order[i] = i;
  // Equal keys are ordered by place, so the earliest entry leads its run and comparing neighbours
  // marks all but that one. Keys B, A, B sort to places 1, 0, 2; place 2 is marked and B, A
  // remain.
  std::sort(order.begin(), order.end(), [this](int32_t a, int32_t b) {
    const int order = std::strcmp(keys[a].Text() ? keys[a].Text() : "", keys[b].Text() ? keys[b].Text() : "");
    return order != 0 ? order < 0 : a < b;
  });
  Array<uint8_t> repeated;
  if (!repeated.SetSize(total, false)) return;
  std::memset(repeated.Data(), 0, static_cast<size_t>(total));
  for (int32_t i = 1; i < total; ++i) {
    if (keys[order[i]] == keys[order[i - 1]]) repeated[order[i]] = 1;
  }
  // The first entry of each key stays, the others keeping their order.
  int32_t kept = 0;
  // Entries move down within the same arrays. kept never passes i, so no entry is overwritten
  // before it has been looked at, and the test below avoids moving a string onto itself.
  for (int32_t i = 0; i < total; ++i) {
    if (repeated[i]) continue;
    if (kept != i) {
      keys[kept] = static_cast<String&&>(keys[i]);
      values[kept] = static_cast<String&&>(values[i]);
    }
    ++kept;
  }
  keys.SetCount(kept);
  values.SetCount(kept);
}

void ProfileTable::ParseStored(const std::string& stored) {
  String joined;
  // A text too long for a 32-bit length is taken as empty, which leaves an empty table.
  DecodeText(String(stored.data(), static_cast<int32_t>(stored.size() < 2147483647u ? stored.size() : 0)), joined);
  // Parse appends, so the old entries must go first; it also keeps repeats, which is why
  // DropRepeatedKeys follows.
  keys.Clear();
  values.Clear();
  Parse(joined);
  DropRepeatedKeys();
}

std::string ProfileTable::StoredText() const {
  String stored;
  EncodeText(Join(), stored);
  return stored.Text() ? std::string(stored.Text(), static_cast<size_t>(stored.length)) : std::string();
}

// The count comes from one of three places: the stored profile of the same version, this table
// when the store holds another version or none, or this table alone when the store could not be
// edited or there is no code or version.
int32_t ProfileTable::CountSession(const char* code) {
  int32_t sessions = 0;
  GetInt(kSessionsKey, &sessions);
  const String version = Get("Version");
  bool counted = false;
  // Counted in the stored profile under the store's lock, so two copies of the game started together count two.
  // A store without a profile of this version gets this one at once, counted: two first runs started together
  // each made a new profile before either stored it, and the later one must count on the earlier one's.
  if (code && !version.IsEmpty()) {
    EditStoreText(StorePath(code).Text(), kProfileValueName, [&](std::string& stored) {
      ProfileTable current;
      current.ParseStored(stored);
      if (current.Get("Version") == version) {
        int32_t storedSessions = 0;
        current.GetInt(kSessionsKey, &storedSessions);
        // With 7 stored the result is 8, whatever this table holds. A stored profile lacking the
        // key counts from 0 and gives 1.
        sessions = NextCount(storedSessions);
        current.SetInt(kSessionsKey, sessions);
        // Writes back the stored profile with only its count changed; the other entries of this
        // table wait for Save.
        stored = current.StoredText();
      } else {
        sessions = NextCount(sessions);
        // A copy takes the new count for storing; this table gets it at the end, on the path
        // shared by all cases.
        ProfileTable own(*this);
        own.SetInt(kSessionsKey, sessions);
        stored = own.StoredText();
      }
      // Set inside the callback, so if the store never calls it the count is still raised once
      // below, and never twice.
      counted = true;
      return true;
    });
  }
  if (!counted) sessions = NextCount(sessions);
  SetInt(kSessionsKey, sessions);
  return sessions;
}

// Reads, merges and writes in one edit of the store. The merge happens in a copy, so this table
// keeps its own count even when a larger one is stored.
bool ProfileTable::Save(const char* code) const {
  if (!code) return false;
  const String version = Get("Version");
  const int32_t result = EditStoreText(StorePath(code).Text(), kProfileValueName, [&](std::string& stored) {
    // Another copy of the game may have counted a later session since this one started: the larger count stays.
    ProfileTable written(*this);
    ProfileTable current;
    current.ParseStored(stored);
    int32_t storedSessions = 0;
    int32_t ownSessions = 0;
    // With 9 stored and 8 here, 9 is written. When the versions differ, or either side lacks the
    // key, this table's count goes in unchanged.
    if (current.Get("Version") == version && current.GetInt(kSessionsKey, &storedSessions) &&
        written.GetInt(kSessionsKey, &ownSessions) && storedSessions > ownSessions) {
      written.SetInt(kSessionsKey, storedSessions);
    }
    stored = written.StoredText();
    return true;
  });
  if (Failed(result)) {
    EngineLog("Profile: cannot store the player profile (error %d)\n", result);
    return false;
  }
  return true;
}

void ProfileTable::RecordSystemInfo(const MachineFacts& machine) {
  SetString("OEM", "PC");
  // An unknown fact is skipped, not stored as empty, so a value from an earlier run survives.
  if (!machine.osVersion.IsEmpty()) SetString("OSVersion", machine.osVersion.Text());
  if (!machine.megahertz.IsEmpty()) SetString("CPUSpeed", machine.megahertz.Text());
  char screen[32];
  // Without a known desktop the entry reads "0x0".
  std::snprintf(screen, sizeof(screen), "%dx%d", machine.hasDesktop ? machine.desktop.width : 0,
                machine.hasDesktop ? machine.desktop.height : 0);
  SetString("Screen", screen);
}

void UpdateProfile(ProfileTable& profile, const ProfileUpdate& update, int64_t nowSeconds) {
  // Must come before "LastPlayed" is set at the end, or the date would always be today's and no
  // day would be counted.
  if (profile.IsNewDay("LastPlayed", nowSeconds)) {
    int32_t days = 0;
    profile.GetInt("NumDaysPlayed", &days);
    // A negative stored number restarts from 0, and the largest 32-bit value is held instead of
    // wrapping.
    if (days < 0) days = 0;
    if (days < 2147483647) ++days;
    profile.SetInt("NumDaysPlayed", days);
  }
  profile.SetInt("Sessions", update.SessionCount);
  profile.SetInt("GamesWon", update.Wins);
  profile.SetInt("MusicTrack", update.MusicTrack);
  // Both populations are stored together or not at all, so the pair in the profile always comes
  // from the same update; a game with one player or an empty side leaves the earlier pair.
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
  // As a float the limit rounds to 2147483648, and the next float below it, 2147483520, converts
  // without trouble. Not-a-number fails both comparisons and stays 0, as do negative times.
  if (seconds >= 2147483647.0f) {
    elapsed = 2147483647;
  } else if (seconds > 0.0f) {
    elapsed = static_cast<int32_t>(seconds);
  }
  profile.SetInt("GameElapsed", elapsed);
  profile.SetTime("LastPlayed", nowSeconds);
  // The result is not passed on; Save logs a failure itself, and the refreshed table stays in
  // memory.
  profile.Save(kProfileProductCode);
}
