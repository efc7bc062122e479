// The class-flag words of schema objects, the one table naming their bits (and the order and effect kinds),
// and the state-group numbers.
#pragma once

#include <cstdint>

// Bits of an object's ClassFlags (also the layout of a unit's AttackMask); bit n is named by FlagNameTable[n].
namespace ClassFlag {
inline constexpr uint32_t Unit = 1u << 0;
inline constexpr uint32_t Attackable = 1u << 1;
inline constexpr uint32_t Mobile = 1u << 2;
inline constexpr uint32_t Commandable = 1u << 3;
inline constexpr uint32_t Transform = 1u << 4;
inline constexpr uint32_t Ammo = 1u << 5;
inline constexpr uint32_t Gun = 1u << 6;
inline constexpr uint32_t Wall = 1u << 7;
inline constexpr uint32_t Stat = 1u << 8;
inline constexpr uint32_t Animation = 1u << 9;
inline constexpr uint32_t Barrel = 1u << 10;
inline constexpr uint32_t SpriteRot = 1u << 11;
inline constexpr uint32_t Ground = 1u << 12;
inline constexpr uint32_t Surface = 1u << 13;
inline constexpr uint32_t Airborne = 1u << 14;
inline constexpr uint32_t Sub = 1u << 15;
inline constexpr uint32_t Muzzle = 1u << 16;
inline constexpr uint32_t Repair = 1u << 17;
inline constexpr uint32_t Scavenge = 1u << 18;
inline constexpr uint32_t Invisible = 1u << 19;
inline constexpr uint32_t Recycler = 1u << 20;
inline constexpr uint32_t Resource = 1u << 21;
inline constexpr uint32_t Connectable = 1u << 22;
inline constexpr uint32_t Gate = 1u << 23;
inline constexpr uint32_t Built = 1u << 24;
inline constexpr uint32_t Infantry = 1u << 25;
inline constexpr uint32_t Dead = 1u << 26;
inline constexpr uint32_t Static = 1u << 27;
inline constexpr uint32_t Building = 1u << 28;
inline constexpr uint32_t Missile = 1u << 29;
inline constexpr uint32_t Lab = 1u << 30;
inline constexpr uint32_t MegaUnit = 1u << 31;
}  // namespace ClassFlag

// Bits of ClassFlags2; bit n is named by FlagNameTable[32 + n].
namespace ClassFlag2 {
inline constexpr uint32_t PlaceRequirements = 1u << 0;
inline constexpr uint32_t SkipUpdate = 1u << 1;
inline constexpr uint32_t OnScreen = 1u << 2;
inline constexpr uint32_t InSoundField = 1u << 3;
inline constexpr uint32_t Tree = 1u << 4;
inline constexpr uint32_t HasTurret = 1u << 5;
inline constexpr uint32_t Floating = 1u << 6;
inline constexpr uint32_t CreateUnit = 1u << 7;
inline constexpr uint32_t Extractor = 1u << 8;
inline constexpr uint32_t Laser = 1u << 9;
inline constexpr uint32_t Params = 1u << 10;
inline constexpr uint32_t CanBuildOn = 1u << 11;
inline constexpr uint32_t DamageSelf = 1u << 12;
inline constexpr uint32_t BulletsTravelOver = 1u << 13;
inline constexpr uint32_t RemoveBuildOn = 1u << 14;
inline constexpr uint32_t Mine = 1u << 15;
inline constexpr uint32_t Factory = 1u << 16;
inline constexpr uint32_t Draggable = 1u << 17;
inline constexpr uint32_t SoundJetFlyby = 1u << 18;
inline constexpr uint32_t PlaceIgnoreSame = 1u << 19;
inline constexpr uint32_t BuildFirst = 1u << 20;
inline constexpr uint32_t Remove = 1u << 21;
inline constexpr uint32_t Deepsea = 1u << 22;
inline constexpr uint32_t TurretMoving = 1u << 23;
inline constexpr uint32_t CantHover = 1u << 24;
inline constexpr uint32_t HeatSeeking = 1u << 25;
inline constexpr uint32_t Bomber = 1u << 26;
inline constexpr uint32_t ShootsTorpedo = 1u << 27;
inline constexpr uint32_t Transport = 1u << 28;
inline constexpr uint32_t AccelerateBuild = 1u << 29;
inline constexpr uint32_t ManualFire = 1u << 30;
inline constexpr uint32_t Stun = 1u << 31;
}  // namespace ClassFlag2

