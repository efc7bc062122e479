// The visibility pass: one player's fog of war and every tile's occupancy rebuilt each 0.1 s of game time,
// with the disc and span routines it lays sight with, and the relief of nearly full object pools.
#include <algorithm>

#include "engine/core/MathHelpers.h"
#include "game/world/Visibility.h"
#include "game/world/World.h"

// Rebuilds the fog of war for one player per pass, taking the players in turn, while collision
// circles and tile marks are refreshed for all sides every time. A pass wipes the player's visible
// bits, applies full view and disruptors, lays sight as discs made of clipped row spans, and
// finally copies the grid to the tiles. That order matters, since each step overwrites bits left
// by the one before. The timer and the player index carry over between calls.
void Visibility::Reset() {
  // Already past the 0.1 threshold, so the first update runs a pass at once.
  visibilityTimer = 0.2f;
  visibilityPlayer = 0;
}

// The span is half open and clipped to the grid: on a grid 10 wide, -2 to 4 marks columns 0 to 3.
// Bit 2 becomes 0x22, visible and explored together, and the mask keeps the high byte untouched.
void Visibility::MarkSpanVisible(int32_t row, int32_t x0, int32_t x1, uint32_t bit) {
  if (row < 0 || row >= world.pathGrid.gridHeight || x1 <= 0 || x0 >= world.pathGrid.gridWidth) return;
  x0 = std::max(x0, 0);
  x1 = std::min(x1, world.pathGrid.gridWidth);
  // The explored bit of a player lies four places above its visible bit.
  const uint16_t marks = static_cast<uint16_t>((bit | (bit << 4)) & 0xFF);
  uint16_t* words = world.pathGrid.VisibilityArray.Data() + static_cast<ptrdiff_t>(row) * world.pathGrid.gridWidth;
  for (int32_t x = x0; x < x1; ++x) words[x] |= marks;
}

void Visibility::ClearSpanBits(int32_t row, int32_t x0, int32_t x1, uint32_t bits) {
  if (row < 0 || row >= world.pathGrid.gridHeight || x1 <= 0 || x0 >= world.pathGrid.gridWidth) return;
  x0 = std::max(x0, 0);
  x1 = std::min(x1, world.pathGrid.gridWidth);
  // Only the bits passed in are dropped, with no shifted copy, so clearing a visible bit leaves
  // the explored one.
  const uint16_t keep = static_cast<uint16_t>(~bits);
  uint16_t* words = world.pathGrid.VisibilityArray.Data() + static_cast<ptrdiff_t>(row) * world.pathGrid.gridWidth;
  for (int32_t x = x0; x < x1; ++x) words[x] &= keep;
}

// Radius 0 lays one tile, radius 1 a plus of five, and radius 2 a 5 by 5 square without its
// corners. A negative radius counts as 0.
void Visibility::FillDisc(int32_t tileX, int32_t tileY, int32_t radius, uint32_t bits, bool clear) {
  auto span = [&](int32_t row, int32_t x0, int32_t x1) {
    if (clear) {
      ClearSpanBits(row, x0, x1, bits);
    } else {
      MarkSpanVisible(row, x0, x1, bits);
    }
  };
  if (radius < 0) radius = 0;
  // The midpoint circle laid as row spans, so each row of the disc is one span.
  int32_t x = 0;
  int32_t y = radius;
  int32_t d = 1 - radius;
  int32_t deltaE = 3;
  int32_t deltaSE = 5 - 2 * radius;
  while (x <= y) {
    span(tileY - x, tileX - y, tileX + y + 1);
    if (x > 0) span(tileY + x, tileX - y, tileX + y + 1);
    if (d < 0) {
      d += deltaE;
      deltaE += 2;
      deltaSE += 2;
    } else {
      // The outer rows are laid only when y is about to drop, when x is widest for them. At x == y
      // the spans above have already covered these rows.
      if (x != y) {
        span(tileY - y, tileX - x, tileX + x + 1);
        if (y > 0) span(tileY + y, tileX - x, tileX + x + 1);
      }
      d += deltaSE;
      deltaE += 2;
      deltaSE += 4;
      --y;
    }
    ++x;
  }
}

void Visibility::RelieveObjectPools() {
  // True with fewer than 20 free slots: at a capacity of 100, 81 used triggers it and 80 does not.
  auto nearlyFull = [](const ObjectPool& pool) { return pool.Used() + 20 > pool.Capacity(); };
  if (!nearlyFull(world.pools.unit) && !nearlyFull(world.pools.aniInst) && !nearlyFull(world.pools.obj)) return;
  const int32_t count = world.objects.Count();
  if (count == 0) return;
  // The scan runs from a random start to the end of the list without wrapping, and flags one tree
  // at most, so relief is spread over several passes. The early return on an empty list also keeps
  // the modulo from dividing by zero.
  for (int32_t i = world.random.Rand() % count; i < count; ++i) {
    Unit* object = world.objects[i];
    if (object && object->HasClassFlags2(ClassFlag2::Tree)) {
      object->ClassFlags2 |= ClassFlag2::Remove;
      return;
    }
  }
}

