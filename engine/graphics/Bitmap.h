// The game's one picture type: 32-bit pixels, a clip rectangle, an optional run-list form, and every drawing operation.
#pragma once

#include <cstddef>
#include <cstdint>

// The opacity byte of blending operations: 0 draws nothing, 255 the plain form, anything else blends.
using Opacity = uint8_t;

// The numbered raster operations of Bitmap::BlitRop; numbers from data may be any value, unknown ones draw nothing.
enum class BlitOp : int32_t {
  Add = 1,
  Subtract = 2,
  And = 3,
  Or = 4,
  Xor = 5,
  Not = 6,
  ReverseSubtract = 7,
  AddOrSubtract = 8,
  ClearWhereZero = 12,
  HalfBright = 13,
};

// The numbered operations of Bitmap::DrawRunListBlend; 2 and 7 are swapped relative to BlitOp.
enum class RunListOp : int32_t {
  Add = 1,
  ReverseSubtract = 2,
  Subtract = 7,
  AddOrSubtract = 8,
  MaskBits = 9,
  Stipple = 10,
  Shadow = 11,
};

// The combining rule of Bitmap::StretchBlit at opacity 255; other numbers draw nothing.
enum class StretchMode : int32_t {
  Copy = 0,
  Add = 1,
  Subtract = 2,
};

// The rule of Bitmap::FillRectMode; other numbers draw nothing.
enum class FillMode : int32_t {
  Add = 0,
  Checker = 8,
  AlternateRows = 9,
  AlternateRowsTint = 10,
};

// Flag bits of Bitmap::Resize and Bitmap::ResampleInto.
enum ResampleFlag : int32_t {
  ResampleNearest = 1,        // nearest sample through StretchCopy; wins over the others
  ResampleKeyedHalving = 2,   // the exact-halving box filter keeps key-coloured samples out of the average
  ResampleFloatBilinear = 4,  // bilinear in floating point instead of 12-bit fixed point
};

// A picture of width x height pixels 0x00RRGGBB, rows of exactly `width` pixels, or a run list in place of the pixels.
class Bitmap {
 public:
  uint16_t width = 0;
  uint16_t height = 0;
  uint32_t* pixels = nullptr;  // null when empty or in run-list form
  int32_t* runs = nullptr;     // the run list (count, x, y, pixel words...; 0 ends it), or null
  uint16_t clipLeft = 0;       // clip rectangle; right and bottom are exclusive
  uint16_t clipTop = 0;
  uint16_t clipRight = 0;
  uint16_t clipBottom = 0;
  uint8_t runsShapeOnly = 0;  // 1 when the run list carries no pixel words
  uint16_t firstRow = 0;      // for a view into a run-list picture: the picture row the view starts at
  // Whether `pixels` and `runs` belong to this bitmap (owned storage comes from std::malloc and goes back
  // with std::free). Wrapped storage (the display, mapped pictures, views) is never freed or rewritten in
  // place: Free only forgets it, and operations that would replace it give the picture storage of its own.
  uint8_t ownsPixels = 0;
  uint8_t ownsRuns = 0;

  Bitmap() = default;
  ~Bitmap();
  Bitmap(const Bitmap&) = delete;
  Bitmap& operator=(const Bitmap&) = delete;
  // Moving hands the storage and its ownership over and leaves the other bitmap empty.
  Bitmap(Bitmap&& other) noexcept;
  Bitmap& operator=(Bitmap&& other) noexcept;

  // Lifetime and storage.
  bool Create(int newWidth, int newHeight);
  bool CreateFrom(const uint32_t* source, int newWidth, int newHeight);
  bool Copy(const Bitmap& other);
  void Free();
  void Attach(uint32_t* outsidePixels, int newWidth, int newHeight);
  // Takes over pixels from std::malloc (a picture decoder's), releasing what it held. A size out of range frees
  // them and leaves the picture empty (false).
  bool Adopt(uint32_t* ownedPixels, int newWidth, int newHeight);
  void Detach();
  // Takes over everything the other holds (pixels, run list, size, clip rectangle, ownership); the other is left empty.
  void MoveFrom(Bitmap& other);
  void SubView(const Bitmap& source, int x, int y, int viewWidth, int viewHeight);
  // Gives a picture that wraps outside pixels its own copy of them; true when it already owns them or has none.
  bool OwnPixels();

  // Clip rectangle and plain pixel access.
  void SetClip(int left, int top, int right, int bottom);
  void SetClipRect(int x, int y, int clipWidth, int clipHeight);
  void GetClip(int& left, int& top, int& right, int& bottom) const;
  void PutPixel(int x, int y, uint32_t colour);
  uint32_t GetPixel(int x, int y) const;
  void Clear();
  void Fill(uint32_t colour);

  // Whole-picture operations.
  void GetOpaqueBounds(int& left, int& top, int& right, int& bottom) const;
  void CropToOpaque();
  bool Equals(const Bitmap& other) const;
  int CountPixelsNot(uint32_t colour) const;
  bool SetAlphaFromGreen(const Bitmap& mask);

