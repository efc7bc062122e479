// The Game's input hooks: keys go to the front end (which hands the playing screen's keys to the interface), and
// the mouse to the switchboard that picks the screen layer.
#include "game/shell/Game.h"

int32_t Game::OnKeyDown(int32_t key, uint32_t) { return frontEnd.input.OnKeyDown(key); }

int32_t Game::OnKeyUp(int32_t key, uint32_t) { return frontEnd.input.OnKeyUp(key); }

int32_t Game::OnMouseMove(int32_t x, int32_t y) {
  // The mouse record is the one place screens read the pointer from.
  GameApplication::OnMouseMove(x, y);
  return gameInterface.mouseDispatch.OnMouseMove(x, y);
}

int32_t Game::OnMouseDown(int32_t x, int32_t y, int32_t button) {
  GameApplication::OnMouseMove(x, y);
  return gameInterface.mouseDispatch.OnMouseDown(x, y, button);
}

int32_t Game::OnMouseUp(int32_t x, int32_t y, int32_t button) {
  GameApplication::OnMouseMove(x, y);
  return gameInterface.mouseDispatch.OnMouseUp(x, y, button);
}

int32_t Game::OnDoubleClick(int32_t x, int32_t y, int32_t button) {
  return gameInterface.mouseDispatch.OnDoubleClick(x, y, button);
}

int32_t Game::OnMouseWheel(int32_t x, int32_t y, int32_t notches) {
  return gameInterface.mouseDispatch.OnMouseWheel(x, y, notches);
}

int32_t Game::ResetButton(int32_t button) { return gameInterface.mouseDispatch.ResetButton(button); }
