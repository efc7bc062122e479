// The world view's beams, tracers, shield bubbles and the construction overlay: drawn over the objects, reading
// the world and changing nothing of it.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "engine/core/MathHelpers.h"
#include "engine/core/Random.h"
#include "engine/graphics/Bitmap.h"
#include "engine/platform/Profiler.h"
#include "game/services/SoundCues.h"
#include "game/services/SoundEvents.h"
#include "game/view/WorldView.h"
#include "game/world/Ani.h"
#include "game/world/AniInst.h"
#include "game/world/FrameContext.h"
#include "game/world/World.h"
#include "game/world/WorldHost.h"

namespace {

constexpr uint32_t kShieldColour = 0x4D00B2;
// A shield's inner circle lies this far inside its ring; rings of other shields hide there.
constexpr float kShieldInset = 8.0f;
// Beyond this many shields on screen each shows one steady ring.
constexpr int32_t kManyShields = 60;
// A barrel within this many degrees of its aim counts as facing it.
constexpr float kAimedDegrees = 4.0f;
// Lasers of a longer range fire a beam that runs past the map.
constexpr float kLongBeamRange = 1000.0f;
constexpr int32_t kBeamGap = 2;
constexpr uint32_t kCellOutline = 0xFFFFFF;
constexpr Opacity kCellOutlineOpacity = 64;

const Unit* AsUnit(const Obj* object) {
  return object && object->HasClassFlags(ClassFlag::Unit) ? static_cast<const Unit*>(object) : nullptr;
}

float Wrapped(float angle) {
  float result = std::fmod(angle, 360.0f);
  if (result < 0) result += 360.0f;
  return result;
}

// Walks the part tree as the aiming does, without turning anything: true when a barrel faces the point and none
// that aims is turned away.
void CheckBarrels(const Obj* part, Vector2D point, Vector2D origin, float angle, bool& anyBarrel, bool& allAimed) {
  if (!part) return;
  if (part->HasClassFlags(ClassFlag::Barrel)) {
    Vector2D offset = part->Pos;
    RotateVector(offset, angle);
    origin += offset;
    const float heading = Wrapped(FastAngleDeg(point.x - origin.x, point.y - origin.y) + 90.0f - angle);
    anyBarrel = true;
    if (std::fabs(AngleDifference(part->Rot, heading)) > kAimedDegrees) allAimed = false;
    angle = Wrapped(angle + part->Rot);
  } else if (part->HasClassFlags(ClassFlag::Transform)) {
    Vector2D offset = part->Pos;
    RotateVector(offset, angle);
    origin += offset;
    angle = Wrapped(angle + part->Rot);
  }
  for (const Obj* child : part->Children) {
    if (!child || child->DrawLayer == 0 || child->HasClassFlags(ClassFlag::Animation)) continue;
    CheckBarrels(child, point, origin, angle, anyBarrel, allAimed);
  }
}

// Cuts the segment to the rectangle grown by margin (Liang-Barsky); false when nothing of it is inside.
bool ClipSegment(float& x0, float& y0, float& x1, float& y1, float left, float top, float right, float bottom) {
  const float dx = x1 - x0, dy = y1 - y0;
  float t0 = 0.0f, t1 = 1.0f;
  const float p[4] = {-dx, dx, -dy, dy};
  const float q[4] = {x0 - left, right - x0, y0 - top, bottom - y0};
  for (int i = 0; i < 4; ++i) {
    if (p[i] == 0.0f) {
      if (q[i] < 0.0f) return false;
      continue;
    }
    const float t = q[i] / p[i];
    if (p[i] < 0.0f) {
      if (t > t1) return false;
      t0 = std::max(t0, t);
    } else {
      if (t < t0) return false;
      t1 = std::min(t1, t);
    }
  }
  const float startX = x0, startY = y0;
  x0 = startX + t0 * dx;
  y0 = startY + t0 * dy;
  x1 = startX + t1 * dx;
  y1 = startY + t1 * dy;
  return true;
}

}  // namespace

bool WorldView::IsAimedAt(const Unit* object, Vector2D point) {
  if (!object) return false;
  bool anyBarrel = false, allAimed = true;
  // The root's own turn is its body's: the barrels are measured from it as the aiming measures them.
  for (const Obj* child : object->Children) {
    if (!child || child->DrawLayer == 0 || child->HasClassFlags(ClassFlag::Animation)) continue;
    CheckBarrels(child, point, object->Pos, object->Rot, anyBarrel, allAimed);
  }
  return anyBarrel && allAimed;
}

