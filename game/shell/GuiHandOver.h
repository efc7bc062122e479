// The hand-over of the scaled GUI layout, the named fonts and the GUI pictures to the widgets the Game owns.
#pragma once

#include <cstdint>

#include "game/interface/Interface.h"

class Bitmap;
class ButtonPanel;
class CommandMenu;
class FontRegistry;
class GameTexts;
class GuiPictures;
class MessageDialog;
class MessageList;
class OptionMenu;
struct GuiLayout;

// The widgets that take a share of the layout; any of them may be null and is then left out.
struct GuiWidgets {
  Bitmap* backBuffer = nullptr;
  ButtonPanel* buttons = nullptr;
  MessageDialog* dialog = nullptr;
  OptionMenu* optionMenu = nullptr;
  MessageList* messages = nullptr;
  CommandMenu* commandMenu = nullptr;
  Interface::OverlayLook* overlay = nullptr;
  Interface::CommandLook* commandLook = nullptr;
  PanelLook* panels = nullptr;
};

// After ScaleGuiLayout: the view and sound values, the colours of "colors.bmp", the message list's box, the
// command menu's pictures, fonts and layout (tab 2 selected), the option menu's layout without arrows.
void HandOverGuiLayout(GuiLayout& layout, const GuiWidgets& widgets, const FontRegistry& fonts,
                       const GuiPictures& pictures, int32_t screenHeight);
// The option menu's target, its "Menu" and "MenuDesc" fonts and the layout's offset, inset and help-text y.
void ApplyOptionMenuLayout(const GuiLayout& layout, const GuiWidgets& widgets, const FontRegistry& fonts);
// After the button pictures: the message dialog's "Help" font, "dialog.bmp" skin, widths and margin.
void SetDialogStyle(const GuiLayout& layout, const GuiWidgets& widgets, const FontRegistry& fonts,
                    const GuiPictures& pictures, int32_t smoothScrollBorder);
// Looks the widgets' fonts up again, since a language change may hand out Unicode fonts in their place.
void RefreshWidgetFonts(const GuiLayout& layout, const GuiWidgets& widgets, const FontRegistry& fonts,
                        const GuiPictures& pictures, int32_t smoothScrollBorder);
// Sets the captions the widgets keep from the text table again: the dialog's YES, NO and OK, and the button
// panel's, whose current screen adds its buttons anew in the new language.
void SetWidgetCaptions(const GuiWidgets& widgets, const GameTexts& texts);
