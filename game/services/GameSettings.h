// The player's settings: one member per key of "settings.xml", their defaults, and the one routine that moves them.
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/core/Array.h"
#include "engine/core/String.h"

// The settings the Game keeps between runs. Each member carries the name of its key in "settings.xml", with
// two exceptions: the text of the chosen mutator is MutatorName (key "MutatorName"), because the integer
// Mutator owns the key "Mutator"; and MaxShadowOffset.x / .y are the keys "MaxShadowOffset.x" / ".y".
// Flags are bytes holding 0 or 1.
struct GameSettings {
  int32_t Version = 2;
  int32_t Resolution = 0;
  String ResolutionString;  // "%dx%dx%d %dHz", chosen at start-up when empty
  int32_t Mutator = 0;      // index of the chosen mutator
  int32_t VictoryType = 0;
  String MutatorName = "Normal";  // name of the chosen mutator, set again from Mutator by the menus
  uint8_t Fullscreen = 1;
  uint8_t AutoDisplayMobileMenu = 1;
  int32_t AutoBuildGatesForPlayer = 1;
  int32_t ScreenRotation = 1;
  int32_t UnselectCount = 0;
  int32_t RotateKeyMapping = 0;
  int32_t ShowStats = 0;
  int32_t SoundVolume = 90;
  int32_t MusicVolume = 60;
  int32_t AutoAttenuateMusic = 1;
  uint8_t SoundStereo = 1;
  int32_t SoundFreqEnum = 5;
  int32_t EnableGameMusic = 1;
  int32_t EnableEnvironmentalSounds = 1;
  int32_t EnableIdleSounds = 1;
  int32_t EnableVoiceSounds = 1;
  int32_t NumPlayers = 2;
  int32_t Difficulty = 1;
  int32_t EnemyStatMult = 15;
  int32_t Landscape = 0;
  int32_t Climate = 0;
  int32_t MapSize = 2;
  int32_t Population = 750;
  int32_t Resources = 1;
  int32_t RevealMap = 0;
  int32_t DrawWaterReflection = 1;
  int32_t AIBuildGates = 1;
  int32_t StippledFog = 0;    // the fog style, 0 to 2
  int32_t StippledWater = 0;  // the water style, 0 to 3
  int32_t ShadowType = 2;
  int32_t VerboseMessages = 0;
  int32_t AutoCreateGroups = 0;
  int32_t DetailedUnitInfo = 1;
  int32_t PercChanceVoice = 50;
  int32_t EnableNotifyVoices = 1;
  int32_t ChatterTime = 90;
  int32_t DrawParticles = 2;
  float TreeDensity = 1.0f;
  int32_t ShowMinimapGroups = 1;
  int32_t SmartphoneControls = 0;
  float ScrollSpeed = 500.0f;
  float ScrollSpeedSmartphone = 0.7f;
  float TimePlayed = 0.0f;  // seconds
  int32_t EditMode = 0;
  uint8_t CachedBlit = 0;
  uint8_t Hires = 0;
  int32_t DrawTracks = 1;
  int32_t StartingCredits = 0;
  int32_t StartingTechPoints = 7;
  int32_t AskTutorial = 1;
  int32_t ShowHelp = 0;
  int32_t ShowTacticalHelp = 1;
  int32_t ShowTutorial = 1;
  int32_t HelpOpacity = 180;
  int32_t HighContrast = 0;
  int32_t MoveAttackOn = 0;
  int32_t BuildSnapToCenter = 1;
  int32_t ShowItemHelp = 1;
  int32_t PlayerTeam = 0;
  int32_t FastGUI = 0;
  int32_t DisableScreensaver = 0;
  int32_t AlignPlayers = 0;
  uint8_t AICanSurrender = 1;
  uint8_t DrawHealthWhenAttacked = 0;
  uint8_t SelectOnScreen = 0;
  int32_t AutoStartGame = 0;
  int32_t EbbUnits = 1;
  int32_t DrawSplotches = 1;
  int32_t InstantBuild = 0;
  int32_t RestrictUnitsByTechLevel = 1;
  int32_t StartingTechLevel = 1;
  int32_t PowerOutputBasedOnHealth = 1;
  String BaseConfig;          // the coupon code; empty while none was received
  int32_t Language = 0;       // index into the language list
  int32_t TowerAmount = 0;    // the coupon's percent off
  int32_t SpecialConfig = 0;  // the coupon's hours of validity
  int32_t StartTime = 0;      // when the coupon arrived, seconds since 1970
  int32_t TacticalSlow = 0;   // when the last coupon request failed, seconds since 1970
  int32_t Wins = 0;
  int32_t Losses = 0;
  struct {
    float x = -55.0f;
    float y = -65.0f;
  } MaxShadowOffset;
  int32_t MemoryPoolSize = 4000;  // sizes the object pools
  uint8_t AutoSave = 0;
  uint8_t ShowResumeGame = 0;
  uint8_t AutoPlay = 0;
  float UpdateScale = 1.0f;  // game speed factor
  float BuildScale = 1.0f;
  int32_t IgnorePrecedences = 0;
  int32_t DetailedIconInfo = 0;
  float AccelerateBuildMult = 2.0f;
  float UnitHelpTileRadius = 8.0f;
  int32_t SmoothScrollBorder = 4;
  int32_t GodMode = 0;
  int32_t NotifyDay = 0;          // day number (days since 1970, UTC) of the last news notice shown
  int32_t NotifyLastChecked = 0;  // day number of the last news check
  String WebHost;                 // the maker's web host, "https://host[:port]"; empty sends and fetches nothing
  int32_t SendReports = 0;        // 1: the player agreed that reports about the game and the machine are sent
  Array<String> AutoHelpDone;     // names of the events whose automatic help was already shown
};

