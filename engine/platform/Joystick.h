// Digital reading of joystick 0: up, down, left, right and centred through dead-zone bounds on each axis.
#pragma once

#include <cstdint>

// The position of joystick 0's X and Y axes, each from 0 to 65,535.
struct JoystickPosition {
  uint32_t x;
  uint32_t y;
};

// The band around each axis's middle inside which the stick counts as centred.
struct JoystickDeadZone {
  uint32_t lowerX;
  uint32_t upperX;
  uint32_t lowerY;
  uint32_t upperY;
};

// Bounds of 10 % of each axis's range either side of the middle (measured from 0, as the axes start there).
JoystickDeadZone ComputeJoystickDeadZone(uint32_t rangeX, uint32_t rangeY);

// Looks for joystick 0 and logs whether it is there; 1 when found (its dead zone is then set), else 0.
int32_t DetectJoystick();
// Reads the axes; false when no joystick was found or the read fails.
bool ReadJoystick(JoystickPosition& position);
// Each test reads the joystick; false without one.
bool JoystickUp();
bool JoystickDown();
bool JoystickLeft();
bool JoystickRight();
bool JoystickCentred();
// Buttons are not read; always false.
bool JoystickButton();
