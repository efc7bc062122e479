// Display modes, full-screen switching, and the 32-bit display picture shown in a window.
#pragma once

#include <cstdint>

#include "engine/os/WindowMessages.h"

// One mode of the screen; 24-bit packed desktop formats are reported as 32 bits.
struct DisplayMode {
  int32_t width = 0;
  int32_t height = 0;
  int32_t bitsPerPixel = 0;
  int32_t refreshRate = 0;  // Hz; 0 when the screen does not say
};

// The mode the desktop runs in now.
bool GetDesktopDisplayMode(DisplayMode* mode);

// The screen's modes by index from 0; false past the last one.
bool GetDisplayModeAt(int32_t index, DisplayMode* mode);

// The desktop's size in pixels.
bool GetScreenSize(int32_t* width, int32_t* height);

// Switches the screen to the mode (or the nearest the screen offers) with the window covering it.
bool EnterFullScreen(WindowHandle window, const DisplayMode& mode);

// Gives the desktop its own mode back and the window its frame.
bool LeaveFullScreen(WindowHandle window);

// The picture the game draws into: top-down rows of exactly width pixels, 0x00RRGGBB.
struct DisplayPicture {
  uint32_t* pixels = nullptr;
  int32_t width = 0;
  int32_t height = 0;
  int32_t bitsPerPixel = 0;
};

// A cleared picture; null for any depth but 32, for a size outside 1 to 16384, or when memory runs out.
DisplayPicture* CreateDisplayPicture(int32_t width, int32_t height, int32_t bitsPerPixel);

void DestroyDisplayPicture(DisplayPicture* picture);

// Where a picture is shown in a client area: its place and size in client pixels.
struct PictureFit {
  int32_t left = 0;
  int32_t top = 0;
  int32_t width = 0;
  int32_t height = 0;
};

// The picture's place in a client area of another size, keeping its shape: the largest whole multiple of its size
// that fits, else the largest size of its shape that fits; centred, with bars where it leaves the area. Empty for
// a client area or picture without size.
PictureFit FitPictureToClient(int32_t clientWidth, int32_t clientHeight, int32_t pictureWidth, int32_t pictureHeight);

// Copies the top-left width x height of the picture to the window once: 1:1 when the client area has that size,
// otherwise scaled (nearest neighbour) to the place FitPictureToClient gives, with black bars beside it. False
// when the window cannot be drawn on.
bool PresentDisplayPicture(WindowHandle window, const DisplayPicture& picture, int32_t width, int32_t height);

// The refresh rate of the screen the window is on, in Hz; 0 when the screen does not say.
int32_t WindowRefreshRate(WindowHandle window);

// Fills the whole client area with one colour (0x00RRGGBB).
bool FillClientArea(WindowHandle window, uint32_t colour);
