// Production: the world's system for the build rules, the build queues and what factories and labs make, the
// technologies, ore with its extractors, repair and conversion, and the next orders of idle units.
#pragma once

#include <cstdint>

#include "engine/core/Array.h"
#include "engine/core/String.h"
#include "engine/core/Vector2D.h"

class Player;
class TiXmlElement;
class Unit;
class World;
struct Order;
struct StepContext;

// One factory that keeps making one item: whenever its queue runs empty the item is queued again.
struct InfiniteBuildEntry {
  Unit* factory = nullptr;
  Unit* itemType = nullptr;
};

// The first child element of element named listName, then its first child named itemName whose attribute equals
// value byte for byte; null when any argument is null or nothing matches.
TiXmlElement* FindChildByAttribute(const TiXmlElement* element, const char* listName, const char* itemName,
                                   const char* attribute, const char* value);

// Decides what a player may build, runs the build queues, applies technologies, brings in ore and gives idle
// units their next orders. It owns the infinite-build list and the warning clocks; the rest is the world's.
class Production {
 public:
  explicit Production(World& owner) : world(owner) {}
  Production(const Production&) = delete;
  Production& operator=(const Production&) = delete;

  // A new world: the infinite builds and the warning clocks start afresh.
  void Reset();

  // Build rules.
  // Credits, research points, power and population, in that order: 0 allowed, 1 refused (told to a human player
  // when notify is set), E_FAIL with neither a player nor an owner. A null player is the item's owner.
  int32_t CheckBuildRequirements(const Unit* item, Player* player, bool notify);
  // The type's precedences (units owned, units not owned, power made) and the allowed lists: 0 allowed, 1 refused.
  int32_t CheckPrecedences(const Player* player, const Unit* type) const;
  // The mutator's and the running mission's lists alone.
  bool IsUnitAllowed(const Unit* type) const;
  // A computer player's test whether to start the item now, with its saving rules: 0 now, 1 not now, E_FAIL for
  // an unknown name.
  int32_t CheckPlayerCanBuild(Player* player, const char* typeName, bool saveForIt);

  // Build queues.
  // The item's cost and research points leave the player; a saving for exactly this cost ends.
  static void Charge(Player* player, const Unit* item);
  // The item's cost and research points come back.
  static void Refund(Player* player, const Unit* item);
  // Queues the item (or, for the local player, runs "Cancel", "Dequeue" or "Research"): 0 queued or handled, 1
  // refused by the requirements, E_FAIL for a null or ownerless factory, an unknown name or a sub on marsh.
  int32_t QueueBuildItem(Unit* factory, const char* itemName, bool notify);
  // Takes back the last entry of that name, refunded: 0, 1 no such entry, E_FAIL no such type.
  int32_t DequeueItem(Unit* factory, const char* itemName);
  // The factory repeats each unit it has queued; false when it cannot (a lab, already repeating, nothing queued).
  bool AddInfiniteBuilds(Unit* factory);
  // Once per step: each repeating factory whose queue is empty queues its item again.
  void ProcessInfiniteBuilds();
  // Every entry of the factory goes and its InfiniteBuild flag is cleared.
  void RemoveInfiniteBuilds(Unit* factory);
  // The factory's last entry for the type goes; the flag is cleared with its last entry.
  void RemoveInfiniteBuildItem(Unit* factory, const Unit* itemType);
  // One step of a player object: construction, the extractor's ore, then the factory's or lab's production.
  void UpdateProduction(Unit* object, const StepContext& context);
  // The rate of work on item for the step: BuildScale, or accelerated (paid for by the payer's owner) when the
  // payer carries AccelerateBuild and can afford this step's share. With charge clear it only asks.
  float AcceleratedBuildRate(Unit* payer, const Unit* item, float step, bool charge);
  // A computer player's factory for the type: 0 queued, 1 nothing done, E_FAIL on failure.
  int32_t FactoryBuildStep(Player* player, Unit* itemType, int32_t* allBusy, int32_t* unbuiltFactories);
  // Whether the unit's first "menu" element's first "group" lists the item.
  static bool MenuHasItem(const Unit* unit, const char* name);

  // Technologies.
  // The player-wide effects of a completed object: research points, abilities, the technology level.
  void ApplyTechnology(Unit* object);
  // A completed technology raises every owned object of its class by its percentages.
  void ApplyTechnologyToOwned(Unit* technology);
  // A new object gets its owner's difficulty factor and the percentages of every technology the owner has.
  void ApplyOwnedTechnologies(Unit* object);

  // Ore.
  // Adds ore to the player within its storage (gathered or extracted): the amount actually added.
  int32_t AddOre(Player* player, int32_t amount, bool gathered);
  // The local player's storage is full: the message at most once a minute, its sound at most once in five.
  void WarnStorageFull(Player* player);
  // Every extractor of the player gets the cooling of the towers whose footprints touch its own.
  void ApplyCoolingTowers(Player* player);
  // A repair unit mends its own side's damaged objects and converts foreign ones: 1 when it had orders or found
  // nothing to work on, else 0.
  int32_t RepairOrConvert(Unit* unit);
  // The object changes sides to the converter's owner.
  void ConvertObject(Unit* object, Unit* converter);
  // The nearest debris a scavenger may take, else null.
  Unit* FindNearestDebrisObject(const Unit* unit) const;

  // Idle units.
  // The next orders of a unit whose queue has run empty.
  void IssueOrders(const StepContext& context, Unit* unit);
  // An exploring unit walks to a tile its owner has not explored: 0 queued, 1 it had orders or found none.
  int32_t Explore(const StepContext& context, Unit* unit);
  // The scavengers' orders: taking debris, and unloading it at a recycler. Always 0.
  int32_t CarryOutScavenge(Unit* unit);
  int32_t CarryOutDumpDebris(Unit* unit);

  // The repeating factories, in the order they are served.
  Array<InfiniteBuildEntry> infiniteBuilds;
  float deployWarningTime = 0;   // game time of the last "can't deploy" warning
  float storageWarningTime = 0;  // game time of the last storage-full message
  float storageSoundTime = 0;    // and of its sound
  uint8_t storageWarningsOff = 0;
  // Items made since the world was reset (read by measurements).
  int32_t itemsMade = 0;

 private:
  // The production step of a built factory or lab whose first entry is set.
  void ProductionStep(Unit* factory, float step);
  // Makes the finished first entry; false when it could not be made (then refunded).
  bool MakeItem(Unit* factory);
  // The first entry leaves the queue; ProducedType follows the new first entry.
  static void PopFirstEntry(Unit* factory);
  // The extractor's ore of this step.
  void ExtractorTick(Unit* extractor, float step);
  // The percentage rule of a technology on one object.
  static void ApplyPercentages(Unit* target, const Unit* technology);
  // The scavenger's decision when idle.
  void DecideScavenger(Unit* unit);
  // A gate opens for its owner's ground units and closes behind them.
  void UpdateGate(Unit* gate);
  // The exploring tile search: the centre of a tile found, false after 50 tries.
  bool FindExploreTile(const Unit* unit, Vector2D& point);
  // Announces a refusal to a human player with notify set.
  bool Announces(const Player* player, bool notify) const;
  void PlaySound(int32_t soundEvent, const Unit* object) const;

  World& world;
  Array<Unit*> scratch;  // the candidates of a search
};
