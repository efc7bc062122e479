// The world simulation: object lists, players, the tile grid, orders, combat and economy.
#pragma once

#include <cstdint>

#include "engine/core/Array.h"
#include "engine/core/Random.h"
#include "engine/core/Vector2D.h"
#include "game/world/BuildSites.h"
#include "game/world/Combat.h"
#include "game/world/Commands.h"
#include "game/world/Definitions.h"
#include "game/world/GameRules.h"
#include "game/world/ObjectPools.h"
#include "game/world/PathGrid.h"
#include "game/world/PathRequests.h"
#include "game/world/Placement.h"
#include "game/world/Player.h"
#include "game/world/Production.h"
#include "game/world/PlayerTables.h"
#include "game/world/SpatialIndex.h"
#include "game/world/StepContext.h"
#include "game/world/Unit.h"
#include "game/world/Visibility.h"

class Bitmap;
struct FrameContext;
class GameTexts;
class PathBudget;
class TiXmlElement;
class TiXmlNode;
class TransportJob;
class WorldHost;
struct WorldMessage;

// The world simulation: object lists, players, the tile grid, orders, combat and economy.
class World {
 public:
  // Its pools become the current ones (those new and delete use) when no world's are.
  World();
  // Deletes its objects and players while its pools still stand, then stops being current.
  ~World();
  World(const World&) = delete;
  World& operator=(const World&) = delete;

  // Connects the layers above; null disconnects them.
  void SetHost(WorldHost* newHost) { host = newHost; }
  // The layers above, null while the world runs on its own; the systems report through it too.
  WorldHost* host = nullptr;

  // One step of the world, its only pass order: the clock advances by step seconds of game time (none while
  // paused: a paused step runs with step 0) and the step count by one, then the passes run in their fixed order:
  // the path counters start afresh, animations, the object pass with each object's step and orders, the
  // push-apart, the crowded cell, the missile defence (not while paused), regeneration, the projectiles' flight,
  // the path requests within the budget (not while paused), the list pass, the shields and hits of the
  // projectiles, the player statistics and the visibility pass. The step and
  // the budget are always handed in; the world never reads a clock.
  void Step(float step, bool paused, PathBudget& pathBudget);
  // The world's half of a game reset: every per-game state starts afresh. Every object, transport job, path
  // request and player goes, the cells empty, the timers, counters and the placement and visibility passes
  // start again and new objects count their ids from 1. The pools, the definitions and the random stream stay.
  void ResetWorld();
  // A new game: the reset, then the world's stream seeded with the game's seed, before anything of the game
  // (its map included) draws from it. One seed gives one game, however many games the process played before.
  void NewGame(uint32_t seed);
  // Deletes every object and player. Pools already made for this MemoryPoolSize and map share keep the unit types
  // and animation definitions; otherwise those go too and the pools are made afresh, so the types load again. 0,
  // or the pools' failure.
  int32_t ResetPools(int32_t memoryPoolSize, const ObjectPoolSizes& mapShare = {});

  // The pools the world's objects are made in. Declared before every list of objects, so they are destroyed
  // after the objects in them whatever ends the program.
  ObjectPools pools;

  // The world's own random numbers: world code draws only from here, so one seed gives one world whatever the
  // pictures, sounds and menus draw. NewGame seeds it.
  RandomStream random;
  // The ids the game's objects take (through the pools' counters); NewGame starts them from 1.
  ObjectIds ids;
  // The rules of the game being played, copied from the settings when it started.
  GameRules rules;
  // The world's clock: seconds of game time its steps have advanced since the world was reset.
  float gameTime = 0;

  // The systems, each owning its state; they reach each other through the world.
  // The per-run definitions: unit types, animations, effects, the computer players' and the mission's lists.
  Definitions definitions{*this};
  // The spatial cells, the cell queries and the object queries.
  SpatialIndex spatial{*this};
  // The path-request queue and the path computation.
  PathRequests paths{*this};
  // Placing objects on the map, and batches of placements.
  Placement placement{*this};
  // Build sites of the computer players and the starting objects, and their wall runs.
  BuildSites buildSites{*this};
  // The players' sight and the tiles' occupancy.
  Visibility visibility{*this};
  // The one entry point through which the players change the world: world.commands.Execute(command).
  Commands commands{*this};
  // Targeting, weapons, projectiles and the orders that fire.
  Combat combat{*this};
  // The build rules and queues, technologies, ore, repair and the next orders of idle units.
  Production production{*this};

