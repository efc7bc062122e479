// Player: one side of a game (the user or a computer player) with its economy, counts, statistics, history,
// selection and the computer player's parameters, and its saved record.
#pragma once

#include <cstdint>

#include "engine/core/Array.h"
#include "engine/core/Rect.h"
#include "engine/core/String.h"
#include "engine/core/Vector2D.h"
#include "engine/files/Archive.h"
#include "game/world/AIGroup.h"
#include "game/world/ObjectHandle.h"

class Obj;
class Unit;

// Who plays a side: the user, or a computer player of one kind; Idle is a computer player the scheduler leaves
// alone (editor and missions).
enum PlayerType : int32_t {
  PlayerHuman = 0,
  PlayerAdaptive = 1,
  PlayerNewbie = 2,
  PlayerEasy = 3,
  PlayerNormal = 4,
  PlayerHard = 5,
  PlayerRobotic = 6,
  PlayerIdle = 7,
};
inline constexpr int32_t kPlayerTypeCount = 8;
// The user's unit groups, keys 1 to 0.
inline constexpr int32_t kPlayerGroupCount = 10;
// The name of a player type; types outside the table are named "Unknown".
const char* PlayerTypeName(int32_t type);

// Why a player is out of the game: the value of its Defeated word. Any value but Playing is a defeat; the saved
// word keeps the number.
enum DefeatReason : int32_t {
  DefeatedPlaying = 0,
  DefeatedNoUnits = 1,            // it lost its last unit
  DefeatedSurrendered = 2,        // a computer player gave in
  DefeatedResigned = 5,           // the user resigned
  DefeatedGaveUp = 6,             // a computer player with nothing left to fight with
  DefeatedLeaderLost = 8,         // its leader unit was destroyed (Assassination)
  DefeatedMissileLanded = 9,      // another side's "Ruziror I" arrived (Arms Race)
  DefeatedHeadquartersLost = 10,  // its headquarters was destroyed (All Your Base)
  DefeatedMegaUnitBuilt = 11,     // another side finished a mega unit (Mega Project)
  DefeatedTechRaceLost = 12,      // another side reached the third technology level first
};
// The name of a Defeated value for the debug view ("Playing", "LeaderLost" ...); "Unknown" for another number.
const char* DefeatReasonName(int32_t reason);

