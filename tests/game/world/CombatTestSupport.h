// Shared set-up of the combat tests: armed units with a barrel and muzzles made in code, the players of a
// skirmish, and steps of the object pass and of the projectiles.
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>

#include "game/world/Combat.h"
#include "tests/game/world/MotionTestSupport.h"

namespace combattest {

// A world of 20 x 20 tiles with the user (the local player), an ally and a computer enemy.
class CombatTest : public motiontest::MotionTest {
 public:
  using MotionTest::world;

  void SetUp() override {
    MotionTest::SetUp();
    user = AddPlayer();
    ally = AddPlayer();
    enemy = AddPlayer();
    user->Ally = ally;
    ally->Ally = user;
    enemy->Type = PlayerNormal;
    context.ScaleX = 1.0f;
    world.frameContext = &context;
  }

  // A built, attackable, commandable ground gun of 100 health with one barrel (turn rate 180 degrees a second) holding
  // a Muzzle part at each offset; loaded, range 200, shooting ground and surface with shots of speed 400.
  Unit* AddGun(float x, float y, Player* owner, uint32_t flags = 0, uint32_t flags2 = 0,
               std::initializer_list<Vector2D> muzzles = {Vector2D(0, -18)}) {
    Unit* gun = Add(x, y,
                    ClassFlag::Unit | ClassFlag::Attackable | ClassFlag::Commandable | ClassFlag::Gun |
                        ClassFlag::Built | ClassFlag::Transform | ClassFlag::Ground | flags,
                    flags2, owner);
    gun->Health = gun->MaxHealth = 100;
    gun->CollisionRad = 14;
    gun->Range = 200;
    gun->RepeatRate = 1;
    gun->FireTimer = 1;
    gun->AmmoSpeed = 400;
    gun->AttackMask = ClassFlag::Ground | ClassFlag::Surface;
    Unit* barrel = new Unit();
    barrel->ClassFlags |= ClassFlag::Barrel | ClassFlag::Transform;
    barrel->RotVel = 180;
    gun->Children.Add(barrel);
    for (Vector2D offset : muzzles) {
      Obj* muzzle = new Obj();
      muzzle->ClassFlags |= ClassFlag::Muzzle | ClassFlag::Transform;
      muzzle->Pos = offset;
      barrel->Children.Add(muzzle);
    }
    return gun;
  }
  // A built, attackable ground target of 100 health.
  Unit* AddTarget(float x, float y, Player* owner, uint32_t flags = 0, uint32_t flags2 = 0) {
    Unit* target = Add(x, y, ClassFlag::Unit | ClassFlag::Attackable | ClassFlag::Built | ClassFlag::Ground | flags,
                       flags2, owner);
    target->Health = target->MaxHealth = 100;
    target->CollisionRad = 10;
    return target;
  }
  static Unit* Barrel(const Unit* gun) { return static_cast<Unit*>(gun->Children[0]); }

  // The list pass: the cells, the player objects and the projectiles as the step makes them.
  void Refresh() { world.UpdateObjectList(); }
  // Frames of the object pass (targeting and orders) with the projectiles' flight and collision.
  void Frames(int32_t count) {
    for (int32_t i = 0; i < count; ++i) {
      step.GameTime += step.TimeStep;
      world.UpdateObjects(step);
      world.combat.UpdateProjectiles(step);
      world.UpdateObjectList();
      world.combat.InterceptByShields();
    }
  }
  // The shots in flight.
  int32_t Shots() const {
    int32_t count = 0;
    for (const Unit* object : world.objects) count += object->HasClassFlags(ClassFlag::Ammo) ? 1 : 0;
    return count;
  }

  Player* user = nullptr;
  Player* ally = nullptr;
  Player* enemy = nullptr;
};

}  // namespace combattest
