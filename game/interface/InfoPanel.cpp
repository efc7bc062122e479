// The information panel: the detail view of one selected object, the panel of several or of the whole army, the
// click it keeps for the selection panel, and the loading screen's message line.
#include "engine/core/Result.h"
#include "engine/graphics/Bitmap.h"
#include "game/interface/Interface.h"
#include "game/interface/PanelText.h"
#include "game/world/Player.h"
#include "game/world/Unit.h"
#include "game/world/World.h"

namespace {

// Draws what the local player has selected into panelLook.target, and handles clicks through the
// same entry point. A click pass only stores the mouse point and asks for a redraw; the following
// drawing pass hands the point to the selection panel and then clears it. DrawInfoPanel branches
// on the selection count: none or several objects go through panelList to DrawSelectionPanel,
// exactly one goes to DrawObjectDetail. That view writes its lines downwards with a running y, and
// calls DrawTimeLine for construction and production. DrawMessageLine stands apart and shares only
// the look's target, fonts and text buffers.
constexpr int32_t kColourGaugeFrame = 19;
constexpr int32_t kColourGaugeFilled = 20;
constexpr int32_t kColourGaugeEmpty = 21;
constexpr int32_t kColourTime = 4;
constexpr int32_t kColourPower = 6;
constexpr int32_t kColourStatistics = 43;
constexpr uint32_t kWhite = 0xFFFFFF;
constexpr uint32_t kPictureKey = 0xFF00FF;
constexpr int32_t kMedalColumns = 10;
constexpr int32_t kMedalRows = 4;

// The owner is the local player or its ally.
bool IsFriendly(const Unit* object, const Player* local) {
  // An object without an owner, or a missing local player, counts as not friendly. The owner is
  // tested first, so an Ally that is null can't match an ownerless object.
  return object->Owner && local && (object->Owner == local || object->Owner == local->Ally);
}

}  // namespace

// The point is ignored, because DrawInfoPanel reads the position from mouseDispatch.mouse.
int32_t Interface::InfoPanelClick(Point) { return DrawInfoPanel(true); }

bool Interface::InfoPanelExists() const {
  // On a narrow screen the panel shares the command area and shows only while the "Info" tab is chosen.
  if (roles.layout.NarrowGui) {
    const CommandMenuItem* tab = commandMenu.GetTab(commandMenu.GetSelectedTab());
    // A tab without a label passes as well as "Info"; no tab at all hides the panel.
    if (!tab || !(tab->Label.IsEmpty() || tab->Label == "Info")) return false;
  }
  // This test lets DrawInfoPanel use LocalPlayer() without checking it for null again.
  return panelLook.unitOrders != nullptr && LocalPlayer() != nullptr;
}

int32_t Interface::DrawInfoPanel(bool click) {
  if (!InfoPanelExists()) return 1;
  const GuiLayout& layout = roles.layout;
  const int32_t x0 = layout.InfoPos.x;
  const int32_t y0 = layout.InfoPos.y;
  const int32_t w = layout.InfoSize.x;
  const int32_t h = layout.InfoSize.y;
  if (click) {
    const Point mouse = mouseDispatch.mouse;
    // The edges are exclusive: with x0 = 10 and w = 100, x from 11 to 109 is inside. A press
    // outside leaves an already stored point as it was.
    if (!(mouse.x > x0 && mouse.x < x0 + w && mouse.y > y0 && mouse.y < y0 + h)) return 1;
    // Nothing is selected yet. The redraw requested next works out which line lies under this
    // point.
    panelClickPoint = mouse;
    RefreshPanelsSoon();
    return 0;
  }
  Bitmap* target = panelLook.target;
  if (!target) return 1;
  Player* local = LocalPlayer();
  const Array<Unit*>& selection = local->Selection.Members;
  int32_t x = x0;
  int32_t y = y0;
  int32_t columns[4] = {};
  if (selection.Count() == 0) {
    panelList.Clear();
    // With nothing selected the list is the player's whole army: finished objects with health,
    // leaving out those flagged Stat.
    for (Unit* object : world.playerObjects)
      if (object->Owner == local && object->HasClassFlags(ClassFlag::Built) &&
          !object->HasClassFlags(ClassFlag::Stat) && object->MaxHealth > 0)
        panelList.Add(object);
    // This branch runs before the clip is narrowed, so the caller's clip is still in force here.
    DrawSelectionPanel(panelList, columns, x, y, panelLook.groupIcon);
    panelList.Clear();
    // A click that no line took is dropped, so it cannot act on the lines of a later selection.
    panelClickPoint = Point(0, 0);
    return 1;
  }
  int32_t clip[4];
  // The target's clip is saved because the panel narrows it. Every path from here must reach the
  // restoring SetClip below, which is why DrawObjectDetail's early returns go back through this
  // method.
  target->GetClip(clip[0], clip[1], clip[2], clip[3]);
  target->SetClip(x0, y0, x0 + w, y0 + h);
  if (selection.Count() > 1) {
    panelList.Clear();
    // A pending click can change the selection while the panel is being drawn, so the panel walks
    // this copy and not Selection.Members.
    for (Unit* object : selection) panelList.Add(object);
    DrawSelectionPanel(panelList, columns, x, y, panelLook.groupIcon);
    panelList.Clear();
  } else {
    DrawObjectDetail(selection[0], clip);
  }
  target->SetClip(clip[0], clip[1], clip[2], clip[3]);
  // The stored press lasts for one drawing pass. The detail view has no lines that take a click,
  // so a press on it ends here too.
  panelClickPoint = Point(0, 0);
  return 0;
}

