// The game's numbered sound events: their names and files, variant counts, and playing events that need no object.
#pragma once

#include <cstdint>

#include "engine/core/Array.h"
#include "engine/core/String.h"
#include "engine/core/Vector2D.h"
#include "engine/platform/Stopwatch.h"

class SoundManager;
class TiXmlNode;

// The sound events by number; the names are also the file names. 0 is the empty name.
enum SoundEvent : int32_t {
  kSoundNone = 0,
  kSoundUnitFire = 1,
  kSoundUnitMoving = 2,
  kSoundUnitIdle = 3,
  kSoundUnitTurret = 4,
  kSoundBulletHit = 5,
  kSoundBulletStream = 6,
  kSoundBulletHitGround = 7,
  kSoundBulletHitWater = 8,
  kSoundBulletHitMetal = 9,
  kSoundBulletHitShield = 10,
  kSoundBulletHitTree = 11,
  kSoundBuildingUnit = 12,
  kSoundWeld = 13,
  kSoundBuild = 14,
  kSoundJetFlyby = 15,
  kSoundExplode = 16,
  kSoundExplodeBuilding = 21,
  kSoundInfantryDied = 23,
  kSoundUnitBuilt = 24,
  kSoundEnvForest = 34,
  kSoundEnvLake = 35,
  kSoundEnvWind = 36,
  kSoundMineResources = 37,
  kSoundDumpResources = 38,
  kSoundRepairUnit = 39,
  kSoundTreeDestroyed = 40,
  kSoundGateOpen = 41,
  kSoundGateClosed = 42,
  kSoundSelectionChanged = 43,
  kSoundGameWon = 49,
  kSoundPlayerDefeated = 51,
  kSoundMenuSelect = 54,
  kSoundMenuChange = 55,
  kSoundNewPopUp = 56,
  kSoundConfirmMoveOrder = 60,
  kSoundConfirmAttackOrder = 61,
  kSoundLevelUp = 63,
  kSoundUnitSelected = 64,
  kSoundUnitMove = 69,
  kSoundUnitAttack = 74,
  kSoundUnitDied = 79,
  kSoundUnitChatter = 84,
  kSoundMegaUnitResponse = 91,
  kSoundNotifyOre = 92,
  kSoundNotifyCountdown = 96,
  kSoundNotifyBaseHealthAttack = 102,
  kSoundNotifyBaseHealthLow = 103,
  kSoundNotifyBaseHealthCritical = 104,
  kSoundNotifyBaseDestroyed = 105,
  kSoundNotifyBaseNone = 108,
  kSoundLastEvent = 108,
};

constexpr int32_t kSoundEventCount = kSoundLastEvent + 1;

// The name of an event (0 to 108), or null for any other number.
const char* SoundEventName(int32_t event);
// The first event of that name, or -1.
int32_t FindSoundEvent(const char* name);
// Voices (64 and up) live in "voices\" and wait for the voice clock.
inline bool IsVoiceSoundEvent(int32_t event) { return event >= 64; }
// Notification voices (92 and up) also need the EnableNotifyVoices setting.
inline bool IsNotifySoundEvent(int32_t event) { return event > 91; }
// Events above 42 keep their loudness whatever the crowd.
inline bool IsFixedVolumeSoundEvent(int32_t event) { return event > 42; }

// The file of one variant: "sounds\[voices\]Name.ogg" for an event of one file, "sounds\[voices\]Name NN.ogg"
// (variant from 0) for an event of several.
String SoundEventFileName(int32_t event, int32_t variantCount, int32_t variant);

// Loudness and stereo position of a sound, both percent; refused sounds are not played.
struct SoundLevel {
  int32_t volume = 100;
  int32_t pan = 0;
  bool refused = false;
};

// Where a sound comes from: its object's x (for the pan) and its emitter (for the loudness), or a world point
// (both); null parts are absent. A sound from nowhere plays at full loudness in the centre.
struct SoundPlace {
  const Vector2D* objectPosition = nullptr;
  const Vector2D* emitterPosition = nullptr;
  const Vector2D* position = nullptr;
};

// The loudness and pan of a sound heard from `centre` over the sound field's radius. A point at or beyond the
// radius is refused; a loudness that works out to 0 is refused unless the sound loops (it then plays at 1).
// The pan is kept within -100 to 100 even when the object stands apart from its emitter, and the loudness
// within 1 to 100.
SoundLevel ComputeSoundLevel(const SoundPlace& place, Vector2D centre, float radius, bool looping);

