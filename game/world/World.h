// The world simulation: object lists, players, the tile grid, orders, combat and economy.
#pragma once

#include <cstdint>

#include "engine/core/Array.h"
#include "engine/core/Random.h"
#include "engine/core/Vector2D.h"
#include "game/world/Ani.h"
#include "game/world/ObjectPools.h"
#include "game/world/PathGrid.h"
#include "game/world/ParticleController.h"
#include "game/world/Player.h"
#include "game/world/PlayerTables.h"
#include "game/world/Unit.h"

class Bitmap;
struct FrameContext;
class GameTexts;
struct GameSettings;
struct PathRequest;
class TiXmlElement;
class TiXmlNode;
class TransportJob;
class WorldHost;

// The objects of one spatial cell, not owned; an object is in every cell its square meets.
class SpatialCell : public Array<Unit*> {
 public:
  SpatialCell() { SetGrowBy(16); }
};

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

  // Advances the world by step seconds of game time; the step is always handed in, never read from a clock.
  void Update(float step);
  // The world's half of a game reset: every object, transport job, path request and player goes, the
  // statistics timer and samples start again and the next pass rebuilds the cells. The pools and the
  // definitions stay.
  void ResetWorld();
  // Deletes every object and player. Pools already made for this MemoryPoolSize and map share keep the unit types
  // and animation definitions; otherwise those go too and the pools are made afresh, so the types load again. 0,
  // or the pools' failure.
  int32_t ResetPools(int32_t memoryPoolSize, const ObjectPoolSizes& mapShare = {});

  // The pools the world's objects are made in. Declared before every list of objects, so they are destroyed
  // after the objects in them whatever ends the program.
  ObjectPools pools;

  // The world's own random numbers: world code draws only from here, so one seed gives one world whatever the
  // pictures, sounds and menus draw.
  RandomStream random;

  // Animation definitions.
  // Every Ani definition of the world (the schema's "animations" and the unit animation parts), each
  // loaded once per schema element.
  AniList animations;
  // The definition loaded from element: the one in animations, else a new one from the "Ani" pool, loaded
  // and kept. Null when the pool is full or the load fails; a failed definition gives its slot back.
  Ani* GetAni(FrameContext* frameContext, TiXmlElement* element);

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
  // Takes the object out of every transport job, deleting the jobs left without transports or units.
  void RemoveFromTransports(Unit* object);
  // Withdraws the object's path requests and, with alsoRequestsAimedAtIt, those whose goal it is.
  void RemovePathRequests(Unit* object, uint8_t alsoRequestsAimedAtIt);
  // The player object whose UnitId is id, else null.
  Unit* FindObjectById(uint32_t id) const;
  // Sorts the object list into draw order and finds its first and last Tree; the number of objects.
  int32_t SortObjectList();

  Array<Unit*> objects;                 // every world object
  Array<Unit*> playerObjects;           // owned, not Ammo, as of the last pass
  Array<Unit*> projectiles;             // owned Ammo, as of the last pass
  Array<Unit*> obstacles;               // unowned, Occupy non-zero, MaxHealth 0, as of the last pass
  Array<Unit*> gates;                   // placed gates
  Array<Unit*> drawList;                // objects drawn this frame, marked OnScreen
  Array<TransportJob*> transportJobs;   // owned
  PathRequest* pathRequests = nullptr;  // the queue's head; owned
  uint8_t objectListChanged = 0;        // the next pass empties every cell and rebuilds the tree runs
  int32_t firstTreeIndex = 0;
  int32_t lastTreeIndex = 0;
  int32_t objectsDeleted = 0;  // by the current frame's pass
  uint8_t commandMenuDirty = 0;

  // Spatial cells and object queries.
  // Sizes the map and makes its empty cells: (mapWidth / cellTilesX) x (mapHeight / cellTilesY); false when
  // memory runs out (no cells then).
  bool SetMapSize(int32_t newMapWidth, int32_t newMapHeight, int32_t newTileWidth, int32_t newTileHeight);
  int32_t CellsAcross() const { return cellTilesX > 0 ? mapWidth / cellTilesX : 0; }
  int32_t CellsDown() const { return cellTilesY > 0 ? mapHeight / cellTilesY : 0; }
  // Indices of the cells a rectangle of world pixels meets, held to the grid; out is emptied first.
  void QueryCellsInRect(int32_t left, int32_t top, int32_t right, int32_t bottom, Array<int32_t>& out) const;
  // Indices of the cells of the square of half-side radius around the point; out is emptied first.
  void QueryCellsNearPoint(Vector2D point, float radius, Array<int32_t>& out) const;
  // Appends the objects of those cells to out (an object once per cell it is in); out is not emptied.
  void CollectObjectsNearPoint(Vector2D point, float radius, Array<Unit*>& out) const;
  // Appends the objects of source that pass every given test to out (not emptied); a zero mask, null owner or
  // zero squared radius tests nothing. Always 0.
  int32_t SelectObjects(const Array<Unit*>& source, Array<Unit*>& out, const Player* owner, uint32_t classFlags,
                        uint32_t classFlags2, uint32_t excludedFlags, uint32_t attackMask, uint32_t abilities, float x,
                        float y, float radiusSquared) const;
  // Whether the object passes every given test, the class name looked up in its schema element.
  static uint8_t ObjectMatchesClassList(const Unit* object, const String& typeName, const Player* owner,
                                        uint32_t classFlags, uint32_t classFlags2, Vector2D point, float radiusSquared,
                                        const String& className);
  // Live player objects of the owner with all required and not all excluded flags (and the name, when given).
  int32_t CountPlayerObjects(const Player* owner, const String& typeName, uint32_t classFlags, uint32_t classFlags2,
                             uint32_t excludedFlags) const;
  // Entries equal to the name in the build queues of the owner's factories with the required flags.
  int32_t CountQueued(const Player* owner, const String& itemName, uint32_t classFlags) const;
  static int32_t CountQueuedInFactory(const Unit* factory, const String& itemName);
  // Holds the point in [0, worldWidth] x [0, worldHeight]; a point that is not a number goes to 0.
  void ClampToMap(Vector2D& point) const;
  // Both have owners, and they are the same or a's owner names b's as its ally; b's ally is not asked.
  static uint8_t AreAllied(const Unit* a, const Unit* b);
  // Whether the unit names the class in its schema element's "classes" list.
  static bool HasClass(const Unit* unit, const String& className);

  int32_t mapWidth = 0;  // tiles
  int32_t mapHeight = 0;
  int32_t tileWidth = 48;  // pixels
  int32_t tileHeight = 48;
  int32_t cellTilesX = 4;
  int32_t cellTilesY = 4;
  float worldWidth = 0;  // the largest x and y of the world in pixels
  float worldHeight = 0;
  Array<SpatialCell> cells;       // row-major
  Array<int32_t> cellTreeCounts;  // per cell, the length of its leading run of trees
  int32_t maxCellCount = 0;
  int32_t treesKept = 0;
  // Scratch lists the queries' callers share; each use empties them first.
  Array<int32_t> scratchCells;
  Array<Unit*> scratchSelection;
  Array<Unit*> scratchNearby;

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

  // Unit definitions.
  // Loads the unit types of the "schema" element of the document: in one-step mode the next type (1, or 0
  // when every type is loaded), else every type left (0). E_FAIL without a "schema" element, E_OUTOFMEMORY when
  // a pool is full, or a loader's negative result; a failed type leaves no slot taken and is tried again next time.
  int32_t LoadUnits(TiXmlNode* schemaDocument, FrameContext* frameContext, bool oneStep);
  // Builds the part tree of parent from the element's "unit", "stat", "object", "params" and "animation"
  // children, recursively: 0, E_FAIL when an animation cannot be loaded, E_OUTOFMEMORY, or a part's result.
  int32_t LoadUnit(FrameContext* frameContext, TiXmlElement* element, Obj* parent);
  // Reads the type's "classes", "attack" and "bounds" and measures its idle picture.
  void LoadUnitClasses(Unit* unit, FrameContext* frameContext);
  // Fills EffectIndex from the effect attributes: a controller's index, 255 for a unit type's name, else a
  // warning and 0; controllers past 254 cannot be named.
  void CheckUnitEffects(Unit* unit);
  // Index of the first controller of that exact name, -1 when none.
  int32_t FindParticleController(const char* name) const;
  // The first animation below the part (depth first), else the first child of a Barrel when it is one.
  static Obj* FindBarrelAnimation(const Obj* part);
  // Makes the part for definition part d under parent (with a target: the target itself takes d's fields),
  // then its children; keeps two slots of every pool free. 0 or E_OUTOFMEMORY.
  int32_t CloneUnitDefinition(Obj* parent, const Obj* definition, Unit* target);
  // Fills the computer players' type lists once per run, after BuildNameLists.
  void BuildAiBaseLists();
  // Completes missionAllowed with the technologies and the order buttons, then sorts it.
  void BuildNameLists();
  // The unit type of that exact name, else null.
  Unit* FindUnitDef(const char* name) const;
  // Destroys every unit type with its parts and empties the type lists; loading starts over.
  void ReleaseUnitTypes();

  Array<Unit*> unitTypes;                // owned definitions in load order; TypeIndex is the index here
  Array<TiXmlElement*> scratchElements;  // the schema children while types load
  Array<Unit*> aiAttackTypes;            // mobile armed types
  Array<Unit*> aiDefenceTypes;           // static armed types
  Array<Unit*> aiPowerTypes;             // power makers, ground first, most power first
  Array<Unit*> aiMegaTypes;              // mega units
  Array<Unit*> aiStorageTypes;           // ore storage
  Array<Unit*> aiLimitedTypes;           // built once or in limited numbers
  Array<String> missionAllowed;          // sorted names the mission allows
  Array<String> missionNotAllowed;       // sorted names the mission forbids
  int32_t unitLoadIndex = 0;             // next schema child to load; only ever grows
  String loadFailure;                    // why the last LoadUnits failed: the unit and what of it, for the player
  uint8_t aiListsBuilt = 0;

  // Upkeep passes.
  // Once per second of game time: heals and lets conversion fade; also counts the fly-by timer down by the step.
  void RegenerateObjects(float step, float gameTime, bool paused);
  // Starts and stops the object's looping sounds by what it is doing.
  void UpdateUnitLoopSounds(Unit* object, bool paused);
  // Turns every finished connectable piece into a span or a corner by its neighbours.
  void UpdateWallConnections(FrameContext* frameContext);
  // The type's name in the language (text 1000 + 2 x Id) when it has a non-empty one, else the object's name.
  static const char* GetUnitDisplayName(const Unit* object, const GameTexts* texts);

  float regenTimer = 0;
  float flybyTimer = 0;  // seconds of game time until another jet fly-by may sound
  int32_t maxSameLoopSounds = 3;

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
  // Makes and places a world object of that type at the tile, nudged up to jitter pixels: 0, E_FAIL for an
  // unknown name, E_OUTOFMEMORY, or the placement's failure. An object that is not placed is destroyed.
  int32_t CreateMapObject(const char* name, int32_t tileX, int32_t tileY, int32_t jitter, Unit** out);
  // Between these, placed trees do not sort the object list; the end sorts it once. Batches nest.
  void BeginPlacementBatch();
  void EndPlacementBatch();
  // Whether the object may stand where it is; placeFailStage tells how far the check got.
  uint8_t CheckPlaceRequirements(Unit* object, uint8_t withBuffer);
  // The same check with the object moved to the tile's plain position and back.
  uint8_t CheckPlaceRequirementsAt(Unit* object, int32_t tileX, int32_t tileY);
  // Puts the object on the tile, charged and marked: 0 placed, 1 refused (only its position changed), E_FAIL.
  int32_t PlaceBuilding(Unit* object, int32_t tileX, int32_t tileY, uint8_t pay, uint8_t withBuffer);
  // Hands the resource under a completed requirement building to its owner: 1 without a requirement, else 0.
  int32_t ClaimPlaceRequirement(Unit* object);
  uint8_t IsOnResource(const Unit* object) const;
  // Forgets the owner's dangerous locations older than 30 s; whether one is within five tiles of the object.
  uint8_t IsNearDangerousLocation(Unit* object);
  // Moves the object to the first site on rings around centre that takes it: 0 found, 1 none in 30 rings.
  int32_t FindBuildSite(Player* owner, Unit* object, Vector2D centre, uint8_t noBuffer);
  // Makes the type and places it on the first site around centre: 0, 1 no site, E_FAIL, or the refusal.
  int32_t ChooseAiBuildSite(Player* owner, const char* typeName, Vector2D centre, Unit** out, bool checkRequirements,
                            uint8_t pay, uint8_t noBuffer);
  // Makes the type and places it near one of the owner's buildings: 0, 1 no anchor, E_FAIL, or the refusal.
  int32_t PlaceUnitNear(Player* owner, const char* typeName, uint8_t preferSameType, Unit** out);
  // Surrounds the owner's base with walls and gates, drawn on workBitmap (map-sized scratch, cleared first).
  void BuildWallRun(Player* owner, int32_t margin, const char* wallTypeName, Bitmap& workBitmap);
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
  // Build rules, technologies, ore and kills as making objects meets them.
  bool CheckBuildRequirements(Unit* object, Player* owner, bool notify);
  bool CheckPrecedences(Player* owner, Unit* object);
  void ApplyTechnology(Unit* object);
  void ApplyTechnologyToOwned(Unit* technology);
  void ApplyOwnedTechnologies(Unit* object);
  void ApplyCoolingTowers(Player* player);
  int32_t AddOre(Player* player, int32_t amount, bool gathered);
  void AddKill(Unit* unit, uint8_t announce);

  TiXmlNode* schemaDocument = nullptr;   // the merged schema new types load from; not owned
  FrameContext* frameContext = nullptr;  // what definitions load with and parts re-read; not owned
  int32_t placeFailStage = 0;            // 1 bounds, 2 tiles, 3 objects, 4 requirement
  int32_t siteSearchRadius = 0;          // pixels added to the next site search's first ring
  int32_t placementBatchDepth = 0;
  uint8_t placementBatchHasTrees = 0;

  // Movement, the object step, orders and visibility.
  // The world's share of one Playing frame in its order, for runs without the shell: the path counters reset,
  // animations, the object pass with each object's step and orders, the push-apart, the crowded cell, the
  // missile defence (not while paused), regeneration, the path requests by the expansion budget (not while
  // paused), the list pass, the player statistics and the visibility pass.
  void RunFramePasses(FrameContext* frameContext);
  // The object pass: every player object's step and then, when it may act, its targeting, order and new orders.
  void UpdateObjects(FrameContext* frameContext);
  // Advances one object by the context's step: clocks, the end of a dead object, production and motion.
  void UpdateObject(Unit* object, FrameContext* frameContext);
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
  // What follows a death: an object without owner is drawn into the ground and removed; an owned one is
  // removed by its own object step, which leaves its wreck.
  void OnObjectDestroyed(Unit* object, uint8_t skipEffects);
  // Production, construction, targeting, new orders, landing: the steps their own passes fill in.
  void UpdateProduction(Unit* object, FrameContext* frameContext);
  int32_t UpdateTargeting(FrameContext* frameContext, Unit* unit);
  int32_t IssueOrders(FrameContext* frameContext, Unit* unit);
  static bool CanAttack(const Unit* unit, const Obj* target);
  static bool IsInRange(const Unit* unit, const Obj* target);
  void UpdateLanding(Unit* unit, bool force);

  // The tile ahead at (tileX, tileY): crushes the trees and enemy soldiers a crusher runs over there and gives
  // the first object that blocks the unit on it, else null.
  Unit* CheckTileAhead(Unit* unit, int32_t tileX, int32_t tileY);
  // The unit's answer to being blocked: follow, wait, attack a foreign gate, or ask for its path again.
  void HandleBlockedUnit(Unit* unit, Unit* blocker);
  // Carries out the unit's front order for one frame: 1 while its FindPath waits for a path, else 0.
  int32_t CarryOutOrder(FrameContext* frameContext, Unit* unit);
  // Moves a footprint's centre tile to its corner tile.
  static void FootprintOrigin(const Unit* unit, int32_t& column, int32_t& row);
  // Once per 0.1 s of game time, one player's sight and every tile's occupancy, the players taking turns.
  void UpdateVisibility(float step);
  // Sets the visible and explored bits of a player (bit) over tiles x0 .. x1 - 1 of a row, held to the map.
  void MarkSpanVisible(int32_t row, int32_t x0, int32_t x1, uint32_t bit);
  // Clears the bits over tiles x0 .. x1 - 1 of a row, held to the map.
  void ClearSpanBits(int32_t row, int32_t x0, int32_t x1, uint32_t bits);
  // The filled disc of radius tiles around a tile, marked visible for bits or (clear) cleared of them.
  void FillDisc(int32_t tileX, int32_t tileY, int32_t radius, uint32_t bits, bool clear);

  // Tiles the path searches may expand in one frame of RunFramePasses: about 0.05 s of search on the benchmark
  // machine (bench_pathsearch's "path expansions per 0.05 s"), counted rather than timed so runs repeat.
  static constexpr int32_t kPathExpansionsPerFrame = 650000;
  float visibilityTimer = 0.2f;         // game time since the last visibility pass; the first call runs one
  int32_t visibilityPlayer = 0;         // index of the player of the next visibility pass
  FrameContext* passContext = nullptr;  // the shell's frame context while the passes run, else null
  int32_t objectUpdateCount = 0;        // objects stepped in this frame's object pass
  uint32_t passFrames = 0;              // frames run through RunFramePasses; tracks are laid on odd ones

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
  // Path requests and path computation (PathRequests.cpp). The queue's head is pathRequests above.
  float pathTime = 0;          // seconds of grid search this frame
  int32_t pathCount = 0;       // ComputePath calls this frame
  int32_t pathExpansions = 0;  // tiles the grid searches expanded this frame
  // Starts a frame's path counters from 0; the Playing frame calls it at the start of each world step.
  void ResetPathCounters();
  // Serves queued requests in order while this frame's search time is below 0.05 s (the first always).
  void ServePathRequests();
  // The same with a budget of expanded tiles instead of time, so that seeded runs repeat on any machine.
  void ServePathRequests(int32_t expansionBudget);
  // Appends the Move orders to the goal object or point: 1 done (or nothing needed), 2 no path.
  int32_t ComputePath(Unit* unit, Unit* goalObject, float goalX, float goalY, int32_t margin, bool freeGoal);
  // Takes a FindPath at the front of the queue out and computes its path at once.
  void StartQueuedFindPath(Unit* unit);
  // Sets or clears the goal mark over the goal object's tiles and, where free, the margin ring around them.
  void MarkGoalArea(const Unit* goalObject, int32_t tileX, int32_t tileY, int32_t margin, int32_t set);
  // Sets or clears the own mark under the unit (its circles, else its footprint).
  void MarkOwnTiles(const Unit* unit, int32_t set);
  // Opens every gate for a search by the player (restore 0; other sides' gates cost 400) or puts them back.
  void MarkGatesForPlayer(const Player* player, int32_t restore);
  // Drops the Move orders that a clear straight segment between two others can replace.
  void SmoothPath(Unit* unit);
  // Appends a straight Move to the point.
  void AppendMove(Unit* unit, Vector2D point);
  // Appends the turning-arc Moves of an aircraft from start to goal (radius 0: its TurnRadius); false when only
  // a straight Move was appended.
  bool PlanTurnArc(Unit* unit, Vector2D start, Vector2D goal, float radius);
  // Sets the playing byte of the animations of the object's default and idle part groups, recursively.
  static void SetAnimationsRunning(Obj* object, bool running);

  // Effects: the schema's animations and the particle controllers that describe how effects look. The view
  // loads them (WorldView::LoadParticleControllers); they go with the pools, so each game loads them again.
  // The effect animations' index in effectAnimations, first of exactly that name; -1 when none.
  int32_t FindAnimation(const char* name) const;
  // Appends the first effect animation of that name to the controller: 0, E_POINTER without a controller,
  // E_FAIL (logged with "ERROR") when there is none.
  int32_t AddControllerAnimation(ParticleController* controller, const char* name);
  // The first animation of the object's controller for an effect kind (scorch, tracks, laser), bounds-checked:
  // null when the object names none, the byte is 0 or 255, or the controller has no animation.
  Ani* GetEffectAnimation(const Unit* object, int32_t kind) const;
  // Deletes every controller and forgets the effect animations (which animations owns); loading starts over.
  void ReleaseParticleControllers();
  // Advances every object's animation instances by the game step; a disabled object's stand still.
  void AdvanceAnimations(float step);

  Array<ParticleController*> particleControllers;  // owned; one per effect animation first, then the schema's
  Array<Ani*> effectAnimations;  // the schema's "animations" children in file order; owned by animations
  Array<Ani*> weldAnimations;    // the effect animations whose name holds "Weld"
  int32_t effectLoadIndex = 0;   // the next "animations" child to load
  uint8_t effectsLoaded = 0;     // every animation and controller is loaded

  // Determinism.
  // 64-bit FNV-1a over the objects in UnitId order, the players' counts, the path requests, the tile flags and
  // the random stream.
  uint64_t Digest() const;

 private:
  // The object's display name in the language.
  const char* DisplayName(const Unit* object) const;
  // Shows a message to one player (null: everyone).
  void TellPlayer(const Player* player, const char* text);
  // Steps 6 and 7 of starting an object: guns ready, computer players' units on Defend, the announcements.
  void PrepareNewObject(Unit* unit, Player* player);
  // Completes a technology at once: applied, added, counted and announced.
  void CompleteTechnology(Unit* unit, Player* player);
  // Whether the site's terrain takes an object that needs the big water or a mega unit's tiles.
  bool TerrainClassAllows(const Unit* object, int32_t tileX, int32_t tileY) const;
  // Gives every built connectable piece its span or corner by its neighbours.
  void ReconnectWalls();
  // Kills an object that a new building stands over and handles its destruction.
  void KillBuiltOver(Unit* object);
  // Enters the object into the cells its square meets.
  void InsertIntoCells(Unit* object, int32_t cellWidth, int32_t cellHeight);
  // Removes a tree from the leading tree runs of the cells that hold it.
  void RemoveTreeFromCells(const Unit* tree);
  // The centre tile of an object, false when its position is too far off to have one.
  bool CenterTile(const Unit* object, int32_t& tileX, int32_t& tileY) const;
  // The unlink steps shared by the pass, UnlinkObject and DeleteAllObjects for a batch of objects (parts
  // before their objects), one scan of the world clearing every reference to any of them, then their
  // destruction; empties the batch. fromDerivedLists also takes them out of the lists the last pass built.
  void UnlinkAndDestroy(Array<Obj*>& batch, bool fromDerivedLists);
  // The host's settings, or the defaults without a host.
  const GameSettings& Settings() const;
  // Steps of the order execution: the remembered target, the path order, the Move leg and its end.
  void CarryOutFutureTarget(Unit* unit, const Order& order);
  int32_t CarryOutFindPath(Unit* unit, const Order& order);
  void CarryOutMove(FrameContext* frameContext, Unit* unit, const Order& order);
  void FinishJourney(Unit* unit, Vector2D waypoint, float step);
  // Whether the unit could stand at the FindPath order's goal.
  bool PathGoalIsValid(const Unit* unit, const Order& order) const;
  static void RemoveFirstOrder(Unit* unit, uint8_t kind);
  // The terrain of a tile (Land off the map) and of an object's tile.
  TerrainKind TileKind(int32_t column, int32_t row) const;
  TerrainKind ObjectTerrainKind(const Unit* object) const;
  // The tile the moving unit enters next, tested with CheckTileAhead.
  Unit* CheckWayAhead(Unit* unit);
  // Gives one tree Remove when a pool is nearly full.
  void RelieveObjectPools();
  // The world centres of the unit's collision circles from its own type's offsets.
  void RefreshSpheres(Unit* object);
  // Holds a type's footprint to what the placement tests can sweep, logging the cut.
  static void CapFootprint(Unit* unit);
  // Switches the object's part groups to the state (shown, params re-read); the rest are hidden.
  void EnterGroupState(Unit* object, int32_t state, FrameContext* frameContext);
  // 1-based index of the player in players, 0 for none.
  uint32_t PlayerIndex(const Player* player) const;
  // Path computation steps (PathRequests.cpp).
  void ServeRequests(bool byExpansions, int32_t expansionBudget);
  bool AppendTurnArc(Unit* unit, Vector2D start, Vector2D goal, float radius);
  bool SegmentIsClear(const Unit* unit, Vector2D from, Vector2D to, int32_t unitTileX, int32_t unitTileY) const;
  // Replaces a taken goal tile by a random free one nearby; false when too few are free.
  bool FreeGoalTile(Unit* unit, int32_t& goalX, int32_t& goalY);
  Array<Point> pathTiles;
  Array<Point> freeGoalCandidates;
  bool lastPathSearched = false;  // the latest ComputePath ran a grid search

  WorldHost* host = nullptr;
  // Objects the pass or DeleteAllObjects destroys, the one UnlinkObject destroys, and a sorted copy for the
  // reference scan; kept so a frame allocates nothing.
  Array<Obj*> doomed;
  Array<Obj*> doomedSingle;
  Array<Obj*> sortedDoomed;
};
