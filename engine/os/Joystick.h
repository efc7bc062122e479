// Joystick 0 through SDL's joystick API: whether one is attached, and its X and Y axes.
#pragma once

#include <cstdint>

// Axis positions run from 0 to kJoystickAxisMaximum, the middle being about half of it.
constexpr uint32_t kJoystickAxisMaximum = 65535;

// Opens the first joystick, starting SDL's joystick subsystem when needed; false when none is attached.
bool OpenJoystickZero();
// Reads the X and Y axes of the opened joystick; false when none is open or it was detached.
bool ReadJoystickZeroAxes(uint32_t& x, uint32_t& y);
// Closes the joystick and releases the subsystem.
void CloseJoystickZero();
