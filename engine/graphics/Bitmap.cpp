// Bitmap storage, ownership, the clip rectangle, plain pixel access and whole-picture operations.
#include "engine/graphics/Bitmap.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "engine/graphics/BlitClip.h"
#include "engine/graphics/RunList.h"
#include "engine/os/Memory.h"

namespace {

// Manages the memory behind a picture and the operations that need no blending. Storage is either
// owned, and then freed with the bitmap, or merely pointed at; the two ownership flags decide
// which, and ReleaseStorage is the usual place that acts on them. New storage comes through
// Create, borrowed storage through Attach, and the move assignment passes either kind on. Drawing
// stays inside the clip rectangle, which SetClip keeps within the picture, while the whole-picture
// operations ignore it.
constexpr int MaxSide = 0xFFFF;

// The pixels come back uninitialised, and null when memory runs out. They come from std::malloc,
// so ownsPixels may be set for them.
uint32_t* AllocatePixels(size_t count) {
  const size_t bytes = count * sizeof(uint32_t);
  auto* pixels = static_cast<uint32_t*>(std::malloc(bytes));
  // A picture as large as the whole map's terrain is written first in one go: large pages make that cheap.
  AdviseLargeBlock(pixels, bytes);
  return pixels;
}

}  // namespace

Bitmap::~Bitmap() { ReleaseStorage(); }

// The members start from their empty defaults, so the assignment finds nothing to release.
Bitmap::Bitmap(Bitmap&& other) noexcept { *this = std::move(other); }

Bitmap& Bitmap::operator=(Bitmap&& other) noexcept {
  if (this == &other) return *this;
  ReleaseStorage();
  width = other.width;
  height = other.height;
  pixels = other.pixels;
  runs = other.runs;
  clipLeft = other.clipLeft;
  clipTop = other.clipTop;
  clipRight = other.clipRight;
  clipBottom = other.clipBottom;
  runsShapeOnly = other.runsShapeOnly;
  firstRow = other.firstRow;
  ownsPixels = other.ownsPixels;
  ownsRuns = other.ownsRuns;
  // Both bitmaps hold the same pointers at this moment. The other one must forget them, or its
  // destructor would free the storage a second time.
  other.Detach();
  return *this;
}

// Leaves size, clip rectangle and run-list details as they were, so callers must reset or
// overwrite them afterwards.
void Bitmap::ReleaseStorage() {
  if (ownsPixels) std::free(pixels);
  if (ownsRuns) std::free(runs);
  pixels = nullptr;
  runs = nullptr;
  ownsPixels = 0;
  ownsRuns = 0;
}

// Any failure leaves an empty picture, because the old content goes first and the size is set only
// once the pixels exist. A zero side succeeds without pixels but keeps the size. New pixels are
// not cleared.
bool Bitmap::Create(int newWidth, int newHeight) {
  Free();
  if (newWidth < 0 || newHeight < 0 || newWidth > MaxSide || newHeight > MaxSide) return false;
  const size_t count = static_cast<size_t>(newWidth) * static_cast<size_t>(newHeight);
  if (count > 0) {
    pixels = AllocatePixels(count);
    if (!pixels) return false;
    ownsPixels = 1;
  }
  width = static_cast<uint16_t>(newWidth);
  height = static_cast<uint16_t>(newHeight);
  clipRight = width;
  clipBottom = height;
  return true;
}

bool Bitmap::CreateFrom(const uint32_t* source, int newWidth, int newHeight) {
  // The copy is made before the old storage goes, so a source inside this bitmap's own pixels stays valid.
  Bitmap fresh;
  if (!fresh.Create(newWidth, newHeight)) {
    Free();
    return false;
  }
  if (fresh.pixels && source)
    std::memcpy(fresh.pixels, source, size_t(newWidth) * size_t(newHeight) * sizeof(uint32_t));
  *this = std::move(fresh);
  return true;
}

// CreateFrom resets the clip rectangle to the whole picture, so the other's clip is put back
// afterwards.
bool Bitmap::Copy(const Bitmap& other) {
  if (this == &other) return true;
  if (!CreateFrom(other.pixels, other.width, other.height)) return false;
  SetClip(other.clipLeft, other.clipTop, other.clipRight, other.clipBottom);
  return true;
}

