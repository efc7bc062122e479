// Font: glyph-strip and Unicode-file fonts, single lines, printf forms, word-wrapped boxes and measuring.
#pragma once

#include <cstdarg>
#include <cstddef>
#include <cstdint>

#include "engine/core/Array.h"
#include "engine/core/String.h"
#include "engine/graphics/Bitmap.h"
#include "engine/os/FileIO.h"

class Glyph;

// How DrawGlyph puts one glyph down; other values draw nothing.
enum FontStyle : int32_t {
  FontStyleKeyed = 0,      // coloured glyphs on 0xFF00FF, drawn keyed
  FontStyleColorized = 1,  // the green channel is coverage; painted in the font's colour
  FontStyleTextured = 2,   // the fill bitmap drawn through the glyph
  FontStylePlain = 3,      // a plain copy of the glyph
};

// Flag bits of every text call.
enum TextFlags : int32_t {
  TextCentre = 1,
  TextRight = 2,
  TextMeasureOnly = 4,
  TextPrintf = 8,      // set by the printf forms; in a box it keeps blanks at the start of lines
  TextOutline = 0x10,  // the shadow of the colorized style is drawn on all four diagonals
};

// Kinds of glyph objects CreateGlyphs builds.
enum GlyphKind : int32_t {
  GlyphKindNone = 0,
  GlyphKindMasked = 1,
  GlyphKindRunList = 2,
  GlyphKindBitmap = 3,
};

// The drawing settings of a font, installed as one block by the font set-up and the message dialog.
struct FontAppearance {
  int32_t style = FontStyleKeyed;
  bool shadow = false;
  int32_t shadowX = 1;
  int32_t shadowY = 1;
  uint32_t shadowColour = 0;
  uint32_t colour = 0xFFFFFF;
  Bitmap* fill = nullptr;  // the texture of the textured style, not owned
  uint32_t reserved = 0;
};

// Texts are UTF-8. A Unicode font decodes them to UTF-16 and draws from its mapped file; a strip font
// maps each character to the Windows-1252 code page of its strip (codes 32 to 255) as it measures and
// draws, and takes a byte that starts no well-formed sequence as a code of that page.
class Font {
 public:
  // Largest spacing or leading, either way, in pixels.
  static constexpr int kMaxSpacing = 256;
  Font();
  ~Font();
  Font(const Font&) = delete;
  Font& operator=(const Font&) = delete;

  // Set-up and properties. The set-up loads the strip picture into GetStrip(), then builds the glyph table.
  Bitmap& GetStrip() { return strip; }
  bool BuildGlyphsFromStrip();
  void SetTarget(Bitmap* newTarget) { target = newTarget; }
  Bitmap* GetTarget() const { return target; }
  // Spacing and leading come from language data; they are held within kMaxSpacing either way, so text
  // positions built from them stay far inside 32 bits.
  void SetSpacing(int value) {
    spacing = value < -kMaxSpacing ? -kMaxSpacing : value > kMaxSpacing ? kMaxSpacing : value;
  }
  void SetLeading(int value) {
    leading = value < -kMaxSpacing ? -kMaxSpacing : value > kMaxSpacing ? kMaxSpacing : value;
  }
  int GetSpacing() const { return spacing; }
  int GetLeading() const { return leading; }
  void SetName(const char* newName) { name = newName; }
  const String& GetName() const { return name; }
  void SetAppearance(const FontAppearance& value) { appearance = value; }
  const FontAppearance& GetAppearance() const { return appearance; }
  FontAppearance& Appearance() { return appearance; }
  // Number of glyphs the font knows and the code of the first.
  int GetGlyphCount() const { return advances.Count(); }
  int GetFirstChar() const { return firstChar; }
  int GetGlyphHeight() const { return glyphHeight; }
  // A font draws when its strip has pixels or a Unicode file is mapped.
  bool IsReady() const { return IsUnicodeMapped() || strip.pixels != nullptr; }

