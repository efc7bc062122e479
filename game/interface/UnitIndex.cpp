// The unit index: a scrolling, colour-coded list of every unit, building and technology the player may have, the
// description of the current one, and its buttons to step through the list and to leave.
#include "engine/graphics/Bitmap.h"
#include "engine/gui/ButtonPanel.h"
#include "engine/gui/OptionMenu.h"
#include "game/interface/Interface.h"
#include "game/interface/PanelText.h"
#include "game/world/Unit.h"
#include "game/world/World.h"

namespace {

// DrawUnitIndex serves both painting and clicking, so that rows are hit exactly where they are
// drawn: with click set it only looks for the row under the mouse and stores its type, otherwise
// it paints the list, the description and the buttons. Either way BuildUnitIndexList first
// rebuilds the list and makes sure the current type is in it. unitIndexEntry is the state shared
// with StepUnitIndex; it is an index into the world's unit types, not a position in the filtered
// list.
constexpr uint32_t kLabelColour = 0x808064;
constexpr uint32_t kValueColour = 0xC8C8B4;
constexpr uint32_t kWhite = 0xFFFFFF;
// The index's button layout and its small button picture.
constexpr int32_t kUnitIndexLayout = 13;
constexpr int32_t kSmallButtonPicture = 0;
constexpr int32_t kCommandUnitIndexClose = 122;
constexpr int32_t kCommandUnitIndexBack = 123;
constexpr int32_t kCommandUnitIndexNext = 124;
constexpr int32_t kSoundMenuChange = 55;

bool IsDefence(const Unit* type) { return type->HasClassFlags(ClassFlag::Building | ClassFlag::Gun); }
bool IsOffence(const Unit* type) {
  return type->HasClassFlags(ClassFlag::Mobile | ClassFlag::Gun) || type->HasClass("KillOnFire");
}

// The swatch colour of a type's class in the list.
uint32_t SwatchColour(const Unit* type) {
  // The first match wins, so special classes come before general ones: an armed building that is
  // also a factory gets the factory's 0xFFFF00, and the plain Building test has to stay last. A
  // type that matches nothing gets 0.
  if (type->HasClassFlags(ClassFlag::MegaUnit)) return 0xFF00FF;
  if (type->HasClassFlags(ClassFlag::Stat)) return 0x00FF00;
  if (type->HasClassFlags2(ClassFlag2::Factory)) return 0xFFFF00;
  if (type->HasClassFlags(ClassFlag::Repair)) return 0x00FFFF;
  if (IsDefence(type)) return 0xFF7F00;
  if (IsOffence(type)) return 0xFF0000;
  if (type->HasClassFlags(ClassFlag::Building)) return 0x808080;
  return 0;
}

// The class name of the description page.
const char* ClassName(const Unit* type) {
  // Also decided by the first match, but in its own order: Lab is tested here, and Repair comes
  // before Factory. A type with both flags is therefore named Repair while its swatch has the
  // factory colour.
  if (type->HasClassFlags(ClassFlag::MegaUnit)) return "Mega Unit";
  if (type->HasClassFlags(ClassFlag::Stat)) return "Technology";
  if (type->HasClassFlags(ClassFlag::Lab)) return "Research Lab";
  if (type->HasClassFlags(ClassFlag::Repair)) return "Repair";
  if (type->HasClassFlags2(ClassFlag2::Factory)) return "Factory";
  if (IsDefence(type)) return "Defense";
  if (IsOffence(type)) return "Offense";
  if (type->HasClassFlags(ClassFlag::Building)) return "Building";
  return "Unit";
}

}  // namespace

// One of the three flags is enough, and null is refused. The list and the stepping both use this
// test, so the buttons stop only at types the list shows.
bool Interface::IsIndexed(const Unit* type) {
  return type && (type->ClassFlags & (ClassFlag::Commandable | ClassFlag::Building | ClassFlag::Stat)) != 0 &&
         (type->ClassFlags3 & ClassFlag3::NotPlayerControlled) == 0;
}

// Returns the current type's position in unitIndexList, or -1 when nothing is listed. With types
// 2, 5 and 9 listed, an entry of 5 returns 1; an entry of 7 is replaced by 2 and returns 0.
int32_t Interface::BuildUnitIndexList() {
  unitIndexList.Clear();
  const Array<Unit*>& types = world.definitions.unitTypes;
  for (int32_t i = 0; i < types.Count(); ++i)
    if (IsIndexed(types[i])) unitIndexList.Add(i);
  // A current type that is not listed (none yet, or the data changed) gives way to the first listed one.
  int32_t current = -1;
  for (int32_t i = 0; i < unitIndexList.Count() && current < 0; ++i)
    if (unitIndexList[i] == unitIndexEntry) current = i;
  if (current < 0 && unitIndexList.Count() > 0) {
    current = 0;
    unitIndexEntry = unitIndexList[0];
  }
  return current;
}

