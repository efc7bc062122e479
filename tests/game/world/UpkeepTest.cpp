// World: the upkeep passes: regeneration and fading conversion, looping unit sounds with their limit, wall
// spans and corners, and the names of unit types as the user sees them.
#include <gtest/gtest.h>
#include <tinyxml.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "game/services/GameTexts.h"
#include "game/world/World.h"
#include "tests/game/world/WorldTestSupport.h"

using worldtest::MakeUnit;

namespace {

class UpkeepTest : public worldtest::PoolTest {
 protected:
  void TearDown() override {
    world.DeleteAllObjects();
    worldtest::PoolTest::TearDown();
  }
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
  building->Health = 99.5f;
  building->RegenRate = 2;
  Unit* hit = Add(MakeUnit(48, 0, ClassFlag::Built, 0, &owner));
  hit->MaxHealth = 100;
  hit->Health = 50;
  hit->RegenRate = 2;
  hit->Conversion = 250;
  hit->LastHitTime = 6.1f;
  Unit* converted = Add(MakeUnit(96, 0, ClassFlag::Built, 0, &owner));
  converted->Conversion = 60;
  world.UpdateObjectList();

  world.RegenerateObjects(0.5f, 10, false);
  EXPECT_EQ(building->Health, 99.5f) << "half a second heals nothing yet";
  world.RegenerateObjects(2.0f, 10, false);
  EXPECT_EQ(building->Health, 100) << "held at MaxHealth";
  EXPECT_FLOAT_EQ(world.regenTimer, 1.5f) << "one pass per frame, the rest waits";
  EXPECT_EQ(hit->Health, 50) << "hit 3.9 s ago";
  EXPECT_EQ(hit->Conversion, 250);
  EXPECT_EQ(converted->Conversion, 0) << "fades by 100 and stops at 0";
  world.RegenerateObjects(0, 10.2f, false);
  EXPECT_EQ(hit->Health, 52);
  EXPECT_EQ(hit->Conversion, 150);
  world.RegenerateObjects(5, 20, true);
  EXPECT_EQ(hit->Health, 52) << "nothing while paused";
}

// Counts the loop sounds the world starts and stops, as a sound manager would.
class SoundHost : public worldtest::RecordingHost {
 public:
  bool IsSoundPlaying(int32_t event, const Obj* object) const override {
    return std::find(playing.begin(), playing.end(), std::make_pair(event, object)) != playing.end();
  }
  int32_t CountSoundsPlaying(int32_t event, const char* name) const override {
    return int32_t(std::count_if(playing.begin(), playing.end(), [&](const auto& entry) {
      return entry.first == event && static_cast<const Obj*>(entry.second)->Name == name;
    }));
  }
  void PlaySoundEvent(int32_t event, const Obj* object) override { playing.emplace_back(event, object); }
  void StopSoundEvent(int32_t event, const Obj* object) override {
    playing.erase(std::remove(playing.begin(), playing.end(), std::make_pair(event, object)), playing.end());
  }
  std::vector<std::pair<int32_t, const Obj*>> playing;
};

TEST_F(UpkeepTest, AtMostThreeUnitsOfOneNamePlayTheSameLoop) {
  SoundHost host;
  world.SetHost(&host);
  std::vector<Unit*> tanks;
  for (int i = 0; i < 4; ++i) {
    Unit* tank = MakeUnit(float(i) * 48, 0, ClassFlag::Mobile, ClassFlag2::InSoundField);
    tank->Name = "Tank";
    Order move;
    move.Kind = OrderMove;
    tank->Orders.Add(move);
    tanks.push_back(Add(tank));
  }
  for (Unit* tank : tanks) world.UpdateUnitLoopSounds(tank, false);
  EXPECT_EQ(host.playing.size(), 3u);
  EXPECT_FALSE(host.IsSoundPlaying(2, tanks[3]));
  // A unit that stops gives its loop up; then the fourth may play.
  tanks[0]->Orders.Clear();
  world.UpdateUnitLoopSounds(tanks[0], false);
  world.UpdateUnitLoopSounds(tanks[3], false);
  EXPECT_TRUE(host.IsSoundPlaying(2, tanks[3]));
  EXPECT_FALSE(host.IsSoundPlaying(2, tanks[0]));
  // Nothing starts while paused.
  tanks[0]->Orders.Add(tanks[3]->Orders[0]);
  world.UpdateUnitLoopSounds(tanks[0], true);
  EXPECT_FALSE(host.IsSoundPlaying(2, tanks[0]));
  world.SetHost(nullptr);
}

TEST_F(UpkeepTest, JetFlybyWaitsOnGameTime) {
  SoundHost host;
  world.SetHost(&host);
  Unit* jet = Add(
      MakeUnit(0, 0, ClassFlag::Mobile | ClassFlag::Airborne, ClassFlag2::InSoundField | ClassFlag2::SoundJetFlyby));
  jet->Altitude = 1;
  world.flybyTimer = 1;
  world.UpdateUnitLoopSounds(jet, false);
  EXPECT_FALSE(host.IsSoundPlaying(15, jet));
  world.RegenerateObjects(0.6f, 0, false);
  world.RegenerateObjects(0.6f, 0, false);
  world.UpdateUnitLoopSounds(jet, false);
  EXPECT_TRUE(host.IsSoundPlaying(15, jet));
  EXPECT_GE(world.flybyTimer, 0);
  EXPECT_LE(world.flybyTimer, 5);
  world.SetHost(nullptr);
}

TEST_F(UpkeepTest, WallsBecomeSpansOrCornersByTheirNeighbours) {
  ASSERT_TRUE(world.SetMapSize(16, 16, 48, 48));
  TiXmlDocument document;
  document.Parse(R"(<unit><object StateGroup="Span"/><object StateGroup="Corner"/></unit>)");
  auto wall = [&](int column, int row) {
    Unit* piece = MakeUnit(float(column * 48), float(row * 48), ClassFlag::Connectable | ClassFlag::Built, 0, &owner);
    for (int group = 0; group < 2; ++group) {
      Obj* part = new Obj();
      part->StateGroup = group == 0 ? StateSpan : StateCorner;
      piece->Children.Add(part);
    }
    piece->Rot = 45;
    return Add(piece);
  };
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
  EXPECT_EQ(centre->Children[1]->DrawLayer, 1);
  EXPECT_EQ(centre->Children[0]->DrawLayer, 0);
  EXPECT_EQ(rightOnly->State, StateCorner);
  EXPECT_EQ(rightOnly->Rot, 45) << "no pair: the rotation stays";
  EXPECT_EQ(east->Rot, 45);
  EXPECT_EQ(line->State, StateSpan);
  EXPECT_EQ(line->Rot, 0);
}

// A language table holding one text.
class OneText : public GameTexts {
 public:
  const char* GetText(int32_t number, const char* englishText) const override {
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
  delete tank;
}

}  // namespace
