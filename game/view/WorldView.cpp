// The world view's effects: loading the animations and particle controllers, the emitters and the particle pass.
#include "game/view/WorldView.h"

#include <tinyxml.h>

#include <cstring>
#include <new>

#include "engine/core/EngineLog.h"
#include "engine/core/Result.h"
#include "engine/core/ShownPath.h"
#include "engine/graphics/Bitmap.h"
#include "game/terrain/TerrainMap.h"
#include "game/services/GameSettings.h"
#include "game/world/AniInst.h"
#include "game/world/FrameContext.h"
#include "game/world/World.h"

namespace {

const char* TextOf(const String& text) { return text.Text() ? text.Text() : ""; }

// Darkens a water picture for the plain water style: black at a quarter's opacity over it, then half brightness.
void DarkenWater(Ani& animation) {
  for (Bitmap* frame : animation.Frames) {
    if (!frame || !frame->pixels) continue;
    const size_t count = size_t(frame->width) * frame->height;
    for (size_t i = 0; i < count; ++i) {
      const uint32_t pixel = frame->pixels[i];
      uint32_t darkened = 0;
      for (int shift = 0; shift <= 16; shift += 8) {
        const uint32_t channel = (pixel >> shift) & 0xFF;
        darkened |= ((channel * (255 - 64) / 255) / 2) << shift;
      }
      frame->pixels[i] = (pixel & 0xFF000000u) | darkened;
    }
  }
}

}  // namespace

WorldView::WorldView(World& viewedWorld, FrameContext& frameContext, const GameSettings& gameSettings,
                     TiXmlNode& schemaRoot)
    : world(viewedWorld), frame(frameContext), settings(gameSettings), schema(schemaRoot) {
  emitters.SetGrowBy(32);
  scratchCells.SetGrowBy(32);
}

WorldView::~WorldView() { ResetParticles(0, 0); }

int32_t WorldView::LoadParticleControllers(int32_t oneStep) {
  if (world.effectsLoaded) return S_OK;
  // The schema does not change while the program runs: a fault in it is logged once and stands, so idle frames
  // do not repeat it. Running out of memory may pass with other pools, so that is tried again.
  if (loadFailure == E_FAIL) return E_FAIL;
  const int32_t result = LoadEffects(oneStep);
  if (result == E_FAIL) loadFailure = E_FAIL;
  return result;
}

