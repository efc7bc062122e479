// Unit: the schema object with statistics (units, buildings, walls, resources, technologies, stat parts,
// weapon mounts and the unit types), its collision circles and the serial number every unit takes.
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/core/Array.h"
#include "engine/core/String.h"
#include "engine/core/Vector2D.h"
#include "game/world/Obj.h"
#include "game/world/Order.h"

class Archive;
class Player;
class RandomStream;
class TiXmlElement;
enum class TerrainKind : uint8_t;

// A collision circle relative to the unit's centre.
struct Sphere {
  float radius = 0;
  float x = 0;
  float y = 0;

  void Assign(const Sphere& other) { *this = other; }
  void Set(float newX, float newY, float newRadius) {
    x = newX;
    y = newY;
    radius = newRadius;
  }
};

// How a unit behaves when it has nothing to do.
enum UnitStance : int32_t {
  StanceHold = 0,
  StanceDefend = 1,
  StanceAttack = 2,
  StanceEngage = 3,
  StancePatrol = 4,
  StanceExplore = 5,
  StanceScavenge = 6,
};

// Number of effect kinds a unit names a particle controller for (EffectIndex).
inline constexpr int32_t kEffectKindCount = 10;
// Number of sound slots a unit names (move, idle, turret, fire, hit).
inline constexpr int32_t kUnitSoundSlots = 5;

// A definition (kept in the unit-type list) or an instance in the world, made in the "Unit" pool. Deleting a
// unit frees its own arrays; its parts, targets and orders' targets are not its to delete.
class Unit : public Obj {
 public:
  Unit();
  ~Unit() override;
  Unit(const Unit&) = delete;
  Unit& operator=(const Unit&) = delete;

  static void* operator new(size_t size) noexcept;
  static void operator delete(void* object) noexcept;

  // 220, plus 24 per queued order and 4 per build-queue entry.
  int32_t GetTypeId() const override;
  // Obj's attributes, then the unit's statistics from the element (a Stat starts its counters from 0);
  // missing or malformed attributes leave their fields as they are. Always 0. Also re-applies a "params"
  // element when the unit enters a state.
  int32_t LoadXml(FrameContext* frameContext, TiXmlElement* element) override;
  // Saves, loads or measures the unit record (version 3; 1 and 2 load): a version byte, the Obj part, then the
  // unit's own fields. The bytes moved, -1 for an unknown version, or the first failed transfer's negative result
  // at once (E_ARCHIVE_END for a short or damaged record), the fields from there on left as they were; the orders
  // and the build queue are replaced only when read whole. References are saved as ObjectIds and the owner as its
  // player Number; a load keeps them in the Saved* fields for the saved-game loader to relink, and raises
  // the world's next UnitId past the loaded one.
  int32_t Serialize(Archive& archive) override;
  // Takes every field of the definition but the parts, the saved identity, the orders, HitRollTarget,
  // UnitId, the reserved value and LastAlarmTime; returns this unit.
  Unit* CopyFrom(const Unit& definition);
  // Whether the first "classes" child of the unit's element has a "class" whose Name is name, byte for byte;
  // the class element goes to found (null when none). False without an element or a name.
  bool HasClass(const char* name, TiXmlElement** found = nullptr) const;
  // Whether the unit may stand on ground of that kind, by its Airborne, Ground, Surface, Sub and Deepsea flags.
  static bool CanOccupyTerrain(const Unit* unit, TerrainKind kind);

  // Whether the unit's weapons may attack the other object: its AttackMask shares a bit with the other's flags,
  // and a torpedo never takes a vehicle on land or water.
  bool CanAttack(const Unit* other) const;
  // The damage rule of this attacker on the victim at gameTime (a shield's share when shieldHit): the armour
  // takes its share of the damage and wears by it, the rest comes off Health; a shot is spent by it and its
  // launcher credited with the damage done. True when the victim's Health is 0 or less.
  bool DealDamage(Unit* victim, bool shieldHit, float gameTime);
  // The damage rule and, when the victim dies by it, its death: 1 while the victim survives, 0 when it died. It
  // credits no kill and runs nothing of the destruction: that is the caller's.
  int32_t ApplyDamage(FrameContext* frameContext, RandomStream& random, float gameTime, Unit* victim, bool shieldHit);
  // The veteran level 1 to 10 that the unit's Kills reach.
  int32_t GetLevel() const;
  // The Kills total at which the next level starts; 0 at level 10.
  int32_t KillsForNextLevel() const;
  // Armed, and no mega unit.
  bool IsArmedNonMega() const;
  // This projectile against the victim: 0 hit, 1 miss. Touching circles hit; a victim that may be missed rolls
  // once per projectile from random; a victim with collision circles must be met by one of them.
  int32_t TestProjectileHit(Unit* victim, RandomStream& random);

  // Order queue. Puts a new order at index (a negative index or one past the queue appends; 0 makes it the
  // current order). Always 0; a queue that cannot grow takes nothing.
  int32_t InsertOrder(uint16_t tag, uint8_t kind, float limit, Vector2D point, ObjectHandle<Obj> target, int32_t index,
                      uint8_t flags);
  // The number of queued orders of that kind.
  int32_t CountOrders(uint8_t kind) const;
  // Length of the polyline from the position through the points of the queued Move orders.
  float GetQueuedPathLength() const;
  // Moves one 24-byte order record field by field, the target as targetId; false when the archive fails.
  static bool TransferOrder(Archive& archive, Order& order, uint32_t& targetId);

