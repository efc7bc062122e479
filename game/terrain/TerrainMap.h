// The terrain map: the random-map generator and the terrain picture.
#pragma once

// The terrain map: the random-map generator and the terrain picture.
class TerrainMap {
 public:
  TerrainMap() = default;
  ~TerrainMap() = default;
  TerrainMap(const TerrainMap&) = delete;
  TerrainMap& operator=(const TerrainMap&) = delete;
};
