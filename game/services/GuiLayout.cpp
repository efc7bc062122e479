// GuiLayout: the positions and sizes of the screen elements, read from the GUI config for a 640 x 480 design and
// moved and stretched to the display picture's size.
#include "game/services/GuiLayout.h"

#include <tinyxml.h>

#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <initializer_list>

#include "engine/core/Result.h"
#include "engine/core/EngineLog.h"
#include "engine/text/Font.h"
#include "game/services/XmlValues.h"

namespace {

// The kind fixes the C++ type behind an entry's offset: Int means int32_t, Float means float and
// Pair means Point. Both switches in ReadGuiLayout rely on this, and a new kind needs a case in
// each.
enum class GuiKeyKind { Int, Float, Pair };

// One row ties an XML attribute name to a field of GuiLayout. The compiler does not compare kind
// with the field's real type, so a row with the wrong kind would read and write the wrong bytes.
struct GuiKey {
  const char* name;
  GuiKeyKind kind;
  // Byte distance of the field from the start of GuiLayout, taken with offsetof, so reordering the
  // struct's members needs no change in the table.
  size_t offset;
};

// Every layout key in reading order with the field it fills.
const GuiKey kGuiKeys[] = {
    {"ScrollBorder", GuiKeyKind::Int, offsetof(GuiLayout, ScrollBorder)},
    {"MapPos", GuiKeyKind::Pair, offsetof(GuiLayout, MapPos)},
    {"MobileGuiBgPos", GuiKeyKind::Pair, offsetof(GuiLayout, MobileGuiBgPos)},
    {"MapSize", GuiKeyKind::Pair, offsetof(GuiLayout, MapSize)},
    {"InfoIconSize", GuiKeyKind::Int, offsetof(GuiLayout, InfoIconSize)},
    {"InfoProgress", GuiKeyKind::Int, offsetof(GuiLayout, InfoProgress)},
    {"InfoHealthBarSize", GuiKeyKind::Int, offsetof(GuiLayout, InfoHealthBarSize)},
    {"InfoPos", GuiKeyKind::Pair, offsetof(GuiLayout, InfoPos)},
    {"InfoSize", GuiKeyKind::Pair, offsetof(GuiLayout, InfoSize)},
    {"UnitOrdersPos", GuiKeyKind::Pair, offsetof(GuiLayout, UnitOrdersPos)},
    {"UnitOrderIcons", GuiKeyKind::Pair, offsetof(GuiLayout, UnitOrderIcons)},
    {"GroupPos", GuiKeyKind::Pair, offsetof(GuiLayout, GroupPos)},
    {"GroupSize", GuiKeyKind::Pair, offsetof(GuiLayout, GroupSize)},
    {"TacticalPos", GuiKeyKind::Pair, offsetof(GuiLayout, TacticalPos)},
    {"TacticalSize", GuiKeyKind::Pair, offsetof(GuiLayout, TacticalSize)},
    {"TacticalZoom1", GuiKeyKind::Pair, offsetof(GuiLayout, TacticalZoom1)},
    {"TacticalZoom2", GuiKeyKind::Pair, offsetof(GuiLayout, TacticalZoom2)},
    {"TacticalZoomIndicator", GuiKeyKind::Pair, offsetof(GuiLayout, TacticalZoomIndicator)},
    {"TacticalBgPos", GuiKeyKind::Pair, offsetof(GuiLayout, TacticalBgPos)},
    {"MobileGuiButtonPos", GuiKeyKind::Pair, offsetof(GuiLayout, MobileGuiButtonPos)},
    {"MobileGuiButtonSize", GuiKeyKind::Pair, offsetof(GuiLayout, MobileGuiButtonSize)},
    {"MobileGuiHide", GuiKeyKind::Pair, offsetof(GuiLayout, MobileGuiHide)},
    {"MobileGuiHideSize", GuiKeyKind::Pair, offsetof(GuiLayout, MobileGuiHideSize)},
    {"MobileGuiSelectAll", GuiKeyKind::Pair, offsetof(GuiLayout, MobileGuiSelectAll)},
    {"MobileGuiSelectAllSize", GuiKeyKind::Pair, offsetof(GuiLayout, MobileGuiSelectAllSize)},
    {"MobileGuiViewHQ", GuiKeyKind::Pair, offsetof(GuiLayout, MobileGuiViewHQ)},
    {"MobileGuiViewHQSize", GuiKeyKind::Pair, offsetof(GuiLayout, MobileGuiViewHQSize)},
    {"CommandMenuSize", GuiKeyKind::Pair, offsetof(GuiLayout, CommandMenuSize)},
    {"CommandMenuPos", GuiKeyKind::Pair, offsetof(GuiLayout, CommandMenuPos)},
    {"CommandMenuSpacing", GuiKeyKind::Pair, offsetof(GuiLayout, CommandMenuSpacing)},
    {"CommandIconSize", GuiKeyKind::Int, offsetof(GuiLayout, CommandIconSize)},
    {"ButtonSpacing", GuiKeyKind::Int, offsetof(GuiLayout, ButtonSpacing)},
    {"NumCommandTabs", GuiKeyKind::Int, offsetof(GuiLayout, NumCommandTabs)},
    {"TabNameLength", GuiKeyKind::Int, offsetof(GuiLayout, TabNameLength)},
    {"MenuBorder", GuiKeyKind::Int, offsetof(GuiLayout, MenuBorder)},
    {"MenuOffset", GuiKeyKind::Int, offsetof(GuiLayout, MenuOffset)},
    {"MenuDescOffset", GuiKeyKind::Int, offsetof(GuiLayout, MenuDescOffset)},
    {"CommandPos", GuiKeyKind::Pair, offsetof(GuiLayout, CommandPos)},
    {"CommandSize", GuiKeyKind::Pair, offsetof(GuiLayout, CommandSize)},
    {"CommandBgPos", GuiKeyKind::Pair, offsetof(GuiLayout, CommandBgPos)},
    {"TextPos", GuiKeyKind::Pair, offsetof(GuiLayout, TextPos)},
    {"TextSize", GuiKeyKind::Pair, offsetof(GuiLayout, TextSize)},
    {"TextScrollDirection", GuiKeyKind::Int, offsetof(GuiLayout, TextScrollDirection)},
    {"ItemStatsPos", GuiKeyKind::Pair, offsetof(GuiLayout, ItemStatsPos)},
    {"ItemStatsSize", GuiKeyKind::Pair, offsetof(GuiLayout, ItemStatsSize)},
    {"ItemDescPos", GuiKeyKind::Pair, offsetof(GuiLayout, ItemDescPos)},
    {"ItemDescSize", GuiKeyKind::Pair, offsetof(GuiLayout, ItemDescSize)},
    {"ItemBigIconBgPos", GuiKeyKind::Pair, offsetof(GuiLayout, ItemBigIconBgPos)},
    {"ItemBigIconPos", GuiKeyKind::Pair, offsetof(GuiLayout, ItemBigIconPos)},
    {"ItemBigIconSize", GuiKeyKind::Pair, offsetof(GuiLayout, ItemBigIconSize)},
    {"ItemStatsBgPos", GuiKeyKind::Pair, offsetof(GuiLayout, ItemStatsBgPos)},
    {"ItemDescBgPos", GuiKeyKind::Pair, offsetof(GuiLayout, ItemDescBgPos)},
    {"BuildQueueIndicators", GuiKeyKind::Int, offsetof(GuiLayout, BuildQueueIndicators)},
    {"BulletStreamLength", GuiKeyKind::Float, offsetof(GuiLayout, BulletStreamLength)},
    {"CampaignDialogPos", GuiKeyKind::Pair, offsetof(GuiLayout, CampaignDialogPos)},
    {"CampaignImageOffset", GuiKeyKind::Pair, offsetof(GuiLayout, CampaignImageOffset)},
    {"CampaignImageSize", GuiKeyKind::Pair, offsetof(GuiLayout, CampaignImageSize)},
    {"CampaignTextOffset", GuiKeyKind::Pair, offsetof(GuiLayout, CampaignTextOffset)},
    {"CampaignTextSize", GuiKeyKind::Pair, offsetof(GuiLayout, CampaignTextSize)},
    {"CampaignPrevOffset", GuiKeyKind::Pair, offsetof(GuiLayout, CampaignPrevOffset)},
    {"CampaignPrevSize", GuiKeyKind::Pair, offsetof(GuiLayout, CampaignPrevSize)},
    {"CampaignNextOffset", GuiKeyKind::Pair, offsetof(GuiLayout, CampaignNextOffset)},
    {"CampaignNextSize", GuiKeyKind::Pair, offsetof(GuiLayout, CampaignNextSize)},
    {"BriefingDialogPos", GuiKeyKind::Pair, offsetof(GuiLayout, BriefingDialogPos)},
    {"BriefingImageOffset", GuiKeyKind::Pair, offsetof(GuiLayout, BriefingImageOffset)},
    {"BriefingImageSize", GuiKeyKind::Pair, offsetof(GuiLayout, BriefingImageSize)},
    {"BriefingSceneOffset", GuiKeyKind::Pair, offsetof(GuiLayout, BriefingSceneOffset)},
    {"BriefingSceneSize", GuiKeyKind::Pair, offsetof(GuiLayout, BriefingSceneSize)},
    {"BriefingTextOffset", GuiKeyKind::Pair, offsetof(GuiLayout, BriefingTextOffset)},
    {"BriefingTextSize", GuiKeyKind::Pair, offsetof(GuiLayout, BriefingTextSize)},
    {"BriefingPrevOffset", GuiKeyKind::Pair, offsetof(GuiLayout, BriefingPrevOffset)},
    {"BriefingPrevSize", GuiKeyKind::Pair, offsetof(GuiLayout, BriefingPrevSize)},
    {"BriefingNextOffset", GuiKeyKind::Pair, offsetof(GuiLayout, BriefingNextOffset)},
    {"BriefingNextSize", GuiKeyKind::Pair, offsetof(GuiLayout, BriefingNextSize)},
    {"LoadingScreenSpacing", GuiKeyKind::Int, offsetof(GuiLayout, LoadingScreenSpacing)},
    {"LoadingUnitIntelPos", GuiKeyKind::Pair, offsetof(GuiLayout, LoadingUnitIntelPos)},
    {"LoadingUnitIntelSize", GuiKeyKind::Pair, offsetof(GuiLayout, LoadingUnitIntelSize)},
    {"LoadingTechIntelPos", GuiKeyKind::Pair, offsetof(GuiLayout, LoadingTechIntelPos)},
    {"LoadingTechIntelSize", GuiKeyKind::Pair, offsetof(GuiLayout, LoadingTechIntelSize)},
    {"LoadingDirectivesPos", GuiKeyKind::Pair, offsetof(GuiLayout, LoadingDirectivesPos)},
    {"LoadingDirectivesSize", GuiKeyKind::Pair, offsetof(GuiLayout, LoadingDirectivesSize)},
    {"LoadingLocationPos", GuiKeyKind::Pair, offsetof(GuiLayout, LoadingLocationPos)},
    {"LoadingLocationSize", GuiKeyKind::Pair, offsetof(GuiLayout, LoadingLocationSize)},
    {"NamePos", GuiKeyKind::Pair, offsetof(GuiLayout, NamePos)},
    {"CreditPos", GuiKeyKind::Pair, offsetof(GuiLayout, CreditPos)},
    {"PowerPos", GuiKeyKind::Pair, offsetof(GuiLayout, PowerPos)},
    {"PopulationPos", GuiKeyKind::Pair, offsetof(GuiLayout, PopulationPos)},
    {"UnitTypePos", GuiKeyKind::Pair, offsetof(GuiLayout, UnitTypePos)},
    {"GuiStatsPos", GuiKeyKind::Pair, offsetof(GuiLayout, GuiStatsPos)},
    {"ExitButtonPos", GuiKeyKind::Pair, offsetof(GuiLayout, ExitButtonPos)},
    {"SelectionButtonPos1", GuiKeyKind::Pair, offsetof(GuiLayout, SelectionButtonPos1)},
    {"SelectionButtonPos2", GuiKeyKind::Pair, offsetof(GuiLayout, SelectionButtonPos2)},
    {"SelectionButtonDir", GuiKeyKind::Int, offsetof(GuiLayout, SelectionButtonDir)},
    {"SelectionButtonSpace", GuiKeyKind::Int, offsetof(GuiLayout, SelectionButtonSpace)},
    {"ChartPos", GuiKeyKind::Pair, offsetof(GuiLayout, ChartPos)},
    {"ChartSize", GuiKeyKind::Pair, offsetof(GuiLayout, ChartSize)},
    {"ChartDrawSec", GuiKeyKind::Int, offsetof(GuiLayout, ChartDrawSec)},
    {"TotalsPos", GuiKeyKind::Pair, offsetof(GuiLayout, TotalsPos)},
    {"TotalsColumn", GuiKeyKind::Int, offsetof(GuiLayout, TotalsColumn)},
    {"UpdateRegionUL", GuiKeyKind::Pair, offsetof(GuiLayout, UpdateRegionUL)},
    {"UpdateRegionLR", GuiKeyKind::Pair, offsetof(GuiLayout, UpdateRegionLR)},
    {"UpdateGuiRate", GuiKeyKind::Float, offsetof(GuiLayout, UpdateGuiRate)},
};

// What a layout value may be: far beyond any screen, yet small enough that moving and scaling it by a screen's
// size stays within 32 bits.
constexpr int32_t kLayoutLimit = 1 << 20;

// Out-of-range values are pulled to the nearest limit rather than refused: 5000000 becomes
// 1048576, and -5000000 becomes -1048576. The limits themselves pass unchanged.
int32_t LayoutValue(int32_t value) {
  return value < -kLayoutLimit ? -kLayoutLimit : value > kLayoutLimit ? kLayoutLimit : value;
}

// NaN and both infinities become 0, not the limit. The test comes first because every comparison
// with NaN is false, so NaN would otherwise fall through both limits and be returned.
float LayoutValue(float value) {
  if (!std::isfinite(value)) return 0.0f;
  const float limit = static_cast<float>(kLayoutLimit);
  return value < -limit ? -limit : value > limit ? limit : value;
}

// Turns a table row into a reference to the live field, so an assignment through it changes the
// layout directly. T must be the type that key.kind stands for; nothing checks it here.
template <typename T>
T& Field(GuiLayout& layout, const GuiKey& key) {
  return *reinterpret_cast<T*>(reinterpret_cast<char*>(&layout) + key.offset);
}

// Adds to the point in place, so a second call with the same distances shifts it twice. Besides
// positions it also serves for sizes and corners, where it means growing or shrinking.
void Move(Point& point, int32_t dx, int32_t dy) {
  point.x += dx;
  point.y += dy;
}

// The loading screen's rounding: a float product rounded up.
int32_t CeilProduct(float value, float factor) { return static_cast<int32_t>(std::ceil(value * factor)); }

}  // namespace