void WorldView::StampAlongLine(Bitmap& target, const Bitmap& stamp, int32_t x0, int32_t y0, int32_t x1, int32_t y1,
                               BlitOp op, int32_t gap) {
  // A stamp kept as a run list is drawn from it; only adding has a run-list form.
  const bool runs = !stamp.pixels && stamp.HasRunList() && op == BlitOp::Add;
  if ((!stamp.pixels && !runs) || stamp.width <= 0 || stamp.height <= 0) return;
  const int32_t every = std::max(gap, 0) + 1;
  const int32_t dx = std::abs(x1 - x0), dy = std::abs(y1 - y0);
  const int32_t stepX = x1 >= x0 ? 1 : -1, stepY = y1 >= y0 ? 1 : -1;
  const bool alongX = dx >= dy;
  const int32_t major = alongX ? dx : dy, minor = alongX ? dy : dx;
  int32_t error = 2 * minor - major;
  int32_t x = x0, y = y0;
  for (int32_t i = 0; i < major; ++i) {
    if (i % every == 0) {
      if (runs)
        target.DrawRunListBlend(stamp, x - stamp.width / 2, y - stamp.height / 2, RunListOp::Add);
      else
        target.BlitRopAt(stamp, x - stamp.width / 2, y - stamp.height / 2, op);
    }
    if (error >= 0) {
      if (alongX)
        y += stepY;
      else
        x += stepX;
      error -= 2 * major;
    }
    error += 2 * minor;
    if (alongX)
      x += stepX;
    else
      y += stepY;
  }
}

void WorldView::DrawLasers(FrameContext& context) {
  if (!context.Target) return;
  Bitmap& target = *context.Target;
  for (const Unit* object : world.playerObjects) {
    if (!object || !object->HasClassFlags2(ClassFlag2::Laser)) continue;
    const Unit* aimed = AsUnit(object->Target.Get());
    if (object->ReturnPoint == Vector2D(0, 0) && !aimed) continue;
    // The beam shows for LaserOn seconds after a shot.
    if (object->FireTimer > object->LaserOn) continue;
    Vector2D end = object->AimPoint;
    if (aimed) {
      const float reach = aimed->CollisionRad + object->Range;
      if (!(reach * reach > object->Pos.DistanceSquared(aimed->Pos))) continue;
      end = aimed->Pos;
    }
    if (!IsAimedAt(object, end)) continue;
    ProfileBegin();
    const Vector2D start = Combat::MuzzlePosition(object);
    if (object->Range > kLongBeamRange) {
      // A very long beam runs past the map along its aim; a beam of no length has no aim.
      Vector2D direction = end - start;
      const float lengthSquared = direction.x * direction.x + direction.y * direction.y;
      if (!(lengthSquared > 0.0f)) {
        ProfileEnd("draw lasers");
        continue;
      }
      direction *= 1.0f / std::sqrt(lengthSquared);
      end = start + direction * static_cast<float>(2 * world.tileWidth * world.mapWidth);
    }
    Ani* animation = world.definitions.GetEffectAnimation(object, EffectProjectile);
    const Bitmap* picture = nullptr;
    if (animation) {
      animation->Update(&context);
      picture = animation->GetFrame(-1);
    }
    if (picture && (picture->pixels || picture->HasRunList())) {
      float x0 = start.x - cameraOffset.x, y0 = start.y - cameraOffset.y;
      float x1 = end.x - cameraOffset.x, y1 = end.y - cameraOffset.y;
      // Only what can touch the view is walked, so a beam across the map costs what the screen shows of it.
      int32_t clipLeft, clipTop, clipRight, clipBottom;
      target.GetClip(clipLeft, clipTop, clipRight, clipBottom);
      const float margin = static_cast<float>(std::max(picture->width, picture->height));
      if (ClipSegment(x0, y0, x1, y1, clipLeft - margin, clipTop - margin, clipRight + margin, clipBottom + margin)) {
        StampAlongLine(target, *picture, static_cast<int32_t>(x0), static_cast<int32_t>(y0), static_cast<int32_t>(x1),
                       static_cast<int32_t>(y1), BlitOp::Add, kBeamGap);
      }
    }
    ProfileEnd("draw lasers");
  }
}

