// GuiLayout: the positions and sizes of the screen elements, read from the GUI config for a 640 x 480 design and
// moved and stretched to the display picture's size.
#pragma once

#include <cstdint>

#include "engine/core/Point.h"
#include "engine/core/Rect.h"
#include "engine/core/String.h"

class Font;
class TiXmlElement;

// The option menu's share of the layout: its offset, inset and help-text y (MenuOffset, MenuBorder,
// MenuDescOffset), moved with the screen.
struct OptionMenuLayout {
  int32_t offset = 0;
  int32_t inset = 0;
  int32_t descY = 0;
};

// One field per layout key of the GUI config, named as the key; then the values derived from them.
struct GuiLayout {
  int32_t ScrollBorder;
  Point MapPos;
  Point MobileGuiBgPos;
  Point MapSize;
  int32_t InfoIconSize;
  int32_t InfoProgress;
  int32_t InfoHealthBarSize;
  Point InfoPos;
  Point InfoSize;
  Point UnitOrdersPos;
  Point UnitOrderIcons;
  Point GroupPos;
  Point GroupSize;
  Point TacticalPos;
  Point TacticalSize;
  Point TacticalZoom1;
  Point TacticalZoom2;
  Point TacticalZoomIndicator;
  Point TacticalBgPos;
  Point MobileGuiButtonPos;
  Point MobileGuiButtonSize;
  Point MobileGuiHide;
  Point MobileGuiHideSize;
  Point MobileGuiSelectAll;
  Point MobileGuiSelectAllSize;
  Point MobileGuiViewHQ;
  Point MobileGuiViewHQSize;
  Point CommandMenuSize;
  Point CommandMenuPos;
  Point CommandMenuSpacing;
  int32_t CommandIconSize;
  int32_t ButtonSpacing;
  int32_t NumCommandTabs;
  int32_t TabNameLength;
  int32_t MenuBorder;
  int32_t MenuOffset;
  int32_t MenuDescOffset;
  Point CommandPos;
  Point CommandSize;
  Point CommandBgPos;
  Point TextPos;
  Point TextSize;
  int32_t TextScrollDirection;
  Point ItemStatsPos;
  Point ItemStatsSize;
  Point ItemDescPos;
  Point ItemDescSize;
  Point ItemBigIconBgPos;
  Point ItemBigIconPos;
  Point ItemBigIconSize;
  Point ItemStatsBgPos;
  Point ItemDescBgPos;
  int32_t BuildQueueIndicators;
  float BulletStreamLength;
  Point CampaignDialogPos;
  Point CampaignImageOffset;
  Point CampaignImageSize;
  Point CampaignTextOffset;
  Point CampaignTextSize;
  Point CampaignPrevOffset;
  Point CampaignPrevSize;
  Point CampaignNextOffset;
  Point CampaignNextSize;
  Point BriefingDialogPos;
  Point BriefingImageOffset;
  Point BriefingImageSize;
  Point BriefingSceneOffset;
  Point BriefingSceneSize;
  Point BriefingTextOffset;
  Point BriefingTextSize;
  Point BriefingPrevOffset;
  Point BriefingPrevSize;
  Point BriefingNextOffset;
  Point BriefingNextSize;
  int32_t LoadingScreenSpacing;
  Point LoadingUnitIntelPos;
  Point LoadingUnitIntelSize;
  Point LoadingTechIntelPos;
  Point LoadingTechIntelSize;
  Point LoadingDirectivesPos;
  Point LoadingDirectivesSize;
  Point LoadingLocationPos;
  Point LoadingLocationSize;
  Point NamePos;
  Point CreditPos;
  Point PowerPos;
  Point PopulationPos;
  Point UnitTypePos;
  Point GuiStatsPos;
  Point ExitButtonPos;
  Point SelectionButtonPos1;
  Point SelectionButtonPos2;
  int32_t SelectionButtonDir;
  int32_t SelectionButtonSpace;
  Point ChartPos;
  Point ChartSize;
  int32_t ChartDrawSec;
  Point TotalsPos;
  int32_t TotalsColumn;
  Point UpdateRegionUL;
  Point UpdateRegionLR;
  float UpdateGuiRate;

  OptionMenuLayout MenuLayout;

  // Derived once the layout is scaled: the part of the screen that shows the world (UpdateRegionUL to
  // UpdateRegionLR) and the sound events' hearing radius (half its smaller side), its square, loudness and count.
  Rect ViewRect = Rect(0, 0, 0, 0);
  float SoundRadius = 0.0f;
  float SoundRadiusSquared = 0.0f;
  float SoundLoudness = 1.0f;
  int32_t SoundsPlaying = 0;
  // Set on screens narrower than 800 pixels, where the information panel takes the command area.
  bool NarrowGui = false;
};

// The screen the layout is scaled for and the few outside values the scaling uses.
struct GuiScaleInputs {
  int32_t width = 640;
  int32_t height = 480;
  float frameScaleX = 1.0f;         // the frame context's x scale factor (1.0 with high-resolution pictures)
  int32_t fastGui = 0;              // the FastGUI setting
  int32_t briefingDialogWidth = 0;  // width of "briefing dialog.bmp"
};

// The GUI animations (interface backgrounds) the layout loads and moves; the shell keeps them outside the world.
class GuiAnimationList {
 public:
  // Builds one animation from its "animation" element and appends it; 0 or the failure to pass on.
  virtual int32_t LoadAnimation(const TiXmlElement* element) = 0;
  virtual int32_t Count() const = 0;
  // Moves every animation's position by (dx, dy).
  virtual void MoveAll(float dx, float dy) = 0;
  // Destroys and removes the last animation.
  virtual void RemoveLast() = 0;
  // Turns the current frame picture of the first animation into its run list with key colour 0.
  virtual void BuildFirstRunList() = 0;

 protected:
  ~GuiAnimationList() = default;
};

// The first "config" child of `configs` whose "Resolution" is exactly "640 480", whatever the screen size.
// Without one: logs "Resolution %d %d not supported by config file.", sets the error text and returns null.
const TiXmlElement* FindGuiConfig(const TiXmlElement* configs, int32_t width, int32_t height, String& errorText);

// Every layout key with its default for a width x height screen, then the values the config gives. A pair key
// reads "%d %d" (one number changes only the first), an int key "%d" and a float key "%f"; a value that is no
// number leaves the default.
void ReadGuiLayout(const TiXmlElement* guiConfig, int32_t width, int32_t height, GuiLayout& layout);

// Moves and stretches the layout from its 640 x 480 design to the screen: panels follow the bottom edge and the
// centred 1024-pixel area, the loading screen and briefing scale, the world view takes the rest. Moves the GUI
// animations too (may be null). A narrow screen clears the "Menu" font's leading (may be null).
void ScaleGuiLayout(GuiLayout& layout, const GuiScaleInputs& inputs, GuiAnimationList* animations, Font* menuFont);

// The view rectangle and sound values that follow from the scaled layout.
void DeriveViewValues(GuiLayout& layout);

// Builds every "animation" child of the GUI config through the seam; the first failure is returned.
int32_t LoadGuiAnimations(const TiXmlElement* guiConfig, GuiAnimationList& animations);
