// Shared set-up of the world view tests: pictures made in memory, a small effects schema and a view over a world.
#pragma once

#include <gtest/gtest.h>
#include <tinyxml.h>

#include <memory>

#include "game/services/GameSettings.h"
#include "game/view/WorldView.h"
#include "game/world/FrameContext.h"
#include "tests/game/view/MemoryPictures.h"
#include "tests/game/world/WorldTestSupport.h"

namespace viewtest {

// A small effects schema: a placeholder, three animations, a two-animation controller and a tracked one.
inline constexpr const char* kEffectsSchema = R"(
<animations>
  <animation Name="None" Image="effects\none.bmp"/>
  <animation Name="Flash" Image="effects\flash %04d.bmp" FrameEnd="4" FPS="10" Offset="c"/>
  <animation Name="Puff" Image="effects\puff big.bmp" FPS="0" Offset="c"/>
  <animation Name="Glow" Image="effects\glow.bmp" FPS="0" Offset="c"/>
</animations>
<particlecontrollers>
  <controller Name="Pair" Animation="Glow" SpawnMin="1" SpawnMax="2">
    <animation Name="Flash"/>
  </controller>
  <controller Name="Both" SpawnMin="2" SpawnMax="3">
    <animation Name="Flash"/>
    <animation Name="Puff"/>
  </controller>
  <controller Name="Trail" Animation="Puff" TrackUnit="1" IntervalMin="0.1" IntervalMax="0.1" SpawnMax="0" LifeMax="5"/>
</particlecontrollers>
)";

// A world with its pools, a view over it and the effects of a schema loaded.
class ViewTest : public worldtest::PoolTest {
 protected:
  void SetUp() override {
    PoolTest::SetUp();
    context.Pictures = &pictures;
    world.SetMapSize(16, 16, 48, 48);
  }
  void TearDown() override {
    view.reset();
    world.definitions.ReleaseParticleControllers();
    world.definitions.animations.DeleteAll();
    PoolTest::TearDown();
  }
  // Parses the schema and makes the view; false when the schema does not parse.
  bool MakeView(const char* xml = kEffectsSchema) {
    // A parse adds to what the document holds.
    schema.Clear();
    schema.Parse(xml);
    if (schema.Error()) return false;
    view = std::make_unique<WorldView>(world, context, settings, schema);
    view->ResetParticles(16 * 48, 16 * 48);
    return true;
  }
  // The view with its effects loaded in one call.
  WorldView& Loaded() {
    EXPECT_TRUE(MakeView());
    EXPECT_EQ(view->LoadParticleControllers(0), 0);
    return *view;
  }

  MemoryPictures pictures;
  FrameContext context;
  GameSettings settings;
  TiXmlDocument schema;
  std::unique_ptr<WorldView> view;
};

}  // namespace viewtest
