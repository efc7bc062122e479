// The terrain's ground marks: scorch marks and the tracks of moving ground units, painted straight into the
// terrain picture, where they stay until it is painted again.
#include <algorithm>
#include <cmath>

#include "engine/core/Random.h"
#include "engine/core/String.h"
#include "engine/graphics/Bitmap.h"
#include "game/services/PictureSource.h"
#include "game/terrain/TerrainMap.h"
#include "game/world/Ani.h"
#include "game/world/FrameContext.h"
#include "game/world/World.h"
#include "game/world/WorldHost.h"

namespace {

constexpr uint32_t kKeyColour = 0xFF00FF;
// With a non-negative Rand(), the remainder less half of this gives -6 to 5, so a wear stamp
// strays at most six pixels from the unit's centre.
constexpr int32_t kTrackJitter = 12;
// The most that the four-bit wear field of a tile's flags can hold. The test is for equality, so
// at 14 the blot is still used.
constexpr uint32_t kFullyWorn = 15;

}  // namespace

void BlitRotatedScaled(Bitmap& target, const Bitmap& source, int32_t x, int32_t y, float pivotX, float pivotY,
                       float angle, float scale, bool scaled) {
  // The angle loses its fraction towards zero before it becomes radians: 37.9 draws as 37 and
  // -37.9 as -37.
  const float radians = static_cast<float>(static_cast<int32_t>(angle)) * 3.14159265f / 180.0f;
  const float cosine = std::cos(radians);
  const float sine = std::sin(radians);
  if (scaled)
    target.BlitRotatedScaled(source, x, y, pivotX, pivotY, cosine, sine, scale, 0, kKeyColour);
  else
    target.BlitRotated(source, x, y, pivotX, pivotY, cosine, sine, scale, 255, kKeyColour, 0);
}

// Subtracts from what the terrain picture already holds, so marks that overlap darken the same
// ground again.
void TerrainMap::AddScorchMark(const Unit* object) {
  if (!object || !terrainBitmap.pixels) return;
  const Ani* scorch = world.definitions.GetEffectAnimation(object, EffectScorch);
  const Bitmap* picture = scorch ? scorch->GetFrame(-1) : nullptr;
  if (!picture || !picture->pixels) return;
  // Pos plus half a tile is the point the mark is centred on, the same as for tracks: with tiles
  // 64 wide, a Pos.x of 100 gives 132.
  const int32_t x = static_cast<int32_t>(object->Pos.x) + world.tileWidth / 2;
  const int32_t y = static_cast<int32_t>(object->Pos.y) + world.tileHeight / 2;
  const int32_t size = object->ScorchSize;
  if (size > 0) {
    terrainBitmap.StretchBlit(*picture, x - size / 2, y - size / 2, size, size, 0, 255, 0, StretchMode::Subtract);
    return;
  }
  // Without a size the picture's own size, as the animation gives it.
  const int32_t width = scorch->FrameWidth > 0 ? scorch->FrameWidth : picture->width;
  const int32_t height = scorch->FrameHeight > 0 ? scorch->FrameHeight : picture->height;
  terrainBitmap.BlitRopAt(*picture, x - width / 2, y - height / 2, BlitOp::Subtract);
}