// Returns the first "config" child whose Resolution is exactly the text "640 480"; the comparison
// is by characters, so another spacing does not match. The width and height play no part in the
// choice and only appear in the message. With null configs the loop never starts and the failure
// path runs. errorText is written only on failure, and the element returned still belongs to the
// XML document.
const TiXmlElement* FindGuiConfig(const TiXmlElement* configs, int32_t width, int32_t height, String& errorText) {
  // Every screen uses the 640 x 480 design, scaled; configs for other sizes are never chosen.
  for (const TiXmlElement* config = configs != nullptr ? configs->FirstChildElement("config") : nullptr;
       config != nullptr; config = config->NextSiblingElement("config")) {
    const char* resolution = GetXmlProperty(config, "Resolution");
    if (resolution != nullptr && std::strcmp(resolution, "640 480") == 0) return config;
  }
  // Two 32-bit numbers take at most 11 characters each, so with the space and the terminator 24
  // bytes are enough. The longer message below needs at most 50 of its 64.
  char size[32];
  std::snprintf(size, sizeof(size), "%d %d", static_cast<int>(width), static_cast<int>(height));
  EngineLog("Resolution %s not supported by config file.\n", size);
  char text[64];
  std::snprintf(text, sizeof(text), "Resolution %s not supported.", size);
  errorText = text;
  return nullptr;
}

