// World: the effects' animations and particle controllers it keeps for the view, and the advance of every
// object's animation instances by the game step.
#include <cstring>

#include "engine/core/EngineLog.h"
#include "engine/core/Result.h"
#include "game/world/AniInst.h"
#include "game/world/World.h"

namespace {

// Effect bytes that name no controller: 0 (controller 0 is the placeholder) and 255 (a unit type's name).
constexpr uint8_t kEffectIsUnitType = 255;

const char* TextOf(const String& text) { return text.Text() ? text.Text() : ""; }

// Advances the instances of a part tree; the parts are the object's own, so the tree is walked once.
void AdvancePartTree(Obj* part, float step) {
  for (Obj* child : part->Children) {
    if (!child) continue;
    if (child->HasClassFlags(ClassFlag::Animation)) {
      if (AniInst* instance = dynamic_cast<AniInst*>(child)) instance->Advance(step);
    }
    AdvancePartTree(child, step);
  }
}

}  // namespace

int32_t World::FindAnimation(const char* name) const {
  if (!name) return -1;
  for (int32_t i = 0; i < effectAnimations.Count(); ++i) {
    const Ani* animation = effectAnimations[i];
    if (animation && std::strcmp(TextOf(animation->Name), name) == 0) return i;
  }
  return -1;
}

int32_t World::AddControllerAnimation(ParticleController* controller, const char* name) {
  if (!controller) return E_POINTER;
  const int32_t index = FindAnimation(name);
  if (index < 0) {
    EngineLog("ERROR: Animation %s not found for particle controller %s\n", name ? name : "", TextOf(controller->Name));
    return E_FAIL;
  }
  if (!controller->Animations.Add(effectAnimations[index])) return E_OUTOFMEMORY;
  return S_OK;
}

Ani* World::GetEffectAnimation(const Unit* object, int32_t kind) const {
  if (!object || kind < 0 || kind >= kEffectKindCount) return nullptr;
  const uint8_t index = object->EffectIndex[kind];
  if (index == 0 || index == kEffectIsUnitType || index >= particleControllers.Count()) return nullptr;
  const ParticleController* controller = particleControllers[index];
  if (!controller || controller->Animations.Count() == 0) return nullptr;
  return controller->Animations[0];
}

void World::ReleaseParticleControllers() {
  for (ParticleController* controller : particleControllers) delete controller;
  particleControllers.Clear();
  effectAnimations.Clear();
  weldAnimations.Clear();
  effectLoadIndex = 0;
  effectsLoaded = 0;
}

void World::AdvanceAnimations(float step) {
  if (!(step > 0)) return;
  for (Unit* object : objects) {
    // A disabled object's animations stand still, on screen or off.
    if (!object || object->DisabledTime > 0) continue;
    AdvancePartTree(object, step);
  }
}