// The computer player's parameters and working state, saved as one 368-byte block. The words without a name
// here are the computer player's to give meaning; they start at 0 and are carried through saved games.
struct PlayerAIState {
  int32_t Defeated = DefeatedPlaying;  // a DefeatReason; set by the defeat, surrender and victory rules
  int32_t NextUnitType = 0;
  int32_t UnderConstruction = 0;  // unbuilt objects, recounted every frame
  int32_t ResearchType = -1;
  int32_t AttackMode = 1;       // 0 Constant, 1 Group, 2 Mass
  int32_t AttackFormation = 0;  // 0 Direct, 1 Flank, 2 Side, 3 Arc
  int32_t Work24 = 0;
  int32_t WantedScavengers = 0;
  int32_t RadarCount = 0;
  int32_t FullViewCount = 0;
  int32_t TransportCount = 0;
  int32_t BuildFirstCount = 0;  // recounted every frame
  int32_t Work48[2] = {};
  int32_t EnemyAccessible = 1;
  int32_t Work60[2] = {};
  int32_t AgentsCount = 0;
  int32_t IntelCount = 0;
  int32_t DetailedRadarCount = 0;
  float LastSwitchedAttack = 0;
  float LastBuiltWalls = 0;
  float LastBuiltLab = 0;
  float LastBuiltRadar = 0;
  float LastBuiltSpecial = 0;
  float LastBuiltMine = 0;
  float LastEnemyDetectedTime = 0;
  float EnemyNearBaseTime = 0;
  float LastBuiltBldg = 0;
  float LastBuiltUnit = 0;
  float LastSentMassAttack = 0;
  float AccelerateCharge = 0;  // the part of a credit still owed for accelerated building
  int32_t Work128[3] = {};
  float ProtectAlertTime = 0;  // game time one of its ProtectUnit objects was last attacked
  float Offense = 0;
  float Defense = 0;
  float Economy = 0;
  int32_t Work156[9] = {};
  int32_t PercSupportUnits = 10;
  int32_t NumReserveUnits = 5;
  int32_t GroupSize = 5;
  int32_t NumMinAttack = 10;
  int32_t NumAttackGroups = 5;
  int32_t CreditsSave = 0;
  int32_t CreditsSaveFor = 0;
  int32_t CreditsSaveRate = 0;
  int32_t MaxBuildQueueSize = 4;
  int32_t MaxTilesToRefinery = 10;
  int32_t NumConstructSimul = 20;
  int32_t FortifyMine = 3;
  int32_t FortifyMega = 3;
  int32_t MaxDefences = 0;
  float RefineryProximity = 400.0f;
  float ResourceProximity = 320.0f;
  float ResourcePowerReq = 0.15f;
  float PopCapScavsPerc = 0.25f;
  float SwitchAttacks = 600.0f;
  float EnemyNearDist = 550.0f;
  float PowerReserve = 200.0f;  // the computer player's reserve, not the power output
  float GatherClearRad = 100.0f;
  float BuildDelayBldg = 0;
  float BuildDelayUnit = 0;
  float MassAttack = 300.0f;
  ObjectHandle<Unit> WallUnderConstruction;  // saved as its ObjectId
  int32_t Work296[9] = {};
  int32_t OffensiveStrength = 0;  // sums of Health, recounted every frame
  int32_t DefensiveStrength = 0;
  int32_t MassAttackCount = 50;
  int32_t Work344[6] = {};
};
inline constexpr int32_t kPlayerAIStateBytes = 368;

// The counts recounted every frame, saved as one 64-byte block and sampled into the history every 5 s.
struct PlayerCounts {
  int32_t Credits = 0;
  int32_t NumUnits = 0;
  int32_t Population = 0;
  int32_t Scavengers = 0;
  int32_t Offensive = 0;  // armed mobile units
  int32_t Defensive = 0;  // armed static units
  int32_t Buildings = 0;
  int32_t Queued = 0;  // build-queue entries of its built objects
  int32_t AirUnits = 0;
  int32_t GroundUnits = 0;
  int32_t SurfaceUnits = 0;
  int32_t SubUnits = 0;
  int32_t MegaUnits = 0;
  int32_t Word52 = 0;  // not recounted; carried through saved games
  float PowerUsage = 0;
  float PowerOutput = 0;
};
inline constexpr int32_t kPlayerCountsBytes = 64;

// Running battle statistics, saved as one 72-byte block.
struct PlayerStatistics {
  float DamageDone = 0;
  float DamageTaken = 0;
  int32_t CreditsSpent = 0;
  int32_t BuildingsCreated = 0;
  int32_t BuildingsDestroyed = 0;
  int32_t BuildingsLost = 0;
  int32_t ShotsFired = 0;
  int32_t ShotsHit = 0;
  int32_t NumTechs = 0;  // recounted every frame
  int32_t NumKilled = 0;
  int32_t NumDeaths = 0;
  int32_t NumCreated = 0;
  int32_t CreditsGathered = 0;
  int32_t CreditsExtracted = 0;
  int32_t MegaUnitsBuilt = 0;
  int32_t MissilesBuilt = 0;
  int32_t RequirementsBuilt = 0;
  int32_t MegaUnitsKilled = 0;
};
inline constexpr int32_t kPlayerStatisticsBytes = 72;