// Lays two stamps in order, the wear first and the turned track over it. A missing picture for the
// wear drops only that stamp.
void TerrainMap::UpdateTracks(const FrameContext& context, Unit* unit) {
  if (!unit || !terrainBitmap.pixels) return;
  const Ani* tracks = world.definitions.GetEffectAnimation(unit, EffectTracks);
  const Bitmap* frame = tracks ? tracks->GetFrame(-1) : nullptr;
  if (!tracks) return;
  const int32_t trackWidth = tracks->FrameWidth > 0 ? tracks->FrameWidth : (frame ? frame->width : 0);
  const int32_t trackHeight = tracks->FrameHeight > 0 ? tracks->FrameHeight : (frame ? frame->height : 0);
  // The spacing is kept squared to match DistanceSquared: a track 20 pixels high gives 400. A
  // height of 0 leaves it 0, and the distance test below then lets every call through.
  if (unit->TrackSpacing == 0) unit->TrackSpacing = static_cast<float>(trackHeight * trackHeight);
  if (unit->LastTrackPos.DistanceSquared(unit->Pos) < unit->TrackSpacing) return;
  // Moved before the tile and picture tests, so a unit on water starts a new stretch too instead
  // of repeating those tests on every call.
  unit->LastTrackPos = unit->Pos;

  const int32_t centreX = world.tileWidth / 2 + static_cast<int32_t>(unit->Pos.x);
  const int32_t centreY = world.tileHeight / 2 + static_cast<int32_t>(unit->Pos.y);
  const int32_t side = std::max(trackWidth, trackHeight) + 10;
  const bool squareMade = trackStamps.Reserve(side);
  int32_t column = 0, row = 0;
  world.GetObjectTile(unit, column, row);
  // TileFlags answers 0 for a tile off the grid instead of failing, so units outside the map must
  // leave before their tile kind is read.
  if (column < 0 || row < 0 || column >= mapWidth || row >= mapHeight) return;
  if (TileKind(column, row) != static_cast<uint32_t>(TerrainKind::Land)) return;
  if (!squareMade || !frame || !frame->pixels) return;

  // The wear stamp: the ground's own blot, or the worn texture where the tile is worn through.
  const bool infantry = unit->HasClassFlags(ClassFlag::Infantry);
  if (infantry && !footprintPicture && !footprintTried && context.Pictures) {
    // Set before the load, so a missing file is not asked for again at every step. Without a
    // picture source it stays 0, and a later call may still try.
    footprintTried = 1;
    const char* name =
        context.ScaleOn ? "lowres\\terrain\\track blend map small.bmp" : "hires\\terrain\\track blend map small.bmp";
    Bitmap* picture = nullptr;
    // The copy is needed because the wear stamp is drawn into it while the cached picture stays
    // intact as the mask. If copying fails, footprintPicture stays null and infantry lay no wear.
    if (context.Pictures->GetBitmap(String(name), &picture) >= 0 && picture && picture->pixels &&
        footprintPictureCopy.Copy(*picture)) {
      footprintPicture = picture;
    } else if (picture) {
      context.Pictures->ReleaseBitmapObject(picture);
    }
  }
  // Wear sits in bits 24 to 27: flags of 0x0F000000 give 15.
  const uint32_t wear = (TileFlags(column, row) >> 24) & 0xF;
  const Bitmap* texture = wear == kFullyWorn ? wornPicture : blotPicture;
  Bitmap* working = infantry ? &footprintPictureCopy : &trackPictureCopy;
  const Bitmap* mask = infantry ? footprintPicture : trackPicture;
  if (texture && texture->pixels && texture->width > 0 && texture->height > 0 && mask && working->pixels) {
    // Clamping to the picture keeps the remainders below from going negative. On a texture 256
    // wide, a jitterX of 300 starts at column 44.
    const int32_t jitterX = std::clamp(centreX + Rand() % kTrackJitter - kTrackJitter / 2, 0, terrainBitmap.width - 1);
    const int32_t jitterY = std::clamp(centreY + Rand() % kTrackJitter - kTrackJitter / 2, 0, terrainBitmap.height - 1);
    working->BlitTiled(*texture, jitterX % texture->width, jitterY % texture->height, working->width, working->height,
                       0, 0);
    terrainBitmap.BlitMaskedAt(*working, *mask, jitterX - working->width / 2, jitterY - working->height / 2);
  }

  // The track stamp turns with the unit and is blended by its own alpha; the frame turned to this whole degree is
  // kept, and only its pixels with alpha are blended, as the others would leave the ground as it was.
  const float turn = -unit->Rot;
  // Written as a negated test so that NaN leaves here too. The bound keeps the cast to a whole
  // degree within int32_t.
  if (!(std::fabs(turn) < 1e9f)) return;
  const int32_t half = side / 2;
  int32_t left = 0, top = 0;
  // Find also returns where the stamp lies within its square. With a side of 50, a centre of 132
  // and a left of 5, drawing starts at 132 - 25 + 5 = 112.
  const Bitmap* stamp = trackStamps.Find(*frame, side, static_cast<float>(trackWidth / 2),
                                         static_cast<float>(trackHeight / 2), static_cast<int32_t>(turn), left, top);
  if (stamp)
    terrainBitmap.BlitAlpha(*stamp, 0, 0, stamp->width, stamp->height, centreX - half + left, centreY - half + top);
}
