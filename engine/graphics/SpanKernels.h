// Span kernels beside the one BlitRotatedScaled uses: plain and centred bilinear, and nearest with the fixed key.
#pragma once

#include <cstdint>

// Each kernel draws `count` destination pixels from texture position (u, v), stepping by (du, dv) per
// pixel, and holds every fetch inside the texture's width x height texels.

// The four texels around (u, v) weighted by the fractional parts, each channel truncated; no key; top byte 0.
void BilinearSpanKernel(const uint32_t* texture, int textureWidth, int textureHeight, uint32_t* span, int count,
                        float u, float v, float du, float dv);

// As BilinearSpanKernel with texel centres half a texel in: the pair on the side of each fraction beyond 0.5.
void BilinearCentredSpanKernel(const uint32_t* texture, int textureWidth, int textureHeight, uint32_t* span, int count,
                               float u, float v, float du, float dv);

// Nearest texel in 16.16 fixed point; writes it unless it is 0xFF00FF.
void NearestKeyedSpanKernel(const uint32_t* texture, int textureWidth, int textureHeight, uint32_t* span, int count,
                            float u, float v, float du, float dv);
