// The selection panel: one line per kind of selected object, or per category of the whole army, each with its
// count, label and mean health; a click on a line selects its objects; and the view centred on a group.
#include <cstring>

#include "engine/graphics/Bitmap.h"
#include "game/interface/Interface.h"
#include "game/interface/PanelText.h"
#include "game/services/ControlSettings.h"
#include "game/view/WorldView.h"
#include "game/world/Player.h"
#include "game/world/Unit.h"
#include "game/world/World.h"

namespace {

// Drawing and click handling share one pass. DrawSelectionPanel sets linesBottom and the columns,
// then for each line TakePanelClick tests the pending panelClickPoint against the line's height,
// CountLineObject gathers the figures and applies a click to the local player's selection, and
// DrawPanelLine paints the result. The point (0, 0) stands for no click; a line that is drawn uses
// the click up, while one left out keeps it pending. The running y and row move on only for drawn
// lines, so the next line closes the gap. CenterViewOnCluster stands apart and moves the camera to
// the densest part of a list.
constexpr int32_t kColourHeadline = 43;
constexpr int32_t kColourBand = 47;
constexpr int32_t kColourGaugeFrame = 19;
constexpr int32_t kColourGaugeFilled = 20;
constexpr int32_t kColourGaugeEmpty = 21;
constexpr Opacity kBandOpacity = 13;
// At most this many kinds get a line of their own.
constexpr int32_t kMostKinds = 8;
// The hint to unselect shows until the selection was cleared this often.
constexpr int32_t kUnselectHintCount = 10;

}  // namespace

// Only the height is compared, and both edges are excluded: with y 100 and lineHeight 12, clicks
// from 101 to 111 count. The point stays set on success, because DrawPanelLine clears it once the
// line is known to be drawn.
bool Interface::TakePanelClick(int32_t y, int32_t lineHeight) {
  if (panelClickPoint.x == 0 && panelClickPoint.y == 0) return false;
  if (!(panelClickPoint.y > y && panelClickPoint.y < y + lineHeight)) return false;
  Player* local = LocalPlayer();
  roles.sounds.PlaySoundEvent(55, nullptr);
  // With neither key held the old selection goes, so the objects that CountLineObject then adds
  // become the whole selection. This has to happen before the counting starts.
  if (local && !IsActionKeyHeld(kActionSetSelection) && !IsActionKeyHeld(kActionRemoveFromSelection))
    local->Selection.Members.Clear();
  world.SelectionChanged();
  RefreshPanelsSoon();
  return true;
}

// Call this once per matching object, after TakePanelClick has said whether the line was clicked.
void Interface::CountLineObject(Unit* object, bool clicked, PanelLine& line) {
  ++line.count;
  // healthSum adds up shares of full health, and DrawPanelLine divides it by count. An object
  // without MaxHealth is counted but adds nothing: one at 100 of 100 beside one with MaxHealth 0
  // gives a mean of 0.5.
  if (object->MaxHealth > 0) line.healthSum += object->Health / object->MaxHealth;
  line.last = object;
  if (!clicked) return;
  Player* local = LocalPlayer();
  if (!local) return;
  Array<Unit*>& members = local->Selection.Members;
  int32_t index = -1;
  for (int32_t i = 0; i < members.Count() && index < 0; ++i)
    if (members[i] == object) index = i;
  // The search keeps an object from entering the selection twice. With the remove key held this
  // works as a toggle: a member is taken out, but an object that was not selected is added.
  if (index < 0)
    members.Add(object);
  else if (IsActionKeyHeld(kActionRemoveFromSelection))
    members.RemoveRange(index, 1);
}

