// The blend-mask sets and the terrain picture: sets by style, cycling, missing masks; layers, masks, splotches and
// the failures on a tiny map of flat-colour pictures; and every default climate painted over a generated map.
#include <gtest/gtest.h>
#include <tinyxml.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>

#include "engine/core/Random.h"
#include "engine/core/Result.h"
#include "engine/graphics/PictureFiles.h"
#include "game/terrain/TerrainMap.h"
#include "game/services/PictureSource.h"
#include "tests/game/shell/GameTestSupport.h"
#include "tests/game/terrain/TerrainTestSupport.h"
#include "tests/support/LogCapture.h"

namespace {

// Pictures made on request: flat colours by name, masks and splotches of a chosen fill, some names missing.
class FlatPictures : public PictureSource {
 public:
  // Returns 1 for a picture already held, 0 for one just made and E_FAIL for a name listed as
  // missing. Each request is logged first, even one that fails, so tests can check the exact path
  // asked for.
  int32_t GetBitmap(const String& name, Bitmap** picture) override {
    const std::string key = name.Text() ? name.Text() : "";
    requested.push_back(key);
    *picture = nullptr;
    auto found = cache.find(key);
    if (found != cache.end()) {
      *picture = found->second.get();
      return 1;
    }
    // The cache is asked before this list, so a name added here after its picture was made is
    // still served. A test must list it before the first load or clear the cache.
    if (missing.count(key)) return E_FAIL;
    auto made = std::make_unique<Bitmap>();
    int size = 8;
    uint32_t colour = 0x808080;
    // The prefix of the name decides size and fill: masks are 48 wide, splotches 64 or 32 for the
    // odd one, and anything else 8. A plain picture without a listed colour comes out grey.
    if (key.rfind("blend\\", 0) == 0) {
      size = 48;
      colour = maskFill.count(key) ? maskFill[key] : defaultMask;
    } else if (key.rfind("effects\\", 0) == 0) {
      size = key == oddSplotch ? 32 : 64;
      colour = splotchFill;
    } else if (colours.count(key)) {
      colour = colours[key];
    }
    made->Create(size, size);
    made->Fill(colour);
    *picture = made.get();
    // The cache owns the picture and the caller holds a plain pointer, valid until a release
    // erases the entry. Adding further pictures does not move it, since the map stores only the
    // owning pointer.
    cache[key] = std::move(made);
    return 0;
  }
  // Finds the entry by address, because the caller has no name to give. Erasing destroys the
  // picture and invalidates the iterator, so the loop returns at once; an unknown pointer gives 1.
  int32_t ReleaseBitmapObject(Bitmap* picture) override {
    for (auto entry = cache.begin(); entry != cache.end(); ++entry)
      if (entry->second.get() == picture) {
        cache.erase(entry);
        return 0;
      }
    return 1;
  }
  int32_t ReleaseBitmap(const String& name) override { return cache.erase(name.Text() ? name.Text() : "") ? 0 : 1; }
  // Looks without making a picture or logging a request, so a check cannot change what it is
  // checking.
  Bitmap* Cached(const std::string& name) { return cache.count(name) ? cache[name].get() : nullptr; }

  std::map<std::string, std::unique_ptr<Bitmap>> cache;
  std::map<std::string, uint32_t> colours;
  std::map<std::string, uint32_t> maskFill;
  std::set<std::string> missing;
  std::vector<std::string> requested;
  uint32_t defaultMask = 0xFFFFFF;  // masks copy unless a test asks
  uint32_t splotchFill = 0;         // splotches cover nothing unless a test asks
  std::string oddSplotch;
};

constexpr uint32_t kGround = 0x406020, kRed = 0xC00000, kBlue = 0x0000C0;
constexpr int32_t kTile = 8;

// Tests that paint flat colours on tiny tiles, so one sampled pixel tells which layer won. The map
// is made public because the failure cases reach it through a reference to this class from lambdas
// outside it.
class TerrainRenderTest : public terraintest::TerrainTest {
 public:
  using TerrainTest::map;