void WorldView::DrawTracer(FrameContext& context, const Unit* object, Vector2D position) {
  if (!context.Target || !object) return;
  Bitmap& target = *context.Target;
  const Vector2D screen = position - cameraOffset;
  Vector2D tail = object->Velocity;
  if (std::fabs(tail.x) > 0.01f || std::fabs(tail.y) > 0.01f) tail *= FastInvSqrt(tail.x * tail.x + tail.y * tail.y);
  tail *= -tracerLength;
  const Vector2D end = screen + tail;
  const int32_t x0 = static_cast<int32_t>(screen.x), y0 = static_cast<int32_t>(screen.y);
  const int32_t x1 = static_cast<int32_t>(end.x), y1 = static_cast<int32_t>(end.y);
  target.DrawLineAdd(x0, y0, x1, y1, tracerColor);
  // The side lines lie across the flight: above and below a streak that runs sideways.
  const bool across = std::fabs(tail.x) > std::fabs(tail.y);
  const int32_t ox = across ? 0 : 1, oy = across ? 1 : 0;
  if (tracerLength >= 8.0f) {
    target.DrawLineAdd(x0 + ox, y0 + oy, x1 + ox, y1 + oy, tracerEdgeColor);
    target.DrawLineAdd(x0 - ox, y0 - oy, x1 - ox, y1 - oy, tracerEdgeColor);
  } else {
    target.DrawLineAdd(x0 - ox, y0 - oy, x1 - ox, y1 - oy, tracerEdgeColor);
  }
}

void WorldView::DrawShieldBubble(Bitmap& target, int32_t centreX, int32_t centreY, int32_t radius, uint32_t colour,
                                 int32_t segments, int32_t startAngle, const Array<ShieldCircle>& circles) {
  if (radius <= 0) return;
  segments = std::max(segments, 3);
  const int32_t step = std::max(360 / segments, 1);
  auto hidden = [&](int32_t x, int32_t y) {
    for (const ShieldCircle& circle : circles) {
      const int64_t dx = x - circle.x, dy = y - circle.y;
      if (dx * dx + dy * dy < int64_t(circle.radius) * circle.radius) return true;
    }
    return false;
  };
  constexpr double kRadians = 3.14159265358979323846 / 180.0;
  int32_t firstX = 0, firstY = 0, lastX = 0, lastY = 0;
  bool first = true;
  for (int32_t angle = startAngle; angle < startAngle + 360; angle += step) {
    const int32_t x = centreX + static_cast<int32_t>(radius * std::cos(angle * kRadians));
    const int32_t y = centreY + static_cast<int32_t>(radius * std::sin(angle * kRadians));
    if (first) {
      firstX = x;
      firstY = y;
      first = false;
    } else if (!hidden(lastX, lastY) && !hidden(x, y)) {
      target.DrawLineAdd(lastX, lastY, x, y, colour);
    }
    lastX = x;
    lastY = y;
  }
  if (!first && !hidden(lastX, lastY) && !hidden(firstX, firstY))
    target.DrawLineAdd(lastX, lastY, firstX, firstY, colour);
}

int32_t WorldView::ShieldBubbleCount(const Unit* object, bool crowded) {
  if (!object || crowded) return 1;
  int32_t bubbles =
      object->MaxHealth > 0 ? std::max(static_cast<int32_t>(object->Health / object->MaxHealth * 4.0f), 1) : 1;
  if (object->ShieldRad < 100.0f && bubbles <= 2) bubbles = 2;
  return bubbles;
}

void WorldView::DrawShields(FrameContext& context) {
  if (!context.Target) return;
  ProfileBegin();
  const Player* local = world.localPlayer;
  auto shows = [&](const Unit* object) {
    if (!object || object->ShieldRad == 0 || !object->HasClassFlags(ClassFlag::Built) || object->DisabledTime > 0)
      return false;
    const bool friendly = local && object->Owner && (object->Owner == local || object->Owner == local->Ally);
    return friendly || (KnowsObject(object) && !IsCloaked(object));
  };
  shieldCircles.Clear();
  for (const Unit* object : world.drawList) {
    if (!shows(object)) continue;
    ShieldCircle circle;
    circle.x = static_cast<int32_t>(object->Pos.x - cameraOffset.x);
    circle.y = static_cast<int32_t>(object->Pos.y - cameraOffset.y);
    circle.radius = static_cast<int32_t>(object->ShieldRad - kShieldInset);
    shieldCircles.Add(circle);
  }
  const bool crowded = shieldCircles.Count() > kManyShields;
  for (const Unit* object : world.drawList) {
    if (!shows(object)) continue;
    const int32_t bubbles = ShieldBubbleCount(object, crowded);
    const int32_t segments = static_cast<int32_t>(std::min(object->ShieldRad * 0.22222222f, 36.0f));
    const int32_t x = static_cast<int32_t>(object->Pos.x - cameraOffset.x);
    const int32_t y = static_cast<int32_t>(object->Pos.y - cameraOffset.y);
    if (paused) {
      DrawShieldBubble(*context.Target, x, y, static_cast<int32_t>(object->ShieldRad), kShieldColour, segments, 0,
                       shieldCircles);
      continue;
    }
    // The shimmer draws from the shared stream, never the world's.
    for (int32_t i = 0; i < bubbles; ++i) {
      const int32_t radius = static_cast<int32_t>(object->ShieldRad + static_cast<float>(Rand() % 4 - 2));
      const int32_t start = Rand() % 16 - 8;
      DrawShieldBubble(*context.Target, x, y, radius, kShieldColour, segments, start, shieldCircles);
    }
  }
  ProfileEnd("draw shields");
}

