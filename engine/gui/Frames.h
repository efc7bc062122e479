// Framed boxes: the bevel box with its caption and the nine-slice skin frame with speech-bubble tails.
#pragma once

#include <cstdint>

#include "engine/core/Rect.h"
#include "engine/graphics/Bitmap.h"

class Font;

// Colours of the bevel box.
constexpr uint32_t kBevelFill = 0x404040;
constexpr uint32_t kBevelDark = 0x202020;
constexpr uint32_t kBevelLight = 0x606060;
constexpr uint32_t kBevelOutline = 0;

// A raised box from x to x + width and y to y + height with a centred caption, drawn as plain text; dim
// halves the brightness of the whole box.
void DrawBevelBox(Bitmap* target, Font* font, int x, int y, int width, int height, const char* caption, bool dim);
void DrawBevelBoxRect(Bitmap* target, Font* font, const Rect& box, const char* caption, bool dim);

// Stretches a skin cut in a 3 x 3 grid over left..right, top..bottom. A tail points towards
// (pointX, pointY) when the point lies above (top tail) or below (bottom tail) the frame; -1 means no point.
// Middle sizes of 0 take a third of the skin.
void DrawSkinFrame(Bitmap* target, const Bitmap* skin, const Bitmap* topTail, const Bitmap* bottomTail, int left,
                   int top, int right, int bottom, int pointX, int pointY, Opacity opacity, uint32_t key,
                   bool keyedMiddle, int middleWidth, int middleHeight);

// One band of a skin frame: the left piece, tiles of the middle piece (interrupted by the tail when there is
// one) and the right piece.
void DrawSkinRow(const Bitmap* skin, Bitmap* target, int skinX, int skinY, int x, int y, int cornerWidth,
                 int bandHeight, int middleWidth, int bandWidth, Opacity opacity, uint32_t key, bool keyedMiddle,
                 int tailOffset, const Bitmap* tail, int tailDy);
