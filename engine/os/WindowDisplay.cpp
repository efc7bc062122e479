// Display modes, full screen and the display picture over SDL2's window surface.
#include "engine/os/WindowDisplay.h"

#include <SDL.h>

#include <algorithm>
#include <cstring>
#include <new>

#include "engine/os/WindowInternal.h"

namespace {

// Reports the screen's modes, moves a window in and out of full screen and shows a 32-bit picture
// on the surface SDL keeps for a window. A present fetches that surface, takes the picture's place
// from FitPictureToClient, and then either writes the pixels directly or lets SDL convert them,
// before the surface is pushed to the screen. The window's barred fields record the last painted
// bars, so an unchanged surface and place skip the fills; FillClientArea resets that record
// because it paints over them.
constexpr int32_t kLargestPictureSide = 16384;

// SDL counts the padding byte of 32-bit pixels out (RGB888 is "24 bits"); the game counts storage.
int32_t StoredBitsPerPixel(uint32_t format) {
  // RGB888 has 24 colour bits in 4 bytes and packed RGB24 has 24 bits in 3 bytes, and both come
  // out as 32. RGB565 passes through as 16.
  const int32_t bits = SDL_BITSPERPIXEL(format);
  if (bits == 24 || SDL_BYTESPERPIXEL(format) == 4) return 32;
  return bits;
}

DisplayMode FromSdl(const SDL_DisplayMode& mode) {
  return DisplayMode{mode.w, mode.h, StoredBitsPerPixel(mode.format), mode.refresh_rate};
}

// Window surfaces that hold 0x00RRGGBB words unchanged (apart from an alpha byte to set).
bool IsPlainRgbWords(const SDL_PixelFormat& format) {
  // The masks matter as much as the size: a 4-byte surface with red and blue swapped fails here
  // and takes the path where SDL converts.
  return format.BytesPerPixel == 4 && format.Rmask == 0x00FF0000u && format.Gmask == 0x0000FF00u &&
         format.Bmask == 0x000000FFu;
}

// The two pitches use different units: sourcePitch counts pixels, targetPitch counts bytes. That
// is why the target offset is added to a byte pointer before the cast.
void CopyRows(const uint32_t* source, int32_t sourcePitch, int32_t width, int32_t height, uint8_t* target,
              int32_t targetPitch, uint32_t alpha) {
  for (int32_t y = 0; y < height; ++y) {
    const uint32_t* from = source + static_cast<size_t>(y) * sourcePitch;
    auto* to = reinterpret_cast<uint32_t*>(target + static_cast<size_t>(y) * targetPitch);
    // Without an alpha mask the words match bit for bit and a row can be copied whole. With one,
    // each pixel needs the alpha bits set, since the picture leaves its top byte zero.
    if (!alpha) {
      std::memcpy(to, from, static_cast<size_t>(width) * sizeof(uint32_t));
      continue;
    }
    for (int32_t x = 0; x < width; ++x) to[x] = from[x] | alpha;
  }
}

// Nearest neighbour into the fit's place: target column x shows source column x * sourceWidth / fit width, rows
// alike.
void StretchRows(const uint32_t* source, int32_t sourcePitch, int32_t sourceWidth, int32_t sourceHeight,
                 uint8_t* target, int32_t targetPitch, const PictureFit& fit, std::vector<int32_t>& columns,
                 uint32_t alpha) {
  // The column table is worked out once per call, so the pixel loop needs no division. A source 4
  // wide shown 8 wide gives 0, 0, 1, 1, 2, 2, 3, 3. The vector belongs to the window and keeps its
  // memory between presents.
  columns.resize(static_cast<size_t>(fit.width));
  for (int32_t x = 0; x < fit.width; ++x)
    columns[static_cast<size_t>(x)] = static_cast<int32_t>(static_cast<int64_t>(x) * sourceWidth / fit.width);
  const int32_t* column = columns.data();
  const uint32_t* previousFrom = nullptr;
  const uint32_t* previousTo = nullptr;
  for (int32_t y = 0; y < fit.height; ++y) {
    // As y stays below fit.height, the result stays below sourceHeight. It also never decreases,
    // so remembering just the last row is enough to catch every repeat.
    const int32_t sourceY = static_cast<int32_t>(static_cast<int64_t>(y) * sourceHeight / fit.height);
    const uint32_t* from = source + static_cast<size_t>(sourceY) * sourcePitch;
    auto* to = reinterpret_cast<uint32_t*>(target + static_cast<size_t>(fit.top + y) * targetPitch) + fit.left;
    // Enlarging repeats source rows; a repeated row is copied from the one just made.
    if (from == previousFrom) {
      std::memcpy(to, previousTo, static_cast<size_t>(fit.width) * sizeof(uint32_t));
      continue;
    }
    for (int32_t x = 0; x < fit.width; ++x) to[x] = from[column[x]] | alpha;
    previousFrom = from;
    previousTo = to;
  }
}

// Paints the bars around the fit black, once for each surface and place: the picture never covers them.
void PaintBars(HostWindow& window, SDL_Surface& surface, const PictureFit& fit) {
  if (window.barredPixels == surface.pixels && window.barredWidth == surface.w && window.barredHeight == surface.h &&
      window.barredLeft == fit.left && window.barredTop == fit.top && window.barredFitWidth == fit.width &&
      window.barredFitHeight == fit.height)
    return;
  const uint32_t black = SDL_MapRGB(surface.format, 0, 0, 0);
  // The top and bottom bars take the full width and the side bars only the fit's height, so none
  // overlap. A 320x200 picture on a 1000x700 surface is shown at 960x600 from (20, 50): two bars
  // of 1000x50 and two of 20x600.
  const SDL_Rect bars[] = {
      {0, 0, surface.w, fit.top},
      {0, fit.top + fit.height, surface.w, surface.h - fit.top - fit.height},
      {0, fit.top, fit.left, fit.height},
      {fit.left + fit.width, fit.top, surface.w - fit.left - fit.width, fit.height},
  };
  for (const SDL_Rect& bar : bars)
    if (bar.w > 0 && bar.h > 0) SDL_FillRect(&surface, &bar, black);
  window.barredPixels = surface.pixels;
  window.barredWidth = surface.w;
  window.barredHeight = surface.h;
  window.barredLeft = fit.left;
  window.barredTop = fit.top;
  window.barredFitWidth = fit.width;
  window.barredFitHeight = fit.height;
}

}  // namespace

