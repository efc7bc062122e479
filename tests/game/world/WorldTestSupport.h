// Shared set-up of the world tests: pools sized for each test, and XML snippets.
#pragma once

#include <gtest/gtest.h>
#include <tinyxml.h>

#include "game/world/ObjectPools.h"

namespace worldtest {

// Gives each test fresh pools (MemoryPoolSize 40: 400 Obj slots, 200 Unit, 550 Ani, 280 AniInst, 20 Part) and checks
// that the test gave back every slot it took.
class PoolTest : public testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(SizeObjectPools(40), 0); }
  void TearDown() override {
    EXPECT_EQ(ObjPool().Used(), 0u) << "Obj slots left taken";
    EXPECT_EQ(UnitPool().Used(), 0u) << "Unit slots left taken";
    EXPECT_EQ(AniPool().Used(), 0u) << "Ani slots left taken";
    EXPECT_EQ(AniInstPool().Used(), 0u) << "AniInst slots left taken";
  }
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
