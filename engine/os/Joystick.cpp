// Joystick 0 over SDL, its signed axes shifted to the unsigned range the game's dead zones expect.
#include "engine/os/Joystick.h"

#include <SDL.h>

namespace {

SDL_Joystick* joystick = nullptr;
bool subsystemTaken = false;

uint32_t AxisPosition(Sint16 value) { return static_cast<uint32_t>(static_cast<int32_t>(value) + 32768); }

}  // namespace

bool OpenJoystickZero() {
  if (joystick && SDL_JoystickGetAttached(joystick)) return true;
  CloseJoystickZero();
  if (SDL_InitSubSystem(SDL_INIT_JOYSTICK) != 0) return false;
  subsystemTaken = true;
  if (SDL_NumJoysticks() > 0) joystick = SDL_JoystickOpen(0);
  if (!joystick) {
    CloseJoystickZero();
    return false;
  }
  return true;
}

bool ReadJoystickZeroAxes(uint32_t& x, uint32_t& y) {
  if (!joystick || !SDL_JoystickGetAttached(joystick)) return false;
  // Nobody else may pump joystick events, so the state is brought up to date here.
  SDL_JoystickUpdate();
  x = AxisPosition(SDL_JoystickGetAxis(joystick, 0));
  y = AxisPosition(SDL_JoystickGetAxis(joystick, 1));
  return true;
}

void CloseJoystickZero() {
  if (joystick) SDL_JoystickClose(joystick);
  joystick = nullptr;
  if (subsystemTaken) SDL_QuitSubSystem(SDL_INIT_JOYSTICK);
  subsystemTaken = false;
}
