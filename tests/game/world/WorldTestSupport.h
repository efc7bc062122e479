// Shared set-up of the world tests: pools sized for each test, XML snippets, a recording world host and units
// made to order.
#pragma once

#include <gtest/gtest.h>
#include <tinyxml.h>

#include <string>
#include <utility>
#include <vector>

#include "game/world/ObjectPools.h"
#include "game/world/Unit.h"
#include "game/world/World.h"
#include "game/world/WorldHost.h"
#include "game/world/WorldMessage.h"

namespace worldtest {

// Gives each test a world whose fresh pools are the current ones (MemoryPoolSize 40: 400 Obj slots, 200 Unit,
// 550 Ani, 280 AniInst, 20 Part, 20 Emitter) and checks that the test gave back every slot it took. A test may make
// worlds of its own: their objects come from these pools too.
class PoolTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(CurrentObjectPools(), &world.pools);
    ASSERT_EQ(world.pools.Size(40), 0);
  }
  void TearDown() override {
    EXPECT_EQ(world.pools.obj.Used(), 0u) << "Obj slots left taken";
    EXPECT_EQ(world.pools.unit.Used(), 0u) << "Unit slots left taken";
    EXPECT_EQ(world.pools.part.Used(), 0u) << "Part slots left taken";
    EXPECT_EQ(world.pools.ani.Used(), 0u) << "Ani slots left taken";
    EXPECT_EQ(world.pools.aniInst.Used(), 0u) << "AniInst slots left taken";
    EXPECT_EQ(world.pools.emitter.Used(), 0u) << "Emitter slots left taken";
  }

  World world;
};

// A parsed XML snippet that owns its document.
class Snippet {
 public:
  explicit Snippet(const char* xml) {
    document.Parse(xml);
    EXPECT_FALSE(document.Error()) << xml;
  }
  TiXmlElement* Root() { return document.RootElement(); }

 private:
  TiXmlDocument document;
};

// A world host that records what the world told it; the view may be locked on one object. Messages are filled
// in English, and the details the VerboseMessages setting hides are dropped unless verboseMessages is set.
class RecordingHost : public WorldHost {
 public:
  void ObjectDestroyed(const Obj* object) override {
    destroyed.push_back(object);
    if (object && object == viewLockedOn) {
      viewLockedOn = nullptr;
      paused = false;
    }
  }
  void OnObjectEvent(ObjectEvent event, const Unit* object) override { events.emplace_back(event, object); }
  void ShowMessage(const WorldMessage& message) override {
    if (message.verbose && !verboseMessages) return;
    messages.push_back(FillWorldMessage(message, nullptr).Text());
  }
  void RebuildCommandMenu() override { ++menuRebuilds; }

  std::vector<const Obj*> destroyed;  // every object and part told as leaving, in order
  std::vector<std::pair<ObjectEvent, const Unit*>> events;
  std::vector<std::string> messages;
  const Obj* viewLockedOn = nullptr;
  bool paused = false;
  bool verboseMessages = false;
  int menuRebuilds = 0;
};

// A unit from the pool at a position, with class flags added to its own.
inline Unit* MakeUnit(float x, float y, uint32_t flags = 0, uint32_t flags2 = 0, Player* owner = nullptr) {
  Unit* unit = new Unit();
  EXPECT_NE(unit, nullptr) << "the Unit pool is full";
  if (!unit) return nullptr;
  unit->Pos = {x, y};
  unit->ClassFlags |= flags;
  unit->ClassFlags2 |= flags2;
  unit->Owner = owner;
  return unit;
}

}  // namespace worldtest
