// Resizing whole pictures: nearest, exact 2 x 2 box halving, 12-bit fixed-point and floating-point bilinear.
#include "engine/graphics/Bitmap.h"
#include "engine/platform/EngineLog.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace {

// Each of the four bytes becomes the floor of its average over the four samples; the lanes sit 16 bits
// apart so a sum of four bytes cannot reach the next lane.
inline uint32_t AverageOfFour(uint32_t a, uint32_t b, uint32_t c, uint32_t d)
{
    const uint32_t low = (a & 0xFF00FFu) + (b & 0xFF00FFu) + (c & 0xFF00FFu) + (d & 0xFF00FFu);
    const uint32_t high = ((a >> 8) & 0xFF00FFu) + ((b >> 8) & 0xFF00FFu) + ((c >> 8) & 0xFF00FFu) +
                          ((d >> 8) & 0xFF00FFu);
    return ((low >> 2) & 0xFF00FFu) | (((high >> 2) & 0xFF00FFu) << 8);
}

// The keyed form of one block, samples in the order (2x, 2y), (2x + 1, 2y), (2x + 1, 2y + 1), (2x, 2y + 1).
// Key samples are replaced by picture samples before averaging so that no trace of the key colour
// reaches the edge of a picture; three or four key samples leave the key itself.
uint32_t AverageOfFourKeyed(uint32_t (&samples)[4], uint32_t key)
{
    int keyCount = 0;
    int lastOther = -1;
    int firstOther = -1;
    for (int index = 0; index < 4; ++index) {
        if (samples[index] == key) {
            ++keyCount;
        } else {
            if (firstOther < 0)
                firstOther = index;
            lastOther = index;
        }
    }
    if (keyCount >= 3)
        return key;
    if (keyCount == 1) {
        for (uint32_t& sample : samples) {
            if (sample == key)
                sample = samples[lastOther];
        }
    } else if (keyCount == 2) {
        // Each of the two picture samples stands in for one key sample: the result is their average.
        const uint32_t first = samples[firstOther];
        const uint32_t last = samples[lastOther];
        return AverageOfFour(first, last, first, last);
    }
    return AverageOfFour(samples[0], samples[1], samples[2], samples[3]);
}

void HalveInto(const Bitmap& source, Bitmap& destination, bool keyed, uint32_t key)
{
    const int columns = destination.width;
    for (int y = 0; y < destination.height; ++y) {
        const uint32_t* upper = source.pixels + size_t(2 * y) * source.width;
        const uint32_t* lower = upper + source.width;
        uint32_t* out = destination.pixels + size_t(y) * destination.width;
        if (!keyed) {
            for (int x = 0; x < columns; ++x)
                out[x] = AverageOfFour(upper[2 * x], upper[2 * x + 1], lower[2 * x + 1], lower[2 * x]);
            continue;
        }
        for (int x = 0; x < columns; ++x) {
            uint32_t samples[4] = {upper[2 * x], upper[2 * x + 1], lower[2 * x + 1], lower[2 * x]};
            out[x] = AverageOfFourKeyed(samples, key);
        }
    }
}

// Bilinear in floating point; the top byte becomes 0.
void FloatBilinearInto(const Bitmap& source, Bitmap& destination)
{
    const float stepX = float(source.width) / float(destination.width);
    const float stepY = float(source.height) / float(destination.height);
    const int lastColumn = source.width - 1;
    const int lastRow = source.height - 1;
    const auto channel = [](uint32_t pixel, int shift) { return float((pixel >> shift) & 0xFFu); };
    float fy = 0.0f;
    for (int y = 0; y < destination.height; ++y, fy += stepY) {
        const float floorY = std::floor(fy);
        // Accumulated rounding can pass the last row; the neighbour is then the row itself.
        const int row = std::min(int(floorY), lastRow);
        const int nextRow = row < lastRow ? row + 1 : row;
        const float ty = fy - floorY;
        const uint32_t* upper = source.pixels + size_t(row) * source.width;
        const uint32_t* lower = source.pixels + size_t(nextRow) * source.width;
        uint32_t* out = destination.pixels + size_t(y) * destination.width;
        float fx = 0.0f;
        for (int x = 0; x < destination.width; ++x, fx += stepX) {
            const float floorX = std::floor(fx);
            const int column = std::min(int(floorX), lastColumn);
            const int nextColumn = column < lastColumn ? column + 1 : column;
            const float tx = fx - floorX;
            const uint32_t a = upper[column];
            const uint32_t b = upper[nextColumn];
            const uint32_t c = lower[column];
            const uint32_t d = lower[nextColumn];
            uint32_t result = 0;
            for (int shift = 0; shift <= 16; shift += 8) {
                const float value =
                    (1.0f - ty) * ((1.0f - tx) * channel(a, shift) + tx * channel(b, shift)) +
                    ty * ((1.0f - tx) * channel(c, shift) + tx * channel(d, shift)) + 0.5f;
                result |= uint32_t(value) << shift;
            }
            out[x] = result;
        }
    }
}

