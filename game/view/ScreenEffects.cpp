// The world view's full-view effects: the moving water surface, the weather layers with their sounds, and the
// screen's shake and white flash.
#include <algorithm>
#include <cmath>

#include "engine/core/MathHelpers.h"
#include "engine/core/Random.h"
#include "engine/core/String.h"
#include "engine/graphics/Bitmap.h"
#include "engine/platform/Profiler.h"
#include "game/services/GameSettings.h"
#include "game/services/PictureSource.h"
#include "game/services/SoundCues.h"
#include "game/services/SoundEvents.h"
#include "game/terrain/TerrainMap.h"
#include "game/view/WorldView.h"
#include "game/world/Ani.h"
#include "game/world/FrameContext.h"
#include "game/world/World.h"

namespace {

// Paints water and weather over the view's target and adds the shake and flash, all paced by
// realFrameTime. DrawWater advances the water's animation and scroll, then has DrawWaterTiles fill
// the water tiles and blend the coasts. SetWeather picks the layer that DrawWeather tiles over the
// map, runs the rain loop, and for thunder starts a flash that UpdateScreenShake plays out. The
// shake moves cameraOffset, from which water and weather take their origins, so both follow a jolt
// drawn after it.
constexpr const char* kRainSound = "sounds\\Rain.ogg";
constexpr int32_t kThunderSound = 53;
constexpr float kShakeJoltSeconds = 0.03f;

// The weather layers: picture, drift in pixels per second.
struct WeatherLayer {
  const char* picture;
  float driftX;
  float driftY;
};
// Indexed directly by the weather value, so the rows must keep the order of those values. The
// empty first row is never drawn, because DrawWeather turns WeatherNone away.
constexpr WeatherLayer kWeatherLayers[] = {
    {nullptr, 0, 0},
    {"gui\\rain.bmp", 250.0f, 600.0f},
    {"gui\\clouds.jpg", 13.0f, 7.0f},
    {"gui\\snow.bmp", -120.0f, -60.0f},
};

// Sine of whole degrees, as the water's wobble takes it.
float SineOfDegrees(int32_t degrees) {
  constexpr double kRadians = 3.14159265358979323846 / 180.0;
  return static_cast<float>(std::sin((degrees % 360) * kRadians));
}

int32_t PositiveModulo(int32_t value, int32_t divisor) {
  // The remainder takes the sign of the value: -5 by 64 gives -5, raised to 59. The divisor must
  // be positive, which the callers check on the picture's size beforehand.
  const int32_t result = value % divisor;
  return result < 0 ? result + divisor : result;
}

}  // namespace

