// The player's own marks over the world: the missile target, the drag box, the selection brackets with rally
// points and paths, the order marker, and the previews of a building waiting to be placed.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "engine/core/MathHelpers.h"
#include "engine/graphics/Bitmap.h"
#include "game/interface/Interface.h"
#include "game/services/SoundEvents.h"
#include "game/view/WorldView.h"
#include "game/world/FrameContext.h"
#include "game/world/World.h"

namespace {

// Draws the local player's marks onto the frame's target bitmap by subtracting the camera offset
// from world positions, with one world unit to one pixel. DrawWorldOverlays handles marks that
// belong to the selection, the drag and the last order. The two placement methods work on
// world.placementObject instead: they move its Pos to a candidate spot so that the placement
// checks judge it there, then put the saved Pos back before they return. Any new exit from them
// has to restore Pos as well.
constexpr uint32_t kRed = 0xFF0000;
constexpr uint32_t kGreen = 0x00FF00;
constexpr uint32_t kYellow = 0xFFFF00;
constexpr uint32_t kVeteranGold = 0xFFEC91;
// A Gun with this many kills or more is a veteran of level 4 or higher.
constexpr int32_t kVeteranKills = 11;
// The palette entries of "colors.bmp" for placement and selection.
constexpr int32_t kPlaceableColour = 28;
constexpr int32_t kNotPlaceableColour = 29;
constexpr int32_t kSelectionColour = 31;
// The developer's path view.
constexpr int32_t kShowPaths = 3;

// The cast cuts toward zero rather than rounding: a world x of 100.7 with the camera at 40 gives
// 60.
int32_t ScreenX(float worldX, const WorldView& view) { return static_cast<int32_t>(worldX - view.cameraOffset.x); }
int32_t ScreenY(float worldY, const WorldView& view) { return static_cast<int32_t>(worldY - view.cameraOffset.y); }

}  // namespace

void Interface::PlayObjectSound(const char* event, const Unit* object) {
  const int32_t number = FindSoundEvent(event);
  if (number < 0) return;
  // The voice answers for the first unit; it is heard from nowhere in particular.
  view.unitSounds.PlaySoundEvent(number, object, nullptr, nullptr);
}

// Overwrites the object's Pos although the method itself is const, so a caller that is merely
// probing tiles must save Pos first and restore it afterwards. A null object is ignored.
void Interface::SnapObjectToTile(Unit* object, int32_t column, int32_t row) const {
  if (!object) return;
  const int32_t tileWidth = world.tileWidth, tileHeight = world.tileHeight;
  // An even footprint has no middle tile, so on that axis it lands one tile further along than an
  // odd one would for the same column or row.
  const int32_t evenX = object->Width % 2 == 0 ? 1 : 0;
  const int32_t evenY = object->Height % 2 == 0 ? 1 : 0;
  object->Pos.x = std::trunc(static_cast<float>((column + evenX) * tileWidth - tileWidth / 2) + 0.5f);
  object->Pos.y = std::trunc(static_cast<float>((row + evenY) * tileHeight - tileHeight / 2) + 0.5f);
}