// Fills the layout in three passes: zero every field in the table, set the defaults that are not
// zero, then overwrite with the keys present in the config. The order matters, since a missing key
// keeps what the earlier passes left. The result is unscaled, ready for one call of
// ScaleGuiLayout.
void ReadGuiLayout(const TiXmlElement* guiConfig, int32_t width, int32_t height, GuiLayout& layout) {
  // Clearing first means a layout that is read again carries over none of its earlier, already
  // scaled values.
  for (const GuiKey& key : kGuiKeys) {
    switch (key.kind) {
      case GuiKeyKind::Int:
        Field<int32_t>(layout, key) = 0;
        break;
      case GuiKeyKind::Float:
        Field<float>(layout, key) = 0.0f;
        break;
      case GuiKeyKind::Pair:
        Field<Point>(layout, key) = Point(0, 0);
        break;
    }
  }
  layout.ScrollBorder = 10;
  layout.InfoIconSize = 52;
  layout.InfoProgress = 40;
  layout.InfoHealthBarSize = 52;
  layout.CommandIconSize = 52;
  layout.NumCommandTabs = 5;
  layout.TabNameLength = 32;
  layout.BuildQueueIndicators = 6;
  layout.SelectionButtonDir = 1;
  // Some defaults depend on the size passed in: for 1280 x 960 the totals column is 320, and the
  // chart starts at (640, 240) with a size of 640 x 480.
  layout.TotalsColumn = width / 4;
  layout.BulletStreamLength = 15.0f;
  layout.UpdateGuiRate = 0.5f;
  layout.MapPos = Point(width, height);
  layout.MapSize = Point(150, 150);
  layout.UnitOrderIcons = Point(3, 2);
  layout.ChartPos = Point(width / 2, height / 4);
  layout.ChartSize = Point(width / 2, height / 2);
  layout.TotalsPos = Point(width / 2, height / 4);

  for (const GuiKey& key : kGuiKeys) {
    const char* value = GetXmlProperty(guiConfig, key.name);
    // A key that is absent leaves its default alone, so a config needs to name only what differs.
    if (value == nullptr) continue;
    switch (key.kind) {
      case GuiKeyKind::Int:
        // The field still holds its default when ScanInt receives it, and the clamp then works on
        // whatever stands there afterwards.
        ScanInt(value, Field<int32_t>(layout, key));
        Field<int32_t>(layout, key) = LayoutValue(Field<int32_t>(layout, key));
        break;
      case GuiKeyKind::Float:
        ScanFloat(value, Field<float>(layout, key));
        Field<float>(layout, key) = LayoutValue(Field<float>(layout, key));
        break;
      case GuiKeyKind::Pair: {
        Point& point = Field<Point>(layout, key);
        // The pair starts from the current point, so a component that ScanInts does not store
        // keeps its default instead of being undefined.
        int32_t pair[2] = {point.x, point.y};
        ScanInts(value, pair, 2);
        point = Point(LayoutValue(pair[0]), LayoutValue(pair[1]));
        break;
      }
    }
  }
  // These are copies, so they must be taken after the keys are read. ScaleGuiLayout later adjusts
  // the copies separately from the fields they came from.
  layout.MenuLayout.offset = layout.MenuOffset;
  layout.MenuLayout.inset = layout.MenuBorder;
  layout.MenuLayout.descY = layout.MenuDescOffset;
  // ScaleGuiLayout only ever sets this flag to true, so a fresh read is what takes the layout out
  // of narrow mode.
  layout.NarrowGui = false;
  DeriveViewValues(layout);
}

