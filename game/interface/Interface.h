// The in-game interface: input handlers, panels, the command menu, maps and commands.
#pragma once

#include <cstdint>

class Bitmap;

// The in-game interface: input handlers, panels, the command menu, maps and commands.
class Interface {
 public:
  // The mouse mode in which the research screen is open; the game stands still meanwhile.
  static constexpr int32_t kResearchMouseMode = 3;

  Interface() = default;
  ~Interface() = default;
  Interface(const Interface&) = delete;
  Interface& operator=(const Interface&) = delete;

  // The game's input handlers; positions are in back-buffer pixels, buttons 1 left, 2 middle, 3 right.
  int32_t OnKeyDown(int32_t key, uint32_t flags);
  int32_t OnKeyUp(int32_t key, uint32_t flags);
  int32_t OnMouseDown(int32_t x, int32_t y, int32_t button);
  int32_t OnMouseUp(int32_t x, int32_t y, int32_t button);
  int32_t OnMouseMove(int32_t x, int32_t y);
  int32_t OnDoubleClick(int32_t x, int32_t y, int32_t button);
  int32_t OnMouseWheel(int32_t x, int32_t y, int32_t notches);
  int32_t ResetButton(int32_t button);

  // Carries out one GUI command by its id; 0.
  int32_t ExecuteCommand(int32_t commandId);

  // Resizes the picture to that height keeping its proportions; nothing when it already has that height.
  static void ScalePictureToHeight(Bitmap* picture, int32_t height);

  int32_t mouseMode = 0;
  uint8_t statisticsShown = 0;  // the end-of-game charts are on screen
};
