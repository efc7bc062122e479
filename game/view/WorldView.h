// The world view: drawing of the world, overlays, the camera and particles.
#pragma once

#include <cstdint>

#include "engine/core/Rect.h"
#include "engine/core/Vector2D.h"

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
};
