// Emitters: setting one up from its controller and source, advancing it and emitting its particles.
#include "game/view/Emitters.h"

#include <cmath>

#include "engine/core/MathHelpers.h"
#include "engine/core/Random.h"
#include "engine/core/Result.h"
#include "game/view/ParticleList.h"
#include "game/world/Ani.h"
#include "game/world/AniInst.h"
#include "game/world/FrameContext.h"
#include "game/world/ObjectPools.h"
#include "game/world/ParticleController.h"
#include "game/world/Unit.h"

// Sets up emitters from a controller and turns elapsed time into particles in an
// AnimatedParticleList. Init must succeed first: it copies the ranges and limits that Update and
// EmitParticle rely on. Update then either moves the one particle it tracks or counts down
// nextEmission and calls EmitParticle for each emission that is due. EmitParticle picks place,
// speed, lifetime and animation at random within the controller's ranges, and shifts them by the
// source when one is followed.
static_assert(sizeof(Part) <= kEmitterSlotBytes, "the Emitter pool's slots must hold an emitter");

namespace {

// A fraction from 0 to 1 of the pictures' and sounds' stream.
float Fraction() { return static_cast<float>(Rand()) * RandomScale; }

float Between(float low, float high) { return low + Fraction() * (high - low); }

constexpr float kPi = 3.1415927f;

// A vector turned by whole degrees; (0, 0) stays.
Vector2D Rotated(Vector2D v, float degrees) {
  // The cast below drops the fraction, so 45.9 degrees turns by 45.
  if (v.x == 0 && v.y == 0) return v;
  RotateVector(v, static_cast<float>(static_cast<int32_t>(degrees)));
  return v;
}

}  // namespace

int32_t Part::Init(const FrameContext& context, ParticleController* newController, Unit* newSource,
                   const Vector2D* newOffset) {
  if (!newController) return E_FAIL;
  const ParticleController& c = *newController;
  if (newOffset) offset = *newOffset;
  controller = newController;
  // An untracked source still serves for the size and range scaling below, but it isn't kept, so
  // the emitter never reads it again.
  source = c.TrackUnit ? newSource : nullptr;
  age = 0;
  nextEmission = Between(c.DelayMin, c.DelayMax);
  // A SpawnMax of 0 makes an unlimited stream. A range excludes its upper end: 5 to 8 gives 5, 6
  // or 7 emissions.
  if (c.SpawnMax == 0) {
    limit = ParticleController::kUnlimited;
  } else {
    limit = c.SpawnMin == c.SpawnMax ? 0 : c.SpawnMin + Rand() % (c.SpawnMax - c.SpawnMin);
  }
  spreadMin = Vector2D(c.PosMin.x, c.PosMin.y);
  spreadMax = Vector2D(c.PosMax.x, c.PosMax.y);
  if (!newSource) return S_OK;
  if (c.PosBasedOnUnitSize) {
    spreadMin *= newSource->CollisionRad;
    spreadMax *= newSource->CollisionRad;
  }
  if (c.PosBasedOnUnitRange) {
    spreadMin *= newSource->Range;
    spreadMax *= newSource->Range;
  }
  const float tileArea = static_cast<float>(context.TileWidth) * static_cast<float>(context.TileHeight);
  // Bigger sources emit proportionally more particles at proportionally shorter intervals.
  const auto scaleByFootprint = [&](float radius) {
    // The circle's area in tiles: radius 32 on 32 by 32 tiles gives about 3.14, so a limit of 10
    // becomes 32 and the intervals shrink to about 0.32 of their length.
    const float area = kPi * radius * radius / tileArea;
    // A zero radius would otherwise make the rate factor infinite, and a zero tile area would do
    // the same to the limit.
    if (!(area > 0) || !(tileArea > 0)) return;
    if (limit != ParticleController::kUnlimited)
      limit = static_cast<int32_t>(std::ceil(static_cast<float>(limit) * area));
    rateFactor = 1.0f / area;
  };
  if (c.NumGenBasedOnUnitSize) scaleByFootprint(newSource->CollisionRad);
  if (c.NumGenBasedOnUnitRange) scaleByFootprint(newSource->Range);
  return S_OK;
}

