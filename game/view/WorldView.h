// The world view: drawing of the world, overlays, the camera and particles.
#pragma once

#include <cstdint>

#include "engine/core/Array.h"
#include "engine/core/Point.h"
#include "engine/core/Rect.h"
#include "engine/core/Vector2D.h"

class World;
struct GameSettings;

// The world view: drawing of the world, overlays, the camera and particles.
class WorldView {
 public:
  WorldView() = default;
  ~WorldView() = default;
  WorldView(const WorldView&) = delete;
  WorldView& operator=(const WorldView&) = delete;

  // Loads the next animation definition or particle controller: 1 while more remain, 0 once all are loaded,
  // negative on failure. With drawBar 0 it also draws its progress bar.
  int32_t LoadParticleControllers(int32_t drawBar);

  // The camera's offset in world pixels and the part of the screen the world is drawn into.
  Vector2D cameraOffset{0.0f, 0.0f};
  Rect viewRect{0, 0, 0, 0};

  // Camera and view (Camera.cpp). What the shell hands in: the world (map and tile size, the local player), the
  // settings, the tiles' visibility words, and the back buffer's size.
  const World* world = nullptr;
  const GameSettings* settings = nullptr;
  const Array<uint16_t>* visibility = nullptr;
  int32_t screenWidth = 640;
  int32_t screenHeight = 480;
  // Keeps the camera within half a screen of the map and derives the view rectangles.
  void ClampCamera();
  // The tactical map's area: the view while the interface is hidden, else its own rectangle.
  Rect GetTacticalMapRect() const;
  // The world point under a screen point, in the world view or on the tactical map.
  Vector2D MouseToWorld(Point mouse) const;
  // The wheel: zooms the tactical map about the cursor, or opens it when turned toward the user. Always 0.
  int32_t OnMouseWheel(int32_t x, int32_t y, int32_t notches);
  // Opens or closes the tactical map with its zoom transition.
  void ToggleTacticalMap();
  // Whether the user sees the tile (always in GodMode); false outside the map.
  bool IsTileVisibleToPlayer(int32_t column, int32_t row) const;
  Rect mapViewRect{0, 0, 640, 480};
  Rect viewWorldRect{0, 0, 0, 0};
  uint8_t guiHidden = 0;
  uint8_t fullScreenView = 0;
  uint8_t tacticalMapShown = 0;
  Rect tacticalRect{0, 0, 0, 0};  // left, top, width, height
  float tacticalZoom = 1.0f;
  float tacticalOffsetX = 0.0f;
  float tacticalOffsetY = 0.0f;
  uint8_t mouseDragging = 0;
  int32_t zoomMode = 0;  // 0 none, 1 returning to the world view, 2 opening the tactical map
  Vector2D zoomFromCentre{0.0f, 0.0f};
  Vector2D zoomToCentre{0.0f, 0.0f};
  float zoomFrom = 0.0f;
  float zoomTo = 0.0f;
  float zoomProgress = 0.0f;
  float zoomDuration = 0.0f;

 private:
  // The world size of one tactical-map pixel across and down at a zoom.
  Vector2D TacticalScale(float zoom) const;
};
