// Interface: the research screen: the chart of a lab's technologies, each a card at its own place on the chart,
// scrolled sideways, and the clicks that research an open card through the world's commands.
#include <tinyxml.h>

#include <algorithm>

#include <cstdio>

#include "engine/graphics/Bitmap.h"
#include "engine/text/Font.h"
#include "game/interface/Interface.h"
#include "game/services/XmlValues.h"
#include "game/world/World.h"

namespace {

// Card colours by status (the palette's entries), and the frame between cards.
constexpr int32_t kColourOpen = 35;
constexpr int32_t kColourLocked = 36;
constexpr int32_t kColourResearched = 37;
constexpr int32_t kColourQueued = 38;
constexpr int32_t kColourHovered = 39;
constexpr int32_t kColourFrame = 41;
constexpr int32_t kSoundCantBuildUnit = 52;
constexpr int32_t kSoundMenuChange = 55;

// Colours for a palette that lacks those entries.
uint32_t PaletteColour(const Interface::ResearchLook& look, int32_t index) {
  // A zero entry counts as missing, so a palette entry that is truly black also falls through to
  // the built-in colours below. The range test comes first because it guards the array access.
  if (index >= 0 && index < Interface::ResearchLook::kPaletteSize && look.palette[index] != 0)
    return look.palette[index];
  switch (index) {
    case kColourLocked:
      return 0x505050;
    case kColourResearched:
      return 0x40C040;
    case kColourQueued:
      return 0xE0C040;
    case kColourHovered:
      return 0xFFFFFF;
    case kColourFrame:
      return 0x101820;
    default:
      return 0x4080C0;
  }
}

// Left and top edges belong to the box, right and bottom do not: a box from 10 to 42 takes x from
// 10 to 41. Two boxes that share an edge therefore can't both claim a point.
bool Inside(const Rect& box, Point point) {
  return point.x >= box.left && point.x < box.right && point.y >= box.top && point.y < box.bottom;
}

}  // namespace

// Sets the mode without checking for a lab; the next DrawResearchScreen drops back to idle if the
// selection doesn't offer a chart.
void Interface::OpenResearchScreen() { mouseDispatch.mouseMode = kMouseResearchScreen; }

// Needs a selection of exactly one object, a lab owned by the local player, and gives null
// otherwise. It is worked out anew on every call, so drawing and clicks follow a change of
// selection at once.
Unit* Interface::ResearchLab() const {
  const Player* player = LocalPlayer();
  if (!player || player->Selection.Members.Count() != 1) return nullptr;
  Unit* lab = player->Selection.Members[0];
  return lab && lab->HasClassFlags(ClassFlag::Lab) && lab->Owner == player ? lab : nullptr;
}

// Rebuilds the list in the order of the chart's child elements, the order researchSelection
// indexes. The origin is the chart's top left corner on the screen, as ChartOrigin returns it.
int32_t Interface::CollectResearchCards(Array<ResearchCard>& cards, int32_t originX, int32_t originY) const {
  cards.Clear();
  const Unit* lab = ResearchLab();
  const Player* player = LocalPlayer();
  const TiXmlElement* chart = lab && lab->Element ? lab->Element->FirstChildElement("technology") : nullptr;
  if (!chart || !player) return 0;
  const World& readWorld = world;
  const int32_t width = researchCardWidth, height = researchCardHeight;
  for (const TiXmlElement* child = chart->FirstChildElement(); child; child = child->NextSiblingElement()) {
    const char* name = child->Attribute("Unit");
    Unit* type = name ? readWorld.definitions.FindUnitDef(name) : nullptr;
    if (!type) continue;
    ResearchCard card;
    // The type's own Pos is the card's place on the chart. With originX -100 and Pos.x 250.7 the
    // card's left edge is at 150.
    card.type = type;
    card.box.left = originX + int32_t(type->Pos.x);
    card.box.top = originY + int32_t(type->Pos.y);
    card.box.right = card.box.left + width;
    card.box.bottom = card.box.top + height;
    card.locked = world.production.CheckPrecedences(player, type) != 0;
    // Research counts as done once the player owns a Stat object of the type's name; with no array
    // passed, just the count is used.
    card.researched = world.CollectPlayerObjects(player, type->Name, nullptr, ClassFlag::Stat) > 0;
    // The sum runs over all the player's buildings, so a technology queued in another lab is shown
    // as queued here too.
    int32_t queued = 0;
    for (const Unit* object : world.playerObjects) {
      if (object && object->Owner == player && object->HasClassFlags(ClassFlag::Building))
        queued += SpatialIndex::CountQueuedInFactory(object, type->Name);
    }
    card.queued = queued > 0;
    cards.Add(card);
  }
  return cards.Count();
}