// Answers 1 once a usable water picture was found, even if no tile turned out to be water, and 0
// otherwise. Each call moves the animation and the scroll on, so a second call in a frame would
// make the water run faster.
int32_t WorldView::DrawWater(FrameContext& context, int32_t frameIndex) {
  if (!context.Target || !terrainMap) return 0;
  const TerrainMap& map = *terrainMap;
  if (map.climateWaterReflection == 0 || settings.DrawWaterReflection == 0) return 0;
  const int32_t index = world.definitions.FindAnimation(map.waterAnimation.Text());
  if (index < 0 || index >= world.definitions.effectAnimations.Count()) return 0;
  Ani* animation = world.definitions.effectAnimations[index];
  if (!animation) return 0;
  ProfileBegin();
  // A copy, so the changed time step stays out of the caller's context. With EbbUnits at 0 the
  // water runs at three quarters: a frame of 0.04 s counts as 0.03 s.
  FrameContext advance = context;
  advance.TimeStep = realFrameTime * (settings.EbbUnits != 0 ? 1.0f : 0.75f);
  animation->Update(&advance);
  const Bitmap* water = animation->GetFrame(frameIndex);
  if (!water || water->width <= 0 || water->height <= 0 || !water->pixels) {
    ProfileEnd("draw water");
    return 0;
  }
  // The map pixel at the target's left edge. With tiles of 64 and a camera at 100 it is 132, so
  // column 2 starts at 128 - 132 = -4 on the screen.
  const int32_t originX = static_cast<int32_t>(static_cast<float>(world.tileWidth / 2) + cameraOffset.x);
  const int32_t originY = static_cast<int32_t>(static_cast<float>(world.tileHeight / 2) + cameraOffset.y);
  if (map.waterMovement == 1) {
    const float speed = 5.0f * context.ScaleY * realFrameTime;
    const float a = SineOfDegrees(static_cast<int32_t>(context.RealTime * 171.88734f));
    const float b = SineOfDegrees(static_cast<int32_t>(context.RealTime * 114.59156f));
    // The first factor swings between -0.2 and 1.8, so the drift briefly turns back; the second
    // stays between 0 and 2 and never does. Their waves repeat about every 2.09 and 3.14 s, which
    // keeps the motion from looking regular.
    waterScroll.x -= speed * (a + 0.8f);
    waterScroll.y -= 0.3f * speed * (b + 1.0f);
    // Raised a whole picture at a time; a scroll that is no number starts again.
    if (!std::isfinite(waterScroll.x)) waterScroll.x = 0.0f;
    if (!std::isfinite(waterScroll.y)) waterScroll.y = 0.0f;
    // Adding whole pictures leaves the repeating pattern where it was: at -130 with a width of 64,
    // three widths are added and the scroll becomes 62.
    if (waterScroll.x < 0.0f) waterScroll.x += std::ceil(-waterScroll.x / water->width) * water->width;
    if (waterScroll.y < 0.0f) waterScroll.y += std::ceil(-waterScroll.y / water->height) * water->height;
  }
  // Only frame index -1 shows the scroll; a frame asked for by number is drawn unscrolled.
  const int32_t scrollX = frameIndex == -1 ? static_cast<int32_t>(waterScroll.x) : 0;
  const int32_t scrollY = frameIndex == -1 ? static_cast<int32_t>(waterScroll.y) : 0;
  // The Deep channel is in the list once a map was generated; without it no tile is water.
  int32_t deepIndex = -1;
  for (int32_t k = 0; k < map.channelNames.Count(); ++k) {
    if (map.channelNames[k] == "Deep") {
      deepIndex = k;
      break;
    }
  }
  // The channel's index also picks the colour that marks its tiles in the mask, so it must lie
  // within the colour table.
  if (deepIndex >= 0 && deepIndex < kChannelColorCount) {
    DrawWaterTiles(context, *context.Target, *water, map.waterMask, kChannelColorTable[deepIndex], originX, originY,
                   scrollX, scrollY, map.blendMasksWater);
  }
  ProfileEnd("draw water");
  return 1;
}