constexpr int32_t kMinMemoryPoolSize = 1000;
// The largest MemoryPoolSize: its "Obj" pool (10 slots a unit) stays within 65535 slots, as it always has. A game
// adds the slots its map's own objects may take on top (see ObjectPoolSizesFor).
inline constexpr int32_t kMaxMemoryPoolSize = 65535 / 10;
// Longest texts of the text keys and of each help-list item; a longer value is not read.
constexpr int32_t kMaxResolutionTextLength = 63;
constexpr int32_t kMaxNameTextLength = 255;
// "https://", a host name of at most 255 characters and ":65535".
constexpr int32_t kMaxWebHostLength = 8 + 255 + 6;
// Most texts of a list kept in the file ("AutoHelpDone": the help topics already shown); the data has a few dozen
// topics, and the game adds each at most once.
constexpr int32_t kMaxSettingsListItems = 1024;
// Longest coupon code kept; a longer one is no code at all.
constexpr int32_t kMaxCouponCodeLength = 64;
// Largest language index before the language list is known; the list clamps it again once loaded.
constexpr int32_t kMaxLanguageIndex = 1023;

// Reads (read true) or writes (read false) the whole settings file at path, every key in its fixed order.
// Reading: 0 when the settings were read (each key keeps its value when missing or malformed, and is clamped
// into its range); 1 when the file holds no "settings" root or no usable "Version" of 2 or more, in which
// case only WebHost and SendReports are taken from it; E_FAIL when the file is missing or is not XML.
// Writing: 0, or the file error of the atomic write (logged), which leaves the old file as it was.
int32_t ExchangeSettings(GameSettings& settings, const char* path, bool read);

// Brings every setting into the range its users can handle (also applied by every read).
void ClampSettings(GameSettings& settings);

// Clamps Language into the list of languages once it is known (an empty list leaves 0).
void ClampLanguage(GameSettings& settings, int32_t languageCount);

// The full name of "settings.xml" in the user folder, or the bare name (the current folder) when the user
// folder cannot be made.
String SettingsFilePath();
