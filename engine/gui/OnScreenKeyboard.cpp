// The on-screen keyboard: key boundaries found along probe rows of its picture, and the key tables.
#include "engine/gui/OnScreenKeyboard.h"

#include <cstring>

#include "engine/core/Array.h"
#include "engine/graphics/Bitmap.h"

namespace {

constexpr int kRows = 5;

// Pixel rows (at scale 1) on which each key row's separators are looked for.
constexpr int kProbeY[kRows] = {1, 18, 34, 50, 66};

// Characters by row and key position; position 0 of each row stands for no key.
const char* const kNormalRows[kRows] = {" 1234567890-=", " qwertyuiop[]", " asdfghjkl;'", " zxcvbnm,./", "  `\\     "};
const char* const kShiftedRows[kRows] = {" !@#$%^&*()_+", " QWERTYUIOP{}", " ASDFGHJKL:\"", " ZXCVBNM<>?", "  ~|     "};

}  // namespace

void OnScreenKeyboard::SetLayout(int newX, int newY, int first, int second) {
  x = newX;
  y = newY;
  unusedA = first;
  unusedB = second;
}

void OnScreenKeyboard::Draw(Bitmap* target, const Bitmap* normal, const Bitmap* shiftedPicture) const {
  const Bitmap* picture = shifted ? shiftedPicture : normal;
  if (target != nullptr && picture != nullptr) target->BlitAt(*picture, x, y);
}

int OnScreenKeyboard::HitTest(int px, int py, const Bitmap* picture, int scale) {
  if (picture == nullptr || picture->pixels == nullptr || scale <= 0) return -1;
  const int lx = px - x;
  const int ly = py - y;
  if (lx < 0 || ly < 0 || lx >= picture->width || ly >= picture->height) return -1;
  // A picture taller than five rows must not index past the probe table.
  const int row = ly / (17 * scale);
  if (row >= kRows) return -1;
  const int probeY = kProbeY[row] * scale;
  if (probeY >= picture->height) return -1;

  Array<int> boundaries;
  boundaries.SetGrowBy(16);
  int column = 0;
  while (column < picture->width) {
    if (!boundaries.Add(column)) return -1;
    // Black separators end a key.
    do {
      column += scale;
    } while (column < picture->width && picture->GetPixel(column, probeY) != 0);
  }
  if (!boundaries.Add(column)) return -1;

  int key = -1;
  for (int i = 0; i + 1 < boundaries.Count(); ++i)
    if (boundaries[i] < lx && lx < boundaries[i + 1]) {
      key = i;
      break;
    }
  if (key < 0) return -1;
  if (row == 2 && key == 0) {
    shifted = !shifted;
    return -1;
  }
  bool isCharacter = false;
  switch (row) {
    case 0:
      if (key == 13) return kBackspace;
      isCharacter = key >= 1 && key <= 12;
      break;
    case 1:
      isCharacter = key >= 1 && key <= 12;
      break;
    case 2:
      isCharacter = key >= 1 && key <= 11;
      break;
    case 3:
      if (key >= 11) return kEnter;
      isCharacter = key >= 1 && key <= 10;
      break;
    default:
      isCharacter = key >= 2 && key <= 4;
      break;
  }
  if (!isCharacter) return -1;
  const char* text = (shifted ? kShiftedRows : kNormalRows)[row];
  return key < int(std::strlen(text)) ? static_cast<unsigned char>(text[key]) : -1;
}