// Clamps the member researchScroll as well as giving the origin. Screen 800 and chart 2000 allow
// -600 to 600: at 600 x0 is 0, at -600 it is -1200 and the chart's right edge meets the screen's.
// A 600 wide chart gives low 100 and high -100, so the scroll is reset to 0 and x0 is 100.
void Interface::ChartOrigin(int32_t screenWidth, int32_t screenHeight, int32_t& x0, int32_t& y0) {
  const Bitmap* chart = researchLook.background;
  const int32_t chartWidth = chart ? chart->width : screenWidth;
  const int32_t chartHeight = chart ? chart->height : screenHeight;
  // A chart narrower than the screen stands in the middle; a wider one scrolls between its two edges.
  const int32_t low = screenWidth / 2 - chartWidth / 2, high = chartWidth / 2 - screenWidth / 2;
  researchScroll = low > high ? 0 : std::min(std::max(researchScroll, low), high);
  x0 = screenWidth / 2 - chartWidth / 2 + researchScroll;
  y0 = (screenHeight - chartHeight) / 2;
}

// Drawing and hit testing share this box. The command is used as an offset, so the three must be
// numbered in a row. On an 800 wide screen "<" starts at 686 and "X" at 762, ending 6 pixels from
// the edge.
Rect Interface::ResearchButton(int32_t command, int32_t screenWidth, int32_t screenHeight) {
  // "<", ">" and "X" side by side at the bottom right.
  const int32_t size = 32, gap = 6;
  const int32_t index = command - kCommandResearchLeft;
  const int32_t left = screenWidth - (3 - index) * (size + gap);
  return Rect{left, screenHeight - size - gap, left + size, screenHeight - gap};
}

