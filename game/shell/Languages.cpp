// Languages: the language list of the schema, the text table of the chosen language and the work of applying it.
#include "game/shell/Languages.h"

#include <tinyxml.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine/files/Loader.h"
#include "engine/core/EngineLog.h"
#include "engine/text/Font.h"
#include "game/interface/TextPanel.h"
#include "game/shell/FontRegistry.h"
#include "game/shell/GuiLayout.h"
#include "game/shell/GuiPictures.h"
#include "game/world/PlayerTables.h"
#include "game/world/XmlValues.h"

namespace {

// Gives null for a missing schema, list or entry alike, so loops that start from it simply run no
// rounds.
const TiXmlElement* FirstLanguage(const TiXmlNode* schema) {
  const TiXmlElement* languages = schema != nullptr ? schema->FirstChildElement("languages") : nullptr;
  return languages != nullptr ? languages->FirstChildElement("language") : nullptr;
}

// The language file name of a code: "languages\qrd <code>.txt".
void TextFileName(const char* code, char* name, size_t size) {
  // The code "de" gives "languages\qrd de.txt"; a name too long for the buffer is cut and still
  // terminated.
  std::snprintf(name, size, "languages\\qrd %s.txt", code);
}

// A code from the schema, "en" when it is missing or empty.
const char* CodeOrEnglish(const char* code) { return code != nullptr && code[0] != '\0' ? code : "en"; }

}  // namespace

Languages::Languages() {
  LanguageNames.SetGrowBy(4);
  // Makes the code valid before any language has been applied.
  code = "en";
}

// Walks the schema once, filling the names and, on a first run, matching codes along the way. The
// index counts every element, matched or not, so it equals the position in LanguageNames that
// SetLanguage later looks up.
FirstRunLanguage Languages::BuildLanguageList(const TiXmlNode* schema, bool firstRun, const char* interfaceCode) {
  FirstRunLanguage choice;
  // Emptied first, so a second call replaces the list instead of appending to it.
  LanguageNames.Free();
  const size_t codeLength = interfaceCode != nullptr ? std::strlen(interfaceCode) : 0;
  int32_t index = 0;
  for (const TiXmlElement* element = FirstLanguage(schema); element != nullptr;
       element = element->NextSiblingElement("language"), ++index) {
    LanguageNames.Add(String(GetXmlProperty(element, "Name")));
    const char* elementCode = GetXmlProperty(element, "Code");
    // An empty interface code would match every language; the system always knows at least "en".
    if (!firstRun || codeLength == 0 || elementCode == nullptr ||
        std::strncmp(elementCode, interfaceCode, codeLength) != 0) {
      continue;
    }
    // The loop goes on after a match, so a later one overrides it: with interface code "de",
    // entries "de" at 1 and "de-ch" at 3 end with 3.
    choice.matched = true;
    choice.language = index;
    int32_t team = 0;
    // hasTeam is set only when the property scans as a number, which tells a default team of 0
    // from none at all.
    if (ScanInt(GetXmlProperty(element, "DefaultTeam"), team)) {
      choice.hasTeam = true;
      choice.playerTeam = team;
    }
    // The first language keeps its voices; a match further down the list turns them off.
    if (index != 0) choice.englishVoicesOff = true;
  }
  return choice;
}

const TextTable* Languages::EnglishReference(const TiXmlNode* schema, const char* packageName) {
  if (!englishTried) {
    // Set before the load, so a missing file is tried and logged once, not at every language
    // change. Later calls return the same table whatever schema or package they pass.
    englishTried = true;
    const TiXmlElement* first = FirstLanguage(schema);
    char name[256];
    TextFileName(CodeOrEnglish(first != nullptr ? GetXmlProperty(first, "Code") : nullptr), name, sizeof(name));
    if (!englishTexts.LoadTextTable(name, packageName)) {
      EngineLog("No English text table %s: translations are checked against the English texts as they are used\n",
                name);
    }
  }
  // An empty table becomes null, which tells the caller there is nothing to check against.
  return englishTexts.Count() > 0 ? &englishTexts : nullptr;
}

