// GuiPictures: the pictures of the user interface, loaded through the picture cache at start-up and kept by name.
#pragma once

#include <cstdint>

#include "engine/core/String.h"
#include "engine/files/ResourceCache.h"
#include "engine/graphics/Bitmap.h"

class ButtonPanel;
class Stopwatch;
class TiXmlElement;

// Plain pointers into the picture cache, one member per picture named after its file (the cache owns them).
// Pictures the game draws unchecked stop start-up when missing, with a message naming the file; the others may
// be missing and stay null.
class GuiPictures {
 public:
  GuiPictures() = default;
  GuiPictures(const GuiPictures&) = delete;
  GuiPictures& operator=(const GuiPictures&) = delete;

  // The cache and package every picture is loaded through, and whether the "hires\" pictures are used.
  void SetSource(ResourceCache<Bitmap>* pictureCache, const char* package, bool hiresPictures);

  // `picture` through the cache: 1 when it was cached, 0 when loaded now, negative on failure.
  int32_t LoadBitmap(const char* name, Bitmap** picture);
  // "gui\<folder>\<name>" through LoadBitmap.
  int32_t LoadGuiBitmap(const char* folder, const char* name, Bitmap** picture);
  // "hires\<name>" ("lowres\" without high-resolution pictures), with ".jpg" added when there is no dot.
  void MakeHiresName(const char* name, String& out) const;

  // The cursor and order symbols, the terrain's track mask, the cloak glyph and the research screen's picture
  // (named by the "Tech" animation of `specialConfig`, may be null). Logs "First file open took" with the watch.
  int32_t LoadBeforeFonts(const TiXmlElement* specialConfig, int32_t screenHeight, Stopwatch* sinceSchema,
                          String& errorText);
  // The tactical map's pictures, the panels' skins and "colors.bmp", after the layout keys are read.
  int32_t LoadAfterLayout(int32_t screenHeight, String& errorText);
  // The button panel's seven pictures (indices 0 to 6), then the dialog skin and the unselect button.
  int32_t LoadButtonPictures(ButtonPanel& buttons, String& errorText);

  // Interface colour n: pixel n of row 0 of "colors.bmp"; 0 when there is no such pixel.
  uint32_t GetGuiColour(int32_t index) const;

  // Before the fonts.
  Bitmap* Cursor = nullptr;
  Bitmap* OrderMove = nullptr;
  Bitmap* Exclamation = nullptr;
  Bitmap* StarRating = nullptr;
  Bitmap* StarRatingGray = nullptr;
  Bitmap* OrderAttack = nullptr;
  Bitmap* Nuke = nullptr;
  Bitmap* MegaUnit = nullptr;
  Bitmap* Gather = nullptr;
  Bitmap* UnitOrders = nullptr;
  Bitmap* RadarBlip = nullptr;
  Bitmap* RadarDot = nullptr;
  Bitmap* GroupMoving = nullptr;
  Bitmap* GroupAttacking = nullptr;
  Bitmap* Medals = nullptr;
  Bitmap* MedalsMega = nullptr;
  Bitmap* TacticalShapes = nullptr;
  Bitmap* TacticalShapesBig = nullptr;
  Bitmap* TacticalSymbols = nullptr;
  Bitmap* IconOrderSelected = nullptr;
  Bitmap* TrackBlendMapSmall = nullptr;
  Bitmap TrackBlendMapCopy;  // owned: the terrain pass changes its copy
  Bitmap* Cloaked = nullptr;
  Bitmap* TechPicture = nullptr;
  float TechPictureScale = 1.0f;  // the research picture's height / 740

  // After the layout.
  Bitmap* TacticalMapBg = nullptr;
  Bitmap* TacticalOverlay = nullptr;
  Bitmap* TacticalZoom = nullptr;
  Bitmap* AdButtonBg = nullptr;
  Bitmap* Command = nullptr;
  Bitmap* TabDisabled = nullptr;
  Bitmap* Tab = nullptr;
  Bitmap* TabHover = nullptr;
  Bitmap* Info1 = nullptr;
  Bitmap* Info3 = nullptr;
  Bitmap* Colors = nullptr;
  Bitmap* StatsBg = nullptr;
  Bitmap* CampaignHeader = nullptr;
  Bitmap* CampaignCheckboxEmpty = nullptr;
  Bitmap* CampaignCheckboxChecked = nullptr;
  Bitmap* CampaignCheckboxFailed = nullptr;
  Bitmap* CampaignDialog2 = nullptr;
  Bitmap* BriefingDialog = nullptr;

  // The button panel's pictures and the dialog's.
  Bitmap* ButtonSmall = nullptr;
  Bitmap* ButtonMed = nullptr;
  Bitmap* ButtonLarge = nullptr;
  Bitmap* ButtonLargeShort = nullptr;
  Bitmap* ButtonFacebook = nullptr;
  Bitmap* ButtonTwitter = nullptr;
  Bitmap* Dialog = nullptr;
  Bitmap* ButtonUnselect = nullptr;

 private:
  // Loads a picture that start-up cannot do without: on failure a log line and a message naming the file.
  int32_t LoadRequired(const char* name, Bitmap** picture, String& errorText);

  ResourceCache<Bitmap>* cache = nullptr;
  String packageName;
  bool hires = true;
};
