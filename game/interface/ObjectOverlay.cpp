// The in-world object overlay: gauges, medals, range circles, repair beams and developer texts over the objects.
#include <cmath>

#include "engine/core/MathHelpers.h"
#include "engine/core/Random.h"
#include "engine/graphics/Bitmap.h"
#include "engine/text/Font.h"
#include "game/interface/Interface.h"
#include "game/services/GameSettings.h"
#include "game/view/WorldView.h"
#include "game/world/FrameContext.h"
#include "game/world/Player.h"
#include "game/world/Unit.h"
#include "game/world/World.h"

namespace {

// Palette colours of the gauges.
constexpr int32_t kGaugeFrame = 19;
constexpr int32_t kHealthFilled = 20;
constexpr int32_t kHealthEmpty = 21;
constexpr int32_t kLoadFilled = 22;
constexpr int32_t kLoadEmpty = 23;
constexpr int32_t kAcceleratedEmpty = 24;
constexpr int32_t kProgressFilled = 25;
constexpr int32_t kProgressEmpty = 26;
constexpr int32_t kProgressBlink = 27;
// A colour in itself, unlike the constants above, which are indices into the look's palette.
constexpr uint32_t kBlinkWhite = 0xFFFFFF;

// Each gauge drawn moves the stack this far down; pips are this far apart.
constexpr float kGaugeStep = 5.0f;
// Pips span from px to px + 4, so a step of 5 keeps neighbours from overlapping.
constexpr int32_t kPipStep = 5;
// A unit hit this recently shows its health while DrawHealthWhenAttacked is on.
constexpr float kRecentHitSeconds = 4.0f;
// The medal picture's grid.
constexpr int32_t kMedalColumns = 10;
constexpr int32_t kMedalRows = 4;
// Kills from which each veteran level from 2 up begins.
constexpr int16_t kVeteranKills[] = {2, 4, 7, 11, 17, 25, 35, 48, 64};
// Opacity and degrees per second of the repair beams.
constexpr uint8_t kBeamOpacity = 64;
constexpr float kBeamDegreesPerSecond = 286.4789f;

// The mine pulse ring by the time within the second: until, radius in collision radii, opacity.
struct PulseRing {
  float until;
  float radiusFactor;
  uint8_t opacity;
};
// Times must rise, because the first ring whose limit lies above t is drawn. At t = 0.25 that is
// the third: 3.3 collision radii at opacity 150. From 0.6 on none matches and the pulse rests
// until the next second.
constexpr PulseRing kPulseRings[] = {
    {0.1f, 3.0f, 250}, {0.2f, 3.1f, 200}, {0.3f, 3.3f, 150}, {0.4f, 3.6f, 100}, {0.6f, 4.0f, 50},
};

// The range circles of a hovered object: the radius it reads, colour and opacity.
struct RangeCircle {
  // A pointer to member, so one constant table serves whichever object is hovered.
  float Unit::*radius;
  uint32_t colour;
  uint8_t opacity;
};
constexpr RangeCircle kRangeCircles[] = {
    {&Unit::RadarRad, 0xFF0000, 255},
    {&Unit::DisruptorRad, 0xFF0000, 255},
    {&Unit::Range, 0x00FF00, 128},
    {&Unit::MinRange, 0x00FF00, 128},
};

// Numerator over denominator, 0 when the denominator is 0 (the gauge holds the rest).
float Share(float part, float whole) { return whole != 0 ? part / whole : 0.0f; }

// Whether the real-time clock is in the second half of a 200 ms blink.
bool BlinkOn(float realSeconds) {
  // Widened to double before the multiplication to keep the milliseconds exact enough late in a
  // long session. At 12.35 s the remainder is 150, so the blink is on.
  const double milliseconds = std::fmod(double(realSeconds) * 1000.0, 200.0);
  return milliseconds > 100.0;
}

// The flag is tested before the cast, so null and objects that are not units both come back as
// null.
Unit* AsUnit(Obj* object) {
  return object && object->HasClassFlags(ClassFlag::Unit) ? static_cast<Unit*>(object) : nullptr;
}

// A number from 0 to 255 fixed for the object, spread over neighbouring serial numbers.
int32_t BeamPhase(const Unit* object) { return static_cast<int32_t>((object->UnitId * 2654435761u) >> 24); }

// The number of FindPath and FindPathFailed orders in the queue.
void CountPathOrders(const Unit* object, int32_t& finding, int32_t& failed) {
  // Both counts start from zero here, so the caller's earlier values do not matter.
  finding = failed = 0;
  for (const Order& order : object->Orders) {
    if (order.Kind == OrderFindPath) ++finding;
    if (order.Kind == OrderFindPathFailed) ++failed;
  }
}

}  // namespace