// Bilinear in 12-bit fixed point (4096 = 1) over all four bytes, the top byte included.
void FixedBilinearInto(const Bitmap& source, Bitmap& destination)
{
    const uint32_t stepX = uint32_t(float(source.width) / float(destination.width) * 4096.0f);
    const uint32_t stepY = uint32_t(float(source.height) / float(destination.height) * 4096.0f);
    const int lastColumn = source.width - 1;
    const int lastRow = source.height - 1;
    uint32_t positionY = 0;
    for (int y = 0; y < destination.height; ++y, positionY += stepY) {
        const int row = std::min(int(positionY >> 12), lastRow);
        const int nextRow = row < lastRow ? row + 1 : row;
        const uint32_t ty = positionY & 0xFFFu;
        const uint32_t* upper = source.pixels + size_t(row) * source.width;
        const uint32_t* lower = source.pixels + size_t(nextRow) * source.width;
        uint32_t* out = destination.pixels + size_t(y) * destination.width;
        uint32_t positionX = 0;
        for (int x = 0; x < destination.width; ++x, positionX += stepX) {
            const int column = std::min(int(positionX >> 12), lastColumn);
            const int nextColumn = column < lastColumn ? column + 1 : column;
            const uint32_t tx = positionX & 0xFFFu;
            const uint32_t a = upper[column];
            const uint32_t b = upper[nextColumn];
            const uint32_t c = lower[column];
            const uint32_t d = lower[nextColumn];
            uint32_t result = 0;
            for (int shift = 0; shift < 32; shift += 8) {
                const uint32_t top = (((a >> shift) & 0xFFu) * (4096 - tx) + ((b >> shift) & 0xFFu) * tx) * (4096 - ty);
                const uint32_t bottom = (((c >> shift) & 0xFFu) * (4096 - tx) + ((d >> shift) & 0xFFu) * tx) * ty;
                result |= (((top >> 12) + (bottom >> 12) + 2048) >> 12) << shift;
            }
            out[x] = result;
        }
    }
}

} // namespace

bool Bitmap::ResampleInto(Bitmap& destination, int newWidth, int newHeight, int flags, uint32_t key) const
{
    // A run-list picture has no pixel array to read.
    if (pixels == nullptr && size_t(width) * height > 0) {
        EngineLog("ERROR: ResampleInto: the %d x %d picture has no pixels to resample\n", int(width), int(height));
        return false;
    }
    if (newWidth == width && newHeight == height)
        return &destination == this || destination.Copy(*this);
    // Resampling a picture into itself at a new size must not free the pixels it reads.
    if (&destination == this)
        return destination.Resize(newWidth, newHeight, flags, key);
    if (newWidth < 0 || newHeight < 0 || newWidth > UINT16_MAX || newHeight > UINT16_MAX) {
        EngineLog("ERROR: ResampleInto: size %d x %d refused\n", newWidth, newHeight);
        return false;
    }
    if (pixels == nullptr) {
        EngineLog("ERROR: ResampleInto: an empty picture cannot be resampled to %d x %d\n", newWidth, newHeight);
        return false;
    }
    if ((destination.width != newWidth || destination.height != newHeight || destination.pixels == nullptr) &&
        !destination.Create(newWidth, newHeight))
        return false;
    if (newWidth == 0 || newHeight == 0 || destination.pixels == nullptr)
        return true;

    if (flags & ResampleNearest)
        destination.StretchCopy(*this, 0, 0, newWidth, newHeight, 255);
    else if (newWidth == width / 2 && newHeight == height / 2)
        HalveInto(*this, destination, (flags & ResampleKeyedHalving) != 0, key);
    else if (flags & ResampleFloatBilinear)
        FloatBilinearInto(*this, destination);
    else
        FixedBilinearInto(*this, destination);
    return true;
}

bool Bitmap::Resize(int newWidth, int newHeight, int flags, uint32_t key)
{
    if (newWidth == width && newHeight == height)
        return true;
    // Without a pixel array (a run list or an empty picture) there is nothing to resample, and the
    // picture stays as it is.
    if (pixels == nullptr) {
        EngineLog("ERROR: Resize: the %d x %d picture has no pixels to resample\n", int(width), int(height));
        return false;
    }
    Bitmap original;
    if (!original.Copy(*this))
        return false;
    return original.ResampleInto(*this, newWidth, newHeight, flags, key);
}

bool Bitmap::ResizeInSteps(int newWidth, int newHeight, int flags, uint32_t key)
{
    if (newWidth > width && newHeight > height)
        return Resize(newWidth, newHeight, flags, key);
    int halfWidth = width / 2;
    int halfHeight = height / 2;
    // Large reductions pass through exact halvings, which take the box filter, before the last step.
    while (2 * newWidth < halfWidth && 2 * newHeight < halfHeight) {
        if (!Resize(halfWidth, halfHeight, flags, key))
            return false;
        halfWidth /= 2;
        halfHeight /= 2;
    }
    return Resize(newWidth, newHeight, flags, key);
}

uint32_t DitherComponent(int red, int green, int blue, int x, int y)
{
    static constexpr int RowOffset[8] = {1, 5, 2, 7, 4, 0, 6, 3};
    // pattern[n] has n of its 8 bits set, spread out.
    static constexpr uint32_t Pattern[8] = {0x00, 0x10, 0x44, 0x92, 0xAA, 0x6D, 0xBB, 0xEF};
    const int offset = x + RowOffset[y & 7];
    if (red & 7)
        red += (Pattern[red & 7] >> (offset & 7)) & 1;
    if (blue & 7)
        blue += (Pattern[blue & 7] >> ((offset + 3) & 7)) & 1;
    if (green & 3)
        green += (Pattern[2 * (green & 3)] >> ((offset + 2) & 7)) & 1;
    return uint32_t(std::clamp(red, 0, 31)) << 16 | uint32_t(std::clamp(green, 0, 63)) << 8 |
           uint32_t(std::clamp(blue, 0, 31));
}
