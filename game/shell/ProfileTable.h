// The player profile: text keys and values kept from run to run in the key/value store, and its update.
#pragma once

#include <cstdint>
#include <string>

#include "engine/core/Array.h"
#include "engine/core/String.h"

struct MachineFacts;

// Product code under which the game keeps its profile.
constexpr const char* kProfileProductCode = "TDFT";

// An ordered table of unique keys with text values. Stored under "Software\Velmarn Graphics\Config\<code>",
// value "Config", as its joined text ("key,value,key,value") with every byte shifted and written as two
// hexadecimal digits. Commas and percent signs inside keys and values are written as "%2C" and "%25" in the
// joined text, so a value with a comma never shifts the keys after it.
class ProfileTable {
 public:
  ProfileTable();

  // A copy of the key's value; empty when the key is absent.
  String Get(const char* key) const;
  // False (out untouched) when the key is absent.
  bool Lookup(const char* key, String& out) const;
  // False when the key is absent; otherwise true, and out is set when the value begins with a number that
  // fits 32 bits.
  bool GetInt(const char* key, int32_t* out) const;
  // True when an existing key got the new value; false for a new key (appended) or a null key or text.
  bool SetString(const char* key, const char* text);
  void SetInt(const char* key, int32_t value);
  // The UTC time as "%02d/%02d/%04d %02d:%02d:%02d" (month/day/year hour:minute:second).
  void SetTime(const char* key, int64_t seconds);
  void SetTimeNow(const char* key);
  // False only when the key holds a date ("%02d/%02d/%04d") equal to the UTC date of the time.
  bool IsNewDay(const char* key, int64_t seconds) const;

  // Appends the joined text, with a leading comma when out is not empty.
  void AppendJoined(String& out) const;
  String Join() const;
  // Appends the key/value pairs of a joined text (an odd last piece is dropped; repeats are kept).
  void Parse(const String& joined);
  // The stored form and back; pairs of the stored text that are not two hexadecimal digits are skipped.
  static void DecodeText(const String& stored, String& out);
  static void EncodeText(const String& joined, String& out);

  // Replaces the table with the stored profile of the product (the first of repeated keys wins); false,
  // table untouched, when there is none.
  bool Load(const char* code);
  // Stores the table under the product; false (logged) when the store cannot be written. A larger "Sessions"
  // in the stored profile of the same version (another copy of the game counted since) is kept.
  bool Save(const char* code) const;
  // Counts this program start under the store's lock: "Sessions" of the stored profile plus one when it has this
  // table's version, else this table's own plus one, with this table stored in its place. Stored at once; only a
  // store that cannot be written leaves the count to this table alone. Gives the count.
  int32_t CountSession(const char* code);

  // "OEM", "OSVersion" (when known), "CPUSpeed" (when known) and "Screen".
  void RecordSystemInfo(const MachineFacts& machine);

  int32_t Count() const { return keys.Count(); }
  const String& KeyAt(int32_t index) const { return keys[index]; }
  const String& ValueAt(int32_t index) const { return values[index]; }

 private:
  int32_t IndexOf(const char* key) const;
  // Replaces the table with the stored form's entries (the first of repeated keys wins).
  void ParseStored(const std::string& stored);
  std::string StoredText() const;
  // Drops every entry whose key an earlier entry has, keeping the order of the rest.
  void DropRepeatedKeys();

  Array<String> keys;
  Array<String> values;
};

// What the Game reports to its profile when a game is left, the order page is visited or the program ends.
struct ProfileUpdate {
  int32_t SessionCount = 0;
  int32_t Wins = 0;
  int32_t Losses = 0;
  int32_t MusicTrack = 0;
  int32_t playerCount = 0;
  int32_t playerPopulation = 0;  // population count of player 0
  int32_t enemyPopulation = 0;   // population count of player 1
  String ClimateName;
  String LandscapeName;
  int32_t Difficulty = 0;
  int32_t MapSize = 0;
  int32_t Population = 0;
  int32_t RevealMap = 0;
  int32_t Language = 0;
  float gameTimeSeconds = 0.0f;
};

// Refreshes the statistics of the profile with the facts at the time given and saves it under the game's code.
void UpdateProfile(ProfileTable& profile, const ProfileUpdate& update, int64_t nowSeconds);
