// Bevel boxes drawn from lines and fills, and nine-slice skin frames with tails.
#include "engine/gui/Frames.h"

#include <algorithm>

#include "engine/text/Font.h"

// Draws two kinds of box straight into a target bitmap and keeps no state between calls. The bevel
// box is painted from the inside out: fill, edges, outline, caption, then the optional dimming.
// The skin frame is a stack of horizontal bands: DrawSkinFrame works out the piece sizes and the
// tail position, DrawSkinRow paints one band, and DrawMiddleTiles repeats the middle piece across
// it. Right and bottom edges are exclusive in the tiling, so neighbouring pieces meet without
// overlapping.
void DrawBevelBox(Bitmap* target, Font* font, int x, int y, int width, int height, const char* caption, bool dim) {
  if (target == nullptr) return;
  const int right = x + width;
  const int bottom = y + height;
  target->FillRect(x + 2, y + 2, right - 2, bottom - 2, kBevelFill, 255);
  target->DrawLine(x + 1, bottom - 2, right - 1, bottom - 2, kBevelDark);
  target->DrawLine(right - 2, y + 1, right - 2, bottom - 2, kBevelDark);
  target->DrawLine(x + 1, y + 1, right - 1, y + 1, kBevelLight);
  target->DrawLine(x + 1, y + 1, x + 1, bottom - 1, kBevelLight);
  // Where a light edge meets a dark one the corner pixel is softened to the fill.
  target->PutPixel(right - 2, y + 1, kBevelFill);
  // Both corner pixels are set after the four lines, which would otherwise paint over them.
  target->PutPixel(x + 1, bottom - 2, kBevelFill);
  target->DrawRect(x, y, right, bottom, kBevelOutline, 255);
  // Captions come from the text table, so they are drawn as they are and never read as formats.
  if (font != nullptr && caption != nullptr)
    font->DrawString(target, x + width / 2, y + (height - font->GetLineHeight()) / 2 + font->GetLeading() / 2,
                     TextCentre, caption);
  // Dimming comes last so that it darkens the caption and outline too; 128 of 255 is about half.
  if (dim) target->FillRect(x, y, right, bottom, 0, 128);
}

void DrawBevelBoxRect(Bitmap* target, Font* font, const Rect& box, const char* caption, bool dim) {
  DrawBevelBox(target, font, box.left, box.top, box.right - box.left, box.bottom - box.top, caption, dim);
}

namespace {

// Tiles the middle piece over target columns from..to (exclusive), cutting the last tile.
void DrawMiddleTiles(const Bitmap& skin, Bitmap& target, int skinX, int skinY, int y, int from, int to, int middleWidth,
                     int bandHeight, Opacity opacity, uint32_t key, bool keyedMiddle) {
  // A width of 0 would keep tileX from advancing, and the loop would not end. From 10 to 50 with
  // width 16, tiles start at 10, 26 and 42, the last cut to 8 columns.
  if (middleWidth <= 0) return;
  for (int tileX = from; tileX < to; tileX += middleWidth) {
    const int w = std::min(middleWidth, to - tileX);
    if (keyedMiddle)
      target.BlitKeyedOpacity(skin, skinX, skinY, w, bandHeight, tileX, y, opacity, key);
    else
      target.BlitOpacity(skin, skinX, skinY, w, bandHeight, tileX, y, opacity);
  }
}

}  // namespace

