// The world view's effects: the effects' load through the world's definitions, the emitters and the particle pass.
#include "game/view/WorldView.h"

#include <tinyxml.h>

#include <cstring>
#include <new>

#include "engine/core/EngineLog.h"
#include "engine/core/Result.h"
#include "engine/graphics/Bitmap.h"
#include "game/terrain/TerrainMap.h"
#include "game/services/GameSettings.h"
#include "game/world/AniInst.h"
#include "game/world/FrameContext.h"
#include "game/world/World.h"

namespace {

// Turns a null text into an empty one, because strcmp and the log's %s both need a real string.
const char* TextOf(const String& text) { return text.Text() ? text.Text() : ""; }

// Darkens a water picture for the plain water style: black at a quarter's opacity over it, then half brightness.
void DarkenWater(Ani& animation) {
  // The pictures are changed in place, so a second pass over the same animation would darken it
  // again.
  for (Bitmap* frame : animation.Frames) {
    if (!frame || !frame->pixels) continue;
    const size_t count = size_t(frame->width) * frame->height;
    for (size_t i = 0; i < count; ++i) {
      const uint32_t pixel = frame->pixels[i];
      uint32_t darkened = 0;
      for (int shift = 0; shift <= 16; shift += 8) {
        const uint32_t channel = (pixel >> shift) & 0xFF;
        // Whole-number steps: a channel of 200 becomes 200 * 191 / 255 = 149, then 74. The result
        // never exceeds 95, so it cannot spill into the next channel, and the top byte is kept as
        // it was.
        darkened |= ((channel * (255 - 64) / 255) / 2) << shift;
      }
      frame->pixels[i] = (pixel & 0xFF000000u) | darkened;
    }
  }
}

}  // namespace

// The view keeps references to all four arguments, so they must outlive it.
WorldView::WorldView(World& viewedWorld, FrameContext& frameContext, const GameSettings& gameSettings,
                     TiXmlNode& schemaRoot)
    : world(viewedWorld), frame(frameContext), settings(gameSettings), schema(schemaRoot) {
  emitters.SetGrowBy(32);
  scratchCells.SetGrowBy(32);
}

// The emitters' memory belongs to the world's pool, so the world must still exist when its view is
// destroyed.
WorldView::~WorldView() { ResetParticles(0, 0); }

int32_t WorldView::LoadParticleControllers(int32_t oneStep) {
  // The view passes itself as the listener, so the loader reports progress, animations and
  // controllers to the three methods below.
  return world.definitions.LoadParticleControllers(&schema, &frame, oneStep != 0, this);
}

void WorldView::ShowEffectLoadProgress(float fraction) {
  if (loadingProgress) loadingProgress->UpdateLoadingBar(0, fraction);
}

void WorldView::OnEffectAnimationLoaded(Ani& animation) {
  const char* name = TextOf(animation.Name);
  if (settings.StippledWater == 0 && (std::strcmp(name, "Ocean") == 0 || std::strcmp(name, "Ice") == 0))
    DarkenWater(animation);
}

// This only logs. The controller stays in use, and UpdateParticles enforces the bound by passing
// it to every emitter update.
void WorldView::OnParticleControllerLoaded(const ParticleController& controller) {
  // Such a controller would emit its whole unlimited count at once; each update is held to a list's pool.
  if (controller.SpawnMax == 0 && controller.IntervalMax <= 0) {
    EngineLog("Particle controller %s is unlimited without an interval; it emits at most %d particles an update\n",
              TextOf(controller.Name), kMaxEmissionsPerUpdate);
  }
}

Part* WorldView::TakeEmitter() {
  void* slot = world.pools.emitter.Alloc(sizeof(Part));
  // The emitter is built inside pool memory, so it must be ended by an explicit destructor call
  // and the pool's Free, never by delete.
  return slot ? new (slot) Part() : nullptr;
}

// Ownership passes to the view even on failure: if the list cannot grow, the emitter is destroyed
// here and the caller's pointer is dead.
int32_t WorldView::AddEmitter(Part* emitter) {
  if (!emitter) return E_POINTER;
  if (!emitters.Add(emitter)) {
    emitter->~Part();
    world.pools.emitter.Free(emitter);
    return E_OUTOFMEMORY;
  }
  return S_OK;
}

int32_t WorldView::SpawnEffect(int32_t kind, Unit* object, Unit* source, const Vector2D* position) {
  if (!object || settings.DrawParticles == 0 || kind < 0 || kind >= kEffectKindCount) return S_FALSE;
  // Trails behind aircraft are shown at the high particle setting only.
  if (kind == EffectContrail && settings.DrawParticles < 2) return S_FALSE;
  // These three kinds are skipped while their object is off screen; other kinds are made anyway,
  // as the view may reach them later.
  if ((kind == EffectProjectile || kind == EffectTrail || kind == EffectScorch) &&
      !object->HasClassFlags2(ClassFlag2::OnScreen))
    return S_FALSE;
  const uint8_t index = object->EffectIndex[kind];
  // Both 0 and 255 stand for no controller, which is normal. An index that passes this test but
  // finds no controller is an error.
  if (index == 0 || index == 255) return S_FALSE;
  if (index >= world.definitions.particleControllers.Count() || !world.definitions.particleControllers[index])
    return E_FAIL;
  Part* emitter = TakeEmitter();
  if (!emitter) return E_OUTOFMEMORY;
  emitter->Init(frame, world.definitions.particleControllers[index], source, position);
  return AddEmitter(emitter);
}

AnimatedParticleList& WorldView::ListFor(const Part* emitter) {
  // The controller's choice comes first, so an under-units effect stays below even when its source
  // is airborne. UpdateParticles asks again on each pass, so a source that takes off moves its new
  // particles to the airborne list.
  if (emitter->controller && emitter->controller->UnderUnits) return underUnitParticles;
  if (emitter->source && emitter->source->HasClassFlags(ClassFlag::Airborne)) return airborneParticles;
  return particles;
}

