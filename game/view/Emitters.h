// Emitters: the effects the world asks for, each emitting particles into a list as its controller describes.
#pragma once

#include <cstdint>

#include "engine/core/Vector2D.h"
#include "game/world/WorldHost.h"  // EffectKind

class AniInst;
class AnimatedParticleList;
class ParticleController;
class Unit;
struct FrameContext;

// One emitter: a counted burst that ends, or a stream that follows its source while the source lives. Made in
// the world's "Emitter" pool, never on the heap. Every random number comes from the pictures' and sounds' stream,
// so the world's numbers never depend on what is drawn.
class Part {
 public:
  Part() = default;
  virtual ~Part() = default;
  Part(const Part&) = delete;
  Part& operator=(const Part&) = delete;

  // Advances the emitter and emits what is due: 1 when it moved its tracked particle (and emitted nothing), else 0.
  virtual int32_t Update(const FrameContext& context, AnimatedParticleList& list, int32_t maxEmissions);
  // Emitters draw nothing themselves.
  virtual int32_t Draw(FrameContext*) { return 0; }

  // Sets the emitter up for a controller, a source (followed only with TrackUnit) and an origin: 0, or E_FAIL
  // without a controller. The context gives the tile size.
  int32_t Init(const FrameContext& context, ParticleController* newController, Unit* newSource,
               const Vector2D* newOffset);
  // Emits one particle (two with a mirrored build offset): 0, or 1 when a tracked emitter may not emit now.
  int32_t EmitParticle(const FrameContext& context, AnimatedParticleList& list);

  float age = 0;
  float nextEmission = 0;  // seconds until the next emission; due while below 0
  float rateFactor = 1.0f;
  int32_t emitted = 0;  // emissions attempted so far
  int32_t limit = 1;
  int32_t terrainIndex = 0;  // which animation a terrain-specific controller shows: 1 on water, else 0
  Unit* source = nullptr;
  Vector2D offset{0, 0};
  Vector2D spreadMin{0, 0};
  Vector2D spreadMax{0, 0};
  ParticleController* controller = nullptr;
  AniInst* trackedInstance = nullptr;  // the last particle's instance, with MapParticleToUnit
};
