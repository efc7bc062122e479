// Selection by click and box: the objects under a left release in the world view, the double click that takes
// every unit of one type on screen, the Set Selection and Remove keys, and the selection's sounds.
#include <cmath>
#include <cstdlib>

#include "engine/platform/Application.h"
#include "game/interface/Interface.h"
#include "game/interface/MouseUpOrder.h"
#include "game/services/ControlSettings.h"
#include "game/view/WorldView.h"
#include "game/world/SortOrders.h"
#include "game/world/World.h"

namespace {

// A drag up to this many world pixels across or down is still a click.
constexpr float kBoxClickLimit = 6.0f;
// Two left releases this close in time are a double click; a tree needs a second click this quick to be hit.
constexpr float kDoubleClickSeconds = 0.5f;
// The second click of a double click lands within this many world pixels of the first on both axes.
constexpr int32_t kDoubleClickSpread = 3;
// An Invisible unit shows itself while it fired within this many seconds.
constexpr float kCloakQuietSeconds = 5.0f;

}  // namespace

Player* Interface::LocalPlayer() const { return world.localPlayer; }

bool Interface::IsActionKeyHeld(int32_t action) const {
  const int32_t key = controls.GetBoundKey(action);
  return key > 0 && keyTable.IsKeyDown(static_cast<uint32_t>(key));
}

bool Interface::HasPlacementObject() const { return world.placementObject != nullptr; }

void Interface::CancelPlacement() {
  Command command = LocalCommand(CommandKind::CancelPlacement);
  command.flags = CommandFlag::Announce;
  world.commands.Execute(command);
}

void Interface::ClearSelection() {
  if (Player* local = LocalPlayer()) local->Selection.Members.Clear();
  world.SelectionChanged();
}

bool Interface::SelectionIsOneType() const {
  const Player* local = LocalPlayer();
  if (!local || local->Selection.Members.Count() == 0) return false;
  const String& first = local->Selection.Members[0]->Name;
  for (const Unit* member : local->Selection.Members)
    if (!(member->Name == first)) return false;
  return true;
}

bool Interface::IsObjectVisible(const Unit* object) const {
  const Player* local = LocalPlayer();
  if (!object) return false;
  if (object->Owner && local && (object->Owner == local || object->Owner == local->Ally)) return true;
  if (view.fogOfWar && world.tileWidth > 0 && world.tileHeight > 0) {
    int32_t column = (static_cast<int32_t>(object->Pos.x + 0.5f) + world.tileWidth / 2) / world.tileWidth;
    int32_t row = (static_cast<int32_t>(object->Pos.y + 0.5f) + world.tileHeight / 2) / world.tileHeight;
    if (object->Width % 2 == 0) --column;
    if (object->Height % 2 == 0) --row;
    if (!view.IsTileVisibleToPlayer(column, row)) return false;
  }
  if (object->HasClassFlags(ClassFlag::Invisible) && object->FireTimer > kCloakQuietSeconds && object->Owner &&
      object->Owner->counts.PowerOutput > object->Owner->counts.PowerUsage)
    return false;
  return true;
}

void Interface::CollectHits(Vector2D point, Vector2D boxMin, Vector2D boxMax, bool isBox, bool treesToo,
                            bool& modifierHeld, Array<Unit*>& hits) const {
  const Player* local = LocalPlayer();
  if (isBox) {
    // A box takes only the user's own units; from then on "modifier" means it caught something that moves.
    modifierHeld = false;
    bool armed = false;
    for (Unit* object : world.objects) {
      if (!object->HasClassFlags(ClassFlag::Unit | ClassFlag::Attackable)) continue;
      if (object->ClassFlags & (ClassFlag::Ammo | ClassFlag::Dead)) continue;
      if (!local || object->Owner != local) continue;
      const Vector2D at = object->Pos;
      if (at.x < boxMin.x || at.x >= boxMax.x || at.y < boxMin.y || at.y >= boxMax.y) continue;
      hits.Add(object);
      armed = armed || object->HasClassFlags(ClassFlag::Gun);
      modifierHeld = modifierHeld || object->HasClassFlags(ClassFlag::Mobile);
    }
    // Armed units (and their repairers) win over everything else, moving units over buildings.
    for (int32_t i = 0; i < hits.Count(); ++i) {
      const Unit* hit = hits[i];
      const bool keep = armed ? (hit->ClassFlags & (ClassFlag::Gun | ClassFlag::Repair)) != 0
                              : !modifierHeld || hit->HasClassFlags(ClassFlag::Mobile);
      if (!keep) hits.RemoveRange(i--, 1);
    }
    return;
  }

  for (Unit* object : world.objects) {
    if (object->ClassFlags & (ClassFlag::Ammo | ClassFlag::Dead | ClassFlag::Stat)) continue;
    if (object->HasClassFlags2(ClassFlag2::Tree) && !treesToo) continue;
    if (ObjectContainsPoint(object, point.x, point.y, 0.0f)) hits.Add(object);
  }
  if (hits.Count() <= 1) return;
  SortArray(hits, CompareForMouseUp);
  // Clicking again on the one selected object of a stack moves on to the next one under it, round the stack.
  Unit* kept = hits[0];
  if (local && local->Selection.Members.Count() == 1) {
    const int32_t at = hits.Find(local->Selection.Members[0]);
    if (at >= 0) kept = hits[(at + 1) % hits.Count()];
  }
  hits.Clear();
  hits.Add(kept);
}