// Counts the thresholds reached, which works only while the table rises. With 5 kills, 2 and 4 are
// passed and 7 stops the loop, giving level 3; fewer than 2 kills give level 1 and 64 or more give
// level 10.
int32_t Interface::VeteranLevel(int32_t kills) {
  int32_t level = 1;
  for (int16_t threshold : kVeteranKills) {
    if (kills < threshold) break;
    ++level;
  }
  return level;
}

void Interface::DrawObjectOverlays(FrameContext& context, Vector2D mouseWorld) {
  // Cleared before the early return, so a hidden interface leaves no stale hovered object. When
  // friendly objects overlap under the mouse, the last one in the draw list is kept.
  hoveredObject = nullptr;
  if (view.guiHidden || view.tacticalMapShown) return;
  for (Unit* object : world.drawList) DrawObjectOverlay(context, object, mouseWorld);
}

// Works from the bottom layer up: mine pulse, developer texts, repair beams, then the gauges.
// gaugeY is the running position of the gauge stack and is handed on to DrawProduction, so a new
// gauge has to advance it too.
void Interface::DrawObjectOverlay(FrameContext& context, Unit* object, Vector2D mouseWorld) {
  if (!object || !context.Target || !object->Owner || !object->HasClassFlags(ClassFlag::Attackable) ||
      object->HasClassFlags(ClassFlag::Dead))
    return;
  Bitmap& target = *context.Target;
  const OverlayLook& look = overlayLook;
  const GameSettings& settings = roles.settings;
  const Player* local = world.localPlayer;
  const bool friendly = local && (object->Owner == local || object->Owner == local->Ally);
  // Own and allied objects skip the fog and cloak tests. Without a local player nothing counts as
  // friendly, so both tests apply to everything.
  if (!friendly) {
    if (view.fogOfWar) {
      // With no local player the mask has every bit set, so a tile that anyone sees passes.
      const uint32_t seeing = local ? local->VisionMask : 0xFFFFFFFFu;
      if ((view.TileVisibility(object->Pos.x, object->Pos.y) & seeing) == 0) return;
    }
    if (WorldView::IsCloaked(object)) return;
  }
  const Vector2D camera = view.cameraOffset;
  const int32_t sx = static_cast<int32_t>(object->Pos.x - camera.x);
  const int32_t sy = static_cast<int32_t>(object->Pos.y - camera.y);

  if (flashMines != 0 && object->HasClassFlags2(ClassFlag2::Mine) && !object->HasClassFlags(ClassFlag::Infantry)) {
    // Runs on game time, so the mines pulse in step with one another; the gauges blink on real
    // time instead.
    const float t = std::fmod(world.gameTime, 1.0f);
    for (const PulseRing& ring : kPulseRings) {
      if (t < ring.until) {
        target.DrawCircleBlended(sx, sy, static_cast<int>(ring.radiusFactor * object->CollisionRad), 0xFF0000,
                                 ring.opacity);
        break;
      }
    }
  }

  if (settings.ShowStats != 0 && look.messagesFont) {
    Font& font = *look.messagesFont;
    const int32_t lineStep = font.GetLineHeight() - font.GetLeading();
    int32_t textY = sy;
    int32_t finding = 0, failed = 0;
    CountPathOrders(object, finding, failed);
    if (finding > 0) {
      font.PrintfTo(&target, sx, textY, 1, "%d %d", finding, failed);
      // Moves down only when the path counts were printed; otherwise the serial number takes the
      // first line.
      textY += lineStep;
    }
    if (settings.EditMode != 0) font.PrintfTo(&target, sx, textY, 1, "%d", static_cast<int32_t>(object->UnitId));
  }

  // Comes before the hover test, so beams show without the mouse over the repairer and the gauges
  // are painted over them.
  if (object->HasClassFlags(ClassFlag::Repair)) DrawRepairBeams(target, object, world.gameTime);

  const uint32_t* palette = look.palette;
  const float gaugeX = object->Pos.x - camera.x;
  float gaugeY = object->Pos.y - camera.y - 4.0f;
  // Health is the divisor of the conversion gauge, which shows progress against current health,
  // not MaxHealth.
  const bool converting = object->Conversion != 0 && object->Health != 0;
  // A minimum radius of 0 tests the object's true shape, and any mouse mode other than idle
  // suppresses the hover details.
  const bool hovered =
      ObjectContainsPoint(object, mouseWorld.x, mouseWorld.y, 0) && mouseDispatch.mouseMode == kMouseIdle;
  if (hovered) {
    DrawGauge(target, gaugeX, gaugeY, Share(object->Health, object->MaxHealth), palette[kHealthFilled],
              palette[kHealthEmpty], palette[kGaugeFrame], 0, 0);
    gaugeY += kGaugeStep;
    if (converting) {
      DrawGauge(target, gaugeX, gaugeY, Share(object->Conversion, object->Health), palette[kProgressFilled],
                palette[kProgressEmpty], palette[kGaugeFrame], 0, 0);
      gaugeY += kGaugeStep;
    }
    // Veteran level 2 begins at 2 kills, so level 1 gets no medal. The medal stands beside the
    // stack and does not advance gaugeY.
    if (object->HasClassFlags(ClassFlag::Gun) && !object->HasClassFlags(ClassFlag::MegaUnit) && object->Kills > 1)
      DrawMedal(target, object, gaugeX, gaugeY, world.tileWidth);
    for (const RangeCircle& circle : kRangeCircles) {
      // The upper bound is applied before the conversion, since a float too large for the integer
      // type has no defined result.
      const float radius = object->*circle.radius;
      // Truncated first, so a radius below one pixel draws nothing.
      const int32_t pixels = radius < 1.0f ? 0 : radius > 65536.0f ? 65536 : static_cast<int32_t>(radius);
      if (pixels > 0) target.DrawCircle(sx, sy, pixels, circle.colour, circle.opacity);
    }
    // For objects of other sides the details end here: health, conversion, medal and ranges are
    // shown, but not load or building progress, and hoveredObject is left alone.
    if (!friendly) return;
    hoveredObject = object;
    if (object->HasClassFlags(ClassFlag::Scavenge)) {
      // Both amounts become floats first, so the share keeps its fraction.
      DrawGauge(target, gaugeX, gaugeY, Share(float(object->OreCarried), float(object->ScavengeLimit)),
                palette[kLoadFilled], palette[kLoadEmpty], palette[kGaugeFrame], 0, 0);
      gaugeY += kGaugeStep;
    }
    if (!object->HasClassFlags(ClassFlag::Built)) {
      const bool blink = object->HasClassFlags2(ClassFlag2::AccelerateBuild) && BlinkOn(context.RealTime);
      DrawGauge(target, gaugeX, gaugeY, Share(object->ProductionTime, object->BuildTime), palette[kProgressFilled],
                palette[blink ? kProgressBlink : kProgressEmpty], palette[kGaugeFrame], 0, 0);
      gaugeY += kGaugeStep;
    }
  } else if (settings.DrawHealthWhenAttacked && object->LastHitTime > 0 &&
             world.gameTime - object->LastHitTime < kRecentHitSeconds) {
    // The branches exclude one another, so a recent hit hides the conversion gauge for those
    // seconds. The test for a LastHitTime above 0 keeps objects with a zero time from showing
    // health during the first four seconds of play.
    DrawGauge(target, gaugeX, gaugeY, Share(object->Health, object->MaxHealth), palette[kHealthFilled],
              palette[kHealthEmpty], palette[kGaugeFrame], 0, 0);
    gaugeY += kGaugeStep;
  } else if (converting) {
    DrawGauge(target, gaugeX, gaugeY, Share(object->Conversion, object->Health), palette[kProgressFilled],
              palette[kProgressEmpty], palette[kGaugeFrame], 0, 0);
    gaugeY += kGaugeStep;
  }

  // Needs no hovering: a friendly factory shows its production whenever it has a ProducedType,
  // below whatever gauges were drawn above.
  if (friendly && object->ProducedType != nullptr) DrawProduction(target, object, gaugeX, gaugeY, context.RealTime);
}