int32_t Interface::DrawResearchScreen(Bitmap& target, Point mouse, float realFrameTime) {
  if (mouseDispatch.mouseMode != kMouseResearchScreen) return 1;
  Unit* lab = ResearchLab();
  // The selection can change while the screen is open; without a lab and its chart the mode
  // returns to idle and nothing is drawn.
  if (!lab || !lab->Element || !lab->Element->FirstChildElement("technology")) {
    mouseDispatch.mouseMode = kMouseIdle;
    return 1;
  }
  const ResearchLook& look = researchLook;
  const int32_t screenWidth = target.width, screenHeight = target.height;
  // Kept for ResearchScreenClick, which gets no target and must lay out buttons and chart for the
  // same size.
  researchScreenSize = Point(screenWidth, screenHeight);
  // The edges scroll the chart by four cards a second.
  const int32_t margin = 8;
  // For cards 100 wide and a frame of 0.05 seconds the step is 20 pixels.
  const float scrollStep = float(researchCardWidth) * realFrameTime * 4.0f;
  // A larger scroll moves the chart right and so uncovers its left part. Overshoot is harmless
  // because ChartOrigin clamps it before anything is placed.
  if (mouse.x < margin) researchScroll += int32_t(scrollStep);
  if (mouse.x > screenWidth - margin) researchScroll -= int32_t(scrollStep);
  int32_t x0 = 0, y0 = 0;
  ChartOrigin(screenWidth, screenHeight, x0, y0);
  if (look.background) target.BlitKeyedOpacityAt(*look.background, x0, y0, 255, 0xFF00FF);

  Array<ResearchCard>& cards = researchCards;
  CollectResearchCards(cards, x0, y0);
  // Keeps the index within the fresh list: 9 becomes 4 when there are five cards, and an empty
  // list gives -1.
  researchSelection = cards.Count() == 0 ? -1 : std::min(std::max(researchSelection, 0), cards.Count() - 1);
  // Points into researchCards, so the array must not be refilled before the description is drawn.
  // Where cards overlap, the later one wins.
  const ResearchCard* hovered = nullptr;
  for (const ResearchCard& card : cards) {
    const bool over = Inside(card.box, mouse);
    if (over) hovered = &card;
    int32_t status = kColourOpen;
    // The order sets the priority: locked hides researched, which hides queued. Hovering recolours
    // just an open card, though the description below appears for a card of any status.
    if (card.locked) {
      status = kColourLocked;
    } else if (card.researched) {
      status = kColourResearched;
    } else if (card.queued) {
      status = kColourQueued;
    } else if (over) {
      status = kColourHovered;
    }
    const Rect& box = card.box;
    target.DrawRect(box.left - 2, box.top - 2, box.right + 1, box.bottom + 1, PaletteColour(look, kColourFrame), 255);
    target.DrawRect(box.left - 1, box.top - 1, box.right, box.bottom, PaletteColour(look, status), 255);
    target.FillRect(box.left, box.top, box.right - 1, box.bottom - 1, PaletteColour(look, kColourFrame), 160);
    if (screenWidth > 640)
      target.DrawRect(box.left, box.top, box.right - 1, box.bottom - 1, PaletteColour(look, status), 255);
    if (Font* font = look.techStats) {
      const int32_t line = font->GetLineHeight();
      const int32_t seconds = int32_t(card.type->BuildTime);
      font->PrintfTo(&target, box.left + researchCardMargin, box.top + researchCardMargin, 0, "%d:%02d", seconds / 60,
                     seconds % 60);
      // The countdown is for the technology at the head of this lab's queue; one waiting further
      // down or queued elsewhere shows its full time alone. With BuildTime 90 and ProductionTime
      // 30.5 it reads 0:59.
      if (card.queued && lab->BuildQueue.Count() > 0 && lab->BuildQueue[0] == card.type->Name && lab->ProducedType) {
        const int32_t left = std::max(0, int32_t(lab->ProducedType->BuildTime - lab->ProductionTime));
        font->PrintfTo(&target, box.left + researchCardMargin, box.top + researchCardMargin + line, 0, "%d:%02d",
                       left / 60, left % 60);
      }
      font->PrintfTo(&target, (box.left + box.right) / 2, box.bottom - line - researchCardMargin, 1, "%d",
                     int32_t(card.type->TechPoints));
      const char* name = card.type->Name.Text() ? card.type->Name.Text() : "";
      font->DrawString(&target, box.left + researchCardMargin, box.top + researchCardMargin + 2 * line, 0, name);
    }
  }
  const Player* player = LocalPlayer();
  if (Font* title = look.techTitle) {
    const int32_t half = title->GetLineHeight() / 2;
    title->DrawString(&target, half, half, 0, "Research Technology");
    char points[48];
    std::snprintf(points, sizeof(points), "Points %d", player ? player->ResearchPoints : 0);
    // The text's measured width is subtracted so that it ends as far from the right edge as the
    // title starts from the left.
    title->DrawString(&target, screenWidth - half - title->GetTextWidth(points), half, 0, points);
  }
  const char* description = hovered ? GetXmlProperty(hovered->type->Element, "Desc") : nullptr;
  if (hovered && description && look.techDesc) {
    Font* font = look.techDesc;
    const int32_t h = font->GetLineHeight();
    const int32_t pictureWidth = look.info ? look.info->width : screenWidth;
    // Leaves a margin of one line height on both sides, within the narrower of screen and picture.
    // For a line height of 20 on a 600 high screen, the name starts at 500 and the description
    // fills 520 to 600.
    const int32_t w = std::min(screenWidth - 2 * h, pictureWidth - 2 * h);
    if (look.info && screenHeight > 219)
      target.BlitKeyedOpacityAt(*look.info, 0, screenHeight - look.info->height, 255, 0xFF00FF);
    const char* name = hovered->type->Name.Text() ? hovered->type->Name.Text() : "";
    font->DrawTextBox(&target, h, screenHeight - 5 * h, w, h, 0, name, nullptr, nullptr, -1);
    font->DrawTextBox(&target, h, screenHeight - 4 * h, w, 4 * h, 0, description, nullptr, nullptr, -1);
  }
  if (!look.smartphoneControls) {
    static const char* const kLabels[] = {"<", ">", "X"};
    for (int32_t command = kCommandResearchLeft; command <= kCommandResearchClose; ++command) {
      const Rect box = ResearchButton(command, screenWidth, screenHeight);
      target.FillRect(box.left, box.top, box.right - 1, box.bottom - 1, PaletteColour(look, kColourFrame), 255);
      target.DrawRect(box.left, box.top, box.right - 1, box.bottom - 1, PaletteColour(look, kColourOpen), 255);
      if (look.buttons)
        look.buttons->DrawString(&target, (box.left + box.right) / 2,
                                 (box.top + box.bottom - look.buttons->GetLineHeight()) / 2, 1,
                                 kLabels[command - kCommandResearchLeft]);
    }
  }
  return 1;
}

