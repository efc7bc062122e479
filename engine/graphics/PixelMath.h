// Per-pixel colour arithmetic shared by the stretching, rotation, fill and resampling code.
#pragma once

#include <cstdint>

namespace Pixel {

// The standard blend: each of red, green and blue becomes d + floor((s - d) * a / 256), two channels per
// multiplication; the destination keeps its top byte.
inline uint32_t Blend(uint32_t source, uint32_t destination, uint32_t amount)
{
    const uint32_t redBlue = ((destination & 0xFF00FFu) +
                              ((((source & 0xFF00FFu) - (destination & 0xFF00FFu)) * amount) >> 8)) & 0xFF00FFu;
    const uint32_t green = ((destination & 0xFF00u) +
                            ((((source & 0xFF00u) - (destination & 0xFF00u)) * amount) >> 8)) & 0xFF00u;
    return redBlue | green | (destination & 0xFF000000u);
}

// Red, green and blue each min(d + s, 255); the top byte becomes 0.
inline uint32_t AddSaturate(uint32_t destination, uint32_t source)
{
    const uint32_t redBlue = (destination & 0xFF00FFu) + (source & 0xFF00FFu);
    const uint32_t green = (destination & 0xFF00u) + (source & 0xFF00u);
    // A channel that carried sets the bit just above it; turn each such bit into a full channel.
    const uint32_t carries = (redBlue & 0x1000100u) | (green & 0x10000u);
    return (redBlue & 0xFF00FFu) | (green & 0xFF00u) | (carries - (carries >> 8));
}

// Red, green and blue each max(d - s, 0); the top byte becomes 0.
inline uint32_t SubtractSaturate(uint32_t destination, uint32_t source)
{
    // A guard bit above each channel survives the subtraction exactly when the channel did not go below 0.
    const uint32_t redBlue = ((destination & 0xFF00FFu) | 0x1000100u) - (source & 0xFF00FFu);
    const uint32_t green = ((destination & 0xFF00u) | 0x10000u) - (source & 0xFF00u);
    const uint32_t kept = (redBlue & 0x1000100u) | (green & 0x10000u);
    return ((redBlue & 0xFF00FFu) | (green & 0xFF00u)) & (kept - (kept >> 8));
}

// The brightness used by the grey and threshold passes.
inline uint32_t Luminance(uint32_t colour)
{
    return (11u * ((colour >> 16) & 0xFFu) + 16u * ((colour >> 8) & 0xFFu) + 5u * (colour & 0xFFu)) >> 5;
}

} // namespace Pixel