void Interface::WorldViewClick(Point mouse) {
  Player* local = LocalPlayer();
  if (!local) return;
  const Vector2D world0 = MouseToWorld(mouse);
  const Vector2D point(std::trunc(world0.x), std::trunc(world0.y));
  const Point dragStart = mouseDispatch.dragStartWorld;
  const Vector2D boxMin(std::fmin(float(dragStart.x), point.x), std::fmin(float(dragStart.y), point.y));
  const Vector2D boxMax(std::fmax(float(dragStart.x), point.x), std::fmax(float(dragStart.y), point.y));

  if (world.placementObject) {
    PlaceAtCursor(mouse, point);
    return;
  }

  const bool setHeld = IsActionKeyHeld(kActionSetSelection);
  const bool removeHeld = IsActionKeyHeld(kActionRemoveFromSelection);
  bool modifierHeld = setHeld || removeHeld;
  const bool isBox = boxMax.x - boxMin.x > kBoxClickLimit && boxMax.y - boxMin.y > kBoxClickLimit;
  const float interval = mouseDispatch.clickInterval;
  const bool treesToo = interval <= kDoubleClickSeconds || roles.settings.EditMode != 0;
  Array<Unit*> hits;
  hits.SetGrowBy(8);
  CollectHits(point, boxMin, boxMax, isBox, treesToo, modifierHeld, hits);
  // A single object the user may not see is not given away by a click: no order goes to it either.
  if (hits.Count() == 1 && !IsObjectVisible(hits[0])) return;

  Array<Unit*>& selection = local->Selection.Members;
  const Point previous = mouseDispatch.prevDragStartWorld;
  const bool sameType = hits.Count() > 0 && hits[0]->Owner == local && interval < kDoubleClickSeconds &&
                        std::abs(dragStart.x - previous.x) <= kDoubleClickSpread &&
                        std::abs(dragStart.y - previous.y) <= kDoubleClickSpread;
  const OrderOutcome outcome = GiveOrders(hits, point, modifierHeld, sameType);

  if (sameType) {
    Unit* first = hits[0];
    const String typeName = first->Name;
    hits.Clear();
    world.CollectPlayerObjects(first->Owner, typeName, &hits, ClassFlag::Unit | ClassFlag::Built);
    if (!view.tacticalMapShown) {
      const Vector2D from = view.cameraOffset;
      const Vector2D to = from + Vector2D(float(view.screenWidth), float(view.screenHeight));
      for (int32_t i = 0; i < hits.Count(); ++i) {
        const Vector2D at = hits[i]->Pos;
        if (at.x < from.x || at.x >= to.x || at.y < from.y || at.y >= to.y) hits.RemoveRange(i--, 1);
      }
    }
    if (selection.Count() > 0 && selection[0]->Owner == local)
      PlayObjectSound("UnitSelected", selection[0]);
    else
      roles.sounds.PlaySoundEvent("SelectionChanged");
  }

  if (setHeld || addNextClickToSelection) {
    addNextClickToSelection = 0;
    for (Unit* hit : hits)
      if (selection.Find(hit) < 0) selection.Add(hit);
    roles.sounds.PlaySoundEvent("SelectionChanged");
    if (hits.Count() == 0) {
      // A click on the ground sends the selected factories' output there.
      Command command = LocalCommand(CommandKind::SetRally);
      AddOwnSelection(command);
      command.point = OrderPoint(point);
      const int32_t rallied = world.commands.Execute(command).rallied;
      for (int32_t i = 0; i < rallied; ++i) roles.sounds.PlaySoundEvent("SelectionChanged");
    }
  } else if (removeHeld) {
    for (Unit* hit : hits) selection.Remove(hit);
    roles.sounds.PlaySoundEvent("SelectionChanged");
  } else if (outcome.moved == 0 && outcome.attacks == 0 && outcome.unableToAttack == 0) {
    if (roles.settings.SmartphoneControls && hits.Count() == 0 && selection.Count() == 1 &&
        selection[0]->HasClassFlags2(ClassFlag2::Factory)) {
      Command command = LocalCommand(CommandKind::SetRally);
      command.units.Add(selection[0]->ObjectId);
      command.point = OrderPoint(point);
      world.commands.Execute(command);
      roles.sounds.PlaySoundEvent("SelectionChanged");
      world.SelectionChanged();
      return;
    }
    selection.Copy(hits);
    if (selection.Count() > 0 && selection[0]->Owner == local)
      PlayObjectSound("UnitSelected", selection[0]);
    else
      roles.sounds.PlaySoundEvent("SelectionChanged");
  }
  world.SelectionChanged();
}