// The five sounds a unit type names, in the order of its SoundIds.
enum UnitSoundSlot : int32_t {
  kUnitSoundMove = 0,
  kUnitSoundIdle = 1,
  kUnitSoundTurret = 2,
  kUnitSoundFire = 3,
  kUnitSoundHit = 4,
  kUnitSoundSlotCount = 5,
};

// What the sound rules read of a world object: a plain record the view fills from the object, so the rules
// never reach into the world.
struct SoundObject {
  enum Flag : uint32_t {
    Airborne = 1u << 0,
    Sub = 1u << 1,
    Surface = 1u << 2,
    Ground = 1u << 3,
    Infantry = 1u << 4,
    MegaUnit = 1u << 5,
    Static = 1u << 6,
    Gun = 1u << 7,
    Mobile = 1u << 8,
    InSoundField = 1u << 9,
  };
  uintptr_t owner = 0;  // who the playing copies belong to: the object's identity, 0 none
  Vector2D position{0.0f, 0.0f};
  const char* name = nullptr;  // the type name, for the limits on one type
  uint32_t flags = 0;
  uint8_t soundIds[kUnitSoundSlotCount] = {};  // positions in the unit-sound names; 0 none
  float sinceFired = 1.0e9f;                   // seconds since it last fired
  bool Has(uint32_t flag) const { return (flags & flag) != 0; }
};

// The domain of an object for the voice families: 1 air, 2 submarine, 3 sea, 4 ground, 0 none.
int32_t SoundDomain(const SoundObject& object);

// What the sound events read of the game each time one is asked for.
struct SoundEventState {
  int32_t soundVolume = 100;  // the SoundVolume setting; 0 plays nothing
  int32_t enableVoiceSounds = 1;
  int32_t enableNotifyVoices = 1;
  int32_t percChanceVoice = 50;
  bool paused = false;
  // Playing: paused games are silent. Loading or demonstration: every event is silent.
  bool playing = false;
  bool silentState = false;
  float gameTime = 0.0f;
  float crowdFactor = 1.0f;
  Vector2D viewCentre{0.0f, 0.0f};
  float radius = 0.0f;
  const char* packageName = nullptr;
  int32_t enableIdleSounds = 1;
  // The unit-sound file names a type's SoundIds point into; none plays no type sound.
  const Array<String>* unitSoundNames = nullptr;
  // Every member of the local player's selection is Mobile and a Gun (the selection voice needs it).
  bool selectionAllMobileGuns = true;
};

// The sound events of the game that need no world object: interface, menu and notification sounds and sounds
// at a world point. Events that need an object (a unit's own sounds, explosions by domain, unit voices by
// domain) are refused here with 1.
class SoundEvents {
 public:
  SoundEvents();

  // Every event's variant count back to 1, then the "Num" of each "group" of the schema root's "sounds"
  // element whose "Name" is an event's name. Returns the number of groups applied.
  int32_t CountSoundVariants(const TiXmlNode* schemaRoot);
  int32_t GetVariantCount(int32_t event) const;
  void SetVariantCount(int32_t event, int32_t count);

  // Plays an event at a world point (null: full loudness in the centre): 0 started (or merged into a copy
  // that has just started), 1 refused (a number outside 0 to 108 too), or the sound manager's failure.
  int32_t PlaySoundEvent(SoundManager& sounds, const SoundEventState& state, int32_t event,
                         const Vector2D* position = nullptr);
  // Plays an event for a world object: object's type gives its own sounds and its domain, the emitter (which
  // must be in the sound field) owns the copy and sets the loudness, the position places a sound of no object.
  // Any of the three may be null. 0 started, 1 refused, or the sound manager's failure.
  int32_t PlaySoundEvent(SoundManager& sounds, const SoundEventState& state, int32_t event, const SoundObject* object,
                         const SoundObject* emitter, const Vector2D* position);
  // Replaces a voice family's event by its domain form with the chance its files give it; with force the
  // domain form whenever the object has a domain.
  void PickSoundVariant(int32_t& event, const SoundObject* object, bool force) const;
  // The same by the event's name; an unknown name is refused.
  int32_t PlaySoundEvent(SoundManager& sounds, const SoundEventState& state, const char* name);
  // How many playing sounds carry the event number.
  static int32_t CountPlayingSoundEvent(const SoundManager& sounds, int32_t event);

  // Restarted whenever a voice starts and when a game is loaded.
  Stopwatch voiceClock;
  // The game time at which NotifyCountdown last played.
  float countdownTime = 0.0f;

 private:
  int32_t variantCounts[kSoundEventCount];
};