// Facts are disclosed in three steps: icon, gauge and name for every object, armor and conversion
// once it is visible, and the rest for friendly objects or with an Agents technology. Moving a
// line across one of the returns changes what a player learns about foreign objects. Nothing
// checks the panel's bottom edge; the clip cuts off lines that run past it.
void Interface::DrawObjectDetail(Unit* object, const int32_t savedClip[4]) {
  const GuiLayout& layout = roles.layout;
  const GameTexts& texts = roles.texts;
  const uint32_t* palette = panelLook.palette;
  Bitmap* target = panelLook.target;
  PanelPen pen(panelLook.status, target, panelLook.drawnText, panelLook.drawnColours);
  if (!pen.Ready()) return;
  const Player* local = LocalPlayer();
  const int32_t x0 = layout.InfoPos.x;
  const int32_t y0 = layout.InfoPos.y;
  const int32_t w = layout.InfoSize.x;
  const int32_t h = layout.InfoSize.y;
  const int32_t s = layout.InfoIconSize;
  const int32_t lh = pen.LineHeight();
  const ItemFacts facts = FactsOfUnit(object);

  // The icon with the health gauge below it; resting on it shows the type's pop-up outside the panel.
  if (Bitmap* icon = LoadItemIcon(facts, false)) {
    // The icon is a square of side s in the top right corner: with x0 = 0, w = 200 and s = 32 it
    // covers x from 168 to 200.
    target->StretchCopy(*icon, x0 + w - s, y0, s, s, 255);
    const Point mouse = mouseDispatch.mouse;
    if (mouse.x > x0 + w - s && mouse.x < x0 + w && mouse.y > y0 && mouse.y < y0 + s &&
        mouseDispatch.mouseMode == kMouseIdle) {
      // The caller's clip is put back just for the pop-up, then the panel's clip is set again so
      // the lines below stay inside the panel.
      target->SetClip(savedClip[0], savedClip[1], savedClip[2], savedClip[3]);
      DrawItemStats(facts, true);
      target->SetClip(x0, y0, x0 + w, y0 + h);
    }
    // The gauge is as wide as the icon and needs it to be loaded. A MaxHealth of zero draws an
    // empty gauge instead of dividing by it.
    if (object->HasClassFlags(ClassFlag::Attackable))
      DrawGauge(*target, float(x0 + w - s + s / 2), float(y0 + s),
                object->MaxHealth > 0 ? object->Health / object->MaxHealth : 0.0f, palette[kColourGaugeFilled],
                palette[kColourGaugeEmpty], palette[kColourGaugeFrame], 0, s);
  }

  pen.Colour(kWhite);
  String name = DisplayName(facts);
  if (object->Owner) name += String(" - ") + object->Owner->Name;
  pen.Draw(x0, y0, name);
  int32_t y = y0 + lh;
  if (!IsObjectVisible(object)) return;

  pen.Colour(palette[kColourStatistics]);
  // The lambda holds y by reference, so a skipped line leaves no gap. Code that draws without it
  // must advance y itself.
  const auto line = [&](const String& text) {
    pen.Draw(x0, y, text);
    y += lh;
  };
  const bool attackable = object->HasClassFlags(ClassFlag::Attackable);
  if (attackable) {
    // Each placeholder in the text has one letter in the type string and one value in the list, in
    // the same order; all three must be changed together.
    line(
        FillNumbered(texts, 101, "Armor %.0f / %.0f", "ff", {WholeText(object->Health), WholeText(object->MaxHealth)}));
    // The percentage is measured against current health, not the maximum: a Conversion of 50 reads
    // 25% at 200 health and 50% at 100. The Health test also prevents a division by zero.
    if (object->Conversion > 0 && object->Health > 0)
      line(FillNumbered(texts, kTextConvert, "Convert %.0f%%", "f",
                        {WholeText(object->Conversion / object->Health * 100.0f)}));
  }
  // Foreign objects tell no more without an Agents technology.
  if (!IsFriendly(object, local) && !(local && local->ai.AgentsCount > 0)) return;
  if (attackable) {
    if (object->Armor > 0) line(FillNumbered(texts, 102, "Armor %.0f", "f", {WholeText(object->Armor)}));
    if (object->RegenRate > 0) line(FillNumbered(texts, 103, "Regen %.0f", "f", {WholeText(object->RegenRate)}));
  }
  if (object->DisabledTime > 0)
    line(FillNumbered(texts, 104, "Stunned %.1f", "g", {OneDecimalText(object->DisabledTime)}));
  if (object->HasClassFlags(ClassFlag::Mobile))
    line(FillNumbered(texts, 105, "Speed %.0f", "f", {WholeText(object->Speed)}));
  if (object->HasClassFlags2(ClassFlag2::Mine)) {
    line(FillNumbered(texts, 106, "Attack %.0f", "f", {WholeText(object->Attack)}));
    line(FillNumbered(texts, 107, "Range %.0f", "f", {WholeText(object->Range)}));
  }
  // A non-empty queue hides the weapon, power and storage lines further down, while the production
  // lines at the end need one.
  const bool queueEmpty = object->BuildQueue.Count() == 0;
  if (object->HasClassFlags(ClassFlag::Gun) && queueEmpty) {
    // Draw's result serves as the width of the label, so the domain names start right behind it on
    // the same line.
    const int32_t at = x0 + pen.Draw(x0, y, String(texts.GetText(108, "Attacks ")));
    char classes[256];
    AttackDomainNames(object, classes, sizeof(classes));
    pen.Draw(at, y, String(classes));
    y += lh;
    if (facts.muzzles > 0) {
      const String dps = FillNumbered(texts, 110, "DPS %.0f", "f", {WholeText(DamagePerSecond(facts))});
      pen.Draw(x0, y, dps);
      // Time left until the next shot: a RepeatRate of 4.0 with a FireTimer of 1.5 shows 2.5.
      // Weapons with a rate of 1.0 or less show no countdown. It shares the DPS line, so y
      // advances once after both branches.
      const float reload = object->RepeatRate - object->FireTimer;
      if (object->RepeatRate > 1.0f && reload > 0)
        pen.Draw(x0 + pen.Width(dps) + pen.Blank(), y,
                 FillNumbered(texts, 109, "Reload %.1f", "g", {OneDecimalText(reload)}));
    } else {
      pen.Draw(x0, y, FillNumbered(texts, 106, "Attack %.0f", "f", {WholeText(object->Attack)}));
    }
    y += lh;
    line(FillNumbered(texts, 107, "Range %.0f", "f", {WholeText(object->Range)}));
    const int32_t kills = object->Kills;
    // A mega unit shows a plain kill count and one whole medal picture; other guns show a level
    // and a medal cut from the sheet.
    if (object->HasClassFlags(ClassFlag::MegaUnit)) {
      line(FillNumbered(texts, 612, "Kills %d", "d", {IntText(kills)}));
      if (const Bitmap* medal = panelLook.medalsMega)
        target->BlitKeyedAt(*medal, x0 + w - medal->width - 3, y0 + 3, kPictureKey);
    } else {
      const int32_t level = object->GetLevel();
      line(FillNumbered(texts, 614, "Kills %d/%d Level %d", "ddd",
                        {IntText(kills), IntText(object->KillsForNextLevel()), IntText(level)}));
      const Bitmap* medals = panelLook.medals;
      // The size tests keep the frame width and height at 1 or more after the integer divisions.
      if (medals && medals->width >= kMedalColumns && medals->height >= kMedalRows) {
        const int32_t frameWidth = medals->width / kMedalColumns;
        const int32_t frameHeight = medals->height / kMedalRows;
        // The picture has four rows; a higher type level takes the last one.
        int32_t row = object->Level > 0 ? object->Level - 1 : 0;
        if (row >= kMedalRows) row = kMedalRows - 1;
        // The veteran level picks the column and the type's Level the row. On a 100 by 40 sheet,
        // level 3 with a type Level of 2 copies the 10 by 10 frame at (20, 10).
        target->BlitKeyed(*medals, (level - 1) * frameWidth, row * frameHeight, frameWidth, frameHeight,
                          x0 + w - frameWidth - 3, y0 + 3, kPictureKey);
      }
    }
  }
  if (object->HasClassFlags(ClassFlag::Scavenge)) {
    line(FillNumbered(texts, 615, "Resources %u / %d", "ud",
                      {UnsignedText(static_cast<uint32_t>(object->OreCarried)), IntText(object->ScavengeLimit)}));
    line(FillNumbered(texts, 111, "Extract Rate %d", "d", {IntText(object->ScavengeAmount)}));
  }
  if (object->HasClassFlags(ClassFlag::Repair))
    line(FillNumbered(texts, kTextRepairRate, "Repair Rate %d", "d", {IntText(object->ScavengeAmount)}));
  if (object->HasClassFlags(ClassFlag::Resource)) {
    if (object->HasClass("UniqueResource")) {
      const String text(texts.GetText(118, "Place mines on unique resources to allow building mega units."));
      // The box is narrower by the icon's width so the wrapped text stays clear of it. Box's
      // result is multiplied by the line height to move y below the text.
      y += pen.Box(x0, y, w - s, y0 + h - y, text) * lh;
    } else {
      line(FillNumbered(texts, 119, "Resources %d", "d", {IntText(object->Debris)}));
    }
  }
  if (object->HasClassFlags2(ClassFlag2::Extractor)) {
    // The extracted amount stays hidden for foreign objects even when an Agents technology reveals
    // the other lines.
    if (IsFriendly(object, local))
      line(FillNumbered(texts, 611, "Extracted %u", "u", {UnsignedText(static_cast<uint32_t>(object->OreCarried))}));
    // The two parts are added as floats and then truncated, so 10 plus 2.75 shows 12.
    line(FillNumbered(texts, 111, "Extract Rate %d", "d",
                      {IntText(static_cast<int32_t>(float(object->ScavengeAmount) + object->CoolingPerSecond))}));
  }
  if (object->PowerUsage > 0) {
    pen.Colour(palette[kColourPower]);
    line(FillNumbered(texts, 112, "Power Usage %.0f", "f", {WholeText(object->PowerUsage)}));
    // Later lines expect the statistics colour, so each coloured passage sets it back.
    pen.Colour(palette[kColourStatistics]);
  }
  if (object->PowerReserve > 0 && queueEmpty) {
    pen.Colour(palette[kColourPower]);
    line(FillNumbered(texts, 113, "Power %.0f", "f", {WholeText(object->PowerReserve)}));
    // The totals are the local player's own counts, also when the object belongs to the ally.
    // IsFriendly guarantees that local is not null here.
    if (IsFriendly(object, local)) {
      line(FillNumbered(texts, 114, "Total Power %.0f", "f", {WholeText(local->counts.PowerOutput)}));
      line(FillNumbered(texts, 115, "Total Usage %.0f", "f", {WholeText(local->counts.PowerUsage)}));
    }
    pen.Colour(palette[kColourStatistics]);
  }
  if (object->MetalStorage > 0 && queueEmpty) {
    line(FillNumbered(texts, 116, "Storage %.0f", "f", {WholeText(object->MetalStorage)}));
    if (IsFriendly(object, local)) {
      const float capacity = local->MetalStorageTotal;
      line(FillNumbered(texts, 117, "Total Storage %.0f", "f", {WholeText(capacity)}));
      // Credits as a share of the storage: 250 of 1000 gives 25%. Without capacity the share is 0.
      const float share = capacity > 0 ? float(local->counts.Credits) / capacity * 100.0f : 0.0f;
      line(FillNumbered(texts, 617, "Total Usage %d %.0f%%", "df", {IntText(local->counts.Credits), WholeText(share)}));
    }
  }
  if (object->HasClassFlags2(ClassFlag2::PlaceRequirements)) {
    // Walks all world objects on each draw and adds one line for each object linked to this one,
    // ammunition excepted.
    for (const Unit* other : world.objects)
      if (other->Link.Get() == object && !other->HasClassFlags(ClassFlag::Ammo))
        line(FillNumbered(texts, 618, "Mining %s", "s", {other->Name}));
  }
  if (!object->HasClassFlags(ClassFlag::Built)) {
    const bool accelerated = object->HasClassFlags2(ClassFlag2::AccelerateBuild);
    // An unfinished object is both payer and item: its own ProductionTime counts towards its own
    // BuildTime.
    DrawTimeLine(pen, x0, y, object, object, object->BuildTime, object->ProductionTime,
                 accelerated ? texts.GetText(121, "Accelerated") : "");
  }
  if (object->HasClassFlags2(ClassFlag2::Factory) && object->HasClassFlags(ClassFlag::Lab) && local)
    line(FillNumbered(texts, 122, "Points Remaining %d", "d", {IntText(local->ResearchPoints)}));
  // Both conditions are needed: the produced type supplies the name and build time, the queue the
  // number.
  if (const Unit* item = object->ProducedType; item && !queueEmpty) {
    line(FillNumbered(texts, 123, "Units Queued %d", "d", {IntText(object->BuildQueue.Count())}));
    const bool research = item->HasClassFlags(ClassFlag::Stat);
    const String itemName(World::GetUnitDisplayName(item, &texts));
    const String text = research ? FillNumbered(texts, 124, "Researching %s", "s", {itemName})
                                 : FillNumbered(texts, 125, "Building %s", "s", {itemName});
    y += pen.Box(x0, y, w, h, text) * lh;
    // Research does not get the "Accelerated" word, even when the building has the flag set.
    const bool accelerated = object->HasClassFlags2(ClassFlag2::AccelerateBuild) && !research;
    // The time needed comes from the produced type, the time already spent from the producing
    // object.
    DrawTimeLine(pen, x0, y, object, item, item->BuildTime, object->ProductionTime,
                 accelerated ? texts.GetText(121, "Accelerated") : "");
  }
}

