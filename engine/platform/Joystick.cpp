// Joystick 0 read through the host layer and judged against its dead zone.
#include "engine/platform/Joystick.h"

#include "engine/core/EngineLog.h"
#include "engine/os/Joystick.h"

namespace {

// Turns the analogue axes of one joystick into yes-or-no directions. DetectJoystick has to run
// first: it stores presence and the dead-zone bounds in the shared state, and until it succeeds
// every reading fails. Each direction test takes a fresh reading, so two tests in a row may see
// different positions.
struct JoystickState {
  bool present = false;
  JoystickDeadZone deadZone{};
} state;

uint32_t UpperBound(uint32_t range) {
  // A tenth of the range above the middle: 65,535 gives 32,767 + 6,553 = 39,320. The product is 64
  // bits wide because 20 times a range above 214,748,364 would overflow 32.
  return range / 2 + static_cast<uint32_t>(static_cast<uint64_t>(range) * 20 / 200);
}

uint32_t LowerBound(uint32_t range) {
  // A fifth of the range below the upper bound: 39,320 - 13,107 = 26,213.
  return UpperBound(range) - static_cast<uint32_t>(static_cast<uint64_t>(range) * 20 / 100);
}

}  // namespace

JoystickDeadZone ComputeJoystickDeadZone(uint32_t rangeX, uint32_t rangeY) {
  return JoystickDeadZone{LowerBound(rangeX), UpperBound(rangeX), LowerBound(rangeY), UpperBound(rangeY)};
}

int32_t DetectJoystick() {
  if (!OpenJoystickZero()) {
    EngineLog("No joystick.\n");
    state.present = false;
    return 0;
  }
  EngineLog("Joystick IS Present.\n");
  state.present = true;
  state.deadZone = ComputeJoystickDeadZone(kJoystickAxisMaximum, kJoystickAxisMaximum);
  return 1;
}

bool ReadJoystick(JoystickPosition& position) { return state.present && ReadJoystickZeroAxes(position.x, position.y); }

bool JoystickUp() {
  JoystickPosition position;
  return ReadJoystick(position) && position.y < state.deadZone.lowerY;
}

bool JoystickDown() {
  JoystickPosition position;
  return ReadJoystick(position) && position.y > state.deadZone.upperY;
}

bool JoystickLeft() {
  JoystickPosition position;
  return ReadJoystick(position) && position.x < state.deadZone.lowerX;
}

bool JoystickRight() {
  JoystickPosition position;
  return ReadJoystick(position) && position.x > state.deadZone.upperX;
}

bool JoystickCentred() {
  JoystickPosition position;
  // Both ends are excluded, as in the direction tests, so an axis exactly on a bound is neither
  // centred nor pushed.
  return ReadJoystick(position) && state.deadZone.lowerX < position.x && position.x < state.deadZone.upperX &&
         state.deadZone.lowerY < position.y && position.y < state.deadZone.upperY;
}

bool JoystickButton() { return false; }