int32_t Part::Update(const FrameContext& context, AnimatedParticleList& list, int32_t maxEmissions) {
  const float step = context.TimeStep;
  age += step;
  nextEmission -= step;
  if (trackedInstance && source) {
    // The instance is looked up rather than used directly; once the list no longer holds it, the
    // emitter falls through to emitting again.
    const int32_t held = list.FindParticle(trackedInstance);
    if (held >= 0) {
      list.particles[held].position = source->Pos + Rotated(source->BuildOffset, source->Rot);
      return 1;
    }
  }
  if (!controller) return 0;
  int32_t emissions = 0;
  // A long step catches up: with nextEmission at -0.25 and intervals of 0.1, three emissions bring
  // it to 0.05. What maxEmissions cuts off stays due for the next call.
  while (nextEmission < 0 && emitted < limit && emissions < maxEmissions) {
    EmitParticle(context, list);
    // Counted whatever EmitParticle returns, so attempts made while the source is still or off
    // screen also use up the limit.
    ++emitted;
    ++emissions;
    nextEmission += Between(controller->IntervalMin, controller->IntervalMax) * rateFactor;
  }
  return 0;
}

int32_t Part::EmitParticle(const FrameContext&, AnimatedParticleList& list) {
  const ParticleController& c = *controller;
  const int32_t animationCount = c.Animations.Count();
  // A controller without animations has nothing to show.
  if (animationCount == 0) return 0;
  Vector2D point(Between(spreadMin.x, spreadMax.x), Between(spreadMin.y, spreadMax.y));
  point += offset;
  Ani* animation = c.Animations[Rand() % animationCount];
  float lifetime = Between(c.LifeMin, c.LifeMax);
  Vector2D velocity(0, 0);
  float speed = 0;
  if (c.SpeedMax != 0) {
    // The direction isn't brought to length 1, so its length scales the speed too.
    const Vector2D direction(Between(c.DirMin.x, c.DirMax.x), Between(c.DirMin.y, c.DirMax.y));
    speed = Between(c.SpeedMin, c.SpeedMax);
    velocity = direction * speed;
  }
  bool mirrored = false;
  Vector2D mirrorPoint(0, 0);
  if (c.TrackUnit && source) {
    if (c.OnlyWhenMoving && source->Velocity.x == 0 && source->Velocity.y == 0) return 1;
    // The flag comes from the last BuildDrawList, so a tracked source outside the drawn area emits
    // nothing.
    if (!source->HasClassFlags2(ClassFlag2::OnScreen)) return 1;
    if (c.TerrainSpecificAnimations != 0) {
      const int32_t angle = Rand() % 360;
      const Vector2D unit(CosDeg(angle), SinDeg(angle));
      // Replaces the spread and offset chosen above with a point on a ring around the source. Here
      // DirMax.x scales the ring's radius and DirMax.y the share of the source's velocity passed
      // on.
      point = unit * (source->CollisionRad * c.DirMax.x);
      velocity = unit * speed + source->Velocity * c.DirMax.y;
      const int32_t terrain =
          terrainIndex < 0 ? 0 : (terrainIndex < animationCount ? terrainIndex : animationCount - 1);
      animation = c.Animations[terrain];
    }
    point += source->Pos;
    const Vector2D build = source->BuildOffset;
    if (build.x != 0 || build.y != 0) {
      if (build.x != 0) {
        mirrored = true;
        // Must be taken before the point itself moves. With build offset (10, 4), Rot 0 and the
        // point at (100, 100), the pair lands at (90, 104) and (110, 104).
        mirrorPoint = point + Rotated(Vector2D(-build.x, build.y), source->Rot);
      }
      point += Rotated(build, source->Rot);
    }
  }
  // Without a lifetime a particle lives one play of its animation; a still picture (no frame rate) one second.
  if (c.LifeMax == 0)
    lifetime = animation && animation->FPS > 0 ? static_cast<float>(animation->NumFrames) / animation->FPS : 1.0f;
  const auto emitAt = [&](Vector2D at) -> AniInst* {
    AniInst* instance = list.TakeInstance(animation);
    if (!instance) return nullptr;
    Particle particle;
    particle.position = at;
    particle.velocity = velocity;
    particle.lifetime = lifetime;
    particle.animation = instance;
    // The particle already carries an instance, so when the list refuses it, it goes through
    // OnRemove instead of just being dropped.
    if (!list.Append(particle)) {
      list.OnRemove(particle);
      return nullptr;
    }
    if (c.StartFrameMax != 0) {
      const int32_t span = c.StartFrameMax - c.StartFrameMin;
      instance->SetFrame(span == 0 ? 0 : c.StartFrameMin + Rand() % span);
    }
    return instance;
  };
  if (mirrored) emitAt(mirrorPoint);
  AniInst* instance = emitAt(point);
  // Only the unmirrored particle is tracked. If none could be made this is null, and the next
  // Update emits as usual instead of following.
  if (c.MapParticleToUnit) trackedInstance = instance;
  return 0;
}