void Interface::ResearchScreenClick(Point point, int32_t button) {
  if (mouseDispatch.mouseMode != kMouseResearchScreen) return;
  Unit* lab = ResearchLab();
  // The lab may have gone since the last frame; the click is then used up by closing the screen.
  if (!lab) {
    mouseDispatch.mouseMode = kMouseIdle;
    return;
  }
  const int32_t screenWidth = researchScreenSize.x, screenHeight = researchScreenSize.y;
  // Buttons are tested before cards, so a button lying over a card takes the click.
  for (int32_t command = kCommandResearchLeft; command <= kCommandResearchClose; ++command) {
    if (Inside(ResearchButton(command, screenWidth, screenHeight), point)) {
      ExecuteCommand(command);
      return;
    }
  }
  int32_t x0 = 0, y0 = 0;
  ChartOrigin(screenWidth, screenHeight, x0, y0);
  Array<ResearchCard>& cards = researchCards;
  // Collected again so that the status tested is that of the moment of the click, not of the last
  // frame drawn.
  CollectResearchCards(cards, x0, y0);
  for (int32_t i = 0; i < cards.Count(); ++i) {
    const ResearchCard& card = cards[i];
    // A researched or queued card takes no click.
    if (card.researched || card.queued) continue;
    // With smartphone controls the click acts on the card at researchSelection wherever it lands;
    // otherwise it must hit the card with button 1.
    const bool chosen = researchLook.smartphoneControls ? i == researchSelection : Inside(card.box, point);
    if (!chosen || (!researchLook.smartphoneControls && button != 1)) continue;
    // A locked card answers with a sound and sends no command.
    if (card.locked) {
      roles.sounds.PlaySoundEvent(kSoundCantBuildUnit, nullptr);
      return;
    }
    Command research;
    research.kind = CommandKind::Research;
    // LocalPlayer can't be null here, since ResearchLab found a lab through it.
    research.player = uint32_t(LocalPlayer()->Number);
    research.units.Add(lab->ObjectId);
    research.typeName = card.type->Name;
    world.commands.Execute(research);
    roles.sounds.PlaySoundEvent(kSoundMenuChange, nullptr);
    return;
  }
}
