// Visibility: the pass that lays one player's sight and every tile's occupancy each 0.1 s of game time, with the
// disc and span routines it lays sight with.
#pragma once

#include <cstdint>

class Unit;
class World;

// The players' fog of war over the world's tile grid, the players taking turns.
class Visibility {
 public:
  explicit Visibility(World& owner) : world(owner) {}
  Visibility(const Visibility&) = delete;
  Visibility& operator=(const Visibility&) = delete;

  // Once per 0.1 s of game time, one player's sight and every tile's occupancy, the players taking turns.
  void UpdateVisibility(float step);
  // Sets the visible and explored bits of a player (bit) over tiles x0 .. x1 - 1 of a row, held to the map.
  void MarkSpanVisible(int32_t row, int32_t x0, int32_t x1, uint32_t bit);
  // Clears the bits over tiles x0 .. x1 - 1 of a row, held to the map.
  void ClearSpanBits(int32_t row, int32_t x0, int32_t x1, uint32_t bits);
  // The filled disc of radius tiles around a tile, marked visible for bits or (clear) cleared of them.
  void FillDisc(int32_t tileX, int32_t tileY, int32_t radius, uint32_t bits, bool clear);
  // The first pass of a new game is player 0's and runs at once.
  void Reset();

  float visibilityTimer = 0.2f;  // game time since the last visibility pass; the first call runs one
  int32_t visibilityPlayer = 0;  // index of the player of the next visibility pass

 private:
  // Gives one tree Remove when a pool is nearly full.
  void RelieveObjectPools();
  // The world centres of the unit's collision circles from its own type's offsets.
  void RefreshSpheres(Unit* object);

  World& world;
};
