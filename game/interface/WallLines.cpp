// Wall lines: a dragged placement of a wall-like type builds a line of it between two tiles, with a gate in the
// middle of a long straight line of walls.
#include <cstdlib>

#include "engine/core/Result.h"
#include "game/interface/Interface.h"
#include "game/services/ControlSettings.h"
#include "game/view/WorldView.h"
#include "game/world/World.h"

namespace {

// A straight wall line longer than this many tiles gets a gate in its middle.
constexpr int32_t kGateLineTiles = 5;

}  // namespace

int32_t Interface::BuildWallLine(Unit* object, int32_t startColumn, int32_t startRow, int32_t endColumn,
                                 int32_t endRow) {
  if (!object) return E_FAIL;
  Player* owner = object->Owner;
  const String typeName = object->Name;
  const int32_t dx = endColumn - startColumn;
  const int32_t dy = endRow - startRow;
  const int32_t stepX = dx >= 0 ? 1 : -1;
  const int32_t stepY = dy >= 0 ? 1 : -1;
  const int32_t spanX = std::abs(dx);
  const int32_t spanY = std::abs(dy);

  const char* gateType = nullptr;
  if (typeName == "Wall" && roles.settings.AutoBuildGatesForPlayer) {
    if (spanX > kGateLineTiles && dy == 0) gateType = "Gate Horz";
    if (spanY > kGateLineTiles && dx == 0) gateType = "Gate Vert";
  }

  // Places one new object of the type on the tile; a site that refuses it only drops it.
  // In the editor, holding "Set Selection" places the pieces unbuilt.
  const uint8_t keepUnbuilt = IsActionKeyHeld(kActionSetSelection) ? 1 : 0;
  const auto build = [this, owner, keepUnbuilt](const char* type, int32_t column, int32_t row) {
    Unit* piece = world.StartBuilding(type, owner, true);
    if (!piece) return false;
    if (world.placement.PlaceBuilding(piece, column, row, 1, 1, keepUnbuilt) != 0) world.UnlinkObject(piece);
    return true;
  };

  const bool endInMap = endColumn >= 0 && endRow >= 0 && endColumn < world.mapWidth && endRow < world.mapHeight;
  if (roles.settings.GodMode || (endInMap && view.IsTileVisibleToPlayer(endColumn, endRow))) {
    if (!build(typeName.Text(), endColumn, endRow)) return E_FAIL;
  }

  // Bresenham steps along the longer axis, up to but not including the end tile.
  const bool alongX = spanX > spanY;
  int32_t column = startColumn;
  int32_t row = startRow;
  const int32_t longSpan = alongX ? spanX : spanY;
  const int32_t shortSpan = alongX ? spanY : spanX;
  int32_t& major = alongX ? column : row;
  int32_t& minor = alongX ? row : column;
  const int32_t majorStep = alongX ? stepX : stepY;
  const int32_t minorStep = alongX ? stepY : stepX;
  const int32_t majorEnd = alongX ? endColumn : endRow;
  const int32_t middle = alongX ? startColumn + dx / 2 : startRow + dy / 2;
  int32_t error = 2 * shortSpan - longSpan;
  while (major != majorEnd) {
    if (view.IsTileVisibleToPlayer(column, row)) {
      const char* type = typeName.Text();
      if (gateType && major + majorStep == middle) {
        // The gate takes the middle tile; the tile before it gets nothing.
        type = gateType;
        major += majorStep;
      }
      if (!build(type, column, row)) return E_FAIL;
    }
    if (error >= 0) {
      minor += minorStep;
      error -= 2 * longSpan;
    }
    major += majorStep;
    error += 2 * shortSpan;
  }
  return S_OK;
}
