// Salvage and the commands of the build menu: the ore an object pays back (health, construction, recent hits,
// full and over-full storage), a placement charged once at its start, and three walls turned into a gate or left
// alone when they may not be.
#include <gtest/gtest.h>

#include <string>

#include "tests/game/world/PlacementTestSupport.h"

namespace {

// Checks what salvage and the build menu's commands do to credits, research points and objects.
// Tests place objects through the inherited Place, build commands with For, run them through
// world.commands and compare the player's balance and the Dead flags afterwards. Salvage marks an
// object Dead, so the tests that loop over cases update the object list and delete all objects
// before the next case reuses the tiles. Credits are set after placing wherever the exact balance
// matters.
class SalvageTest : public placementtest::PlacementTest {
 protected:
  // The base has to run first, because it provides the human player changed here. Storage of 20000
  // against 1000 credits leaves 19000 of room, so the storage limit stays out of the way unless a
  // test lowers it.
  void SetUp() override {
    PlacementTest::SetUp();
    human->MetalStorageTotal = 20000;
    human->counts.Credits = 1000;
    human->counts.PowerOutput = 100;
    human->VisionMask = 1;
    // Each word shares bit 0 with the human's VisionMask of 1, so no tile is hidden from this
    // player when a placement is tried.
    for (uint16_t& word : world.pathGrid.VisibilityArray) word = 1;
  }
  // Issues the command as player number 1. Units are named by their ids, so each must be a live
  // object that already has one; without units the list stays empty, as the placement commands
  // need.
  Command For(CommandKind kind, std::initializer_list<Unit*> units = {}) {
    Command command;
    command.kind = kind;
    command.player = 1;
    for (Unit* unit : units) command.units.Add(unit->ObjectId);
    return command;
  }
  // Skips objects flagged Dead, since a destroyed object can still stand in the list.
  int32_t CountLiving(const char* name) const {
    int32_t count = 0;
    for (const Unit* object : world.objects)
      count += object->Name == name && !object->HasClassFlags(ClassFlag::Dead) ? 1 : 0;
    return count;
  }
};

// The hut costs 100. Finished and at half health it pays 100 x 0.5 x 0.5 = 25, unfinished it pays
// the full 100. A recent hit cancels the payment, except early in the game, and the free storage
// caps it: 2000 - 1960 leaves 40.
TEST_F(SalvageTest, AnObjectPaysBackByItsStateAndTheRoomInStorage) {
  struct Case {
    const char* what;
    bool built;
    float healthShare;
    float lastHit;  // game time of the last hit
    float gameTime;
    int32_t credits;
    int32_t capacity;
    // What the call returns, which is the amount really credited and not the object's worth: 40 in
    // the case with little room, 0 when storage is full.
    int32_t ore;
    int32_t creditsAfter;
  };
  const Case cases[] = {
      {"a building at half health returns a quarter of its cost", true, 0.5f, 0, 100, 1000, 20000, 25, 1025},
      {"one under construction returns all of it", false, 1.0f, 0, 100, 1000, 20000, 100, 1100},
      {"hit ten seconds ago: nothing", false, 1.0f, 90, 100, 1000, 20000, 0, 1000},
      {"hit ten seconds ago in a young game: paid", false, 1.0f, 10, 20, 1000, 20000, 100, 1100},
      {"the storage's room bounds it", false, 1.0f, 0, 100, 1960, 2000, 40, 2000},
      {"full storage: nothing credited", false, 1.0f, 0, 100, 2000, 2000, 0, 2000},
      {"over-full storage: nothing taken either", false, 1.0f, 0, 100, 2500, 2000, 0, 2500},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    world.gameTime = c.gameTime;
    human->MetalStorageTotal = float(c.capacity);
    // Place leaves the hut under construction, so only the case marked as built completes it
    // below.
    Unit* hut = Place("Hut", human, 5, 5);
    ASSERT_NE(hut, nullptr);
    human->counts.Credits = c.credits;
    if (c.built) world.CompleteUnit(hut);
    // Set after completion, so that the share in the table is what salvage sees.
    hut->Health = hut->MaxHealth * c.healthShare;
    hut->LastHitTime = c.lastHit;
    EXPECT_EQ(world.SalvageObject(hut), c.ore);
    EXPECT_EQ(human->counts.Credits, c.creditsAfter);
    EXPECT_TRUE(hut->HasClassFlags(ClassFlag::Dead)) << "the object is destroyed in every case";
    // Clears the dead hut away, because the next case builds on the same tile (5, 5).
    world.UpdateObjectList();
    world.DeleteAllObjects();
  }
}

// The clock stands at 100 for all three salvages, so they fall within the same minute and only the
// first may warn.
TEST_F(SalvageTest, AFullStorageWarnsOncePerMinute) {
  world.gameTime = 100;
  human->counts.Credits = 2000;
  human->MetalStorageTotal = 2000;
  for (int32_t i = 0; i < 3; ++i) {
    // Columns 5, 7 and 9 keep the three huts from overlapping.
    Unit* hut = Place("Hut", human, 5 + 2 * i, 5);
    ASSERT_NE(hut, nullptr);
    world.SalvageObject(hut);
  }
  int32_t warnings = 0;
  // Adds 1 for a message that contains the text and 0 otherwise, so other messages and extra
  // wording do no harm.
  for (const std::string& message : host.messages) warnings += message.find("Ore storage full") != std::string::npos;
  EXPECT_EQ(warnings, 1);
}

TEST_F(SalvageTest, ThePlacementIsChargedOnceAtItsStartCreditsAndPointsAlike) {
  human->ResearchPoints = 7;
  // A baseline, so the checks below measure only what this test spends.
  const int32_t spent = human->stats.CreditsSpent;
  Command start = For(CommandKind::StartPlacement);
  start.typeName = "Hut";
  ASSERT_TRUE(world.commands.Execute(start).Applied());
  ASSERT_NE(world.placementObject, nullptr);
  EXPECT_EQ(human->counts.Credits, 1000 - 100);
  EXPECT_EQ(human->ResearchPoints, 7 - 2);
  // The refused second start must not charge either: the balance checked after placing is still
  // 900.
  EXPECT_EQ(world.commands.Execute(start).refusal, CommandRefusal::Busy) << "one object waits at a time";

  Command place = For(CommandKind::PlaceBuilding);
  place.typeName = "Hut";
  // The point is in pixels: tile 6 lies at 288.
  place.point = Vector2D(6 * 48, 6 * 48);
  const CommandResult placed = world.commands.Execute(place);
  ASSERT_TRUE(placed.Applied()) << placed.reason;
  EXPECT_EQ(human->counts.Credits, 1000 - 100) << "placing charges nothing more";
  EXPECT_EQ(human->ResearchPoints, 7 - 2);
  EXPECT_EQ(human->stats.CreditsSpent, spent + 100);

  // This start takes another 100 credits and 2 points, and the cancel returns them. CreditsSpent
  // goes back as well, so it still shows just the one hut that was placed.
  ASSERT_TRUE(world.commands.Execute(start).Applied());
  ASSERT_TRUE(world.commands.Execute(For(CommandKind::CancelPlacement)).Applied());
  EXPECT_EQ(human->counts.Credits, 1000 - 100) << "a cancel refunds the credits";
  EXPECT_EQ(human->ResearchPoints, 7 - 2) << "and the points";
  EXPECT_EQ(human->stats.CreditsSpent, spent + 100);

  human->counts.Credits = 50;
  EXPECT_EQ(world.commands.Execute(start).refusal, CommandRefusal::NotAllowed) << "too few credits";
  EXPECT_EQ(world.placementObject, nullptr);
  start.typeName = "Armor";
  // Credits are restored first, so that the refusal comes from the type and not from the price.
  human->counts.Credits = 1000;
  EXPECT_EQ(world.commands.Execute(start).refusal, CommandRefusal::NotAllowed) << "a technology is never placed";
}

// A gate costs 150 and each wall returns 15, so a conversion costs 105 net. The player with 100
// credits is refused even counting the walls: 100 + 45 = 145, still 5 short.
TEST_F(SalvageTest, ThreeWallsSideBySideBecomeAGateAndAnythingElseChangesNothing) {
  struct Case {
    const char* what;
    // Column and row of each wall, in the order they are passed to the command.
    int32_t tiles[3][2];
    int32_t credits;
    const char* gate;  // null: refused
  };
  const Case cases[] = {
      {"three walls in a row, in any order", {{11, 8}, {10, 8}, {12, 8}}, 1000, "Gate Horz"},
      {"three walls in a column", {{10, 8}, {10, 9}, {10, 10}}, 1000, "Gate Vert"},
      {"a gap in the row", {{10, 8}, {11, 8}, {13, 8}}, 1000, nullptr},
      {"a bend", {{10, 8}, {11, 8}, {11, 9}}, 1000, nullptr},
      {"a gate the player cannot afford", {{10, 8}, {11, 8}, {12, 8}}, 100, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Unit* walls[3];
    for (int32_t i = 0; i < 3; ++i) {
      walls[i] = Place("Wall", human, c.tiles[i][0], c.tiles[i][1]);
      ASSERT_NE(walls[i], nullptr);
      // Finished and at full health, a wall returns half its cost. An unfinished one would return
      // all of it and change the sums below.
      world.CompleteUnit(walls[i]);
      walls[i]->Health = walls[i]->MaxHealth;
    }
    human->counts.Credits = c.credits;
    world.UpdateObjectList();
    const CommandResult result =
        world.commands.Execute(For(CommandKind::ConvertToGate, {walls[0], walls[1], walls[2]}));
    if (!c.gate) {
      EXPECT_FALSE(result.Applied());
      EXPECT_EQ(human->counts.Credits, c.credits) << "a refused gate leaves the credits";
      EXPECT_EQ(CountLiving("Wall"), 3) << "and the walls";
      EXPECT_EQ(CountLiving("Gate Horz") + CountLiving("Gate Vert"), 0);
      // Reading the walls through the old pointers is possible only in this branch, where they
      // must still exist untouched.
      for (const Unit* wall : walls) EXPECT_EQ(wall->Health, wall->MaxHealth);
    } else {
      ASSERT_TRUE(result.Applied()) << result.reason;
      EXPECT_EQ(CountLiving("Wall"), 0);
      ASSERT_EQ(CountLiving(c.gate), 1);
      for (const Unit* object : world.objects) {
        if (!(object->Name == c.gate)) continue;
        int32_t column = 0, row = 0;
        world.GetObjectTile(object, column, row);
        // Equal columns in the first two tiles mean a vertical gate. The gate stands on the middle
        // wall, (10, 9) for the column and (11, 8) for the row, whichever wall was named first.
        EXPECT_EQ(column, c.tiles[0][0] == c.tiles[1][0] ? 10 : 11);
        EXPECT_EQ(row, c.tiles[0][0] == c.tiles[1][0] ? 9 : 8);
      }
      EXPECT_EQ(result.ore, 3 * 15) << "each wall pays back half its cost";
      // 1000 + 45 - 150 = 895.
      EXPECT_EQ(human->counts.Credits, c.credits + 3 * 15 - 150);
    }
    world.UpdateObjectList();
    world.DeleteAllObjects();
    // Each case uses tile (10, 8), so the grid starts afresh and no earlier wall or gate can block
    // a placement.
    ASSERT_TRUE(world.pathGrid.InitPathGrid(kMapTiles, kMapTiles));
  }
}

// Ownership is checked for the whole command before anything is destroyed: the player's own hut
// comes first in the list and still survives the refusal.
TEST_F(SalvageTest, TheSalvageCommandTakesOnlyThePlayersOwnUnlessInDeveloperMode) {
  Unit* own = Place("Hut", human, 5, 5);
  Unit* foreign = Place("Hut", computer, 9, 5);
  ASSERT_NE(own, nullptr);
  ASSERT_NE(foreign, nullptr);
  human->counts.Credits = 1000;
  EXPECT_EQ(world.commands.Execute(For(CommandKind::Salvage, {own, foreign})).refusal, CommandRefusal::ForeignUnit);
  EXPECT_FALSE(own->HasClassFlags(ClassFlag::Dead));
  Command command = For(CommandKind::Salvage, {own, foreign});
  command.flags = CommandFlag::SeeAll;
  const CommandResult result = world.commands.Execute(command);
  ASSERT_TRUE(result.Applied());
  EXPECT_EQ(result.destroyed, 2);
  // Two huts are destroyed but only the human's 100 is counted.
  EXPECT_EQ(result.ore, 100) << "the computer's ore finds no storage";
  EXPECT_TRUE(own->HasClassFlags(ClassFlag::Dead));
  EXPECT_TRUE(foreign->HasClassFlags(ClassFlag::Dead));
}

// The last unit's state is inverted and given to all. With a on and b off, both turn on; the
// second command finds b on and turns both off. Had the first unit decided, the first command
// would have switched both off.
TEST_F(SalvageTest, AcceleratedBuildFollowsTheLastUnitForAll) {
  Unit* a = Place("Hut", human, 5, 5);
  Unit* b = Place("Hut", human, 9, 5);
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  a->ClassFlags2 |= ClassFlag2::AccelerateBuild;
  ASSERT_TRUE(world.commands.Execute(For(CommandKind::AccelerateBuild, {a, b})).Applied());
  EXPECT_TRUE(a->HasClassFlags2(ClassFlag2::AccelerateBuild));
  EXPECT_TRUE(b->HasClassFlags2(ClassFlag2::AccelerateBuild));
  ASSERT_TRUE(world.commands.Execute(For(CommandKind::AccelerateBuild, {a, b})).Applied());
  EXPECT_FALSE(a->HasClassFlags2(ClassFlag2::AccelerateBuild));
  EXPECT_FALSE(b->HasClassFlags2(ClassFlag2::AccelerateBuild));
}

}  // namespace