// Bits of a unit's ClassFlags3; bit n is named by FlagNameTable[64 + n]; bits 17-31 have no name.
namespace ClassFlag3 {
inline constexpr uint32_t CustomIcon = 1u << 0;
inline constexpr uint32_t LeaderUnit = 1u << 1;
inline constexpr uint32_t ProtectUnit = 1u << 2;
inline constexpr uint32_t PointUpgrade = 1u << 3;
inline constexpr uint32_t InfiniteBuild = 1u << 4;
inline constexpr uint32_t UnitReachedTarget = 1u << 5;
inline constexpr uint32_t Artillery = 1u << 6;
inline constexpr uint32_t NotPlayerOwned = 1u << 7;
inline constexpr uint32_t DiscoveredByPlayer = 1u << 8;
inline constexpr uint32_t ManualTarget = 1u << 9;
inline constexpr uint32_t NotPlayerControlled = 1u << 10;
inline constexpr uint32_t DestroyAreaOnDeath = 1u << 11;
inline constexpr uint32_t ScreenWhiteout = 1u << 12;
inline constexpr uint32_t ContainsSoldiers = 1u << 13;
inline constexpr uint32_t Grouped = 1u << 14;
inline constexpr uint32_t OnFire = 1u << 15;
inline constexpr uint32_t SetFireToSoldiers = 1u << 16;
}  // namespace ClassFlag3

// Where each group of names starts in FlagNameTable, and its size.
inline constexpr int32_t kFlagNamesClassFlags = 0;
inline constexpr int32_t kFlagNamesClassFlags2 = 32;
inline constexpr int32_t kFlagNamesClassFlags3 = 64;
inline constexpr int32_t kFlagNamesOrderKinds = 81;
inline constexpr int32_t kFlagNamesEffectKinds = 112;
inline constexpr int32_t kFlagNameCount = 122;

// Names of the ClassFlags, ClassFlags2 and ClassFlags3 bits, the 31 order kinds and the 10 effect kinds, in
// that order. Some names occur twice (a flag and an order or effect kind), so look-ups say which group they mean.
extern const char* const FlagNameTable[kFlagNameCount];

// Index of the first entry in [first, end) that equals name exactly (case-sensitive), or -1.
int32_t FindFlagName(const char* name, int32_t first, int32_t end);

// The mask that a flag name sets in one of the three flag words (word 1, 2 or 3), or 0 when it names no bit there.
uint32_t FlagMaskFromName(const char* name, int32_t word);

// State numbers of a part's "StateGroup" and of a unit's State; 14-18 have no name in the schema.
enum StateGroupNumber : uint8_t {
  StateNone = 0,
  StateIdle = 1,
  StateDead = 2,
  StateConstruction = 3,
  StateOpen = 4,
  StateClose = 5,
  StateOpening = 6,
  StateClosing = 7,
  StateOpened = 8,
  StateClosed = 9,
  StateSpan = 10,
  StateCorner = 11,
  StateCrash = 12,
  StateCrashDead = 13,
  StateLanding = 17,
  StateLanded = 18,
  StateRun = 19,
  StateSwim = 20,
  StateFall = 21,
  StateDeadWater = 22,
};

// The number of a "StateGroup" name (exact, case-sensitive; "Dead Water" with its blank), or 0 when unknown.
uint8_t FindStateGroup(const char* name);
// The schema name of a state number, or null for numbers without one.
const char* StateGroupName(uint8_t state);
