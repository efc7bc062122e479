// OnScreenKeyboard: a keyboard drawn from a picture that turns a click into a character.
#pragma once

class Bitmap;

// Five rows of keys separated by black columns in the picture; key 0 of the third row is the shift key.
class OnScreenKeyboard {
 public:
  // Results of HitTest besides characters.
  static constexpr int kBackspace = 8;
  static constexpr int kEnter = 13;

  OnScreenKeyboard() = default;

  void SetLayout(int newX, int newY, int first, int second);
  void Draw(Bitmap* target, const Bitmap* normal, const Bitmap* shiftedPicture) const;
  // The character (or kBackspace, kEnter) of the key under the point; -1 for none and for the shift key,
  // which toggles the shifted state.
  int HitTest(int px, int py, const Bitmap* picture, int scale);
  bool IsShifted() const { return shifted; }

 private:
  bool shifted = true;
  int x = 0;
  int y = 0;
  int unusedA = 0;
  int unusedB = 0;
};
