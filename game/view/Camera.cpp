// The camera: clamping to the map, the view rectangles, mouse to world, the wheel and the tactical map's zoom.
#include <algorithm>
#include <cmath>

#include "game/services/GameSettings.h"
#include "game/view/WorldView.h"
#include "game/world/Player.h"
#include "game/world/World.h"

namespace {

int32_t MapWidth(const World* world) { return world ? world->mapWidth : 0; }
int32_t MapHeight(const World* world) { return world ? world->mapHeight : 0; }
int32_t TileWidth(const World* world) { return world ? world->tileWidth : 48; }
int32_t TileHeight(const World* world) { return world ? world->tileHeight : 48; }

// The camera offset along one axis that keeps the view [viewStart, viewEnd) of the screen on the map's picture
// [mapStart, mapEnd) of the world; a map shorter than the view sits in its middle.
float ClampAxis(float offset, int32_t viewStart, int32_t viewEnd, int32_t mapStart, int32_t mapEnd) {
  const float lowest = float(mapStart - viewStart);
  const float highest = float(mapEnd - viewEnd);
  if (lowest > highest) return std::floor((lowest + highest) / 2);
  return std::clamp(offset, lowest, highest);
}

}  // namespace

void WorldView::ClampCamera() {
  viewRect = fullScreenView || guiHidden ? Rect(0, 0, screenWidth, screenHeight) : mapViewRect;
  // The map's picture starts half a tile before world 0, 0; the view stops at its edges, so no part of the world
  // view ever shows what lies past the map.
  const int32_t halfTileX = TileWidth(&world) / 2, halfTileY = TileHeight(&world) / 2;
  cameraOffset.x = ClampAxis(cameraOffset.x, viewRect.left, viewRect.right, -halfTileX,
                             TileWidth(&world) * MapWidth(&world) - halfTileX);
  cameraOffset.y = ClampAxis(cameraOffset.y, viewRect.top, viewRect.bottom, -halfTileY,
                             TileHeight(&world) * MapHeight(&world) - halfTileY);
  viewWorldRect = Rect(viewRect, int32_t(cameraOffset.x), int32_t(cameraOffset.y));
}

Rect WorldView::GetTacticalMapRect() const {
  if (guiHidden)
    return Rect(viewRect.left, viewRect.top, viewRect.right - viewRect.left, viewRect.bottom - viewRect.top);
  return tacticalRect;
}

Vector2D WorldView::TacticalScale(float zoom) const {
  const Rect area = GetTacticalMapRect();
  const float shorter = float(std::max(1, std::min(area.right, area.bottom)));
  return Vector2D(float(MapWidth(&world) * TileWidth(&world)) / shorter / zoom,
                  float(MapHeight(&world) * TileHeight(&world)) / shorter / zoom);
}

Vector2D WorldView::MouseToWorld(Point mouse) const {
  if (!tacticalMapShown) return Vector2D(float(mouse.x) + cameraOffset.x, float(mouse.y) + cameraOffset.y);
  const Rect area = GetTacticalMapRect();
  const Vector2D s = TacticalScale(tacticalZoom);
  if (s.x <= 0 || s.y <= 0) return Vector2D(0.0f, 0.0f);
  return Vector2D(
      s.x * (float(mouse.x - area.left) - tacticalOffsetX - std::trunc(float(TileWidth(&world)) * 0.5f / s.x)),
      s.y * (float(mouse.y - area.top) - tacticalOffsetY - std::trunc(float(TileHeight(&world)) * 0.5f / s.y)));
}

int32_t WorldView::OnMouseWheel(int32_t x, int32_t y, int32_t notches) {
  if (tacticalMapShown) {
    const Vector2D point = MouseToWorld(Point(x, y));
    tacticalZoom = std::max(1.0f, tacticalZoom * (1.0f + 0.1f * float(notches)));
    const Rect area = GetTacticalMapRect();
    const float full =
        float(MapWidth(&world) * TileWidth(&world)) / float(std::max(1, std::min(area.right, area.bottom)));
    if (full > tacticalZoom) {
      // The world point under the cursor stays under it.
      const Vector2D s = TacticalScale(tacticalZoom);
      tacticalOffsetX =
          -(std::trunc(float(TileWidth(&world)) * 0.5f / s.x) + (point.x / s.x - float(x)) + float(area.left));
      tacticalOffsetY =
          -(std::trunc(float(TileHeight(&world)) * 0.5f / s.y) + (point.y / s.y - float(y)) + float(area.top));
    } else {
      // Zoomed in to 1:1 or beyond: back to the world view with the same point under the cursor.
      cameraOffset = Vector2D(point.x - float(x), point.y - float(y));
      tacticalMapShown = 0;
      mouseDragging = 0;
    }
    return 0;
  }
  if (notches < 0) ToggleTacticalMap();
  return 0;
}

void WorldView::ToggleTacticalMap() {
  const Rect area = GetTacticalMapRect();
  const float full =
      float(MapWidth(&world) * TileWidth(&world)) / float(std::max(1, std::min(area.right, area.bottom)));
  const Vector2D centre(cameraOffset.x + float(viewRect.right - viewRect.left) / 2,
                        cameraOffset.y + float(viewRect.bottom - viewRect.top) / 2);
  zoomProgress = 0.0f;
  if (!tacticalMapShown) {
    tacticalMapShown = 1;
    zoomMode = 2;
    zoomFromCentre = centre;
    zoomToCentre =
        Vector2D(float(MapWidth(&world) * TileWidth(&world)) / 2, float(MapHeight(&world) * TileHeight(&world)) / 2);
    zoomFrom = full;
    zoomTo = 1.0f;
    zoomDuration = full > 0 ? std::fabs(1.0f - full) / full : 0.0f;
    return;
  }
  const Vector2D s = TacticalScale(tacticalZoom);
  zoomMode = 1;
  zoomFromCentre =
      Vector2D(s.x * (float(area.right) / 2 - tacticalOffsetX - std::trunc(float(TileWidth(&world)) * 0.5f / s.x)),
               s.y * (float(area.bottom) / 2 - tacticalOffsetY - std::trunc(float(TileHeight(&world)) * 0.5f / s.y)));
  zoomToCentre = tacticalZoom == 1.0f ? centre : zoomFromCentre;
  zoomFrom = tacticalZoom;
  zoomTo = full;
  zoomDuration = full > 0 ? std::fabs(full - tacticalZoom) / full : 0.0f;
}

bool WorldView::IsTileVisibleToPlayer(int32_t column, int32_t row) const {
  if (settings.GodMode) return true;
  const int32_t index = column + row * MapWidth(&world);
  const Array<uint16_t>& words = VisibilityWords();
  if (!world.localPlayer || column < 0 || column >= MapWidth(&world) || index < 0 || index >= words.Count())
    return false;
  return (words[index] & world.localPlayer->VisionMask) != 0;
}