  // The object list.
  // Puts a new object into the world, its position held on the map; it joins the derived lists at the next
  // pass. 0, or E_OUTOFMEMORY when the list cannot grow: the object is then not in the world, and the caller
  // unlinks it. A Tree sorts the list and makes the next pass rebuild the cells.
  int32_t AddObject(Unit* object);
  // The per-frame pass: removes and destroys the objects flagged Remove, refills the cells and rebuilds the
  // player objects, projectiles and obstacles, then rebuilds the command menu when the selection changed.
  void UpdateObjectList();
  // Unlinks and destroys an object that is not in the object list, with all its parts: 1 for null, else 0.
  int32_t UnlinkObject(Obj* object);
  // Unlinks and destroys every object of the list and empties the derived lists and the cells; always 0.
  int32_t DeleteAllObjects();
  // Takes the object out of every selection and unit group.
  void RemoveFromSelections(Unit* object);
  // A selection changed: the command menu is rebuilt after the step.
  void SelectionChanged() { commandMenuDirty = 1; }
  // Takes the object out of every transport job, deleting the jobs left without transports or units.
  void RemoveFromTransports(Unit* object);
  // The player object whose UnitId is id, else null.
  Unit* FindObjectById(uint32_t id) const;
  // The live unit whose ObjectId is objectId (a world object, a part or a type), in constant time; null for 0, for
  // an id whose object is gone or never was, and for an object that is no unit. Objects are found in the pools
  // they were made in: the current ones.
  Unit* FindUnit(uint32_t objectId) const;
  // Sorts the object list into draw order and finds its first and last Tree; the number of objects.
  int32_t SortObjectList();

  Array<Unit*> objects;                // every world object
  Array<Unit*> playerObjects;          // owned, not Ammo, as of the last pass
  Array<Unit*> projectiles;            // owned Ammo, as of the last pass
  Array<Unit*> obstacles;              // unowned, Occupy non-zero, MaxHealth 0, as of the last pass
  Array<Unit*> debrisObjects;          // not trees, Debris non-zero, in list order, as of the last pass
  Array<Unit*> gates;                  // placed gates
  Array<Unit*> drawList;               // objects drawn this frame, marked OnScreen
  Array<TransportJob*> transportJobs;  // owned
  uint8_t objectListChanged = 0;       // the next pass empties every cell and rebuilds the tree runs
  int32_t firstTreeIndex = 0;
  int32_t lastTreeIndex = 0;
  int32_t objectsDeleted = 0;  // by the current frame's pass
  uint8_t commandMenuDirty = 0;

  // The map.
  // Sizes the map and makes its empty spatial cells; false when memory runs out (no cells then).
  bool SetMapSize(int32_t newMapWidth, int32_t newMapHeight, int32_t newTileWidth, int32_t newTileHeight);
  // Holds the point in [0, worldWidth] x [0, worldHeight]; a point that is not a number goes to 0.
  void ClampToMap(Vector2D& point) const;
  // Both have owners, and they are the same or a's owner names b's as its ally; b's ally is not asked.
  static uint8_t AreAllied(const Unit* a, const Unit* b);

  int32_t mapWidth = 0;  // tiles
  int32_t mapHeight = 0;
  int32_t tileWidth = 48;  // pixels
  int32_t tileHeight = 48;
  float worldWidth = 0;  // the largest x and y of the world in pixels
  float worldHeight = 0;

  // Players.
  // Recounts every player's units, power and storage from the player objects, and samples the counts into the
  // history every 5 s of game time; step is the frame's game step (0 while paused). Always 0.
  int32_t UpdatePlayerStats(float step, float gameTime);
  // Sets Defeated of every player but the one given.
  void SetOtherPlayersDefeated(const Player* player, int32_t value);
  // Deletes every player and empties the history times.
  void DeletePlayers();
  // After players were loaded: each ally from its saved player number, each wall under construction and
  // selection or group member from the saved ObjectIds of the objects in the list. A reference that matches
  // nothing becomes null and is logged.
  void RelinkPlayers();

  // The countries of "players.xml" in the chosen language: names, colours and the new-game check.
  PlayerTables playerTables;
  Array<Player*> players;  // owned, in player order
  Player* localPlayer = nullptr;
  Unit* placementObject = nullptr;  // the object the user is placing; counted in its owner's preview
  float statsTimer = 0;
  Array<float> statsSampleTimes;