// Works on the layout in place by adding and multiplying, so it must run once after each
// ReadGuiLayout; a second run would shift and stretch everything again. Both animations and
// menuFont may be null, and their steps are then skipped. Animations have to be loaded beforehand
// to be moved along with the panels.
void ScaleGuiLayout(GuiLayout& layout, const GuiScaleInputs& inputs, GuiAnimationList* animations, Font* menuFont) {
  const int32_t w = inputs.width;
  const int32_t h = inputs.height;
  // Panels hang from the bottom edge; sideways they sit in a 1024-pixel area centred on wide screens and are
  // pulled left on narrow ones.
  const int32_t dy = h - 480;
  // A width of 800 gives -230, 1024 gives 0 and 1920 gives 448, which is half of the 896 pixels
  // beyond 1024.
  const int32_t dx = w < 1024 ? -230 : w == 1024 ? 0 : (w - 1024) / 2;
  // Half of the width gained over the design, for elements that keep their distance from the
  // middle; ex below is the whole gain, for those tied to the right edge. At 1920 they are 640 and
  // 1280.
  const int32_t hx = (w - 640) / 2;
  const int32_t ex = w - 640;

  // The animations get the same shift as the panels, so the two stay aligned.
  if (animations != nullptr) animations->MoveAll(static_cast<float>(dx), static_cast<float>(dy));

  for (Point* point : {&layout.MapPos, &layout.InfoPos, &layout.UnitOrdersPos, &layout.GroupPos, &layout.CommandMenuPos,
                       &layout.CommandPos, &layout.CommandBgPos}) {
    Move(*point, dx, dy);
  }

  // MenuBorder and its copy in MenuLayout get the same shift and so stay equal. The description's
  // y follows the bottom edge only in the copy; MenuDescOffset keeps the value that was read.
  layout.MenuBorder += hx;
  layout.MenuLayout.inset += hx;
  layout.MenuLayout.descY += dy;

  // The width read from the config is replaced by the full picture width, while the height grows
  // by dy. The zoom elements below move down by dy but keep their x.
  layout.TacticalSize = Point(w, layout.TacticalSize.y + dy);
  layout.TacticalZoom1.y += dy;
  layout.TacticalZoom2.y += dy;
  layout.TacticalZoomIndicator.y += dy;

  for (Point* point : {&layout.MobileGuiButtonPos, &layout.MobileGuiViewHQ, &layout.MobileGuiHide,
                       &layout.MobileGuiSelectAll, &layout.ItemStatsPos, &layout.ItemDescPos, &layout.ItemBigIconPos,
                       &layout.ItemBigIconBgPos, &layout.ItemStatsBgPos, &layout.ItemDescBgPos}) {
    Move(*point, dx, dy);
  }

  layout.BulletStreamLength *= inputs.frameScaleX;

  if (w < 800) {
    // Too narrow for both panels: the information panel takes the command area, inset a little.
    layout.NarrowGui = true;
    // This must come after the panels were moved above, because it copies the final CommandPos.
    // The inset leaves 4 pixels on the left and 12 on the right, and 2 each at top and bottom.
    layout.InfoSize = layout.CommandSize;
    layout.InfoPos = layout.CommandPos;
    Move(layout.InfoPos, 4, 2);
    Move(layout.InfoSize, -16, -4);
    // Puts the orders at the right end of the information panel, one icon wide and 4 pixels below
    // an icon's height. With a panel at x 10, 300 wide, and icons of 52, x becomes 258.
    layout.UnitOrdersPos =
        Point(layout.InfoPos.x + layout.InfoSize.x - layout.InfoIconSize, layout.InfoPos.y + layout.InfoIconSize + 4);
    // The change is made in the caller's font and remains after this call.
    if (menuFont != nullptr) menuFont->SetLeading(0);
  }

  // The factors are 1/640 and 1/480 as floats. Sideways stretching stops at 1.7, reached at a
  // width of 1088, while the uncapped value goes on growing; at 1920 they are 1.7 and 3. The
  // vertical factor has no cap.
  const float sxUncapped = static_cast<float>(w) * 0.0015625f;
  const float sx = sxUncapped > 1.7f ? 1.7f : sxUncapped;
  const float sy = static_cast<float>(h) * 0.0020833334f;

  Move(layout.CampaignDialogPos, dx, dy);
  // The casts drop the fraction, unlike CeilProduct below: at a width of 960 the factor is 1.5, so
  // 101 becomes 151 here but would be 152 there.
  layout.BriefingSceneSize = Point(static_cast<int32_t>(static_cast<float>(layout.BriefingSceneSize.x) * sx),
                                   static_cast<int32_t>(static_cast<float>(layout.BriefingSceneSize.y) * sy));

  // Sets the dialog 16 pixels from the right edge and discards the x from the config: a dialog 400
  // wide on a picture 1280 x 1024 starts at 864.
  layout.BriefingDialogPos.x = w - inputs.briefingDialogWidth - 16;
  if (w >= 1024 && h >= 768) {
    layout.BriefingDialogPos.y = 80;
  } else {
    Move(layout.BriefingDialogPos, dx, dy);
  }

  layout.LoadingScreenSpacing = CeilProduct(static_cast<float>(layout.LoadingScreenSpacing), sx);
  // Sizes use the capped factor, so the panels stop widening at 1.7 times their design width. They
  // are scaled before the positions because the left column's x depends on them.
  for (Point* size : {&layout.LoadingUnitIntelSize, &layout.LoadingTechIntelSize, &layout.LoadingDirectivesSize,
                      &layout.LoadingLocationSize}) {
    *size = Point(CeilProduct(static_cast<float>(size->x), sx), CeilProduct(static_cast<float>(size->y), sy));
  }
  // What lasts of these products is y; the x values are set anew from the centre below.
  for (Point* position : {&layout.LoadingUnitIntelPos, &layout.LoadingTechIntelPos, &layout.LoadingDirectivesPos,
                          &layout.LoadingLocationPos}) {
    *position = Point(CeilProduct(static_cast<float>(position->x), sxUncapped),
                      CeilProduct(static_cast<float>(position->y), sy));
  }
  // Lays the four panels out in two columns around the middle. The left ones end at the gap before
  // the centre, whatever their widths, and the right ones start at the gap after it. At a width of
  // 960 the centre is 480 and the gap 30, so a left panel 300 wide starts at 150 and the right
  // column at 510.
  const int32_t centre = w / 2;
  const float gap = sx * 20.0f;
  layout.LoadingUnitIntelPos.x = static_cast<int32_t>(static_cast<float>(centre - layout.LoadingUnitIntelSize.x) - gap);
  layout.LoadingTechIntelPos.x = static_cast<int32_t>(static_cast<float>(centre - layout.LoadingTechIntelSize.x) - gap);
  layout.LoadingDirectivesPos.x = static_cast<int32_t>(static_cast<float>(centre) + gap);
  layout.LoadingLocationPos.x = layout.LoadingDirectivesPos.x;

  // An x of 0 means the element is not shown, so it stays where it is.
  if (layout.NamePos.x != 0) Move(layout.NamePos, dx, dy);
  // These four move whatever their x is; the test for 0 applies only to NamePos and ExitButtonPos.
  for (Point* point : {&layout.CreditPos, &layout.PowerPos, &layout.PopulationPos, &layout.UnitTypePos}) {
    Move(*point, dx, dy);
  }
  if (layout.ExitButtonPos.x != 0) Move(layout.ExitButtonPos, dx, dy);

  // Adding the whole gain keeps the distance to the right edge: x 600 in the design becomes 1880
  // at a width of 1920, 40 pixels from the edge in both. The y values stay.
  layout.SelectionButtonPos1.x += ex;
  layout.SelectionButtonPos2.x += ex;
  // ChartPos is not moved, so the chart's size takes up the whole gain: 300 x 200 becomes 1580 x
  // 800 at 1920 x 1080.
  Move(layout.ChartSize, ex, dy);
  layout.TotalsPos.x += hx;
  // The upper left corner stays put, so this grows the region and keeps its margins to the right
  // and bottom edges.
  Move(layout.UpdateRegionLR, ex, dy);

  // On wide pictures without fastGui the region reaches the picture's lower right corner,
  // replacing the one just computed.
  if (w > 1280 && inputs.fastGui == 0) {
    layout.UpdateRegionLR = Point(w, h);
    if (animations != nullptr) {
      // More than three are required, so at least two remain after the removals. They come before
      // BuildFirstRunList, so that it runs on the shortened list.
      if (animations->Count() > 3) {
        animations->RemoveLast();
        animations->RemoveLast();
      }
      if (animations->Count() > 0) animations->BuildFirstRunList();
    }
  }
  // ReadGuiLayout derived these values from the unscaled region, so they are computed again once
  // UpdateRegionLR is final.
  DeriveViewValues(layout);
}

