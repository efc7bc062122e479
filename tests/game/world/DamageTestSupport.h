// Shared set-up of the damage, kill, under-attack and destruction tests: the combat world with a host that also
// records the sounds, flashes, shakes, sparking arcs, help topics and voices the world asks for.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "game/world/WorldHost.h"
#include "tests/game/world/CombatTestSupport.h"

namespace damagetest {

// Records everything the damage and destruction tell the layers above.
class DamageHost : public motiontest::ViewHost {
 public:
  void PlaySound(int32_t soundEvent, const Unit*, const Unit*, const Vector2D*) override {
    sounds.push_back(soundEvent);
  }
  void FlashScreen(float seconds) override { flashes.push_back(seconds); }
  void ShakeScreen(float seconds) override { shakes.push_back(seconds); }
  void AddShockParticles(Vector2D, float radius, int32_t count, float duration) override {
    shocks.push_back({radius, float(count), duration});
  }
  void ShowHelpTopicOnce(const char* topic) override { helpTopics.push_back(topic); }
  void MegaUnitAttacked(const Unit* victim) override { megaVoiceVictims.push_back(victim); }
  void ResetHeadquartersWarning() override { ++warningResets; }
  void StopSoundsOf(const Unit* object) override { silenced.push_back(object); }

  int32_t Count(int32_t soundEvent) const { return int32_t(std::count(sounds.begin(), sounds.end(), soundEvent)); }
  int32_t Effects(int32_t kind) const { return int32_t(std::count(effects.begin(), effects.end(), kind)); }

  std::vector<int32_t> sounds;
  std::vector<float> flashes;
  std::vector<float> shakes;
  struct Shock {
    float radius;
    float count;
    float duration;
  };
  std::vector<Shock> shocks;
  std::vector<std::string> helpTopics;
  std::vector<const Unit*> megaVoiceVictims;
  std::vector<const Unit*> silenced;
  int32_t warningResets = 0;
};

// The combat world reporting to the recording host; the world's clock stands at 100 s.
class DamageTest : public combattest::CombatTest {
 public:
  void SetUp() override {
    CombatTest::SetUp();
    world.SetHost(&recorder);
    world.gameTime = 100.0f;
  }

  // Gives the unit a schema element of its own with the classes and attributes.
  void GiveElement(Unit* unit, const std::string& xml) {
    snippets.push_back(std::make_unique<worldtest::Snippet>(xml.c_str()));
    unit->Element = snippets.back()->Root();
  }
  // An armed, mobile ground unit of the player (a tank) at the point.
  Unit* AddTank(float x, float y, Player* owner) { return AddGun(x, y, owner, ClassFlag::Mobile); }
  // A projectile of the player's fired by launcher, at the point.
  Unit* AddShot(float x, float y, Unit* launcher, float attack) {
    Unit* shot = Add(x, y, ClassFlag::Unit | ClassFlag::Ammo | ClassFlag::Mobile | ClassFlag::Built, 0,
                     launcher ? launcher->Owner : nullptr);
    shot->Link = launcher;
    shot->Attack = attack;
    return shot;
  }

  DamageHost recorder;
  std::vector<std::unique_ptr<worldtest::Snippet>> snippets;
};

}  // namespace damagetest
