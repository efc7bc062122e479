// The test switches: the plain decimal whole numbers each takes, the values it refuses, and the start's message.
#include "engine/os/RunSwitches.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "engine/os/Clock.h"
#include "tests/support/ProcessGuards.h"

namespace {

// Feeds texts to ParseRunSwitch and checks both its answer and the number it stores. The second
// test sets the switches in the environment and reads them through RefusedRunSwitch and
// FixedRunSeed, which have to agree on what is refused.
TEST(RunSwitchesTest, OnlyPlainDecimalNumbersInTheRangeAreTaken) {
  struct Case {
    const RunSwitch& runSwitch;
    const char* text;
    bool taken;
    uint64_t value;
  };
  // Both ranges are tried at their top and one past it: 2147483647 and 2147483648 for the frames,
  // 4294967295 and 4294967296 for the seed. 18446744073709551616 is 2 to the power of 64, which
  // would wrap round to an allowed seed of 0 in 64-bit arithmetic.
  const Case cases[] = {
      {kRunFramesSwitch, "1", true, 1},
      {kRunFramesSwitch, "30", true, 30},
      {kRunFramesSwitch, "007", true, 7},
      {kRunFramesSwitch, "2147483647", true, 2147483647},
      // Each of these once meant "no limit" or a number other than the one written.
      {kRunFramesSwitch, "0", false, 0},
      {kRunFramesSwitch, "", false, 0},
      {kRunFramesSwitch, "abc", false, 0},
      {kRunFramesSwitch, "-5", false, 0},
      {kRunFramesSwitch, "1e2", false, 0},
      {kRunFramesSwitch, "30abc", false, 0},
      {kRunFramesSwitch, "0x10", false, 0},
      {kRunFramesSwitch, "2147483648", false, 0},
      {kRunFramesSwitch, "99999999999999999999999999", false, 0},
      {kSeedSwitch, "0", true, 0},
      {kSeedSwitch, "4294967295", true, 4294967295u},
      {kSeedSwitch, " 7", false, 0},
      {kSeedSwitch, "7 ", false, 0},
      {kSeedSwitch, "+7", false, 0},
      {kSeedSwitch, "7abc", false, 0},
      {kSeedSwitch, "4294967296", false, 0},
      {kSeedSwitch, "18446744073709551616", false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.runSwitch.name) + "=\"" + c.text + "\"");
    // No case expects 12345, so it shows that a refused text leaves the caller's value as it was.
    uint64_t value = 12345;
    EXPECT_EQ(ParseRunSwitch(c.text, c.runSwitch, value), c.taken);
    EXPECT_EQ(value, c.taken ? c.value : 12345u);
  }
}

TEST(RunSwitchesTest, TheFirstRefusedSwitchIsNamedWithItsRangeAndARefusedSeedIsNoSeed) {
  testsupport::ScopedEnvironment environment;
  // Clearing all three switches keeps settings from the shell that runs the tests out of the
  // results.
  environment.Set(kRunFramesSwitch.name, nullptr);
  environment.Set(kRunGamesSwitch.name, nullptr);
  environment.Set(kSeedSwitch.name, nullptr);
  EXPECT_EQ(RefusedRunSwitch(), "");
  environment.Set(kSeedSwitch.name, "4294967295");
  environment.Set(kRunFramesSwitch.name, "60");
  EXPECT_EQ(RefusedRunSwitch(), "");
  uint32_t seed = 0;
  EXPECT_TRUE(FixedRunSeed(seed));
  EXPECT_EQ(seed, 4294967295u);

  environment.Set(kSeedSwitch.name, "7abc");
  EXPECT_EQ(RefusedRunSwitch(),
            "TIDEFRONT_SEED is \"7abc\", but takes only a plain decimal whole number from 0 to 4294967295");
  EXPECT_FALSE(FixedRunSeed(seed));
  // The seed is still "7abc" here, so two switches are bad and the frame limit is the one named.
  // The escape byte comes back as "?", which keeps a terminal from acting on it when the message
  // is printed.
  environment.Set(kRunFramesSwitch.name, "\x1b[2Jforever");
  EXPECT_EQ(
      RefusedRunSwitch(),
      "TIDEFRONT_RUN_FRAMES is \"?[2Jforever\", but takes only a plain decimal whole number from 1 to 2147483647");
  // The game limit is checked with the others: no game at all is no limit it takes.
  environment.Set(kRunFramesSwitch.name, "60");
  environment.Set(kSeedSwitch.name, "7");
  environment.Set(kRunGamesSwitch.name, "0");
  EXPECT_EQ(RefusedRunSwitch(),
            "TIDEFRONT_RUN_GAMES is \"0\", but takes only a plain decimal whole number from 1 to 2147483647");
}

}  // namespace
