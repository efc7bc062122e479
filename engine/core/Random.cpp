// The game's linear congruential generator and the helpers drawn from it.
#include "engine/core/Random.h"

namespace {

// The stream of everything outside the world, so that a seeded run draws the same sequence every time.
RandomStream sharedStream;

}  // namespace

int32_t RandomStream::Range(int32_t a, int32_t b) {
  if (a == b) return 0;
  // The span is taken in 64 bits so that far-apart bounds cannot overflow.
  const int64_t span = static_cast<int64_t>(b) - a;
  return static_cast<int32_t>(a + Rand() % span);
}

int32_t Rand() { return sharedStream.Rand(); }

void SeedRand(uint32_t seed) { sharedStream.Seed(seed); }

int32_t RandomRange(int32_t a, int32_t b) { return sharedStream.Range(a, b); }

RandomStream& SharedRandom() { return sharedStream; }