void Bitmap::Free() {
  ReleaseStorage();
  Detach();
}

// The caller keeps ownership of the pixels and must keep them alive while this bitmap uses them. A
// size out of range leaves the picture empty. The run list is not touched here.
void Bitmap::Attach(uint32_t* outsidePixels, int newWidth, int newHeight) {
  // Owned pixels would be lost by the switch, so they go first unless the new pixels lie inside them.
  if (ownsPixels && pixels) {
    const size_t count = size_t(width) * size_t(height);
    // Freeing a block that contains the new pixels would leave them dangling, for example when
    // Adopt is given the pointer this bitmap already holds.
    const bool inside = outsidePixels >= pixels && outsidePixels < pixels + count;
    if (!inside) std::free(pixels);
  }
  ownsPixels = 0;
  if (newWidth < 0 || newHeight < 0 || newWidth > MaxSide || newHeight > MaxSide) {
    outsidePixels = nullptr;
    newWidth = 0;
    newHeight = 0;
  }
  pixels = outsidePixels;
  width = static_cast<uint16_t>(newWidth);
  height = static_cast<uint16_t>(newHeight);
  clipLeft = 0;
  clipTop = 0;
  clipRight = width;
  clipBottom = height;
}

bool Bitmap::Adopt(uint32_t* ownedPixels, int newWidth, int newHeight) {
  Attach(ownedPixels, newWidth, newHeight);
  // Attach replaces the pointer with null when it refuses the size, so a difference here means
  // refusal.
  if (pixels != ownedPixels) {
    // Refused: nobody else will free them.
    std::free(ownedPixels);
    return false;
  }
  ownsPixels = pixels != nullptr;
  return true;
}

// Forgets the storage without freeing it. Call it only once the storage has been released, as in
// Free, or handed on, as in the move assignment.
void Bitmap::Detach() {
  width = 0;
  height = 0;
  pixels = nullptr;
  runs = nullptr;
  clipLeft = clipTop = clipRight = clipBottom = 0;
  runsShapeOnly = 0;
  firstRow = 0;
  ownsPixels = 0;
  ownsRuns = 0;
}

void Bitmap::MoveFrom(Bitmap& other) {
  // Everything moves, the run list included: Array relocates its items through MoveFrom, and a picture
  // must come out of that whole. Storage this bitmap owned is released rather than lost.
  *this = std::move(other);
}

// The view borrows the source's storage and must not be used after the source frees it. A request
// that does not fit leaves the view empty.
void Bitmap::SubView(const Bitmap& source, int x, int y, int viewWidth, int viewHeight) {
  if (this == &source) return;
  Free();
  if (viewWidth < 0 || viewHeight < 0 || x < 0 || y < 0) return;
  if (source.runs) {
    Attach(nullptr, viewWidth, viewHeight);
    // The ownership flag stays 0 after Free, so the shared list is never freed through the view.
    runs = source.FindRunRow(y);
    runsShapeOnly = source.runsShapeOnly;
    firstRow = static_cast<uint16_t>(std::min(y, MaxSide));
    return;
  }
  // The view's pitch is its own width, so it must not reach past the end of the source's pixels.
  const size_t start = size_t(y) * source.width + size_t(x);
  const size_t total = size_t(source.width) * source.height;
  // A source of 10 x 4 has 40 pixels. A view from x 0, y 1 starts at 10 and leaves 30, so 10 x 3
  // fits and 10 x 4 is refused. Comparing with total - start needs the start check first, or the
  // subtraction would wrap. Views of several rows line up with the source's rows only when both
  // widths match.
  if (!source.pixels || start > total || size_t(viewWidth) * size_t(viewHeight) > total - start) return;
  Attach(source.pixels + start, viewWidth, viewHeight);
}

