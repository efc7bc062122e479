// The program's entry: runs the application framework with a window that shows a picture of its own.
#include <chrono>
#include <cstdint>
#include <thread>

#include "engine/core/Result.h"
#include "engine/os/KeyCodes.h"
#include "engine/platform/Application.h"
#include "engine/platform/CrashReport.h"

namespace {

// Until the game itself takes over, the window shows a framed colour gradient drawn every frame.
class PictureApplication : public Application {
 public:
  int32_t PreInit() override {
    params.title = "Tidefront";
    return 0;
  }

  int32_t PreCreateWindow() override {
    params.iconId = 101;
    params.displayFlags = kDisplayBuffer;
    params.bitsPerPixel = 32;
    params.refreshRate = 60;
    params.windowStateFlags = kWindowStatePaintInactive;
    return 0;
  }

  int32_t OnKeyDown(int32_t key, uint32_t) override {
    if (key == VK_ESCAPE) RequestQuit();
    return 0;
  }

  int32_t Frame() override {
    DrawPicture();
    ++frameCount;
    const int32_t result = Present();
    PaceFrame();
    return Failed(result) ? result : 1;
  }

 private:
  static constexpr int32_t kBorder = 16;

  // A dark frame around a gradient: red grows to the right, green downwards, blue drifts with the frames.
  void DrawPicture() {
    uint32_t* pixels = params.pixels;
    const int32_t width = params.displayWidth;
    const int32_t height = params.displayHeight;
    if (!pixels || width <= 2 * kBorder || height <= 2 * kBorder) return;
    const uint32_t blue = static_cast<uint32_t>(frameCount % 512 < 256 ? frameCount % 256 : 511 - frameCount % 512);
    for (int32_t y = 0; y < height; ++y) {
      uint32_t* row = pixels + static_cast<size_t>(y) * width;
      const bool edgeRow = y < kBorder || y >= height - kBorder;
      const auto green = static_cast<uint32_t>((y - kBorder) * 255 / (height - 2 * kBorder - 1));
      for (int32_t x = 0; x < width; ++x) {
        if (edgeRow || x < kBorder || x >= width - kBorder) {
          row[x] = 0x00202830;
          continue;
        }
        const auto red = static_cast<uint32_t>((x - kBorder) * 255 / (width - 2 * kBorder - 1));
        row[x] = (red << 16) | (green << 8) | blue;
      }
    }
  }

  // The picture changes slowly, so frames are held to the display's 60 Hz instead of spinning a core.
  void PaceFrame() {
    using Clock = std::chrono::steady_clock;
    const Clock::time_point now = Clock::now();
    if (nextFrame < now) nextFrame = now;
    nextFrame += std::chrono::microseconds(1000000 / 60);
    std::this_thread::sleep_until(nextFrame);
  }

  int64_t frameCount = 0;
  std::chrono::steady_clock::time_point nextFrame;
};

}  // namespace

int main() {
  InstallCrashReport();
  PictureApplication application;
  const int32_t result = application.Run(GetProgramInstance());
  return Failed(result) ? 1 : 0;
}