void Interface::DrawPanelLine(const PanelLine& line, bool clicked, const String& label, const int32_t columns[4],
                              int32_t& y, Font* font, int32_t& row) {
  PanelPen pen(font, panelLook.target, panelLook.drawnText, panelLook.drawnColours);
  if (!pen.Ready()) return;
  const int32_t lh = pen.LineHeight();
  const GuiLayout& layout = roles.layout;
  // A line that would pass the panel's bottom is left out; the next is tried at the same height.
  if (y + lh > linesBottom) return;
  // Cleared only past the early returns above, so a line that does not fit leaves the click for
  // whatever is tried next.
  if (clicked) panelClickPoint = Point(0, 0);
  Bitmap& target = *panelLook.target;
  const uint32_t* palette = panelLook.palette;
  // row counts drawn lines only, so the bands keep alternating when empty lines are skipped.
  if (row % 2 == 1) target.FillRect(columns[0] - 2, y + 1, columns[3], y + lh, palette[kColourBand], kBandOpacity);
  ++row;
  pen.Draw(columns[0], y, IntText(line.count));
  String fitted;
  FitLabelToWidth(font, label.Text(), fitted, columns[2] - columns[1]);
  pen.Draw(columns[1], y, fitted);
  // A category that is shown even when empty arrives here with count 0; it gets its number and
  // label but no gauge, which also avoids a division by zero.
  if (line.count >= 1) {
    const int32_t gaugeWidth = layout.InfoProgress;
    DrawGauge(target, float(columns[2] + gaugeWidth / 2), float(y + lh / 2 - 2), line.healthSum / float(line.count),
              palette[kColourGaugeFilled], palette[kColourGaugeEmpty], palette[kColourGaugeFrame], 0, gaugeWidth);
  }
  y += lh;
}

