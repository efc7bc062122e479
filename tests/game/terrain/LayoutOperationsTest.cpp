// The layout operations on small layouts drawn as text, and the counts of the random ones.
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/platform/SystemHelpers.h"
#include "tests/game/terrain/TerrainTestSupport.h"

namespace terraintest {
namespace {

class LayoutOperationsTest : public TerrainTest {};

// Operations that draw nothing at random: the layout before, the operation, the layout after.
TEST_F(LayoutOperationsTest, PlainOperationsRepaintAsDrawn) {
  struct Case {
    const char* what;
    std::vector<std::string> before;
    const char* operation;
    std::vector<std::string> after;
  };
  const std::vector<Case> cases = {
      {"despeckle removes a one-pixel line",
       {"......", "TTTTTT", "......", "......"},
       "<despeckle Channel='Trees'/>",
       {"......", "......", "......", "......"}},
      {"despeckle keeps a 2 x 2 block",
       {"......", ".TT...", ".TT...", "......"},
       "<despeckle Channel='Trees'/>",
       {"......", ".TT...", ".TT...", "......"}},
      {"despeckle repaints in the last differing neighbour, kept from pixel to pixel",
       {"WWW...", "WTW...", "WWW...", "......"},
       "<despeckle Channel='Trees'/>",
       {"WWW...", "WWW...", "WWW...", "......"}},
      {"despeckle with Around takes pixels between two of it",
       {"......", ".WTW..", "..T...", "......"},
       "<despeckle Channel='Trees' Around='Water'/>",
       {"......", ".WWW..", "..T...", "......"}},
      {"despeckle with Around equal to Channel ends",
       {"......", "TTTTTT", "..T...", "......"},
       "<despeckle Channel='Trees' Around='Trees' Border='-1'/>",
       {"......", "TTTTTT", "..T...", "......"}},
      {"removesmallbodies repaints bodies below MinSize, 4-connected",
       {"WW....", "W....W", "...W.W", "..W..W"},
       "<removesmallbodies Replace='Water' With='Sand' MinSize='3'/>",
       {"WW....", "W....W", "...S.W", "..S..W"}},
      {"outline rings Around with With over Replace, diagonals too",
       {"......", "..W...", "......", "T....."},
       "<outline Around='Water' Replace='0' With='Sand'/>",
       {".SSS..", ".SWS..", ".SSS..", "T....."}},
      {"replace repaints one channel everywhere",
       {"W..W..", "......", "..TW..", "......"},
       "<replace Replace='Water' With='Deep'/>",
       {"D..D..", "......", "..TD..", "......"}},
      {"pixel paints the point of the fraction",
       {"......", "......", "......", "......"},
       "<pixel Channel='Rock' Pos='0.5 0.5'/>",
       {"......", "......", "...R..", "......"}},
      {"pixel off the map paints nothing",
       {"......", "......", "......", "......"},
       "<pixel Channel='Rock' Pos='1 0.5'/>",
       {"......", "......", "......", "......"}},
      {"line leaves its end point unpainted",
       {"......", "......", "......", "......"},
       "<line Channel='Water' Pos1='0 0.25' Pos2='0.5 0.25'/>",
       {"......", "WWW...", "......", "......"}},
      {"unknown names and postgen do nothing",
       {"W.....", "......", "......", "......"},
       "<postgen><replace Replace='Water' With='Deep'/></postgen>",
       {"W.....", "......", "......", "......"}},
  };
  for (const Case& c : cases) {
    map.channelNames.Clear();
    MakeMap(6, 4);
    UseLegend();
    Draw(c.before);
    EXPECT_EQ(Apply(c.operation), 0) << c.what;
    EXPECT_EQ(Picture(), c.after) << c.what;
  }
}

TEST_F(LayoutOperationsTest, RemoveSmallBodiesKeepsABodyOfExactlyMinSize) {
  for (const int32_t size : {199, 200}) {
    MakeMap(30, 30);
    UseLegend();
    for (int32_t i = 0; i < size; ++i) map.layoutBitmap.PutPixel(i % 30, i / 30, Colour('W'));
    Apply("<removesmallbodies Replace='Water' With='Marsh'/>");
    EXPECT_EQ(CountColour(Colour('W')), size == 200 ? 200 : 0) << size;
    EXPECT_EQ(CountColour(Colour('M')), size == 200 ? 0 : 199) << size;
  }
}

TEST_F(LayoutOperationsTest, LayerMakesItsCountedAttemptsScaledByTheSettings) {
  struct Case {
    const char* what;
    const char* operation;
    int32_t resources;
    float treeDensity;
    int32_t painted;  // channel pixels after the operation
  };
  const Case cases[] = {
      {"Density 10% on 80 x 80 makes 640 attempts", "<layer Channel='Rock' Seeds='1' Density='10%'/>", 1, 1.0f, 641},
      {"Resources setting 2 gives 130 of 100 (and 2 seeds of 1.3)",
       "<layer Channel='Resources' Seeds='1' Density='100'/>", 2, 1.0f, 2 + 130},
      {"Resources setting 0 gives 70 of 100", "<layer Channel='Resources' Seeds='1' Density='100'/>", 0, 1.0f, 1 + 70},
      {"TreeDensity 1.0 leaves Trees as written", "<layer Channel='Trees' Seeds='1' Density='100'/>", 1, 1.0f, 101},
      {"TreeDensity 0.5 halves Density, not Seeds", "<layer Channel='Trees' Seeds='1' Density='100'/>", 1, 0.5f, 51},
      {"no Around pixel grows nothing", "<layer Channel='Rock' Around='Water' Density='100'/>", 1, 1.0f, 0},
  };
  for (const Case& c : cases) {
    map.channelNames.Clear();
    MakeMap(80, 80, 0, 7);
    settings.Resources = c.resources;
    settings.TreeDensity = c.treeDensity;
    Apply(c.operation);
    const char* channel = std::string(c.operation).find("Resources") != std::string::npos ? "Resources"
                          : std::string(c.operation).find("Trees") != std::string::npos   ? "Trees"
                                                                                          : "Rock";
    // Hug 0 paints each counted attempt on a new pixel right at the region's edge.
    EXPECT_EQ(CountColour(map.ChannelColor(String(channel))), c.painted) << c.what;
  }
}

TEST_F(LayoutOperationsTest, LayerSeedsOnlyOverItsReplaceColourAndGivesUpAfterAThousandMisses) {
  MakeMap(80, 80, 0, 3);
  UseLegend();
  Apply("<layer Channel='Rock' Seeds='1%' Replace='Water'/>");
  EXPECT_EQ(CountColour(Colour('R')), 0);
  Apply("<layer Channel='Rock' Seeds='1%'/>");
  const int32_t seeded = CountColour(Colour('R'));
  EXPECT_LE(seeded, 64);
  EXPECT_GE(seeded, 55);  // a few seeds may fall on one pixel
}

TEST_F(LayoutOperationsTest, GrowGivesEachPlayerOrSeedOnePixelARound) {
  // Player regions: Density 100 for four players runs 25 rounds.
  MakeMap(60, 60, 4, 11);
  Xml schema(
      "<schema><terrain><terrainlayout Name='L'><createplayerseeds/><grow Density='100'/></terrainlayout>"
      "</terrain></schema>");
  ASSERT_EQ(map.GenerateTerrain(schema.Root(), String("L")), 0);
  for (int32_t i = 0; i < 4; ++i) EXPECT_EQ(CountColour(PlayerColor(i)), 26) << i;

  // Seeds 3, Density 10: 4 rounds (10 / 3 = 3.33).
  map.channelNames.Clear();
  MakeMap(60, 60, 0, 5);
  UseLegend();
  Apply("<grow Channel='Trees' Seeds='3' Density='10'/>");
  const int32_t trees = CountColour(Colour('T'));
  EXPECT_LE(trees, 15);
  EXPECT_GE(trees, 13);
  for (int32_t i = 0; i < 3; ++i) EXPECT_EQ(CountColour(SeedColor(i)), 0);
}

TEST_F(LayoutOperationsTest, GrowWithAChannelAndNoSeedsEndsAtOnceAndAFullMapEndsTheRounds) {
  MakeMap(20, 20, 0, 5);
  UseLegend();
  const int32_t names = map.channelNames.Count();
  const uint32_t state = world.random.State();
  Apply("<grow Channel='Trees' Density='50%'/>");
  EXPECT_EQ(CountColour(0), 400);
  EXPECT_EQ(world.random.State(), state);
  EXPECT_EQ(map.channelNames.Count(), names);
  // Seeds fall only on open pixels: a full map takes none; with one open row they take and fill that row alone,
  // and the huge Density ends with the first idle round.
  map.layoutBitmap.Fill(Colour('W'));
  Apply("<grow Channel='Trees' Seeds='2' Density='1e30'/>");
  EXPECT_EQ(CountColour(Colour('T')), 0);
  map.layoutBitmap.DrawLine(0, 7, 19, 7, 0);
  map.layoutBitmap.PutPixel(19, 7, 0);
  Apply("<grow Channel='Trees' Seeds='2' Density='1e30'/>");
  EXPECT_EQ(CountColour(Colour('T')), 20);
  EXPECT_EQ(CountColour(Colour('W')), 380);
}

TEST_F(LayoutOperationsTest, GrowRespectsRadiusAndBorder) {
  MakeMap(30, 30, 0, 9);
  UseLegend();
  Draw({"", "", "", "", "", "", "", "", "", "", "", "", "", "", "", ".............................W"});
  Apply("<grow Channel='Trees' Seeds='4' Density='400' Radius='3' Border='5'/>");
  // A seed may fall anywhere; what it grows keeps out of the border band and away from the water.
  int32_t outOfPlace = 0;
  for (int32_t y = 0; y < 30; ++y) {
    for (int32_t x = 0; x < 30; ++x) {
      if (map.layoutBitmap.GetPixel(x, y) != Colour('T')) continue;
      const int32_t dx = x - 29;
      const int32_t dy = y - 15;
      if (dx * dx + dy * dy < 9 || x < 5 || y < 5 || x >= 25 || y >= 25) ++outOfPlace;
    }
  }
  EXPECT_LE(outOfPlace, 4);
  EXPECT_GT(CountColour(Colour('T')), 40);
}

// A ragged band inside the border thins out towards it: a region that fills the map keeps the hard border, takes
// the band's inner rows more often than its outer ones, and its edge along the band is no straight line.
TEST_F(LayoutOperationsTest, GrowThinsOutInItsRaggedBand) {
  MakeMap(40, 40, 0, 9);
  UseLegend();
  Apply("<grow Channel='Trees' Seeds='3' Density='1e30' Border='2' Ragged='4'/>");
  int32_t byDistance[8] = {};
  for (int32_t y = 0; y < 40; ++y)
    for (int32_t x = 0; x < 40; ++x) {
      const int32_t distance = std::min({x, y, 39 - x, 39 - y});
      if (distance < 8 && map.layoutBitmap.GetPixel(x, y) == Colour('T')) ++byDistance[distance];
    }
  EXPECT_LE(byDistance[0] + byDistance[1], 3) << "the border holds at most the seeds";
  for (int32_t distance = 2; distance < 6; ++distance) {
    const int32_t ring = 4 * (39 - 2 * distance);
    EXPECT_GT(byDistance[distance], 0) << distance;
    EXPECT_LT(byDistance[distance], ring) << distance;
  }
  EXPECT_LT(byDistance[2], byDistance[5]);
  EXPECT_EQ(byDistance[6], 4 * (39 - 12)) << "past the band the region is whole";
}

TEST_F(LayoutOperationsTest, RadiusHelperFollowsItsRule) {
  MakeMap(4, 3);
  UseLegend();
  Draw({"....", ".WW.", "...."});
  EXPECT_TRUE(TerrainMap::IsRadiusFree(map.layoutBitmap, 0, 0, Colour('W'), 3));
  EXPECT_FALSE(TerrainMap::IsRadiusFree(map.layoutBitmap, 0, 0, Colour('T'), 2));
  EXPECT_TRUE(TerrainMap::IsRadiusFree(map.layoutBitmap, 0, 0, Colour('T'), 1));
}

TEST_F(LayoutOperationsTest, UniquesSitOnTheirCircleHeldTwoTilesInWithABlockOfOneColour) {
  struct Case {
    const char* operation;
    int32_t width;
    float nearest;
    float farthest;
  };
  const Case cases[] = {
      {"<uniques RadiusMin='20' RadiusMax='40'><u Name='Rich Ore'/><u Name='Gem'/></uniques>", 120, 10.5f, 24.1f},
      {"<uniques RadiusMin='300' RadiusMax='300'><u Name='Rich Ore'/></uniques>", 40, 17.0f, 25.5f},
  };
  for (const Case& c : cases) {
    maker.placements.clear();
    map.channelNames.Clear();
    MakeMap(c.width, c.width, 0, 21);
    UseLegend();
    map.startSites.Clear();
    for (int32_t i = 0; i < 4; ++i) map.startSites.Add(StartSite());
    map.layoutBitmap.Fill(Colour('T'));
    for (int32_t x = 0; x < c.width; x += 2) map.layoutBitmap.DrawLine(x, 0, x, c.width, Colour('R'));
    Apply(c.operation);
    ASSERT_EQ(maker.placements.size(), 4u) << c.operation;
    const float centre = static_cast<float>(c.width / 2);
    for (const Placement& placed : maker.placements) {
      EXPECT_TRUE(placed.name == "Rich Ore" || placed.name == "Gem");
      EXPECT_GE(placed.x, 2);
      EXPECT_LE(placed.x, c.width - 3);
      EXPECT_GE(placed.y, 2);
      EXPECT_LE(placed.y, c.width - 3);
      const float distance = std::hypot(static_cast<float>(placed.x) - centre, static_cast<float>(placed.y) - centre);
      EXPECT_GE(distance, c.nearest) << c.operation;
      EXPECT_LE(distance, c.farthest) << c.operation;
      const uint32_t colour = map.layoutBitmap.GetPixel(placed.x, placed.y);
      for (int32_t dy = -1; dy <= 1; ++dy)
        for (int32_t dx = -1; dx <= 1; ++dx) EXPECT_EQ(map.layoutBitmap.GetPixel(placed.x + dx, placed.y + dy), colour);
    }
  }
  // Without candidates the rule is skipped and draws nothing.
  maker.placements.clear();
  const uint32_t state = world.random.State();
  Apply("<uniques RadiusMin='20'/>");
  EXPECT_TRUE(maker.placements.empty());
  EXPECT_EQ(world.random.State(), state);
}

// An ore field never stands in the water: a site there moves along its ray to the nearest dry 3 x 3 block, and a
// map without one places nothing.
TEST_F(LayoutOperationsTest, UniquesMoveOutOfTheWater) {
  MakeMap(40, 40, 0, 21);
  UseLegend();
  map.startSites.Clear();
  map.startSites.Add(StartSite());
  map.layoutBitmap.Fill(Colour('W'));
  map.layoutBitmap.FillRect(16, 16, 24, 24, Colour('T'), 255);
  Apply("<uniques RadiusMin='80' RadiusMax='80'><u Name='Rich Ore'/></uniques>");
  ASSERT_EQ(maker.placements.size(), 1u);
  const Placement& placed = maker.placements[0];
  for (int32_t dy = -1; dy <= 1; ++dy)
    for (int32_t dx = -1; dx <= 1; ++dx)
      EXPECT_EQ(map.layoutBitmap.GetPixel(placed.x + dx, placed.y + dy), Colour('T')) << placed.x << "," << placed.y;
  // The island's edge nearest the circle, not its middle.
  EXPECT_TRUE(placed.x == 17 || placed.x == 22 || placed.y == 17 || placed.y == 22) << placed.x << "," << placed.y;

  maker.placements.clear();
  map.layoutBitmap.Fill(Colour('D'));
  Apply("<uniques RadiusMin='10' RadiusMax='40'><u Name='Rich Ore'/></uniques>");
  EXPECT_TRUE(maker.placements.empty());
  EXPECT_EQ(CountColour(Colour('D')), 1600);
}

// Grow with Replace takes only that channel's pixels; with Around its seeds are the pixels already painted in that
// channel, each a region of its own that Radius keeps apart from the others.
TEST_F(LayoutOperationsTest, GrowTakesItsReplaceChannelAndGrowsFromPaintedSeeds) {
  MakeMap(30, 20, 0, 4);
  UseLegend();
  map.layoutBitmap.FillRect(10, 5, 20, 15, Colour('S'), 255);
  map.layoutBitmap.PutPixel(15, 10, Colour('R'));
  Apply("<grow Channel='Trees' Around='Rock' Replace='Sand' Density='1000'/>");
  EXPECT_EQ(CountColour(Colour('T')), 100);
  EXPECT_EQ(CountColour(Colour('S')), 0);
  EXPECT_EQ(CountColour(Colour('R')), 0);
  EXPECT_EQ(CountColour(0), 500);

  // Two seeds on an empty map, grown until nothing is left that the radius allows.
  map.layoutBitmap.Clear();
  map.layoutBitmap.PutPixel(5, 10, Colour('R'));
  map.layoutBitmap.PutPixel(24, 10, Colour('R'));
  Apply("<grow Channel='Water' Around='Rock' Density='1000' Radius='3'/>");
  int32_t bodies = 0;
  std::vector<int32_t> seen(600, 0);
  for (int32_t start = 0; start < 600; ++start) {
    if (seen[static_cast<size_t>(start)] || map.layoutBitmap.pixels[start] != Colour('W')) continue;
    ++bodies;
    std::vector<int32_t> stack{start};
    seen[static_cast<size_t>(start)] = 1;
    while (!stack.empty()) {
      const int32_t at = stack.back();
      stack.pop_back();
      for (const int32_t next : {at - 1, at + 1, at - 30, at + 30}) {
        if (next < 0 || next >= 600 || (next % 30 != at % 30 && next / 30 != at / 30)) continue;
        if (seen[static_cast<size_t>(next)] || map.layoutBitmap.pixels[next] != Colour('W')) continue;
        seen[static_cast<size_t>(next)] = 1;
        stack.push_back(next);
      }
    }
  }
  EXPECT_EQ(bodies, 2);
  EXPECT_GT(CountColour(Colour('W')), 400);
}

// The layout's own createplayerseeds shapes the circle the sites stand on: its centre, its distance in fractions of
// half the side (a tenth more at most), and an arc about a facing angle (0 east, 90 south).
TEST_F(LayoutOperationsTest, StartSitesFollowTheLayoutsCircle) {
  struct Case {
    const char* seeds;
    int32_t players;
    std::vector<float> degrees;  // each site's angle about the centre; empty: evenly round from anywhere
    float centreX;
    float centreY;
    float nearest;  // in tiles on a 100-tile map
  };
  const Case cases[] = {
      {"<createplayerseeds/>", 4, {}, 50, 50, 35},
      {"<createplayerseeds Facing='0' Arc='180' Distance='0.5'/>", 3, {-90, 0, 90}, 50, 50, 25},
      {"<createplayerseeds Facing='180' Arc='90' Distance='0.6'/>", 2, {135, 225}, 50, 50, 30},
      {"<createplayerseeds Centre='0.25 0.75' Distance='0'/>", 1, {}, 25, 75, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.seeds);
    world.DeletePlayers();
    MakeMap(100, 100, c.players, 17);
    Xml schema(std::string("<schema><terrain><terrainlayout Name='L'>") + c.seeds +
               "</terrainlayout></terrain></schema>");
    ASSERT_EQ(map.GenerateTerrain(schema.Root(), String("L")), 0);
    ASSERT_EQ(map.startSites.Count(), c.players);
    for (int32_t i = 0; i < c.players; ++i) {
      const float dx = static_cast<float>(map.startSites[i].column) - c.centreX;
      const float dy = static_cast<float>(map.startSites[i].row) - c.centreY;
      const float distance = std::hypot(dx, dy);
      EXPECT_GE(distance, c.nearest - 1.5f) << i;
      EXPECT_LE(distance, c.nearest + 6.5f) << i;
      if (!c.degrees.empty()) {
        const float radians = c.degrees[static_cast<size_t>(i)] * 3.14159265f / 180.0f;
        EXPECT_NEAR(dx, std::cos(radians) * distance, 1.5f) << i;
        EXPECT_NEAR(dy, std::sin(radians) * distance, 1.5f) << i;
      }
    }
  }
}

// A turn moves the layout and the sites together, by a quarter turn the stream picks, so a sea drawn on the west
// may end on any side.
TEST_F(LayoutOperationsTest, TurnTurnsTheLayoutWithItsSites) {
  std::vector<int32_t> sides(4, 0);
  int32_t waterCount = -1;
  for (uint32_t seed = 1; seed <= 24; ++seed) {
    world.DeletePlayers();
    map.channelNames.Clear();
    MakeMap(20, 20, 2, seed);
    Xml schema(
        "<schema><terrain><terrainlayout Name='L'><createplayerseeds/><mergeplayercolors Channel='Base'/><line "
        "Channel='Water' Pos1='0 0' Pos2='0 1'/><turn/></terrainlayout></terrain></schema>");
    ASSERT_EQ(map.GenerateTerrain(schema.Root(), String("L")), 0);
    const uint32_t water = map.ChannelColor(String("Water"));
    const bool west = map.layoutBitmap.GetPixel(0, 10) == water && map.layoutBitmap.GetPixel(0, 0) == water;
    const bool north = map.layoutBitmap.GetPixel(10, 0) == water && map.layoutBitmap.GetPixel(19, 0) == water;
    const bool east = map.layoutBitmap.GetPixel(19, 10) == water && map.layoutBitmap.GetPixel(19, 19) == water;
    const bool south = map.layoutBitmap.GetPixel(10, 19) == water && map.layoutBitmap.GetPixel(0, 19) == water;
    ASSERT_EQ(west + north + east + south, 1) << seed;
    ++sides[static_cast<size_t>(west ? 0 : north ? 1 : east ? 2 : 3)];
    if (waterCount < 0) waterCount = CountColour(water);
    EXPECT_EQ(CountColour(water), waterCount) << seed;
    const uint32_t base = map.ChannelColor(String("Base"));
    for (int32_t i = 0; i < 2; ++i)
      EXPECT_EQ(map.layoutBitmap.GetPixel(map.startSites[i].column, map.startSites[i].row), base) << seed;
  }
  for (int32_t side = 0; side < 4; ++side) EXPECT_GT(sides[static_cast<size_t>(side)], 0) << side;
}

// Water or land bodies under four tiles take the colour around them, at the map's edge too; a pond of four stays.
TEST_F(LayoutOperationsTest, SpecksTakeTheColourAroundThem) {
  MakeMap(12, 6);
  UseLegend();
  Draw({"TTTTTTWWWWWW", "TWTTTTWWSSWW", "TTTTTTWWWWWW", "TTWWTTWWWWWW", "TTWWTTWSWWWW", "WTTTTTWWWWWW"});
  map.RemoveSpecks(4);
  EXPECT_EQ(Picture(), (std::vector<std::string>{"TTTTTTWWWWWW", "TTTTTTWWWWWW", "TTTTTTWWWWWW", "TTWWTTWWWWWW",
                                                 "TTWWTTWWWWWW", "TTTTTTWWWWWW"}));
}

TEST_F(LayoutOperationsTest, SaveWritesOnlyPlainNamesIntoTheUserFolder) {
  MakeMap(8, 8);
  std::string text = GetAppDataPath(nullptr, "Velmarn\\Tidefront");
  if (!text.empty() && text.back() == '/') text.pop_back();
  const std::filesystem::path folder = text;
  std::filesystem::remove(folder / "layout.bmp");
  Apply("<save/>");
  EXPECT_TRUE(std::filesystem::exists(folder / "layout.bmp"));
  EXPECT_FALSE(std::filesystem::exists("layout.bmp"));
  const std::filesystem::path outside = std::filesystem::temp_directory_path() / "tidefront-save-refused.bmp";
  std::filesystem::remove(outside);
  for (const std::string& name : {std::string("..\\x.bmp"), std::string("../x.bmp"), outside.string(),
                                  std::string("sub\\x.bmp"), std::string("sub/x.bmp"), std::string("")}) {
    Apply("<save File='" + name + "'/>");
    EXPECT_FALSE(std::filesystem::exists(folder.parent_path() / "x.bmp")) << name;
  }
  EXPECT_FALSE(std::filesystem::exists(outside));
  EXPECT_FALSE(std::filesystem::exists(folder / "sub"));
}

}  // namespace
}  // namespace terraintest