  void SetUp() override {
    frameContext.TileWidth = kTile;
    frameContext.TileHeight = kTile;
    frameContext.Pictures = &pictures;
    map.styleSettings = &settings;
    // The keys are the full paths the renderer asks for: an Image of "t\red" in a climate arrives
    // here as "hires\t\red.jpg".
    pictures.colours = {{"hires\\t\\ground.jpg", kGround}, {"hires\\t\\red.jpg", kRed}, {"hires\\t\\blue.jpg", kBlue}};
    // Painting draws random numbers, so a fixed seed makes each test repeatable.
    SeedRand(5);
  }
  // A climate: the ground blit, then the texture entries given as channel:image pairs.
  void Climate(const std::string& textures, const std::string& extra =
                                                "<blotimage Image=\"t\\blot\"/>"
                                                "<wornimage Image=\"t\\worn\"/>"
                                                "<trackblend Image=\"t\\track.bmp\"/>") {
    // The blot, worn and track pictures come by default because a climate without a blot is
    // refused; a test passes an empty extra to provoke that.
    std::string xml =
        "<schema><terrain><terraintexture Name=\"T\" WaterMovement=\"3\" WaterAnimation=\"Ice\">"
        "<blit Image=\"t\\ground\"/>" +
        textures + extra + "</terraintexture></terrain></schema>";
    // The document is a member because schemaRoot points into its tree. Replacing it frees the old
    // tree, so the root must be set again afterwards.
    document = std::make_unique<TiXmlDocument>();
    document->Parse(xml.c_str());
    map.schemaRoot = document->RootElement();
  }
  // The masks are loaded first, because blending the edges between layers reads them. Fills and
  // missing names must therefore be set before this call.
  int32_t Render(bool load = true) {
    map.LoadAllBlendMasks();
    return map.RenderTerrain(String("T"), load, true);
  }
  // Samples the middle of a tile unless told otherwise: tile 1 is read at 1 * 8 + 4 = 12.
  uint32_t TilePixel(int32_t x, int32_t y, int32_t px = kTile / 2, int32_t py = kTile / 2) {
    return map.terrainBitmap.GetPixel(x * kTile + px, y * kTile + py);
  }

