// The hand-over of the scaled GUI layout, the named fonts and the GUI pictures to the widgets the Game owns.
#include "game/shell/GuiHandOver.h"

#include "engine/gui/ButtonPanel.h"
#include "engine/gui/MessageDialog.h"
#include "engine/gui/MessageList.h"
#include "engine/gui/OptionMenu.h"
#include "engine/text/Font.h"
#include "game/interface/CommandMenu.h"
#include "game/shell/FontRegistry.h"
#include "game/services/GuiLayout.h"
#include "game/shell/GuiPictures.h"
#include "game/services/GameTexts.h"

namespace {

// Interface colours of "colors.bmp" that the widgets take.
constexpr int32_t kDisabledColour = 14;
// Both colour numbers are pixel columns in row 0 of the colour picture. GetGuiColour answers 0 for
// a column past its edge, so a picture less than 43 pixels wide turns the highlight black without
// any error.
constexpr int32_t kButtonHighlightColour = 42;

// The object overlay's fonts, medal picture, gauge colours and queue pip limit.
void SetOverlayLook(Interface::OverlayLook& look, const GuiLayout& layout, const FontRegistry& fonts,
                    const GuiPictures& pictures) {
  look.utilFont = fonts.FindFont("Util");
  look.messagesFont = fonts.FindFont("Messages");
  look.medals = pictures.Medals;
  // Entry n of the palette is interface colour n, so drawing code can use the same numbers as the
  // picture. The bound comes from the array itself and follows a change of its size.
  for (int32_t index = 0; index < int32_t(sizeof(look.palette) / sizeof(look.palette[0])); ++index)
    look.palette[index] = pictures.GetGuiColour(index);
  // Zero and negative values both count as unset: 4 stays 4, while 0 or -1 becomes 6.
  look.queuePipLimit = layout.BuildQueueIndicators > 0 ? layout.BuildQueueIndicators : 6;
  look.moveOrder = pictures.OrderMove;
  look.attackOrder = pictures.OrderAttack;
  look.gather = pictures.Gather;
}

// The panels' and the unit index's target, fonts, pictures and colours.
void SetPanelLook(PanelLook& look, Bitmap* target, const FontRegistry& fonts, const GuiPictures& pictures) {
  // The back buffer and the pictures are borrowed, so they must outlive the look or be handed over
  // again when replaced.
  look.target = target;
  look.itemStats = fonts.FindFont("ItemStats");
  look.itemDesc = fonts.FindFont("ItemDesc");
  look.status = fonts.FindFont("Status");
  look.groupIcon = fonts.FindFont("GroupIcon");
  look.radar = fonts.FindFont("Radar");
  look.messages = fonts.FindFont("Messages");
  look.menu = fonts.FindFont("Menu");
  look.techStats = fonts.FindFont("TechStats");
  look.buttons = fonts.FindFont("Buttons");
  look.info1 = pictures.Info1;
  look.info3 = pictures.Info3;
  look.unitOrders = pictures.UnitOrders;
  look.medals = pictures.Medals;
  look.medalsMega = pictures.MedalsMega;
  for (int32_t index = 0; index < PanelLook::kPaletteSize; ++index) look.palette[index] = pictures.GetGuiColour(index);
}

// Kept apart from the rest of the menu's set-up so that RefreshWidgetFonts can swap the fonts
// without laying the menu out again or changing the selected tab.
void SetCommandMenuFonts(CommandMenu& menu, const FontRegistry& fonts) {
  menu.TabFont = fonts.FindFont("CommandTab");
  menu.IconFont = fonts.FindFont("CommandIcon");
}

// The command panel's overlays: their font, the active order's frame and the colours.
void SetCommandLook(Interface::CommandLook& look, const FontRegistry& fonts, const GuiPictures& pictures) {
  look.info = fonts.FindFont("CommandInfo");
  look.orderSelected = pictures.IconOrderSelected;
  for (int32_t index = 0; index < Interface::CommandLook::kPaletteSize; ++index)
    look.palette[index] = pictures.GetGuiColour(index);
}

}  // namespace