bool GetDesktopDisplayMode(DisplayMode* mode) {
  // The caller's mode is written only on success, so a failed query leaves it as it was.
  if (!mode || !host::EnsureVideo()) return false;
  SDL_DisplayMode sdlMode;
  if (SDL_GetDesktopDisplayMode(0, &sdlMode) != 0) return false;
  *mode = FromSdl(sdlMode);
  return true;
}

bool GetDisplayModeAt(int32_t index, DisplayMode* mode) {
  if (!mode || index < 0 || !host::EnsureVideo()) return false;
  // SDL returns a negative count on failure, which this test turns into false for every index as
  // well.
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
  // Zeroing also clears SDL's driverdata pointer, which would otherwise hold garbage from the
  // stack.
  std::memset(&sdlMode, 0, sizeof(sdlMode));
  // Any depth other than 16 asks for the 32-bit format.
  sdlMode.format = mode.bitsPerPixel == 16 ? SDL_PIXELFORMAT_RGB565 : SDL_PIXELFORMAT_RGB888;
  sdlMode.w = mode.width;
  sdlMode.h = mode.height;
  sdlMode.refresh_rate = mode.refreshRate;
  // The mode has to be set before the switch, because SDL_WINDOW_FULLSCREEN changes the screen to
  // the mode stored on the window.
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
  // The trailing parentheses zero the pixels, which makes the new picture black. The size limit
  // keeps the largest allocation at 16384 x 16384 x 4 bytes, or 1 GiB.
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
  // The picture owns its pixels, so both go together; a caller must not keep the pixel pointer.
  delete[] picture->pixels;
  delete picture;
}

PictureFit FitPictureToClient(int32_t clientWidth, int32_t clientHeight, int32_t pictureWidth, int32_t pictureHeight) {
  PictureFit fit;
  if (clientWidth <= 0 || clientHeight <= 0 || pictureWidth <= 0 || pictureHeight <= 0) return fit;
  // A whole multiple keeps every picture pixel the same size; only a window smaller than the picture needs a
  // fraction, and then the side that runs out first decides.
  const int32_t multiple = std::min(clientWidth / pictureWidth, clientHeight / pictureHeight);
  // A 640x480 picture in a 1920x1080 client fits 3 times across but 2 times down, so it becomes
  // 1280x960 at (320, 60).
  if (multiple >= 1) {
    fit.width = pictureWidth * multiple;
    fit.height = pictureHeight * multiple;
  } else if (static_cast<int64_t>(clientWidth) * pictureHeight <= static_cast<int64_t>(clientHeight) * pictureWidth) {
    // Width runs out first: 640x480 in 320x400 compares 320 x 480 with 400 x 640 and gives
    // 320x240. The minimum of 1 keeps a very flat picture from vanishing.
    fit.width = clientWidth;
    fit.height =
        std::max<int32_t>(1, static_cast<int32_t>(static_cast<int64_t>(clientWidth) * pictureHeight / pictureWidth));
  } else {
    // Height runs out first: 640x480 in 500x300 becomes 400x300, with 50 pixels free on each side.
    fit.height = clientHeight;
    fit.width =
        std::max<int32_t>(1, static_cast<int32_t>(static_cast<int64_t>(clientHeight) * pictureWidth / pictureHeight));
  }
  // An odd remainder leaves the extra pixel on the right or at the bottom.
  fit.left = (clientWidth - fit.width) / 2;
  fit.top = (clientHeight - fit.height) / 2;
  return fit;
}