// Later marks lie over earlier ones. The order marker ages inside this method, so its time stands
// still while the early return is taken, for example under the tactical map.
void Interface::DrawWorldOverlays(FrameContext& context) {
  const Player* local = LocalPlayer();
  if (!local || !context.Target || view.tacticalMapShown) return;
  Bitmap& target = *context.Target;
  const uint32_t selectionColour = overlayLook.palette[kSelectionColour];

  // The missile's target: a dot in ten rings.
  if (!(missileTarget == Vector2D(0, 0))) {
    // A target at exactly (0, 0) counts as no target. The solid dot marks the point itself.
    const int32_t x = ScreenX(missileTarget.x, view), y = ScreenY(missileTarget.y, view);
    target.FillCircle(x, y, 6, kRed, 255);
    // The product is formed before the division, which keeps the spacing even for tile widths that
    // 6 does not divide: with tiles 32 wide the radii start 10, 15, 20 and end at 58.
    for (int32_t ring = 0; ring < 10; ++ring) target.DrawCircle(x, y, 10 + ring * world.tileWidth / 6, kRed, 255);
  }

  // The selection box while the left button drags it.
  if (mouseDispatch.held[1] && mouseDispatch.mouseMode == kMouseWorldDrag && !world.placementObject) {
    // The drag start is held in world coordinates and the mouse in screen coordinates. If the
    // camera scrolls during the drag, this corner therefore stays fixed to the ground while the
    // other follows the pointer.
    const int32_t x0 = ScreenX(static_cast<float>(mouseDispatch.dragStartWorld.x), view);
    const int32_t y0 = ScreenY(static_cast<float>(mouseDispatch.dragStartWorld.y), view);
    const int32_t x1 = mouseDispatch.mouse.x, y1 = mouseDispatch.mouse.y;
    // The corners are sorted because the drag may run up or to the left of its start.
    target.FillRect(std::min(x0, x1), std::min(y0, y1), std::max(x0, x1), std::max(y0, y1), selectionColour, 25);
    target.DrawRect(std::min(x0, x1), std::min(y0, y1), std::max(x0, x1), std::max(y0, y1), selectionColour, 170);
  }

  // The brackets pulse between 150 and 250.
  const Opacity pulse = static_cast<Opacity>(
      static_cast<int32_t>(SinDeg(static_cast<int32_t>(context.RealTime * 200.0f)) * 50.0f + 200.0f));
  for (const Unit* object : local->Selection.Members) {
    if (!object) continue;
    const int32_t x = ScreenX(object->Pos.x, view), y = ScreenY(object->Pos.y, view);
    // A rally x of 0 means that no rally point is set. An ally's rally point is not shown,
    // although its brackets get the friendly colour.
    if (object->Owner == local && object->BuildRally.x != 0 && overlayLook.gather) {
      target.BlitKeyedAt(*overlayLook.gather, ScreenX(object->BuildRally.x, view), ScreenY(object->BuildRally.y, view),
                         0);
    }
    uint32_t colour = selectionColour;
    // The owner is tested first so that an object without one cannot match a null Ally; it counts
    // as not friendly.
    const bool friendly = object->Owner && (object->Owner == local || object->Owner == local->Ally);
    // This test comes before the friendly one, so an enemy Gun with 11 kills gets gold brackets
    // rather than red. A MegaUnit is left out whatever its kills.
    if (object->HasClassFlags(ClassFlag::Gun) && !object->HasClassFlags(ClassFlag::MegaUnit) &&
        object->Kills >= kVeteranKills) {
      colour = kVeteranGold;
    } else if (!friendly || (object->ClassFlags3 & ClassFlag3::NotPlayerControlled) != 0) {
      colour = kRed;
    }
    // The corners run round the box in order, since the lines below join each one to the next;
    // another order would draw crossing diagonals. They are offsets from Pos.
    const float corners[4][2] = {{object->Bounds[0], object->Bounds[1]},
                                 {object->Bounds[2], object->Bounds[1]},
                                 {object->Bounds[2], object->Bounds[3]},
                                 {object->Bounds[0], object->Bounds[3]}};
    int32_t points[4][2];
    for (int32_t k = 0; k < 4; ++k) {
      Vector2D corner(corners[k][0], corners[k][1]);
      // The rotation is cut to a whole number first. It turns a local copy, so the object's Bounds
      // stay as they are.
      RotateVector(corner, static_cast<float>(static_cast<int32_t>(object->Rot)));
      points[k][0] = x + static_cast<int32_t>(corner.x);
      points[k][1] = y + static_cast<int32_t>(corner.y);
    }
    for (int32_t k = 0; k < 4; ++k) {
      // The remainder leads corner 3 back to corner 0 and closes the outline.
      const int32_t next = (k + 1) % 4;
      target.DrawLineBlended(points[k][0], points[k][1], points[next][0], points[next][1], colour, pulse);
    }
    // The corner dots have full opacity and stay solid while the lines pulse.
    for (int32_t k = 0; k < 4; ++k) target.FillCircle(points[k][0], points[k][1], 1, colour, 255);
    if (roles.settings.ShowStats == kShowPaths) {
      int32_t fromX = x, fromY = y;
      // The moves are gathered before drawing because the loop must know which one is last. The
      // pointers refer into object->Orders, so that list must not change until the loop is done.
      Array<const Order*> moves;
      for (const Order& order : object->Orders)
        if (order.Kind == OrderMove) moves.Add(&order);
      for (int32_t k = 0; k < moves.Count(); ++k) {
        const int32_t toX = ScreenX(moves[k]->X, view), toY = ScreenY(moves[k]->Y, view);
        target.DrawLine(fromX, fromY, toX, toY, kYellow);
        // Intermediate stops get a dot and the final one does not: three moves give two dots.
        if (k + 1 < moves.Count()) target.FillCircle(toX, toY, 2, kRed, 255);
        fromX = toX;
        fromY = toY;
      }
    }
  }

  // The marker of the last order shows for a second of the frames' real time.
  if (orderMarkerAge < 1.0f) {
    // The age is raised before drawing but tested before that, so frames of 0.25 seconds starting
    // from age 0 show the marker four times.
    orderMarkerAge += view.realFrameTime;
    const Bitmap* marker = orderMarkerAttack ? overlayLook.attackOrder : overlayLook.moveOrder;
    // Before the first order there is no point to mark.
    if (marker && !(orderMarker.x == 0 && orderMarker.y == 0)) {
      // Half the bitmap's size is taken off so that its middle lies on the ordered point.
      target.BlitKeyedAt(*marker, ScreenX(static_cast<float>(orderMarker.x), view) - marker->width / 2,
                         ScreenY(static_cast<float>(orderMarker.y), view) - marker->height / 2, 0);
    }
  }
}