void Visibility::RefreshSpheres(Unit* object) {
  const int32_t typeIndex = object->TypeIndex;
  if (object->Spheres.Count() == 0 || typeIndex < 0 || typeIndex >= world.definitions.unitTypes.Count()) return;
  // The offsets come from the object's own type, and no further than that type has spheres.
  const Unit* type = world.definitions.unitTypes[typeIndex];
  // The name check guards against an index that now leads to another type, whose offsets would not
  // fit this object.
  if (!type || !(type->Name == object->Name)) return;
  const int32_t count = std::min(object->Spheres.Count(), type->Spheres.Count());
  for (int32_t i = 0; i < count; ++i) {
    Vector2D offset{type->Spheres[i].x, type->Spheres[i].y};
    // Positions are worked out afresh from the type's unrotated offsets, so turning never
    // accumulates error. The stored x and y become world coordinates; the radius stays as it was.
    RotateVector(offset, object->Rot);
    object->Spheres[i].x = object->Pos.x + offset.x;
    object->Spheres[i].y = object->Pos.y + offset.y;
  }
}

void Visibility::UpdateVisibility(float step) {
  visibilityTimer += step;
  if (visibilityTimer < 0.1f) return;
  // Overshoot is dropped, not carried over, so a long step still gives one pass. With four players
  // each one's fog is renewed every 0.4 s at best.
  visibilityTimer = 0;
  // A world without players (the title's empty demonstration) has nobody to see for.
  const int32_t playerCount = world.players.Count();
  if (playerCount == 0 || world.pathGrid.VisibilityArray.Count() == 0) return;
  if (visibilityPlayer < 0 || visibilityPlayer >= playerCount) visibilityPlayer = 0;
  const Player* player = world.players[visibilityPlayer];
  // Advanced before the null check, so an empty slot costs one turn instead of stalling the
  // rotation.
  visibilityPlayer = (visibilityPlayer + 1) % playerCount;
  if (!player) return;

  RelieveObjectPools();

  const uint32_t ownBit = player->VisibilityBit;
  // Clears the player's visible bit and the whole high byte, keeping explored bits and other
  // players' sight: with bit 2, 0x0322 becomes 0x0020.
  const uint16_t keep = static_cast<uint16_t>(0xFF & ~ownBit);
  for (uint16_t& word : world.pathGrid.VisibilityArray) word &= keep;

  const bool local = player == world.localPlayer;
  const int32_t tileSize = std::max(world.tileWidth, 1);
  if (local && player->ai.FullViewCount > 0) {
    bool fullView = false;
    for (const Unit* object : world.playerObjects) {
      if (object && object->Owner == player && object->HasClassFlags(ClassFlag::Built) && object->BuildTime <= 0 &&
          object->HasClass("EnableFullView")) {
        fullView = true;
        break;
      }
    }
    if (fullView) {
      for (uint16_t& word : world.pathGrid.VisibilityArray) word |= 0xFF;
    }
  }

  int32_t tileX = 0;
  int32_t tileY = 0;
  // The player's visible bit is set here only if full view lit the map, so disruptors cut holes in
  // full view. Sight laid afterwards still shows inside them.
  if (local) {
    for (const Unit* object : world.playerObjects) {
      if (!object || object->DisruptorRad == 0 || object->Owner == world.localPlayer ||
          !object->HasClassFlags(ClassFlag::Built) || object->HasClassFlags(ClassFlag::Dead) || object->BuildTime > 0)
        continue;
      world.GetObjectTile(object, tileX, tileY);
      FillDisc(tileX, tileY, static_cast<int32_t>(object->DisruptorRad / static_cast<float>(tileSize)), ownBit, true);
    }
  }

  for (Unit* object : world.playerObjects) {
    if (!object || (object->ClassFlags & (ClassFlag::Stat | ClassFlag::Dead)) != 0) continue;
    world.GetObjectTile(object, tileX, tileY);
    const int32_t size = std::max<int32_t>(object->Width, object->Height);
    if (object->Owner == player) {
      // The division truncates: a ViewRad of 64 on 24-wide tiles gives radius 2. An unfinished
      // object sees only as far as its own larger side.
      const int32_t radius = object->HasClassFlags(ClassFlag::Built)
                                 ? static_cast<int32_t>(object->ViewRad / static_cast<float>(tileSize))
                                 : size;
      FillDisc(tileX, tileY, radius, ownBit, false);
    } else if (const Obj* target = object->Target.Get(); target && target->HasClassFlags(ClassFlag::Unit) &&
                                                         static_cast<const Unit*>(target)->Owner == player &&
                                                         object->FireTimer < 10.0f && object->DamageDealt != 0) {
      // An attacker shows itself to the side it shoots at.
      FillDisc(tileX, tileY, size, ownBit, false);
    }
    RefreshSpheres(object);
    if (object->Occupy != 0) world.MarkObjectTiles(object, tileX, tileY);
  }
  // Obstacles must be marked again on each pass because the high byte was wiped above.
  for (const Unit* obstacle : world.obstacles) {
    if (!obstacle) continue;
    world.GetObjectTile(obstacle, tileX, tileY);
    world.MarkObjectTiles(obstacle, tileX, tileY);
  }
  world.pathGrid.CopyVisibilityToTiles();
}