// Depends only on the two UpdateRegion corners, so it must be called again whenever either
// changes. It also puts the loudness back to 1 and the count of playing sounds to 0.
void DeriveViewValues(GuiLayout& layout) {
  layout.ViewRect =
      Rect(layout.UpdateRegionUL.x, layout.UpdateRegionUL.y, layout.UpdateRegionLR.x, layout.UpdateRegionLR.y);
  const int32_t width = layout.ViewRect.Width();
  const int32_t height = layout.ViewRect.Height();
  // Half of the shorter side, halved as an integer: a view of 1920 x 1080 gives 540 and a square
  // of 291600, and a shorter side of 481 gives 240.
  layout.SoundRadius = static_cast<float>((width < height ? width : height) / 2);
  layout.SoundRadiusSquared = layout.SoundRadius * layout.SoundRadius;
  layout.SoundLoudness = 1.0f;
  layout.SoundsPlaying = 0;
}

// Loads the "animation" children in document order. A null config counts as success with nothing
// loaded. The first failure ends the loop and its code is returned as it is; this function does
// not undo the loads that came before it.
int32_t LoadGuiAnimations(const TiXmlElement* guiConfig, GuiAnimationList& animations) {
  if (guiConfig == nullptr) return S_OK;
  for (const TiXmlElement* element = guiConfig->FirstChildElement("animation"); element != nullptr;
       element = element->NextSiblingElement("animation")) {
    const int32_t result = animations.LoadAnimation(element);
    if (Failed(result)) return result;
  }
  return S_OK;
}