int32_t WorldView::LoadEffects(int32_t oneStep) {
  world.particleControllers.SetGrowBy(32);
  world.effectAnimations.SetGrowBy(32);
  if (!oneStep && loadingProgress) loadingProgress->UpdateLoadingBar(0, 0.0f);
  TiXmlElement* animationList = ObjBase::FindChild(&schema, "animations");
  if (!animationList) {
    EngineLog("ERROR: the schema has no animations\n");
    return E_FAIL;
  }
  Array<TiXmlElement*> children;
  ObjBase::GetChildElements(animationList, children);
  world.weldAnimations.SetGrowBy(8);
  while (world.effectLoadIndex < children.Count()) {
    TiXmlElement* element = children[world.effectLoadIndex];
    Ani* animation = world.GetAni(&frame, element);
    if (!animation) {
      const char* name = element->Attribute("Name");
      EngineLog("Failed loading animation %s loaderstatus %d\n", ShownPath(name).Text(), E_FAIL);
      return E_FAIL;
    }
    // Effects draw their random start frames from the pictures' stream, never the world's.
    animation->Random = nullptr;
    if (!world.effectAnimations.Add(animation)) return E_OUTOFMEMORY;
    const char* name = TextOf(animation->Name);
    if (std::strstr(name, "Weld")) world.weldAnimations.Add(animation);
    if (settings.StippledWater == 0 && (std::strcmp(name, "Ocean") == 0 || std::strcmp(name, "Ice") == 0))
      DarkenWater(*animation);
    ++world.effectLoadIndex;
    if (oneStep) return S_FALSE;
    if (loadingProgress)
      loadingProgress->UpdateLoadingBar(0, float(world.effectLoadIndex - 1) / float(children.Count()));
  }

  // Every named animation is an effect of its own name: one particle within 3 pixels of the origin.
  for (Ani* animation : world.effectAnimations) {
    if (animation->Name.IsEmpty()) continue;
    ParticleController* controller = new (std::nothrow) ParticleController();
    if (!controller) return E_OUTOFMEMORY;
    controller->Name = animation->Name;
    controller->AnimationName = animation->Name;
    controller->PosMin = {-3, -3, -3};
    controller->PosMax = {3, 3, 3};
    if (!world.particleControllers.Add(controller)) {
      delete controller;
      return E_OUTOFMEMORY;
    }
    const int32_t added = world.AddControllerAnimation(controller, TextOf(animation->Name));
    if (Failed(added)) return added;
  }

  TiXmlElement* controllerList = ObjBase::FindChild(&schema, "particlecontrollers");
  if (!controllerList) {
    EngineLog("ERROR: the schema has no particlecontrollers\n");
    return E_FAIL;
  }
  for (TiXmlElement* element = controllerList->FirstChildElement(); element; element = element->NextSiblingElement()) {
    ParticleController* controller = new (std::nothrow) ParticleController();
    if (!controller) return E_OUTOFMEMORY;
    if (!world.particleControllers.Add(controller)) {
      delete controller;
      return E_OUTOFMEMORY;
    }
    const int32_t loaded = controller->LoadXml(&frame, element);
    if (Failed(loaded)) {
      const char* name = element->Attribute("Name");
      EngineLog("Failed loading particle controller data %s\n", ShownPath(name).Text());
      return loaded;
    }
    int32_t added = S_OK;
    if (controller->AnimationName.IsEmpty()) {
      for (TiXmlElement* child = element->FirstChildElement("animation"); child && Succeeded(added);
           child = child->NextSiblingElement("animation")) {
        const char* name = child->Attribute("Name");
        added = world.AddControllerAnimation(controller, name ? name : "");
      }
    } else {
      added = world.AddControllerAnimation(controller, TextOf(controller->AnimationName));
    }
    if (Failed(added)) return added;
    // Such a controller would emit its whole unlimited count at once; each update is held to a list's pool.
    if (controller->SpawnMax == 0 && controller->IntervalMax <= 0) {
      EngineLog("Particle controller %s is unlimited without an interval; it emits at most %d particles an update\n",
                TextOf(controller->Name), kMaxEmissionsPerUpdate);
    }
  }

  // Speeds are lengths and spreads points of the display; spreads measured in the source's size stay factors.
  if (frame.ScaleOn) {
    for (ParticleController* controller : world.particleControllers) {
      controller->SpeedMin = static_cast<float>(frame.ScaleLength(static_cast<int32_t>(controller->SpeedMin)));
      controller->SpeedMax = static_cast<float>(frame.ScaleLength(static_cast<int32_t>(controller->SpeedMax)));
      if (controller->PosBasedOnUnitSize || controller->PosBasedOnUnitRange) continue;
      for (ControllerPoint* point : {&controller->PosMin, &controller->PosMax}) {
        Vector2D scaled(point->x, point->y);
        frame.ScalePoint(scaled);
        point->x = scaled.x;
        point->y = scaled.y;
      }
    }
  }
  world.effectsLoaded = 1;
  return S_OK;
}

Part* WorldView::TakeEmitter() {
  void* slot = world.pools.emitter.Alloc(sizeof(Part));
  return slot ? new (slot) Part() : nullptr;
}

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
  if ((kind == EffectProjectile || kind == EffectTrail || kind == EffectScorch) &&
      !object->HasClassFlags2(ClassFlag2::OnScreen))
    return S_FALSE;
  const uint8_t index = object->EffectIndex[kind];
  if (index == 0 || index == 255) return S_FALSE;
  if (index >= world.particleControllers.Count() || !world.particleControllers[index]) return E_FAIL;
  Part* emitter = TakeEmitter();
  if (!emitter) return E_OUTOFMEMORY;
  emitter->Init(frame, world.particleControllers[index], source, position);
  return AddEmitter(emitter);
}

AnimatedParticleList& WorldView::ListFor(const Part* emitter) {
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
  emitter->~Part();
  world.pools.emitter.Free(emitter);
  emitters.RemoveAt(index);
}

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
  if (!(step > 0)) return;
  FrameContext context = frame;
  context.TimeStep = step;
  for (int32_t i = 0; i < emitters.Count(); ++i) {
    Part* emitter = emitters[i];
    emitter->Update(context, ListFor(emitter), kMaxEmissionsPerUpdate);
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
    context.DrawX = static_cast<float>(x - cameraX);
    context.DrawY = static_cast<float>(y - cameraY);
    const float left = particle.lifetime > 0 ? 1 - particle.age / particle.lifetime : 1;
    context.Opacity = left > 0.1f ? 255 : static_cast<uint8_t>(left > 0 ? left * 10 * 255 : 0);
    particle.animation->Draw(&context);
  }
  context.Opacity = 255;
}
