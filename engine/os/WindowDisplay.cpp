// Display modes, full screen and the display picture over SDL2's window surface.
#include "engine/os/WindowDisplay.h"

#include <SDL.h>

#include <algorithm>
#include <cstring>
#include <new>

#include "engine/os/WindowInternal.h"

namespace {

constexpr int32_t kLargestPictureSide = 16384;

// SDL counts the padding byte of 32-bit pixels out (RGB888 is "24 bits"); the game counts storage.
int32_t StoredBitsPerPixel(uint32_t format) {
  const int32_t bits = SDL_BITSPERPIXEL(format);
  if (bits == 24 || SDL_BYTESPERPIXEL(format) == 4) return 32;
  return bits;
}

DisplayMode FromSdl(const SDL_DisplayMode& mode) {
  return DisplayMode{mode.w, mode.h, StoredBitsPerPixel(mode.format), mode.refresh_rate};
}

// Window surfaces that hold 0x00RRGGBB words unchanged (apart from an alpha byte to set).
bool IsPlainRgbWords(const SDL_PixelFormat& format) {
  return format.BytesPerPixel == 4 && format.Rmask == 0x00FF0000u && format.Gmask == 0x0000FF00u &&
         format.Bmask == 0x000000FFu;
}

void CopyRows(const uint32_t* source, int32_t sourcePitch, int32_t width, int32_t height, uint8_t* target,
              int32_t targetPitch, uint32_t alpha) {
  for (int32_t y = 0; y < height; ++y) {
    const uint32_t* from = source + static_cast<size_t>(y) * sourcePitch;
    auto* to = reinterpret_cast<uint32_t*>(target + static_cast<size_t>(y) * targetPitch);
    if (!alpha) {
      std::memcpy(to, from, static_cast<size_t>(width) * sizeof(uint32_t));
      continue;
    }
    for (int32_t x = 0; x < width; ++x) to[x] = from[x] | alpha;
  }
}

// Nearest neighbour: target column x shows source column x * sourceWidth / targetWidth, rows alike.
void StretchRows(const uint32_t* source, int32_t sourcePitch, int32_t sourceWidth, int32_t sourceHeight,
                 uint8_t* target, int32_t targetPitch, int32_t targetWidth, int32_t targetHeight,
                 std::vector<int32_t>& columns, uint32_t alpha) {
  columns.resize(static_cast<size_t>(targetWidth));
  for (int32_t x = 0; x < targetWidth; ++x)
    columns[static_cast<size_t>(x)] = static_cast<int32_t>(static_cast<int64_t>(x) * sourceWidth / targetWidth);
  const int32_t* column = columns.data();
  const uint32_t* previousFrom = nullptr;
  const uint32_t* previousTo = nullptr;
  for (int32_t y = 0; y < targetHeight; ++y) {
    const int32_t sourceY = static_cast<int32_t>(static_cast<int64_t>(y) * sourceHeight / targetHeight);
    const uint32_t* from = source + static_cast<size_t>(sourceY) * sourcePitch;
    auto* to = reinterpret_cast<uint32_t*>(target + static_cast<size_t>(y) * targetPitch);
    // Enlarging repeats source rows; a repeated row is copied from the one just made.
    if (from == previousFrom) {
      std::memcpy(to, previousTo, static_cast<size_t>(targetWidth) * sizeof(uint32_t));
      continue;
    }
    for (int32_t x = 0; x < targetWidth; ++x) to[x] = from[column[x]] | alpha;
    previousFrom = from;
    previousTo = to;
  }
}

}  // namespace

bool GetDesktopDisplayMode(DisplayMode* mode) {
  if (!mode || !host::EnsureVideo()) return false;
  SDL_DisplayMode sdlMode;
  if (SDL_GetDesktopDisplayMode(0, &sdlMode) != 0) return false;
  *mode = FromSdl(sdlMode);
  return true;
}

bool GetDisplayModeAt(int32_t index, DisplayMode* mode) {
  if (!mode || index < 0 || !host::EnsureVideo()) return false;
  if (index >= SDL_GetNumDisplayModes(0)) return false;
  SDL_DisplayMode sdlMode;
  if (SDL_GetDisplayMode(0, index, &sdlMode) != 0) return false;
  *mode = FromSdl(sdlMode);
  return true;
}

bool GetScreenSize(int32_t* width, int32_t* height) {
  DisplayMode desktop;
  if (!width || !height || !GetDesktopDisplayMode(&desktop)) return false;
  *width = desktop.width;
  *height = desktop.height;
  return true;
}