  // Shows the parts of one state group (0: the current State) and re-applies its params parts to the unit;
  // the other grouped parts are hidden, and parts without a group show only for state 0. State is not changed.
  void EnterState(FrameContext* frameContext, int32_t state);
  // The death: State Dead, StateTimer 0 and the Dead flag; a unit that is not Airborne shows its Dead group,
  // and a soldier falls at a random angle from the world's stream. What follows a death is the world's.
  void Kill(FrameContext* frameContext, RandomStream& random);
  // 0 when the two units' collision circles overlap or touch, 1 when they are apart; a unit without spheres is
  // one circle of its CollisionRad.
  static int32_t TestOverlap(const Unit* unit, const Unit* other);

  Array<Order> Orders;                                           // front = the order being carried out
  Array<Sphere> Spheres;                                         // collision circles from the "bounds" element
  uint32_t AttackMask = ClassFlag::Ground | ClassFlag::Surface;  // ClassFlags bits of what it may attack
  ObjectHandle<Obj> Target;                                      // attacked, followed, repaired or led
  ObjectHandle<Obj> HitRollTarget;  // last object a projectile rolled its hit chance against
  Vector2D ReturnPoint{0, 0};       // (0, 0) = none
  int32_t State = 0;                // numbered like StateGroupNumber
  Player* Owner = nullptr;          // null for unowned objects
  float StateTimer = 0;
  float CollisionRad = 0;
  float PowerUsage = 0;
  float PowerStorage = 0;
  float MetalStorage = 0;
  float Cost = 0;
  float ViewRad = 64;
  float RadarRad = 0;
  float DisruptorRad = 0;
  float SearchTimer = 0;
  float RetargetTimer = 0;
  float DisabledTime = 0;  // while > 0 the unit is disabled
  // None of the unit's animations can move on (none plays, or each has played its passes): the world's step skips
  // its part tree until something starts one again.
  uint8_t AnimationsAsleep = 0;
  int32_t Stance = StanceAttack;
  uint32_t DamageDealt = 0;
  uint32_t UnitId = 0;  // the serial number from the world's counter (TakeUnitId)
  uint32_t ClassFlags3 = 0;
  int16_t Debris = 0;
  int16_t Kills = 0;  // kills credited to the unit; its level follows from them
  int16_t TilesMoved = 0;
  int16_t ScorchSize = 0;
  uint8_t TechPoints = 0;
  uint8_t BufferSizeAI = 1;
  uint8_t SoundIds[kUnitSoundSlots] = {};  // indexes into the unit sounds; 0 none
  uint8_t BufferSize = 0;
  uint8_t RetryCount = 1;
  uint8_t Width = 1;  // tiles
  uint8_t Height = 1;
  uint8_t Occupy = 1;
  uint8_t PathState = 0;  // 0 none, 3 while a path request waits, then the search result
  uint8_t TileX = 0;      // tile the unit was last in
  uint8_t TileY = 0;
  // Index in the world's unit-type list; wider than the type list can grow, and not saved.
  int32_t TypeIndex = 0;
  uint8_t Level = 0;
  uint8_t Id = 0;                              // type number
  uint8_t EffectIndex[kEffectKindCount] = {};  // particle controller by effect kind; 0 none, 255 a unit type
  uint8_t Traversable = 0;
  uint8_t Shootable = 100;  // per-cent chance that a projectile hits it
  uint8_t Influence = 0;
  uint8_t CutCorner = 1;
  int16_t ScavengeAmount = 15;
  int16_t ScavengeLimit = 300;
  int32_t OreCarried = 0;
  float ScavengeTime = 1.5f;
  float ScavengeRange = 16;
  float Health = 0;
  float MaxHealth = 0;
  float RegenRate = 0;  // health per second
  float Armor = 0;
  float ShieldRad = 0;
  float Conversion = 0;
  Vector2D Velocity{0, 0};
  Vector2D LastTrackPos{0, 0};  // where the last track mark was laid; the view's, not saved nor digested
  float TrackSpacing = 0;       // squared distance between track marks, set at the first mark; the view's
  Vector2D LegStart{0, 0};
  float Bounds[4] = {};  // left, top, right, bottom of the idle picture, relative to the centre
  Vector2D MuzzleCorrection{0, 0};
  Vector2D AimPoint{0, 0};
  float Speed = 0;
  float SpeedLimit = 0;  // used instead of Speed while > 0
  float RotVel = 215;    // degrees per second
  float Altitude = 0;    // 0..1, 1 flying
  float TurnRadius = 0;
  float Reserved = 0;  // read by nothing; carried through the saved record
  float Variance = 0;
  float FlightTime = 0;
  float Range = 0;
  float Recoil = 0;
  float MinRange = 0;
  float AmmoSpeed = 0;
  float RepeatRate = 0;  // seconds between shots
  float Attack = 1;
  float FireTimer = 0;
  float LastHitTime = 0;
  float LastAlarmTime = 0;
  float LaserOn = 1;
  float CoolingPerSecond = 0;
  float PowerReserve = 0;
  Vector2D BuildOffset{0, 0};
  Vector2D BuildRally{0, 0};
  float ProductionTime = 0;
  Array<String> BuildQueue;      // names of the queued items
  Unit* ProducedType = nullptr;  // definition of the item being produced
  float BuildTime = 0;
  int32_t AiTargetScore = 0;

  // Set once the world has run the destruction steps for the object, so nothing destroys it twice; not saved.
  uint8_t Destroyed = 0;

  // What a loaded record referred to, until the saved-game loader relinks it: ObjectIds of the Target, the
  // HitRollTarget and each order's target (in order), and the owner's player Number; 0 for none.
  uint32_t SavedTarget = 0;
  uint32_t SavedHitRollTarget = 0;
  uint32_t SavedOwner = 0;
  Array<uint32_t> SavedOrderTargets;
};
