// WorldHost: what the world tells the layers above it: its outward events, and what it reports upward.
#pragma once

#include <cstdint>

#include "engine/core/Vector2D.h"

class Obj;
class Unit;
struct WorldMessage;

// The kinds of effect a unit type names a particle controller for (a unit's EffectIndex is indexed by them).
enum EffectKind : int32_t {
  EffectProjectile = 0,
  EffectTrail = 1,
  EffectScorch = 2,
  EffectTracks = 3,
  EffectMuzzle = 4,
  EffectAttackHit = 5,
  EffectExplosion = 6,
  EffectSparks = 7,
  EffectSmoke = 8,
  EffectContrail = 9,
};

// What became of an object that the layers above announce (with a sound); they read the object for the rest.
enum class ObjectEvent : int32_t {
  MegaUnitStarted = 0,  // work began on a mega unit of a side that is neither the local player nor its ally
  Completed = 1,        // construction finished: a building, a wall or a unit
  Promoted = 2,         // a new unit of the local player starts as a veteran
  Researched = 3,       // the local player completed a technology
};

// The one connection from the world to the game around it; the shell implements it and hands it to the world.
// Every call tells; none asks, so nothing above the world can change what the world does. A world without a
// host runs on its own: each call's default does nothing.
class WorldHost {
 public:
  // The object is leaving the world: what the layers above hold of it goes (a view lock on it with the mission's
  // focus and the pause that focus set, the particle emitters whose source it is, the sounds it plays).
  virtual void ObjectDestroyed(const Obj* /*object*/) {}
  // Something became of an object that the layers above announce.
  virtual void OnObjectEvent(ObjectEvent /*event*/, const Unit* /*object*/) {}
  // A message for a player, by text number and arguments; the layers above fill it in the player's language.
  virtual void ShowMessage(const WorldMessage& /*message*/) {}
  // The particle emitter that the object's type names for the effect kind (EffectKind) starts, following source,
  // at position (null: the object's): 0 made, 1 nothing to do, negative when it could not be made. No world
  // decision may wait on it.
  virtual int32_t SpawnEffect(int32_t /*kind*/, Unit* /*object*/, Unit* /*source*/, const Vector2D* /*position*/) {
    return 1;
  }

  // A numbered sound event for an object (whose type gives its own sounds), an emitter (the object heard, when it
  // is near the view) and a world point; any may be null. Sounds never change the world.
  virtual void PlaySound(int32_t /*event*/, const Unit* /*object*/, const Unit* /*emitter*/,
                         const Vector2D* /*position*/) {}

  // The screen shakes for that many seconds at normal game speed.
  virtual void ShakeScreen(float /*seconds*/) {}
  // The screen flashes white for that many seconds (a blast that whites it out).
  virtual void FlashScreen(float /*seconds*/) {}
  // Sparking arcs over a disc: count of them within radius of centre, each living about duration seconds. Where
  // they fall and how long each lives is the view's to draw.
  virtual void AddShockParticles(Vector2D /*centre*/, float /*radius*/, int32_t /*count*/, float /*duration*/) {}
  // Every sound playing for the object stops (it was destroyed; its wreck is silent).
  virtual void StopSoundsOf(const Unit* /*object*/) {}
  // A numbered sound event plays for the object (null: none) at the position (null: the object's, or none).
  void PlaySound(int32_t soundEvent, const Unit* object, const Vector2D* position) {
    PlaySound(soundEvent, object, nullptr, position);
  }
  // A mega unit hit the victim: the voice that answers it may play (the view decides whether the victim is on
  // screen and whether the voice has rested long enough).
  virtual void MegaUnitAttacked(const Unit* /*victim*/) {}
  // The named help topic is shown to the user, once per topic.
  virtual void ShowHelpTopicOnce(const char* /*topic*/) {}
  // The user's headquarters was destroyed: its warnings start counting afresh.
  virtual void ResetHeadquartersWarning() {}

  // Terrain marks. The object is drawn once into the terrain picture as it looks now, in its owner's colour, so
  // that it stays on the ground (a wreck, a crushed tree).
  virtual void DrawIntoTerrain(Unit* /*object*/) {}
  // A scorch mark of the object's size is burnt into the terrain picture at its position.
  virtual void AddScorchMark(const Unit* /*object*/) {}
  // The moving ground object lays its track marks (every other step).
  virtual void UpdateTracks(Unit* /*object*/) {}

  // The factory is at work this step: its working sound is kept up.
  virtual void PlayFactoryBuildSound(const Unit* /*factory*/) {}
  // Welding sparks of the object's work (a repair or a conversion under way) fly at the point.
  virtual void SpawnWeldEffect(const Unit* /*object*/, Vector2D /*position*/) {}

  // Reports upward. The local player's selection changed: the command menu is to be built again.
  virtual void RebuildCommandMenu() {}
  // The local player's panels are to be drawn again (a queue changed without changing the world).
  virtual void RefreshPanels() {}
  // The local player asked a lab for research: the research screen opens.
  virtual void OpenResearchScreen() {}
  // The unit types load in full: the loading bar (and the plain progress line) stand at fraction 0-1.
  virtual void ShowUnitLoadProgress(float) {}

 protected:
  ~WorldHost() = default;
};