// Fills columns and moves y down past the drawn lines. With a selection it draws one line per
// kind; without one it draws the categories. Missing font, target or local player, or an empty
// list, returns before columns or linesBottom are touched.
void Interface::DrawSelectionPanel(const Array<Unit*>& list, int32_t columns[4], int32_t& x, int32_t& y, Font* font) {
  if (!font || !panelLook.target) return;
  const GuiLayout& layout = roles.layout;
  const GameTexts& texts = roles.texts;
  const int32_t lh = font->GetLineHeight();
  const int32_t w = layout.InfoSize.x;
  const int32_t h = layout.InfoSize.y;
  Player* local = LocalPlayer();
  if (!local) return;

  // The distinct names in order of first appearance, at most eight; every object counts in the total.
  const int32_t total = list.Count();
  const String* kinds[kMostKinds];
  int32_t kindCount = 0;
  for (const Unit* object : list) {
    bool known = false;
    for (int32_t k = 0; k < kindCount && !known; ++k) known = *kinds[k] == object->Name;
    if (!known && kindCount < kMostKinds) kinds[kindCount++] = &object->Name;
  }
  if (total < 1) return;

  const bool selected = local->Selection.Members.Count() > 0;
  const bool hint = selected && roles.settings.UnselectCount < kUnselectHintCount;
  Font* headlineFont = panelLook.radar ? panelLook.radar : font;
  const int32_t headlineHeight = headlineFont->GetLineHeight();
  // The hint is wrapped to the panel's width and sits at its bottom, all of it inside the panel; the lines stop
  // above the headline, so neither covers the other.
  const String hintText(texts.GetText(197, "Click here to unselect all units and see the default build menu."));
  int32_t widest = 0;
  // The width of w - 20 matches hintBox, which is inset by 10 on both sides; the two must change
  // together or the text wraps to a different height than was measured.
  const int32_t hintHeight = hint ? headlineFont->MeasureTextBox(hintText.Text(), w - 20, &widest) : headlineHeight;
  // With y 600, h 150 and a hint 30 high, the box runs from 719 to 750, and linesBottom becomes
  // 719. Its full height is hintHeight + 1, as passed to Box below.
  const Rect hintBox(x + 10, y + h - hintHeight - 1, x + w - 10, y + h);
  linesBottom = hintBox.top;
  {
    PanelPen headline(headlineFont, panelLook.target, panelLook.drawnText, panelLook.drawnColours);
    headline.Colour(panelLook.palette[kColourHeadline]);
    if (hint) {
      headline.Box(hintBox.left, hintBox.top, hintBox.right - hintBox.left, hintHeight + 1, hintText);
    } else if (selected) {
      headline.Draw(x + w / 2, y + h - headlineHeight,
                    FillNumbered(texts, 196, "%d Units Selected", "d", {IntText(total)}), TextCentre);
    } else {
      headline.Draw(x + w / 2, y + h - headlineHeight,
                    FillNumbered(texts, 195, "%d Total Units", "d", {IntText(total)}), TextCentre);
    }
  }

  columns[0] = x;
  // Room for three digits and a space, so labels line up whatever the counts are.
  columns[1] = x + font->GetTextWidth("000 ");
  columns[2] = layout.InfoPos.x + w - layout.InfoProgress - 4;
  columns[3] = x + w - 2;
  int32_t row = 0;

  if (selected) {
    // The kinds copied first: a click changes the selection, which may be the list itself.
    String names[kMostKinds];
    for (int32_t k = 0; k < kindCount; ++k) names[k] = *kinds[k];
    const int32_t lineCount = kindCount;
    for (int32_t k = 0; k < kindCount; ++k) {
      // The click is taken before the counting loop, since CountLineObject changes the selection
      // only when told the line was clicked.
      const bool clicked = TakePanelClick(y, lh);
      PanelLine line;
      for (Unit* object : list)
        if (object->Name == names[k]) CountLineObject(object, clicked, line);
      const String label(line.last ? World::GetUnitDisplayName(line.last, &texts) : "");
      // A click on the only line also centres the view. It must follow the loop above, which has
      // just put the clicked objects into the selection.
      if (clicked && lineCount == 1) CenterViewOnCluster(local->Selection.Members);
      DrawPanelLine(line, clicked, label, columns, y, font, row);
    }
    // The hint keeps its word: a click on it that no line took empties the selection.
    const Point click = panelClickPoint;
    // A drawn line that took the click has already zeroed the point, so one click cannot both
    // select a kind and empty the selection.
    if (hint && (click.x != 0 || click.y != 0) && click.x >= hintBox.left && click.x < hintBox.right &&
        click.y >= hintBox.top && click.y < hintBox.bottom) {
      panelClickPoint = Point(0, 0);
      roles.sounds.PlaySoundEvent(55, nullptr);
      local->Selection.Members.Clear();
      world.SelectionChanged();
    }
    return;
  }

  // The whole army by category.
  {
    // Land has its own loop because either Airborne or Static alone rules an object out, while
    // DrawSelectionLines excludes only objects that carry all the excluded flags at once.
    const bool clicked = TakePanelClick(y, lh);
    PanelLine line;
    for (Unit* object : list)
      if (object->HasClassFlags(ClassFlag::Gun | ClassFlag::Ground) && !object->HasClassFlags(ClassFlag::Airborne) &&
          !object->HasClassFlags(ClassFlag::Static))
        CountLineObject(object, clicked, line);
    DrawPanelLine(line, clicked, String(texts.GetText(95, "Land")), columns, y, font, row);
  }
  // required flags must all be present; excluded flags bar an object only when it has all of them;
  // skipEmpty drops the line when nothing matches.
  struct Category {
    int32_t text;
    const char* english;
    uint32_t required;
    uint32_t excluded;
    bool skipEmpty;
  };
  // The order here is the order on the panel. Lines may overlap: an armed, airborne mega unit that
  // is not static counts under both Air and Mega Units, so the counts can add up to more than the
  // total.
  static const Category kCategories[] = {
      {96, "Air", ClassFlag::Gun | ClassFlag::Airborne, ClassFlag::Static, false},
      {97, "Sea", ClassFlag::Gun | ClassFlag::Surface, ClassFlag::Static, false},
      {98, "Sub", ClassFlag::Gun | ClassFlag::Sub, ClassFlag::Static, false},
      {198, "Mega Units", ClassFlag::MegaUnit, 0, true},
      {99, "Missile", ClassFlag::Missile, 0, true},
  };
  for (const Category& category : kCategories)
    DrawSelectionLines(list, String(texts.GetText(category.text, category.english)), category.required,
                       category.excluded, columns, y, font, category.skipEmpty, row);

  // panelScratch is shared by the lines whose test is more than a flag mask. It is filled with
  // exactly the objects wanted and passed with required 0, which accepts all of them, so it must
  // be cleared before each refill.
  panelScratch.Clear();
  // Taken from the player and not from the list, so this line does not depend on the list holding
  // the headquarters.
  const Unit* headquarters = static_cast<const Unit*>(local->Headquarters.Get());
  if (headquarters && headquarters->Name == "Headquarters") panelScratch.Add(const_cast<Unit*>(headquarters));
  DrawSelectionLines(panelScratch, String(texts.GetText(199, "HQ")), 0, 0, columns, y, font, true, row);
  panelScratch.Clear();
  for (Unit* object : list)
    if (object->Owner == local && object->HasClassFlags(ClassFlag::Built) &&
        object->HasClassFlags2(ClassFlag2::PlaceRequirements) && !object->HasClassFlags(ClassFlag::Dead))
      panelScratch.Add(object);
  DrawSelectionLines(panelScratch, String(texts.GetText(200, "Mines")), 0, 0, columns, y, font, true, row);
  DrawSelectionLines(list, String(texts.GetText(160, "Repair")), ClassFlag::Repair, 0, columns, y, font, true, row);
  panelScratch.Clear();
  for (Unit* object : list)
    if (object->Owner == local && object->HasClassFlags(ClassFlag::Built) && object->PowerReserve != 0 &&
        !object->HasClassFlags(ClassFlag::Dead))
      panelScratch.Add(object);
  DrawSelectionLines(panelScratch, String(texts.GetText(201, "Power")), 0, 0, columns, y, font, true, row);
  panelScratch.Clear();
  DrawSelectionLines(list, String(texts.GetText(202, "Bldg")), ClassFlag::Building, 0, columns, y, font, false, row);
}