  // Unicode font files.
  bool IsUnicodeMapped() const { return unicodeFile.IsOpen(); }
  // Maps and checks the whole file; a file that fails the check is refused with a log line.
  bool MapUnicodeFont(const char* fileName);
  bool UnmapUnicodeFont();
  // Decodes glyph `index` into a new picture (white ink on the key colour 0xFF00FF).
  bool DecodeUnicodeGlyph(int index, Bitmap& picture, int& yOffset) const;

  // Measuring.
  int GetCharAdvance(uint16_t code) const;
  int GetLineHeight() const;
  int GetTextWidth(const char* text) const;
  int GetWordWidth(const char* text) const;
  int GetSpaceWidth() const;
  int MeasureTextBox(const char* text, int width, int* widest);

  // Drawing; x and y are the text's top left unless a flag says otherwise.
  int DrawString(Bitmap* into, int x, int y, int flags, const char* text);
  int DrawText(int x, int y, int flags, const char* text);
  int Printf(int x, int y, int flags, const char* format, ...) __attribute__((format(printf, 5, 6)));
  int PrintfTo(Bitmap* into, int x, int y, int flags, const char* format, ...) __attribute__((format(printf, 6, 7)));
  // Lays out the text in a box of width (or -1) by height (or -1); returns the number of lines. `end`
  // receives the first character not laid out, `widest` the widest line; reveal < 0 shows every byte.
  int DrawTextBox(Bitmap* into, int x, int y, int width, int height, int flags, const char* text, const char** end,
                  int* widest, int reveal);
  int PrintfBox(int x, int y, int width, int height, const char* format, ...) __attribute__((format(printf, 6, 7)));
  int PrintfBoxTo(Bitmap* into, int x, int y, int width, int height, int flags, const char* format, ...)
      __attribute__((format(printf, 8, 9)));
  void DrawGlyph(Bitmap* into, int index, int x, int y, int flags);

  // Glyph objects cut from the strip.
  bool CreateGlyphs(int kind);
  void FreeGlyphs();

 private:
  // A decoded Unicode glyph kept for the next draw.
  struct CachedGlyph {
    int32_t index = -1;
    int32_t yOffset = 0;
    Bitmap picture;  // wraps a cell of the cache's pixel pool
  };

  // Width of `length` bytes of UTF-8 text; *drawable is cleared when a Unicode font cannot decode them.
  int MeasureRun(const uint8_t* text, size_t length, bool* drawable) const;
  int DrawRun(Bitmap* into, int x, int y, int flags, const uint8_t* text, size_t length);
  int VPrintfTo(Bitmap* into, int x, int y, int flags, const char* format, va_list arguments);
  void PutGlyph(Bitmap* into, const Bitmap& source, int sx, int sy, int w, int h, int x, int y, int flags, int lineTop,
                int advance);
  const CachedGlyph* GetCachedGlyph(int index);
  bool DecodeGlyphInto(int index, uint32_t* pixels, int capacity, int& width, int& height, int& yOffset) const;
  void FreeGlyphCache();

  Bitmap strip;
  Array<uint8_t> advances;
  Array<uint16_t> stripX;
  Bitmap* target = nullptr;
  int spacing = 0;
  int leading = 0;
  int glyphKind = GlyphKindNone;
  String name;
  int glyphCount = 224;
  int firstChar = 32;
  int glyphHeight = 0;
  MappedFile unicodeFile;
  int unicodeMaxWidth = 0;
  int unicodeMaxHeight = 0;
  int unicodeGlyphCount = 0;
  FontAppearance appearance;
  Array<Glyph*> glyphs;
  // Direct-mapped cache of decoded Unicode glyphs over one pixel pool, so steady drawing allocates nothing.
  CachedGlyph* glyphCache = nullptr;
  uint32_t* glyphCachePixels = nullptr;
  int glyphCacheSlots = 0;
  int glyphCacheCell = 0;
};

// Splits a writable text in place at every delimiter: a pointer to each piece is appended and every
// delimiter is overwritten with NULs. Consecutive delimiters give empty pieces, a delimiter at the very
// end gives no empty last piece, and an empty text gives none.
void SplitTextInPlace(char* text, const char* delimiter, Array<char*>& pieces);