void WorldView::DrawConstructionOverlay(FrameContext& context, Unit* object) {
  if (!context.Target || !object) return;
  if (object->HasClassFlags(ClassFlag::Built) || !object->HasClassFlags(ClassFlag::Attackable) ||
      object->HasClassFlags(ClassFlag::Dead))
    return;
  const Player* local = world.localPlayer;
  if (!local || !object->Owner || (object->Owner != local && object->Owner != local->Ally)) return;
  int32_t column = 0, row = 0;
  world.GetObjectTile(object, column, row);
  if (fogOfWar) {
    const float tileX = static_cast<float>(column * world.tileWidth);
    const float tileY = static_cast<float>(row * world.tileHeight);
    if ((TileVisibility(tileX, tileY) & local->VisionMask) == 0) return;
  }
  Bitmap& target = *context.Target;
  const int32_t tileWidth = world.tileWidth, tileHeight = world.tileHeight;
  const int32_t left = static_cast<int32_t>(static_cast<float>((column - (object->Width - 1) / 2) * tileWidth) -
                                            cameraOffset.x - static_cast<float>(tileWidth / 2));
  const int32_t top = static_cast<int32_t>(static_cast<float>((row - (object->Height - 1) / 2) * tileHeight) -
                                           cameraOffset.y - static_cast<float>(tileHeight / 2));
  const int32_t right = left + object->Width * tileWidth;
  const int32_t bottom = top + object->Height * tileHeight;
  const int32_t cellWidth = std::max(tileWidth / 3, 1), cellHeight = std::max(tileHeight / 3, 1);
  const float done = object->BuildTime > 0 ? std::clamp(object->ProductionTime / object->BuildTime, 0.0f, 1.0f) : 1.0f;
  const int32_t perTile = (tileHeight / cellHeight) * (tileWidth / cellWidth);
  const int32_t remaining =
      static_cast<int32_t>((1.0f - done) * static_cast<float>(perTile * object->Width * object->Height));

  int32_t outlined = 0, lastX = left, lastY = top;
  bool everyCell = true;
  for (int32_t y = top; y < bottom && everyCell; y += cellHeight) {
    for (int32_t x = left; x < right; x += cellWidth) {
      if (outlined == remaining + 1) {
        everyCell = false;
        break;
      }
      target.DrawRect(x, y, x + cellWidth, y + cellHeight, kCellOutline, kCellOutlineOpacity);
      ++outlined;
      lastX = x;
      lastY = y;
    }
  }
  if (outlined > 0 && !paused) {
    // The welding happens at the boundary cell; where in it comes from the shared stream, and the sparks' own
    // timer and the owner's count of sites decide whether they show (and are heard) this frame.
    const int32_t sparkX = lastX + Rand() % cellWidth;
    const int32_t sparkY = lastY + Rand() % cellHeight;
    if (SpawnWeldEffect(object, static_cast<float>(sparkX), static_cast<float>(sparkY)) && soundCues)
      soundCues->PlaySoundEvent(kSoundWeld, &object->Pos);
  }
  if (everyCell) return;

  // The finished building shows from the bottom up: the rest of the boundary row, then every row below it.
  int32_t clipLeft, clipTop, clipRight, clipBottom;
  target.GetClip(clipLeft, clipTop, clipRight, clipBottom);
  const int32_t rowTop = std::max(lastY, clipTop);
  const int32_t rowBottom = std::min(lastY + cellHeight, clipBottom);
  const int32_t restLeft = std::max(lastX + cellWidth, clipLeft);
  FrameContext finished = context;
  if (restLeft < clipRight && rowTop < rowBottom) {
    target.SetClip(restLeft, rowTop, clipRight, rowBottom);
    DrawFinishedUnit(object, finished);
  }
  if (rowBottom < clipBottom) {
    target.SetClip(clipLeft, std::max(rowBottom, clipTop), clipRight, clipBottom);
    DrawFinishedUnit(object, finished);
  }
  target.SetClip(clipLeft, clipTop, clipRight, clipBottom);
}

void WorldView::DrawFinishedUnit(Unit* object, FrameContext& context) {
  Vector2D position(0, 0);
  float angle = 0;
  if (object->HasClassFlags(ClassFlag::Transform)) {
    position = object->Pos;
    angle = Wrapped(object->Rot);
  }
  // Chosen here, not switched on the object: the finished group shows, every other group stays hidden.
  for (Obj* group : object->Children) {
    if (group && group->StateGroup == StateIdle) DrawPart(object, group, context, position, angle, true);
  }
}
