// The in-game interface: input handlers, panels, the command menu, maps and commands.
#pragma once

#include <cstdint>

class Bitmap;

// The in-game interface: input handlers, panels, the command menu, maps and commands.
class Interface {
 public:
  Interface() = default;
  ~Interface() = default;
  Interface(const Interface&) = delete;
  Interface& operator=(const Interface&) = delete;

  // The keys of the loading and playing screens, which the front end hands over.
  int32_t OnKeyDown(int32_t key, uint32_t flags);
  int32_t OnKeyUp(int32_t key, uint32_t flags);

  // Carries out one GUI command by its id; 0.
  int32_t ExecuteCommand(int32_t commandId);

  // Resizes the picture to that height keeping its proportions; nothing when it already has that height.
  static void ScalePictureToHeight(Bitmap* picture, int32_t height);

  uint8_t statisticsShown = 0;  // the end-of-game charts are on screen
};
