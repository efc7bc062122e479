// Floating numbers and markers: placement, ageing, fading, and drawing through the shared text cache.
#include "engine/gui/FloatingNumbers.h"

#include <algorithm>
#include <cstdio>

#include "engine/text/Font.h"

namespace {

// Number labels and circle markers are kept in two lists, aged by Update and drawn by Draw, which
// turns age into opacity without changing the lists. A number is formatted and measured when
// added, so that it can be fitted between minX and maxX, and formatted again when drawn. Text that
// is fading, negative or added to the picture goes through one bitmap shared by all instances.
// Init empties both lists, so it has to come before the first add.
constexpr uint32_t kCacheKey = 0xFF00FF;

// Holds the text of one number at a time for every FloatingNumbers; it only grows.
Bitmap& TextCache() {
  static Bitmap cache;
  return cache;
}

// A positive centred number shows its sign: 5 becomes "+5", while 0 stays "0". The longest int
// takes 12 bytes with its terminator, so 16 are enough.
void FormatNumber(char (&text)[16], int number, bool centred) {
  std::snprintf(text, sizeof text, centred && number > 0 ? "+%d" : "%d", number);
}

}  // namespace

void FloatingNumbers::Init(Font* newFont, float newDriftX, float newDriftY, int newMode) {
  font = newFont;
  driftX = newDriftX;
  driftY = newDriftY;
  mode = newMode;
  Clear();
}

void FloatingNumbers::Clear() {
  numbers.Clear();
  markers.Clear();
}

void FloatingNumbers::Add(float x, float y, int number, float minX, float maxX, float lifetime, bool centred) {
  char text[16];
  FormatNumber(text, number, centred);
  const int textWidth = font != nullptr ? font->GetTextWidth(text) : 0;
  if (centred) {
    x -= float(textWidth / 2);
    y -= float((font != nullptr ? font->GetLineHeight() : 0) / 2);
  }
  if (x < minX) x = minX;
  // The right limit is applied last and wins when the text is wider than the range. With maxX 100
  // and a text width of 30, x is at most 69.
  if (x + float(textWidth) > maxX - 1.0f) x = maxX - float(textWidth) - 1.0f;
  FloatingNumber entry;
  entry.x = x;
  entry.y = y;
  entry.number = number;
  entry.lifetime = lifetime;
  entry.centred = centred;
  numbers.Add(entry);
}

void FloatingNumbers::AddNumber(float x, float y, int number, float minX, float maxX, float lifetime) {
  Add(x, y, number, minX, maxX, lifetime, false);
}

void FloatingNumbers::AddNumberCentred(float x, float y, int number, float minX, float maxX, float lifetime) {
  Add(x, y, number, minX, maxX, lifetime, true);
}

void FloatingNumbers::AddMarker(int x, int y, int radius, uint32_t colour) {
  FloatingMarker marker;
  marker.x = x;
  marker.y = y;
  marker.radius = radius;
  marker.colour = colour;
  markers.Add(marker);
}

void FloatingNumbers::Update(float seconds) {
  for (int i = 0; i < numbers.Count(); ++i) {
    FloatingNumber& entry = numbers[i];
    entry.age += seconds;
    // Drift is a fixed step per call, while age counts seconds.
    if (!entry.centred && entry.age <= entry.lifetime) {
      entry.x += driftX;
      entry.y += driftY;
    }
    if (entry.age > entry.lifetime) numbers.RemoveAt(i);
  }
  for (int i = 0; i < markers.Count(); ++i) {
    markers[i].age += seconds;
    if (markers[i].age > kFadeAge) markers.RemoveAt(i);
  }
}

Opacity FloatingNumbers::FadeOpacity(float age, float lifetime) {
  if (age <= kFadeAge) return 255;
  // A lifetime of ten seconds or less leaves no time to fade: the number is gone as soon as it fades.
  const float span = lifetime - kFadeAge;
  // Lifetime 20 and age 15 give a span of 10, so faded is 127.5 and the result 255 - 127 = 128.
  const float faded = span > 0.0f ? 255.0f / span * (age - kFadeAge) : 255.0f;
  return Opacity(255 - int(std::clamp(faded, 0.0f, 255.0f)));
}

void FloatingNumbers::DrawThroughCache(Bitmap& target, const char* text, int x, int y, bool outlined, Opacity opacity) {
  Bitmap& cache = TextCache();
  // The text starts at 1, 1 to leave a margin for the outline; blitting to x - 1, y - 1 cancels
  // that offset.
  const int cacheWidth = font->GetTextWidth(text) + 3;
  const int cacheHeight = font->GetLineHeight() + 3;
  // Both sides take the larger of the old and needed size, so neither ever shrinks. If Create
  // fails, the old cache stays and this number is not drawn.
  if (cache.width < cacheWidth || cache.height < cacheHeight) {
    Bitmap grown;
    if (!grown.Create(std::max<int>(cache.width, cacheWidth), std::max<int>(cache.height, cacheHeight))) return;
    cache.MoveFrom(grown);
  }
  // The background has to vanish in the blit: the keyed copy skips the key colour, and adding 0
  // changes nothing.
  cache.Fill(mode == kModeKeyed ? kCacheKey : 0);
  font->DrawString(&cache, 1, 1, 0, text);
  // Key-coloured pixels touching the black ink become red.
  if (outlined) cache.Outline(0, kCacheKey, 0xFF0000);
  if (mode == kModeAdd)
    target.BlitRop(cache, 0, 0, cacheWidth, cacheHeight, x - 1, y - 1, BlitOp::Add);
  else
    target.BlitKeyedOpacity(cache, 0, 0, cacheWidth, cacheHeight, x - 1, y - 1, opacity, kCacheKey);
}

void FloatingNumbers::Draw(Bitmap* target, int scrollX, int scrollY, bool fade, bool filled) {
  if (target == nullptr) return;
  for (const FloatingMarker& marker : markers) {
    const int opacity = std::clamp(255 - int(marker.age * 25.5f), 0, 255);
    if (filled)
      target->FillCircle(marker.x - scrollX, marker.y - scrollY, marker.radius, 0xFFFFFF, Opacity(opacity));
    else
      target->DrawCircleBlended(marker.x - scrollX, marker.y - scrollY, marker.radius, marker.colour, Opacity(opacity));
  }
  // Markers need no font, so they are drawn before this exit.
  if (font == nullptr) return;
  for (const FloatingNumber& entry : numbers) {
    char text[16];
    FormatNumber(text, entry.number, entry.centred);
    const int x = int(entry.x) - scrollX;
    const int y = int(entry.y) - scrollY;
    const Opacity opacity = FadeOpacity(entry.age, entry.lifetime);
    const bool fading = entry.age > kFadeAge && opacity != 255 && fade;
    if (fading || entry.number < 0 || mode == kModeAdd) {
      if (mode == kModeKeyed || mode == kModeAdd)
        DrawThroughCache(*target, text, x, y, entry.number < 0 && !entry.centred, opacity);
      else
        font->DrawString(target, x, y, 0, text);
    } else {
      font->DrawString(target, x, y, 0, text);
    }
  }
}