void WorldView::DrawWaterTiles(FrameContext& context, Bitmap& target, const Bitmap& water, const Bitmap& mask,
                               uint32_t deep, int32_t originX, int32_t originY, int32_t scrollX, int32_t scrollY,
                               const Array<Bitmap*>& blendMasks) {
  if (water.width <= 0 || water.height <= 0 || !water.pixels || !mask.pixels) return;
  const int32_t tileWidth = context.TileWidth > 0 ? context.TileWidth : world.tileWidth;
  const int32_t tileHeight = context.TileHeight > 0 ? context.TileHeight : world.tileHeight;
  if (tileWidth <= 0 || tileHeight <= 0) return;
  const int32_t mode = std::clamp(settings.StippledWater, 0, 3);
  Bitmap* scratch = context.TileScratch;
  // The scratch is one tile large, so the masks of one tile fit it exactly.
  const bool haveScratch = scratch && scratch->pixels && scratch->width == tileWidth && scratch->height == tileHeight;
  auto isWater = [&](int32_t column, int32_t row) {
    if (column < 0 || row < 0 || column >= mask.width || row >= mask.height) return false;
    // The top byte is ignored on both sides. Tiles outside the mask count as land, so the map's
    // border raises no coast.
    return (mask.pixels[size_t(row) * mask.width + column] & 0xFFFFFF) == (deep & 0xFFFFFF);
  };
  // The fog's tiles are the world's: only water of their size and drawn where the fog follows may be left out.
  const bool fogMayHide = &target == frame.Target && tileWidth == world.tileWidth && tileHeight == world.tileHeight;
  const int32_t firstColumn = std::max(originX / tileWidth, 0);
  // One column more than the division gives, for the tile cut by the right edge: origin 132, width
  // 640 and tiles of 64 give columns 2 to 13.
  const int32_t lastColumn = std::min((originX + target.width) / tileWidth + 1, mask.width - 1);
  const int32_t firstRow = std::max(originY / tileHeight, 0);
  const int32_t lastRow = std::min((originY + target.height) / tileHeight + 1, mask.height - 1);
  for (int32_t row = firstRow; row <= lastRow; ++row) {
    const int32_t screenY = row * tileHeight - originY;
    const int32_t textureY = PositiveModulo(scrollY + row * tileHeight, water.height);
    int32_t runStart = -1;
    // Mode 0 joins neighbouring water tiles into one wide copy. The end column is exclusive: a run
    // from 3 closed at 7 is four tiles. With no run open it does nothing, so it may be called at
    // every break.
    auto closeRun = [&](int32_t endColumn) {
      if (runStart < 0) return;
      const int32_t runX = runStart * tileWidth - originX;
      // The origin cancels out, leaving the run's map position plus the scroll. This is the phase
      // textureX uses too, so open water and coast join without a seam.
      const int32_t sx = PositiveModulo(originX + runX + scrollX, water.width);
      const int32_t sy = PositiveModulo(originY + screenY + scrollY, water.height);
      target.BlitOverHalved(water, sx, sy, (endColumn - runStart) * tileWidth, tileHeight, runX, screenY);
      runStart = -1;
    };
    for (int32_t column = firstColumn; column <= lastColumn; ++column) {
      const int32_t screenX = column * tileWidth - originX;
      const int32_t textureX = PositiveModulo(scrollX + column * tileWidth, water.width);
      // Water deep in the unexplored land would only be painted black by the fog.
      if (fogMayHide && FogBlackensAround(column, row, screenX, screenY)) {
        closeRun(column);
        continue;
      }
      if (isWater(column, row)) {
        switch (mode) {
          case 0:
            if (runStart < 0) runStart = column;
            break;
          case 1:
            if (haveScratch) {
              scratch->BlitTiled(water, textureX, textureY, tileWidth, tileHeight, 0, 0);
              target.BlitInterlaced(*scratch, 0, 0, tileWidth, tileHeight, screenX, screenY, originY & 1, 2);
            }
            break;
          case 2:
            target.BlitTiledCheckered(water, textureX, textureY, tileWidth, tileHeight, screenX, screenY, 0, 0);
            break;
          default:
            target.FillRect(screenX, screenY, screenX + tileWidth, screenY + tileHeight, 0x808080, 255);
            break;
        }
        continue;
      }
      closeRun(column);
      // The coast: the sides with water, else the corners.
      int32_t edge = (isWater(column - 1, row) ? 1 : 0) | (isWater(column, row - 1) ? 2 : 0) |
                     (isWater(column + 1, row) ? 4 : 0) | (isWater(column, row + 1) ? 8 : 0);
      // Sides count 1 left, 2 above, 4 right, 8 below, so water left and above picks mask 3.
      // Corners matter only when no side has water: the lower right alone is 4 and picks mask 16 +
      // 4 = 20. Inland tiles stay 0 and are skipped.
      if (edge == 0) {
        const int32_t corners = (isWater(column - 1, row - 1) ? 1 : 0) | (isWater(column + 1, row - 1) ? 2 : 0) |
                                (isWater(column + 1, row + 1) ? 4 : 0) | (isWater(column - 1, row + 1) ? 8 : 0);
        edge = corners != 0 ? 16 + corners : 0;
      }
      if (edge == 0 || edge >= blendMasks.Count() || !blendMasks[edge] || !haveScratch) continue;
      const Bitmap& blend = *blendMasks[edge];
      if (blend.width != tileWidth || blend.height != tileHeight || !blend.pixels) continue;
      Bitmap& tile = *scratch;
      // The scratch is shared through the context, and a narrower clip left on it would cut the
      // tile.
      tile.SetClip(0, 0, tile.width, tile.height);
      tile.BlitTiled(water, textureX, textureY, tileWidth, tileHeight, 0, 0);
      if (mode == 0) {
        target.BlitMaskedDoubled(tile, blend, 0, 0, tileWidth, tileHeight, screenX, screenY);
      } else if (mode == 3) {
        target.BlitKeyed(blend, 0, 0, tileWidth, tileHeight, screenX, screenY, 0);
      } else {
        target.BlitMasked(tile, blend, 0, 0, tileWidth, tileHeight, screenX, screenY);
      }
    }
    // A run that reaches the last visible column has met no land to close it.
    closeRun(lastColumn + 1);
  }
}

