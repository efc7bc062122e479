// FontRegistry: the game's named fonts built from the GUI config, and the three Unicode fonts that stand in for them.
#include "game/shell/FontRegistry.h"

#include <tinyxml.h>

#include <cstring>
#include <new>

#include "engine/core/Result.h"
#include "engine/files/Loader.h"
#include "engine/core/EngineLog.h"
#include "engine/core/ShownPath.h"
#include "engine/platform/Stopwatch.h"
#include "engine/text/Font.h"
#include "game/services/XmlValues.h"

const char* const kRequiredFontNames[] = {"Buttons", "TechStats", "ChartTotals", "ChartTitle", "ChartAxis"};
const int32_t kRequiredFontCount = static_cast<int32_t>(sizeof(kRequiredFontNames) / sizeof(kRequiredFontNames[0]));

namespace {

const char* const kUnicodeFiles[FontRegistry::UnicodeSizes] = {"f16.dat", "f24.dat", "f30.dat"};
const char* const kUnicodeFailures[FontRegistry::UnicodeSizes] = {"Failed to load f16.\n", "Failed to load f24.\n",
                                                                  "Failed to load f30.\n"};

const char* OrEmpty(const char* text) { return text != nullptr ? text : ""; }

}  // namespace

FontRegistry::FontRegistry() {
  fonts.SetGrowBy(1);
  for (Font*& font : unicodeFonts) font = new (std::nothrow) Font;
}

FontRegistry::~FontRegistry() {
  for (Font* font : fonts) delete font;
  for (Font* font : unicodeFonts) delete font;
}

void FontRegistry::SetTarget(Bitmap* backBuffer) {
  target = backBuffer;
  for (Font* font : fonts) font->SetTarget(backBuffer);
  for (Font* font : unicodeFonts) {
    if (font != nullptr) font->SetTarget(backBuffer);
  }
}

int32_t FontRegistry::AddFont(const char* file, const char* name, int32_t colorize, uint32_t colour,
                              int32_t shadowOffset) {
  Font* font = new (std::nothrow) Font;
  if (font == nullptr) return E_OUTOFMEMORY;
  const int32_t loaded = LoadImageFile(file, &font->GetStrip(), packageName.Text());
  if (Failed(loaded)) {
    delete font;
    return loaded;
  }
  if (!font->BuildGlyphsFromStrip()) {
    delete font;
    return E_FAIL;
  }
  if (!fonts.Add(font)) {
    delete font;
    return E_OUTOFMEMORY;
  }
  if (colorize == 1) {
    FontAppearance look;
    look.style = FontStyleColorized;
    look.colour = colour;
    look.fill = nullptr;
    look.shadow = shadowOffset != 0;
    look.shadowX = shadowOffset;
    look.shadowY = shadowOffset;
    look.shadowColour = 0;
    font->SetAppearance(look);
  }
  font->SetTarget(target);
  font->SetName(name);
  return S_OK;
}

Font* FontRegistry::FindFont(const char* name) const {
  if (name == nullptr) return nullptr;
  for (int32_t i = 0; i < fonts.Count(); ++i) {
    if (fonts[i]->GetName() == name) return GetFont(i);
  }
  return nullptr;
}

Font* FontRegistry::FindListFont(const char* name) const {
  if (name == nullptr) return nullptr;
  for (Font* font : fonts) {
    if (font->GetName() == name) return font;
  }
  return nullptr;
}

Font* FontRegistry::GetFont(int32_t index) const {
  Font* font = GetListFont(index);
  if (font == nullptr || !unicodeLanguage || font->IsUnicodeMapped()) return font;
  const int lineHeight = font->GetLineHeight();
  const int32_t size = lineHeight < 24 ? Unicode16 : lineHeight < 36 ? Unicode24 : Unicode30;
  return unicodeFonts[size] != nullptr ? unicodeFonts[size] : font;
}

Font* FontRegistry::GetUnicodeFont(int32_t size) const {
  return size >= 0 && size < UnicodeSizes ? unicodeFonts[size] : nullptr;
}

