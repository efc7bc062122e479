// FontRegistry: the game's named fonts built from the GUI config, and the three Unicode fonts that stand in for them.
#pragma once

#include <cstdint>

#include "engine/core/Array.h"
#include "engine/core/String.h"

class Bitmap;
class Font;
class Stopwatch;
class TiXmlElement;

// Owns the font list (in the order the fonts were added) and the 16-, 24- and 30-pixel Unicode fonts. While the
// chosen language needs Unicode, a look-up hands out the Unicode font of the matching size instead.
class FontRegistry {
 public:
  // The Unicode fonts by size.
  enum UnicodeSize : int32_t { Unicode16 = 0, Unicode24 = 1, Unicode30 = 2, UnicodeSizes = 3 };

  FontRegistry();
  ~FontRegistry();
  FontRegistry(const FontRegistry&) = delete;
  FontRegistry& operator=(const FontRegistry&) = delete;

  // The package that strips are read from, and the picture every font draws into (the back buffer).
  void SetPackageName(const char* name) { packageName = name; }
  void SetTarget(Bitmap* backBuffer);

  // Builds a font from the glyph strip in `file` and appends it under `name`. With colorize exactly 1 the font is
  // painted in `colour` with a shadow of shadowOffset (none for 0). 0; E_OUTOFMEMORY; the picture load's failure;
  // E_FAIL when the strip holds no glyphs.
  int32_t AddFont(const char* file, const char* name, int32_t colorize, uint32_t colour, int32_t shadowOffset);
  // The first font of exactly that name (case-sensitive) through GetFont; null for a null name or none.
  Font* FindFont(const char* name) const;
  // Font `index` of the list, or the Unicode font that replaces it while the language needs one (below 24 pixels
  // of line height the 16-pixel font, below 36 the 24-pixel font, else the 30-pixel one). Null out of range.
  Font* GetFont(int32_t index) const;
  // Font `index` of the list itself, never replaced.
  Font* GetListFont(int32_t index) const { return index >= 0 && index < fonts.Count() ? fonts[index] : nullptr; }
  int32_t Count() const { return fonts.Count(); }
  // The list font of that name, never replaced; null when there is none.
  Font* FindListFont(const char* name) const;

  // The fonts of the GUI config: below 240 pixels of screen height the "defaultfonts" set, below 320 the
  // "mobilesmallfonts" set (both children of `configs`), otherwise the config's own "font" children; then the
  // "defaultfonts" set for every name still missing. Logs "Loaded fonts in" with the section watch (or the time
  // taken here without one). A font file that cannot be read stops it with its error and a message naming it.
  int32_t LoadFonts(const TiXmlElement* configs, const TiXmlElement* guiConfig, int32_t screenHeight,
                    Stopwatch* sectionWatch, String& errorText);
  // E_FAIL with a message naming the first font the game draws with unchecked that the config did not define.
  int32_t CheckRequiredFonts(String& errorText) const;

  // The Unicode fonts: whether the chosen language needs them, and the fonts themselves.
  void SetUnicodeLanguage(bool on) { unicodeLanguage = on; }
  bool IsUnicodeLanguage() const { return unicodeLanguage; }
  Font* GetUnicodeFont(int32_t size) const;
  // Maps "f16.dat", "f24.dat" and "f30.dat" (logging each that fails and going on) and gives each the target,
  // the colorized style and a shadow; the 30-pixel font also spacing 2 and leading -2.
  void MapUnicodeFonts();
  void UnmapUnicodeFonts();

 private:
  // Adds the fonts of one list of font elements that are not defined yet.
  int32_t AddFontElements(const TiXmlElement* parent, String& errorText);

  Array<Font*> fonts;  // owned
  Font* unicodeFonts[UnicodeSizes] = {};
  Bitmap* target = nullptr;
  String packageName;
  bool unicodeLanguage = false;
};

// The font names the game draws with without checking that they exist; start-up fails when one is missing.
extern const char* const kRequiredFontNames[];
extern const int32_t kRequiredFontCount;
