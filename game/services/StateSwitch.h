// StateSwitch: the one way any game folder reads or changes the screen state.
#pragma once

#include "game/services/GameScreen.h"

// The screen state shown and the switch that runs the leave and enter steps; the Game implements it.
class StateSwitch {
 public:
  virtual GameScreen State() const = 0;
  // Asking for the state already shown does nothing.
  virtual void ChangeState(GameScreen next) = 0;

 protected:
  ~StateSwitch() = default;
};
