// The world view's drawing: the draw list of the objects near the view, and the world drawn bottom to top.
#include <algorithm>
#include <cmath>

#include "engine/core/MathHelpers.h"
#include "engine/graphics/Bitmap.h"
#include "game/services/GameSettings.h"
#include "game/view/WorldView.h"
#include "game/world/AniInst.h"
#include "game/world/FrameContext.h"
#include "game/world/World.h"

namespace {

// Layers: 0 never drawn, below 4 under the water, below 80 the ground, below 200 the upper layer.
constexpr int32_t kLowLayers = 4;
constexpr int32_t kGroundLayers = 80;
constexpr int32_t kDrawnLayers = 200;
constexpr uint32_t kDisabledTeamColour = 0x808080;

// Draw order: layer, then y, then x descending, then the UnitId, so no two objects ever tie.
bool DrawsBefore(const Unit* a, const Unit* b) {
  if (a->DrawLayer != b->DrawLayer) return a->DrawLayer < b->DrawLayer;
  if (a->Pos.y != b->Pos.y) return a->Pos.y < b->Pos.y;
  if (a->Pos.x != b->Pos.x) return a->Pos.x > b->Pos.x;
  return a->UnitId < b->UnitId;
}

}  // namespace

// An object counts as cloaked only while its owner produces strictly more power than it uses and
// the object's own FireTimer is above 5, so at exactly 5 it still shows. Null and ownerless
// objects are never cloaked.
bool WorldView::IsCloaked(const Unit* object) {
  if (!object || !object->HasClassFlags(ClassFlag::Invisible) || !(object->FireTimer > 5.0f)) return false;
  const Player* owner = object->Owner;
  return owner && owner->counts.PowerOutput > owner->counts.PowerUsage;
}

// Collects the objects from the spatial cells around the view and sets ClassFlag2::OnScreen on
// each one listed. EmitParticle and DrawRadarBlips read that flag, so it has to stay in step with
// the list.
void WorldView::BuildDrawList() {
  Array<Unit*>& list = world.drawList;
  // The old list is the only record of which objects carry the flag, so this must run before
  // Clear.
  for (Unit* object : list) object->ClassFlags2 &= ~ClassFlag2::OnScreen;
  list.Clear();
  list.SetGrowBy(16);
  const int32_t margin = 2 * world.tileWidth;
  const int32_t left = static_cast<int32_t>(cameraOffset.x) + viewRect.left - margin;
  const int32_t top = static_cast<int32_t>(cameraOffset.y) + viewRect.top - margin;
  const int32_t right = static_cast<int32_t>(cameraOffset.x) + viewRect.right + margin;
  const int32_t bottom = static_cast<int32_t>(cameraOffset.y) + viewRect.bottom + margin;
  world.spatial.QueryCellsInRect(left, top, right, bottom, scratchCells);
  for (int32_t cell : scratchCells) {
    for (Unit* object : world.spatial.cells[cell]) {
      // An object can turn up in more than one cell; the flag set at its first listing keeps it
      // from being added twice.
      if (!object || object->DrawLayer == 0 || object->HasClassFlags2(ClassFlag2::OnScreen)) continue;
      const int32_t x = static_cast<int32_t>(object->Pos.x);
      const int32_t y = static_cast<int32_t>(object->Pos.y);
      int32_t halfWidth, halfHeight;
      // With a shield, its radius plus 4 pixels is the half extent. Otherwise the footprint is: 3
      // tiles of 32 pixels give 3 * 32 / 2 = 48, and multiplying first keeps the half tile.
      if (object->ShieldRad > 0) {
        halfWidth = halfHeight = static_cast<int32_t>(object->ShieldRad + 4);
      } else {
        halfWidth = object->Width * world.tileWidth / 2;
        halfHeight = object->Height * world.tileHeight / 2;
      }
      // Touching counts.
      if (x + halfWidth < left || x - halfWidth > right || y + halfHeight < top || y - halfHeight > bottom) continue;
      // A failed Add leaves the flag off, since the next build clears flags only through the list.
      if (!list.Add(object)) continue;
      object->ClassFlags2 |= ClassFlag2::OnScreen;
    }
  }
  // DrawObjectLayers stops at the first object at or above its limit, which works only with
  // ascending layers.
  std::sort(list.begin(), list.end(), DrawsBefore);
}

bool WorldView::KnowsObject(const Unit* object) const {
  if (!fogOfWar || (object->ClassFlags3 & ClassFlag3::DiscoveredByPlayer) != 0) return true;
  const Player* local = world.localPlayer;
  // Without a local player the mask has every bit set, so any visibility mark on the tile is
  // enough.
  const uint32_t seeing = local ? local->VisionMask : 0xFFFFFFFFu;
  return (TileVisibility(object->Pos.x, object->Pos.y) & seeing) != 0;
}

void WorldView::NoteSeen(Unit* object) {
  if (object->HasClassFlags(ClassFlag::Static) && settings.EditMode == 0)
    object->ClassFlags3 |= ClassFlag3::DiscoveredByPlayer;
}

