// FrameContext: resolution set-up and the scaling of schema sizes.
#include "game/world/FrameContext.h"

#include <cmath>

namespace {

// The product is formed in double precision before rounding up, so 48 x (2/3 + a little) gives 33.
float ScaleUp(float value, float factor) { return static_cast<float>(std::ceil(double(value) * double(factor))); }

}  // namespace

void FrameContext::SetResolution(bool lowResolution) {
  TileWidth = lowResolution ? 32 : 48;
  TileHeight = TileWidth;
  ScaleOn = lowResolution ? 1 : 0;
  ScaleX = lowResolution ? kLowResolutionScale : 1.0f;
  ScaleY = ScaleX;
}

int32_t FrameContext::ScaleLength(int32_t length) const {
  if (!ScaleOn) return length;
  return static_cast<int32_t>(std::ceil(double(length) * double(ScaleX)));
}

void FrameContext::ScalePointRoundUp(Vector2D& point) const {
  if (!ScaleOn) return;
  point.x = ScaleUp(point.x, ScaleX);
  point.y = ScaleUp(point.y, ScaleY);
}

void FrameContext::ScalePoint(Vector2D& point) const {
  if (!ScaleOn) return;
  point.x *= ScaleX;
  point.y *= ScaleY;
}
