// TrackStamps: track frames turned to whole degrees, kept cut to the pixels that show.
#pragma once

#include <cstdint>

#include "engine/core/Array.h"
#include "engine/graphics/Bitmap.h"

// Turning a track frame costs far more than blending it into the ground, and the turn is taken in whole degrees,
// so each frame is turned once per angle and kept. A stamp is the frame turned about its pivot into a cleared
// square of `side` pixels with the pivot at (side / 2, side / 2), cut to the smallest rectangle holding every
// pixel whose alpha is above 0: the pixels outside it would leave an alpha blend's target as it was.
class TrackStamps {
 public:
  TrackStamps() = default;
  TrackStamps(const TrackStamps&) = delete;
  TrackStamps& operator=(const TrackStamps&) = delete;

  // Makes sure the square of that side can be made; false when its pixels cannot be had.
  bool Reserve(int32_t side);
  // The stamp of the frame turned by angle degrees about (pivotX, pivotY) in a square of `side`: its picture, valid
  // until the next call, and its top left within the square. Null when no pixel shows or the square cannot be
  // made (or larger than 2048). A frame is known by its picture, size and pixels; angles beyond one turn either way are
  // turned afresh.
  const Bitmap* Find(const Bitmap& frame, int32_t side, float pivotX, float pivotY, int32_t angle, int32_t& left,
                     int32_t& top);
  // Forgets every kept stamp (the frames they came from may be gone).
  void Clear();

 private:
  // One frame as turned: what it is known by, and where its angles' stamps begin in `stamps`.
  struct FrameEntry {
    const Bitmap* frame;
    const uint32_t* pixels;
    int32_t width;
    int32_t height;
    int32_t side;
    float pivotX;
    float pivotY;
    int32_t firstStamp;
  };
  // One angle's stamp: where its rows lie in `stampPixels` (kNotMade before the first request, kEmpty when nothing
  // shows), its top left in the square and its size.
  struct Stamp {
    int32_t offset;
    int32_t left;
    int32_t top;
    int32_t width;
    int32_t height;
  };
  static constexpr int32_t kNotMade = -1;
  static constexpr int32_t kEmpty = -2;
  static constexpr int32_t kTurn = 360;
  static constexpr int32_t kAngles = 2 * kTurn + 1;   // -360 to 360
  static constexpr int32_t kMaxFrames = 16;           // more distinct frames start the store afresh
  static constexpr int32_t kMaxKeptPixels = 1 << 22;  // and so do more kept pixels (16 MB)
  static constexpr int32_t kMaxSide = 2048;           // a larger square is never made

  // Turns the frame into the square and cuts out its stamp into `cut`; false when nothing shows.
  bool Turn(const Bitmap& frame, int32_t side, float pivotX, float pivotY, int32_t angle, Stamp& cut,
            Array<uint32_t>& into);
  int32_t FindEntry(const Bitmap& frame, int32_t side, float pivotX, float pivotY);

  Array<FrameEntry> entries;
  Array<Stamp> stamps;          // kAngles per entry
  Array<uint32_t> stampPixels;  // every kept stamp's rows
  Array<uint32_t> loosePixels;  // a stamp of an angle beyond the kept ones
  Bitmap square;                // the turning square
  Bitmap view;                  // wraps the stamp handed out
};