  FlatPictures pictures;
  std::unique_ptr<TiXmlDocument> document;
};

TEST_F(TerrainRenderTest, MaskSetsFollowTheStyles) {
  // The mask pictures are made 48 wide, so a tile of 32 lets the width check below show that they
  // were really scaled.
  frameContext.TileWidth = frameContext.TileHeight = 32;
  struct Case {
    int32_t water, fog;
    const char *waterFolder, *darkFolder, *lightFolder;
    bool waterKeyed, fogKeyed;
  };
  // Only styles 1 and 2 are stippled; water style 3 uses the same plain folder as style 0. Each
  // setting picks its own folders, and the terrain set does not depend on either.
  const Case cases[] = {
      {0, 0, "blend\\fog 50", "blend\\black", "blend\\fog 50", false, false},
      {1, 1, "blend\\stipple water", "blend\\stipple black", "blend\\stipple fog", true, true},
      {2, 2, "blend\\stipple water", "blend\\stipple black", "blend\\stipple fog", true, true},
      {3, 0, "blend\\fog 50", "blend\\black", "blend\\fog 50", false, false},
  };
  for (const Case& c : cases) {
    settings.StippledWater = c.water;
    settings.StippledFog = c.fog;
    map.LoadAllBlendMasks();
    const std::pair<const BlendMaskSet*, const char*> sets[] = {{&map.blendMasksTerrain, "blend\\terrain"},
                                                                {&map.blendMasksWater, c.waterFolder},
                                                                {&map.blendMasksFogDark, c.darkFolder},
                                                                {&map.blendMasksFogLight, c.lightFolder}};
    for (const auto& [set, folder] : sets) {
      // A set holds 16 side masks followed by 16 corner masks, so index 5 is "s05" and index 21 =
      // 16 + 5 is "c05".
      ASSERT_EQ(set->Count(), 32) << folder;
      EXPECT_EQ((*set)[5], pictures.Cached(std::string(folder) + "\\s05.bmp")) << folder;
      EXPECT_EQ((*set)[21], pictures.Cached(std::string(folder) + "\\c05.bmp")) << folder;
      // Every mask is scaled to the tile once, when first loaded.
      EXPECT_EQ((*set)[5]->width, 32) << folder;
    }
    // Only the stippled masks carry a run list; the plain ones are used without it.
    EXPECT_EQ(map.blendMasksWater[3]->HasRunList(), c.waterKeyed) << c.water;
    EXPECT_EQ(map.blendMasksFogDark[3]->HasRunList(), c.fogKeyed) << c.fog;
  }
  // The water set and the light fog share "blend\fog 50" unchanged.
  EXPECT_EQ(map.blendMasksWater[7], map.blendMasksFogLight[7]);
}

TEST_F(TerrainRenderTest, StylesCycleAndWrap) {
  // Both settings start at their last style, 3 for water and 2 for fog, so one step must bring
  // each back to 0.
  settings.StippledWater = 3;
  settings.StippledFog = 2;
  map.CycleWaterStyle();
  map.CycleFogStyle();
  EXPECT_EQ(settings.StippledWater, 0);
  EXPECT_EQ(settings.StippledFog, 0);
  // No load is asked for here: the cycle call itself has to swap the mask set along with the
  // setting.
  EXPECT_EQ(map.blendMasksFogDark[1], pictures.Cached("blend\\black\\s01.bmp"));
  map.CycleWaterStyle();
  map.CycleFogStyle();
  EXPECT_EQ(settings.StippledWater, 1);
  EXPECT_EQ(settings.StippledFog, 1);
  EXPECT_EQ(map.blendMasksWater[1], pictures.Cached("blend\\stipple water\\s01.bmp"));
}

TEST_F(TerrainRenderTest, LayersMergeOnlyWhenConsecutive) {
  MakeMap(4, 2);
  UseLegend();
  Draw({"WDSR", "...."});
  // Masks that blend nothing keep a neighbour's colour out, so each tile shows its own layer
  // alone.
  pictures.defaultMask = 0;
  // Water and Deep follow each other with one picture and become layer 0, Sand is layer 1, and
  // Rock uses red again but comes after Sand, so it is layer 2. Joining it to layer 0 would lose
  // the painting order: three layers, not two.
  Climate(
      "<texture Channel=\"Water\" Image=\"t\\red\"/><texture Channel=\"Deep\" Image=\"t\\red\"/>"
      "<texture Channel=\"Sand\" Image=\"t\\blue\"/><texture Channel=\"Rock\" Image=\"t\\red\"/>");
  ASSERT_EQ(Render(), S_OK);
  ASSERT_EQ(map.textureColours.Count(), 3);
  // Deep takes Water's colour; Rock, apart from them, is a layer of its own.
  EXPECT_EQ(map.textureMap.GetPixel(1, 0), Colour('W'));
  EXPECT_EQ(map.textureMap.GetPixel(3, 0), Colour('R'));
  EXPECT_EQ(map.tileLayers[0], 0);
  EXPECT_EQ(map.tileLayers[1], 0);
  EXPECT_EQ(map.tileLayers[2], 1);
  EXPECT_EQ(map.tileLayers[3], 2);
  EXPECT_EQ(TilePixel(0, 0), kRed);
  EXPECT_EQ(TilePixel(1, 0), kRed);
  EXPECT_EQ(TilePixel(2, 0), kBlue);
  EXPECT_EQ(map.waterMovement, 3);
  EXPECT_STREQ(map.waterAnimation.Text(), "Ice");
  // The picture request went through "hires\" with ".jpg" added.
  EXPECT_NE(std::find(pictures.requested.begin(), pictures.requested.end(), "hires\\t\\red.jpg"),
            pictures.requested.end());
}

TEST_F(TerrainRenderTest, EdgesTakeSideMasksAndCornersOnlyWithoutThem) {
  MakeMap(3, 3);
  UseLegend();
  // The single sand tile touches (1, 0) from the left, (0, 1) from above and (1, 1) only across
  // the corner. The tiles at (2, 0) and (2, 2) are out of its reach and must stay ground.
  Draw({"S..", "...", "..."});
  // Side mask 1 copies; the up-left corner mask 17 blends half; every other mask copies.
  pictures.maskFill["blend\\terrain\\c01.bmp"] = 0x808080;
  Climate("<texture Channel=\"Sand\" Image=\"t\\red\"/>");
  ASSERT_EQ(Render(), S_OK);
  EXPECT_EQ(TilePixel(0, 0), kRed);
  EXPECT_EQ(TilePixel(1, 0), kRed);  // left neighbour: mask 1
  EXPECT_EQ(TilePixel(0, 1), kRed);  // upper neighbour: mask 2
  // A half mask must give a mix, so the pixel may equal neither side. Plain red here would mean
  // that a side mask had been used.
  const uint32_t corner = TilePixel(1, 1);
  EXPECT_NE(corner, kRed);  // up-left only: mask 17, half
  EXPECT_NE(corner, kGround);
  EXPECT_EQ(TilePixel(2, 0), kGround);
  EXPECT_EQ(TilePixel(2, 2), kGround);
}

// A half mask along a straight edge blends unevenly: the edge wanders down the column instead of tracing the tile's
// square, while every pixel stays a mix of the two sides.
TEST_F(TerrainRenderTest, AnEdgeWandersAlongItsLength) {
  MakeMap(2, 12);
  UseLegend();
  Draw({"S.", "S.", "S.", "S.", "S.", "S.", "S.", "S.", "S.", "S.", "S.", "S."});
  // With a flat half mask a plain blend would give one red value along the whole edge, so any
  // variation read below comes from the renderer.
  pictures.maskFill["blend\\terrain\\s01.bmp"] = 0x808080;
  Climate("<texture Channel=\"Sand\" Image=\"t\\red\"/>");
  ASSERT_EQ(Render(), S_OK);
  std::set<uint32_t> reds;
  // Walks all 96 rows of pixels down the middle of the right-hand column, at x = 8 + 4 = 12. No
  // pixel may fall back to pure ground, so the wandering may weaken the blend but not break it.
  for (int32_t y = 0; y < 12 * kTile; ++y) {
    const uint32_t pixel = map.terrainBitmap.GetPixel(kTile + kTile / 2, y);
    EXPECT_NE(pixel, kGround) << y;
    reds.insert((pixel >> 16) & 0xFF);
  }
  EXPECT_GT(reds.size(), 3u) << "the edge keeps one distance from its tile all along";
  // The wandering belongs to the neighbour's side; the middle of a sand tile stays fully red.
  EXPECT_EQ(TilePixel(0, 5), kRed);
}

TEST_F(TerrainRenderTest, AMissingMaskSkipsItsBlendAndIsReportedOnce) {
  MakeMap(3, 1);
  UseLegend();
  Draw({"S.."});
  pictures.missing.insert("blend\\terrain\\s01.bmp");
  Climate("<texture Channel=\"Sand\" Image=\"t\\red\"/>");
  // The capture must exist before the first load, since that is when the missing mask is reported.
  testsupport::LogCapture log;
  ASSERT_EQ(Render(), S_OK);
  // A second load meets the same missing mask again; the count of one line below shows that it is
  // not reported twice.
  map.LoadAllBlendMasks();
  EXPECT_EQ(map.blendMasksTerrain[1], nullptr);
  // The right-hand tile has sand only on its left and needs just mask 1. Without it the tile keeps
  // its ground, and the render still succeeds.
  EXPECT_EQ(TilePixel(1, 0), kGround);
  const auto& lines = testsupport::LogCapture::Lines();
  EXPECT_EQ(
      std::count_if(lines.begin(), lines.end(),
                    [](const std::string& line) { return line.find("blend/terrain/s01.bmp") != std::string::npos; }),
      1);
}

TEST_F(TerrainRenderTest, WithoutTexturesTheMembersAreRebuiltButNotThePicture) {
  MakeMap(5, 5);
  UseLegend();
  Draw({".....", ".SSS.", ".SRS.", ".SSS.", "....."});
  Climate("<texture Channel=\"Sand\" Image=\"t\\red\"/><texture Channel=\"Rock\" Image=\"t\\blue\"/>");
  ASSERT_EQ(Render(), S_OK);
  // A marker colour and an emptied colour list separate the two effects: the list must be filled
  // again with its two layers, while no pixel may lose the marker.
  map.terrainBitmap.Fill(0x123456);
  map.textureColours.Clear();
  ASSERT_EQ(Render(false), S_OK);
  EXPECT_EQ(map.textureColours.Count(), 2);
  EXPECT_EQ(map.terrainBitmap.CountPixelsNot(0x123456), 0);
  // The tile layers and splotches come out as zeros, even for the Rock tile in the middle, which
  // has a layer above Sand in a full render.
  for (uint8_t layer : map.tileLayers) EXPECT_EQ(layer, 0);
  for (uint8_t splotch : map.splotchMap) EXPECT_EQ(splotch, 0);
}

TEST_F(TerrainRenderTest, FailuresNameWhatIsWrong) {
  struct Case {
    const char* what;
    std::function<void(TerrainRenderTest&)> arrange;
    int32_t result;
    const char* logged;
  };
  // Each case changes one thing in a setup that otherwise renders. A picture that cannot be loaded
  // gives E_FAIL, while an empty name or one that climbs out with ".." is refused as E_INVALIDARG.
  // The odd splotch is made 32 wide but reported as 8 x 8, so sizes are compared after scaling to
  // the tile.
  const Case cases[] = {
      {"no climate",
       [](TerrainRenderTest& t) {
         // The climate is built first and the root cleared after it, because Climate sets the root
         // itself.
         t.Climate("");
         t.map.schemaRoot = nullptr;
       },
       E_FAIL, nullptr},
      {"missing texture", [](TerrainRenderTest& t) { t.pictures.missing.insert("hires\\t\\red.jpg"); }, E_FAIL,
       "terrain.xml: the climate \"T\" names the picture \"t/red\": it cannot be loaded"},
      {"unequal splotch", [](TerrainRenderTest& t) { t.pictures.oddSplotch = "effects\\splats\\splotch 0004.jpg"; },
       E_FAIL, "splotch 0004.jpg is 8 x 8"},
      {"missing splotch", [](TerrainRenderTest& t) { t.pictures.missing.insert("effects\\splats\\splotch 0002.jpg"); },
       E_FAIL, "the terrain picture \"effects/splats/splotch 0002.jpg\": it cannot be loaded"},
      {"no blot", [](TerrainRenderTest& t) { t.Climate("<texture Channel=\"Sand\" Image=\"t\\red\"/>", ""); },
       E_INVALIDARG, "the climate \"T\" names the picture \"\": the name is refused"},
      {"outside name", [](TerrainRenderTest& t) { t.Climate("<texture Channel=\"Sand\" Image=\"..\\x\"/>"); },
       E_INVALIDARG, "the climate \"T\" names the picture \"../x\": the name is refused"},
  };
  for (const Case& c : cases) {
    TerrainRenderTest& t = *this;
    // Pictures from the previous case would be served from the cache even when listed as missing,
    // so the cache is emptied along with the lists.
    t.pictures.cache.clear();
    t.pictures.missing.clear();
    t.pictures.oddSplotch.clear();
    MakeMap(3, 1);
    UseLegend();
    Draw({"S.."});
    Climate("<texture Channel=\"Sand\" Image=\"t\\red\"/>");
    // Runs after the default climate is in place, so a case may replace the climate or only spoil
    // a picture name.
    c.arrange(t);
    testsupport::LogCapture log;
    EXPECT_EQ(Render(), c.result) << c.what;
    if (c.logged) {
      EXPECT_TRUE(testsupport::LogCapture::Contains(c.logged)) << c.what << ": " << testsupport::LogCapture::Text();
      // What the log names is what the player's message is made of.
      if (std::string(c.what) != "unequal splotch") {
        EXPECT_NE(std::string(map.failure.Text() ? map.failure.Text() : "").find(c.logged), std::string::npos)
            << c.what << ": " << map.failure.Text();
      }
    }
    // A climate picture that is missing fails before any layer is painted.
    if (std::string(c.what) == "no blot") {
      // The sand tile would be red had its layer been painted.
      EXPECT_EQ(TilePixel(0, 0), kGround);
    }
  }
  // The largest pictures may not be had: an error result, never a crash.
  ASSERT_TRUE(map.CreateMapsOfSide(1400, 1));
  UseLegend();
  Climate("<texture Channel=\"Sand\" Image=\"t\\red\"/>");
  // 1400 tiles of 48 pixels make a side of 67200, about 4.5 thousand million pixels, more than a
  // 32-bit count can hold. The size must be caught and turned into an error result.
  frameContext.TileWidth = frameContext.TileHeight = 48;
  testsupport::LogCapture log;
  EXPECT_EQ(Render(), E_OUTOFMEMORY);
  EXPECT_TRUE(testsupport::LogCapture::Contains("FAILED to allocate terrain bitmap"));
}

TEST_F(TerrainRenderTest, OneSeedGivesOnePictureAndLeavesTheWorldStreamAlone) {
  MakeMap(6, 6, 0, 9);
  UseLegend();
  Draw({"SSS...", "SSSRR.", "SSRRR.", "..RRR.", "......", "W....."});
  // Splotches that cover nothing would hide their random choice; a half fill lets it show in the
  // picture that is compared.
  pictures.splotchFill = 0x808080;
  Climate(
      "<texture Channel=\"Sand\" Image=\"t\\red\"/><texture Channel=\"Rock\" Image=\"t\\blue\"/>"
      "<texture Channel=\"Water\" Image=\"t\\ground\"/>");
  // Painting draws from the generator seeded by SeedRand. If it drew from the world's stream,
  // rendering a map would change later events in the game, so this state must be the same after
  // both renders.
  const uint32_t worldState = world.random.State();
  SeedRand(77);
  ASSERT_EQ(Render(), S_OK);
  Bitmap first;
  // The second render paints into the same bitmap, so the first picture and its splotches are
  // copied before the seed is set again.
  ASSERT_TRUE(first.Copy(map.terrainBitmap));
  const Array<uint8_t> splotches = map.splotchMap;
  SeedRand(77);
  ASSERT_EQ(Render(), S_OK);
  EXPECT_TRUE(first.Equals(map.terrainBitmap));
  EXPECT_EQ(world.random.State(), worldState);
  for (int32_t i = 0; i < splotches.Count(); ++i) EXPECT_EQ(splotches[i], map.splotchMap[i]);
}

}  // namespace