  // The unit-sound file names the types' SoundIds point into ("temp" and "SmallArms" first); filled by the sound
  // loading once per run.
  Array<String> unitSounds;

  // Upkeep passes.
  // Once per second of game time: heals and lets conversion fade.
  void RegenerateObjects(float step, float gameTime, bool paused);
  // Turns every finished connectable piece into a span or a corner by its neighbours.
  void UpdateWallConnections(FrameContext* frameContext);
  // The type's name in the language (text 1000 + 2 x Id) when it has a non-empty one, else the object's name.
  static const char* GetUnitDisplayName(const Unit* object, const GameTexts* texts);

  float regenTimer = 0;

  // Making, placing and completing objects.
  // A new object of the schema's "unit" element of that name, owned by player unless NotPlayerOwned and not yet
  // in the world; null when it cannot be made or is refused. A technology is completed and added at once (null).
  Unit* StartBuilding(const char* name, Player* player, bool checkRequirements);
  // Fills target from the unit type of that name, loading the type from the schema on its first use: 0,
  // E_FAIL, E_OUTOFMEMORY or a loader's failure. The target keeps its type's TypeIndex.
  int32_t CreateUnitByName(const char* name, Unit* target);
  // A new Headquarters for the player on the best tile of its start area: 0 placed, 1 no place, else failure.
  int32_t PlaceHeadquarters(Player* player, Unit** placed);
  // Takes back the placement object: cost and research points refunded, the object destroyed.
  void CancelUnit(bool announce);
  // Recycles the object for ore and destroys it in every case: the ore credited to its owner (0 for none). Ore
  // comes only from an owned, salvageable object left unhit for 30 s (or in the game's first 30 s): half its
  // cost by its health when built, all of it while under construction, within the storage's room.
  int32_t SalvageObject(Unit* object);
  // Makes and places a world object of that type at the tile, nudged up to jitter pixels: 0, E_FAIL for an
  // unknown name, E_OUTOFMEMORY, or the placement's failure. An object that is not placed is destroyed.
  int32_t CreateMapObject(const char* name, int32_t tileX, int32_t tileY, int32_t jitter, Unit** out);
  // One frame of construction of an unbuilt object; completes it when its time is done.
  void UpdateConstruction(Unit* object, float step);
  // Shows the object built and gives its owner the counts: 0 local player, 1 other player, E_FAIL no owner.
  int32_t CompleteUnit(Unit* object);
  // Fills the 3 x 3 table around the tile with the first objects in list order having the mask: the count.
  int32_t FindAdjacentObjects(Unit* table[9], int32_t tileX, int32_t tileY, uint32_t mask) const;
  // Sets the factory's rally point to the first free tile on three rings around it.
  void FindFactoryExitPoint(Unit* factory);
  // Live objects of the owner (null: unowned) carrying every bit of mask and named typeName when given.
  int32_t CollectPlayerObjects(const Player* owner, const String& typeName, Array<Unit*>* out, uint32_t mask) const;
  // How worthwhile attacking the target from origin is: its worth less its defences, discounted by distance.
  int32_t ScoreAttackTarget(Vector2D origin, const Unit* target, const Array<Unit*>& list);
  // Kills as making veterans meets them.
  void AddKill(Unit* unit, uint8_t announce);

  FrameContext* frameContext = nullptr;  // what definitions load with and parts re-read; not owned