void Interface::DrawSelectionLines(const Array<Unit*>& list, const String& label, uint32_t required, uint32_t excluded,
                                   const int32_t columns[4], int32_t& y, Font* font, bool skipEmpty, int32_t& row) {
  if (!font) return;
  const bool clicked = TakePanelClick(y, font->GetLineHeight());
  PanelLine line;
  for (Unit* object : list) {
    if ((object->ClassFlags & required) != required) continue;
    // The test for 0 is needed: masking with 0 gives 0, which would equal excluded and reject
    // every object.
    if (excluded != 0 && (object->ClassFlags & excluded) == excluded) continue;
    CountLineObject(object, clicked, line);
  }
  // Neither y nor the click point has changed here, so the next line is tried at the same height
  // and can take the same click.
  if (skipEmpty && line.count == 0) return;
  DrawPanelLine(line, clicked, label, columns, y, font, row);
}

// Jumps straight to the object with the most others around it, ending any follow, and does nothing
// during a scripted move. Objects are sorted into a grid so that each is compared only with nearby
// ones. An empty list leaves best at (0, 0), and the camera is still set from that.
void Interface::CenterViewOnCluster(const Array<Unit*>& list) {
  if (scriptedViewMove) return;
  viewFollowObject = nullptr;
  viewMoveTarget = Vector2D(0.0f, 0.0f);
  const Rect region = roles.layout.ViewRect;
  const float longer = float(region.right - region.left > region.bottom - region.top ? region.right - region.left
                                                                                     : region.bottom - region.top);
  const float radius = longer / 2.0f;
  const float radiusSquared = radius * radius;
  // The densest object: the most others within the view radius; the first of equals wins.
  Vector2D best(0.0f, 0.0f);
  int32_t bestCount = -1;
  const int32_t count = list.Count();
  float minX = 0, minY = 0, maxX = 0, maxY = 0;
  for (int32_t i = 0; i < count; ++i) {
    const Vector2D at = list[i]->Pos;
    minX = i == 0 || at.x < minX ? at.x : minX;
    minY = i == 0 || at.y < minY ? at.y : minY;
    maxX = i == 0 || at.x > maxX ? at.x : maxX;
    maxY = i == 0 || at.y > maxY ? at.y : maxY;
  }
  // Truncation rounds down here because value is never below low. With radius 400 and low 100, a
  // value of 950 falls in cell 2.
  const auto cellOf = [&](float value, float low) { return static_cast<int32_t>((value - low) / radius); };
  // Far-flung lists (or a view of no size) compare every pair rather than keep a huge grid.
  const bool spread = !(radius > 0) || (maxX - minX) / radius > 4096.0f || (maxY - minY) / radius > 4096.0f;
  const int32_t columnsAcross = spread ? 0 : cellOf(maxX, minX) + 1;
  const int32_t rowsDown = spread ? 0 : cellOf(maxY, minY) + 1;
  const int32_t cells = columnsAcross * rowsDown;
  // Grows an array only when its capacity is too small, so later calls reuse the memory. Old
  // contents may remain, and a failed resize makes the caller compare every pair.
  const auto sized = [](Array<int32_t>& array, int32_t n) {
    if (array.Capacity() < n && !array.Resize(n, false)) return false;
    array.SetCount(n);
    return true;
  };
  // The cell limit is checked before anything is allocated: 100 objects allow up to 464 cells.
  const bool grid = count > 0 && !spread && cells <= 4 * count + 64 && sized(clusterCellStart, cells + 1) &&
                    sized(clusterFill, cells) && sized(clusterOrder, count);
  if (grid) {
    for (int32_t& start : clusterCellStart) start = 0;
    // Each count goes one place above its cell, so the running sum turns counts into start
    // positions. Cells holding 2, 0 and 3 objects give 0, 2, 0, 3 and then 0, 2, 2, 5: cell c owns
    // the slots from entry c up to entry c + 1.
    for (const Unit* object : list)
      ++clusterCellStart[cellOf(object->Pos.y, minY) * columnsAcross + cellOf(object->Pos.x, minX) + 1];
    for (int32_t c = 1; c <= cells; ++c) clusterCellStart[c] += clusterCellStart[c - 1];
    // A separate copy serves as the write position of each cell, since the starts must stay intact
    // for the search below.
    for (int32_t c = 0; c < cells; ++c) clusterFill[c] = clusterCellStart[c];
    for (int32_t i = 0; i < count; ++i)
      clusterOrder[clusterFill[cellOf(list[i]->Pos.y, minY) * columnsAcross + cellOf(list[i]->Pos.x, minX)]++] = i;
  }
  for (int32_t i = 0; i < count; ++i) {
    const Vector2D at = list[i]->Pos;
    int32_t near = 0;
    if (grid) {
      // Cells are as wide as the radius, so every neighbour lies in this cell or the eight around it.
      const int32_t cx = cellOf(at.x, minX);
      const int32_t cy = cellOf(at.y, minY);
      for (int32_t row = cy - 1; row <= cy + 1; ++row) {
        if (row < 0 || row >= rowsDown) continue;
        for (int32_t column = cx - 1; column <= cx + 1; ++column) {
          // Without this test a column of -1 would run into the row above: with 5 columns, row 2
          // and column -1 give cell 9, the last cell of row 1.
          if (column < 0 || column >= columnsAcross) continue;
          const int32_t cell = row * columnsAcross + column;
          for (int32_t k = clusterCellStart[cell]; k < clusterCellStart[cell + 1]; ++k)
            if (list[clusterOrder[k]]->Pos.DistanceSquared(at) < radiusSquared) ++near;
        }
      }
    } else {
      for (const Unit* other : list)
        if (other->Pos.DistanceSquared(at) < radiusSquared) ++near;
    }
    // A later object must have strictly more neighbours to win.
    if (near > bestCount) {
      bestCount = near;
      best = at;
    }
  }
  const GuiLayout& layout = roles.layout;
  // Subtracting the middle of the update region puts best at that middle: for a region from (0, 0)
  // to (800, 600), an object at (1000, 1000) gives an offset of (600, 700).
  view.cameraOffset = best - Vector2D(float((layout.UpdateRegionUL.x + layout.UpdateRegionLR.x) / 2),
                                      float((layout.UpdateRegionUL.y + layout.UpdateRegionLR.y) / 2));
}
