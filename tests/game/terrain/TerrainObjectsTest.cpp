// Terrain objects on their channels, the nudge and count rules, "postgen" and the failures.
#include <string>

#include "engine/core/Result.h"
#include "tests/game/terrain/TerrainTestSupport.h"

namespace terraintest {
namespace {

// These tests run PlaceTerrainObjects and MapObjectSlots on small hand-drawn maps with inline XML,
// so each expected number can be counted by eye. A placement test makes the map, installs the
// legend, then draws letters that become channel colours in the layout bitmap. PlaceTerrainObjects
// reads that bitmap and the climate's rules, and the shared maker records each placement. Climate
// and layout are looked up by name in one schema, so both must be present for success. The pool
// test needs no map: it reads slot counts straight from the XML that schemaRoot points at.
class TerrainObjectsTest : public TerrainTest {
 protected:
  // A schema with one climate of the given rules and a layout "L" with the given postgen.
  static std::string Schema(const std::string& rules, const std::string& postgen) {
    // Both arguments are spliced in as raw XML, so they must be well formed. An empty postgen
    // still leaves a layout "L" to be found, which matters because an unknown layout makes
    // placement fail.
    return "<schema><terrain><terrainobjects Name='Green'>" + rules +
           "</terrainobjects><terrainlayout Name='L'><postgen>" + postgen +
           "</postgen></terrainlayout></terrain></schema>";
  }
};

TEST_F(TerrainObjectsTest, RulesPlaceTheirCountOnEveryPixelOfTheirChannel) {
  struct Case {
    const char* what;
    const char* rules;
    size_t placed;
    int32_t nudge;
  };
  // The drawing below has three T pixels and one R pixel, which gives the counts: 3 * 1 = 3 by
  // default, 3 * 2 = 6 for NumPerTile 2, and 1 when only the Rock rule has a candidate.
  const Case cases[] = {
      {"one a tile by default", "<object Channel='Trees' Nudge='10'><o Name='Tree'/></object>", 3, 10},
      {"NumPerTile 2 gives two", "<object Channel='Trees' NumPerTile='2'><o Name='Tree'/></object>", 6, 0},
      {"NumPerTile 0 gives none", "<object Channel='Trees' NumPerTile='0'><o Name='Tree'/></object>", 0, 0},
      {"a Nudge that is no integer keeps 0", "<object Channel='Trees' Nudge='far'><o Name='Tree'/></object>", 3, 0},
      {"a rule without candidates is skipped",
       "<object Channel='Trees'/><object Channel='Rock'><o Name='Rock'/>"
       "</object>",
       1, 0},
      {"other children are skipped", "<rule Channel='Trees'><o Name='Tree'/></rule>", 0, 0},
  };
  for (const Case& c : cases) {
    // The recorded placements and the channel names outlive a case, so both are emptied before the
    // next one counts from zero.
    maker.placements.clear();
    map.channelNames.Clear();
    MakeMap(4, 3);
    UseLegend();
    Draw({"T..T", ".R..", "...T"});
    Xml schema(Schema(c.rules, ""));
    EXPECT_EQ(map.PlaceTerrainObjects(schema.Root(), String("Green"), String("L")), S_OK) << c.what;
    ASSERT_EQ(maker.placements.size(), c.placed) << c.what;
    for (const Placement& placed : maker.placements) {
      EXPECT_EQ(placed.nudge, c.nudge) << c.what;
      // The object's name tells which rule placed it, and so which colour must lie under it.
      EXPECT_EQ(map.layoutBitmap.GetPixel(placed.x, placed.y), Colour(placed.name == "Rock" ? 'R' : 'T')) << c.what;
    }
  }
}

TEST_F(TerrainObjectsTest, TheNudgeScalesWithTheFrameAndCandidatesArePickedAtRandom) {
  MakeMap(20, 20);
  UseLegend();
  map.layoutBitmap.Fill(Colour('T'));
  // 10 * 2/3 is 6.67 and the expected nudge is 6, so the scaled value is cut down, not rounded.
  frameContext.ScaleX = 2.0f / 3.0f;
  // Three candidates share 400 pixels, about 133 each; the bounds of 90 and 180 leave room for
  // chance. The candidate without a Name still counts and is placed with an empty name.
  Xml schema(Schema("<object Channel='Trees' Nudge='10'><o Name='Tree'/><o Name='Bush'/><o/></object>", ""));
  ASSERT_EQ(map.PlaceTerrainObjects(schema.Root(), String("Green"), String("L")), S_OK);
  ASSERT_EQ(maker.placements.size(), 400u);
  int32_t trees = 0;
  int32_t unnamed = 0;
  for (const Placement& placed : maker.placements) {
    EXPECT_EQ(placed.nudge, 6);
    trees += placed.name == "Tree";
    unnamed += placed.name.empty();
  }
  EXPECT_GT(trees, 90);
  EXPECT_LT(trees, 180);
  EXPECT_GT(unnamed, 90);
  // Row order: the first placements are on the first row.
  EXPECT_EQ(maker.placements[0].x, 0);
  // With one object a pixel on a map 20 wide, index 19 is the last column of row 0 and index 20
  // opens row 1.
  EXPECT_EQ(maker.placements[19].x, 19);
  EXPECT_EQ(maker.placements[20].y, 1);
}

TEST_F(TerrainObjectsTest, PostgenChangesTheKindsButNotTheObjects) {
  MakeMap(4, 3);
  UseLegend();
  // The four T tiles are turned into water by the replace, the W tile is water already, and an
  // empty tile stays land. The four trees are placed all the same.
  Draw({"TTTT", ".W..", "...."});
  Xml schema(Schema("<object Channel='Trees'><o Name='Tree'/></object>", "<replace Replace='Trees' With='Water'/>"));
  ASSERT_EQ(map.PlaceTerrainObjects(schema.Root(), String("Green"), String("L")), S_OK);
  EXPECT_EQ(maker.placements.size(), 4u);
  for (int32_t x = 0; x < 4; ++x) EXPECT_EQ(map.TileKind(x, 0), kWater);
  EXPECT_EQ(map.TileKind(1, 1), kWater);
  EXPECT_EQ(map.TileKind(0, 1), kLand);
}

// The pools' share of a map: every tile may hold one object of each rule of its channel, the candidate with the
// most parts, in the climate that needs most, whatever the density.
TEST_F(TerrainObjectsTest, TheMapsShareOfThePoolsLetsEveryTileHoldItsChannelsObjects) {
  // The schema and the terrain stand side by side at the top level, so schemaRoot is given the
  // document itself, not an element.
  TiXmlDocument document;
  document.Parse(
      "<schema><unit Name='Tree'><object><animation/></object><object><animation/></object></unit>"
      "<unit Name='Rock'><object><animation/></object></unit>"
      "<unit Name='Turret'><unit><object><animation/></object><params/></unit></unit></schema>"
      "<terrain><terrainobjects Name='A'><object Channel='Trees'><o Name='Tree'/><o Name='Rock'/></object>"
      "<object Channel='Rock'><o Name='Rock'/></object></terrainobjects>"
      "<terrainobjects Name='B'><object Channel='Trees' NumPerTile='2'><o Name='Rock'/></object>"
      "<object Channel='Trees'><o Name='Turret'/><o Name='Unknown'/></object>"
      "<object Channel='Rock' NumPerTile='-3'><o Name='Tree'/></object></terrainobjects></terrain>");
  ASSERT_FALSE(document.Error());
  map.schemaRoot = &document;
  // Climate B's trees: two rocks and a turret a tile, 4 Units, 4 Objs and 3 animations.
  struct Case {
    int32_t mapSize;
    uint32_t units, objs, animations;
  };
  // Size 0 counts 6400 tiles and size 3 counts 40000, so climate B needs 4 * 6400 = 25600 or 4 *
  // 40000 = 160000 unit slots. The unknown unit and the count of -3 add nothing.
  for (const Case& c : {Case{0, 4 * 6400, 4 * 6400, 3 * 6400}, Case{3, 4 * 40000, 4 * 40000, 3 * 40000}}) {
    const ObjectPoolSizes slots = map.MapObjectSlots(c.mapSize);
    EXPECT_EQ(slots.unitSlots, c.units) << c.mapSize;
    EXPECT_EQ(slots.objSlots, c.objs) << c.mapSize;
    EXPECT_EQ(slots.aniInstSlots, c.animations) << c.mapSize;
    EXPECT_EQ(slots.aniSlots + slots.partSlots + slots.emitterSlots, 0u);
  }
  // A count no pool can hold is held to the most a pool has.
  TiXmlDocument crowded;
  // 2000000000 trees on each of 40000 tiles is far beyond 32 bits; the answer must be the cap, not
  // a wrapped number.
  crowded.Parse(
      "<schema><unit Name='Tree'><object/></unit></schema><terrain><terrainobjects Name='A'>"
      "<object Channel='Trees' NumPerTile='2000000000'><o Name='Tree'/></object></terrainobjects></terrain>");
  map.schemaRoot = &crowded;
  EXPECT_EQ(map.MapObjectSlots(3).unitSlots, ObjectPool::MaxCapacity);
  TiXmlDocument none;
  // An empty document has neither units nor climates, and the share is then zero.
  map.schemaRoot = &none;
  EXPECT_EQ(map.MapObjectSlots(3).unitSlots, 0u);
}

TEST_F(TerrainObjectsTest, AMissingClimateOrLayoutOrAFailedPlacementFails) {
  MakeMap(4, 3);
  UseLegend();
  Draw({"TTTT", "....", "...."});
  Xml schema(Schema("<object Channel='Trees'><o Name='Tree'/></object>", "<replace Replace='Trees' With='Water'/>"));
  // Names are matched by exact case: "green" does not find "Green", and the call fails before
  // anything is placed.
  EXPECT_EQ(map.PlaceTerrainObjects(schema.Root(), String("green"), String("L")), E_FAIL);
  EXPECT_TRUE(maker.placements.empty());
  // The objects stay placed when the layout is missing; the kinds are not written.
  EXPECT_EQ(map.PlaceTerrainObjects(schema.Root(), String("Green"), String("M")), E_FAIL);
  EXPECT_EQ(maker.placements.size(), 4u);
  EXPECT_EQ(map.TileKind(0, 0), kLand);
  maker.placements.clear();
  // Placements 0 and 1 succeed and the third fails, which ends the run: three are recorded and the
  // fourth tree is not tried. The result is -5, distinct from the E_FAIL of an unknown name, and
  // the postgen step is not reached, so kinds and layout pixels stay as drawn.
  maker.failFrom = 2;
  EXPECT_EQ(map.PlaceTerrainObjects(schema.Root(), String("Green"), String("L")), -5);
  EXPECT_EQ(maker.placements.size(), 3u);
  EXPECT_EQ(map.TileKind(0, 0), kLand);
  EXPECT_EQ(map.layoutBitmap.GetPixel(0, 0), Colour('T'));
}

}  // namespace
}  // namespace terraintest