void FontRegistry::MapUnicodeFonts() {
  for (int32_t size = 0; size < UnicodeSizes; ++size) {
    Font* font = unicodeFonts[size];
    if (font == nullptr || !font->MapUnicodeFont(kUnicodeFiles[size])) EngineLog("%s", kUnicodeFailures[size]);
    if (font == nullptr) continue;
    font->SetTarget(target);
    font->Appearance().style = FontStyleColorized;
    font->Appearance().shadow = true;
  }
  if (unicodeFonts[Unicode30] != nullptr) {
    unicodeFonts[Unicode30]->SetSpacing(2);
    unicodeFonts[Unicode30]->SetLeading(-2);
  }
}

void FontRegistry::UnmapUnicodeFonts() {
  for (Font* font : unicodeFonts) {
    if (font != nullptr) font->UnmapUnicodeFont();
  }
}

int32_t FontRegistry::AddFontElements(const TiXmlElement* parent, String& errorText) {
  if (parent == nullptr) return S_OK;
  for (const TiXmlElement* element = parent->FirstChildElement("font"); element != nullptr;
       element = element->NextSiblingElement("font")) {
    const char* name = GetXmlProperty(element, "name");
    // A name already defined wins: the config's own fonts come first, the default set only fills the gaps.
    if (FindListFont(name) != nullptr) continue;
    const char* file = GetXmlProperty(element, "File");
    int32_t colorize = 0;
    ScanInt(GetXmlProperty(element, "Colorize"), colorize);
    const int32_t added = AddFont(file, name, colorize, 0xFFFFFF, 1);
    if (Failed(added)) {
      EngineLog("Font %s not found %s\n", OrEmpty(name), ShownPath(file).Text());
      errorText = "Font \"";
      errorText += OrEmpty(name);
      errorText += "\" not found: ";
      errorText += OrEmpty(file);
      return added;
    }
    Font* font = fonts[fonts.Count() - 1];
    int32_t value = 0;
    if (ScanInt(GetXmlProperty(element, "Kerning"), value)) font->SetSpacing(value);
    if (ScanInt(GetXmlProperty(element, "Leading"), value)) font->SetLeading(value);
    int32_t shadow = 0;
    FontAppearance& look = font->Appearance();
    look.shadow = ScanInt(GetXmlProperty(element, "Shadow"), shadow) && shadow != 0;
    // A non-zero offset attribute switches that offset to one pixel, the offset every shadowed font has.
    if (ScanInt(GetXmlProperty(element, "ShadowX"), value) && value != 0) look.shadowX = 1;
    if (ScanInt(GetXmlProperty(element, "ShadowY"), value) && value != 0) look.shadowY = 1;
    const char* shadowColour = GetXmlProperty(element, "ShadowColor");
    if (shadowColour != nullptr) look.shadowColour = ScanColour(shadowColour);
    const char* colour = GetXmlProperty(element, "Color");
    if (colour != nullptr) look.colour = ScanColour(colour);
  }
  return S_OK;
}

int32_t FontRegistry::LoadFonts(const TiXmlElement* configs, const TiXmlElement* guiConfig, int32_t screenHeight,
                                Stopwatch* sectionWatch, String& errorText) {
  Stopwatch ownWatch;
  const TiXmlElement* defaultFonts = configs != nullptr ? configs->FirstChildElement("defaultfonts") : nullptr;
  const TiXmlElement* first = guiConfig;
  if (screenHeight < 240) {
    first = defaultFonts;
  } else if (screenHeight < 320) {
    first = configs != nullptr ? configs->FirstChildElement("mobilesmallfonts") : nullptr;
  }
  int32_t result = AddFontElements(first, errorText);
  if (Succeeded(result)) result = AddFontElements(defaultFonts, errorText);
  if (Failed(result)) return result;
  Stopwatch& watch = sectionWatch != nullptr ? *sectionWatch : ownWatch;
  EngineLog("Loaded fonts in %.1f\n", static_cast<double>(watch.Elapsed()));
  return S_OK;
}

int32_t FontRegistry::CheckRequiredFonts(String& errorText) const {
  for (int32_t i = 0; i < kRequiredFontCount; ++i) {
    if (FindListFont(kRequiredFontNames[i]) != nullptr) continue;
    EngineLog("Font %s is missing from the GUI config\n", kRequiredFontNames[i]);
    errorText = "Font \"";
    errorText += kRequiredFontNames[i];
    errorText += "\" is missing from the GUI config.";
    return E_FAIL;
  }
  return S_OK;
}