// Walks the world's types directly, so it does not need unitIndexList to be built.
void Interface::StepUnitIndex(int32_t direction) {
  const Array<Unit*>& types = world.definitions.unitTypes;
  const int32_t count = types.Count();
  if (count > 0) {
    int32_t entry = unitIndexEntry;
    // One full pass at most: a list where nothing qualifies leaves the entry where the pass ends.
    for (int32_t step = 0; step < count; ++step) {
      // The remainder of a negative number is negative in C++, hence the added count: from entry 0
      // of 10 with direction -1, it goes from -1 to 9.
      entry = ((entry + direction) % count + count) % count;
      if (IsIndexed(types[entry])) break;
    }
    unitIndexEntry = entry;
  }
  const GameScreen screen = roles.states.State();
  const bool pausedGame = screen == GameScreen::Playing && roles.session.IsPaused();
  if (roles.settings.SoundVolume != 0 && !pausedGame && screen != GameScreen::InitGame &&
      screen != GameScreen::TitleDemo)
    roles.sounds.PlaySoundEvent("MenuChange");
}

void Interface::CloseUnitIndex() {
  // The title's pictures leave the cache on the way out of the index (its leave step).
  ShowTitle();
  if (roles.settings.SoundVolume != 0) roles.sounds.PlaySoundEvent("MenuChange");
}

// The point is not needed, because DrawUnitIndex reads the mouse position from mouseDispatch.
void Interface::UnitIndexClick(Point) { DrawUnitIndex(true, nullptr); }