// Needs GuiPictures::LoadAfterLayout to have succeeded: before that the colour picture is null and
// every colour read here would be 0. The dialog is left to SetDialogStyle, because its skin
// arrives later, with LoadButtonPictures.
void HandOverGuiLayout(GuiLayout& layout, const GuiWidgets& widgets, const FontRegistry& fonts,
                       const GuiPictures& pictures, int32_t screenHeight) {
  DeriveViewValues(layout);

  if (widgets.buttons != nullptr) {
    widgets.buttons->SetHighlightColour(pictures.GetGuiColour(kButtonHighlightColour));
    // This is the plain value 0, not a lookup of interface colour 0, which may be any colour the
    // picture holds there.
    widgets.buttons->SetKeyColour(0);
  }

  if (widgets.messages != nullptr) {
    widgets.messages->SetBox(layout.TextPos.x, layout.TextPos.y, layout.TextSize.x, layout.TextSize.y);
    // A step of 0 would draw every message on the same line; 0 is the config's default, meaning downwards.
    widgets.messages->SetLineStep(layout.TextScrollDirection != 0 ? layout.TextScrollDirection : 1);
  }

  if (widgets.commandMenu != nullptr) {
    CommandMenu& menu = *widgets.commandMenu;
    menu.Target = widgets.backBuffer;
    SetCommandMenuFonts(menu, fonts);
    // The background and the three tab frames are optional pictures, so each of these four
    // pointers may be null.
    menu.Background = pictures.Command;
    menu.SelectedTabFrame = pictures.Tab;
    menu.HoverTabFrame = pictures.TabHover;
    // A tab that is neither selected nor hovered takes the picture named for disabled tabs; there
    // is no separate one for the normal state.
    menu.NormalTabFrame = pictures.TabDisabled;
    menu.DisabledColour = pictures.GetGuiColour(kDisabledColour);
    menu.BackgroundPos = layout.CommandBgPos;
    menu.SetLayout(layout.CommandPos.x, layout.CommandPos.y, layout.CommandSize.x, layout.CommandSize.y,
                   layout.CommandMenuPos.x, layout.CommandMenuPos.y, layout.CommandMenuSize.x, layout.CommandMenuSize.y,
                   layout.NumCommandTabs, layout.CommandIconSize, layout.ButtonSpacing);
    menu.TabSpacing = layout.CommandMenuSpacing;
    // A repeated hand-over also brings the menu back to this tab, whichever one was open.
    menu.SelectTab(2);
  }

  if (widgets.optionMenu != nullptr) {
    ApplyOptionMenuLayout(layout, widgets, fonts);
    // Only the hand-over switches the arrows off; ApplyOptionMenuLayout, which also runs on a font
    // refresh, makes no such call.
    widgets.optionMenu->SetArrows(false);
  }
  if (widgets.overlay != nullptr) SetOverlayLook(*widgets.overlay, layout, fonts, pictures);
  if (widgets.commandLook != nullptr) SetCommandLook(*widgets.commandLook, fonts, pictures);
  if (widgets.panels != nullptr) SetPanelLook(*widgets.panels, widgets.backBuffer, fonts, pictures);
  Font* menuFont = fonts.FindListFont("Menu");
  // The leading is set on the font object itself, so it affects all text drawn with it, not just
  // one widget. A screen 720 high gets 4; one of exactly 768 keeps the font's own leading.
  if (screenHeight < 768 && menuFont != nullptr) menuFont->SetLeading(4);
}

void ApplyOptionMenuLayout(const GuiLayout& layout, const GuiWidgets& widgets, const FontRegistry& fonts) {
  if (widgets.optionMenu == nullptr) return;
  // The rows get a dark backing and the selected one a soft bar, so the menu reads over sky, sea and game alike.
  widgets.optionMenu->SetLayout(widgets.backBuffer, fonts.FindFont("Menu"), fonts.FindFont("MenuDesc"),
                                layout.MenuLayout.offset, layout.MenuLayout.inset, false, 2, layout.MenuLayout.descY,
                                4);
}

// Call it after GuiPictures::LoadButtonPictures, since the skin pointer is null until then.
void SetDialogStyle(const GuiLayout& layout, const GuiWidgets& widgets, const FontRegistry& fonts,
                    const GuiPictures& pictures, int32_t smoothScrollBorder) {
  if (widgets.dialog == nullptr) return;
  const int32_t smooth = layout.ScrollBorder * smoothScrollBorder;
  // The margin is twice the larger of the plain and the multiplied border. With a border of 10, a
  // factor of 3 gives 30 and a margin of 60; a factor of 0 or 1 gives 20.
  const int32_t margin = 2 * (layout.ScrollBorder > smooth ? layout.ScrollBorder : smooth);
  widgets.dialog->SetStyle(fonts.FindFont("Help"), pictures.Dialog, pictures.Dialog, nullptr, nullptr, 80, 360, margin,
                           nullptr, DialogCentred);
}

// Passes the looks' pictures and colours again along with the fonts, which is harmless as they
// come from the same source. The border factor must match the one used before, or the dialog's
// margin changes too.
void RefreshWidgetFonts(const GuiLayout& layout, const GuiWidgets& widgets, const FontRegistry& fonts,
                        const GuiPictures& pictures, int32_t smoothScrollBorder) {
  if (widgets.commandMenu != nullptr) SetCommandMenuFonts(*widgets.commandMenu, fonts);
  if (widgets.overlay != nullptr) SetOverlayLook(*widgets.overlay, layout, fonts, pictures);
  if (widgets.commandLook != nullptr) SetCommandLook(*widgets.commandLook, fonts, pictures);
  if (widgets.panels != nullptr) SetPanelLook(*widgets.panels, widgets.backBuffer, fonts, pictures);
  // This call and the next do their own null checks, unlike the four setters above.
  ApplyOptionMenuLayout(layout, widgets, fonts);
  SetDialogStyle(layout, widgets, fonts, pictures, smoothScrollBorder);
}

// The texts are looked up during the call, so the table must already hold the new language.
void SetWidgetCaptions(const GuiWidgets& widgets, const GameTexts& texts) {
  if (widgets.dialog != nullptr) {
    widgets.dialog->SetCaptions(texts.GetText(227, "YES"), texts.GetText(229, "NO"), texts.GetText(48, "OK"));
  }
  // The panel keeps copies of its captions; forgetting the layout makes the screen add them again, translated.
  if (widgets.buttons != nullptr) widgets.buttons->ClearButtons();
}
