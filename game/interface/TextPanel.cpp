// TextPanel: the help panel's text, font, pictures and box, filled when the language is applied.
#include "game/interface/TextPanel.h"

bool TextPanel::Set(Font* newFont, Bitmap* newPicture1, Bitmap* newPicture2, int32_t newLeft, int32_t newTop,
                    int32_t newRight, int32_t newBottom, const char* newText, int32_t newValue1, int32_t newValue2) {
  font = newFont;
  picture1 = newPicture1;
  picture2 = newPicture2;
  left = newLeft;
  top = newTop;
  right = newRight;
  bottom = newBottom;
  text = newText;
  value1 = newValue1;
  value2 = newValue2;
  return true;
}