// Size and clip rectangle stay valid because the copy has the same layout. If memory runs out, the
// bitmap goes on using the outside pixels.
bool Bitmap::OwnPixels() {
  if (!pixels || ownsPixels) return true;
  const size_t count = size_t(width) * size_t(height);
  uint32_t* copy = AllocatePixels(count);
  if (!copy) return false;
  std::memcpy(copy, pixels, count * sizeof(uint32_t));
  pixels = copy;
  ownsPixels = 1;
  return true;
}

void Bitmap::SetClip(int left, int top, int right, int bottom) {
  left = std::clamp(left, 0, int(width));
  top = std::clamp(top, 0, int(height));
  // Right is clamped against the left edge already corrected, so the rectangle can be empty but
  // never inverted. With width 100, left 120 and right 50 both become 100.
  right = std::clamp(right, left, int(width));
  bottom = std::clamp(bottom, top, int(height));
  clipLeft = static_cast<uint16_t>(left);
  clipTop = static_cast<uint16_t>(top);
  clipRight = static_cast<uint16_t>(right);
  clipBottom = static_cast<uint16_t>(bottom);
}

void Bitmap::SetClipRect(int x, int y, int clipWidth, int clipHeight) {
  // Saturate so huge sizes cannot overflow; SetClip clamps to the bitmap anyway.
  const auto edge = [](int origin, int size) {
    return int(std::clamp<int64_t>(int64_t(origin) + size, INT32_MIN, INT32_MAX));
  };
  // The edges are computed from the unclamped origin, so a part hanging off the left is lost: x -5
  // with width 20 gives columns 0 to 14.
  SetClip(x, y, edge(x, clipWidth), edge(y, clipHeight));
}

void Bitmap::GetClip(int& left, int& top, int& right, int& bottom) const {
  left = clipLeft;
  top = clipTop;
  right = clipRight;
  bottom = clipBottom;
}

void Bitmap::PutPixel(int x, int y, uint32_t colour) {
  // The clip rectangle lies within the picture, so this one test also keeps the index inside the
  // pixels.
  if (pixels && x >= clipLeft && x < clipRight && y >= clipTop && y < clipBottom)
    pixels[size_t(y) * width + x] = colour;
}

// A position outside the clip rectangle reads as 0 even when the picture has a pixel there.
uint32_t Bitmap::GetPixel(int x, int y) const {
  if (pixels && x >= clipLeft && x < clipRight && y >= clipTop && y < clipBottom) return pixels[size_t(y) * width + x];
  return 0;
}

void Bitmap::Clear() { Fill(0); }

void Bitmap::Fill(uint32_t colour) {
  if (!pixels) return;
  // With nothing clipped the rows follow one another without gaps, so one pass over the whole
  // block replaces the row loop.
  if (clipLeft == 0 && clipTop == 0 && clipRight == width && clipBottom == height) {
    const size_t count = size_t(width) * height;
    if (colour == 0)
      std::memset(pixels, 0, count * sizeof(uint32_t));
    else
      std::fill_n(pixels, count, colour);
    return;
  }
  const int columns = clipRight - clipLeft;
  for (int y = clipTop; y < clipBottom; ++y) std::fill_n(pixels + size_t(y) * width + clipLeft, columns, colour);
}

void Bitmap::GetOpaqueBounds(int& left, int& top, int& right, int& bottom) const {
  // The bounds start inverted. If no content is found they stay that way, with right and bottom 0,
  // which is how CropToOpaque recognises an empty picture.
  left = width;
  top = height;
  right = 0;
  bottom = 0;
  if (runs) {
    const int32_t* entry = runs;
    while (IsWalkableRunCount(entry[0], width)) {
      const int count = entry[0];
      const int x = entry[1];
      const int y = entry[2];
      left = std::min(left, x);
      right = std::max(right, x + count);
      top = std::min(top, y);
      bottom = std::max(bottom, y + 1);
      // Steps over the header and, unless the list holds shapes only, the pixel words. Using the
      // wrong form would read pixels as the next header.
      entry += RunHeaderEntries + (runsShapeOnly ? 0 : count);
    }
    return;
  }
  if (!pixels) return;
  for (int y = 0; y < height; ++y) {
    const uint32_t* row = pixels + size_t(y) * width;
    int first = 0;
    while (first < width && row[first] == 0) ++first;
    if (first == width) continue;
    // Needs no lower limit, because the pixel at first is not 0 and stops the search.
    int last = width - 1;
    while (row[last] == 0) --last;
    left = std::min(left, first);
    right = std::max(right, last + 1);
    top = std::min(top, y);
    // Rows are visited downwards, so the latest row with content is the lowest.
    bottom = y + 1;
  }
}

