// The widgets a language switch re-captions, shared by the language tests and the language switch benchmark.
#pragma once

#include <tinyxml.h>

#include <cstdint>

#include "engine/graphics/Bitmap.h"
#include "engine/gui/ButtonPanel.h"
#include "engine/gui/MessageDialog.h"
#include "engine/gui/OptionMenu.h"
#include "game/interface/CommandMenu.h"
#include "game/interface/TextPanel.h"
#include "game/shell/FontRegistry.h"
#include "game/services/GuiLayout.h"
#include "game/shell/GuiPictures.h"
#include "game/shell/LanguageChange.h"
#include "game/world/PlayerTables.h"

namespace testsupport {

// Every widget and table SetLanguage reaches, for a 1024 x 768 screen, and the context that points at them.
struct LanguageWidgets {
  static constexpr int32_t kWidth = 1024;
  static constexpr int32_t kHeight = 768;

  // Reads the gui config element and scales the layout to the screen.
  void LayOut(const TiXmlElement* config) {
    ReadGuiLayout(config, kWidth, kHeight, layout);
    GuiScaleInputs inputs;
    inputs.width = kWidth;
    inputs.height = kHeight;
    ScaleGuiLayout(layout, inputs, nullptr, nullptr);
  }

  // Points the context at the schema, the chosen language number and the widgets; the help address, the scroll
  // border and the hooks are the caller's.
  void Connect(const TiXmlDocument& schema) {
    context.schema = &schema;
    context.language = &language;
    context.screenWidth = kWidth;
    context.fonts = &fonts;
    context.layout = &layout;
    context.pictures = &pictures;
    context.widgets.backBuffer = &screen;
    context.widgets.buttons = &buttons;
    context.widgets.dialog = &dialog;
    context.widgets.optionMenu = &optionMenu;
    context.widgets.commandMenu = &commandMenu;
    context.helpPanel = &helpPanel;
    context.players = &players;
  }

  FontRegistry fonts;
  Bitmap screen;
  Bitmap skin;
  GuiPictures pictures;
  GuiLayout layout;
  ButtonPanel buttons;
  MessageDialog dialog;
  OptionMenu optionMenu;
  CommandMenu commandMenu;
  TextPanel helpPanel;
  PlayerTables players;
  int32_t language = 0;
  LanguageContext context;
};

}  // namespace testsupport