  // Movement, the object step, orders and visibility.
  // The object pass: every player object's step and then, when it may act, its targeting, order and new orders.
  void UpdateObjects(const StepContext& context);
  // Advances one object by the context's step: clocks, the end of a dead object, production and motion.
  void UpdateObject(Unit* object, const StepContext& context);
  // Overlapping units of one kind move apart; a unit that is pushed against a standing one may give way.
  void SpaceOutUnits(float step);
  // Stuck and crowded units of one spatial cell, the next cell each frame: guns drop targets of their own side,
  // a unit on ground it may not take is moved to a free site, and one of two units of a kind standing on each
  // other walks a tile away.
  void UpdateCrowdedCell();
  // While a missile flies: every idle defender whose weapon is ready and may attack missiles fires at the last
  // moving enemy missile within its range.
  void DefendAgainstMissiles();
  int32_t crowdCellIndex = 0;  // the spatial cell UpdateCrowdedCell looks at next
  // Velocity toward the first order's point when that order is a Move.
  void SteerToWaypoint(Unit* unit);
  // Adds the table sine of each angle (radians, taken in whole degrees) times its amount, held on the map.
  void MoveByHeading(Unit* object, float angleX, float angleY, float amountX, float amountY);
  // Turns the object, when it is a Barrel, and its shown parts that are no animations by degrees.
  static void RotateBarrels(Obj* object, float degrees);
  // Destruction (Destruction.cpp). What follows an object's death, once per object: it leaves the lists, marks,
  // selections, groups, jobs and requests that refer to it, walls beside it re-shape, its effects and sounds
  // play (with skipEffects only its sparks or smoke and its sounds: no explosion, scorch, blast or flash), a
  // carried unit dies with its transport, and its owner books the loss: defeat where one object decides the
  // game, the headquarters warning, lost abilities, the refund of a factory's queue, statistics and messages.
  // An object without owner is drawn into the ground and removed; an owned one is removed by its own object step,
  // which leaves its wreck. A projectile, and an object destroyed already, change nothing.
  void OnObjectDestroyed(Unit* object, uint8_t skipEffects);
  // Re-shapes the built wall pieces beside the tile of a fallen piece, as a re-shape of every piece would.
  void ReconnectWallsAround(const Unit* fallen);
  // The help topic for the user's first lost building has been asked for in this game.
  uint8_t buildingLossAnnounced = 0;
  // The landing control of an aircraft for the step; here only its take-off climb, which its speed follows.
  void UpdateLanding(Unit* unit, bool force, float step);

  // The tile ahead at (tileX, tileY): crushes the trees and enemy soldiers a crusher runs over there and gives
  // the first object that blocks the unit on it, else null.
  Unit* CheckTileAhead(Unit* unit, int32_t tileX, int32_t tileY);
  // The unit's answer to being blocked: follow, wait, attack a foreign gate, or ask for its path again.
  void HandleBlockedUnit(Unit* unit, Unit* blocker);
  // Carries out the unit's front order for one frame: 1 while its FindPath waits for a path, else 0.
  int32_t CarryOutOrder(const StepContext& context, Unit* unit);
  // Moves a footprint's centre tile to its corner tile.
  static void FootprintOrigin(const Unit* unit, int32_t& column, int32_t& row);
  int32_t objectUpdateCount = 0;  // objects stepped in this step's object pass
  uint32_t passFrames = 0;        // steps run since the world was reset; tracks are laid on odd ones

  // Tile grid: the tiles of the map and the search over them; tile coordinates, footprints, occupancy marks.
  PathGrid pathGrid;
  // The tile under the object's rounded position; of an even footprint's two middle tiles, the left or upper.
  void GetObjectTile(const Unit* object, int32_t& outX, int32_t& outY) const;
  // The tile under the truncated point, without footprint correction.
  void PointToTile(Vector2D point, int32_t& outX, int32_t& outY) const;
  // Holds a tile to the map.
  void ClampTile(int32_t& x, int32_t& y) const;
  // Whether the footprints overlap or touch (sharing an edge counts).
  bool FootprintsOverlap(const Unit* a, const Unit* b) const;
  // A 1 x 1 object contains only its object tile; a larger one every tile of its footprint.
  bool FootprintContainsTile(const Unit* object, int32_t x, int32_t y) const;
  // The owner's player index (0-3; 0 without owner) in the owner bits of a tile: every occupancy writer uses it.
  static uint32_t OccupancyOwnerBits(const Unit* object);
  // Writes the object's occupancy word into the VisibilityArray over its tiles, (tileX, tileY) its object tile.
  void MarkObjectTiles(const Unit* object, int32_t tileX, int32_t tileY);
  // Sets (set 1) or removes (set 0) the object's occupancy in the tile flags over its footprint; a Gate marked
  // asForeignGate costs a search 400 more instead of being a wall.
  void MarkObjectTileFlags(const Unit* object, int32_t tileX, int32_t tileY, int32_t set, bool asForeignGate);
  // Order queue (OrderQueue.cpp). Removes every queued order of the kind, keeping the others in order; for
  // FindPath it first withdraws the unit's path requests (PathState 0).
  void RemoveOrders(Unit* unit, uint8_t kind);
  // False without a Target; else whether no queued Move point lies within the target's radius plus the Range.
  bool AreWaypointsClearOfLink(const Unit* unit) const;
  // An Invisible unit that has not fired for 5 s while its owner makes more power than it uses.
  static bool IsCloaked(const Unit* unit);
  // Sets the playing byte of the animations of the object's default and idle part groups, recursively.
  static void SetAnimationsRunning(Obj* object, bool running);

