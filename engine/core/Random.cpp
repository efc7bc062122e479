// The game's linear congruential generator and the helpers drawn from it.
#include "engine/core/Random.h"

namespace {

// One state for the whole game, so that a seeded run draws the same sequence every time.
uint32_t randState = 1;

}  // namespace

int32_t Rand() {
  // The classic 32-bit multiplier and increment; the top bits of the state are the best mixed, so the
  // result is taken from bits 16 to 30.
  randState = randState * 214013u + 2531011u;
  return static_cast<int32_t>((randState >> 16) & 0x7FFFu);
}

void SeedRand(uint32_t seed) { randState = seed; }

int32_t RandomRange(int32_t a, int32_t b) {
  if (a == b) return 0;
  // The span is taken in 64 bits so that far-apart bounds cannot overflow.
  const int64_t span = static_cast<int64_t>(b) - a;
  return static_cast<int32_t>(a + Rand() % span);
}
