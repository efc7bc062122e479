// Spatial cells and object queries: entering objects, the cell queries, the filtered searches and counts.
#include <gtest/gtest.h>

#include <vector>

#include "game/world/World.h"
#include "tests/game/world/WorldPlayers.h"
#include "tests/game/world/WorldTestSupport.h"

using worldtest::MakeUnit;
using worldtest::Snippet;

namespace {

using SpatialIndexTest = worldtest::PoolTest;

// Checks the grid of cells that speeds up object searches, from filling it to the filters and
// counts built on it. Objects added to a world reach the cells when UpdateObjectList runs, so the
// tests that read cells call it first. Cells are numbered row by row, and an object whose square
// meets several cells is listed in each of them. CellsOf scans the whole grid, so its result is in
// ascending order and shows such repeats.
std::vector<int32_t> CellsOf(const World& world, const Unit* object) {
  std::vector<int32_t> found;
  for (int32_t i = 0; i < world.spatial.cells.Count(); ++i) {
    for (const Unit* item : world.spatial.cells[i]) {
      if (item == object) found.push_back(i);
    }
  }
  return found;
}

// Copies into a standard vector, which the test macros can compare and print.
std::vector<int32_t> Items(const Array<int32_t>& list) { return std::vector<int32_t>(list.begin(), list.end()); }

// A cell index is row x cells across + column. A shield radius of 100 around (100, 100) spans 0 to
// 200 on both axes, so columns 0 and 1 in rows 0 and 1 give 0, 1, 5 and 6. With radius 0 an object
// on the border at 192 belongs to the right-hand cell alone.
TEST_F(SpatialIndexTest, ObjectsEnterTheCellsTheirSquareMeets) {
  struct Case {
    const char* name;
    int32_t mapTiles;
    float x;
    float y;
    float collisionRad;
    float shieldRad;
    // In ascending order, as CellsOf returns them.
    std::vector<int32_t> cells;
  } cases[] = {
      // 192-pixel cells; a 20-tile map has 5 x 5 of them.
      {"on a border, radius 0", 20, 192, 100, 0, 0, {1}},
      {"radius over the border", 20, 192, 100, 10, 0, {0, 1}},
      {"the shield decides over the collision radius", 20, 100, 100, 0, 100, {0, 1, 5, 6}},
      {"near the map edge only inside cells", 20, 5, 5, 40, 0, {0}},
      {"tiles 64 and 65 of a 66-tile map go to the last column and row", 66, 65 * 48, 64 * 48, 0, 0, {255}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    World world;
    world.SetMapSize(c.mapTiles, c.mapTiles, 48, 48);
    Unit* object = MakeUnit(c.x, c.y);
    object->CollisionRad = c.collisionRad;
    object->ShieldRad = c.shieldRad;
    world.AddObject(object);
    world.UpdateObjectList();
    EXPECT_EQ(CellsOf(world, object), c.cells);
  }
  // 66 tiles make 16 whole cells of four tiles, and the two tiles left over get no cell of their
  // own. Tile 65 would fall in column 16 and is held to 15; in the last row that gives 15 x 16 +
  // 15 = 255.
  World big;
  big.SetMapSize(66, 66, 48, 48);
  EXPECT_EQ(big.spatial.CellsAcross(), 16);
  EXPECT_EQ(big.spatial.cells.Count(), 256);
}

// Edges are held to the grid before indices are formed. Otherwise a rectangle reaching x = 1200
// would have columns past 4, and their indices would name cells of the next row.
TEST_F(SpatialIndexTest, CellQueriesStayOnTheGrid) {
  World world;
  world.SetMapSize(20, 20, 48, 48);  // 5 x 5 cells of 192 pixels
  // Reused by all the queries without clearing, so each of them must replace the earlier contents.
  Array<int32_t> out;
  struct RectCase {
    const char* name;
    int32_t left, top, right, bottom;
    // A rectangle wholly left of the map gives nothing instead of being pulled into column 0,
    // while one from 970, past the fifth cell's end at 960, is still given the last cell.
    std::vector<int32_t> cells;
  } rects[] = {
      {"inside", 0, 0, 200, 10, {0, 1}},
      {"past the right edge gives no cell of the next row", 700, 0, 1200, 10, {3, 4}},
      {"past the bottom edge", 0, 900, 10, 2000, {20}},
      {"wholly left of the map", -500, 0, -300, 10, {}},
      {"left edge widened by two tiles", -96, 0, 100, 10, {0}},
      {"tiles beyond the last whole cell", 970, 970, 990, 990, {24}},
  };
  for (const RectCase& c : rects) {
    SCOPED_TRACE(c.name);
    world.spatial.QueryCellsInRect(c.left, c.top, c.right, c.bottom, out);
    EXPECT_EQ(Items(out), c.cells);
  }
  // The square runs from 186 to 194 and crosses the border at 192 on both axes, so four cells are
  // met.
  world.spatial.QueryCellsNearPoint({190, 190}, 4, out);
  EXPECT_EQ(Items(out), (std::vector<int32_t>{0, 1, 5, 6}));
  world.spatial.QueryCellsNearPoint({-900, -900}, 10, out);
  EXPECT_TRUE(out.Count() == 0);
}

// The object spans x from 172 to 212 and lies in cells 0 and 1. The query meets the same two cells
// and lists it twice, so a caller that acts on each entry has to deal with repeats itself.
TEST_F(SpatialIndexTest, CollectObjectsNearPointListsAnObjectOncePerCell) {
  World world;
  world.SetMapSize(20, 20, 48, 48);
  Unit* wide = MakeUnit(192, 100);
  wide->CollisionRad = 20;
  world.AddObject(wide);
  world.UpdateObjectList();
  Array<Unit*> out;
  out.Add(nullptr);  // not emptied first
  world.spatial.CollectObjectsNearPoint({192, 100}, 30, out);
  ASSERT_EQ(out.Count(), 3);
  EXPECT_EQ(out[1], wide);
  EXPECT_EQ(out[2], wide);
}

// A summary holds four bytes of owner bits. The lowest is for all owned objects, the second for
// attackable ones, the third for attackable commandable ones and the top one for attackable static
// ones. The second player's armed unit therefore sets bit 0x02 in the lower three: 0x00020202.
TEST_F(SpatialIndexTest, CellSummariesNameTheOwnersAndKindsInEachCell) {
  World world;
  world.SetMapSize(20, 20, 48, 48);  // 5 x 5 cells of 192 pixels
  std::vector<Player*> players;
  // Nine players against eight bits: the eighth and ninth have to share 0x80.
  for (int32_t i = 0; i < 9; ++i) players.push_back(worldtest::AddPlayer(world));
  Player stray;  // numbered like the second player but not in the world's list
  stray.Number = 2;
  const uint32_t armed = ClassFlag::Attackable | ClassFlag::Commandable | ClassFlag::Gun;
  const uint32_t standing = ClassFlag::Attackable | ClassFlag::Static;
  struct Case {
    const char* what;
    Player* owner;
    uint32_t flags;
    uint32_t summary;  // of the object's cell, its only object
  } cases[] = {
      {"an armed unit of the second player", players[1], armed, 0x00020202},
      {"a building of the third", players[2], standing, 0x04000404},
      {"a shot of the first is owned but no kind", players[0], ClassFlag::Ammo, 0x00000001},
      {"a tree has no owner", nullptr, standing, 0},
      {"the eighth and ninth players share the last bit", players[8], armed, 0x00808080},
      {"an owner outside the list shares it too", &stray, ClassFlag::Attackable, 0x00008080},
  };
  const int32_t count = static_cast<int32_t>(sizeof(cases) / sizeof(cases[0]));
  for (int32_t i = 0; i < count; ++i) {
    // Puts each case alone in the cell with its own index: the first five fill row 0 and the sixth
    // goes to (100, 292), which is cell 5. The checks can then read Summary(i).
    Unit* object =
        MakeUnit(100.0f + 192.0f * float(i % 5), 100.0f + 192.0f * float(i / 5), cases[i].flags, 0, cases[i].owner);
    world.AddObject(object);
  }
  world.UpdateObjectList();
  for (int32_t i = 0; i < count; ++i) {
    SCOPED_TRACE(cases[i].what);
    EXPECT_EQ(world.spatial.Summary(i), cases[i].summary);
  }
  EXPECT_EQ(world.spatial.Summary(24), 0u) << "an empty cell";
  EXPECT_EQ(world.spatial.OwnBit(players[1]), 0x02u);
  EXPECT_EQ(world.spatial.OwnBit(players[8]), 0u) << "a shared bit is never left out of a search";
  // The wanted kind picks one byte, the narrowest that fits the flags, and the owner mask is
  // shifted into it. Without Commandable, a gun only narrows to the attackable byte; Ground alone
  // stays in the lowest. Owner bits above the eighth are cut off, so 0x106 becomes 0x06.
  EXPECT_EQ(SpatialIndex::WantedSummary(armed, 0x06), 0x00060000u);
  EXPECT_EQ(SpatialIndex::WantedSummary(standing | ClassFlag::Built, 0x06), 0x06000000u);
  EXPECT_EQ(SpatialIndex::WantedSummary(ClassFlag::Attackable | ClassFlag::Gun, 0x06), 0x00000600u);
  EXPECT_EQ(SpatialIndex::WantedSummary(ClassFlag::Ground, 0x106), 0x00000006u);

  // An owner changed between two refills: every cell holds every owner until the next refill.
  world.spatial.OwnersChanged();
  // With all bits set a cell matches any search, so none is skipped because of outdated owners;
  // the cost is only extra work until the refill.
  EXPECT_EQ(world.spatial.Summary(24), ~0u);
  world.UpdateObjectList();
  EXPECT_EQ(world.spatial.Summary(24), 0u);
  EXPECT_EQ(world.spatial.Summary(1), 0x04000404u);
  // Objects go before their owners, and the world's own pointers to the players are cleared before
  // the players are deleted.
  world.DeleteAllObjects();
  world.players.Clear();
  world.localPlayer = nullptr;
  for (Player* player : players) delete player;
}

// Two units in one list, plain without special abilities and able with nearly all of them, so each
// ability bit can be seen to pick the right one.
TEST_F(SpatialIndexTest, SelectObjectsAppliesEveryTestAndTheAbilityBits) {
  // Declared before the units, because able's Element points into this parsed document.
  Snippet radar(R"(<unit><classes><class Name="Radar"/><class Name="BuildsMissile"/></classes></unit>)");
  Player mine;
  Player theirs;
  World world;
  Unit* plain = MakeUnit(0, 0, ClassFlag::Ground, 0, &mine);
  Unit* able = MakeUnit(0, 0, ClassFlag::Ground, 0, &mine);
  able->PowerReserve = 1;
  able->MetalStorage = 1;
  able->ShieldRad = 1;
  able->DisruptorRad = 1;
  able->RadarRad = 1;
  able->Kills = 10;
  // An attack mask asks for all its bits: able can hit Airborne, and is dropped once Ground is
  // asked for as well.
  able->AttackMask = ClassFlag::Airborne;
  able->Element = radar.Root();
  able->DisabledTime = 0;
  plain->DisabledTime = 2;
  Array<Unit*> source;
  source.Add(plain);
  source.Add(able);
  struct Case {
    uint32_t abilities;
    uint32_t attackMask;
    int32_t expected;  // 1 plain, 2 able, 3 both
  } cases[] = {
      {0, 0, 3},
      {0x1, 0, 2},
      {0x2, 0, 2},
      {0x4, 0, 2},
      {0x8, 0, 2},
      {0x80, 0, 2},
      {0x100, 0, 2},
      {0x200, 0, 2},
      {0x400, 0, 0},
      {0x800, 0, 2},
      {0x4000, 0, 0},
      {0x8000, 0, 2},
      {0x20, 0, 3},
      {0x1000, ClassFlag::Airborne, 2},
      {0x1000, ClassFlag::Airborne | ClassFlag::Ground, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.abilities);
    Array<Unit*> out;
    // A null owner accepts units of any player, and a radius of 0 sets no distance limit.
    world.spatial.SelectObjects(source, out, nullptr, 0, 0, 0, c.attackMask, c.abilities, 0, 0, 0);
    int32_t got = 0;
    for (Unit* unit : out) got |= unit == plain ? 1 : 2;
    EXPECT_EQ(got, c.expected);
  }

  // The other tests, and the source being the out list itself.
  plain->ClassFlags |= ClassFlag::Gun;
  // Now plain has Gun alone and able has Gun and Static. An excluded mask drops a unit only if it
  // has all the mask's bits, so plain stays and able goes.
  able->ClassFlags |= ClassFlag::Gun | ClassFlag::Static;
  // 100 pixels from the search point, a squared distance of 10000: outside 50 x 50 = 2500, and
  // just inside 100 x 100, since the limit itself counts as in range.
  able->Pos = {100, 0};
  struct FilterCase {
    const char* name;
    const Player* owner;
    uint32_t flags;
    uint32_t excluded;
    float radiusSquared;
    int32_t expected;
  } filters[] = {
      {"owner", &theirs, 0, 0, 0, 0},
      {"flags", &mine, ClassFlag::Static, 0, 0, 2},
      {"an excluded mask of two bits keeps one with only one", nullptr, 0, ClassFlag::Gun | ClassFlag::Static, 0, 1},
      {"radius", nullptr, 0, 0, 50 * 50, 1},
      {"exactly at the radius", nullptr, 0, 0, 100 * 100, 3},
  };
  for (const FilterCase& c : filters) {
    SCOPED_TRACE(c.name);
    Array<Unit*> list;
    list.Copy(source);
    world.spatial.SelectObjects(list, list, c.owner, c.flags, 0, c.excluded, 0, 0, 0, 0, c.radiusSquared);
    int32_t got = 0;
    // Results are appended behind the two units copied from the source, so reading starts at index
    // 2. The search must not go on to scan what it has just appended.
    for (int32_t i = 2; i < list.Count(); ++i) got |= list[i] == plain ? 1 : 2;
    EXPECT_EQ(got, c.expected);
  }
  able->ClassFlags |= ClassFlag::Dead;
  Array<Unit*> out;
  world.spatial.SelectObjects(source, out, nullptr, 0, 0, 0, 0, 0, 0, 0, 0);
  EXPECT_EQ(out.Count(), 1) << "the dead are never selected";
  delete plain;
  delete able;
}

// Covers the match test for a single object, the counts per player, alliances and the clamping of
// points to the map.
TEST_F(SpatialIndexTest, ClassListsCountsAlliesAndTheMap) {
  Snippet lab(R"(<unit><classes><class Name="Lab"/></classes></unit>)");
  Player mine;
  Player friendly;
  // Set on one side only, which the alliance checks below rely on.
  mine.Ally = &friendly;
  World world;
  world.SetMapSize(10, 10, 48, 48);
  Unit* scenery = MakeUnit(10, 10, 0, 0, &mine);
  Unit* factory = MakeUnit(20, 20, ClassFlag::Attackable, ClassFlag2::Factory, &mine);
  factory->Name = "Factory";
  factory->Element = lab.Root();
  // Tank is queued twice with a Jeep between, so the counts show whether entries or distinct types
  // are counted.
  factory->BuildQueue.Add(String("Tank"));
  factory->BuildQueue.Add(String("Jeep"));
  factory->BuildQueue.Add(String("Tank"));
  Unit* ally = MakeUnit(30, 30, ClassFlag::Attackable, 0, &friendly);
  world.AddObject(scenery);
  world.AddObject(factory);
  world.AddObject(ally);
  world.UpdateObjectList();

  const String none;
  EXPECT_EQ(SpatialIndex::ObjectMatchesClassList(scenery, none, nullptr, 0, 0, {0, 0}, 0, none), 0)
      << "neither Stat nor Attackable";
  EXPECT_EQ(SpatialIndex::ObjectMatchesClassList(factory, none, &mine, 0, 0, {0, 0}, 0, none), 1);
  // The name is compared with the object's own, while the class is looked up in its schema
  // element; both must fit.
  EXPECT_EQ(SpatialIndex::ObjectMatchesClassList(factory, String("Factory"), nullptr, 0, 0, {0, 0}, 0, String("Lab")),
            1);
  EXPECT_EQ(SpatialIndex::ObjectMatchesClassList(factory, none, nullptr, 0, 0, {0, 0}, 0, String("Radar")), 0);
  EXPECT_EQ(SpatialIndex::ObjectMatchesClassList(ally, none, nullptr, 0, 0, {0, 0}, 0, String("Lab")), 0)
      << "no element";
  // The range is a squared distance: the point is 10 pixels away, and 100 is more than 99.
  EXPECT_EQ(SpatialIndex::ObjectMatchesClassList(factory, none, nullptr, 0, 0, {20, 30}, 99, none), 0);

  // The scenery counts here although the match test above refused it, because no flags are asked
  // for.
  EXPECT_EQ(world.spatial.CountPlayerObjects(&mine, none, 0, 0, 0), 2);
  EXPECT_EQ(world.spatial.CountPlayerObjects(&mine, String("Factory"), ClassFlag::Attackable, 0, 0), 1);
  // Counts queue entries, so one factory with two tanks gives 2.
  EXPECT_EQ(world.spatial.CountQueued(&mine, String("Tank"), 0), 2);
  EXPECT_EQ(SpatialIndex::CountQueuedInFactory(factory, String("Jeep")), 1);

  EXPECT_EQ(World::AreAllied(factory, ally), 1);
  EXPECT_EQ(World::AreAllied(ally, factory), 0) << "only the first one's ally is asked";
  // Objects of the same owner count as allied without any Ally being set between them.
  EXPECT_EQ(World::AreAllied(factory, scenery), 1);

  Vector2D point{-3, 1e6f};
  world.ClampToMap(point);
  EXPECT_EQ(point.x, 0.0f);
  // The far edge itself is allowed: y ends at the full height of 10 x 48 = 480, not one pixel
  // short of it.
  EXPECT_EQ(point.y, world.worldHeight);
  world.DeleteAllObjects();
}

}  // namespace