  // The blit clipping rule: reduces a source rectangle and destination position against the source's
  // size and this bitmap's clip rectangle; false when nothing is left to draw.
  bool ClipBlit(int sourceWidth, int sourceHeight, int& sx, int& sy, int& w, int& h, int& dx, int& dy) const;

  // Blits and blend operations.
  void Blit(const Bitmap& source, int sx, int sy, int w, int h, int dx, int dy);
  void BlitAt(const Bitmap& source, int x, int y);
  void BlitKeyed(const Bitmap& source, int sx, int sy, int w, int h, int dx, int dy, uint32_t key);
  void BlitKeyedAt(const Bitmap& source, int x, int y, uint32_t key);
  void BlitOpacity(const Bitmap& source, int sx, int sy, int w, int h, int dx, int dy, Opacity opacity);
  void BlitOpacityAt(const Bitmap& source, int x, int y, Opacity opacity);
  void BlitKeyedOpacity(const Bitmap& source, int sx, int sy, int w, int h, int dx, int dy, Opacity opacity,
                        uint32_t key);
  void BlitKeyedOpacityAt(const Bitmap& source, int x, int y, Opacity opacity, uint32_t key);
  void BlitAlpha(const Bitmap& source, int sx, int sy, int w, int h, int dx, int dy);
  void BlitMasked(const Bitmap& source, const Bitmap& mask, int sx, int sy, int w, int h, int dx, int dy);
  void BlitMaskedAt(const Bitmap& source, const Bitmap& mask, int x, int y);
  void BlitMaskedDoubled(const Bitmap& source, const Bitmap& mask, int sx, int sy, int w, int h, int dx, int dy);
  void PaintThroughMask(const Bitmap& mask, uint32_t colour, int sx, int sy, int w, int h, int dx, int dy);
  void PaintThroughMaskAt(const Bitmap& mask, uint32_t colour, int x, int y);
  void BlitAndOr(const Bitmap& source, const Bitmap& mask, int x, int y);
  void BlitRop(const Bitmap& source, int sx, int sy, int w, int h, int dx, int dy, BlitOp op);
  void BlitRopAt(const Bitmap& source, int x, int y, BlitOp op);

  // Stretching and rotation.
  void StretchBlit(const Bitmap& source, int x, int y, int w, int h, uint32_t key, Opacity opacity, uint8_t useKey,
                   StretchMode mode);
  void StretchCopy(const Bitmap& source, int x, int y, int w, int h, Opacity opacity);
  void StretchAdd(const Bitmap& source, int x, int y, int w, int h);
  void BlitRotated(const Bitmap& source, int x, int y, float pivotX, float pivotY, float cosine, float sine,
                   float scale, Opacity opacity, uint32_t key, int mode);
  void BlitRotatedScaled(const Bitmap& source, int x, int y, float pivotX, float pivotY, float cosine, float sine,
                         float scale, int unused, uint32_t key);
  void FillQuad(int x0, int y0, int x1, int y1, int x2, int y2, int x3, int y3, uint32_t colour, Opacity opacity);

  // Pixels, lines and rectangle fills.
  void BlendPixel(int x, int y, uint32_t colour, Opacity opacity);
  void MixPixel(int x, int y, uint32_t colour, Opacity opacity);
  void AddPixel(int x, int y, uint32_t colour);
  void InvertPixel(int x, int y);
  void PlotSubpixel(float x, float y, uint32_t colour);
  void DrawHLine(int y, int x0, int x1, uint32_t colour, Opacity opacity);
  void DrawVLine(int x, int y0, int y1, uint32_t colour, Opacity opacity);
  void DrawLine(int x0, int y0, int x1, int y1, uint32_t colour);
  void DrawLineAdd(int x0, int y0, int x1, int y1, uint32_t colour);
  void DrawLineBlended(int x0, int y0, int x1, int y1, uint32_t colour, Opacity opacity);
  void DrawThickLine(int x0, int y0, int x1, int y1, int unused, uint32_t colour);
  void DrawPolyline(const int* points, int count, uint32_t colour, bool closed);
  void DrawRect(int x0, int y0, int x1, int y1, uint32_t colour, Opacity opacity);
  void FillRect(int x0, int y0, int x1, int y1, uint32_t colour, Opacity opacity);
  void FillRectMode(int x0, int y0, int x1, int y1, uint32_t colour, FillMode mode);
  void FillRectSpecial(int x0, int y0, int x1, int y1, uint32_t colour, uint32_t protectedColour, int mode);
  void FillRectKernel(int x0, int y0, int x1, int y1, uint32_t colour, Opacity opacity);
  void AddColour(uint32_t colour);
  void HalveBrightness();
  void InvertRect(int x, int y, int w, int h);
  void ReplaceColour(uint32_t oldColour, uint32_t newColour);
  void ToGrey(int x, int y, int w, int h);
  void ToGreyAll();
  void ThresholdToColour(int threshold, uint32_t colour);

