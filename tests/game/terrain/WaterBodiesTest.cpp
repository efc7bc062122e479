// Water gaps, tile kinds, the water mask and the body counts and shares.
#include <string>
#include <vector>

#include "tests/game/terrain/TerrainTestSupport.h"

namespace terraintest {
namespace {

// Paints small layouts, runs one step of the map's water handling and compares the result with a
// picture, a table of tile kinds or expected counts. The layout comes first, SetTileKinds follows
// it, and ComputeMapBodies runs last. The table tests reuse one map, so each case clears the
// channel names and makes the map again before painting.
class WaterBodiesTest : public TerrainTest {};

// In the first picture the gap is columns 4 and 5 of row 2. The water at column 6 has water above
// and below it, so the gap fills. In the second picture that pixel stands alone and is itself
// cleared, which leaves the gap wider. In the last one the lower water pixel, at row 4, goes.
TEST_F(WaterBodiesTest, CloseWaterGapsClosesOrWidensTwoPixelGapsOnly) {
  struct Case {
    const char* what;
    std::vector<std::string> before;
    std::vector<std::string> after;
  };
  const std::vector<Case> cases = {
      {"water above and below the far side closes the gap",
       {"........", "......W.", "...W..W.", "......W.", "........"},
       {"........", "......W.", "...WWWW.", "......W.", "........"}},
      {"land beside the far side widens the gap",
       {"........", "........", "...WT.W.", "........", "........"},
       {"........", "........", "...WT...", "........", "........"}},
      {"a gap with water above and below stays",
       {"........", "....WW..", "...W..W.", "....WW..", "........"},
       {"........", "....WW..", "...W..W.", "....WW..", "........"}},
      {"one- and three-pixel gaps stay",
       {"........", "........", "W.W...W.", "........", "........"},
       {"........", "........", "W.W...W.", "........", "........"}},
      {"the vertical pass widens downward",
       {"........", "..W.....", "..S.....", "........", "..W.....", "........"},
       {"........", "..W.....", "..S.....", "........", "........", "........"}},
  };
  for (const Case& c : cases) {
    map.channelNames.Clear();
    MakeMap(8, static_cast<int32_t>(c.before.size()));
    UseLegend();
    Draw(c.before);
    map.CloseWaterGaps(Colour('W'));
    EXPECT_EQ(Picture(), c.after) << c.what;
  }
}

// Sand and empty pixels count as land just as trees, base, rock and channel do.
TEST_F(WaterBodiesTest, TileKindsAndTheWaterMaskFollowTheLayout) {
  MakeMap(5, 2);
  UseLegend();
  Draw({"WDMS.", "TBRC."});
  map.SetTileKinds();
  const uint32_t expected[2][5] = {{TerrainWater, TerrainDeep, TerrainMarsh, TerrainLand, TerrainLand},
                                   {TerrainLand, TerrainLand, TerrainLand, TerrainLand, TerrainLand}};
  for (int32_t y = 0; y < 2; ++y)
    for (int32_t x = 0; x < 5; ++x) EXPECT_EQ(map.TileKind(x, y), expected[y][x]) << x << "," << y;
  map.BuildWaterMask();
  // The mask shows water in the Deep colour, while marsh and base keep their own.
  EXPECT_EQ(map.waterMask.GetPixel(0, 0), Colour('D'));
  EXPECT_EQ(map.waterMask.GetPixel(2, 0), Colour('M'));
  EXPECT_EQ(map.waterMask.GetPixel(1, 1), Colour('B'));
  for (int32_t y = 0; y < 2; ++y)
    for (int32_t x = 0; x < 5; ++x) EXPECT_NE(map.waterMask.GetPixel(x, y), Colour('W'));
}

TEST_F(WaterBodiesTest, BodiesCountOnlyAboveTheirThresholds) {
  struct Case {
    const char* what;
    int32_t water;  // the first tiles in row order
    // Index of the first marsh tile; 5000 means no marsh, as the tiles end at 4999.
    int32_t marshFrom;
    int32_t bigWater, nonLand, bigLand, hugeLand;
  };
  // 100 x 50 tiles: water first, the rest land (or marsh from marshFrom on).
  const Case cases[] = {
      {"1500 water tiles do not count", 1500, 5000, 0, 0, 1, 1},
      {"1501 water tiles count", 1501, 5000, 1, 1, 1, 1},
      {"2600 land tiles count as big and huge", 2400, 5000, 1, 1, 1, 1},
      {"no water", 0, 5000, 0, 0, 1, 1},
      {"all marsh", 0, 0, 0, 1, 1, 1},
  };
  // The all-marsh case must stay last, because the share checks after the loop read the map it
  // leaves.
  for (const Case& c : cases) {
    map.channelNames.Clear();
    MakeMap(100, 50);
    UseLegend();
    // Filling in row order keeps the water in one piece: 1501 tiles are 15 full rows and one tile
    // more, so one body is expected.
    for (int32_t i = 0; i < 5000; ++i) {
      const uint32_t colour = i < c.water ? Colour('W') : i >= c.marshFrom ? Colour('M') : Colour('B');
      map.layoutBitmap.pixels[i] = colour;
    }
    map.SetTileKinds();
    map.ComputeMapBodies();
    EXPECT_EQ(map.bigWaterBodyCount, c.bigWater) << c.what;
    EXPECT_EQ(map.nonLandBodyCount, c.nonLand) << c.what;
    EXPECT_EQ(map.bigLandBodyCount, c.bigLand) << c.what;
    EXPECT_EQ(map.hugeLandBodyCount, c.hugeLand) << c.what;
    EXPECT_EQ(map.waterTiles, c.water) << c.what;
    EXPECT_FLOAT_EQ(map.landPercent + map.waterPercent, 100.0f) << c.what;
    int32_t bigWaterMarks = 0;
    int32_t bigLandMarks = 0;
    for (int32_t y = 0; y < 50; ++y) {
      for (int32_t x = 0; x < 100; ++x) {
        bigWaterMarks += (map.TileFlags(x, y) & kTileBigWaterBody) != 0;
        bigLandMarks += (map.TileFlags(x, y) & kTileBigLandBody) != 0;
      }
    }
    EXPECT_EQ(bigWaterMarks, c.bigWater ? c.water : 0) << c.what;
    // Marsh tiles carry the big land mark too: with no water, all 5000 are expected to have it.
    EXPECT_EQ(bigLandMarks, 5000 - c.water) << c.what;
  }
  // All marsh: land for the land share, non-land for the non-land share.
  EXPECT_FLOAT_EQ(map.landPercent, 100.0f);
  EXPECT_FLOAT_EQ(map.nonLandPercent, 100.0f);
  EXPECT_FLOAT_EQ(map.waterPercent, 0.0f);
}

}  // namespace
}  // namespace terraintest
