// Joystick 0: dead-zone bounds, and the digital tests against SDL's virtual joystick.
#include "engine/platform/Joystick.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include "engine/os/Joystick.h"

namespace {

TEST(JoystickTest, DeadZoneIsTenPercentEitherSideOfTheMiddle) {
  struct Case {
    uint32_t range;
    uint32_t lower;
    uint32_t upper;
  };
  // The bounds lie a tenth of the range either side of the middle: 1000 gives 500 less and plus
  // 100. For 65535 the figures fit a middle of 32767 and a tenth of 6553.5 with the fraction
  // dropped, 26213 and 39320. A range of 0 collapses to 0.
  const Case cases[] = {{65535, 26213, 39320}, {1000, 400, 600}, {0, 0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.range);
    const JoystickDeadZone zone = ComputeJoystickDeadZone(c.range, c.range);
    EXPECT_EQ(zone.lowerX, c.lower);
    EXPECT_EQ(zone.upperX, c.upper);
    EXPECT_EQ(zone.lowerY, c.lower);
    EXPECT_EQ(zone.upperY, c.upper);
  }
}

TEST(JoystickTest, VirtualStickReadsAsDirections) {
  ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_JOYSTICK), 0);
  // The stick has two axes, no buttons and no hats, which is why JoystickButton must stay false
  // throughout. It is attached before DetectJoystick so that there is something to find.
  const int index = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, 2, 0, 0);
  ASSERT_GE(index, 0) << SDL_GetError();
  SDL_Joystick* stick = SDL_JoystickOpen(index);
  ASSERT_NE(stick, nullptr);
  ASSERT_EQ(DetectJoystick(), 1);

  struct Case {
    Sint16 x;
    Sint16 y;
    bool up, down, left, right, centred;
  };
  // SDL axes run from -32768 to 32767 with up negative, while the bounds count from 0, so 32768 is
  // added: -6555 becomes 26213 and -6554 becomes 26214. Both tests are strict, so a stick exactly
  // on a bound is neither a direction nor centred.
  const Case cases[] = {
      {0, 0, false, false, false, false, true},
      {0, -32768, true, false, false, false, false},
      {0, 32767, false, true, false, false, false},
      {-32768, 0, false, false, true, false, false},
      {32767, 32767, false, true, false, true, false},
      // Exactly on the lower bound (26,213): neither left nor centred.
      {-6555, 0, false, false, false, false, false},
      {-6554, 0, false, false, false, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
    // SDL applies a virtual axis value at its next joystick update. The test makes no such call,
    // so the functions below have to bring the state up to date themselves.
    SDL_JoystickSetVirtualAxis(stick, 0, c.x);
    SDL_JoystickSetVirtualAxis(stick, 1, c.y);
    EXPECT_EQ(JoystickUp(), c.up);
    EXPECT_EQ(JoystickDown(), c.down);
    EXPECT_EQ(JoystickLeft(), c.left);
    EXPECT_EQ(JoystickRight(), c.right);
    EXPECT_EQ(JoystickCentred(), c.centred);
    EXPECT_FALSE(JoystickButton());
  }

  SDL_JoystickClose(stick);
  SDL_JoystickDetachVirtual(index);
  JoystickPosition position;
  EXPECT_FALSE(ReadJoystick(position));
  // A failed reading is not a stick at rest: with the device gone, centred is false as well.
  EXPECT_FALSE(JoystickCentred());
  // Joystick 0 is closed before detecting again, and the search must then find nothing.
  CloseJoystickZero();
  EXPECT_EQ(DetectJoystick(), 0);
  EXPECT_FALSE(JoystickUp());
  SDL_QuitSubSystem(SDL_INIT_JOYSTICK);
}

}  // namespace