void Interface::DrawProduction(Bitmap& target, const Unit* factory, float gaugeX, float gaugeY, float realTime) {
  const uint32_t* palette = overlayLook.palette;
  const Unit* item = factory->ProducedType;
  const bool blink = BlinkOn(realTime);
  uint32_t filled = palette[kLoadFilled];
  // The bitwise & binds tighter than &&, so the flag is masked out before the blink is combined
  // with it.
  if (blink && factory->ClassFlags3 & ClassFlag3::InfiniteBuild) filled = kBlinkWhite;
  uint32_t empty = palette[kLoadEmpty];
  if (blink && factory->HasClassFlags2(ClassFlag2::AccelerateBuild) && !item->HasClassFlags(ClassFlag::Stat))
    empty = palette[kAcceleratedEmpty];
  // The elapsed time is kept on the factory, but the total comes from the item being built.
  DrawGauge(target, gaugeX, gaugeY, Share(factory->ProductionTime, item->BuildTime), filled, empty,
            palette[kGaugeFrame], 0, 0);
  gaugeY += kGaugeStep;
  const int32_t queued = factory->BuildQueue.Count();
  // A single queued entry is already represented by the gauge; pips start at two.
  if (queued <= 1) return;
  const int32_t limit = overlayLook.queuePipLimit;
  const int32_t pips = queued < limit ? queued : limit;
  // The row is centred as if it held the full limit, so its left edge stays put while the queue
  // grows. A limit of 8 reserves 40 pixels and starts 20 left of gaugeX, even for two pips.
  int32_t px = static_cast<int32_t>(gaugeX - float(limit * kPipStep) / 2);
  const int32_t py = static_cast<int32_t>(gaugeY);
  for (int32_t pip = 0; pip < pips; ++pip, px += kPipStep) {
    target.DrawRect(px, py, px + 4, py + 4, palette[kGaugeFrame], 255);
    target.FillRect(px + 1, py + 1, px + 3, py + 3, palette[kLoadFilled], 255);
  }
}

