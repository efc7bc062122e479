// The flag-name table and the state-group names.
#include "game/world/ClassFlags.h"

#include <cstring>

// Translates schema names to flag bits and state numbers by linear search over two constant
// tables. An entry's position is its meaning, so the order must match the bit constants and the
// kFlagNames start indices in the header: 32 + 32 + 17 flag names, then 31 order kinds from 81 and
// 10 effect kinds from 112. Inserting or moving a name shifts the meaning of those after it, and a
// name removed without lowering kFlagNameCount leaves a null at the end for strcmp to read.
const char* const FlagNameTable[kFlagNameCount] = {
    // ClassFlags
    "Unit",
    "Attackable",
    "Mobile",
    "Commandable",
    "Transform",
    "Ammo",
    "Gun",
    "Wall",
    "Stat",
    "Animation",
    "Barrel",
    "SpriteRot",
    "Ground",
    "Surface",
    "Airborne",
    "Sub",
    "Muzzle",
    "Repair",
    "Scavenge",
    "Invisible",
    "Recycler",
    "Resource",
    "Connectable",
    "Gate",
    "Built",
    "Infantry",
    "Dead",
    "Static",
    "Building",
    "Missile",
    "Lab",
    "MegaUnit",
    // ClassFlags2
    "PlaceRequirements",
    "SkipUpdate",
    "OnScreen",
    "InSoundField",
    "Tree",
    "HasTurret",
    "Floating",
    "CreateUnit",
    "Extractor",
    "Laser",
    "Params",
    "CanBuildOn",
    "DamageSelf",
    "BulletsTravelOver",
    "RemoveBuildOn",
    "Mine",
    "Factory",
    "Draggable",
    "SoundJetFlyby",
    "PlaceIgnoreSame",
    "BuildFirst",
    "Remove",
    "Deepsea",
    "TurretMoving",
    "CantHover",
    "HeatSeeking",
    "Bomber",
    "ShootsTorpedo",
    "Transport",
    "AccelerateBuild",
    "ManualFire",
    "Stun",
    // ClassFlags3
    "CustomIcon",
    "LeaderUnit",
    "ProtectUnit",
    "PointUpgrade",
    "InfiniteBuild",
    "UnitReachedTarget",
    "Artillery",
    "NotPlayerOwned",
    "DiscoveredByPlayer",
    "ManualTarget",
    "NotPlayerControlled",
    "DestroyAreaOnDeath",
    "ScreenWhiteout",
    "ContainsSoldiers",
    "Grouped",
    "OnFire",
    "SetFireToSoldiers",
    // OrderKind
    "None",
    "Wait",
    "Fire",
    "Aim",
    "Scavenge",
    "Explode",
    "HitObsticle",
    "BeingAttacked",
    "MoveOutOfWay",
    "MovedOutOfWay",
    "DumpDebris",
    "FindPath",
    "Still",
    "StandGround",
    "Follow",
    "Move",
    "Attack",
    "AttackGround",
    "Die",
    "Patrol",
    "Repair",
    "Resource",
    "ReturnGoods",
    "PostDestroyWall",
    "FindPathFailed",
    "Takeoff",
    "LaunchMissile",
    "ManualFire",
    "Target",
    "DestroyLaserPath",
    "FutureTarget",
    // EffectKind
    "Projectile",
    "Trail",
    "Scorch",
    "Tracks",
    "Muzzle",
    "AttackHit",
    "Explosion",
    "Sparks",
    "Smoke",
    "Contrail",
};

int32_t FindFlagName(const char* name, int32_t first, int32_t end) {
  if (!name) return -1;
  // Clamping keeps the loop inside the table; a range that is empty or reversed afterwards finds
  // nothing.
  if (first < 0) first = 0;
  if (end > kFlagNameCount) end = kFlagNameCount;
  for (int32_t i = first; i < end; ++i) {
    if (std::strcmp(FlagNameTable[i], name) == 0) return i;
  }
  return -1;
}

uint32_t FlagMaskFromName(const char* name, int32_t word) {
  // One entry more than there are words, so that starts[word] is the end of the word's group; for
  // word 3 that is where the order kinds begin.
  static constexpr int32_t starts[] = {kFlagNamesClassFlags, kFlagNamesClassFlags2, kFlagNamesClassFlags3,
                                       kFlagNamesOrderKinds};
  if (word < 1 || word > 3) return 0;
  // Searching one group only keeps repeated names apart: "ManualFire" is found at 62 for word 2,
  // never at 108 among the order kinds.
  const int32_t found = FindFlagName(name, starts[word - 1], starts[word]);
  // "Mine" in word 2 is found at 47, and 47 - 32 gives bit 15. The unsigned 1 matters for bit 31.
  return found < 0 ? 0 : 1u << (found - starts[word - 1]);
}

namespace {

struct StateGroupEntry {
  const char* name;
  uint8_t number;
};

// Names and numbers are each unique here, so the two look-ups below undo each other.
constexpr StateGroupEntry kStateGroups[] = {
    {"Idle", StateIdle},
    {"Dead", StateDead},
    {"Construction", StateConstruction},
    {"Open", StateOpen},
    {"Close", StateClose},
    {"Opening", StateOpening},
    {"Closing", StateClosing},
    {"Opened", StateOpened},
    {"Closed", StateClosed},
    {"Span", StateSpan},
    {"Corner", StateCorner},
    {"Crash", StateCrash},
    {"CrashDead", StateCrashDead},
    {"Run", StateRun},
    {"Swim", StateSwim},
    {"Fall", StateFall},
    {"Dead Water", StateDeadWater},
};

}  // namespace

uint8_t FindStateGroup(const char* name) {
  if (!name) return 0;
  for (const StateGroupEntry& entry : kStateGroups) {
    if (std::strcmp(entry.name, name) == 0) return entry.number;
  }
  // No entry carries 0, so this result cannot be mistaken for a named state.
  return 0;
}

const char* StateGroupName(uint8_t state) {
  for (const StateGroupEntry& entry : kStateGroups) {
    if (entry.number == state) return entry.name;
  }
  // Reached for 0, 17 and 18 as well, so callers must expect null even for states in the enum.
  return nullptr;
}
