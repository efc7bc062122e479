// TextPanel: the help panel's text, font, pictures and box, filled when the language is applied.
#pragma once

#include <cstdint>

#include "engine/core/String.h"

class Bitmap;
class Font;

// What the help window shows and where; the two values steer the help window's input handling.
class TextPanel {
 public:
  // Stores everything, the text as a copy; always true.
  bool Set(Font* newFont, Bitmap* newPicture1, Bitmap* newPicture2, int32_t newLeft, int32_t newTop, int32_t newRight,
           int32_t newBottom, const char* newText, int32_t newValue1, int32_t newValue2);

  Font* font = nullptr;
  Bitmap* picture1 = nullptr;
  Bitmap* picture2 = nullptr;
  String text;
  int32_t left = 0;
  int32_t top = 0;
  int32_t right = 0;
  int32_t bottom = 0;
  int32_t value1 = 0;
  int32_t value2 = 0;
};