void Interface::DrawMedal(Bitmap& target, const Unit* object, float gaugeX, float gaugeY, int32_t tileWidth) {
  const Bitmap* medals = overlayLook.medals;
  // A picture smaller than the grid would give cells of size 0.
  if (!medals || medals->width < kMedalColumns || medals->height < kMedalRows) return;
  const int32_t cellWidth = medals->width / kMedalColumns;
  const int32_t cellHeight = medals->height / kMedalRows;
  // Nine thresholds give levels 1 to 10 and thus columns 0 to 9, which is why the column needs no
  // clamp. Another threshold would need another picture column.
  const int32_t column = VeteranLevel(object->Kills) - 1;
  // Levels beyond the picture's rows take its last row.
  int32_t row = object->Level > 0 ? object->Level - 1 : 0;
  if (row >= kMedalRows) row = kMedalRows - 1;
  // Places the medal left of the gauge: with tiles 32 wide and cells 10 wide, its left edge is 16
  // + 2 + 10 = 28 pixels left of gaugeX.
  const int32_t x = static_cast<int32_t>(gaugeX - float(tileWidth / 2) - 2 - float(cellWidth));
  const int32_t y = static_cast<int32_t>(gaugeY - 5 - float(cellHeight / 2));
  target.BlitKeyed(*medals, column * cellWidth, row * cellHeight, cellWidth, cellHeight, x, y, 0x000000);
}

