// World: the visibility pass: players taking turns every 0.1 s of game time, discs of sight, disruptors against
// the full view, attackers revealed, collision circles refreshed, occupancy words and the relief of full pools.
#include <gtest/gtest.h>

#include "tests/game/world/MotionTestSupport.h"

namespace {

class VisibilityTest : public motiontest::MotionTest {
 protected:
  // The raw 16-bit word of a tile. The low four bits say which players see it now, the next four
  // which players have explored it, and the high byte holds the occupancy.
  uint16_t Word(int32_t column, int32_t row) const {
    return world.pathGrid.VisibilityArray[world.pathGrid.TileIndex(column, row)];
  }
  bool Sees(const Player* player, int32_t column, int32_t row) const {
    return (TileFlags(column, row) & player->VisibilityBit) != 0;
  }
  // The tiles a player sees now, as rows of '#' and '.' around a centre.
  std::string Sight(const Player* player, int32_t column, int32_t row, int32_t reach) const {
    // Each row ends in a newline, so the result can be compared with a picture of 2 * reach + 1
    // lines written in the test.
    std::string rows;
    for (int32_t y = row - reach; y <= row + reach; ++y) {
      for (int32_t x = column - reach; x <= column + reach; ++x) rows += Sees(player, x, y) ? '#' : '.';
      rows += '\n';
    }
    return rows;
  }
};

TEST_F(VisibilityTest, PlayersTakeTurnsSoEachSightIsRebuiltEveryFourTenthsWithFourPlayers) {
  std::vector<Player*> players;
  std::vector<Unit*> scouts;
  for (int32_t i = 0; i < 4; ++i) {
    players.push_back(AddPlayer());
    // The scouts stand in row 2 at columns 2, 6, 10 and 14, too far apart for one to see another's
    // tile.
    scouts.push_back(
        Add(static_cast<float>(48 * (2 + 4 * i)), 96, ClassFlag::Built | ClassFlag::Ground, 0, players.back()));
    scouts.back()->ViewRad = 10;  // below one tile: the own tile only
  }
  world.UpdateObjectList();
  // The first call runs a pass (its timer starts at 0.2): player 0's.
  world.visibility.UpdateVisibility(0.1f);
  EXPECT_TRUE(Sees(players[0], 2, 2));
  EXPECT_FALSE(Sees(players[0], 3, 2));
  EXPECT_FALSE(Sees(players[1], 6, 2));
  world.visibility.UpdateVisibility(0.05f);
  EXPECT_FALSE(Sees(players[1], 6, 2)) << "less than 0.1 s since the last pass";
  // The timer keeps time between calls: two halves of 0.05 s make up the 0.1 s, and the turn
  // passes to player 1.
  world.visibility.UpdateVisibility(0.05f);
  EXPECT_TRUE(Sees(players[1], 6, 2));

  // Every scout moves one tile down; each player's sight follows on its own pass only.
  for (Unit* scout : scouts) scout->Pos.y += 48;
  for (int32_t pass = 0; pass < 4; ++pass) {
    // A call with no elapsed time must not run a pass. If it did, the turn would advance twice per
    // round and the order expected below would no longer fit.
    world.visibility.UpdateVisibility(0);
    world.visibility.UpdateVisibility(0.1f);
    for (int32_t i = 0; i < 4; ++i) {
      // Passes run for players 2, 3, 0, 1.
      const bool rebuilt =
          i == (2 + pass) % 4 || (pass >= 1 && i == 2) || (pass >= 2 && i == 3) || (pass >= 3 && i == 0);
      // Once rebuilt, a sight stays until that player's next turn. After pass 1, for example,
      // players 2 and 3 see row 3 while players 0 and 1 still hold their sight from row 2.
      EXPECT_EQ(Sees(players[i], 2 + 4 * i, 3), rebuilt) << "pass " << pass << ", player " << i;
      const bool explored = (TileFlags(2 + 4 * i, 2) & (players[i]->VisibilityBit << 4)) != 0;
      EXPECT_EQ(explored, i <= 1) << "explored stays; players 2 and 3 never saw the old tile";
    }
  }
}

TEST_F(VisibilityTest, DiscsOfSightAndBuildingsUnderConstruction) {
  Player* player = AddPlayer();
  Unit* scout = Add(480, 480, ClassFlag::Built | ClassFlag::Ground, 0, player);
  // 106 units are 2.2 tiles, which count as a radius of 2.
  scout->ViewRad = 2 * 48 + 10;
  // The site lacks the Built flag, so its ViewRad of 500 is ignored. Its radius is max(1, 1) = 1,
  // which gives the five tiles of the second picture.
  Unit* site = Add(192, 192, ClassFlag::Building, 0, player);
  site->Width = 1;
  site->Height = 1;
  site->ViewRad = 500;
  world.UpdateObjectList();
  const uint64_t unseen = world.Digest();
  world.visibility.UpdateVisibility(0.1f);
  EXPECT_NE(world.Digest(), unseen) << "the digest holds the tiles' sight and occupancy bits";
  EXPECT_EQ(Sight(player, 10, 10, 3),
            ".......\n"
            "..###..\n"
            ".#####.\n"
            ".#####.\n"
            ".#####.\n"
            "..###..\n"
            ".......\n");
  EXPECT_EQ(Sight(player, 4, 4, 2),
            ".....\n"
            "..#..\n"
            ".###.\n"
            "..#..\n"
            ".....\n")
      << "an unbuilt object sees max(Width, Height) tiles";
}

// A unit sees a round disc of its radius in tiles, never a cross or a square: every tile within the radius, none
// beyond half a tile more, each row one span, and the same in all eight directions.
TEST_F(VisibilityTest, SightIsARoundDiscOfTheRadius) {
  // The largest radius checked is 12 and the loops look 2 tiles further, so they cover tiles 6 to
  // 34 around the centre at 20 and stay on the map.
  SizeMap(40, 40);
  Player* player = AddPlayer();
  Unit* scout = Add(20 * 48, 20 * 48, ClassFlag::Built | ClassFlag::Ground, 0, player);
  world.UpdateObjectList();
  for (const int32_t radius : {0, 1, 2, 3, 4, 5, 8, 12}) {
    SCOPED_TRACE("radius " + std::to_string(radius));
    // The extra 10 units keep the value clear of a tile boundary: radius 3 gives 154, or 3.2
    // tiles.
    scout->ViewRad = static_cast<float>(radius * 48 + 10);
    // With a single player every pass is his turn, so one call per radius is enough to rebuild the
    // sight.
    world.visibility.UpdateVisibility(0.1f);
    int32_t seen = 0;
    for (int32_t dy = -radius - 2; dy <= radius + 2; ++dy) {
      int32_t spans = 0;
      bool inside = false;
      for (int32_t dx = -radius - 2; dx <= radius + 2; ++dx) {
        const bool sees = Sees(player, 20 + dx, 20 + dy);
        const int32_t squared = dx * dx + dy * dy;
        if (squared <= radius * radius) {
          EXPECT_TRUE(sees) << dx << "," << dy;
        }
        // This is distance > radius + 0.5 in whole numbers. For radius 2 the limit is 25: offset
        // (2, 1) gives 20 and may be seen, offset (2, 2) gives 32 and must stay dark. Tiles
        // between the two bounds are left open.
        if (4 * squared > (2 * radius + 1) * (2 * radius + 1)) {
          EXPECT_FALSE(sees) << dx << "," << dy;
        }
        // The disc must match its mirror image across the diagonal and, in the next check, itself
        // after a half turn.
        EXPECT_EQ(sees, Sees(player, 20 + dy, 20 + dx)) << dx << "," << dy;
        EXPECT_EQ(sees, Sees(player, 20 - dx, 20 - dy)) << dx << "," << dy;
        // Counts the steps from dark to seen along a row. A second one would mean a gap in the
        // disc; rows beyond it count 0.
        if (sees && !inside) ++spans;
        inside = sees;
        seen += sees;
      }
      EXPECT_LE(spans, 1) << "row " << dy;
    }
    // Past one tile a disc reaches its diagonal neighbours, unlike a cross.
    if (radius >= 2) {
      EXPECT_TRUE(Sees(player, 21, 21));
    }
    const float area = 3.14159265f * static_cast<float>(radius * radius);
    // A lower bound on the size, so that a thin shape fails even if it is symmetric. Radius 1
    // needs at least 2.8 tiles, radius 12 at least 407.
    EXPECT_GE(static_cast<float>(seen), area * 0.9f);
  }
}

TEST_F(VisibilityTest, AnEnemyDisruptorHidesTheFullViewButNotWhatOwnUnitsSee) {
  worldtest::Snippet fullViewType(R"(<unit><classes><class Name="EnableFullView"/></classes></unit>)");
  Player* user = AddPlayer();
  Player* enemy = AddPlayer();
  user->ai.FullViewCount = 1;
  Unit* satellite = Add(48, 48, ClassFlag::Built | ClassFlag::Building, 0, user);
  satellite->Element = fullViewType.Root();
  satellite->ViewRad = 10;
  Unit* disruptor = Add(480, 480, ClassFlag::Built | ClassFlag::Building, 0, enemy);
  // Three tiles around column 10 cover columns 7 to 13 of row 10. Column 8 is therefore hidden,
  // column 14 is not, and column 12 is inside but held open by the watcher standing there.
  disruptor->DisruptorRad = 3 * 48;
  Unit* watcher = Add(576, 480, ClassFlag::Built | ClassFlag::Ground, 0, user);
  watcher->ViewRad = 10;
  world.UpdateObjectList();
  world.visibility.UpdateVisibility(0.1f);
  // Tile (0, 19) is far from every object here, so only the full view can have set its bits. All
  // eight are set although just two players exist.
  EXPECT_EQ(Word(0, 19) & 0xFF, 0xFF) << "every tile visible and explored for all four players";
  EXPECT_FALSE(Sees(user, 10, 10)) << "hidden by the disruptor";
  EXPECT_FALSE(Sees(user, 8, 10));
  EXPECT_TRUE(Sees(user, 12, 10)) << "the user's own unit sees its tile";
  EXPECT_TRUE(Sees(user, 14, 10)) << "outside the disruptor";
  EXPECT_TRUE(Sees(enemy, 10, 10)) << "the full view shows the tiles to every player";

  // A full view needs a finished full-view object of the local player.
  satellite->BuildTime = 5;
  // The turn is the enemy's after the first pass, so it takes a second call to reach the user
  // again and rebuild his sight without the full view.
  world.visibility.UpdateVisibility(0.1f);
  world.visibility.UpdateVisibility(0.1f);
  EXPECT_FALSE(Sees(user, 0, 19));
  EXPECT_TRUE((TileFlags(0, 19) & (user->VisibilityBit << 4)) != 0) << "explored stays";
}

TEST_F(VisibilityTest, AnAttackerThatHitRecentlyIsRevealedToItsVictim) {
  Player* victim = AddPlayer();
  Player* attacker = AddPlayer();
  Unit* target = Add(48, 48, ClassFlag::Built | ClassFlag::Ground, 0, victim);
  // The target sees only its own tile (1, 1), so sight of the gun's tile (10, 10) can come only
  // from the reveal.
  target->ViewRad = 10;
  struct Case {
    float fireTimer;
    uint32_t damage;
    bool revealed;
  };
  // Both conditions are needed: damage must have been dealt, and the shot must be recent. 5 s
  // still counts and 10 s no longer does.
  for (const Case& c : {Case{5, 20, true}, Case{10, 20, false}, Case{5, 0, false}}) {
    Unit* gun = Add(480, 480, ClassFlag::Built | ClassFlag::Ground, 0, attacker);
    gun->Target = target;
    gun->FireTimer = c.fireTimer;
    gun->DamageDealt = c.damage;
    world.UpdateObjectList();
    // Gives the turn back to player 0, the victim. Otherwise every second case would run the
    // attacker's pass and leave the victim's sight as it was.
    world.visibility.visibilityPlayer = 0;
    world.visibility.UpdateVisibility(0.1f);
    EXPECT_EQ(Sees(victim, 10, 10), c.revealed) << c.fireTimer << " s, damage " << c.damage;
    // The flagged gun leaves the object list at the next UpdateObjectList, so it can't reveal the
    // same tile in the following case.
    gun->ClassFlags2 |= ClassFlag2::Remove;
  }
}

TEST_F(VisibilityTest, OccupancyWordsAndCollisionCirclesAreRebuiltOnEveryPass) {
  AddPlayer();
  AddPlayer();
  Player* third = AddPlayer();
  Unit* tank = Add(96, 96, ClassFlag::Built | ClassFlag::Ground | ClassFlag::Mobile, 0, third);
  tank->Velocity = {10, 0};
  // The instance has more circles than its type: only the type's are placed.
  Unit* type = worldtest::MakeUnit(0, 0);
  type->Name = "Walker";
  type->Spheres.Add(Sphere{8, 10, 0});
  world.definitions.unitTypes.Add(type);
  Unit* walker = Add(480, 480, ClassFlag::Built | ClassFlag::Ground, 0, third);
  walker->Name = "Walker";
  // Index 0 is the type just added, the only entry in the list; its circles are the ones to be
  // placed.
  walker->TypeIndex = 0;
  walker->Rot = 90;
  walker->Spheres.Add(Sphere{8, 0, 0});
  walker->Spheres.Add(Sphere{8, -1, -1});
  world.UpdateObjectList();
  world.visibility.UpdateVisibility(0.1f);
  EXPECT_EQ(Word(2, 2) & 0xFF00, 0x1600) << "player index 2, ground, moving";
  EXPECT_EQ(TileFlags(2, 2) & 0xFF00, 0x1600u);
  EXPECT_NEAR(walker->Spheres[0].x, 480, 1e-3);
  // The offset (10, 0) turned by 90 degrees becomes (0, 10), which puts the circle at (480, 490).
  EXPECT_NEAR(walker->Spheres[0].y, 490, 1e-3) << "the type's offset turned by the rotation";
  EXPECT_EQ(walker->Spheres[1].x, -1);

  tank->Pos = {288, 96};
  tank->Velocity = {0, 0};
  // This pass is player 1's turn and the first was player 0's, yet the third player's tank is
  // tracked in both: occupancy doesn't wait for the owner's turn.
  world.visibility.UpdateVisibility(0.1f);
  EXPECT_EQ(Word(2, 2) & 0xFF00, 0) << "the old tile is cleared";
  // Only the 0x1000 bit is gone compared with the first word, because the tank now stands still.
  EXPECT_EQ(Word(6, 2) & 0xFF00, 0x0600);
  // The type list is emptied first, so no entry refers to the type when it is unlinked.
  world.definitions.unitTypes.Clear();
  world.UnlinkObject(type);
}

TEST_F(VisibilityTest, AFullPoolLosesOneTreePerPass) {
  AddPlayer();
  // 200 Unit slots: with 181 taken, 19 are free.
  std::vector<Unit*> trees;
  // Rows of 19 give every tree a tile of its own: 181 trees fill nine rows and ten tiles of a
  // tenth.
  for (int32_t i = 0; i < 181; ++i)
    trees.push_back(Add(static_cast<float>(i % 19) * 48, static_cast<float>(i / 19) * 48, 0, ClassFlag2::Tree));
  world.UpdateObjectList();
  world.visibility.UpdateVisibility(0.1f);
  int32_t removed = 0;
  for (Unit* tree : trees) removed += tree->HasClassFlags2(ClassFlag2::Remove) ? 1 : 0;
  EXPECT_EQ(removed, 1);
  // Drops the flagged tree, which leaves 180 slots taken. The pointer in trees may be stale from
  // here on, so the second count walks world.objects instead.
  world.UpdateObjectList();
  world.visibility.UpdateVisibility(0.1f);
  removed = 0;
  for (Unit* object : world.objects) removed += object->HasClassFlags2(ClassFlag2::Remove) ? 1 : 0;
  EXPECT_EQ(removed, 0) << "20 slots free again";
}

TEST_F(VisibilityTest, AWorldWithoutPlayersHasNothingToSee) {
  Add(96, 96, ClassFlag::Built | ClassFlag::Ground);
  world.UpdateObjectList();
  world.visibility.UpdateVisibility(0.1f);
  world.visibility.UpdateVisibility(0.1f);
  // A built ground unit stands on this tile, yet even its occupancy bits stay 0 when there are no
  // players.
  EXPECT_EQ(TileFlags(2, 2), 0u);
}

}  // namespace
