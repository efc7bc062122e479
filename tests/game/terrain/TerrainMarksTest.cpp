// Ground marks in the terrain picture: scorch marks by size, tracks laid once per track length only on land, and a
// unit's track state kept apart from what the world steps and digests.
#include <gtest/gtest.h>

#include "engine/core/Random.h"
#include "engine/graphics/Bitmap.h"
#include "game/terrain/TerrainMap.h"
#include "tests/game/view/ViewTestSupport.h"

namespace {

constexpr const char* kMarksSchema = R"(
<animations>
  <animation Name="None" Image="effects\none.bmp"/>
  <animation Name="Scorch" Image="effects\scorch big.bmp" FPS="0" Compile="0" Offset="c"/>
  <animation Name="Tracks" Image="effects\tracks.bmp" FPS="0" Compile="0" RenderOp="5" Offset="c"/>
</animations>
<particlecontrollers/>
)";

class TerrainMarksTest : public viewtest::ViewTest {
 protected:
  void SetUp() override {
    ViewTest::SetUp();
    ASSERT_TRUE(MakeView(kMarksSchema));
    ASSERT_EQ(view->LoadParticleControllers(0), 0);
    ASSERT_TRUE(terrain.CreateMapsOfSide(16, 16));
    ASSERT_TRUE(terrain.terrainBitmap.Create(16 * 48, 16 * 48));
    terrain.terrainBitmap.Fill(0x808080);
    blot.Create(8, 8);
    blot.Fill(0x404040);
    mask.Create(8, 8);
    mask.Fill(0x00FF00);
    terrain.blotPicture = &blot;
    terrain.wornPicture = &blot;
    terrain.trackPicture = &mask;
    ASSERT_TRUE(terrain.trackPictureCopy.Copy(mask));
  }
  void TearDown() override {
    for (Unit* unit : made) delete unit;
    ViewTest::TearDown();
  }
  Unit* Make(float x, float y) {
    Unit* unit = worldtest::MakeUnit(x, y, ClassFlag::Unit | ClassFlag::Ground);
    unit->EffectIndex[EffectScorch] = uint8_t(world.definitions.FindParticleController("Scorch"));
    unit->EffectIndex[EffectTracks] = uint8_t(world.definitions.FindParticleController("Tracks"));
    made.Add(unit);
    return unit;
  }
  int32_t Marked() const { return terrain.terrainBitmap.CountPixelsNot(0x808080); }

  TerrainMap terrain{world, settings, context};
  Bitmap blot, mask;
  Array<Unit*> made;
};

TEST_F(TerrainMarksTest, AScorchMarkIsCentredOnTheObjectAtItsSize) {
  struct Case {
    int16_t size;
    int32_t side;
  };
  for (const Case& c : {Case{0, 16}, Case{40, 40}}) {
    terrain.terrainBitmap.Fill(0x808080);
    Unit* wreck = Make(200, 200);
    wreck->ScorchSize = c.size;
    terrain.AddScorchMark(wreck);
    EXPECT_EQ(Marked(), c.side * c.side) << c.size;
    // Centred on the object's terrain pixel, the world point plus half a tile.
    EXPECT_NE(terrain.terrainBitmap.GetPixel(224 - c.side / 2, 224 - c.side / 2), 0x808080u) << c.size;
    EXPECT_EQ(terrain.terrainBitmap.GetPixel(224 + c.side / 2, 224), 0x808080u) << c.size;
  }
  Unit* plain = Make(100, 100);
  plain->EffectIndex[EffectScorch] = 0;
  terrain.terrainBitmap.Fill(0x808080);
  terrain.AddScorchMark(plain);
  EXPECT_EQ(Marked(), 0) << "no scorch effect, no mark";
}

TEST_F(TerrainMarksTest, TracksAreLaidOncePerTrackLengthOnlyOnLand) {
  SeedRand(5);
  Unit* tank = Make(200, 200);
  tank->Altitude = 0.25f;
  terrain.UpdateTracks(context, tank);
  EXPECT_EQ(tank->TrackSpacing, 64.0f) << "the track picture's height, squared";
  EXPECT_GT(Marked(), 0);
  const int32_t first = Marked();
  terrain.UpdateTracks(context, tank);
  EXPECT_EQ(Marked(), first) << "standing still lays nothing more";
  tank->Pos.x += 5;
  terrain.UpdateTracks(context, tank);
  EXPECT_EQ(Marked(), first) << "less than a track length";
  tank->Pos.x += 5;
  terrain.UpdateTracks(context, tank);
  EXPECT_GT(Marked(), first);
  EXPECT_EQ(tank->LastTrackPos, tank->Pos);
  EXPECT_EQ(tank->Altitude, 0.25f) << "the spacing has a field of its own";

  for (uint32_t kind : {static_cast<uint32_t>(TerrainKind::Marsh), static_cast<uint32_t>(TerrainKind::Water),
                        static_cast<uint32_t>(TerrainKind::Deep)}) {
    terrain.terrainBitmap.Fill(0x808080);
    Unit* boat = Make(400, 400);
    TileCell& cell = world.pathGrid.TileCells[8 * 16 + 8];
    cell.flags = WithTileTerrain(cell.flags, static_cast<TerrainKind>(kind));
    terrain.UpdateTracks(context, boat);
    EXPECT_EQ(Marked(), 0) << "terrain kind " << kind;
  }
}

}  // namespace
