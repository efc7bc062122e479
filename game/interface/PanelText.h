// The pen the panels write with: one font into one target, each text recorded for tests when asked, and the
// numbered texts filled through their arguments (a text from a language file is never a format).
#pragma once

#include <cstdint>
#include <cstdio>
#include <initializer_list>

#include "engine/core/Array.h"
#include "engine/core/String.h"
#include "engine/text/Font.h"
#include "game/services/GameTexts.h"
#include "game/services/TextFormat.h"

// Draws texts in one font and gives its colour back when done.
class PanelPen {
 public:
  PanelPen(Font* font, Bitmap* target, Array<String>* record, Array<uint32_t>* colours = nullptr)
      : font(font),
        target(target),
        record(record),
        colours(colours),
        savedColour(font ? font->GetAppearance().colour : 0) {}
  ~PanelPen() {
    if (font) font->Appearance().colour = savedColour;
  }
  PanelPen(const PanelPen&) = delete;
  PanelPen& operator=(const PanelPen&) = delete;

  bool Ready() const { return font != nullptr && target != nullptr; }
  Font* GetFont() const { return font; }
  int32_t LineHeight() const { return font ? font->GetLineHeight() : 0; }
  int32_t Width(const String& text) const { return font && text.Text() ? font->GetTextWidth(text.Text()) : 0; }
  int32_t Blank() const { return font ? font->GetSpaceWidth() : 0; }
  void Colour(uint32_t colour) {
    if (font) font->Appearance().colour = colour;
  }
  // One line at (x, y) with the text flags; its width.
  int32_t Draw(int32_t x, int32_t y, const String& text, int32_t flags = 0) {
    if (!Ready() || !text.Text()) return 0;
    Note(text);
    font->DrawString(target, x, y, flags, text.Text());
    return Width(text);
  }
  // The text word-wrapped in the box; the number of lines.
  int32_t Box(int32_t x, int32_t y, int32_t width, int32_t height, const String& text, int32_t flags = 0) {
    if (!Ready() || !text.Text() || text.IsEmpty()) return 0;
    Note(text);
    return font->DrawTextBox(target, x, y, width, height, flags, text.Text(), nullptr, nullptr, -1);
  }

 private:
  void Note(const String& text) {
    if (record) record->Add(text);
    if (colours) colours->Add(font->GetAppearance().colour);
  }
  Font* font;
  Bitmap* target;
  Array<String>* record;
  Array<uint32_t>* colours;
  uint32_t savedColour;
};

// Arguments written as the numbered texts take them.
inline String WholeText(float value) {
  char text[48];
  std::snprintf(text, sizeof(text), "%.0f", static_cast<double>(value));
  return String(text);
}
inline String OneDecimalText(float value) {
  char text[48];
  std::snprintf(text, sizeof(text), "%.1f", static_cast<double>(value));
  return String(text);
}
inline String IntText(int32_t value) {
  char text[16];
  std::snprintf(text, sizeof(text), "%d", value);
  return String(text);
}
inline String UnsignedText(uint32_t value) {
  char text[16];
  std::snprintf(text, sizeof(text), "%u", value);
  return String(text);
}
inline String TwoDigitText(int32_t value) {
  char text[16];
  std::snprintf(text, sizeof(text), "%02d", value);
  return String(text);
}

// Text `number` (English default `english`) with its conversions filled by the arguments, in order.
inline String FillNumbered(const GameTexts& texts, int32_t number, const char* english, const char* conversions,
                           std::initializer_list<String> arguments) {
  const char* pointers[8] = {};
  int32_t count = 0;
  for (const String& argument : arguments)
    if (count < 8) pointers[count++] = argument.Text() ? argument.Text() : "";
  return FillTextArguments(texts.GetText(number, english), english, conversions, pointers);
}