void DrawSkinRow(const Bitmap* skin, Bitmap* target, int skinX, int skinY, int x, int y, int cornerWidth,
                 int bandHeight, int middleWidth, int bandWidth, Opacity opacity, uint32_t key, bool keyedMiddle,
                 int tailOffset, const Bitmap* tail, int tailDy) {
  if (skin == nullptr || target == nullptr || bandHeight <= 0) return;
  target->BlitKeyedOpacity(*skin, skinX, skinY, cornerWidth, bandHeight, x, y, opacity, key);
  const int middleX = skinX + cornerWidth;
  const int rightX = x + bandWidth - cornerWidth;
  if (tail != nullptr) {
    // With x 100, bandWidth 100, corners of 10, middleWidth 20 and tailOffset 40, tiles fill 110
    // to 140, the tail sits at 140, and tiles resume from 160 to 190, where the right piece
    // starts. A run whose start is at or past its end draws nothing.
    const int tailX = x + tailOffset;
    DrawMiddleTiles(*skin, *target, middleX, skinY, y, x + cornerWidth, std::min(tailX, rightX), middleWidth,
                    bandHeight, opacity, key, keyedMiddle);
    target->BlitKeyedOpacityAt(*tail, tailX, y + tailDy, opacity, key);
    // The tail stands in for one tile.
    DrawMiddleTiles(*skin, *target, middleX, skinY, y, tailX + middleWidth, rightX, middleWidth, bandHeight, opacity,
                    key, keyedMiddle);
  } else {
    DrawMiddleTiles(*skin, *target, middleX, skinY, y, x + cornerWidth, rightX, middleWidth, bandHeight, opacity, key,
                    keyedMiddle);
  }
  target->BlitKeyedOpacity(*skin, middleX + middleWidth, skinY, cornerWidth, bandHeight, rightX, y, opacity, key);
}

void DrawSkinFrame(Bitmap* target, const Bitmap* skin, const Bitmap* topTail, const Bitmap* bottomTail, int left,
                   int top, int right, int bottom, int pointX, int pointY, Opacity opacity, uint32_t key,
                   bool keyedMiddle, int middleWidth, int middleHeight) {
  if (target == nullptr || skin == nullptr || skin->width == 0 || skin->height == 0) return;
  if (middleWidth <= 0) middleWidth = skin->width / 3;
  if (middleHeight <= 0) middleHeight = skin->height / 3;
  // A skin 32 wide with no given middle gets a middle of 10 and corners of 11.
  const int cornerWidth = (skin->width - middleWidth) / 2;
  const int cornerHeight = (skin->height - middleHeight) / 2;

  const bool hasPoint = pointX != -1 && pointY != -1;
  // A point level with the frame, between top and bottom, gets no tail.
  const Bitmap* upper = hasPoint && pointY < top ? topTail : nullptr;
  const Bitmap* lower = hasPoint && pointY > bottom ? bottomTail : nullptr;
  // The tail stays clear of the left corner and starts at least two corner widths before the right
  // edge. With left 0, right 200 and corners of 11, a pointX of 190 is pulled back to 178.
  const int tailX = std::min(std::max(pointX, left + cornerWidth), right - 2 * cornerWidth);
  const int tailOffset = tailX - left;
  const int bandWidth = right - left;

  // The offset of -middleHeight lifts the upper tail above the top band; the lower tail starts
  // level with the top of the bottom band.
  DrawSkinRow(skin, target, 0, 0, left, top, cornerWidth, cornerHeight, middleWidth, bandWidth, opacity, key,
              keyedMiddle, tailOffset, upper, -middleHeight);
  // A skin under three rows high has no middle row: stepping by it would never end.
  for (int bandY = top + cornerHeight; middleHeight > 0 && bandY < bottom - cornerHeight; bandY += middleHeight) {
    // The last band is cut where the bottom row begins. For a frame from 0 to 100 with corners of
    // 11 and a middle of 10, the bands start at 11 and the one at 81 is 8 high.
    const int bandHeight = std::min(middleHeight, bottom - cornerHeight - bandY);
    DrawSkinRow(skin, target, 0, cornerHeight, left, bandY, cornerWidth, bandHeight, middleWidth, bandWidth, opacity,
                key, keyedMiddle, 0, nullptr, 0);
  }
  DrawSkinRow(skin, target, 0, cornerHeight + middleHeight, left, bottom - cornerHeight, cornerWidth, cornerHeight,
              middleWidth, bandWidth, opacity, key, keyedMiddle, tailOffset, lower, 0);
}