void WorldView::DrawWeather(FrameContext& context) {
  if (weather <= WeatherNone || weather > WeatherSnow || !context.Target || !frame.Pictures) return;
  ProfileBegin();
  const WeatherLayer& layer = kWeatherLayers[weather];
  weatherScroll.x += layer.driftX * realFrameTime;
  weatherScroll.y += layer.driftY * realFrameTime;
  Bitmap* picture = nullptr;
  if (frame.Pictures->GetBitmap(String(layer.picture), &picture) < 0 || !picture || !picture->pixels ||
      picture->width <= 0 || picture->height <= 0) {
    ProfileEnd("draw weather");
    return;
  }
  // Black is nothing: the layer is drawn from its run form, made once.
  if (!picture->HasRunList()) picture->BuildRunList(0, 0);
  const float width = static_cast<float>(picture->width), height = static_cast<float>(picture->height);
  // A scroll past the edge restarts at 0 and drops the excess, while one below 0 goes to the last
  // pixel. Either way it ends from 0 to below the picture's size.
  if (!std::isfinite(weatherScroll.x) || weatherScroll.x >= width) weatherScroll.x = 0.0f;
  if (!std::isfinite(weatherScroll.y) || weatherScroll.y >= height) weatherScroll.y = 0.0f;
  if (weatherScroll.x < 0.0f) weatherScroll.x = width - 1.0f;
  if (weatherScroll.y < 0.0f) weatherScroll.y = height - 1.0f;
  Bitmap& target = *context.Target;
  const int32_t originX =
      static_cast<int32_t>(weatherScroll.x - cameraOffset.x - static_cast<float>(world.tileWidth / 2));
  const int32_t originY =
      static_cast<int32_t>(weatherScroll.y - cameraOffset.y - static_cast<float>(world.tileHeight / 2));
  // The copies lie on a grid fixed to the ground; only those that meet the screen are drawn.
  int32_t clipLeft, clipTop, clipRight, clipBottom;
  target.GetClip(clipLeft, clipTop, clipRight, clipBottom);
  const int32_t mapRight = originX + world.mapWidth * world.tileWidth;
  const int32_t mapBottom = originY + world.mapHeight * world.tileHeight;
  const int32_t stepX = picture->width, stepY = picture->height;
  // Starts one picture before the origin to cover the strip the scroll opens, then skips whole
  // copies left of the clip. With origin -300, width 256 and clip 0 it goes from -556 by two
  // copies to -44.
  const int32_t firstX = originX - stepX + std::max(0, (clipLeft - (originX - stepX)) / stepX) * stepX;
  const int32_t firstY = originY - stepY + std::max(0, (clipTop - (originY - stepY)) / stepY) * stepY;
  for (int32_t y = firstY; y < std::min(mapBottom, clipBottom); y += stepY) {
    for (int32_t x = firstX; x < std::min(mapRight, clipRight); x += stepX) {
      if (weather == WeatherRain) {
        target.DrawRunListBlend(*picture, x, y, RunListOp::Add);
      } else if (weather == WeatherClouds) {
        target.DrawRunListBlend(*picture, x, y, RunListOp::Subtract);
      } else {
        target.PaintThroughMaskAt(*picture, 0xFFFFFF, x, y);
      }
    }
  }
  ProfileEnd("draw weather");
}