namespace gametest {
namespace {

TEST_F(GameTest, EveryClimatePaintsAGeneratedMapWhole) {
  UseBuiltData();
  const std::filesystem::path output = std::filesystem::path(TIDEFRONT_BINARY_DIR) / "test-output" / "terrain";
  std::filesystem::create_directories(output);
  TestGame game;
  bool ran = false;
  // The callback runs after each frame and does its work once, on the third pass. The flag is set
  // first because a failed ASSERT leaves only this lambda, and the frames then go on.
  game.afterFrame = [&](TestGame& running) {
    if (running.passCount != 3 || ran) return;
    ran = true;
    // The data's "terrain.xml" read whole under a root of its own, as the merged schema holds it.
    std::ifstream file(std::filesystem::path(TIDEFRONT_BINARY_DIR) / "terrain.xml");
    std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    // An XML declaration may stand only at the very start of a document, so it is cut off before
    // the text is wrapped in a schema element.
    if (text.rfind("<?xml", 0) == 0) text = text.substr(text.find("?>") + 2);
    TiXmlDocument terrainData;
    terrainData.Parse(("<schema>" + text + "</schema>").c_str());
    TiXmlElement* root = terrainData.RootElement();
    ASSERT_NE(root, nullptr);
    TerrainMap& map = running.terrainMap;
    map.schemaRoot = root;
    map.LoadAllBlendMasks();
    for (const char* climate : {"Grassland", "Desert", "Tundra", "Volcanic"}) {
      ASSERT_TRUE(map.CreateMaps(0));
      // The players are there for the generator alone and are removed after it, so each climate
      // starts with exactly two.
      for (int32_t i = 0; i < 2; ++i) running.world.players.Add(new Player());
      // One seed gives every climate the same random stream, so the pictures can be compared side
      // by side.
      running.world.random.Seed(11);
      ASSERT_EQ(map.GenerateTerrain(root, String("Coastline")), 0) << climate;
      running.world.DeletePlayers();
      ASSERT_EQ(map.AllocateTerrainBitmap(), S_OK);
      // The bitmap is allocated ahead of the render so that it can be filled with a marker colour.
      // Any pixel that still has the marker afterwards was left unpainted.
      map.terrainBitmap.Fill(0xFF00FF);
      testsupport::LogCapture log;
      ASSERT_EQ(map.RenderTerrain(String(climate), true, true), S_OK) << climate << testsupport::LogCapture::Text();
      EXPECT_EQ(map.terrainBitmap.width, 80 * running.frameContext.TileWidth);
      // Every pixel painted; more than one layer, so edges were blended.
      EXPECT_EQ(map.terrainBitmap.width * map.terrainBitmap.height - map.terrainBitmap.CountPixelsNot(0xFF00FF), 0)
          << climate;
      EXPECT_GT(map.textureColours.Count(), 3) << climate;
      EXPECT_NE(map.blotPicture, nullptr);
      const std::string file = (output / (std::string(climate) + ".jpg")).string();
      // The picture is written out to be looked at; the test itself checks only that the save
      // succeeds.
      EXPECT_EQ(SaveJpeg(file.c_str(), map.terrainBitmap.pixels, map.terrainBitmap.width, map.terrainBitmap.height, 85),
                0);
    }
  };
  EXPECT_EQ(RunFrames(game, 4), 0);
  // Without this check the test would pass even if the third pass never came and nothing was
  // painted.
  EXPECT_TRUE(ran);
}

}  // namespace
}  // namespace gametest