// y moves down only when a line is drawn, so the caller's next line closes up when there is no
// rate.
void Interface::DrawTimeLine(PanelPen& pen, int32_t x, int32_t& y, Unit* payer, const Unit* item, float buildTime,
                             float spent, const char* word) {
  // The rate is only asked for: drawing never settles the owner's credit account.
  const float rate = world.production.AcceleratedBuildRate(payer, item, 0.0f, false);
  // Without a rate of work there is no time left to tell.
  if (!(rate > 0.0f)) return;
  // Remaining work divided by the rate, in whole seconds: (90 - 15) / 0.5 gives 150, shown as
  // 2:30.
  const int32_t t = static_cast<int32_t>((buildTime - spent) / rate);
  pen.Colour(panelLook.palette[kColourTime]);
  pen.Draw(
      x, y,
      FillNumbered(roles.texts, 120, "ETA %d:%02d %s", "dzs", {IntText(t / 60), TwoDigitText(t % 60), String(word)}));
  pen.Colour(panelLook.palette[kColourStatistics]);
  y += pen.LineHeight();
}

void Interface::DrawMessageLine(const char* text, const Rect& box) {
  Bitmap* target = panelLook.target;
  if (!target || !text) return;
  const int32_t spacing = roles.layout.LoadingScreenSpacing;
  // The menu font needs a target of at least 800 by 600 and must be present; otherwise the
  // messages font is used.
  Font* font = target->width >= 800 && target->height >= 600 && panelLook.menu ? panelLook.menu : panelLook.messages;
  PanelPen pen(font, target, panelLook.drawnText, panelLook.drawnColours);
  if (!pen.Ready()) return;
  // The glyphs' bottom sits the spacing above the box.
  pen.Draw(box.left + spacing, box.top - spacing - (pen.LineHeight() - font->GetLeading()), String(text));
}
