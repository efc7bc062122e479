// Rectangle blits from one bitmap into another: copies, keyed copies, blends, masks and raster operations.
#include "engine/graphics/Bitmap.h"

#include <cstring>

void Bitmap::Blit(const Bitmap& source, int sx, int sy, int w, int h, int dx, int dy) {
    if (!pixels || !source.pixels || !ClipBlit(source.width, source.height, sx, sy, w, h, dx, dy))
        return;
    const uint32_t* from = source.pixels + size_t(sy) * source.width + sx;
    uint32_t* to = pixels + size_t(dy) * width + dx;
    // Whole rows of equal pitch are one contiguous block in both pictures.
    if (sx == 0 && dx == 0 && w == width && source.width == width) {
        std::memmove(to, from, size_t(w) * h * sizeof(uint32_t));
        return;
    }
    for (int row = 0; row < h; ++row, from += source.width, to += width)
        std::memmove(to, from, size_t(w) * sizeof(uint32_t));
}

void Bitmap::BlitAt(const Bitmap& source, int x, int y) { Blit(source, 0, 0, source.width, source.height, x, y); }