void Interface::DrawUnitIndex(bool click, const Bitmap* background) {
  Bitmap* target = panelLook.target;
  if (!target) return;
  const int32_t width = target->width;
  const int32_t height = target->height;
  if (!click && background && background->pixels) {
    target->BlitAt(*background, 0, 0);
    // A second copy beside the first covers a target up to twice as wide as the picture.
    target->BlitAt(*background, background->width, 0);
  }
  Font* techStats = panelLook.techStats;
  if (!techStats) return;
  Font* listFont = width > 1023 && height > 767 && panelLook.menu ? panelLook.menu : techStats;
  const Point mouse = mouseDispatch.mouse;
  const int32_t current = BuildUnitIndexList();
  const int32_t n = unitIndexList.Count();
  const Array<Unit*>& types = world.definitions.unitTypes;

  if (n > 0) {
    // The list runs three times over, so the page scrolls without end; the current type of the middle copy sits
    // at half the height.
    const int32_t leading = listFont->GetLeading();
    // The tighter leading must be set before the line height is read, and in both modes, or clicks
    // would miss the painted rows. The font is used again below, so its leading is put back after
    // the loop.
    listFont->SetLeading(leading / 4);
    PanelPen pen(listFont, target, panelLook.drawnText, panelLook.drawnColours);
    const int32_t lineHeight = pen.LineHeight() > 0 ? pen.LineHeight() : 1;
    const uint32_t outline = listFont->GetAppearance().colour;
    int32_t clip[4];
    target->GetClip(clip[0], clip[1], clip[2], clip[3]);
    // Rows show only between one eighth and seven eighths of the height, for example 100 to 700 of
    // 800. The previous clip is restored after the loop.
    target->SetClip(0, height / 8, width, 7 * height / 8);
    // Places row n + current at half the height. With height 800, n 10, current 3 and lineHeight
    // 20, the first row starts at 140 and row 13 at 400.
    int32_t y = height / 2 - lineHeight * (n + current);
    for (int32_t row = 0; row < 3 * n && y < height; ++row, y += lineHeight) {
      if (y + lineHeight <= 0) continue;
      const int32_t typeIndex = unitIndexList[row % n];
      const Unit* type = types[typeIndex];
      // Only the rightmost tenth of the width reacts to the mouse.
      const bool over = mouse.x > width - width / 10 && mouse.y >= y && mouse.y < y + lineHeight;
      if (click) {
        if (over) {
          // The rows of this pass keep their places, since y came from the old entry; the list
          // shifts to the new one on the next call.
          unitIndexEntry = typeIndex;
          roles.sounds.PlaySoundEvent(kSoundMenuChange, nullptr);
        }
        continue;
      }
      // With width 1000 and lineHeight 20, the frame spans 962 to 981, the fill lies one pixel
      // inside it, and the name ends at 960, left of the swatch.
      target->DrawRect(width - 2 * lineHeight + 2, y + 2, width - lineHeight + 1, y + lineHeight, outline, 255);
      target->FillRect(width - 2 * lineHeight + 3, y + 3, width - lineHeight, y + lineHeight - 1, SwatchColour(type),
                       255);
      pen.Colour(row == n + current || over ? kValueColour : kLabelColour);
      pen.Draw(width - 2 * lineHeight, y, String(World::GetUnitDisplayName(type, &roles.texts)), TextRight);
    }
    target->SetClip(clip[0], clip[1], clip[2], clip[3]);
    pen.Colour(kWhite);
    listFont->SetLeading(leading);
  }
  if (click) return;

  const GameTexts& texts = roles.texts;
  PanelPen title(listFont, target, panelLook.drawnText, panelLook.drawnColours);
  // Measured after the leading was restored, so L is the normal line height; the page below uses
  // it as its unit for margins and rows.
  const int32_t L = title.LineHeight();
  title.Draw(width / 2, L, String(texts.GetText(158, "UNIT INDEX")), TextCentre);
  if (n > 0) {
    // The entry is a valid index here, because BuildUnitIndexList replaces one that is not listed
    // whenever the list has entries.
    const Unit* type = types[unitIndexEntry];
    DrawItemDescription(techStats, type, width / 4 + L, height / 4 - L, width / 2, height / 2);
    PanelPen block(listFont, target, panelLook.drawnText, panelLook.drawnColours);
    int32_t y = height / 4 - L;
    // The values start after the widest label, so a long label never runs into its value.
    int32_t valueX = 3 * L;
    // All four labels are measured, even those whose row may be left out, so the value column
    // stays put from one type to the next.
    for (const char* label : {"Class", texts.GetText(381, "Tech Level"), texts.GetText(kTextTerrain, "Terrain"),
                              texts.GetText(108, "Attacks ")}) {
      const int32_t end = L + block.Width(String(label)) + block.Blank();
      valueX = end > valueX ? end : valueX;
    }
    // Each call draws one line and moves y down, so a row that is left out leaves no gap.
    const auto row = [&](const String& label, const String& value) {
      block.Colour(kLabelColour);
      block.Draw(L, y, label);
      block.Colour(kValueColour);
      block.Draw(valueX, y, value);
      y += L;
    };
    row(String("Class"), String(ClassName(type)));
    row(String(texts.GetText(381, "Tech Level")), IntText(type->Level < 1 ? 1 : type->Level));
    if (!type->HasClassFlags(ClassFlag::Stat)) {
      String domains;
      // A space goes in only before a second or later name, giving for example "Land Air".
      const auto add = [&](bool has, int32_t number, const char* english) {
        if (!has) return;
        if (!domains.IsEmpty()) domains += ' ';
        domains += texts.GetText(number, english);
      };
      add(type->HasClassFlags2(ClassFlag2::Deepsea), 100, "Deep");
      add(type->HasClassFlags(ClassFlag::Ground), 95, "Land");
      add(type->HasClassFlags(ClassFlag::Airborne), 96, "Air");
      add(type->HasClassFlags(ClassFlag::Surface), 97, "Sea");
      add(type->HasClassFlags(ClassFlag::Sub), 98, "Sub");
      row(String(texts.GetText(kTextTerrain, "Terrain")), domains);
    }
    if (type->HasClassFlags(ClassFlag::Gun)) {
      char attacks[256];
      AttackDomainNames(type, attacks, sizeof(attacks));
      row(String(texts.GetText(108, "Attacks ")), String(attacks));
    }
    block.Colour(kWhite);
  }

  ButtonPanel* buttons = frontEnd.GetButtonPanel();
  if (!buttons) return;
  if (buttons->BeginLayout(kUnitIndexLayout)) {
    const int32_t gap = 4;
    const int32_t y = 5 * height / 6;
    buttons->AddButtonPair(kCommandUnitIndexBack, kCommandUnitIndexNext, L, y, gap, kSmallButtonPicture, "<", ">");
    // Leaves room for the pair of step buttons: with L 20, pictures 32 wide and a gap of 4, the
    // close button starts at 92.
    const int32_t closeX = L + 2 * (buttons->GetPictureWidth(kSmallButtonPicture) + gap);
    buttons->AddButton(kCommandUnitIndexClose, closeX, y, kSmallButtonPicture, "X", 0, 0, 0, nullptr);
  }
  buttons->Draw(target, panelLook.buttons, mouse.x, mouse.y);
}
