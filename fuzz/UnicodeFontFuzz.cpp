// Fuzz target: the Unicode font file checked as a whole, then mapped into a font that decodes glyphs and
// draws and wraps text with them; every read stays inside the file and every write inside the target.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/graphics/Bitmap.h"
#include "engine/core/EngineLog.h"
#include "engine/text/Font.h"
#include "engine/text/UnicodeFontFile.h"
#include "fuzz/FuzzFiles.h"

namespace {

void AppendUtf8(std::string& text, int32_t code) {
  if (code < 0x80) {
    text += static_cast<char>(code);
  } else if (code < 0x800) {
    text += static_cast<char>(0xC0 | (code >> 6));
    text += static_cast<char>(0x80 | (code & 0x3F));
  } else {
    text += static_cast<char>(0xE0 | (code >> 12));
    text += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    text += static_cast<char>(0x80 | (code & 0x3F));
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  SetEngineLogSink([](const char*) {});
  // The check alone, over a block of exactly the input's size so any read past it is caught.
  const std::vector<uint8_t> copy(data, data + size);
  UnicodeFontInfo info;
  const char* problem = "";
  const bool valid = ValidateUnicodeFontFile(copy.data(), copy.size(), &info, &problem);
  if (valid) {
    for (int32_t i = 0; i < info.glyphCount; ++i) {
      UnicodeGlyphRecord record;
      if (!ReadUnicodeGlyphRecord(copy.data(), i, &record)) continue;
      const size_t bitBytes = static_cast<size_t>(BitsToBytes(record.width * record.height));
      if (record.bits + bitBytes > copy.data() + copy.size()) __builtin_trap();
      if (record.width > info.cellWidth || record.height > info.cellHeight) __builtin_trap();
    }
  }

  // Mapped from a file, as the game uses it.
  const char* path = ScratchPath(".uft");
  WriteScratch(path, data, size);
  Font font;
  if (font.MapUnicodeFont(path) != valid) __builtin_trap();
  if (!valid) return 0;
  for (int32_t i = 0; i < std::min(info.glyphCount, 300); ++i) {
    Bitmap picture;
    int yOffset = 0;
    font.DecodeUnicodeGlyph(i, picture, yOffset);
  }
  // Letters, blanks, a line break, codes beyond Latin, and the last code the file has and the first it lacks.
  std::string text = "Ab g1 \n";
  for (int32_t code : {0xE9, 0x20AC, 0x4E2D, 0xFFFD, info.glyphCount - 1, info.glyphCount, 0x41}) {
    if (code > 0 && code < 0x10000 && (code < 0xD800 || code > 0xDFFF)) AppendUtf8(text, code);
  }
  text += " wrap these words";
  Bitmap target;
  if (!target.Create(96, 48)) return 0;
  font.SetTarget(&target);
  for (int32_t style : {FontStyleKeyed, FontStyleColorized}) {
    font.Appearance().style = style;
    font.Appearance().shadow = style == FontStyleColorized;
    font.DrawString(&target, 2, 2, 0, text.c_str());
    font.DrawString(&target, 90, 30, TextRight | TextOutline, text.c_str());
    const char* end = nullptr;
    int widest = 0;
    font.DrawTextBox(&target, -3, 10, 60, 40, TextCentre, text.c_str(), &end, &widest, -1);
  }
  int widest = 0;
  font.MeasureTextBox(text.c_str(), 50, &widest);
  font.GetTextWidth(text.c_str());
  return 0;
}