// Settles the index, then reads that language's properties, then hands the results on: fonts
// before widgets, the text table before everything that shows text. BuildLanguageList must have
// run on the same schema, because the names it stored are what the index is resolved through.
void Languages::SetLanguage(LanguageContext& context) {
  int32_t unused = 0;
  // A reference to the caller's setting, so the clamping below also corrects the stored value.
  int32_t& language = context.language != nullptr ? *context.language : unused;
  const int32_t count = LanguageNames.Count();
  // Without any language in the schema there is only the built-in one.
  if (count == 0 || language < 0) language = 0;
  // With 3 languages a setting of 7 becomes 2.
  if (count > 0 && language > count - 1) language = count - 1;

  // Code, metrics and the Unicode choice start from defaults on each call, so nothing carries over
  // from the language applied before.
  code = "en";
  const char* unicode = nullptr;
  int32_t kerning1 = 2;
  int32_t kerning2 = 2;
  int32_t leading1 = 1;
  int32_t leading2 = -2;
  if (count > 0) {
    for (const TiXmlElement* element = FirstLanguage(context.schema); element != nullptr;
         element = element->NextSiblingElement("language")) {
      // The element is found by its name rather than by counting; the first one bearing the name
      // decides. Without a match the defaults stand.
      if (!(LanguageNames[language] == GetXmlProperty(element, "Name"))) continue;
      code = CodeOrEnglish(GetXmlProperty(element, "Code"));
      unicode = GetXmlProperty(element, "Unicode");
      ScanInt(GetXmlProperty(element, "Leading1"), leading1);
      ScanInt(GetXmlProperty(element, "Leading2"), leading2);
      ScanInt(GetXmlProperty(element, "Kerning1"), kerning1);
      ScanInt(GetXmlProperty(element, "Kerning2"), kerning2);
      break;
    }
  }
  // Only the exact value "1" counts; a missing property or "true" leaves the flag off.
  UnicodeLanguage = unicode != nullptr && std::strcmp(unicode, "1") == 0;

  FontRegistry* fonts = context.fonts;
  if (fonts != nullptr) {
    fonts->SetUnicodeLanguage(UnicodeLanguage);
    Font* font16 = fonts->GetUnicodeFont(FontRegistry::Unicode16);
    Font* font24 = fonts->GetUnicodeFont(FontRegistry::Unicode24);
    // Mapping comes before the metrics and unmapping after them, and each runs only when the 16
    // font is in the other state, so applying the same language again changes no mapping.
    if (UnicodeLanguage && font16 != nullptr && !font16->IsUnicodeMapped()) fonts->MapUnicodeFonts();
    if (font16 != nullptr) {
      font16->SetSpacing(kerning1);
      font16->SetLeading(leading1);
    }
    if (font24 != nullptr) {
      font24->SetSpacing(kerning2);
      font24->SetLeading(leading2);
    }
    if (!UnicodeLanguage && font16 != nullptr && font16->IsUnicodeMapped()) fonts->UnmapUnicodeFonts();
    if (context.layout != nullptr && context.pictures != nullptr) {
      RefreshWidgetFonts(*context.layout, context.widgets, *fonts, *context.pictures, context.smoothScrollBorder);
    }
  }

  // Set on every call, so going back to language 0 switches translating off again.
  table.SetTranslating(language != 0);
  // Language 0 loads no file here and leaves the menu inset as it is.
  if (language > 0 && language < count) {
    // May be null when no English texts could be read; the translation is loaded all the same.
    const TextTable* reference = EnglishReference(context.schema, context.packageName);
    char name[256];
    TextFileName(code.Text(), name, sizeof(name));
    // A failed load is only logged; the panel, menus and captions below are still refreshed.
    if (!table.LoadTextTable(name, context.packageName, reference)) {
      EngineLog("Language file %s not found: the texts stay English\n", name);
    }
    if (context.layout != nullptr) {
      GuiLayout& layout = *context.layout;
      // Integer half of the border on screens wider than 480, so a border of 12 gives 6; at 480 or
      // less the menu uses its full width.
      layout.MenuLayout.inset = context.screenWidth <= 480 ? 0 : layout.MenuBorder / 2;
      if (fonts != nullptr) ApplyOptionMenuLayout(layout, context.widgets, *fonts);
    }
  }

  // From here on the steps read the new code or the new table, so they must stay below the load.
  SetHelpText(context);

  if (context.players != nullptr) context.players->LoadPlayers(table);
  if (context.hooks != nullptr) {
    context.hooks->ReloadKeyBindings();
    context.hooks->BuildMenus();
  }
  // Outside the hooks' check, so captions change even when no hooks are given.
  SetWidgetCaptions(context.widgets, table);
}

void Languages::SetHelpText(LanguageContext& context) {
  if (context.helpPanel == nullptr || context.layout == nullptr) return;
  const GuiLayout& layout = *context.layout;
  char name[256];
  std::snprintf(name, sizeof(name), "languages\\%s tutorial.txt", code.Text());
  char* tutorial = nullptr;
  String text;
  if (LoadTextFile(name, &tutorial, context.packageName) == 0 && tutorial != nullptr) {
    text = tutorial;
  } else {
    // Text 937 comes from the table just loaded, with the English sentence as its fallback; the
    // address gets a line of its own.
    text = table.GetText(937, "Please visit the following URL for help:");
    if (context.helpAddress != nullptr && context.helpAddress[0] != '\0') {
      text += "\r\n";
      text += context.helpAddress;
    }
  }
  std::free(tutorial);

  const Rect& view = layout.ViewRect;
  // The setting multiplies the layout's border: 10 with a setting of 4 keeps 40 pixels free on
  // each side.
  const int32_t border = layout.ScrollBorder * context.smoothScrollBorder;
  const int32_t left = view.left + border;
  const int32_t top = layout.TextPos.y + layout.TextSize.y;
  const int32_t widest = view.Width() - 2 * border;
  const int32_t right = left + (widest < 400 ? widest : 400);
  const int32_t lowest = (layout.MapPos.y < view.bottom ? layout.MapPos.y : view.bottom) - border - top;
  // At most 600 high, counted from just under the text area.
  const int32_t bottom = top + (lowest < 600 ? lowest : 600);
  // Font and picture are looked up separately, so the panel is still set with its text when either
  // is null.
  Font* helpFont = context.fonts != nullptr ? context.fonts->FindFont("Help") : nullptr;
  Bitmap* dialog = context.pictures != nullptr ? context.pictures->Dialog : nullptr;
  context.helpPanel->Set(helpFont, dialog, dialog, left, top, right, bottom, text.Text(), 6, 14);
}
