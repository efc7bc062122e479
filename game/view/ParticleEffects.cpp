// The particle effects the world asks the view for: the sparking arcs of blasts and stuns, the weld sparks over
// construction, the white flash and the rest of the mega unit's answering voice. All draw from the shared stream.
#include <cmath>

#include "engine/core/Random.h"
#include "game/view/WorldView.h"
#include "game/world/Ani.h"
#include "game/world/World.h"

namespace {

// The arcs' names hold this word.
constexpr const char* kShockWord = "Shock";
// Most arc animations collected for one effect.
constexpr int32_t kMaxShockAnimations = 64;
// The mega unit's answer rests 5 to 60 s.
constexpr float kMegaVoiceRestSeconds = 5.0f;
constexpr float kMegaVoiceRestSpread = 55.0f;

float Fraction() { return static_cast<float>(Rand()) / 32767.0f; }

}  // namespace

void WorldView::AddShockParticles(Vector2D centre, float radius, int32_t count, float duration) {
  Ani* shocks[kMaxShockAnimations];
  int32_t shockCount = 0;
  for (Ani* definition : world.definitions.animations) {
    if (shockCount < kMaxShockAnimations && definition && definition->Name.Find(kShockWord, 0) >= 0)
      shocks[shockCount++] = definition;
  }
  if (shockCount == 0 || count <= 0) return;
  const int32_t reach = static_cast<int32_t>(std::trunc(radius));
  const float reachSquared = radius * radius;
  for (int32_t i = 0; i < count; ++i) {
    int32_t x = 0, y = 0;
    // A point outside the disc is drawn again; a disc smaller than a pixel keeps its centre.
    if (reach > 0) {
      do {
        x = RandomRange(-reach, reach);
        y = RandomRange(-reach, reach);
      } while (float(x * x + y * y) > reachSquared);
    }
    const float lifetime = duration * (0.9f + 0.2f * Fraction());
    Ani* definition = shocks[Rand() % shockCount];
    particles.AddAnimatedParticle(definition, centre + Vector2D(float(x), float(y)), Vector2D(0, 0), 0, 0, 0, lifetime);
  }
}

bool WorldView::SpawnWeldEffect(const Unit* object, float x, float y) {
  if (!object || !object->HasClassFlags2(ClassFlag2::InSoundField) || !(weldTimer < 0)) return false;
  // A player's construction sites share one rate of sparks.
  const int32_t sites = object->Owner ? object->Owner->ai.UnderConstruction : 0;
  if (sites > 0 && Rand() % sites != 0) return false;
  weldTimer = Rand() % 100 < 80 ? Fraction() : 1.0f + 4.0f * Fraction();
  const Array<Ani*>& welds = world.definitions.weldAnimations;
  if (welds.Count() > 0) {
    Ani* weld = welds[Rand() % welds.Count()];
    const float lifetime = weld && weld->FPS > 0 ? float(weld->NumFrames) / weld->FPS : 1.0f;
    particles.AddAnimatedParticle(weld, Vector2D(x, y) + cameraOffset, Vector2D(0, 0), 0, 0, 0, lifetime);
  }
  return true;
}

bool WorldView::TakeMegaVoice(const Unit* victim) {
  if (!victim || !victim->HasClassFlags2(ClassFlag2::OnScreen) || megaVoiceTimer > 0) return false;
  megaVoiceTimer = kMegaVoiceRestSeconds + kMegaVoiceRestSpread * Fraction();
  return true;
}

void WorldView::AdvanceEffectTimers(float step) {
  weldTimer -= step;
  megaVoiceTimer -= step;
}
