// The test switches of the environment (TIDEFRONT_*): one strict reader, and the check that ends a start on a bad one.
#pragma once

#include <cstdint>
#include <string>

// One switch: its variable and the range of plain decimal whole numbers it takes.
struct RunSwitch {
  const char* name;
  uint64_t lowest;
  uint64_t highest;
};

// End the run after this many frames.
inline constexpr RunSwitch kRunFramesSwitch{"TIDEFRONT_RUN_FRAMES", 1, 2147483647};
// End the run after this many decided games.
inline constexpr RunSwitch kRunGamesSwitch{"TIDEFRONT_RUN_GAMES", 1, 2147483647};
// Seed both random streams and step the world by a fixed time, so one seed repeats a game.
inline constexpr RunSwitch kSeedSwitch{"TIDEFRONT_SEED", 0, 4294967295};

// Reads the text as the switch takes it: digits only (no blank, sign, point, exponent or other character) and a
// number within the switch's range. False leaves value untouched.
bool ParseRunSwitch(const char* text, const RunSwitch& runSwitch, uint64_t& value);

// The switch's value from the environment; false when it is unset or not a value it takes (a start with such a
// value has already ended through RefusedRunSwitch).
bool ReadRunSwitch(const RunSwitch& runSwitch, uint64_t& value);

// Every switch that is set, checked: empty when all are good, else the message for the first that is not, naming
// the variable and its range.
std::string RefusedRunSwitch();
