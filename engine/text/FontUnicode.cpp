// Mapping a Unicode font file into a font, decoding its glyphs, and the cache of decoded glyphs.
#include <algorithm>
#include <cstring>
#include <new>
#include <utility>

#include "engine/core/EngineLog.h"
#include "engine/core/Result.h"
#include "engine/core/ShownPath.h"
#include "engine/text/Font.h"
#include "engine/text/UnicodeFontFile.h"

namespace {

constexpr uint32_t kInk = 0xFFFFFF;
constexpr uint32_t kGlyphKey = 0xFF00FF;
// The cache keeps up to this many glyphs, fewer when cells are large, within a fixed pixel budget.
constexpr int kMaxCachedGlyphs = 256;
// Slot counts start at 256 and are halved down to this floor, so they stay powers of two, which
// the index mask in GetCachedGlyph relies on. Change either limit only to another power of two.
constexpr int kMinCachedGlyphs = 16;
// The budget is 4 MiB at four bytes a pixel. A 64 by 64 cell fits all 256 slots exactly; a 96 by
// 96 cell halves twice, to 64 slots. At the floor of 16 slots the pool may exceed the budget.
constexpr size_t kGlyphCacheBudget = size_t(4) << 20;

}  // namespace

// All steps that can fail work on locals, so a refused file leaves the font as it was, including
// one already mapped.
bool Font::MapUnicodeFont(const char* fileName) {
  if (!fileName) return false;
  MappedFile file;
  if (file.Open(fileName) != S_OK) return false;
  UnicodeFontInfo info;
  const char* problem = "";
  if (!ValidateUnicodeFontFile(file.Data(), file.Size(), &info, &problem)) {
    EngineLog("Unicode font %s refused: %s\n", ShownPath(fileName).Text(), problem);
    return false;
  }
  // One pixel pool holds every cached glyph, so decoding never allocates once the file is mapped.
  const int cell = std::max(1, info.cellWidth * info.cellHeight);
  int slots = kMaxCachedGlyphs;
  while (slots > kMinCachedGlyphs && size_t(slots) * size_t(cell) * sizeof(uint32_t) > kGlyphCacheBudget) slots /= 2;
  CachedGlyph* cache = new (std::nothrow) CachedGlyph[size_t(slots)];
  uint32_t* pool = new (std::nothrow) uint32_t[size_t(slots) * size_t(cell)];
  Array<uint8_t> codeAdvances;
  if (!cache || !pool || !codeAdvances.SetSize(info.glyphCount, false)) {
    delete[] cache;
    delete[] pool;
    EngineLog("Unicode font %s refused: out of memory\n", ShownPath(fileName).Text());
    return false;
  }
  for (int32_t i = 0; i < info.glyphCount; ++i) {
    UnicodeGlyphRecord record;
    codeAdvances[i] = ReadUnicodeGlyphRecord(file.Data(), i, &record) ? record.advance : 0;
  }
  // The old cache has to go while its slot count and pointers are still in the fields, before the
  // new ones overwrite them.
  UnmapUnicodeFont();
  unicodeFile = std::move(file);
  advances = std::move(codeAdvances);
  advances.SetGrowBy(1);
  glyphCache = cache;
  glyphCachePixels = pool;
  glyphCacheSlots = slots;
  glyphCacheCell = cell;
  unicodeMaxWidth = info.maxWidth;
  unicodeMaxHeight = info.maxHeight;
  unicodeGlyphCount = info.glyphCount;
  glyphHeight = info.maxHeight;
  glyphCount = info.glyphCount;
  firstChar = 0;
  // Mapping replaces any spacing set before, so a caller's own SetSpacing has to come afterwards.
  spacing = 2;
  return true;
}

bool Font::UnmapUnicodeFont() {
  if (!IsUnicodeMapped()) return false;
  unicodeFile.Close();
  FreeGlyphCache();
  return true;
}

// The pictures only wrap cells of the shared pool, so each lets go of its cell before slots and
// pool are deleted.
void Font::FreeGlyphCache() {
  if (glyphCache) {
    for (int i = 0; i < glyphCacheSlots; ++i) glyphCache[i].picture.Detach();
  }
  delete[] glyphCache;
  delete[] glyphCachePixels;
  glyphCache = nullptr;
  glyphCachePixels = nullptr;
  glyphCacheSlots = 0;
  glyphCacheCell = 0;
}

bool Font::DecodeGlyphInto(int index, uint32_t* pixels, int capacity, int& width, int& height, int& yOffset) const {
  if (!IsUnicodeMapped() || index < 0 || index >= unicodeGlyphCount) return false;
  UnicodeGlyphRecord record;
  if (!ReadUnicodeGlyphRecord(unicodeFile.Data(), index, &record)) {
    // A code point the typeface lacks shows as a white box.
    width = unicodeMaxWidth / 2;
    height = unicodeMaxHeight;
    yOffset = 0;
    if (width * height > capacity) return false;
    std::fill(pixels, pixels + width * height, kInk);
    return true;
  }
  width = record.width;
  height = record.height;
  yOffset = record.yOffset;
  const int count = width * height;
  if (count > capacity) return false;
  // Bits run on from row to row without padding, lowest bit first. In a glyph 5 wide, column 2 of
  // row 1 is pixel 7, bit 7 of byte 0; column 3 is bit 0 of byte 1.
  for (int i = 0; i < count; ++i) pixels[i] = (record.bits[i / 8] >> (i % 8)) & 1 ? kInk : kGlyphKey;
  return true;
}

bool Font::DecodeUnicodeGlyph(int index, Bitmap& picture, int& yOffset) const {
  if (!IsUnicodeMapped() || index < 0 || index >= unicodeGlyphCount) return false;
  int width = 0;
  int height = 0;
  int offset = 0;
  // Sizes first (no pixels to fill), then the picture at its own size.
  UnicodeGlyphRecord record;
  if (ReadUnicodeGlyphRecord(unicodeFile.Data(), index, &record)) {
    width = record.width;
    height = record.height;
  } else {
    width = unicodeMaxWidth / 2;
    height = unicodeMaxHeight;
  }
  if (width == 0 || height == 0) {
    // A glyph without pixels, such as a blank, still succeeds, with an empty picture.
    picture.Free();
    yOffset = record.yOffset;
    return true;
  }
  if (!picture.Create(width, height)) return false;
  if (!DecodeGlyphInto(index, picture.pixels, width * height, width, height, offset)) return false;
  yOffset = offset;
  return true;
}

// The low bits of the index choose the slot: with 256 slots, 0x41 and 0x141 share slot 65 and
// evict each other. A returned pointer therefore holds only until another index claims that slot
// or the font is unmapped.
const Font::CachedGlyph* Font::GetCachedGlyph(int index) {
  if (!glyphCache || index < 0) return nullptr;
  CachedGlyph& slot = glyphCache[index & (glyphCacheSlots - 1)];
  if (slot.index == index) return &slot;
  uint32_t* cell = glyphCachePixels + size_t(index & (glyphCacheSlots - 1)) * size_t(glyphCacheCell);
  int width = 0;
  int height = 0;
  int yOffset = 0;
  // The slot counts as empty until picture, offset and index agree again; after a failed decode it
  // stays empty and the next request tries anew.
  slot.index = -1;
  if (!DecodeGlyphInto(index, cell, glyphCacheCell, width, height, yOffset)) return nullptr;
  if (width > 0 && height > 0)
    slot.picture.Attach(cell, width, height);
  else
    slot.picture.Attach(nullptr, 0, 0);
  slot.yOffset = yOffset;
  slot.index = index;
  return &slot;
}
