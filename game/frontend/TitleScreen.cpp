// The title screen: the title picture, or the game's name on a plain screen when no picture is there.
#include "engine/core/Result.h"
#include "engine/text/Font.h"
#include "game/shell/Game.h"

namespace {

constexpr uint32_t kPlainTitleColour = 0x00102438;
constexpr uint32_t kNameColour = 0x00F0E6C8;

// The large Unicode font names the game on a plain title; mapped once, and not tried again after a failure.
Font* NameFont() {
  static Font font;
  static bool tried = false;
  if (!tried) {
    tried = true;
    font.MapUnicodeFont("f30.dat");
  }
  return font.IsUnicodeMapped() ? &font : nullptr;
}

}  // namespace

int32_t Game::DrawTitleScreen() {
  paused = 0;
  if (!backBuffer.pixels || backBuffer.width == 0 || backBuffer.height == 0) return S_OK;
  const int32_t width = backBuffer.width;
  const int32_t height = backBuffer.height;

  Bitmap* picture = nullptr;
  if (Succeeded(LoadResPicture("title.jpg", &picture)) && picture && picture->height > 0) {
    // Wide screens stretch the picture to fill them; others keep its proportions with black bars at the sides.
    const double aspect = static_cast<double>(width) / height;
    if (aspect > 1.6 && aspect <= 1.8) {
      if (picture->width != width || picture->height != height) picture->Resize(width, height, 0, 0xFF00FF);
    } else {
      Interface::ScalePictureToHeight(picture, height);
    }
    backBuffer.Fill(0);
    backBuffer.BlitAt(*picture, (width - picture->width) / 2, (height - picture->height) / 2);
    return S_OK;
  }

  backBuffer.Fill(kPlainTitleColour);
  if (Font* font = NameFont()) {
    font->Appearance().colour = kNameColour;
    font->DrawString(&backBuffer, width / 2, (height - font->GetLineHeight()) / 2, TextCentre, "Tidefront");
  }
  return S_OK;
}
