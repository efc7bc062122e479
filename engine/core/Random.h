// The game's own random numbers: 15-bit results from a seedable linear congruential generator.
#pragma once

#include <cstdint>

// Largest value Rand returns.
constexpr int32_t RandMax = 32767;

// Turns a Rand value into a number from 0 to 1 (the float 1 / 32767).
constexpr float RandomScale = 1.0f / 32767.0f;

// One random stream: the game's generator with a state of its own, so that the world and the pictures and
// sounds never take numbers from each other and one seed repeats a world whatever else draws.
class RandomStream {
 public:
  // The state starts as if seeded with 1.
  RandomStream() = default;
  explicit RandomStream(uint32_t seed) : state(seed) {}

  // Restarts the sequence; the same seed always gives the same numbers.
  void Seed(uint32_t seed) { state = seed; }
  // The next number from 0 to 32767.
  int32_t Rand() {
    // The classic 32-bit multiplier and increment; the top bits of the state are the best mixed, so the
    // result is taken from bits 16 to 30.
    state = state * 214013u + 2531011u;
    return static_cast<int32_t>((state >> 16) & 0x7FFFu);
  }
  // A random integer from a up to b - 1 (a + Rand() % (b - a)); 0, not a, when a equals b.
  int32_t Range(int32_t a, int32_t b);
  // A number from 0 to 1.
  float Fraction() { return static_cast<float>(Rand()) * RandomScale; }
  // The whole state, for digests and saved games.
  uint32_t State() const { return state; }

 private:
  uint32_t state = 1;
};

// The next number from 0 to 32767 of the game's shared stream (pictures, sounds, music and menus; the world
// draws from its own). Main thread only.
int32_t Rand();

// Restarts the shared stream; the same seed always gives the same numbers. The state starts as if seeded with 1.
void SeedRand(uint32_t seed);

// A random integer from a up to b - 1 (a + Rand() % (b - a)) of the shared stream; 0, not a, when a equals b.
int32_t RandomRange(int32_t a, int32_t b);

// The shared stream itself, for what is handed a stream to draw from (the view's and the interface's pictures).
RandomStream& SharedRandom();
