// Definitions: what the world loads once per run from the schema: the unit types with their part trees, the
// animation definitions, the effect animations and particle controllers, the computer players' type lists and the
// mission's name lists.
#pragma once

#include <cstdint>

#include "engine/core/Array.h"
#include "engine/core/Random.h"
#include "engine/core/String.h"
#include "game/world/Ani.h"
#include "game/world/ObjectPools.h"
#include "game/world/ParticleController.h"

class Obj;
class TiXmlElement;
class TiXmlNode;
class Unit;
class World;
struct FrameContext;

// What loading the effects tells the screen that waits for it, and the one change the view makes to what loaded:
// its pictures. The lists themselves are the definitions' alone.
class EffectLoadListener {
 public:
  // The loading bar stands at fraction 0-1 of the effects.
  virtual void ShowEffectLoadProgress(float fraction) = 0;
  // An effect animation loaded; its frames may be adjusted for the way the view draws.
  virtual void OnEffectAnimationLoaded(Ani& animation) = 0;
  // A particle controller of the schema loaded with its animations.
  virtual void OnParticleControllerLoaded(const ParticleController& controller) = 0;

 protected:
  ~EffectLoadListener() = default;
};

// The world's per-run definitions. They go with the pools: new pools load them again; a new game keeps them.
class Definitions {
 public:
  explicit Definitions(World& owner);
  // Releases the unit types and controllers while the pools still stand; the animations go with them.
  ~Definitions();
  Definitions(const Definitions&) = delete;
  Definitions& operator=(const Definitions&) = delete;

  // Every definition goes; loading starts over.
  void Release();

  // Animation definitions.
  // The definition loaded from element: the one in animations, else a new one from the "Ani" pool, loaded
  // and kept. Null when the pool is full or the load fails; a failed definition gives its slot back.
  Ani* GetAni(FrameContext* frameContext, TiXmlElement* element);

  // Unit types.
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

  // Effects: the schema's animations and the particle controllers that describe how effects look.
  // Loads the schema's effect animations and then its particle controllers: with oneStep the next animation
  // (S_FALSE while more are left), else all of them. 0 once everything is loaded (at once when it already is);
  // E_FAIL for a faulty schema, which stands from then on so idle frames do not log it again; E_OUTOFMEMORY,
  // which a later call tries again.
  int32_t LoadParticleControllers(TiXmlNode* schema, FrameContext* frameContext, bool oneStep,
                                  EffectLoadListener* listener);
  // Index of the first controller of that exact name, -1 when none.
  int32_t FindParticleController(const char* name) const;
  // The effect animations' index in effectAnimations, first of exactly that name; -1 when none.
  int32_t FindAnimation(const char* name) const;
  // Appends the first effect animation of that name to the controller: 0, E_POINTER without a controller,
  // E_FAIL (logged with "ERROR") when there is none.
  int32_t AddControllerAnimation(ParticleController* controller, const char* name);
  // The first animation of the object's controller for an effect kind (scorch, tracks, laser), bounds-checked:
  // null when the object names none, the byte is 0 or 255, or the controller has no animation.
  Ani* GetEffectAnimation(const Unit* object, int32_t kind) const;
  // Deletes every controller and forgets the effect animations (which animations owns) and a fault found in them;
  // loading starts over.
  void ReleaseParticleControllers();

  // Every Ani definition of the world (the schema's "animations" and the unit animation parts), each loaded once
  // per schema element.
  AniList animations;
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
  Array<String> mutatorNotAllowed;       // sorted names the chosen mutator forbids, asked before the mission's
  uint8_t missionRunning = 0;            // a campaign mission runs: its lists count
  uint8_t missionNotAllowedAll = 0;      // the mission forbids everything its allowed list does not name
  int32_t unitLoadIndex = 0;             // next schema child to load; only ever grows
  String loadFailure;                    // why the last LoadUnits failed: the unit and what of it, for the player
  uint8_t aiListsBuilt = 0;
  Array<ParticleController*> particleControllers;  // owned; one per effect animation first, then the schema's
  Array<Ani*> effectAnimations;         // the schema's "animations" children in file order; owned by animations
  Array<Ani*> weldAnimations;           // the effect animations whose name holds "Weld"
  int32_t effectLoadIndex = 0;          // the next "animations" child to load
  uint8_t effectsLoaded = 0;            // every animation and controller is loaded
  int32_t effectLoadFailure = 0;        // E_FAIL once the schema's effects were found faulty
  TiXmlNode* schemaDocument = nullptr;  // the merged schema new types load from; not owned

  // Definitions number their objects from here up, the game's from 1, so a definition never shares an id with
  // an object of the game and loading them at any time moves no game's ids.
  static constexpr uint32_t kFirstDefinitionId = 0x80000000u;
  ObjectIds ids{kFirstDefinitionId, kFirstDefinitionId};
  // The stream definitions draw from while they load (a random start frame), so when they load never changes a
  // game's numbers; what they draw in play comes from the world's stream.
  RandomStream loadRandom;

 private:
  // Holds a type's footprint to what the placement tests can sweep, logging the cut.
  static void CapFootprint(Unit* unit);
  // The effect loading steps of LoadParticleControllers.
  int32_t LoadEffects(TiXmlNode* schema, FrameContext* frameContext, bool oneStep, EffectLoadListener* listener);

  World& world;
};
