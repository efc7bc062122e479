// Ground marks in the terrain picture: scorch marks by size, tracks laid once per track length only on land, and a
// unit's track state kept apart from what the world steps and digests.
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/core/Random.h"
#include "engine/graphics/Bitmap.h"
#include "game/terrain/TerrainMap.h"
#include "game/world/Ani.h"
#include "tests/game/view/ViewTestSupport.h"

namespace {

constexpr const char* kMarksSchema = R"(
<animations>
  <animation Name="None" Image="effects\none.bmp"/>
  <animation Name="Scorch" Image="effects\scorch big.bmp" FPS="0" Compile="0" Offset="c"/>
  <animation Name="Tracks" Image="effects\tracks.bmp" FPS="0" Compile="0" RenderOp="5" Offset="c"/>
  <animation Name="Wide Tracks" Image="effects\tracks big.bmp" FPS="0" Compile="0" RenderOp="5" Offset="c"/>
</animations>
<particlecontrollers/>
)";

// The fixture sets up a plain grey terrain picture with small stamps on it, so that a mark shows
// as any pixel that is no longer grey.
class TerrainMarksTest : public viewtest::ViewTest {
 protected:
  void SetUp() override {
    ViewTest::SetUp();
    ASSERT_TRUE(MakeView(kMarksSchema));
    // The names must be loaded before Make looks them up to fill in a unit's effect indices.
    ASSERT_EQ(view->LoadParticleControllers(0), 0);
    ASSERT_TRUE(terrain.CreateMapsOfSide(16, 16));
    // Sixteen tiles of 48 pixels make a picture of 768 by 768.
    ASSERT_TRUE(terrain.terrainBitmap.Create(16 * 48, 16 * 48));
    terrain.terrainBitmap.Fill(0x808080);
    blot.Create(8, 8);
    blot.Fill(0x404040);
    mask.Create(8, 8);
    mask.Fill(0x00FF00);
    // The terrain gets pointers to the fixture's own bitmaps, so a test that repaints one changes
    // what the terrain stamps.
    terrain.blotPicture = &blot;
    terrain.wornPicture = &blot;
    terrain.trackPicture = &mask;
    // This is a copy and not a pointer, so a test that changes the mask must copy it again.
    ASSERT_TRUE(terrain.trackPictureCopy.Copy(mask));
  }
  void TearDown() override {
    // Units from Make belong to the fixture and are deleted before the base class takes down what
    // it set up.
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
  // A size of 0 falls back to a mark 16 pixels wide, while any other is used as it stands: 256 and
  // 1600 marked pixels.
  for (const Case& c : {Case{0, 16}, Case{40, 40}}) {
    terrain.terrainBitmap.Fill(0x808080);
    Unit* wreck = Make(200, 200);
    wreck->ScorchSize = c.size;
    terrain.AddScorchMark(wreck);
    EXPECT_EQ(Marked(), c.side * c.side) << c.size;
    // Centred on the object's terrain pixel, the world point plus half a tile.
    EXPECT_NE(terrain.terrainBitmap.GetPixel(224 - c.side / 2, 224 - c.side / 2), 0x808080u) << c.size;
    // The far edge is exclusive: a 16 pixel mark round 224 covers 216 to 231, and 232 must still
    // be grey.
    EXPECT_EQ(terrain.terrainBitmap.GetPixel(224 + c.side / 2, 224), 0x808080u) << c.size;
  }
  Unit* plain = Make(100, 100);
  // Index 0 stands for no effect.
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
  // The distance is measured from the last mark and not from the last call, and compared as a
  // square. After the first move it is 25, below 64; now it is 100, although this move alone was
  // again only 5.
  tank->Pos.x += 5;
  terrain.UpdateTracks(context, tank);
  EXPECT_GT(Marked(), first);
  EXPECT_EQ(tank->LastTrackPos, tank->Pos);
  EXPECT_EQ(tank->Altitude, 0.25f) << "the spacing has a field of its own";

  for (uint32_t kind : {static_cast<uint32_t>(TerrainKind::Marsh), static_cast<uint32_t>(TerrainKind::Water),
                        static_cast<uint32_t>(TerrainKind::Deep)}) {
    terrain.terrainBitmap.Fill(0x808080);
    // A new unit each time has laid nothing yet, so only the ground can hold its marks back.
    Unit* boat = Make(400, 400);
    // Position 400 divided by the tile size of 48 falls in column 8 and row 8, so this is the cell
    // under the boat.
    TileCell& cell = world.pathGrid.TileCells[8 * 16 + 8];
    cell.flags = WithTileTerrain(cell.flags, static_cast<TerrainKind>(kind));
    terrain.UpdateTracks(context, boat);
    EXPECT_EQ(Marked(), 0) << "terrain kind " << kind;
  }
}

// The plain form of a unit's marks: the wear stamp through the mask, then the frame turned afresh into a cleared
// square and blended whole by its alpha, drawing the jitter from the shared stream as the terrain does.
void ReferenceTracks(TerrainMap& terrain, const World& world, const Unit* unit, const Ani& tracks, const Bitmap& mask,
                     Bitmap& scratch) {
  const Bitmap& frame = *tracks.GetFrame(-1);
  const int32_t centreX = world.tileWidth / 2 + static_cast<int32_t>(unit->Pos.x);
  const int32_t centreY = world.tileHeight / 2 + static_cast<int32_t>(unit->Pos.y);
  // With a frame of 20 by 12 the square is 30 wide, which leaves some room for the corners of the
  // turned frame.
  const int32_t side = std::max(tracks.FrameWidth, tracks.FrameHeight) + 10;
  int32_t column = 0, row = 0;
  world.GetObjectTile(unit, column, row);
  // Both early returns come before the random draws. A unit off the map or off land must use up no
  // numbers, or the jitter of each unit after it would shift.
  if (column < 0 || row < 0 || column >= world.mapWidth || row >= world.mapHeight) return;
  if (terrain.TileKind(column, row) != static_cast<uint32_t>(TerrainKind::Land)) return;
  Bitmap& terrainPicture = terrain.terrainBitmap;
  const Bitmap* texture =
      ((terrain.TileFlags(column, row) >> 24) & 0xF) == 15 ? terrain.wornPicture : terrain.blotPicture;
  // The offset runs from -6 to 5 and the result is held inside the picture. X must be drawn before
  // Y, because both versions share one order of draws.
  const int32_t jitterX = std::clamp(centreX + Rand() % 12 - 6, 0, terrainPicture.width - 1);
  const int32_t jitterY = std::clamp(centreY + Rand() % 12 - 6, 0, terrainPicture.height - 1);
  Bitmap working;
  working.Create(mask.width, mask.height);
  // The texture starts at the jittered place modulo its size, so at x 101 an 8 pixel wide texture
  // begins at column 5.
  working.BlitTiled(*texture, jitterX % texture->width, jitterY % texture->height, working.width, working.height, 0, 0);
  terrainPicture.BlitMaskedAt(working, mask, jitterX - working.width / 2, jitterY - working.height / 2);
  // A square scratch that only grows, cleared whole, as one serves every size of frame.
  if (scratch.width < side) scratch.Create(side, side);
  scratch.SetClip(0, 0, scratch.width, scratch.height);
  scratch.Clear();
  BlitRotatedScaled(scratch, frame, side / 2, side / 2, static_cast<float>(tracks.FrameWidth / 2),
                    static_cast<float>(tracks.FrameHeight / 2), -unit->Rot, 1.0f, false);
  // Only the corner of the scratch that this frame needs is blended, even if an earlier, larger
  // frame made the scratch wider.
  terrainPicture.BlitAlpha(scratch, 0, 0, side, side, centreX - side / 2, centreY - side / 2);
}

TEST_F(TerrainMarksTest, TracksMatchTheirPlainFormAtEveryAngleAndEdge) {
  // Frames with clear, solid and part-clear pixels and the key colour, of two sizes; tiles plain and worn through.
  Bitmap worn;
  worn.Create(8, 8);
  // A pattern of seven steps on rows of eight shifts from row to row, so a stamp read from the
  // wrong offset gives other pixels. The fixture's plain blot would hide that.
  for (int32_t i = 0; i < 64; ++i) worn.pixels[i] = 0x102030u * static_cast<uint32_t>(i % 7);
  terrain.wornPicture = &worn;
  for (int32_t i = 0; i < 64; ++i) mask.pixels[i] = i % 5 == 0 ? 0 : i % 5 == 1 ? 0x00FFFFFF : 0x00008000;
  ASSERT_TRUE(terrain.trackPictureCopy.Copy(mask));
  const int32_t narrow = world.definitions.FindParticleController("Tracks");
  const int32_t wide = world.definitions.FindParticleController("Wide Tracks");
  for (int32_t index : {narrow, wide}) {
    // This unit only serves to reach the animation. Its frame is changed in place, so units given
    // the same index later draw the changed picture.
    Unit* holder = Make(0, 0);
    holder->EffectIndex[EffectTracks] = static_cast<uint8_t>(index);
    Bitmap& picture = *world.definitions.GetEffectAnimation(holder, EffectTracks)->GetFrame(-1);
    const uint32_t alphas[] = {0, 255, 128, 37};
    for (int32_t i = 0; i < picture.width * picture.height; ++i) {
      // The mask keeps the growing product out of the top byte, where the alpha is added on the
      // next line.
      const uint32_t colour = (0x00405060u + static_cast<uint32_t>(i) * 0x030507u) & 0x00FFFFFF;
      picture.pixels[i] = i % 9 == 4 ? 0x00FF00FFu : colour | alphas[i % 4] << 24;
    }
  }
  // Every third tile gets 15 in bits 24 to 27, the value that selects the worn picture. As 3
  // doesn't divide 16, these tiles shift from row to row.
  for (int32_t tile = 0; tile < 16 * 16; tile += 3) {
    TileCell& cell = world.pathGrid.TileCells[tile];
    cell.flags = (cell.flags & ~(0xFu << 24)) | (15u << 24);
  }

  // Angles whole and fractional, within a turn and beyond either way; places inside and across every edge.
  Array<Unit*> scene;
  int32_t step = 0;
  // The loop makes 111 units, from -725.5 to 759.5 degrees. Steps of 13.5 are exact in a float, so
  // the angles don't drift.
  for (float rotation = -725.5f; rotation < 760.0f; rotation += 13.5f, ++step) {
    const float places[][2] = {{100, 100}, {-20, 300}, {300, -22}, {16 * 48 - 34, 400}, {200, 16 * 48 - 32}};
    Unit* unit = Make(places[step % 5][0] + static_cast<float>(step % 7) * 1.5f,
                      places[step % 5][1] + static_cast<float>(step % 5) * 1.25f);
    unit->EffectIndex[EffectTracks] = static_cast<uint8_t>(step % 3 == 0 ? wide : narrow);
    unit->Rot = rotation;
    scene.Add(unit);
  }
  Bitmap expected, scratch;
  // Pass 0 draws with the plain form and pass 1 with the terrain's own code. Both start from the
  // same grey picture and seed, so one draw too many would displace the marks that follow.
  for (int32_t pass = 0; pass < 2; ++pass) {
    terrain.terrainBitmap.Fill(0x808080);
    SeedRand(11);
    // Each unit lays its marks twice, a track's length apart, so a turned frame serves again.
    for (int32_t round = 0; round < 2; ++round) {
      for (Unit* unit : scene) {
        unit->Pos.y += round == 0 ? 0.0f : 20.0f;
        // A last mark at the origin is far from all the places used, so the first round lays marks
        // at once, also in pass 1.
        unit->LastTrackPos = round == 0 ? Vector2D(0, 0) : unit->LastTrackPos;
        unit->TrackSpacing = 0;
        const Ani& tracks = *world.definitions.GetEffectAnimation(unit, EffectTracks);
        if (pass == 0) {
          ReferenceTracks(terrain, world, unit, tracks, mask, scratch);
        } else {
          terrain.UpdateTracks(context, unit);
        }
      }
    }
    // Takes back the move of the second round, so that the next pass starts from the same
    // positions.
    for (Unit* unit : scene) unit->Pos.y -= 20.0f;
    if (pass == 0) {
      // Copied now because the next pass fills the terrain picture with grey again.
      ASSERT_TRUE(expected.Copy(terrain.terrainBitmap));
    }
  }
  // Two blank pictures would also be equal, so the plain form must first have drawn a good number
  // of pixels.
  EXPECT_GT(expected.CountPixelsNot(0x808080), 3000);
  EXPECT_TRUE(terrain.terrainBitmap.Equals(expected));
}

}  // namespace