bool EnterFullScreen(WindowHandle window, const DisplayMode& mode) {
  if (!host::IsLiveWindow(window)) return false;
  SDL_DisplayMode sdlMode;
  std::memset(&sdlMode, 0, sizeof(sdlMode));
  sdlMode.format = mode.bitsPerPixel == 16 ? SDL_PIXELFORMAT_RGB565 : SDL_PIXELFORMAT_RGB888;
  sdlMode.w = mode.width;
  sdlMode.h = mode.height;
  sdlMode.refresh_rate = mode.refreshRate;
  if (SDL_SetWindowDisplayMode(window->sdlWindow, &sdlMode) != 0) return false;
  return SDL_SetWindowFullscreen(window->sdlWindow, SDL_WINDOW_FULLSCREEN) == 0;
}

bool LeaveFullScreen(WindowHandle window) {
  if (!host::IsLiveWindow(window)) return false;
  return SDL_SetWindowFullscreen(window->sdlWindow, 0) == 0;
}

DisplayPicture* CreateDisplayPicture(int32_t width, int32_t height, int32_t bitsPerPixel) {
  // The game's pictures are 32-bit words; any other depth would be read as the wrong pixels.
  if (bitsPerPixel != 32) return nullptr;
  if (width < 1 || height < 1 || width > kLargestPictureSide || height > kLargestPictureSide) return nullptr;
  auto* picture = new (std::nothrow) DisplayPicture;
  if (!picture) return nullptr;
  picture->pixels = new (std::nothrow) uint32_t[static_cast<size_t>(width) * static_cast<size_t>(height)]();
  if (!picture->pixels) {
    delete picture;
    return nullptr;
  }
  picture->width = width;
  picture->height = height;
  picture->bitsPerPixel = bitsPerPixel;
  return picture;
}

void DestroyDisplayPicture(DisplayPicture* picture) {
  if (!picture) return;
  delete[] picture->pixels;
  delete picture;
}

bool PresentDisplayPicture(WindowHandle window, const DisplayPicture& picture, int32_t width, int32_t height) {
  if (!host::IsLiveWindow(window) || !picture.pixels) return false;
  const int32_t sourceWidth = std::min(width, picture.width);
  const int32_t sourceHeight = std::min(height, picture.height);
  if (sourceWidth <= 0 || sourceHeight <= 0) return false;
  SDL_Surface* surface = SDL_GetWindowSurface(window->sdlWindow);
  if (!surface || surface->w <= 0 || surface->h <= 0) return false;

  const bool sameSize = surface->w == sourceWidth && surface->h == sourceHeight;
  if (IsPlainRgbWords(*surface->format)) {
    if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0) return false;
    const uint32_t alpha = surface->format->Amask;
    auto* target = static_cast<uint8_t*>(surface->pixels);
    if (sameSize)
      CopyRows(picture.pixels, picture.width, sourceWidth, sourceHeight, target, surface->pitch, alpha);
    else
      StretchRows(picture.pixels, picture.width, sourceWidth, sourceHeight, target, surface->pitch, surface->w,
                  surface->h, window->stretchColumns, alpha);
    if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
  } else {
    // Any other window format: SDL converts while it copies.
    SDL_Surface* source = SDL_CreateRGBSurfaceWithFormatFrom(picture.pixels, sourceWidth, sourceHeight, 32,
                                                             picture.width * 4, SDL_PIXELFORMAT_RGB888);
    if (!source) return false;
    SDL_SetSurfaceBlendMode(source, SDL_BLENDMODE_NONE);
    SDL_Rect whole{0, 0, surface->w, surface->h};
    const int copied = sameSize ? SDL_BlitSurface(source, nullptr, surface, nullptr)
                                : SDL_BlitScaled(source, nullptr, surface, &whole);
    SDL_FreeSurface(source);
    if (copied != 0) return false;
  }
  return SDL_UpdateWindowSurface(window->sdlWindow) == 0;
}

bool FillClientArea(WindowHandle window, uint32_t colour) {
  if (!host::IsLiveWindow(window)) return false;
  SDL_Surface* surface = SDL_GetWindowSurface(window->sdlWindow);
  if (!surface) return false;
  const uint32_t mapped = SDL_MapRGB(surface->format, (colour >> 16) & 0xFF, (colour >> 8) & 0xFF, colour & 0xFF);
  if (SDL_FillRect(surface, nullptr, mapped) != 0) return false;
  return SDL_UpdateWindowSurface(window->sdlWindow) == 0;
}
