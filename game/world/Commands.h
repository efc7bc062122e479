// Commands: the one way the players (the user through the interface, the computer players, a replay) change the
// world. A command is checked, then applied at once, and its result says what it did or why it was refused.
#pragma once

#include <cstdint>

#include "engine/core/Array.h"
#include "engine/core/String.h"
#include "engine/core/Vector2D.h"

class Player;
class Unit;
class World;

// What a command asks of its units or of the player's placement.
enum class CommandKind : uint8_t {
  Move = 1,              // the units go to the point, keeping their places around their centre
  Attack = 2,            // the units take on the target; the point is where it was aimed (manual fire, missiles)
  Repair = 3,            // the mobile repairers among the units go to mend the target
  SetRally = 4,          // the factories among the units send what they make to the point
  LaunchMissile = 5,     // the one unit, a missile, flies to the point
  PlaceBuilding = 6,     // the placement object goes onto the tile under the point
  PlaceLine = 7,         // pieces of the placement object's type from origin to point; the object itself goes back
  CancelPlacement = 8,   // the placement object goes back, its cost refunded
  QueueItem = 9,         // the factories or labs queue the item named typeName (charged at once)
  DequeueItem = 10,      // the factories or labs take back their last entry named typeName (refunded)
  InfiniteBuild = 11,    // the factories start or stop repeating what they have queued
  Research = 12,         // the one lab researches the technology named typeName, when open to the player
  ChangeStance = 13,     // the units take the stance value (-1: the first unit's next stance for all)
  SetGroup = 14,         // group value (0-9) becomes exactly the player's own units among the units (none: empty)
  AddToGroup = 15,       // the player's own units among the units join group value
  RemoveFromGroup = 16,  // the units leave group value
  Convert = 17,          // each unit is replaced on its tile by a new object of the type typeName
  Salvage = 18,          // the units are recycled for ore (by their owner's storage room) and destroyed
  DequeueAll = 19,       // the factories take back their queues from the last entry, at most value entries each
  Fire = 20,             // the units whose weapon is ready fire their manual shot where they stand
  SeekRepair = 21,       // the damaged mobile units go to the best repair site for each
  Defeat = 22,           // the player is out of the game for the reason value (a DefeatReason), unless already out
  Developer = 23,        // a developer tool by its button (value): ranges, health, stop all, no technologies, credits
  EndAlliance = 24,      // the player and its ally are allies no more, either way
  StartPlacement = 25,   // a new object of typeName waits for the player to place it, charged at once
  AccelerateBuild = 26,  // the units' accelerated build is switched, all to the opposite of the last unit's
  ConvertToGate = 27,    // three walls side by side in a row or column become one gate on their tiles
};

// Options a command carries: the issuing player's choices at the time, so that a replay repeats them.
namespace CommandFlag {
inline constexpr uint32_t MoveAttack = 0x1;    // moved and attacking units engage what they meet ("MoveAttackOn")
inline constexpr uint32_t SeeAll = 0x2;        // developer mode: every tile counts as seen
inline constexpr uint32_t Gates = 0x4;         // a long straight line of walls gets a gate in its middle
inline constexpr uint32_t Announce = 0x8;      // a cancelled placement is announced to the players
inline constexpr uint32_t KeepUnbuilt = 0x10;  // in the editor, placed objects stay unbuilt
inline constexpr uint32_t AnyOwner = 0x20;     // developer mode: the units of every player take the command
}  // namespace CommandFlag

// One command. Objects are named by their ObjectId and the player by its Number, so a command means the same in
// a replay or on another machine.
struct Command {
  CommandKind kind = CommandKind::Move;
  uint32_t player = 0;    // the issuing player's Number (index in the player list + 1)
  Array<uint32_t> units;  // the units it is for, in selection order
  Vector2D point{0, 0};   // world pixels
  Vector2D origin{0, 0};  // where a line starts (PlaceLine)
  uint32_t target = 0;    // the object it is aimed at; 0 for none
  String typeName;        // the placement object's type, checked against the one waiting; empty: any
  uint32_t flags = 0;     // CommandFlag bits
  int32_t value = 0;      // the kind's number: a stance, a group, a count or a reason
};

// Why a command was refused; None when it was applied.
enum class CommandRefusal : int32_t {
  None = 0,
  UnknownKind,
  UnknownPlayer,
  NoUnits,
  UnknownUnit,
  ForeignUnit,
  UnknownTarget,
  DeadTarget,
  PointOffMap,
  NotAllowed,
  NothingToPlace,
  NotVisible,
  SiteNeedsResource,
  SiteWrongGround,
  SiteBlocked,
  OutOfMemory,
  Busy,
};

// What a command did. A refused command changed nothing at all; the counts are those of an applied one.
struct CommandResult {
  CommandRefusal refusal = CommandRefusal::None;
  const char* reason = "";     // a short text for the log and the user; empty when applied
  int32_t moved = 0;           // units that took a move (a lone missile waiting for its launch among them)
  int32_t attacks = 0;         // units that took an attack, an approach or a repair
  int32_t unableToAttack = 0;  // units that may not engage the target though it is in their range
  int32_t firing = 0;          // manual-fire units that began their firing sequence
  int32_t rallied = 0;         // factories that took the rally point
  int32_t queued = 0;          // factories or labs whose queue (or repeating) changed
  int32_t value = 0;           // the stance taken, the ore salvaged, the objects converted
  uint8_t launchWaiting = 0;   // a lone missile waits for the launch at the point to be confirmed
  int32_t ore = 0;             // ore that salvaged objects paid back
  int32_t destroyed = 0;       // objects salvaged
  bool Applied() const { return refusal == CommandRefusal::None; }
};