void Bitmap::CropToOpaque() {
  if (!pixels) return;
  int left, top, right, bottom;
  GetOpaqueBounds(left, top, right, bottom);
  // A picture with no content keeps its size: a zero-sized crop would lose the frame it belongs to.
  if (right <= left || bottom <= top) return;
  if (left == 0 && top == 0 && right == width && bottom == height) return;
  Bitmap cropped;
  // The original is replaced only after the new storage exists, so a failed allocation leaves the
  // picture unchanged.
  if (!cropped.Create(right - left, bottom - top)) return;
  cropped.Blit(*this, left, top, right - left, bottom - top, 0, 0);
  Free();
  MoveFrom(cropped);
}

bool Bitmap::Equals(const Bitmap& other) const {
  if (width != other.width || height != other.height) return false;
  if (!pixels || !other.pixels) return !pixels && !other.pixels;
  // Compares whole words, so a difference in the top byte alone makes pictures unequal.
  return std::memcmp(pixels, other.pixels, size_t(width) * height * sizeof(uint32_t)) == 0;
}

int Bitmap::CountPixelsNot(uint32_t colour) const {
  if (!pixels) return 0;
  const size_t count = size_t(width) * height;
  int differing = 0;
  for (size_t i = 0; i < count; ++i) differing += pixels[i] != colour;
  return differing;
}

bool Bitmap::SetAlphaFromGreen(const Bitmap& mask) {
  if (mask.width != width || mask.height != height) return false;
  if (!pixels || !mask.pixels) return false;
  const size_t count = size_t(width) * height;
  for (size_t i = 0; i < count; ++i) {
    uint32_t alpha = (mask.pixels[i] >> 8) & 0xFF;
    // Green values of 253 and 254 count as fully opaque: mask 0x0000FD00 gives alpha 255, while
    // 0x0000FC00 keeps 252.
    if (alpha >= 253) alpha = 255;
    pixels[i] = (pixels[i] & 0x00FFFFFF) | (alpha << 24);
  }
  return true;
}

bool Bitmap::ClipBlit(int sourceWidth, int sourceHeight, int& sx, int& sy, int& w, int& h, int& dx, int& dy) const {
  // Works on 64-bit copies so that sums and differences cannot overflow, and so that the caller's
  // values stay unchanged when the result is false.
  int64_t srcX = sx, srcY = sy, cols = w, rows = h, dstX = dx, dstY = dy;
  if (!ClipToSource(sourceWidth, sourceHeight, srcX, srcY, cols, rows, dstX, dstY)) return false;
  // The clip rectangle never starts below 0, so a block ending left of or above 0 cannot reach it.
  if (dstX < -cols || dstY < -rows) return false;
  if (dstX >= clipRight || dstY >= clipBottom) return false;
  if (dstX < clipLeft) {
    const int64_t dropped = clipLeft - dstX;
    // The source start moves along with the destination, or the picture would shift. With clipLeft
    // 0, dx -3, sx 0 and w 10, this gives sx 3, dx 0 and w 7.
    srcX += dropped;
    dstX = clipLeft;
    cols -= dropped;
  }
  if (dstY < clipTop) {
    const int64_t dropped = clipTop - dstY;
    srcY += dropped;
    dstY = clipTop;
    rows -= dropped;
  }
  if (dstX + cols > clipRight) cols = clipRight - dstX;
  if (dstY + rows > clipBottom) rows = clipBottom - dstY;
  // Catches what the earlier tests let through, such as an empty clip rectangle or a block that
  // ends before clipLeft.
  if (cols <= 0 || rows <= 0) return false;
  sx = int(srcX);
  sy = int(srcY);
  w = int(cols);
  h = int(rows);
  dx = int(dstX);
  dy = int(dstY);
  return true;
}
