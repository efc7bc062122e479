// The source half of the blit clipping rule, shared by every blit and by the run-list draws.
#pragma once

#include <cstdint>

// A source corner left of or above the source moves the destination with it, and the rectangle is cut to
// the source's size. False when the corner lies past the source, so nothing can be read. Works in 64 bits so
// no caller's coordinates can overflow the rule; the caller checks for an empty rectangle afterwards.
inline bool ClipToSource(int64_t sourceWidth, int64_t sourceHeight, int64_t& srcX, int64_t& srcY, int64_t& cols,
                         int64_t& rows, int64_t& dstX, int64_t& dstY) {
  if (srcX >= sourceWidth || srcY >= sourceHeight) return false;
  if (srcX < 0) {
    dstX -= srcX;
    cols += srcX;
    srcX = 0;
  }
  if (srcY < 0) {
    dstY -= srcY;
    rows += srcY;
    srcY = 0;
  }
  if (srcX + cols > sourceWidth) cols = sourceWidth - srcX;
  if (srcY + rows > sourceHeight) rows = sourceHeight - srcY;
  return true;
}