bool PresentDisplayPicture(WindowHandle window, const DisplayPicture& picture, int32_t width, int32_t height) {
  if (!host::IsLiveWindow(window) || !picture.pixels) return false;
  // A request larger than the picture is cut to what it holds. Rows are still stepped by
  // picture.width, so showing a part reads the correct pixels.
  const int32_t sourceWidth = std::min(width, picture.width);
  const int32_t sourceHeight = std::min(height, picture.height);
  if (sourceWidth <= 0 || sourceHeight <= 0) return false;
  // The surface is fetched for each present because SDL invalidates the old one when the window is
  // resized.
  SDL_Surface* surface = SDL_GetWindowSurface(window->sdlWindow);
  if (!surface || surface->w <= 0 || surface->h <= 0) return false;

  const bool sameSize = surface->w == sourceWidth && surface->h == sourceHeight;
  const PictureFit fit = FitPictureToClient(surface->w, surface->h, sourceWidth, sourceHeight);
  if (IsPlainRgbWords(*surface->format)) {
    if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0) return false;
    const uint32_t alpha = surface->format->Amask;
    auto* target = static_cast<uint8_t*>(surface->pixels);
    if (sameSize) {
      CopyRows(picture.pixels, picture.width, sourceWidth, sourceHeight, target, surface->pitch, alpha);
    } else {
      PaintBars(*window, *surface, fit);
      StretchRows(picture.pixels, picture.width, sourceWidth, sourceHeight, target, surface->pitch, fit,
                  window->stretchColumns, alpha);
    }
    if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
  } else {
    // Any other window format: SDL converts while it copies.
    SDL_Surface* source = SDL_CreateRGBSurfaceWithFormatFrom(picture.pixels, sourceWidth, sourceHeight, 32,
                                                             picture.width * 4, SDL_PIXELFORMAT_RGB888);
    // This surface only borrows the picture's memory, so the picture must outlive it.
    if (!source) return false;
    SDL_SetSurfaceBlendMode(source, SDL_BLENDMODE_NONE);
    if (!sameSize) PaintBars(*window, *surface, fit);
    SDL_Rect place{fit.left, fit.top, fit.width, fit.height};
    const int copied = sameSize ? SDL_BlitSurface(source, nullptr, surface, nullptr)
                                : SDL_BlitScaled(source, nullptr, surface, &place);
    // Freed before the result is checked, so a failed copy does not leak it. The picture's own
    // pixels are left alone.
    SDL_FreeSurface(source);
    if (copied != 0) return false;
  }
  return SDL_UpdateWindowSurface(window->sdlWindow) == 0;
}

int32_t WindowRefreshRate(WindowHandle window) {
  if (!host::IsLiveWindow(window)) return 0;
  SDL_DisplayMode mode;
  // This asks about the screen the window is on, while the mode queries above use display 0.
  const int display = SDL_GetWindowDisplayIndex(window->sdlWindow);
  if (display >= 0 && SDL_GetCurrentDisplayMode(display, &mode) == 0 && mode.refresh_rate > 0) return mode.refresh_rate;
  return 0;
}

bool FillClientArea(WindowHandle window, uint32_t colour) {
  if (!host::IsLiveWindow(window)) return false;
  SDL_Surface* surface = SDL_GetWindowSurface(window->sdlWindow);
  if (!surface) return false;
  // SDL_FillRect takes a value in the surface's own format, so the colour is split into channels
  // and mapped first.
  const uint32_t mapped = SDL_MapRGB(surface->format, (colour >> 16) & 0xFF, (colour >> 8) & 0xFF, colour & 0xFF);
  if (SDL_FillRect(surface, nullptr, mapped) != 0) return false;
  // The bars are this colour now; the next present paints them again.
  window->barredPixels = nullptr;
  return SDL_UpdateWindowSurface(window->sdlWindow) == 0;
}