void WorldView::RemoveTrackedParticle(const Part* emitter) {
  if (!emitter->trackedInstance || !emitter->controller || !emitter->controller->TrackUnit) return;
  // The particle went to the list of its emission, which a source taking off or landing may have changed.
  for (AnimatedParticleList* list : {&underUnitParticles, &particles, &airborneParticles}) {
    if (list->RemoveParticleOf(emitter->trackedInstance)) return;
  }
}

void WorldView::ReleaseEmitterAt(int32_t& index) {
  Part* emitter = emitters[index];
  // The emitter is destroyed before its memory goes back to the pool. Because the index steps
  // back, a forward loop must go straight on: releasing index 2 of 5 puts the last emitter at 2,
  // and the loop's increment returns to it.
  emitter->~Part();
  world.pools.emitter.Free(emitter);
  emitters.RemoveAt(index);
}

// Emitters hold a plain pointer to their source, and ListFor reads through it, so this has to run
// before the object is destroyed.
void WorldView::RemoveEmittersOf(const Obj* object) {
  if (!object) return;
  for (int32_t i = 0; i < emitters.Count(); ++i) {
    if (emitters[i]->source != object) continue;
    RemoveTrackedParticle(emitters[i]);
    ReleaseEmitterAt(i);
  }
}

void WorldView::ResetParticles(int32_t worldWidth, int32_t worldHeight) {
  for (int32_t i = emitters.Count() - 1; i >= 0; --i) {
    // A copy is passed because ReleaseEmitterAt changes its argument, which would disturb this
    // backward walk. Tracked particles need no separate removal, as the lists are emptied below.
    int32_t index = i;
    ReleaseEmitterAt(index);
  }
  emitters.Clear();
  for (AnimatedParticleList* list : {&particles, &underUnitParticles, &airborneParticles}) {
    list->Clear();
    list->left = 0;
    list->top = 0;
    list->right = worldWidth;
    list->bottom = worldHeight;
  }
}

void WorldView::UpdateParticles(float step) {
  // Written this way, the test also turns away a step that is not a number.
  if (!(step > 0)) return;
  // A copy takes the step, so the shared frame context keeps its own TimeStep.
  FrameContext context = frame;
  context.TimeStep = step;
  for (int32_t i = 0; i < emitters.Count(); ++i) {
    Part* emitter = emitters[i];
    emitter->Update(context, ListFor(emitter), kMaxEmissionsPerUpdate);
    // An emitter with a source stays even after reaching its limit, until RemoveEmittersOf takes
    // it. One without a source goes once it has emitted its limit.
    if (emitter->source || emitter->emitted < emitter->limit) continue;
    RemoveTrackedParticle(emitter);
    ReleaseEmitterAt(i);
  }
  for (AnimatedParticleList* list : {&particles, &underUnitParticles, &airborneParticles}) list->Update(step, 0, 0);
  for (AnimatedParticleList* list : {&particles, &underUnitParticles, &airborneParticles}) {
    for (Particle& particle : list->particles) {
      if (particle.animation) particle.animation->Update(&context);
    }
  }
}

uint32_t WorldView::TileVisibility(float x, float y) const {
  const int32_t tileWidth = world.tileWidth > 0 ? world.tileWidth : 1;
  const int32_t tileHeight = world.tileHeight > 0 ? world.tileHeight : 1;
  const int32_t column = (static_cast<int32_t>(x) + tileWidth / 2) / tileWidth;
  const int32_t row = (static_cast<int32_t>(y) + tileHeight / 2) / tileHeight;
  const int64_t index = int64_t(row) * world.mapWidth + column;
  const Array<uint16_t>& words = VisibilityWords();
  // A place outside the map returns all bits, so it counts as seen by everyone and particles past
  // the edge are still drawn. The column is tested separately because a bad one could yield an
  // index in a neighbouring row.
  if (index < 0 || index >= words.Count() || column < 0 || column >= world.mapWidth) return 0xFFFFFFFFu;
  return words[index];
}

void WorldView::RenderParticles(FrameContext& context, AnimatedParticleList& list) {
  const uint32_t seeing = world.localPlayer ? world.localPlayer->VisionMask : 0xFFFFFFFFu;
  const int32_t cameraX = static_cast<int32_t>(cameraOffset.x);
  const int32_t cameraY = static_cast<int32_t>(cameraOffset.y);
  for (int32_t i = list.particles.Count() - 1; i >= 0; --i) {
    const Particle& particle = list.particles[i];
    if (!particle.animation) continue;
    const int32_t x = static_cast<int32_t>(particle.position.x);
    const int32_t y = static_cast<int32_t>(particle.position.y);
    if (fogOfWar && (TileVisibility(particle.position.x, particle.position.y) & seeing) == 0) continue;
    // Particle and camera are cut to whole pixels separately, so the picture lands on a whole
    // screen pixel.
    context.DrawX = static_cast<float>(x - cameraX);
    context.DrawY = static_cast<float>(y - cameraY);
    const float left = particle.lifetime > 0 ? 1 - particle.age / particle.lifetime : 1;
    // Fading starts when a tenth of the life is left: at age 9.5 of 10 the rest is 0.05, giving
    // 0.05 * 10 * 255 = 127. A particle with no lifetime stays fully opaque.
    context.Opacity = left > 0.1f ? 255 : static_cast<uint8_t>(left > 0 ? left * 10 * 255 : 0);
    particle.animation->Draw(&context);
  }
  // The context is the caller's, so the last particle's fade must not carry over to whatever is
  // drawn next.
  context.Opacity = 255;
}
