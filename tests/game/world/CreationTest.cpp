// World: making objects by type name (types registered on first use, technologies completed at once, the
// announcements), failures that give back every slot, headquarters placement, map objects and the cancel.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Result.h"
#include "game/world/AniInst.h"
#include "tests/game/world/PlacementTestSupport.h"

namespace {

using placementtest::PlacementTest;

class CreationTest : public PlacementTest {};

TEST_F(CreationTest, TheFirstObjectRegistersItsTypeAndLaterOnesCopyItWithoutTheSchema) {
  Unit* first = Make("Hut", human);
  ASSERT_NE(first, nullptr);
  ASSERT_EQ(world.definitions.unitTypes.Count(), 1);
  const Unit* type = world.definitions.unitTypes[0];
  EXPECT_NE(type, first);
  EXPECT_EQ(type->TypeIndex, 0);
  EXPECT_EQ(first->TypeIndex, 0);
  EXPECT_EQ(first->Owner, human);

  Unit* tank = Make("Tank", human);
  ASSERT_NE(tank, nullptr);
  EXPECT_EQ(tank->TypeIndex, 1) << "the first instance of the second type has that type's index";
  EXPECT_EQ(world.definitions.unitTypes[1]->TypeIndex, 1);

  // Later objects never read the schema again.
  world.definitions.schemaDocument = nullptr;
  Unit* second = new Unit();
  ASSERT_EQ(world.CreateUnitByName("Hut", second), 0);
  EXPECT_EQ(second->TypeIndex, 0);
  EXPECT_EQ(second->Cost, 100);
  EXPECT_EQ(world.definitions.unitTypes.Count(), 2);
  world.UnlinkObject(first);
  world.UnlinkObject(second);
  world.UnlinkObject(tank);
}

TEST_F(CreationTest, NewObjectsTakeTheirOwnersStanceAndGunsAreReady) {
  struct Case {
    Player* owner;
    int32_t stance;
  };
  for (const Case& c : {Case{human, StanceAttack}, Case{computer, StanceDefend}}) {
    Unit* tank = Make("Tank", c.owner);
    ASSERT_NE(tank, nullptr);
    EXPECT_EQ(tank->Stance, c.stance) << c.owner->Name.Text();
    EXPECT_EQ(tank->FireTimer, 2.0f);
    world.UnlinkObject(tank);
  }
}

TEST_F(CreationTest, ATechnologyIsCompletedAtOnceAndAnnouncedWithoutFormats) {
  human->ai.AgentsCount = 1;
  // The check asks for the technology's two research points.
  computer->ResearchPoints = 2;
  EXPECT_EQ(world.StartBuilding("Armor", computer, true), nullptr);
  ASSERT_EQ(world.objects.Count(), 1);
  Unit* technology = world.objects[0];
  EXPECT_EQ(technology->Owner, computer);
  EXPECT_TRUE(technology->HasClassFlags(ClassFlag::Built | ClassFlag::Stat));
  EXPECT_EQ(world.playerObjects.Find(technology), 0);
  EXPECT_EQ(computer->stats.NumTechs, 1);
  // The player's name holds conversions; it is shown as written.
  EXPECT_EQ(host.messages,
            (std::vector<std::string>{"Armor research complete.", "Agents report enemy Bo%s%n has researched Armor."}));
  EXPECT_TRUE(host.events.empty()) << "the research sound is the local player's";
}

TEST_F(CreationTest, EnemyMegaUnitsAndMissilesAreAnnouncedByWhatTheLocalPlayerKnows) {
  struct Case {
    const char* name;
    int32_t intel;
    const char* message;  // null: nothing
  };
  const Case cases[] = {
      {"Titan", 0, "Bo%s%n has started building a mega unit!"},
      {"Titan", 1, "Intel detected Bo%s%n has started building mega unit Titan"},
      {"Rocket", 0, nullptr},
      {"Rocket", 1, "Intel detected Bo%s%n has started building Rocket"},
  };
  for (const Case& c : cases) {
    host.messages.clear();
    human->ai.IntelCount = c.intel;
    Unit* object = Make(c.name, computer);
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(host.messages.size(), c.message ? 1u : 0u) << c.name << " " << c.intel;
    if (c.message && !host.messages.empty()) {
      EXPECT_EQ(host.messages[0], c.message);
    }
    world.UnlinkObject(object);
    host.messages.clear();
    Unit* own = Make(c.name, human);
    EXPECT_TRUE(host.messages.empty()) << "the local player's own " << c.name << " is not announced";
    world.UnlinkObject(own);
  }
}

TEST_F(CreationTest, EveryFailureGivesBackEverySlotItTook) {
  // Register the types first, so the failures below take the copying path.
  world.UnlinkObject(Make("Crate", human));
  world.UnlinkObject(Make("Hut", human));
  // A type with an animation part, added by hand since these types carry no pictures.
  Unit* type = world.definitions.FindUnitDef("Hut");
  AniInst* animation = new AniInst();
  animation->ClassFlags |= ClassFlag::Animation;
  type->Children.Add(animation);

  Array<Obj*> filler;
  const auto leaveFree = [&filler](ObjectPool& pool, uint32_t free, auto make) {
    while (pool.Capacity() - pool.Used() > free) filler.Add(make());
  };
  const auto release = [&]() {
    for (Obj* object : filler) world.UnlinkObject(object);
    filler.Clear();
  };
  struct Case {
    const char* what;
    std::function<void()> prepare;
    std::function<bool()> fails;
  };
  const Case cases[] = {
      {"no schema element", [] {}, [&] { return world.StartBuilding("Nothing", human, true) == nullptr; }},
      {"empty Unit pool", [&] { leaveFree(world.pools.unit, 0, [] { return new Unit(); }); },
       [&] { return world.StartBuilding("Hut", human, true) == nullptr; }},
      {"one free AniInst slot", [&] { leaveFree(world.pools.aniInst, 1, [] { return new AniInst(); }); },
       [&] { return world.StartBuilding("Hut", human, true) == nullptr; }},
      {"one free Obj slot", [&] { leaveFree(world.pools.obj, 1, [] { return new Obj(); }); },
       [&] { return world.StartBuilding("Crate", human, true) == nullptr; }},
      {"unknown map object", [] {},
       [&] {
         Unit* out = nullptr;
         return world.CreateMapObject("Nothing", 5, 5, 0, &out) == E_FAIL && out == nullptr;
       }},
      {"map object on an occupied site", [&] { Tile(6, 6) |= TileFlag::GroundOccupied; },
       [&] { return world.CreateMapObject("Hut", 6, 6, 0, nullptr) == 1 && world.objects.Count() == 0; }},
  };
  for (const Case& c : cases) {
    c.prepare();
    const std::vector<uint32_t> before = PoolsInUse();
    EXPECT_TRUE(c.fails()) << c.what;
    EXPECT_EQ(PoolsInUse(), before) << c.what;
    release();
  }
}

TEST_F(CreationTest, CancellingThePlacementObjectRefundsCostPointsAndTheSpending) {
  // The object was charged as it was started: credits, points and the spending statistic all come back.
  human->stats.CreditsSpent = 700;
  human->ResearchPoints = 1;
  world.placementObject = Make("Hut", human);
  world.CancelUnit(true);
  EXPECT_EQ(world.placementObject, nullptr);
  EXPECT_EQ(human->counts.Credits, 10100);
  EXPECT_EQ(human->ResearchPoints, 3);
  EXPECT_EQ(human->stats.CreditsSpent, 600);
  EXPECT_EQ(host.messages, std::vector<std::string>{"Cancelled unit Hut."});

  // In EditMode nothing was charged, so nothing comes back; without announce nothing is said.
  world.rules.EditMode = 1;
  world.placementObject = Make("Hut", human);
  world.CancelUnit(false);
  EXPECT_EQ(human->counts.Credits, 10100);
  EXPECT_EQ(host.messages.size(), 1u);
}

TEST_F(CreationTest, HeadquartersGoNearResourcesButNotOnThemAndTryTheNextTileWhenTheBestIsTaken) {
  // Ore at tile (20, 10): within three collision radii (180 px) a site loses, further away it gains.
  Unit* ore = nullptr;
  ASSERT_EQ(world.CreateMapObject("Ore", 20, 10, 0, &ore), 0);
  human->StartArea = Rect{10, 10, 17, 11};  // one row, tiles 10-16
  Unit* headquarters = nullptr;
  ASSERT_EQ(world.PlaceHeadquarters(human, &headquarters), 0);
  ASSERT_NE(headquarters, nullptr);
  // Tile 16 lies 192 px from the ore, the nearest tile outside three collision radii.
  EXPECT_EQ(headquarters->Pos, Vector2D(16 * 48, 10 * 48));
  EXPECT_EQ(headquarters->Owner, human);

  // The computer player's area has the same scores; with its best tile blocked it takes the next.
  computer->StartArea = Rect{10, 30, 17, 31};
  Unit* blocker = Place("Hut", computer, 16, 30);
  ASSERT_NE(blocker, nullptr);
  Unit* second = nullptr;
  ASSERT_EQ(world.PlaceHeadquarters(computer, &second), 0);
  EXPECT_LT(second->Pos.x, 15 * 48.0f);

  // An empty start area leaves nothing behind.
  Player nobody;
  nobody.StartArea = Rect{5, 5, 5, 9};
  nobody.counts.Credits = 3000;
  const std::vector<uint32_t> before = PoolsInUse();
  EXPECT_EQ(world.PlaceHeadquarters(&nobody, nullptr), 1);
  EXPECT_EQ(PoolsInUse(), before);
}

TEST_F(CreationTest, EqualHeadquartersScoresGoToTheFirstTileInRowOrder) {
  human->StartArea = Rect{10, 10, 20, 14};
  Unit* headquarters = nullptr;
  ASSERT_EQ(world.PlaceHeadquarters(human, &headquarters), 0);
  EXPECT_EQ(headquarters->Pos, Vector2D(10 * 48, 10 * 48));
}

TEST_F(CreationTest, MapObjectsAreNudgedWithinTheMapAndTreesSortOnceInABatch) {
  world.placement.BeginPlacementBatch();
  for (int32_t i = 0; i < 20; ++i) ASSERT_EQ(world.CreateMapObject("Tree", i % 40, 39 - i, 30, nullptr), 0);
  ASSERT_EQ(world.CreateMapObject("Rock", 0, 0, 60, nullptr), 0);
  world.placement.EndPlacementBatch();
  ASSERT_EQ(world.objects.Count(), 21);
  for (const Unit* object : world.objects) {
    EXPECT_TRUE(object->Pos.x >= 0 && object->Pos.x <= world.worldWidth);
    EXPECT_TRUE(object->Pos.y >= 0 && object->Pos.y <= world.worldHeight);
    EXPECT_TRUE(object->HasClassFlags(ClassFlag::Built)) << "map objects are complete";
  }
  EXPECT_TRUE(Tile(0, 0) & TileFlag::GroundOccupied) << "the rock occupies its tile";
  // One sort at the end gives the order a sort after every tree gives.
  std::vector<Unit*> batched(world.objects.begin(), world.objects.end());
  world.SortObjectList();
  EXPECT_EQ(std::vector<Unit*>(world.objects.begin(), world.objects.end()), batched);
}

}  // namespace