// The world's command system: checks a command, applies it at once and says why it refused one. In a repeatable
// run every command is logged with the world's step, so a replay or a network game needs no other path.
class Commands {
 public:
  explicit Commands(World& world);
  Commands(const Commands&) = delete;
  Commands& operator=(const Commands&) = delete;

  // Checks the command (player, units, target, point, then the kind's own rules) and applies it when it passes.
  CommandResult Execute(const Command& command);

  // The order operation that attacks share, for the world's own passes as well: the attacker takes the target
  // and goes within range when it must. 1 refused (nothing changed), 0 ordered. moveAttack: the stance becomes
  // Engage rather than Attack.
  int32_t OrderAttackTarget(Unit* attacker, Unit* target, bool moveAttack);

  // The command kind's name in the log ("Move", "Attack"...); "Unknown" for none.
  static const char* KindName(CommandKind kind);

  // Set by the shell at every new game: the run repeats from its seed, so each command is logged.
  uint8_t repeatable = 0;

 private:
  // The tests a kind asks for before its own rules.
  enum Check : uint32_t {
    CheckUnits = 0x1,       // at least one unit; every one known and the player's
    CheckTarget = 0x2,      // a known target that is not dead
    CheckPoint = 0x4,       // the point lies on the map
    CheckNearPoint = 0x8,   // the point is a number near enough to the map to name a tile
    CheckSomeUnits = 0x10,  // like CheckUnits, but no units at all is allowed
  };
  // One command kind: its name, its tests and the step that applies it.
  struct Handler {
    CommandKind kind;
    const char* name;
    uint32_t checks;
    CommandResult (Commands::*apply)(const Command& command);
  };
  static const Handler kHandlers[];
  static const Handler* FindHandler(CommandKind kind);
  static CommandResult Refused(CommandRefusal refusal);

  // The common tests; they resolve the player, the units and the target for the step that applies.
  CommandResult CheckCommand(const Command& command, const Handler& handler);
  // The kinds' steps.
  CommandResult ApplyMove(const Command& command);
  CommandResult ApplyAttack(const Command& command);
  CommandResult ApplyRepair(const Command& command);
  CommandResult ApplySetRally(const Command& command);
  CommandResult ApplyLaunchMissile(const Command& command);
  CommandResult ApplyPlaceBuilding(const Command& command);
  CommandResult ApplyPlaceLine(const Command& command);
  CommandResult ApplyCancelPlacement(const Command& command);
  CommandResult ApplyQueueItem(const Command& command);
  CommandResult ApplyDequeueItem(const Command& command);
  CommandResult ApplyInfiniteBuild(const Command& command);
  CommandResult ApplyResearch(const Command& command);
  CommandResult ApplyChangeStance(const Command& command);
  CommandResult ApplyGroup(const Command& command);
  CommandResult ApplyConvert(const Command& command);
  CommandResult ApplySalvage(const Command& command);
  CommandResult ApplyDequeueAll(const Command& command);
  CommandResult ApplyFire(const Command& command);
  CommandResult ApplySeekRepair(const Command& command);
  CommandResult ApplyDefeat(const Command& command);
  CommandResult ApplyDeveloper(const Command& command);
  CommandResult ApplyStartPlacement(const Command& command);
  CommandResult ApplyAccelerateBuild(const Command& command);
  CommandResult ApplyConvertToGate(const Command& command);
  CommandResult ApplyEndAlliance(const Command& command);
  // A developer tool's kill: the object dies, is handled as destroyed and goes at the next pass.
  void RemoveAtOnce(Unit* object);

  // The player's ten unit groups, made on first use from the group pool; false when the pool is exhausted.
  bool FillGroups();
  // Whether a unit takes a stance or salvage command: alive, no projectile, under the player's control.
  static bool TakesStance(const Unit* unit);

  // The unit's Move, FindPath and Wait orders go.
  void ClearTravelOrders(Unit* unit);
  // Sends the unit on a fresh path to the target's place; orderTarget is the object the path order names.
  void SendTowards(Unit* unit, const Unit* target, uint16_t tag, Unit* orderTarget);
  // The units are exactly the members of one of the player's groups, which keep the group's common speed.
  bool IsPlayerGroup() const;
  // Whether the player sees the tile (every tile with SeeAll).
  bool TileSeen(int32_t column, int32_t row, uint32_t flags) const;
  // The tile the placement object takes for a point: a footprint of even size sits on the tiles' corner.
  void PlacementTile(const Unit* object, Vector2D point, int32_t& column, int32_t& row) const;
  // The placement object waiting for the player, or the refusal.
  CommandRefusal CheckPlacementObject(const Command& command) const;
  // Builds a line of the object's type from tile to tile on the tiles the player sees, with a gate in the middle
  // of a long straight line of walls when gates are asked for: 0, or E_FAIL when a piece could not be made.
  int32_t BuildLine(Unit* object, int32_t startColumn, int32_t startRow, int32_t endColumn, int32_t endRow,
                    uint32_t flags);
  // The rules that wait on the systems that decide them: no unit can be carried yet, and no mission holds moved
  // units on Defend.
  bool IsTransportable(const Unit* unit) const;
  bool MissionKeepsUnitsDefending() const;
  // One line per command in a repeatable run: "Command <kind> player=<n> step=<n> ..." and its outcome.
  void LogCommand(const Command& command, const CommandResult& result) const;

  World& world;
  // The command being run, resolved by its checks.
  Player* player = nullptr;
  Unit* target = nullptr;
  Array<Unit*> units;
};
