// World: the upkeep passes: regeneration and fading conversion, wall spans and corners, and the names of unit
// types as the user sees them.
#include <gtest/gtest.h>
#include <tinyxml.h>

#include <string>
#include <vector>

#include "game/services/GameTexts.h"
#include "game/world/World.h"
#include "tests/game/world/WorldTestSupport.h"

using worldtest::MakeUnit;

namespace {

class UpkeepTest : public worldtest::PoolTest {
 protected:
  // The objects are deleted before the base class tears down and before the members are destroyed,
  // so they go while both the world and their owner still exist.
  void TearDown() override {
    world.DeleteAllObjects();
    worldtest::PoolTest::TearDown();
  }
  // Registers the unit and returns it, so that creating and adding fit in one expression. A result
  // other than 0 is recorded as a failure, but the test runs on.
  Unit* Add(Unit* unit) {
    EXPECT_EQ(world.AddObject(unit), 0);
    return unit;
  }
  Player owner;  // outlives the objects, which TearDown deletes
  World world;
};

TEST_F(UpkeepTest, RegenerationHealsOncePerSecondUpToMaxHealthAndNotRightAfterAHit) {
  Unit* building = Add(MakeUnit(0, 0, ClassFlag::Built, 0, &owner));
  building->MaxHealth = 100;
  // One heal of 2 would give 101.5, which makes the cap at 100 visible.
  building->Health = 99.5f;
  building->RegenRate = 2;
  Unit* hit = Add(MakeUnit(48, 0, ClassFlag::Built, 0, &owner));
  hit->MaxHealth = 100;
  hit->Health = 50;
  hit->RegenRate = 2;
  hit->Conversion = 250;
  // The hit lies 3.9 s back at time 10 and 4.1 s back at time 10.2. The first is too recent to
  // heal and the second is not, so the waiting time is pinned between the two.
  hit->LastHitTime = 6.1f;
  Unit* converted = Add(MakeUnit(96, 0, ClassFlag::Built, 0, &owner));
  converted->Conversion = 60;
  world.UpdateObjectList();

  world.RegenerateObjects(0.5f, 10, false);
  EXPECT_EQ(building->Health, 99.5f) << "half a second heals nothing yet";
  // The timer holds 0.5 + 2.0 = 2.5 s here. One pass takes 1 s of it and 1.5 s are left for later
  // calls.
  world.RegenerateObjects(2.0f, 10, false);
  EXPECT_EQ(building->Health, 100) << "held at MaxHealth";
  EXPECT_FLOAT_EQ(world.regenTimer, 1.5f) << "one pass per frame, the rest waits";
  EXPECT_EQ(hit->Health, 50) << "hit 3.9 s ago";
  EXPECT_EQ(hit->Conversion, 250);
  EXPECT_EQ(converted->Conversion, 0) << "fades by 100 and stops at 0";
  // No time is added, yet a pass runs on the 1.5 s left over from the last call. Health goes from
  // 50 to 52 and Conversion from 250 to 150.
  world.RegenerateObjects(0, 10.2f, false);
  EXPECT_EQ(hit->Health, 52);
  EXPECT_EQ(hit->Conversion, 150);
  // Five more seconds and a hit long past would allow healing, so only the pause flag can hold it
  // back.
  world.RegenerateObjects(5, 20, true);
  EXPECT_EQ(hit->Health, 52) << "nothing while paused";
}

TEST_F(UpkeepTest, WallsBecomeSpansOrCornersByTheirNeighbours) {
  ASSERT_TRUE(world.SetMapSize(16, 16, 48, 48));
  TiXmlDocument document;
  document.Parse(R"(<unit><object StateGroup="Span"/><object StateGroup="Corner"/></unit>)");
  // Puts a wall piece on the given tile of 48 by 48 units. Child 0 is the span part and child 1
  // the corner part, an order the DrawLayer checks below rely on.
  auto wall = [&](int column, int row) {
    Unit* piece = MakeUnit(float(column * 48), float(row * 48), ClassFlag::Connectable | ClassFlag::Built, 0, &owner);
    for (int group = 0; group < 2; ++group) {
      Obj* part = new Obj();
      part->StateGroup = group == 0 ? StateSpan : StateCorner;
      piece->Children.Add(part);
    }
    // No rule tested here ends in 45 degrees, so a piece that still has it was not turned.
    piece->Rot = 45;
    return Add(piece);
  };
  // Three layouts that don't touch each other: a centre with neighbours on all four sides, a pair
  // with one neighbour each, and a row of three whose middle piece is checked.
  Unit* centre = wall(5, 5);
  Unit* rightOnly = wall(10, 10);
  Unit* east = wall(11, 10);
  wall(6, 5);
  wall(4, 5);
  wall(5, 4);
  wall(5, 6);
  Unit* line = wall(2, 2);
  wall(1, 2);
  wall(3, 2);
  world.UpdateObjectList();
  world.UpdateWallConnections(nullptr);
  EXPECT_EQ(centre->State, StateCorner);
  EXPECT_EQ(centre->Rot, 270) << "all four sides: the last rule wins";
  // The part whose StateGroup matches the chosen state is the one raised to layer 1; the other
  // stays at 0.
  EXPECT_EQ(centre->Children[1]->DrawLayer, 1);
  EXPECT_EQ(centre->Children[0]->DrawLayer, 0);
  EXPECT_EQ(rightOnly->State, StateCorner);
  EXPECT_EQ(rightOnly->Rot, 45) << "no pair: the rotation stays";
  EXPECT_EQ(east->Rot, 45);
  // Neighbours at columns 1 and 3 of the same row form a straight pair, so the middle piece
  // becomes a span and its 45 degrees are replaced by 0.
  EXPECT_EQ(line->State, StateSpan);
  EXPECT_EQ(line->Rot, 0);
}

// A language table holding one text.
class OneText : public GameTexts {
 public:
  const char* GetText(int32_t number, const char* englishText) const override {
    // Covers the three possible answers: a translation, an empty line, and the caller's English
    // text handed back. Id 33 leads to number 1066 and Id 34 to 1068, two numbers per Id.
    return number == 1066 ? "Panzer" : (number == 1068 ? "" : englishText);
  }
};

TEST_F(UpkeepTest, DisplayNamesComeFromTheLanguageWhenItHasOne) {
  OneText texts;
  Unit* tank = MakeUnit(0, 0);
  tank->Name = "Rover Tank";
  tank->Id = 33;
  EXPECT_STREQ(World::GetUnitDisplayName(tank, &texts), "Panzer");
  EXPECT_STREQ(World::GetUnitDisplayName(tank, nullptr), "Rover Tank");
  tank->Id = 34;
  EXPECT_STREQ(World::GetUnitDisplayName(tank, &texts), "Rover Tank") << "an empty line";
  tank->Id = 35;
  EXPECT_STREQ(World::GetUnitDisplayName(tank, &texts), "Rover Tank");
  // The tank never joined the world, so TearDown would not delete it.
  delete tank;
}

}  // namespace
