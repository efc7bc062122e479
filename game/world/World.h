// The world simulation: object lists, players, the tile grid, orders, combat and economy.
#pragma once

#include <cstdint>

#include "engine/core/Array.h"
#include "engine/core/Random.h"
#include "engine/core/Vector2D.h"
#include "game/world/Ani.h"
#include "game/world/ObjectPools.h"
#include "game/world/ParticleController.h"
#include "game/world/Player.h"
#include "game/world/PlayerTables.h"
#include "game/world/Unit.h"

struct FrameContext;
class GameTexts;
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
  // Deletes every object and player. Pools already made for this MemoryPoolSize keep the unit types and animation
  // definitions; otherwise those go too and the pools are made afresh, so the types load again. 0, or the pools'
  // failure.
  int32_t ResetPools(int32_t memoryPoolSize);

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
  // 64-bit FNV-1a over the objects in UnitId order, the players' counts and the random stream.
  uint64_t Digest() const;

 private:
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
  // Holds a type's footprint to what the placement tests can sweep, logging the cut.
  static void CapFootprint(Unit* unit);
  // Switches the object's part groups to the state (shown, params re-read); the rest are hidden.
  void EnterGroupState(Unit* object, int32_t state, FrameContext* frameContext);
  // 1-based index of the player in players, 0 for none.
  uint32_t PlayerIndex(const Player* player) const;

  WorldHost* host = nullptr;
  // Objects the pass or DeleteAllObjects destroys, the one UnlinkObject destroys, and a sorted copy for the
  // reference scan; kept so a frame allocates nothing.
  Array<Obj*> doomed;
  Array<Obj*> doomedSingle;
  Array<Obj*> sortedDoomed;
};
