// The Game's input hooks: every key and mouse message goes to the interface's handlers.
#include "game/shell/Game.h"

int32_t Game::OnKeyDown(int32_t key, uint32_t flags) { return gameInterface.OnKeyDown(key, flags); }

int32_t Game::OnKeyUp(int32_t key, uint32_t flags) { return gameInterface.OnKeyUp(key, flags); }

int32_t Game::OnMouseMove(int32_t x, int32_t y) {
  // The mouse record is the one place screens read the pointer from.
  GameApplication::OnMouseMove(x, y);
  return gameInterface.OnMouseMove(x, y);
}

int32_t Game::OnMouseDown(int32_t x, int32_t y, int32_t button) { return gameInterface.OnMouseDown(x, y, button); }

int32_t Game::OnMouseUp(int32_t x, int32_t y, int32_t button) { return gameInterface.OnMouseUp(x, y, button); }

int32_t Game::OnDoubleClick(int32_t x, int32_t y, int32_t button) { return gameInterface.OnDoubleClick(x, y, button); }

int32_t Game::OnMouseWheel(int32_t x, int32_t y, int32_t notches) { return gameInterface.OnMouseWheel(x, y, notches); }

int32_t Game::ResetButton(int32_t button) { return gameInterface.ResetButton(button); }
