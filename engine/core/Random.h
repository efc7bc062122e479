// The game's own random numbers: 15-bit results from a seedable linear congruential generator.
#pragma once

#include <cstdint>

// Largest value Rand returns.
constexpr int32_t RandMax = 32767;

// Turns a Rand value into a number from 0 to 1 (the float 1 / 32767).
constexpr float RandomScale = 1.0f / 32767.0f;

// The next number from 0 to 32767. Main thread only: seeded runs repeat only when nothing else draws.
int32_t Rand();

// Restarts the sequence; the same seed always gives the same numbers. The state starts as if seeded with 1.
void SeedRand(uint32_t seed);

// A random integer from a up to b - 1 (a + Rand() % (b - a)); 0, not a, when a equals b.
int32_t RandomRange(int32_t a, int32_t b);
