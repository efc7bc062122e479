// TrackStamps: track frames turned to whole degrees, kept cut to the pixels that show.
#include "game/terrain/TrackStamps.h"

#include <algorithm>
#include <cstring>

#include "game/terrain/TerrainMap.h"

namespace {

// Room for `extra` more items at the end of the array; false when it cannot grow.
bool Extend(Array<uint32_t>& pixels, int32_t extra) {
  const int32_t needed = pixels.Count() + extra;
  // Grows by at least half the capacity, so many small stamps don't each cost a reallocation: at
  // capacity 1000 with 900 used, 200 more need 1100 and get 1500.
  if (needed > pixels.Capacity() && !pixels.Resize(std::max(needed, pixels.Capacity() + pixels.Capacity() / 2), true))
    return false;
  pixels.SetCount(needed);
  return true;
}

}  // namespace

bool TrackStamps::Reserve(int32_t side) {
  if (side <= 0 || side > kMaxSide) return false;
  if (square.width != side || square.height != side || !square.pixels) {
    if (!square.Create(side, side)) {
      square.Free();
      return false;
    }
  }
  return true;
}

// An entry matches on the pixel pointer and size as well as the frame's address, so a frame whose
// pixels were replaced at another address gets a new entry. Returns -1 when the arrays cannot
// grow.
int32_t TrackStamps::FindEntry(const Bitmap& frame, int32_t side, float pivotX, float pivotY) {
  for (int32_t i = 0; i < entries.Count(); ++i) {
    const FrameEntry& entry = entries[i];
    if (entry.frame == &frame && entry.pixels == frame.pixels && entry.width == frame.width &&
        entry.height == frame.height && entry.side == side && entry.pivotX == pivotX && entry.pivotY == pivotY)
      return i;
  }
  // A full table is dropped whole. This must come before the new entry reads stamps.Count(), which
  // is then zero.
  if (entries.Count() >= kMaxFrames) Clear();
  const FrameEntry entry{&frame, frame.pixels, frame.width, frame.height, side, pivotX, pivotY, stamps.Count()};
  const int32_t first = stamps.Count();
  // Room for the stamps is secured before the entry is added, so a failure leaves no entry
  // pointing at stamps that don't exist.
  if (stamps.Capacity() < first + kAngles && !stamps.Resize(first + kAngles, true)) return -1;
  if (!entries.Add(entry)) return -1;
  stamps.SetCount(first + kAngles);
  for (int32_t i = first; i < first + kAngles; ++i) stamps[i] = Stamp{kNotMade, 0, 0, 0, 0};
  return entries.Count() - 1;
}

// Appends the cut pixels to the given array and writes the stamp only on success, so a failed turn
// stays kNotMade and is tried again.
bool TrackStamps::Turn(const Bitmap& frame, int32_t side, float pivotX, float pivotY, int32_t angle, Stamp& cut,
                       Array<uint32_t>& into) {
  if (!Reserve(side)) return false;
  square.SetClip(0, 0, side, side);
  square.Clear();
  BlitRotatedScaled(square, frame, side / 2, side / 2, pivotX, pivotY, static_cast<float>(angle), 1.0f, false);
  // The smallest rectangle around every pixel with alpha.
  int32_t left = side, top = side, right = -1, bottom = -1;
  for (int32_t y = 0; y < side; ++y) {
    const uint32_t* row = square.pixels + static_cast<size_t>(y) * side;
    for (int32_t x = 0; x < side; ++x) {
      if ((row[x] >> 24) == 0) continue;
      left = std::min(left, x);
      right = std::max(right, x);
      top = std::min(top, y);
      bottom = y;
    }
  }
  if (right < 0) {
    cut = Stamp{kEmpty, 0, 0, 0, 0};
    return true;
  }
  // Both edges are inclusive: left 10 and right 14 make a width of 5.
  const int32_t width = right - left + 1, height = bottom - top + 1;
  const int32_t offset = into.Count();
  if (!Extend(into, width * height)) return false;
  for (int32_t y = 0; y < height; ++y)
    std::memcpy(into.Data() + offset + y * width, square.pixels + static_cast<size_t>(top + y) * side + left,
                static_cast<size_t>(width) * sizeof(uint32_t));
  cut = Stamp{offset, left, top, width, height};
  return true;
}

// Null means either failure or nothing to show, and left and top are then untouched. The result is
// the one shared view, attached anew by the next successful call.
const Bitmap* TrackStamps::Find(const Bitmap& frame, int32_t side, float pivotX, float pivotY, int32_t angle,
                                int32_t& left, int32_t& top) {
  if (!frame.pixels || side <= 0 || side > kMaxSide) return nullptr;
  Stamp found{kNotMade, 0, 0, 0, 0};
  const uint32_t* pixels = nullptr;
  int32_t entry = -1;
  if (angle >= -kTurn && angle <= kTurn) {
    // Leaves room for a full uncut square. It runs before FindEntry because clearing afterwards
    // would invalidate the index.
    if (stampPixels.Count() > kMaxKeptPixels - side * side) Clear();
    entry = FindEntry(frame, side, pivotX, pivotY);
  }
  if (entry >= 0) {
    Stamp& kept = stamps[entries[entry].firstStamp + angle + kTurn];
    if (kept.offset == kNotMade && !Turn(frame, side, pivotX, pivotY, angle, kept, stampPixels)) return nullptr;
    found = kept;
    // The pointer is taken after Turn, which may have moved the array.
    if (found.offset >= 0) pixels = stampPixels.Data() + found.offset;
  } else {
    // Angles beyond kTurn, or a frame without an entry, are turned afresh on each call.
    loosePixels.Clear();
    if (!Turn(frame, side, pivotX, pivotY, angle, found, loosePixels)) return nullptr;
    if (found.offset >= 0) pixels = loosePixels.Data() + found.offset;
  }
  if (!pixels) return nullptr;
  view.Attach(const_cast<uint32_t*>(pixels), found.width, found.height);
  left = found.left;
  top = found.top;
  return &view;
}

// The three go together: entries index into stamps, and stamps into stampPixels.
void TrackStamps::Clear() {
  entries.Clear();
  stamps.Clear();
  stampPixels.Clear();
}
