// The world view: drawing of the world, overlays, the camera and particles.
#pragma once

// The world view: drawing of the world, overlays, the camera and particles.
class WorldView {
 public:
  WorldView() = default;
  ~WorldView() = default;
  WorldView(const WorldView&) = delete;
  WorldView& operator=(const WorldView&) = delete;
};
