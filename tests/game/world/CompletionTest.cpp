// World: construction over BuildTime (walls one at a time, InstantBuild), completion with the owner's counts by
// kind, veterans, wall spans and corners, the neighbour table and a factory's exit point.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Result.h"
#include "tests/game/world/PlacementTestSupport.h"

namespace {

using placementtest::PlacementTest;

class CompletionTest : public PlacementTest {};

TEST_F(CompletionTest, APlayersWallsAreBuiltOneAtATime) {
  Unit* first = Place("Wall", human, 10, 10);
  Unit* second = Place("Wall", human, 20, 10);
  world.UpdateConstruction(first, 1.0f);
  world.UpdateConstruction(second, 1.0f);
  EXPECT_EQ(human->ai.WallUnderConstruction, first);
  EXPECT_EQ(first->ProductionTime, 1.0f);
  EXPECT_EQ(first->Health, 300.0f) << "health grows with the work";
  EXPECT_EQ(second->ProductionTime, 0.0f) << "waits for its turn";
  world.UpdateConstruction(first, 1.0f);
  EXPECT_TRUE(first->HasClassFlags(ClassFlag::Built));
  EXPECT_EQ(human->ai.WallUnderConstruction, nullptr);
  world.UpdateConstruction(second, 1.0f);
  EXPECT_EQ(second->ProductionTime, 1.0f) << "starts in the frame after the first is complete";
  EXPECT_EQ(human->ai.WallUnderConstruction, second);
}

TEST_F(CompletionTest, InstantBuildCompletesInTheFirstStepWithFullHealth) {
  world.rules.InstantBuild = 1;
  Unit* hut = Place("Hut", human, 10, 10);
  world.UpdateConstruction(hut, 0.01f);
  EXPECT_TRUE(hut->HasClassFlags(ClassFlag::Built));
  EXPECT_EQ(hut->Health, hut->MaxHealth);
  EXPECT_EQ(hut->ProductionTime, 0.0f);
}

TEST_F(CompletionTest, CompletionCountsByKind) {
  struct Case {
    const char* type;
    int32_t buildings, created, population, underConstruction;
  };
  const Case cases[] = {
      {"Hut", 1, 0, 0, 0},  {"Depot", 1, 0, 0, 0},  // placed: the depot completes at once
      {"Fort", 1, 0, 0, 0}, {"Wall", 0, 0, 0, 0},  {"Tank", 0, 1, 1, 0},
  };
  for (const Case& c : cases) {
    Player* owner = human;
    owner->stats = PlayerStatistics{};
    owner->counts = PlayerCounts{};
    owner->ai.UnderConstruction = 0;
    host.events.clear();
    Unit* object = Make(c.type, owner);
    ASSERT_EQ(world.placement.PlaceBuilding(object, 20, 20, 0, 0), 0) << c.type;
    if (!object->HasClassFlags(ClassFlag::Built)) {
      EXPECT_EQ(world.CompleteUnit(object), 0) << c.type;
    }
    EXPECT_TRUE(object->HasClassFlags(ClassFlag::Built));
    // Announced once, as completed; the sound by its kind and size is the view's.
    const std::vector<std::pair<ObjectEvent, const Unit*>> completed = {{ObjectEvent::Completed, object}};
    EXPECT_EQ(host.events, completed) << c.type;
    EXPECT_EQ(owner->stats.BuildingsCreated, c.buildings) << c.type;
    EXPECT_EQ(owner->stats.NumCreated, c.created) << c.type;
    EXPECT_EQ(owner->counts.Population, c.population) << c.type;
    EXPECT_EQ(owner->counts.NumUnits, 1) << c.type;
    EXPECT_EQ(owner->ai.UnderConstruction, c.underConstruction) << c.type;
    if (c.created) {
      EXPECT_EQ(object->Health, object->MaxHealth) << "a unit is complete at full health";
    }
    world.ResetWorld();
    ASSERT_TRUE(world.pathGrid.InitPathGrid(kMapTiles, kMapTiles));
    world.players.Add(human = new Player());
    human->Number = 1;
    world.localPlayer = human;
  }
}

TEST_F(CompletionTest, ObjectsWithoutOwnerAreCompletedButReportedAndAircraftFly) {
  Unit* jet = Make("Jet", nullptr);
  EXPECT_EQ(world.CompleteUnit(jet), E_FAIL);
  EXPECT_TRUE(jet->HasClassFlags(ClassFlag::Built));
  EXPECT_EQ(jet->Altitude, 1.0f);
  world.UnlinkObject(jet);
  Unit* own = Make("Jet", computer);
  EXPECT_EQ(world.CompleteUnit(own), 1) << "another player's object";
  EXPECT_EQ(own->Altitude, 1.0f);
  world.UnlinkObject(own);
}

TEST_F(CompletionTest, AContrailFollowsItsObjectFromCompletionOn) {
  // A trail started at a fixed point would go on emitting there after the object moved away. Whether trails show
  // at all is the view's particle setting.
  for (Player* owner : {human, static_cast<Player*>(nullptr)}) {
    host.effects.clear();
    Unit* jet = Make("Jet", owner);
    world.CompleteUnit(jet);
    ASSERT_EQ(host.effects.size(), 1u);
    EXPECT_EQ(host.effects[0].kind, EffectContrail);
    EXPECT_EQ(host.effects[0].object, jet);
    EXPECT_EQ(host.effects[0].source, jet);
    EXPECT_FALSE(host.effects[0].positioned) << "a followed source takes no fixed point";
    world.UnlinkObject(jet);
  }
}

TEST_F(CompletionTest, VeteransDependOnTheOwnersTechnologies) {
  struct Case {
    int32_t techs;
    bool veteran;
  };
  for (const Case& c : {Case{0, false}, Case{500, true}}) {
    human->stats.NumTechs = c.techs;
    for (uint32_t seed = 1; seed <= 20; ++seed) {
      world.random.Seed(seed);
      host.messages.clear();
      host.events.clear();
      Unit* tank = Make("Tank", human);
      world.CompleteUnit(tank);
      EXPECT_EQ(tank->Kills, c.veteran ? 11 : 0) << c.techs << " seed " << seed;
      EXPECT_EQ(host.messages,
                c.veteran ? std::vector<std::string>{"You created a level 5 Tank."} : std::vector<std::string>{});
      const bool promoted =
          std::find(host.events.begin(), host.events.end(),
                    std::make_pair(ObjectEvent::Promoted, static_cast<const Unit*>(tank))) != host.events.end();
      EXPECT_EQ(promoted, c.veteran) << "the level-up sound";
      world.UnlinkObject(tank);
    }
  }
  // Unarmed units never are.
  Unit* hut = Make("Hut", human);
  world.CompleteUnit(hut);
  EXPECT_EQ(hut->Kills, 0);
  world.UnlinkObject(hut);
}

TEST_F(CompletionTest, WallPiecesBecomeSpansAndCornersByTheirNeighbours) {
  // A row of three and a piece below the right end: . = none
  //   A B C
  //       D
  Unit* a = Place("Wall", human, 10, 10);
  Unit* b = Place("Wall", human, 11, 10);
  Unit* c = Place("Wall", human, 12, 10);
  for (Unit* piece : {a, b, c}) world.CompleteUnit(piece);
  EXPECT_EQ(b->State, StateSpan);
  EXPECT_EQ(b->Rot, 0.0f);
  EXPECT_EQ(a->State, StateCorner);
  Unit* d = Place("Wall", human, 12, 11);
  world.CompleteUnit(d);
  EXPECT_EQ(c->State, StateCorner);
  EXPECT_EQ(c->Rot, 0.0f) << "south and west";
  EXPECT_EQ(d->State, StateCorner);
  // A column of three: the middle one spans at 90 degrees.
  Unit* e = Place("Wall", human, 12, 12);
  world.CompleteUnit(e);
  EXPECT_EQ(d->State, StateSpan);
  EXPECT_EQ(d->Rot, 90.0f);
  // The neighbour table keeps the first object in list order for each slot.
  Unit* late = worldtest::MakeUnit(e->Pos.x, e->Pos.y, ClassFlag::Connectable);
  ASSERT_EQ(world.AddObject(late), 0);
  Unit* table[9] = {};
  EXPECT_EQ(world.FindAdjacentObjects(table, 11, 11, ClassFlag::Connectable), 5);
  EXPECT_EQ(table[0], e) << "slot 0 is (x + 1, y + 1)";
  EXPECT_EQ(table[7], b) << "slot 7 is the tile above";
  EXPECT_EQ(table[3], d) << "slot 3 is the tile to the right";
  EXPECT_EQ(table[8], a);
  EXPECT_EQ(table[4], nullptr);
}

TEST_F(CompletionTest, TheFactoryExitIsTheFirstFreeTileOnThreeRings) {
  Unit* factory = Place("Fort", human, 20, 20);
  world.FindFactoryExitPoint(factory);
  // Width 3: the search starts 3 tiles out, at angle 0 (to the right).
  EXPECT_EQ(factory->BuildRally, Vector2D(23 * 48, 20 * 48));
  Tile(23, 20) |= TileFlag::GroundOccupied;
  world.FindFactoryExitPoint(factory);
  EXPECT_NE(factory->BuildRally, Vector2D(23 * 48, 20 * 48));
  // Nothing free on the three rings: the factory's own position.
  for (int32_t y = 14; y <= 26; ++y)
    for (int32_t x = 14; x <= 26; ++x) Tile(x, y) |= TileFlag::GroundOccupied;
  world.FindFactoryExitPoint(factory);
  EXPECT_EQ(factory->BuildRally, factory->Pos);
}

}  // namespace