void WorldView::SetWeather(bool on, int32_t kind) {
  switch (kind) {
    case WeatherThunder:
      // Sound and flash come whatever the on flag says; the flag only decides the weather kept. A
      // random fraction of 0.5 gives a flash of 0.275 s, and edit mode has none.
      if (soundCues) soundCues->PlaySoundEvent(kThunderSound, nullptr);
      if (settings.EditMode == 0) StartFlash(0.05f + 0.45f * SharedRandom().Fraction());
      weather = on ? WeatherThunder : WeatherNone;
      return;
    case WeatherRain:
    case WeatherRainSound:
      if (on) {
        // The loop starts once however often rain is asked for.
        if (weather != WeatherRain && soundCues) soundCues->StartLoop(kRainSound);
        weather = kind;
      } else {
        if (weather == WeatherRain && soundCues) soundCues->StopLoop(kRainSound);
        weather = WeatherNone;
      }
      return;
    default:
      weather = on ? kind : WeatherNone;
      return;
  }
}

void WorldView::ShakeScreen(float seconds) {
  // The longer shake wins and times do not add up: asking for 0.2 s while 0.5 s remain changes
  // nothing.
  if (std::isfinite(seconds) && seconds > shakeTime) shakeTime = seconds;
}

void WorldView::StartFlash(float seconds) {
  flashTime = 0.0f;
  // A new flash replaces the running one. A length that is zero, negative or not finite becomes 0,
  // which ends any flash.
  flashDuration = std::isfinite(seconds) && seconds > 0.0f ? seconds : 0.0f;
}

void WorldView::UpdateScreenShake(FrameContext& context) {
  const float step = realFrameTime;
  if (shakeTime > 0.0f) {
    shakeTime -= step;
    shakeTick -= step;
    // At most one jolt falls in a call, so frames longer than 0.03 s give fewer. Jolts add up in
    // cameraOffset; the earlier position is not restored here.
    if (shakeTick <= 0.0f) {
      // Jolts of -7 to +6 pixels about 33 times a second; behind the title only sideways.
      shakeTick = kShakeJoltSeconds;
      cameraOffset.x += static_cast<float>(Rand() % 14 - 7);
      if (!titleDemo) cameraOffset.y += static_cast<float>(Rand() % 14 - 7);
    }
  }
  // In a paused god-mode game the flash is put at its end, so the screen does not stay white.
  if (settings.GodMode != 0 && paused) flashTime = flashDuration;
  flashTime += step;
  if (flashTime < flashDuration && context.Target && flashDuration > 0.0f) {
    const float v = flashTime / flashDuration;
    // Brightness rises over the first tenth, holds until half time and then fades: v of 0.05 gives
    // 0.5, 0.3 gives 1 and 0.75 gives 0.5 again, a level of 127 in each colour.
    float brightness = 1.0f;
    if (v < 0.1f)
      brightness = 10.0f * v;
    else if (v > 0.5f)
      brightness = 1.0f - 2.0f * (v - 0.5f);
    const uint32_t level = static_cast<uint32_t>(std::clamp(brightness, 0.0f, 1.0f) * 255.0f);
    if (level > 0) context.Target->AddColour((level << 16) | (level << 8) | level);
  }
}