void Interface::DrawRepairBeams(Bitmap& target, const Unit* repairer, float gameTime) {
  const Unit* patient = AsUnit(repairer->Target.Get());
  if (!patient || !repairer->Owner) return;
  const float dx = patient->Pos.x - repairer->Pos.x;
  const float dy = patient->Pos.y - repairer->Pos.y;
  // The patient's collision radius is added so that range is measured to its edge, not its centre.
  const float reach = patient->CollisionRad + repairer->Range;
  // Negated so that a distance that is not a number draws no beams.
  if (!(dx * dx + dy * dy < reach * reach)) return;
  const Vector2D camera = view.cameraOffset;
  const float fromX = repairer->Pos.x - camera.x;
  const float fromY = repairer->Pos.y - camera.y;
  const float toX = patient->Pos.x - camera.x;
  const float toY = patient->Pos.y - camera.y;
  // The beams end on a circle around the patient's centre, sized by the repairer's radius.
  const float radius = 0.8f * repairer->CollisionRad;
  // Whole turns are taken off in floating point, so a long game never overflows the integer angle.
  const double turns = std::fmod((double(BeamPhase(repairer)) + double(gameTime)) * kBeamDegreesPerSecond, 360.0);
  // BeamPhase acts as a head start in seconds, which sets repairers at different angles. Phase 10
  // at game time 20 gives 30 * 286.4789 = 8594.4 degrees, or 314 after whole turns are removed.
  const int32_t angle = static_cast<int32_t>(turns);
  const int32_t endX = static_cast<int32_t>(CosDeg(angle) * radius + toX);
  const int32_t endY = static_cast<int32_t>(SinDeg(angle) * radius + toY);
  const uint32_t colour = repairer->Owner->Color;
  // The four lines share one end angle and differ only by fresh random offsets, so they flicker
  // from frame to frame.
  for (int32_t beam = 0; beam < 4; ++beam) {
    const int32_t x0 = static_cast<int32_t>(fromX) + RandomRange(-2, 2);
    const int32_t y0 = static_cast<int32_t>(fromY) + RandomRange(-2, 2);
    const int32_t x1 = endX + RandomRange(-4, 4);
    const int32_t y1 = endY + RandomRange(-4, 4);
    target.DrawLineBlended(x0, y0, x1, y1, colour, kBeamOpacity);
  }
}

// x is the gauge's middle and y its top. A width of 0 or less selects the tile width less 2, and a
// nonzero label prints the percentage below.
void Interface::DrawGauge(Bitmap& target, float x, float y, float fraction, uint32_t filled, uint32_t empty,
                          uint32_t frame, uint8_t label, int32_t width) {
  // Out-of-range shares (a BuildTime or capacity of 0) would turn into any integer: held to 0..1, NaN to 0.
  if (!(fraction >= 0.0f)) fraction = 0.0f;
  if (fraction > 1.0f) fraction = 1.0f;
  if (width <= 0) width = world.tileWidth - 2;
  // Checked before the conversions to integers below; the limit of 1e8 also leaves ample room for
  // adding widths without overflow.
  if (!std::isfinite(x) || !std::isfinite(y) || std::fabs(x) > 1e8f || std::fabs(y) > 1e8f) return;
  const int32_t left = static_cast<int32_t>(x) - width / 2;
  const int32_t top = static_cast<int32_t>(y);
  // With width 30, left 100 and fraction 0.5 the split is 115: the filled part ends at 114 and the
  // empty part starts at 116, so the frame colour shows between them.
  const int32_t split = static_cast<int32_t>(float(width) * fraction + float(left));
  // The frame is a full rectangle, so it must be painted before the two parts that cover its
  // inside.
  target.FillRect(left, top, left + width, top + 4, frame, 255);
  target.FillRect(left + 1, top + 1, split - 1, top + 3, filled, 255);
  target.FillRect(split + 1, top + 1, left + width - 1, top + 3, empty, 255);
  if (label && overlayLook.utilFont)
    overlayLook.utilFont->PrintfTo(&target, static_cast<int32_t>(x), top + 6, 1, "%d %%",
                                   static_cast<int32_t>(fraction * 100));
}

