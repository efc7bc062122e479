// World: the upkeep passes between the big ones: regeneration, wall connections and the names of unit types as
// the user sees them.
#include "game/services/GameTexts.h"
#include "game/world/FrameContext.h"
#include "game/world/World.h"

namespace {

// Seconds after a hit during which nothing heals and no conversion fades.
constexpr float kRecentHit = 4.0f;

// The piece and its neighbours both pass this test, so a dead wall counts as an empty tile when
// those beside it are shaped.
bool Alive(const Unit* unit) {
  return unit->HasClassFlags(ClassFlag::Connectable | ClassFlag::Built) && !unit->HasClassFlags(ClassFlag::Dead);
}

}  // namespace

// Runs at most one pass per call and keeps the remainder: 0.7 plus a step of 0.5 gives 1.2, so a
// pass runs and 0.2 stays. A pass stands for one second, which is why RegenRate is added unscaled.
void World::RegenerateObjects(float step, float gameTime, bool paused) {
  if (paused) return;
  regenTimer += step;
  if (regenTimer < 1.0f) return;
  regenTimer -= 1.0f;
  for (Unit* object : playerObjects) {
    if (!object) continue;
    if (const Obj* target = object->Target.Get(); target && target->HasClassFlags(ClassFlag::Stat))
      object->Target = nullptr;
    const bool disabled = object->DisabledTime > 0;
    const bool recentlyHit = gameTime - object->LastHitTime < kRecentHit;
    if (object->Conversion > 0) {
      if (disabled || recentlyHit) continue;
      object->Conversion -= 100;
      if (object->Conversion < 0) object->Conversion = 0;
    }
    // The clamp below stores MaxHealth itself, so the equality test holds afterwards: 95 of 100 at
    // rate 10 becomes 105, then 100, and later passes skip the unit.
    if (object->RegenRate == 0 || object->Health == object->MaxHealth || !object->HasClassFlags(ClassFlag::Built) ||
        object->HasClassFlags(ClassFlag::Dead) || disabled || recentlyHit)
      continue;
    object->Health += object->RegenRate;
    if (object->Health > object->MaxHealth) object->Health = object->MaxHealth;
  }
}

// Groups numbered 0 keep their DrawLayer. LoadXml leaves missing attributes alone, so values set
// by an earlier state last until another params element overwrites them.
void World::EnterGroupState(Unit* object, int32_t state, FrameContext* frameContext) {
  object->State = state;
  for (Obj* group : object->Children) {
    if (!group || group->StateGroup == 0) continue;
    const bool shown = group->StateGroup == state;
    group->DrawLayer = shown ? 1 : 0;
    if (!shown) continue;
    for (Obj* part : group->Children) {
      if (part && part->HasClassFlags2(ClassFlag2::Params) && part->Element)
        object->LoadXml(frameContext, part->Element);
    }
  }
}

void World::UpdateWallConnections(FrameContext* frameContext) {
  for (Unit* piece : playerObjects) {
    if (!piece || !Alive(piece)) continue;
    int32_t column = 0, row = 0;
    if (!CenterTile(piece, column, row)) continue;
    bool right = false, left = false, below = false, above = false;
    for (Unit* other : objects) {
      if (!other || other == piece || !Alive(other)) continue;
      int32_t otherColumn = 0, otherRow = 0;
      if (!CenterTile(other, otherColumn, otherRow)) continue;
      right = right || (otherRow == row && otherColumn == column + 1);
      left = left || (otherRow == row && otherColumn == column - 1);
      below = below || (otherColumn == column && otherRow == row + 1);
      above = above || (otherColumn == column && otherRow == row - 1);
    }
    int32_t state = StateCorner;
    // Only an exact opposite pair makes a span. None, one, three or four neighbours leave a
    // corner, and with fewer than two Rot keeps its value.
    if (right && left && !above && !below) {
      state = StateSpan;
      piece->Rot = 0;
    } else if (!right && !left && above && below) {
      state = StateSpan;
      piece->Rot = 90;
    } else {
      // Later pairs win over earlier ones.
      if (below && left) piece->Rot = 0;
      // With right, left and below joined, the first test gives 0 and the last 270, so the piece
      // ends at 270.
      if (left && above) piece->Rot = 90;
      if (above && right) piece->Rot = 180;
      if (right && below) piece->Rot = 270;
    }
    EnterGroupState(piece, state, frameContext);
  }
}

const char* World::GetUnitDisplayName(const Unit* object, const GameTexts* texts) {
  if (!object) return "";
  const char* name = object->Name.Text() ? object->Name.Text() : "";
  if (!texts) return name;
  // Type 7 asks for text 1014; an empty result falls back to the name as a null one does.
  const char* text = texts->GetText(1000 + 2 * int32_t(object->Id), name);
  return text && *text ? text : name;
}
