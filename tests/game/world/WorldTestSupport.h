// Shared set-up of the world tests: pools sized for each test, and XML snippets.
#pragma once

#include <gtest/gtest.h>
#include <tinyxml.h>

#include "game/world/ObjectPools.h"
#include "game/world/World.h"

namespace worldtest {

// Gives each test a world whose fresh pools are the current ones (MemoryPoolSize 40: 400 Obj slots, 550 Ani,
// 280 AniInst) and checks that the test gave back every slot it took.
class PoolTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(CurrentObjectPools(), &world.pools);
    ASSERT_EQ(world.pools.Size(40), 0);
  }
  void TearDown() override {
    EXPECT_EQ(world.pools.obj.Used(), 0u) << "Obj slots left taken";
    EXPECT_EQ(world.pools.ani.Used(), 0u) << "Ani slots left taken";
    EXPECT_EQ(world.pools.aniInst.Used(), 0u) << "AniInst slots left taken";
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

}  // namespace worldtest