bool WorldView::PrepareObjectDraw(Unit* object, bool cloakTest, FrameContext& context) {
  const Player* local = world.localPlayer;
  const bool friendly = local && object->Owner && (object->Owner == local || object->Owner == local->Ally);
  // Own and allied objects skip the fog and cloak tests. Without a local player no object is
  // friendly.
  if (!friendly) {
    if (!KnowsObject(object)) return false;
    if (cloakTest && IsCloaked(object)) return false;
    NoteSeen(object);
  }
  if (object->Owner && object->Owner->Number >= 1) {
    context.TeamColor = object->DisabledTime > 0 ? kDisabledTeamColour : object->Owner->Color;
    // Projectiles are drawn as tracers, not sprites.
    if (object->HasClassFlags(ClassFlag::Ammo) && !object->HasClassFlags2(ClassFlag2::CreateUnit)) return false;
  } else {
    context.OverlayColor = 0;
  }
  if (object->HasClassFlags(ClassFlag::Airborne)) {
    // The factor k is 0 at altitude 0, 0.75 at 0.5 and 1 at altitude 1, so the shadow moves out
    // fast at first and then settles at its full offset.
    const float ground = object->Altitude - 1;
    const float k = 1 - ground * ground;
    context.ShadowDX = settings.MaxShadowOffset.x * k;
    context.ShadowDY = settings.MaxShadowOffset.y * k;
  } else if (object->HasClassFlags(ClassFlag::Sub) && !object->HasClassFlags(ClassFlag::Static) &&
             !object->HasClassFlags(ClassFlag::Ground)) {
    context.ShadowDX = settings.MaxShadowOffset.x / 4;
    context.ShadowDY = settings.MaxShadowOffset.y / 4;
  } else {
    context.ShadowDX = 0;
    context.ShadowDY = 0;
  }
  return true;
}

// The index is the caller's and carries on where the previous call stopped, so successive calls
// need rising limits. Refused objects are passed over but still advance it.
void WorldView::DrawObjectLayers(FrameContext& context, int32_t& index, int32_t layerLimit) {
  const Array<Unit*>& list = world.drawList;
  for (; index < list.Count() && list[index]->DrawLayer < layerLimit; ++index) {
    Unit* object = list[index];
    if (!PrepareObjectDraw(object, true, context)) continue;
    DrawUnit(object, object, context, Vector2D(0, 0), 0);
    DrawCloakIcon(context, object);
  }
  // The particles rendered between the passes use the same context, so the last object's shadow
  // and overlay must not carry over.
  context.ShadowDX = 0;
  context.ShadowDY = 0;
  context.OverlayColor = 0;
}

// Draws a part and then its children over it, handing down position and angle by value so siblings
// don't affect each other. The root stays the same throughout because the recoil is read from it.
void WorldView::DrawUnit(Unit* root, Obj* part, FrameContext& context, Vector2D position, float angle) {
  if (!root || !part) return;
  if (part->HasClassFlags(ClassFlag::Transform)) {
    Vector2D local = part->Pos;
    // The offset turns by the parent's angle alone; the part's own Rot is added only afterwards.
    RotateVector(local, angle);
    position += local;
    // Keeps the angle from 0 up to 360: 350 + 30 becomes 20, and -30 becomes 330 through the next
    // line.
    angle = std::fmod(angle + part->Rot, 360.0f);
    if (angle < 0) angle += 360.0f;
    if (part->HasClassFlags(ClassFlag::Barrel) && root->Recoil != 0 && root->FireTimer < 1.0f) {
      // Full recoil at the shot, none after one second.
      const float back = root->FireTimer - 1;
      // With a Recoil of 8 the kick is 8 at FireTimer 0, 2 at 0.5 and 0 at 1.
      Vector2D kick(0, root->Recoil * back * back);
      RotateVector(kick, angle);
      position += kick;
    }
  }
  // Layer 0 hides the whole branch, children included, while a part that merely lacks an animation
  // still draws its children.
  if (part->DrawLayer == 0) return;
  if (part->HasClassFlags(ClassFlag::Animation)) {
    if (AniInst* instance = dynamic_cast<AniInst*>(part)) {
      if (part->HasClassFlags(ClassFlag::SpriteRot) && instance->Ani) instance->SetFrameByProgress(angle);
      context.DrawX = position.x - cameraOffset.x;
      context.DrawY = position.y - cameraOffset.y;
      context.Angle = angle;
      instance->Draw(&context);
    }
  }
  for (Obj* child : part->Children) DrawUnit(root, child, context, position, angle);
}

void WorldView::DrawCloakIcon(FrameContext& context, Unit* object) {
  if (!cloakIcon || !context.Target || !IsCloaked(object) || object->HasClassFlags2(ClassFlag2::Mine) ||
      object->HasClassFlags(ClassFlag::Infantry))
    return;
  const int32_t x = static_cast<int32_t>(object->Pos.x) - static_cast<int32_t>(cameraOffset.x) - cloakIcon->width / 2;
  const int32_t y = static_cast<int32_t>(object->Pos.y) - static_cast<int32_t>(cameraOffset.y) - cloakIcon->height / 2;
  context.Target->BlitRopAt(*cloakIcon, x, y, BlitOp::Subtract);
}

// Draws from the list BuildDrawList left. The one index runs through all three passes, with
// particles slotted between them, so swapping calls would change what covers what.
void WorldView::DrawWorld(FrameContext& context) {
  if (tacticalMapShown || !context.Target) return;
  Bitmap& target = *context.Target;
  DrawExploredTerrain(target);
  int32_t index = 0;
  DrawObjectLayers(context, index, kLowLayers);
  RenderParticles(context, underUnitParticles);
  DrawObjectLayers(context, index, kGroundLayers);
  RenderParticles(context, particles);
  DrawObjectLayers(context, index, kDrawnLayers);
  RenderParticles(context, airborneParticles);
}