  // Advances every object's animation instances by the game step; a disabled object's stand still.
  void AdvanceAnimations(float step);

  // The terrain of the object's tile (Land off the map).
  TerrainKind ObjectTerrainKind(const Unit* object) const;

  // Determinism.
  // 64-bit FNV-1a over the objects in UnitId order (with their kills, armour, stun, state and last answer to a
  // hit), the players' counts, defeat, research points and statistics, the path requests, the tile flags, the
  // random stream, the clock and the step count.
  uint64_t Digest() const;

 private:
  // Sends the message to the layers above, which fill it in the player's language.
  void Tell(const WorldMessage& message);
  // Steps 6 and 7 of starting an object: guns ready, computer players' units on Defend, the announcements.
  void PrepareNewObject(Unit* unit, Player* player);
  // Completes a technology at once: applied, added, counted and announced.
  void CompleteTechnology(Unit* unit, Player* player);
  // Gives every built connectable piece its span or corner by its neighbours.
  void ReconnectWalls();
  // Gives one piece its span or corner by which of its four direct neighbours hold a piece.
  void ShapeWallPiece(Unit* piece, bool east, bool west, bool south, bool north);
  // The centre tile of an object, false when its position is too far off to have one.
  bool CenterTile(const Unit* object, int32_t& tileX, int32_t& tileY) const;
  // The unlink steps shared by the pass, UnlinkObject and DeleteAllObjects for a batch of objects (parts
  // before their objects): the view's and the sound's hold on them, the gate and draw lists, selections, groups,
  // transport jobs, path requests and the placement object, one scan of the object list for any of them, then
  // their destruction; empties the batch. fromDerivedLists also takes them out of the lists the last pass built.
  // References by handle need nothing: they read as none once the object is destroyed.
  void UnlinkAndDestroy(Array<Obj*>& batch, bool fromDerivedLists);
  // The order handlers CarryOutOrder picks by OrderKind: each carries out the front order (a copy of it) for one
  // frame and gives 1 while the unit waits for its path, else 0.
  using OrderHandler = int32_t (World::*)(const StepContext& context, Unit* unit, const Order& order);
  static const OrderHandler kOrderHandlers[kOrderKindCount];
  int32_t CarryOutWait(const StepContext& context, Unit* unit, const Order& order);
  int32_t CarryOutHitObsticle(const StepContext& context, Unit* unit, const Order& order);
  int32_t CarryOutFindPathFailed(const StepContext& context, Unit* unit, const Order& order);
  int32_t CarryOutFutureTarget(const StepContext& context, Unit* unit, const Order& order);
  int32_t CarryOutFindPath(const StepContext& context, Unit* unit, const Order& order);
  int32_t CarryOutMove(const StepContext& context, Unit* unit, const Order& order);
  // The end of the Move leg to the waypoint.
  void FinishJourney(Unit* unit, Vector2D waypoint, float step);
  // Whether the unit could stand at the FindPath order's goal.
  bool PathGoalIsValid(const Unit* unit, const Order& order) const;
  static void RemoveFirstOrder(Unit* unit, uint8_t kind);
  // The terrain of a tile (Land off the map).
  TerrainKind TileKind(int32_t column, int32_t row) const;
  // The tile the moving unit enters next, tested with CheckTileAhead.
  Unit* CheckWayAhead(Unit* unit);
  // Switches the object's part groups to the state (shown, params re-read); the rest are hidden.
  void EnterGroupState(Unit* object, int32_t state, FrameContext* frameContext);
  // 1-based index of the player in players, 0 for none.
  uint32_t PlayerIndex(const Player* player) const;
  // Objects the pass or DeleteAllObjects destroys, the one UnlinkObject destroys, and a sorted copy for the
  // reference scan; kept so a frame allocates nothing.
  Array<Obj*> doomed;
  Array<Obj*> doomedSingle;
  Array<Obj*> sortedDoomed;
};
