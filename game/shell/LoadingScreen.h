// The loading screen: where its parts go and how they are drawn, apart from gathering what they say.
#pragma once

#include <cstdint>

#include "engine/core/Array.h"
#include "engine/core/Point.h"
#include "engine/core/Rect.h"
#include "engine/core/String.h"

class Bitmap;
class Font;
struct GuiLayout;

// Where each part of the loading screen goes: every heading above its box, the game's settings on a backing
// over the climate's picture, the tip's heading below that picture, and nothing overlapping another part.
struct LoadingScreenLayout {
  Rect unitHeading;
  Rect unitBox;
  Rect techHeading;
  Rect techBox;
  Rect preview;      // the climate's picture
  Rect settingsBox;  // the game's settings, inside the picture on a dark backing
  Rect tipHeading;
  Rect tipBox;
};

// The sizes the layout depends on beside the GUI layout: the screen, the heading and text fonts' line heights,
// and the settings' widest line and number of lines.
struct LoadingScreenMeasures {
  int32_t width = 0;
  int32_t height = 0;
  int32_t headingHeight = 0;
  int32_t lineHeight = 0;
  int32_t settingsWidth = 0;
  int32_t settingsLines = 0;
};

// The loading bar runs across the screen at this fraction of its height; nothing of the screen goes below it.
constexpr float kLoadingBarHeight = 0.9f;

LoadingScreenLayout LayOutLoadingScreen(const GuiLayout& layout, const LoadingScreenMeasures& measures);

// One panel of text: its heading, then a title line, the text wrapped in the box and a line of facts; or, for
// a described type, only the backing, the caller drawing the description into the box.
struct LoadingPanel {
  String heading;
  String title;
  String text;
  String facts;
  bool described = false;
};

// What the loading screen shows, gathered by the game.
struct LoadingScreenContent {
  const Bitmap* background = nullptr;  // drawn twice side by side from the top left
  const Bitmap* preview = nullptr;     // the climate's picture, shown from previewOffset
  Point previewOffset{0, 0};
  String notice;
  Array<String> settings;
  LoadingPanel tip;  // only its heading and text are shown
  LoadingPanel unit;
  LoadingPanel tech;
};

// The fonts of the notice line, of the headings and of every other text; a missing one leaves its texts out.
struct LoadingScreenFonts {
  Font* notice = nullptr;
  Font* heading = nullptr;
  Font* text = nullptr;
};

// Draws the whole loading screen into the target; where its parts went.
LoadingScreenLayout DrawLoadingScreen(Bitmap& target, const GuiLayout& layout, const LoadingScreenFonts& fonts,
                                      const LoadingScreenContent& content);
