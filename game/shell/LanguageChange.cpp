// A language change applied to the Game's pieces: fonts, widgets, the help panel, the players, key bindings,
// menus and captions.
#include "game/shell/LanguageChange.h"

#include <cstdio>
#include <cstdlib>

#include "engine/files/Loader.h"
#include "engine/text/Font.h"
#include "game/interface/TextPanel.h"
#include "game/services/GuiLayout.h"
#include "game/shell/FontRegistry.h"
#include "game/shell/GuiPictures.h"
#include "game/world/PlayerTables.h"

namespace {

// The help panel: the language's tutorial text, or the help page's address, in a box beside the view.
void SetHelpText(const Languages& languages, LanguageContext& context) {
  // The panel is placed from the layout's boxes, so without either one there is nothing to fill
  // and the panel keeps what it had.
  if (context.helpPanel == nullptr || context.layout == nullptr) return;
  const GuiLayout& layout = *context.layout;
  char name[256];
  std::snprintf(name, sizeof(name), "languages\\%s tutorial.txt", languages.GetLanguageCode().Text());
  char* tutorial = nullptr;
  String text;
  // A result of 0 means the file was read; a null buffer still falls through to the address text.
  if (LoadTextFile(name, &tutorial, context.packageName) == 0 && tutorial != nullptr) {
    text = tutorial;
  } else {
    text = languages.GetText(937, "Please visit the following URL for help:");
    if (context.helpAddress != nullptr && context.helpAddress[0] != '\0') {
      text += "\r\n";
      text += context.helpAddress;
    }
  }
  // Both branches meet here; free accepts null, so a failed read that left no buffer needs no case
  // of its own.
  std::free(tutorial);

  const Rect& view = layout.ViewRect;
  const int32_t border = layout.ScrollBorder * context.smoothScrollBorder;
  const int32_t left = view.left + border;
  const int32_t top = layout.TextPos.y + layout.TextSize.y;
  const int32_t widest = view.Width() - 2 * border;
  // At most 400 pixels wide: a view 640 wide with a border of 40 leaves 560 and is held to 400,
  // one 300 wide leaves 220 and takes it all.
  const int32_t right = left + (widest < 400 ? widest : 400);
  // The room below the text area ends at the map or the view's bottom, whichever is higher. With
  // the map at 500, the view's bottom at 700, a border of 40 and a top of 100, lowest is 360 and
  // the box ends at 460.
  const int32_t lowest = (layout.MapPos.y < view.bottom ? layout.MapPos.y : view.bottom) - border - top;
  const int32_t bottom = top + (lowest < 600 ? lowest : 600);
  Font* helpFont = context.fonts != nullptr ? context.fonts->FindFont("Help") : nullptr;
  Bitmap* dialog = context.pictures != nullptr ? context.pictures->Dialog : nullptr;
  context.helpPanel->Set(helpFont, dialog, dialog, left, top, right, bottom, text.Text(), 6, 14);
}

}  // namespace

void ApplyLanguage(Languages& languages, LanguageContext& context) {
  int32_t unused = 0;
  // Without a setting the reference binds to a local 0, so the choice below needs no null case.
  int32_t& language = context.language != nullptr ? *context.language : unused;
  const LanguageLooks looks = languages.ChooseLanguage(context.schema, language, context.packageName);

  FontRegistry* fonts = context.fonts;
  if (fonts != nullptr) {
    fonts->SetUnicodeLanguage(looks.unicode);
    Font* font16 = fonts->GetUnicodeFont(FontRegistry::Unicode16);
    Font* font24 = fonts->GetUnicodeFont(FontRegistry::Unicode24);
    // The 16 font's state stands for the whole mapping. Asking it first keeps a change between two
    // Unicode languages from mapping twice.
    if (looks.unicode && font16 != nullptr && !font16->IsUnicodeMapped()) fonts->MapUnicodeFonts();
    if (font16 != nullptr) {
      font16->SetSpacing(looks.kerning1);
      font16->SetLeading(looks.leading1);
    }
    if (font24 != nullptr) {
      font24->SetSpacing(looks.kerning2);
      font24->SetLeading(looks.leading2);
    }
    if (!looks.unicode && font16 != nullptr && font16->IsUnicodeMapped()) fonts->UnmapUnicodeFonts();
    if (context.layout != nullptr && context.pictures != nullptr) {
      // Widgets get their fonts only after the mapping and metrics above are settled.
      RefreshWidgetFonts(*context.layout, context.widgets, *fonts, *context.pictures, context.smoothScrollBorder);
    }
  }

  // A translated menu takes its own inset; the first language keeps the layout's.
  if (looks.translated && context.layout != nullptr) {
    GuiLayout& layout = *context.layout;
    // Screens up to 480 wide give up the inset; wider ones take half the border in whole pixels,
    // so 9 gives 4.
    layout.MenuLayout.inset = context.screenWidth <= 480 ? 0 : layout.MenuBorder / 2;
    if (fonts != nullptr) ApplyOptionMenuLayout(layout, context.widgets, *fonts);
  }

  // Needs the language chosen above, since both its code and its texts are read.
  SetHelpText(languages, context);

  if (context.players != nullptr) context.players->LoadPlayers(languages.GetTextTable());
  if (context.hooks != nullptr) {
    context.hooks->ReloadKeyBindings();
    context.hooks->BuildMenus();
  }
  SetWidgetCaptions(context.widgets, languages.GetTextTable());
}