bool Interface::ObjectContainsPoint(const Unit* object, float x, float y, float minimumRadius) {
  if (object == nullptr) return false;
  const float radius = object->CollisionRad > minimumRadius ? object->CollisionRad : minimumRadius;
  const float dx = x - object->Pos.x;
  const float dy = y - object->Pos.y;
  // Written so that a point that is not a number hits nothing.
  if (!(dx * dx + dy * dy <= radius * radius)) return false;
  // Without spheres the collision circle alone decides; with them it is only a quick first
  // rejection.
  if (object->Spheres.Count() == 0) return true;
  for (const Sphere& sphere : object->Spheres) {
    const float sphereRadius = minimumRadius != 0 && sphere.radius < minimumRadius ? minimumRadius : sphere.radius;
    // A placed object's spheres are kept in world coordinates.
    const float sx = x - sphere.x;
    const float sy = y - sphere.y;
    if (sx * sx + sy * sy <= sphereRadius * sphereRadius) return true;
  }
  return false;
}

// Walks from start to end and gathers the objects whose centres lie within radius of a stop.
// Results are appended: what out already holds stays and is not added twice.
void Interface::CollectObjectsAlongLine(const Array<Unit*>& source, Array<Unit*>& out, Vector2D start, Vector2D end,
                                        float radius) const {
  // Refuses zero, negative and not-a-number radii, since the step count below divides by the
  // radius.
  if (!(radius > 0)) return;
  const float radiusSquared = radius * radius;
  const float mapWidth = float(world.mapWidth) * float(world.tileWidth);
  const float mapHeight = float(world.mapHeight) * float(world.tileHeight);
  Vector2D direction = end - start;
  const float lengthSquared = direction.x * direction.x + direction.y * direction.y;
  // With start equal to end the direction stays zero, and the first stop already satisfies the end
  // test.
  if (lengthSquared > 0) direction *= FastInvSqrt(lengthSquared);
  // Stops 1.5 radii apart have overlapping circles, so no gap opens on the line itself. With
  // radius 10 they lie at 0, 15 and 30.
  const Vector2D step = direction * (1.5f * radius);
  Vector2D point = start;
  // The walk can take no more steps than the map's diagonal allows, whatever the inverse square root gives.
  const int32_t maxSteps = static_cast<int32_t>((mapWidth + mapHeight) / (1.5f * radius)) + 2;
  for (int32_t walked = 0; walked <= maxSteps; ++walked) {
    for (Unit* object : source) {
      if (!object) continue;
      const float dx = object->Pos.x - point.x;
      const float dy = object->Pos.y - point.y;
      // Overlapping circles can catch the same object at two stops, hence the search before
      // adding.
      if (dx * dx + dy * dy <= radiusSquared && out.Find(object) < 0) out.Add(object);
    }
    const float ex = end.x - point.x;
    const float ey = end.y - point.y;
    // Tested after gathering, so the last circle counts too. A stop more than one radius short of
    // the end lands at most half a radius past it, so the walk does not jump over the end.
    if (ex * ex + ey * ey <= radiusSquared) return;
    const Vector2D next = point + step;
    if (next.x < 0 || next.y < 0 || next.x > mapWidth || next.y > mapHeight) return;
    point = next;
  }
}