// Tries the waiting object on each player-visible tile of the screen and outlines the spots that
// pass, at the cost of one placement check per such tile. The object is returned even when nothing
// is drawn, and null when none is waiting.
Unit* Interface::DrawPlacementPreview(FrameContext& context) {
  Unit* object = world.placementObject;
  if (!object || view.tacticalMapShown || !context.Target) return object;
  Bitmap& target = *context.Target;
  const int32_t tileWidth = world.tileWidth, tileHeight = world.tileHeight;
  const uint32_t colour = overlayLook.palette[kPlaceableColour];
  const Vector2D saved = object->Pos;
  // The tile range is clamped to the map. With a camera offset of 100, a target 640 wide and tiles
  // of 32, columns 3 to 24 are tried; the extra column covers a tile cut by the right edge.
  const int32_t firstColumn = std::max(static_cast<int32_t>(view.cameraOffset.x) / tileWidth, 0);
  const int32_t firstRow = std::max(static_cast<int32_t>(view.cameraOffset.y) / tileHeight, 0);
  const int32_t lastColumn =
      std::min((static_cast<int32_t>(view.cameraOffset.x) + target.width) / tileWidth + 1, world.mapWidth - 1);
  const int32_t lastRow =
      std::min((static_cast<int32_t>(view.cameraOffset.y) + target.height) / tileHeight + 1, world.mapHeight - 1);
  // The outline's side in tiles: the tile itself plus the buffer on both sides, so a buffer of 1
  // gives 3.
  const int32_t reach = 2 * object->BufferSize + 1;
  for (int32_t row = firstRow; row <= lastRow; ++row) {
    for (int32_t column = firstColumn; column <= lastColumn; ++column) {
      // GodMode shows the spots under the fog too.
      if (!view.IsTileVisibleToPlayer(column, row)) continue;
      // The check below receives no tile, so the object has to be moved there first.
      SnapObjectToTile(object, column, row);
      if (!world.placement.CheckPlaceRequirements(object, 1)) continue;
      int32_t baseColumn = column, baseRow = row;
      // Changes baseColumn and baseRow in place, from the tile being tried to the tile where the
      // footprint loops start.
      World::FootprintOrigin(object, baseColumn, baseRow);
      for (int32_t dy = 0; dy < object->Height; ++dy) {
        for (int32_t dx = 0; dx < object->Width; ++dx) {
          // A tile is centred on a multiple of the tile size, so no half tile is added here.
          const int32_t centreX = (baseColumn + dx) * tileWidth - static_cast<int32_t>(view.cameraOffset.x);
          const int32_t centreY = (baseRow + dy) * tileHeight - static_cast<int32_t>(view.cameraOffset.y);
          const int32_t halfWidth = reach * tileWidth / 2, halfHeight = reach * tileHeight / 2;
          target.DrawRect(centreX - halfWidth, centreY - halfHeight, centreX + halfWidth + 1, centreY + halfHeight + 1,
                          colour, 100);
        }
      }
    }
  }
  object->Pos = saved;
  return object;
}

