// FrameContext: what drawing and loading hand every schema object (draw position, target picture, pictures,
// scaling), and the low-resolution scaling rules. The world's step takes none of it (see StepContext.h).
#pragma once

#include <bit>
#include <cstdint>

#include "engine/core/Vector2D.h"

class Bitmap;
class PictureSource;
class RandomStream;

// The factor of every schema size in low resolution: the float just above 2/3, so a length of 48 becomes 33.
inline constexpr float kLowResolutionScale = std::bit_cast<float>(0x3F2AAAABu);

// The record the shell fills for drawing and for loading definitions; a drawing may hand a changed copy further down.
struct FrameContext {
  float DrawX = 0;  // screen position of the object's centre for Draw
  float DrawY = 0;
  float ShadowDX = 0;  // added to the draw position for shadow pictures
  float ShadowDY = 0;
  float Angle = 0;           // degrees, for rotated drawing
  Bitmap* Target = nullptr;  // the picture drawn into: the back buffer
  float TimeStep = 0;        // seconds the drawn animations and particles advance this frame, 0 while paused
  int32_t TileWidth = 48;    // 48, or 32 in low resolution
  int32_t TileHeight = 48;
  uint32_t TeamColor = 0;     // 0x00RRGGBB of team-coloured frames
  uint32_t OverlayColor = 0;  // when non-zero, run-list frames are painted once more in it
  int32_t ShadowOp = 0;       // blend of shadow frames; 0 draws no shadows
  uint8_t ScaleOn = 0;        // 1 in low resolution: sizes read from the schema are scaled
  float ScaleX = 1.0f;
  float ScaleY = 1.0f;
  float RealTime = 0;                 // wall-clock seconds, for effects that run while paused
  uint8_t Opacity = 255;              // opacity of blended drawing
  Bitmap* TileScratch = nullptr;      // a picture of one tile's size for tile work
  PictureSource* Pictures = nullptr;  // the program's picture cache, handed in by the shell
  RandomStream* Random = nullptr;     // the stream definitions loaded with it draw their random start frames
                                      // from: the world's for the world's, the shared one for the view's and the
                                      // interface's; null draws none

  // Tile size, scaling switch and factors of the full (48) or low (32) resolution.
  void SetResolution(bool lowResolution);

  // A length from the schema: times ScaleX, rounded up, when scaling is on; else unchanged.
  int32_t ScaleLength(int32_t length) const;
  // A point from the schema: each coordinate times its factor and rounded up, when scaling is on.
  void ScalePointRoundUp(Vector2D& point) const;
  // A point times the factors, not rounded, when scaling is on.
  void ScalePoint(Vector2D& point) const;
};
