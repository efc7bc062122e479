// Fuzz target: the news answer from the maker's host. Any bytes are read as a notice or dropped; a notice's
// message comes out within its bounds and is laid out and drawn by the pop-up as the title would show it.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "engine/core/EngineLog.h"
#include "engine/graphics/Bitmap.h"
#include "engine/gui/MessageDialog.h"
#include "engine/text/Font.h"
#include "game/frontend/NewsNotice.h"

namespace {

// A block font of the 224 codes 32-255, six pixels wide, so the layout measures real glyphs.
Font& BlockFont() {
  static Font font;
  static bool made = false;
  if (!made) {
    made = true;
    constexpr int kWidth = 6;
    constexpr int kRows = 9;
    Bitmap& strip = font.GetStrip();
    if (!strip.Create(224 * (kWidth + 1), kRows + 1)) __builtin_trap();
    strip.Fill(0);
    for (int glyph = 0; glyph < 224; ++glyph) {
      for (int x = 0; x < kWidth; ++x) {
        strip.PutPixel(glyph * (kWidth + 1) + x, 0, 0x00FFFF);
        for (int y = 1; y <= kRows; ++y) strip.PutPixel(glyph * (kWidth + 1) + x, y, 0x010000u | uint32_t(32 + glyph));
      }
    }
    if (!font.BuildGlyphsFromStrip()) __builtin_trap();
  }
  return font;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  SetEngineLogSink([](const char*) {});
  if (size > 300000) return 0;
  // The download is text: it ends at its first 0 byte, as the fetched text does.
  const String answer(reinterpret_cast<const char*>(data),
                      static_cast<int32_t>(strnlen(reinterpret_cast<const char*>(data), size)));
  NewsNotice notice;
  int32_t lines = 0;
  if (!ReadNewsNotice(answer, notice, lines)) return 0;
  const String message = BoundNoticeMessage(notice.message);
  if (message.length > kMaxNoticeBytes + kMaxNoticeBytes / kMaxNoticeWordBytes + 1) __builtin_trap();
  int32_t breaks = 0;
  int32_t word = 0;
  for (int32_t i = 0; i < message.length; ++i) {
    const char c = message.Text()[i];
    if (c == '\r' && i + 1 < message.length && message.Text()[i + 1] == '\n') ++breaks;
    if (c == ' ' || c == '\r' || c == '\n') {
      word = 0;
    } else if ((static_cast<uint8_t>(c) & 0xC0) != 0x80 && ++word > kMaxNoticeWordBytes) {
      __builtin_trap();
    }
  }
  if (breaks >= kMaxNoticeLines) __builtin_trap();

  static Bitmap screen;
  if (!screen.pixels && !screen.Create(640, 480)) __builtin_trap();
  static Bitmap skin;
  if (!skin.pixels && !skin.Create(30, 30)) __builtin_trap();
  MessageDialog popups;
  popups.SetStyle(&BlockFont(), &skin, &skin, nullptr, nullptr, 80, 400, 8, nullptr, DialogCentred);
  popups.Ask(&screen, message.Text(), 1, -1, -1);
  popups.Update(1.0f);
  popups.Draw(&screen, 255, 0, 0);
  return 0;
}