// Shows either the tiles of a dragged line or one building under the mouse, tinted by whether the
// spot is accepted and visible.
void Interface::DrawPlacementLine(FrameContext& context) {
  Unit* object = world.placementObject;
  if (!object || view.tacticalMapShown || !context.Target) return;
  Bitmap& target = *context.Target;
  const int32_t tileWidth = world.tileWidth, tileHeight = world.tileHeight;
  const uint32_t placeable = overlayLook.palette[kPlaceableColour];
  const uint32_t refused = overlayLook.palette[kNotPlaceableColour];
  const Vector2D saved = object->Pos;
  // Column 3 with tiles of 32 and the camera at 0 fills from 80 to 112, half a tile to each side
  // of its centre at 96.
  auto fillTile = [&](int32_t column, int32_t row, bool ok) {
    const int32_t x = column * tileWidth - static_cast<int32_t>(view.cameraOffset.x) - tileWidth / 2;
    const int32_t y = row * tileHeight - static_cast<int32_t>(view.cameraOffset.y) - tileHeight / 2;
    target.FillRect(x, y, x + tileWidth, y + tileHeight, ok ? placeable : refused, 128);
  };
  const Vector2D mouseWorld = view.MouseToWorld(mouseDispatch.mouse);

  if (mouseDispatch.held[1] && object->HasClassFlags2(ClassFlag2::Draggable) &&
      mouseDispatch.mouseMode == kMouseWorldDrag) {
    // A dragged wall: the start tile, then every tile of the line back from the mouse's tile.
    const int32_t startColumn = (mouseDispatch.dragStartWorld.x + tileWidth / 2) / tileWidth;
    // Adding half a tile before dividing picks the nearest tile centre: with tiles of 32, a y of
    // 47 gives row 1 and 48 gives row 2.
    const int32_t startRow = (mouseDispatch.dragStartWorld.y + tileHeight / 2) / tileHeight;
    const int32_t endColumn = (static_cast<int32_t>(mouseWorld.x) + tileWidth / 2) / tileWidth;
    const int32_t endRow = (static_cast<int32_t>(mouseWorld.y) + tileHeight / 2) / tileHeight;
    // The start tile's check reads the object's position; the checks in the loop are given their
    // tile instead.
    object->Pos = Vector2D(static_cast<float>(startColumn * tileWidth), static_cast<float>(startRow * tileHeight));
    // The start is filled separately because the loop stops on reaching it. A drag that has not
    // left its tile thus still shows one.
    fillTile(startColumn, startRow,
             world.placement.CheckPlaceRequirements(object, 1) && view.IsTileVisibleToPlayer(startColumn, startRow));
    const int32_t dx = std::abs(startColumn - endColumn), dy = std::abs(startRow - endRow);
    const int32_t stepX = startColumn >= endColumn ? 1 : -1, stepY = startRow >= endRow ? 1 : -1;
    // One error term serves both axes. From an end of (0, 0) to a start of (3, 1) it begins at 3 -
    // 1 = 2, and the loop fills (0, 0), (1, 0) and (2, 1).
    int32_t column = endColumn, row = endRow, error = dx - dy;
    while (column != startColumn || row != startRow) {
      fillTile(
          column, row,
          world.placement.CheckPlaceRequirementsAt(object, column, row) && view.IsTileVisibleToPlayer(column, row));
      // Doubled once before both tests, so that the column step cannot influence the row test;
      // when both pass, the line steps diagonally.
      const int32_t twice = 2 * error;
      if (twice > -dy) {
        error -= dy;
        column += stepX;
      }
      if (twice < dx) {
        error += dx;
        row += stepY;
      }
    }
    object->Pos = saved;
    return;
  }

  // One building under the mouse: its footprint and buffer, the building itself and its circles.
  const bool evenX = object->Width % 2 == 0, evenY = object->Height % 2 == 0;
  // An even footprint is centred on the border between two tiles. Half a tile is taken off before
  // rounding and added back in Pos: with tiles of 32 and the mouse at 100, an even width gives
  // column 3 and x 112, an odd one column 3 and x 96.
  const float pointX = mouseWorld.x - (evenX ? static_cast<float>(tileWidth / 2) : 0.0f);
  const float pointY = mouseWorld.y - (evenY ? static_cast<float>(tileHeight / 2) : 0.0f);
  const int32_t column = (static_cast<int32_t>(pointX) + tileWidth / 2) / tileWidth;
  const int32_t row = (static_cast<int32_t>(pointY) + tileHeight / 2) / tileHeight;
  object->Pos = Vector2D(static_cast<float>(column * tileWidth + (evenX ? tileWidth / 2 : 0)),
                         static_cast<float>(row * tileHeight + (evenY ? tileHeight / 2 : 0)));
  int32_t tileColumn = 0, tileRow = 0;
  world.GetObjectTile(object, tileColumn, tileRow);
  // One verdict colours the whole footprint and its buffer. Visibility is tested for the object's
  // own tile alone.
  const bool ok = world.placement.CheckPlaceRequirements(object, 1) && view.IsTileVisibleToPlayer(tileColumn, tileRow);
  int32_t baseColumn = tileColumn, baseRow = tileRow;
  World::FootprintOrigin(object, baseColumn, baseRow);
  const int32_t buffer = object->BufferSize;
  // The buffer widens the area on both sides: a width of 2 with a buffer of 1 fills 4 columns.
  for (int32_t r = baseRow - buffer; r < baseRow + object->Height + buffer; ++r)
    for (int32_t c = baseColumn - buffer; c < baseColumn + object->Width + buffer; ++c) fillTile(c, r, ok);
  // The changes below go into a copy, so the caller's context keeps its shadow and team colour
  // settings.
  FrameContext drawing = context;
  drawing.ShadowDX = drawing.ShadowDY = 0;
  drawing.ShadowOp = 0;
  // Without an owner the colour already in the context is used.
  if (object->Owner) drawing.TeamColor = object->Owner->Color;
  view.DrawUnit(object, object, drawing, Vector2D(0, 0), 0);
  const int32_t x = ScreenX(object->Pos.x, view), y = ScreenY(object->Pos.y, view);
  const struct {
    float radius;
    uint32_t colour;
    Opacity opacity;
  } circles[] = {{object->RadarRad, kRed, 255},
                 {object->DisruptorRad, kRed, 255},
                 {object->Range, kGreen, 128},
                 {object->MinRange, kGreen, 128},
                 {object->ShieldRad, kYellow, 128}};
  // A radius of zero or less means the object has no such circle.
  for (const auto& circle : circles)
    if (circle.radius > 0) target.DrawCircle(x, y, static_cast<int32_t>(circle.radius), circle.colour, circle.opacity);
  // Restored last, since the unit drawing and the circles still need the previewed position.
  object->Pos = saved;
}