  // Tiled, interlaced and mirrored blits. The tiled family wraps the source in both directions and clips only
  // the destination; a source without pixels or of zero size draws nothing.
  void BlitTiled(const Bitmap& source, int sx, int sy, int w, int h, int dx, int dy);
  void BlitTiledCheckered(const Bitmap& source, int sx, int sy, int w, int h, int dx, int dy, int phaseX, int phaseY);
  void BlitOverHalved(const Bitmap& source, int sx, int sy, int w, int h, int dx, int dy);
  void BlitWrapped(const Bitmap& source, int sx, int sy, int w, int h, int dx, int dy);
  void BlitInterlaced(const Bitmap& source, int sx, int sy, int w, int h, int dx, int dy, int rowOffset, int step);
  void BlitMirrored(const Bitmap& source, int sx, int sy, int w, int h, int dx, int dy);
  void DrawNineSlice(const Bitmap& skin, int x0, int y0, int x1, int y1, Opacity opacity, uint32_t key, uint8_t useKey,
                     int middleWidth, int middleHeight);

  // Circles, polygons and outlines.
  void DrawCircle(int cx, int cy, int radius, uint32_t colour, Opacity opacity);
  void DrawCircleBlended(int cx, int cy, int radius, uint32_t colour, Opacity opacity);
  void FillCircle(int cx, int cy, int radius, uint32_t colour, Opacity opacity);
  void FillCircleFromTable(int cx, int cy, int radius, uint32_t colour, Opacity opacity);
  void BlitDisc(const Bitmap& source, int cx, int cy, int radius, uint32_t colour, Opacity opacity);
  void AddCircleOutline(int cx, int cy, int radius, uint32_t colour);
  void DrawEllipse(int cx, int cy, int a, int b, uint32_t colour);
  void DrawHyperbola(int cx, int cy, int a, int b, uint32_t colour);
  // Scan-line fill of `count` points given as x, y pairs, the last joined to the first.
  void FillPolygon(const int* points, int count, uint32_t colour, Opacity opacity);
  void OutlineAt(int x, int y, uint32_t centreColour, uint32_t neighbourColour, uint32_t newColour);
  void Outline(uint32_t centreColour, uint32_t neighbourColour, uint32_t newColour);
  void RecolourEdges(uint32_t colourA, uint32_t colourB);

  // Run lists.
  bool BuildRunList(uint32_t key, uint8_t shapeOnly);
  bool HasRunList() const { return runs != nullptr; }
  int GetRunListSize() const;
  int32_t* FindRunRow(int row) const;
  bool CopyRunListSwapped(const int32_t* list, int entries);
  void DrawRunList(const Bitmap& source, int sx, int sy, int w, int h, int dx, int dy, Opacity opacity, uint8_t mirror);
  void BlitThroughRunList(const Bitmap& shape, const Bitmap& texture, int sx, int sy, int w, int h, int dx, int dy);
  void PaintRunList(const Bitmap& shape, int sx, int sy, int w, int h, int dx, int dy, uint32_t colour);
  void PaintRunListAt(const Bitmap& shape, int x, int y, uint32_t colour);
  void DrawRunListBlend(const Bitmap& shape, int x, int y, RunListOp op);
  bool StreamLoadHook() { return false; }
  bool PixelAccessHook() { return true; }

  // Resampling.
  bool Resize(int newWidth, int newHeight, int flags, uint32_t key);
  bool ResampleInto(Bitmap& destination, int newWidth, int newHeight, int flags, uint32_t key) const;
  bool ResizeInSteps(int newWidth, int newHeight, int flags, uint32_t key);

 private:
  void ReleaseStorage();
};

// Applies the three-eighths blend of BlitOpacity at 96 to `count` pixels of a row.
void BlendRow3of8Kernel(uint32_t* destination, const uint32_t* source, int count);

// The inner loop of the plain stretched copy: 16.16 fixed-point steps and start positions; every fetch is
// held inside the source's sourceColumns x sourceRows pixels.
void StretchRowKernel(uint32_t* destination, int destinationPitch, const uint32_t* source, int sourcePitch,
                      int sourceColumns, int sourceRows, int columns, int rows, int32_t stepX, int32_t stepY,
                      int32_t startX, int32_t startY);

// The bilinear span loop of BlitRotatedScaled: key-aware edge coverage, every fetch inside the texture.
void RotatedSpanKernel(const uint32_t* texture, int textureWidth, int textureHeight, uint32_t* span, int count, float u,
                       float v, float du, float dv, uint32_t key);

// Copies n >> 1 pixels, those at offsets 0, 2, 4, ...: the row kernel of BlitTiledCheckered.
void CopyAlternatePixels(uint32_t* destination, const uint32_t* source, int n);

// 1 for 2, 2 for 4, ... 12 for 4096; 0 for any other value.
int Log2OfPowerOfTwo(int n);

// Ordered dither of one colour toward 5-6-5 precision.
uint32_t DitherComponent(int red, int green, int blue, int x, int y);
