// Combat: the world's system for targeting, weapons, projectiles and the orders that fire.
#pragma once

#include <cstdint>

#include "engine/core/Array.h"
#include "engine/core/Vector2D.h"

class Obj;
class Unit;
class World;
struct Order;
struct StepContext;

// The search flags of FindBestTarget.
namespace TargetSearch {
inline constexpr uint32_t OwnOnly = 0x1;          // only the searcher's own objects (else other, non-allied owners')
inline constexpr uint32_t Nearest = 0x2;          // prefer the nearest; a later one at an equal distance wins
inline constexpr uint32_t DeadOnly = 0x8;         // only Dead objects (else only live ones)
inline constexpr uint32_t Weakest = 0x10;         // prefer the lowest Health; an equal Health keeps the earlier
inline constexpr uint32_t NotGrouped = 0x20;      // skip objects in a computer player's group
inline constexpr uint32_t DamagedOnly = 0x40;     // with Nearest or Weakest: skip objects at full health
inline constexpr uint32_t WithinRange = 0x100;    // only objects between MinRange and Range (plus their radius)
inline constexpr uint32_t AttackRule = 0x400;     // only objects the searcher may engage
inline constexpr uint32_t TerrainRule = 0x800;    // only objects on ground the searcher could stand on
inline constexpr uint32_t NoFasterJets = 0x1000;  // a mixed-role aircraft skips faster jets
// The targeting pass's two searches: the armed or weakest object in range, and the nearest anywhere.
inline constexpr uint32_t InRangeSearch = WithinRange | Weakest | AttackRule | TerrainRule | NoFasterJets;
inline constexpr uint32_t WideSearch = Nearest | AttackRule | TerrainRule | NoFasterJets;
}  // namespace TargetSearch

// Orders the damage and under-attack rules give, by their tags.
namespace OrderTag {
inline constexpr uint16_t MineFuse = 40646;             // a mine set off waits out its fuse
inline constexpr uint16_t MineGoesOff = 40647;          // and explodes
inline constexpr uint16_t HelpAgainstAttacker = 18547;  // a friend or defender sent at the attacker
inline constexpr uint16_t TransportHome = 18168;        // a computer player's transport under fire goes home
inline constexpr uint16_t LeaderHome = 18199;           // so does its damaged leader
inline constexpr uint16_t VeteranHome = 18220;          // and its badly damaged veteran
inline constexpr uint16_t FleeToProtector = 18249;      // an unarmed unit runs to an armed friend
inline constexpr uint16_t WaitAtProtector = 18250;      // and waits there a second
}  // namespace OrderTag

// Always true: the object filter that lets every object pass.
uint8_t AcceptAnyObject(const Obj* first, const Obj* second);
// b - a brought into [-180, 180] degrees.
float AngleDifference(float a, float b);

// Decides what every armed unit shoots at, fires its weapons, flies the projectiles and catches them on shields,
// and carries out the orders that fire (aimed super weapons, missile defence, lasers, launched missiles). It owns
// the scratch lists its beams and missile defence use.
class Combat {
 public:
  explicit Combat(World& owner) : world(owner) {}
  Combat(const Combat&) = delete;
  Combat& operator=(const Combat&) = delete;

  // Targeting.
  // One unit's targeting for the step: keeps or drops its target, looks for targets while it moves and when idle,
  // chases a target out of reach, turns toward the target and fires when aimed and reloaded. Always 0.
  int32_t UpdateTargeting(const StepContext& context, Unit* unit);
  // The best object for the flags (TargetSearch), having every required flag and second-word flag and not every
  // excluded flag; null when none. Every candidate that becomes the best so far is appended to out when given.
  Unit* FindBestTarget(Unit* unit, uint32_t flags, uint32_t required, Array<Unit*>* out, uint32_t excluded,
                       uint32_t required2);
  // A target for a computer player's group member, without changing the unit; null when none.
  Unit* FindTarget(Unit* unit);
  // The engagement rule: the attacker's weapons reach the target's kind, a torpedo takes no land vehicle, and
  // guns that fire only at the water's surface and below take a soldier only while he stands in water.
  bool CanEngage(const Unit* attacker, const Unit* target) const;
  // The target lies within the unit's Range plus its own radius (strictly).
  static bool IsInRange(const Unit* unit, const Unit* target);
  // Turns the Barrel parts of the part tree toward the point at their own turn rate and gives whether one of them
  // faces it (within 4 degrees, or reached in this step); the last turn still to go goes to delta when given.
  static bool AimPart(Obj* part, Vector2D target, Vector2D origin, float angle, float step, float* delta);
  // Whether the part faces the point seen from from (less the offset) within 20 degrees; the turn to go to delta.
  static bool AimDelta(const Obj* part, Vector2D point, Vector2D from, float offset, float* delta);

  // Weapons and projectiles.
  // Fires the part tree of the shooter at the target: one shot per shown Muzzle part. 0, or E_OUTOFMEMORY when a
  // projectile could not be made (the other muzzles still fire).
  int32_t FireWeapon(Unit* target, Obj* part, Unit* shooter, Vector2D origin, float angle);
  // The blast of a stun weapon or a mine: its effects, its explosion, and its own end when it dies by firing.
  void Detonate(Unit* object);
  // Flies every projectile for the step: flight time, falling bombs, heat seeking, leaving the world, torpedoes
  // meeting land.
  void UpdateProjectiles(const StepContext& context);
  // The projectile collision pass: each projectile against the objects of the cells it meets, shields first.
  void InterceptByShields();
  // The projectile's hit on the victim when it touches it: 0 hit, 1 missed.
  int32_t ApplyProjectileHit(Unit* projectile, Unit* victim);
  // Hit tests of the last collision pass.
  int32_t bulletTests = 0;

