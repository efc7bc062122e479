// FloatingNumbers: rising, fading number labels and fading circle markers for score-style feedback.
#pragma once

#include <cstdint>

#include "engine/core/Array.h"
#include "engine/graphics/Bitmap.h"

class Font;

// One number label; a centred one stays where it was put, the others drift.
struct FloatingNumber {
  float x = 0.0f;
  float y = 0.0f;
  int number = 0;
  float age = 0.0f;
  float lifetime = 0.0f;
  bool centred = false;
};

// A circle marker that fades out over ten seconds.
struct FloatingMarker {
  int x = 0;
  int y = 0;
  int radius = 0;
  uint32_t colour = 0;
  float age = 0.0f;
};

// Labels older than ten seconds fade out over the rest of their lifetime.
class FloatingNumbers {
 public:
  // Modes: numbers through the cache, keyed with opacity (0) or added (1); other values draw directly.
  static constexpr int kModeKeyed = 0;
  static constexpr int kModeAdd = 1;
  // Age at which markers go and numbers start fading.
  static constexpr float kFadeAge = 10.0f;

  FloatingNumbers() = default;

  void Init(Font* newFont, float newDriftX, float newDriftY, int newMode);
  void AddNumber(float x, float y, int number, float minX, float maxX, float lifetime);
  void AddNumberCentred(float x, float y, int number, float minX, float maxX, float lifetime);
  void AddMarker(int x, int y, int radius, uint32_t colour);
  void Clear();
  void Update(float seconds);
  void Draw(Bitmap* target, int scrollX, int scrollY, bool fade, bool filled);

  int GetNumberCount() const { return numbers.Count(); }
  int GetMarkerCount() const { return markers.Count(); }
  const FloatingNumber& GetNumber(int index) const { return numbers[index]; }
  // Opacity of a number of that age and lifetime: 255 until ten seconds, then falling to 0 at the lifetime.
  static Opacity FadeOpacity(float age, float lifetime);

 private:
  void Add(float x, float y, int number, float minX, float maxX, float lifetime, bool centred);
  void DrawThroughCache(Bitmap& target, const char* text, int x, int y, bool outlined, Opacity opacity);

  Font* font = nullptr;
  Array<FloatingNumber> numbers;
  Array<FloatingMarker> markers;
  float driftX = 0.0f;
  float driftY = 0.0f;
  int mode = kModeKeyed;
};