// The first 16 statistics totals in their order (damage done and taken, truncated; credits spent; buildings
// created, destroyed, lost; shots fired, hit; technologies; kills; deaths; units created; credits gathered,
// extracted; mega units; missiles), as the summary line and the end-of-game pages show them.
inline constexpr int32_t kStatisticsTotalCount = 16;
void GetStatisticsTotals(const PlayerStatistics& stats, int32_t totals[kStatisticsTotalCount]);
// A sampled counter of the history by its index in the 16 words of PlayerCounts (the two power words whole).
int32_t SampledCounter(const PlayerCounts& counts, int32_t index);

// A remembered base site of the computer player.
struct PlayerBaseSite {
  float x = 0;
  float y = 0;
};
inline constexpr int32_t kPlayerBaseSiteBytes = 8;

// A place where the player's objects came to harm, and when.
struct DangerousLocation {
  float x = 0;
  float y = 0;
  float time = 0;
};
inline constexpr int32_t kDangerousLocationBytes = 12;

// An entry of the computer player's build list, worked from the front by its build planner.
struct BuildListEntry {
  String name;
  uint8_t done = 0;
  float waitTime = 0;  // seconds before the entry is tried
};

// One side of the game. Made on the heap by world creation or the saved-game loader; deleting it frees its
// own lists, its groups and build-list entries, never the objects or players they point to.
class Player : public Serializable {
 public:
  // The version a saved player is written with, and the newest one read.
  static constexpr uint8_t kVersion = 2;

  Player();
  ~Player() override;
  Player(const Player&) = delete;
  Player& operator=(const Player&) = delete;

  // Saves, loads or measures the player. References are stable ids: players as their Number (index + 1),
  // objects as their ObjectId, 0 for none; a load keeps them in the Saved* fields for the world to relink.
  // The bytes moved, -1 for a version above 2, or the archive's failure; a list whose records run out keeps
  // those read. Lists are sized only as far as the bytes left can hold them.
  int32_t Serialize(Archive& archive) override;

  // Empties the selection and the groups, deleting the groups.
  void DeleteGroups();

  PlayerAIState ai;
  PlayerCounts counts;
  PlayerStatistics stats;
  String Name;
  int32_t Number = 0;  // 1-based position in the player list
  int32_t Type = PlayerHuman;
  int32_t ResearchPoints = 0;
  int32_t TechLevel = 1;
  float PowerStorageTotal = 0;  // recounted every frame
  float MetalStorageTotal = 0;  // the ore capacity, recounted every frame
  int32_t Reserved = 0;
  float StartScore = 0;        // the resource score of the start: resources by distance from the headquarters
  int32_t CreditsAtStart = 0;  // StartingCredits of the game; not saved
  uint32_t VisibilityBit = 0;  // 1 << index
  uint32_t VisionMask = 0;     // own bit or the ally's
  uint32_t SourceLink = 0;     // the saved identity: Number when saved
  uint32_t Color = 0;          // 0x00RRGGBB
  Rect StartArea{0, 0, 0, 0};  // tiles, right and bottom exclusive
  Vector2D BasePoint{0, 0};    // computer-player base state
  float BaseTime = 0;
  int32_t BasePair[2] = {};
  ObjectHandle<Obj> Headquarters;
  ObjectHandle<Unit> SavedForType;  // unit type the computer player saves credits for
  ObjectHandle<Obj> AttackTarget;   // computer-player attack state
  ObjectHandle<Obj> AttackObject;
  Player* Enemy = nullptr;
  Player* Ally = nullptr;
  AIGroup Selection;                 // its members are the player's selection
  Array<BuildListEntry*> BuildList;  // owned; not saved
  Array<AIGroup*> Groups;            // the user's ten unit groups once one was used (kPlayerGroupCount)
  Array<PlayerCounts> History;
  Array<PlayerBaseSite> BaseSites;
  Array<DangerousLocation> DangerousLocations;
  Array<String> PointClasses;

  // Identities a load read, until the world relinks them.
  uint32_t SavedAlly = 0;
  uint32_t SavedWallUnderConstruction = 0;

  // The headquarters' health in percent as last told to the player by its warnings; not saved.
  float ReportedHeadquartersHealth = 100.0f;
};