  // The orders that fire: Target, ManualFire, DestroyLaserPath, LaunchMissile and Explode. 0.
  int32_t CarryOutFireOrder(const StepContext& context, Unit* unit, const Order& order);
  // Walks the part tree from position and heading and writes the world position and heading of its last Muzzle
  // part (a parent after its children), with the unit's muzzle correction; outputs untouched without one. 0.
  static int32_t GetPartPosition(const Obj* part, const Unit* root, Vector2D position, float heading,
                                 Vector2D* outPosition, float* outHeading);
  // The muzzle of the unit: its Muzzle part's position, else the unit's own position.
  static Vector2D MuzzlePosition(const Unit* unit, float* heading = nullptr);
  // Appends every object the unit's laser beam from start through end hits, once each, the beam running on to
  // the world's edge; a zero direction takes the muzzle's heading.
  void CollectLaserTargets(Array<Unit*>& out, Unit* unit, Vector2D start, Vector2D end);
  // The laser's beam width from its type: 30 when not given, and never below 1.
  static float LaserBeamWidth(const Unit* unit);

  // Damage (Damage.cpp). Every hit passes over a victim that is already dead or destroyed.
  // A beam's hit: the damage rule at full damage; a kill is credited and destroyed; a hit building's owner
  // learns where its base is attacked; the victim's side answers (after a kill too); the hit effect shows.
  void ApplyDirectHit(Unit* attacker, Unit* victim);
  // A blast's or an order's hit: a mine is set off instead of damaged; else the damage rule, the side's answer
  // while the victim lives, or the kill credited and the victim destroyed.
  void ApplyWeaponHit(Unit* attacker, Unit* victim);
  // The explosion of a dying or detonating object: its sparking arcs when shock is set, then area damage within
  // its Range, stunning (and downing aircraft in flight) for a Stun weapon. An unbuilt mine does nothing.
  void ExplodeOnDeath(Unit* object, bool shock);
  // Kills (Kills.cpp). The kill of the victim goes to the killer (a projectile's launcher) and its owner: the
  // count, the level, the destroyed building and the first enemy mega unit's research points.
  void CreditKill(Unit* killer, Unit* victim);
  // Under attack (UnderAttack.cpp). The victim's side answers the attacker (null: unknown), at most once every
  // 10 s of game time per victim: friends join, the victim answers, computer players send units home or flee.
  void HandleUnderAttack(Unit* victim, Unit* attacker);
  // Aircraft taking off to chase, and units waiting for a transport job: the transports' and aircraft's rules.
  void TakeOffAircraft(Unit* unit);
  bool IsJobUnit(const Unit* unit) const;

  // While non-zero, the user's units take only armed objects as automatic targets.
  int32_t dontAutoAttackUnarmed = 0;
  // When set, every search reads the whole list of player objects instead of the cells (for measuring).
  bool scanEveryObject = false;

 private:
  // Step 6 of the targeting pass, the scan while moving: the weakest armed enemy in range, else any.
  Unit* ScanInRange(Unit* unit, bool withTerrainRule);
  // Every test of FindBestTarget on one candidate but the comparison with the best so far.
  bool CandidatePasses(const Unit* unit, const Unit* candidate, uint32_t flags, uint32_t required, uint32_t excluded,
                       uint32_t required2) const;
  // The nearest search over the cells, ring by ring outward, until nothing outside the rings could be nearer; it
  // finds what the walk over the player objects finds.
  Unit* FindNearestInCells(Unit* unit, uint32_t flags, uint32_t required, uint32_t excluded, uint32_t required2);
  bool ScanQualifies(const Unit* unit, const Unit* candidate, uint32_t required, bool withTerrainRule) const;
  // Steps 8.7 to 8.9 of the targeting pass: the stance's rule, the wide search, the user's sight and the unarmed.
  Unit* FinishSearch(Unit* unit, Unit* found);
  void IdleSearch(Unit* unit);
  // Fights the target: ownTarget tells whether it is the unit's Target (not one of opportunity).
  void Engage(const StepContext& context, Unit* unit, Unit* target, bool ownTarget);
  void Chase(Unit* unit, Unit* target);
  // Turns the unit's barrels to the point for a fire order; true once aimed.
  bool AimForOrder(Unit* unit, Vector2D point, float step);
  void CarryOutTarget(const StepContext& context, Unit* unit, const Order& order);
  void CarryOutManualFire(const StepContext& context, Unit* unit, const Order& order);
  void CarryOutDestroyLaserPath(Unit* unit, const Order& order);
  void CarryOutLaunchMissile(Unit* unit);
  void CarryOutExplode(Unit* unit);
  void ShakeFor(const Unit* unit);
  // The shot of one Muzzle part at origin and heading.
  int32_t FireShot(Unit* target, Unit* shooter, Vector2D origin, float angle);
  void Spawn(int32_t kind, Unit* object, Unit* source, const Vector2D* position);

  World& world;
  Array<Unit*> laserTargets;       // the victims of the current beam
  Array<Unit*> beamCandidates;     // the objects a beam may meet
  Array<Unit*> missileCandidates;  // what the missile defence found
  friend class World;
};
