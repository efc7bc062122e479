// Shared set-up of the movement, order and visibility tests: a world with its tile grid, players, a host that
// records the view work the world asks for, and a step context to step with.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "engine/core/MathHelpers.h"
#include "game/world/FrameContext.h"
#include "game/world/StepContext.h"
#include "game/world/World.h"
#include "tests/game/world/WorldPlayers.h"
#include "tests/game/world/WorldTestSupport.h"

namespace motiontest {

// Records the view work the world's passes ask for.
class ViewHost : public worldtest::RecordingHost {
 public:
  void DrawIntoTerrain(Unit* object) override { drawnIntoTerrain.push_back(object); }
  void AddScorchMark(const Unit* object) override { scorched.push_back(object); }
  void UpdateTracks(Unit*) override { ++tracksLaid; }
  int32_t SpawnEffect(int32_t kind, Unit*, Unit*, const Vector2D*) override {
    effects.push_back(kind);
    if (onEffect) onEffect();
    return 0;
  }

  std::vector<const Unit*> drawnIntoTerrain;
  std::vector<const Unit*> scorched;
  std::vector<int32_t> effects;
  int32_t tracksLaid = 0;
  std::function<void()> onEffect;
};

// A world of 20 x 20 tiles of 48 pixels with its tile grid and the recording host; steps are 0.1 s. The frame
// context is what objects are killed and re-read with.
class MotionTest : public worldtest::PoolTest {
 public:
  void SetUp() override {
    worldtest::PoolTest::SetUp();
    InitTrigTables();
    SizeMap(20, 20);
    world.SetHost(&host);
    step.TimeStep = 0.1f;
  }
  void TearDown() override {
    world.ResetWorld();
    world.SetHost(nullptr);
    worldtest::PoolTest::TearDown();
  }

  void SizeMap(int32_t width, int32_t height) {
    ASSERT_TRUE(world.SetMapSize(width, height, 48, 48));
    ASSERT_TRUE(world.pathGrid.InitPathGrid(width, height));
  }

  // A player of the world, with its sight bit; the world deletes it.
  Player* AddPlayer() { return worldtest::AddPlayer(world); }

  // A unit put into the world; it joins the cells and the player objects at the next list pass.
  Unit* Add(float x, float y, uint32_t flags, uint32_t flags2 = 0, Player* owner = nullptr) {
    Unit* unit = worldtest::MakeUnit(x, y, flags, flags2, owner);
    EXPECT_EQ(world.AddObject(unit), 0);
    return unit;
  }

  // A built, commandable ground vehicle of 1 x 1 tile that occupies its tile.
  Unit* AddVehicle(float x, float y, Player* owner, float speed = 48) {
    Unit* unit =
        Add(x, y, ClassFlag::Unit | ClassFlag::Mobile | ClassFlag::Commandable | ClassFlag::Built | ClassFlag::Ground,
            0, owner);
    unit->Speed = speed;
    unit->CollisionRad = 14;
    return unit;
  }

  static void QueueMove(Unit* unit, float x, float y) {
    unit->InsertOrder(1, OrderMove, 0, Vector2D(x, y), nullptr, -1, 0);
  }

  void SetTerrain(int32_t column, int32_t row, TerrainKind kind) {
    uint32_t& flags = world.pathGrid.TileCells[world.pathGrid.TileIndex(column, row)].flags;
    flags = WithTileTerrain(flags, kind);
  }
  uint32_t& Flags(int32_t column, int32_t row) {
    return world.pathGrid.TileCells[world.pathGrid.TileIndex(column, row)].flags;
  }
  uint32_t TileFlags(int32_t column, int32_t row) const {
    return world.pathGrid.TileCells[world.pathGrid.TileIndex(column, row)].flags;
  }

  ViewHost host;
  FrameContext context;
  StepContext step;
};

}  // namespace motiontest
