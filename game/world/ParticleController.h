// ParticleController: the schema's description of how an effect looks and moves, named by the unit types' effects.
#pragma once

#include <cstdint>

#include "engine/core/Array.h"
#include "engine/core/String.h"
#include "game/world/ObjBase.h"

class Ani;
struct FrameContext;

// A point of three floats from the schema; only x and y are used.
struct ControllerPoint {
  float x = 0;
  float y = 0;
  float z = 0;
};

// One effect's look: which animations its particles show, where and how fast they appear, how long they live,
// how many are emitted and how often, and whether the emitter follows a unit. Made on the heap, owned by the
// world's controller list; the animations are the world's.
class ParticleController : public ObjBase {
 public:
  // An emission limit that stands for "no limit".
  static constexpr int32_t kUnlimited = 1000000000;

  ParticleController();
  ~ParticleController() override = default;
  ParticleController(const ParticleController&) = delete;
  ParticleController& operator=(const ParticleController&) = delete;

  // Reads the attributes; a missing or malformed one keeps its default. 0.
  virtual int32_t LoadXml(FrameContext* frameContext, TiXmlElement* element);

  String Name;
  String AnimationName;  // the single animation, when given
  float Chance = 100;
  bool OnlyGenWhenVisible = true;
  bool TrackUnit = false;
  bool OnlyWhenMoving = true;
  bool MapParticleToUnit = false;
  bool UnderUnits = false;
  bool NumGenBasedOnUnitSize = false;
  bool PosBasedOnUnitSize = false;
  bool NumGenBasedOnUnitRange = false;
  bool PosBasedOnUnitRange = false;
  ControllerPoint PosMin, PosMax;
  ControllerPoint DirMin, DirMax;
  float LifeMin = 0, LifeMax = 0;
  float SpeedMin = 0, SpeedMax = 0;
  float FPSMin = 0, FPSMax = 0;
  float DelayMin = 0, DelayMax = 0;
  float IntervalMin = 0, IntervalMax = 0;
  int32_t StartFrameMin = 0, StartFrameMax = 0;
  int32_t SpawnMin = 1, SpawnMax = 2;
  int32_t TerrainSpecificAnimations = 0;
  Array<Ani*> Animations;  // not owned
};
