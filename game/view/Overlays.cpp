// The overlays over the world view: the fog of war, the radar blips and the tile debug view.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/core/Random.h"
#include "engine/graphics/Bitmap.h"
#include "engine/text/Font.h"
#include "game/services/GameSettings.h"
#include "game/terrain/TerrainMap.h"
#include "game/view/WorldView.h"
#include "game/world/FrameContext.h"
#include "game/world/Player.h"
#include "game/world/World.h"

namespace {

// Draws the layers that depend on what the local player knows, plus the tile debug view, all into
// frame.Target. The visibility words are the shared source: KnowledgeOf sorts each tile into seen,
// dimmed or unexplored. DrawExploredTerrain leaves out ground that DrawFogOverlay will later paint
// black, so both must reckon tile places in the same way and the overlay has to follow. The radar
// blips show objects the fog hides, while the user has a working radar. The debug view outlines
// tiles from the path grid's flags.
constexpr uint32_t kRadarColour = 0xA0FFA0;
constexpr uint8_t kHalf = 128;
constexpr int32_t kNoiseDots = 20;
// SelectObjects' ability bit for objects of the class "Radar".
constexpr uint32_t kRadarClassAbility = 0x200;

// What the user knows of a tile, from its visibility word through the user's vision mask.
enum class Knowledge : uint8_t { Unexplored, Dimmed, Seen };

// A tile's word holds the seen bits at the bottom and the dimmed bits four places higher. With
// mask 2, word 0x20 is Dimmed, 0x22 is Seen and 0x11 is Unexplored.
Knowledge KnowledgeOf(uint32_t word, uint32_t mask) {
  // Tested first because a tile can carry both marks, and being in sight now outranks having been
  // seen.
  if (word & mask) return Knowledge::Seen;
  if ((word >> 4) & mask) return Knowledge::Dimmed;
  return Knowledge::Unexplored;
}

// The tiles the fog and the tile debug view walk: columns [first, last) and rows [top, bottom), on the map.
struct TileRange {
  int32_t first = 0;
  int32_t last = 0;
  int32_t top = 0;
  int32_t bottom = 0;
};

// Tiles are centred on column * tileWidth, hence the half added before truncating. With the camera
// at 100, 32-pixel tiles and a 640-pixel view, first is 3 and last is 24: tile 3 covers screen -20
// to 12 and tile 23 covers 620 to 652.
TileRange VisibleTiles(Vector2D camera, const Rect& view, int32_t tileWidth, int32_t tileHeight, int32_t mapWidth,
                       int32_t mapHeight) {
  auto clamp = [](int32_t value, int32_t high) { return value < 0 ? 0 : value > high ? high : value; };
  TileRange range;
  const int32_t first = static_cast<int32_t>(camera.x / float(tileWidth) + 0.5f);
  const int32_t top = static_cast<int32_t>(camera.y / float(tileHeight) + 0.5f);
  const int32_t across = static_cast<int32_t>(std::ceil(float(view.Width()) / float(tileWidth)));
  const int32_t down = static_cast<int32_t>(std::ceil(float(view.Height()) / float(tileHeight)));
  range.first = clamp(first, mapWidth);
  // Reckoned from the unclamped first; clamping only the results leaves an empty range, not a bad
  // index, when the view lies past the map's end.
  range.last = clamp(across + first + 1, mapWidth);
  range.top = clamp(top, mapHeight);
  range.bottom = clamp(down + top + 1, mapHeight);
  return range;
}

// The edge code toward the neighbours that match: from the sides (left 1, up 2, right 4, down 8) or, when no
// side matches, from the corners (up-left 1, up-right 2, down-right 4, down-left 8) plus 16; 0 for none.
// A neighbour outside the map counts as the tile itself.
template <typename Matches>
int32_t EdgeCode(int32_t column, int32_t row, int32_t mapWidth, int32_t mapHeight, Matches matches) {
  auto at = [&](int32_t dx, int32_t dy) {
    int32_t x = column + dx, y = row + dy;
    // Both coordinates fall back together, so a corner beyond the border never reads a
    // neighbouring column or row. As the fog passes ask only about kinds the tile itself is not,
    // the map's border gets no edge.
    if (x < 0 || y < 0 || x >= mapWidth || y >= mapHeight) x = column, y = row;
    return matches(x + y * mapWidth) ? 1 : 0;
  };
  // Matches on the left and below give 1 + 8 = 9. With no side matching, a lone up-right corner
  // gives 2 + 16 = 18.
  const int32_t sides = at(-1, 0) | at(0, -1) << 1 | at(1, 0) << 2 | at(0, 1) << 3;
  if (sides) return sides;
  const int32_t corners = at(-1, -1) | at(1, -1) << 1 | at(1, 1) << 2 | at(-1, 1) << 3;
  return corners ? corners + 16 : 0;
}

// Draws one fog edge picture over a tile: stippled masks as run lists, smooth ones as black through their green.
void DrawFogEdge(Bitmap& target, const BlendMaskSet* set, int32_t code, int32_t x, int32_t y, bool stippled) {
  // Code 0 means no matching neighbour and so no edge. The upper test covers a set with fewer
  // pictures than the codes, which run up to 31.
  if (!set || code <= 0 || code >= set->Count()) return;
  const Bitmap* mask = (*set)[code];
  if (!mask) return;
  if (stippled) {
    if (mask->HasRunList()) target.DrawRunList(*mask, 0, 0, mask->width, mask->height, x, y, 255, 0);
  } else if (mask->pixels) {
    target.PaintThroughMask(*mask, 0, 0, 0, mask->width, mask->height, x, y);
  }
}

// An open run of equally dark tiles in one row: from the first tile's left to the last tile's right.
struct FogRun {
  bool open = false;
  int32_t left = 0;
  int32_t right = 0;
  // Only the first tile sets the left end, so the caller must Fill the run as soon as a different
  // kind of tile follows, or the gap would be darkened too.
  void Extend(int32_t tileLeft, int32_t tileRight) {
    if (!open) left = tileLeft;
    open = true;
    right = tileRight;
  }
  // Does nothing on a closed run, so callers can fill at every change of kind without checking
  // first.
  void Fill(Bitmap& target, int32_t top, int32_t bottom, uint8_t opacity) {
    if (open) target.FillRect(left, top, right, bottom, 0, opacity);
    open = false;
  }
};

}  // namespace

const Array<uint16_t>& WorldView::VisibilityWords() const { return world.pathGrid.VisibilityArray; }

void WorldView::DrawFogOverlay() {
  Bitmap* target = frame.Target;
  const Player* user = world.localPlayer;
  if (!fogOfWar || tacticalMapShown || !target || !target->pixels || !user) return;
  const int32_t tileWidth = world.tileWidth, tileHeight = world.tileHeight;
  const int32_t mapWidth = world.mapWidth, mapHeight = world.mapHeight;
  const Array<uint16_t>& words = VisibilityWords();
  // The product is taken in 64 bits so that a large map can't overflow it. Past this test every
  // tile index on the map is inside the words.
  if (tileWidth <= 0 || tileHeight <= 0 || int64_t(words.Count()) < int64_t(mapWidth) * mapHeight) return;
  const uint32_t mask = user->VisionMask;
  const int32_t style = settings.StippledFog;
  // Without a terrain map the sets are null, and DrawFogEdge then draws nothing; the plain fills
  // still work.
  const BlendMaskSet* light = terrainMap ? &terrainMap->blendMasksFogLight : nullptr;
  const BlendMaskSet* dark = terrainMap ? &terrainMap->blendMasksFogDark : nullptr;
  auto knowledge = [&](int32_t index) { return KnowledgeOf(words[index], mask); };
  auto dimmed = [&](int32_t index) { return knowledge(index) == Knowledge::Dimmed; };
  auto unexplored = [&](int32_t index) { return knowledge(index) == Knowledge::Unexplored; };

  const TileRange range = VisibleTiles(cameraOffset, viewRect, tileWidth, tileHeight, mapWidth, mapHeight);
  for (int32_t row = range.top; row < range.bottom; ++row) {
    // Tiles are centred on their grid point, hence the half tile. DrawExploredTerrain repeats this
    // reckoning and must change with it.
    const int32_t top = static_cast<int32_t>(float(row * tileHeight) - cameraOffset.y) - tileHeight / 2;
    const int32_t bottom = top + tileHeight;
    if (bottom <= 0 || top >= target->height) continue;
    // One run of each kind per row lets neighbouring tiles be filled with a single rectangle. At
    // most one of the two is open after each tile.
    FogRun black, dim;
    for (int32_t column = range.first; column < range.last; ++column) {
      const int32_t left = static_cast<int32_t>(float(column * tileWidth) - cameraOffset.x) - tileWidth / 2;
      const int32_t right = left + tileWidth;
      if (right <= 0 || left >= target->width) continue;
      const int32_t index = column + row * mapWidth;
      const Knowledge here = knowledge(index);
      // An unexplored tile is wholly black, so it needs no edges and skips the rest.
      if (here == Knowledge::Unexplored) {
        dim.Fill(*target, top, bottom, kHalf);
        black.Extend(left, right);
        continue;
      }
      black.Fill(*target, top, bottom, 255);
      if (here == Knowledge::Seen) {
        dim.Fill(*target, top, bottom, kHalf);
        // Seen tiles get the soft border toward dimmed neighbours. The dark border below also goes
        // on dimmed tiles, because both kinds can touch unexplored ground.
        DrawFogEdge(*target, light, EdgeCode(column, row, mapWidth, mapHeight, dimmed), left, top, style != 0);
      } else if (style == 2) {
        // The two stippled styles are drawn tile by tile; only the smooth style gathers dimmed
        // tiles into the dim run.
        target->FillRectMode(left, top, right, bottom, 0, FillMode::AlternateRows);
      } else if (style == 1) {
        target->FillRectMode(left, top, right, bottom, 0, FillMode::Checker);
      } else {
        dim.Extend(left, right);
      }
      DrawFogEdge(*target, dark, EdgeCode(column, row, mapWidth, mapHeight, unexplored), left, top, style != 0);
    }
    // A run that reaches the last visible column has had no other tile to close it.
    black.Fill(*target, top, bottom, 255);
    dim.Fill(*target, top, bottom, kHalf);
  }
}

// Answers whether the fog overlay is sure to paint the tile at this screen place and its eight
// neighbours black. In any doubt it answers false.
bool WorldView::FogBlackensAround(int32_t column, int32_t row, int32_t left, int32_t top) const {
  const Player* user = world.localPlayer;
  const Bitmap* target = frame.Target;
  if (!fogFollows || !fogOfWar || tacticalMapShown || !target || !target->pixels || !user) return false;
  const int32_t tileWidth = world.tileWidth, tileHeight = world.tileHeight;
  const int32_t mapWidth = world.mapWidth, mapHeight = world.mapHeight;
  const Array<uint16_t>& words = VisibilityWords();
  // More than 2 pixels are needed so that something remains of a tile once a pixel is taken off
  // each side.
  if (tileWidth <= 2 || tileHeight <= 2 || int64_t(words.Count()) < int64_t(mapWidth) * mapHeight) return false;
  // The tile with a pixel's margin lies inside the view, whose tiles the overlay covers, and its neighbours are
  // all on the map: a place reckoned a pixel off the overlay's still falls on black.
  if (left - 1 < viewRect.left || top - 1 < viewRect.top || left + tileWidth + 1 > viewRect.right ||
      top + tileHeight + 1 > viewRect.bottom || left - 1 < 0 || top - 1 < 0 || left + tileWidth + 1 > target->width ||
      top + tileHeight + 1 > target->height)
    return false;
  // Keeps the three by three walk below on the map, and so its indices inside the words.
  if (column < 1 || row < 1 || column >= mapWidth - 1 || row >= mapHeight - 1) return false;
  for (int32_t y = row - 1; y <= row + 1; ++y)
    for (int32_t x = column - 1; x <= column + 1; ++x)
      if (KnowledgeOf(words[x + y * mapWidth], user->VisionMask) != Knowledge::Unexplored) return false;
  return true;
}

// Copies the terrain picture into the view in bands, skipping the insides of unexplored runs. A
// one-pixel rim of each run is still copied, so a black fill landing a pixel off would uncover no
// stale pixels.
void WorldView::DrawExploredTerrain(Bitmap& target) {
  if (!terrainPicture) return;
  const int32_t tileWidth = world.tileWidth, tileHeight = world.tileHeight;
  // Screen pixel (x, y) shows terrain pixel (x + sourceX, y + sourceY).
  const int32_t sourceX = static_cast<int32_t>(cameraOffset.x) + tileWidth / 2;
  // With the camera at 100 and 32-pixel tiles the source offset is 116: tile 3, whose screen edge
  // is at -20, starts at terrain pixel 96 = 3 * 32.
  const int32_t sourceY = static_cast<int32_t>(cameraOffset.y) + tileHeight / 2;
  const int32_t viewLeft = viewRect.left, viewRight = viewRect.right;
  // Empty or inverted rectangles are ignored, so the code below can ask for bands that turn out to
  // have no size.
  auto copyRows = [&](int32_t top, int32_t bottom, int32_t left, int32_t right) {
    if (bottom > top && right > left)
      target.Blit(*terrainPicture, left + sourceX, top + sourceY, right - left, bottom - top, left, top);
  };
  const Player* user = world.localPlayer;
  const int32_t mapWidth = world.mapWidth, mapHeight = world.mapHeight;
  const Array<uint16_t>& words = VisibilityWords();
  // Only where the fog overlay will paint the unexplored tiles black may their copy be left out.
  if (!fogFollows || !fogOfWar || tacticalMapShown || !target.pixels || !user || tileWidth <= 2 || tileHeight <= 2 ||
      int64_t(words.Count()) < int64_t(mapWidth) * mapHeight) {
    // When the overlay won't draw, or the words don't cover the map, nothing may be skipped and
    // the whole view is copied.
    copyRows(viewRect.top, viewRect.bottom, viewLeft, viewRight);
    return;
  }
  const uint32_t mask = user->VisionMask;
  // The tiles and their screen places exactly as the fog overlay reckons them.
  const TileRange range = VisibleTiles(cameraOffset, viewRect, tileWidth, tileHeight, mapWidth, mapHeight);
  int32_t copiedTo = viewRect.top;  // rows above this are done
  for (int32_t row = range.top; row < range.bottom; ++row) {
    const int32_t top = static_cast<int32_t>(float(row * tileHeight) - cameraOffset.y) - tileHeight / 2;
    const int32_t bottom = top + tileHeight;
    const int32_t innerTop = std::max(top + 1, copiedTo);
    const int32_t innerBottom = std::min(bottom - 1, static_cast<int32_t>(viewRect.bottom));
    // Leaves copiedTo alone, so the lines of a skipped row fall to the next band or to the last
    // copy.
    if (innerBottom <= innerTop) continue;
    copyRows(copiedTo, innerTop, viewLeft, viewRight);
    // Across the row's inside: copy up to each run of unexplored tiles, skip the run's inside.
    int32_t copiedFrom = viewLeft;
    int32_t runLeft = 0;
    int32_t runRight = 0;
    bool inRun = false;
    auto closeRun = [&]() {
      if (!inRun) return;
      inRun = false;
      // A run from 100 to 196 is skipped from 101 to 195. The limits on copiedFrom and viewRight
      // keep a run that sticks out of the view from reaching beyond it.
      const int32_t skipLeft = std::max(runLeft + 1, copiedFrom);
      const int32_t skipRight = std::min(runRight - 1, viewRight);
      // Too narrow to skip: copiedFrom stays put, so the next copy in this row takes these pixels
      // along.
      if (skipRight <= skipLeft) return;
      copyRows(innerTop, innerBottom, copiedFrom, skipLeft);
      copiedFrom = skipRight;
    };
    for (int32_t column = range.first; column < range.last; ++column) {
      const int32_t left = static_cast<int32_t>(float(column * tileWidth) - cameraOffset.x) - tileWidth / 2;
      const int32_t right = left + tileWidth;
      // Off-screen tiles end a run just as known ones do, since the fog overlay paints neither
      // black.
      if (right <= 0 || left >= target.width ||
          KnowledgeOf(words[column + row * mapWidth], mask) != Knowledge::Unexplored) {
        closeRun();
        continue;
      }
      if (!inRun) runLeft = left;
      inRun = true;
      runRight = right;
    }
    // Closes a run that lasted to the final column; the copy after it takes whatever remains on
    // the right.
    closeRun();
    copyRows(innerTop, innerBottom, copiedFrom, viewRight);
    copiedTo = innerBottom;
  }
  // Covers what lies below the last inside, or the whole view if no row had one.
  copyRows(copiedTo, viewRect.bottom, viewLeft, viewRight);
}

// Marks hostile objects on screen that the fog hides. Jammed ones get scattered dots instead of a
// blip; moving ones also get a box, a leader line and a label.
void WorldView::DrawRadarBlips() {
  Bitmap* target = frame.Target;
  const Player* user = world.localPlayer;
  if (!fogOfWar || tacticalMapShown || !target || !target->pixels || !user || user->ai.RadarCount == 0) return;
  radarScratch.Clear();
  // RadarCount alone isn't enough: at least one built object of the radar class must be found
  // among the user's own.
  world.spatial.SelectObjects(world.playerObjects, radarScratch, user, ClassFlag::Built, 0, 0, 0, kRadarClassAbility, 0,
                              0, 0);
  const bool working = radarScratch.Count() > 0;
  // The same array is used again for the jammers below, so the radars found must be gone first.
  radarScratch.Clear();
  if (!working || !radarBlip || !radarDot || !radarBlip->pixels || !radarDot->pixels) return;

  const bool names = user->ai.DetailedRadarCount > 0;
  // The font's colour is changed in place and set to white at the end, so there must be no early
  // return between here and there.
  if (radarFont) radarFont->Appearance().colour = kRadarColour;
  const int32_t lineHeight = radarFont ? radarFont->GetLineHeight() : 0;
  const int32_t tileWidth = world.tileWidth, tileHeight = world.tileHeight;
  const Array<uint16_t>& words = VisibilityWords();

  Array<Unit*>& jammers = radarScratch;
  for (Unit* object : world.playerObjects) {
    if (object->RadarRad != 0 && object->Owner != user && object->HasClassFlags(ClassFlag::Built) &&
        !object->HasClassFlags(ClassFlag::Dead))
      jammers.Add(object);
  }

  for (Unit* object : world.playerObjects) {
    // OnScreen comes from BuildDrawList, so blips appear only for objects in the current draw
    // list.
    if (object->HasClassFlags(ClassFlag::Dead) || !object->HasClassFlags2(ClassFlag2::OnScreen)) continue;
    if (!object->Owner || object->Owner == user || object->Owner == user->Ally) continue;
    if (object->HasClassFlags(ClassFlag::Infantry) || object->HasClassFlags2(ClassFlag2::Mine)) continue;
    // Adds half a tile because tiles are centred on their grid points: x = 100 with 32-pixel tiles
    // gives 116 / 32 = 3.
    const int32_t column = (static_cast<int32_t>(object->Pos.x) + tileWidth / 2) / tileWidth;
    const int32_t row = (static_cast<int32_t>(object->Pos.y) + tileHeight / 2) / tileHeight;
    // The low side is tested on the position, as integer division rounds toward zero: x = -20
    // gives -4 / 32 = 0 and would pass for column 0.
    if (object->Pos.x < -float(tileWidth / 2) || object->Pos.y < -float(tileHeight / 2) || column >= world.mapWidth ||
        row >= world.mapHeight)
      continue;
    const int32_t index = column + row * world.mapWidth;
    if (index >= words.Count()) continue;
    const Knowledge known = KnowledgeOf(words[index], user->VisionMask);
    // Objects on seen tiles are drawn by the world view itself, and a cloaked one must not be
    // given away here.
    if (known == Knowledge::Seen || IsCloaked(object)) continue;
    // PrepareObjectDraw still shows a discovered object under the dimmed fog, so a blip would only
    // double it. On unexplored ground it is hidden by black and does get one.
    if ((object->ClassFlags3 & ClassFlag3::DiscoveredByPlayer) && known == Knowledge::Dimmed) continue;

    const int32_t sx = static_cast<int32_t>(object->Pos.x - cameraOffset.x);
    const int32_t sy = static_cast<int32_t>(object->Pos.y - cameraOffset.y);
    const Unit* jammer = nullptr;
    float nearness = 0;
    for (const Unit* candidate : jammers) {
      const float reach = candidate->RadarRad * candidate->RadarRad;
      const float distance = object->Pos.DistanceSquared(candidate->Pos);
      // The first jammer in reach wins, not the nearest. The strict test also means reach is above
      // 0 wherever it divides.
      if (distance < reach) {
        jammer = candidate;
        nearness = 1 - distance / reach;
        break;
      }
    }
    if (jammer) {
      // The nearer the jammer's centre, the wider the noise scatters.
      const int32_t spread = static_cast<int32_t>(nearness * 3 * float(tileWidth) + float(tileWidth / 2));
      // With 32-pixel tiles the spread goes from 16 at the edge of the reach to 112 at the centre.
      // Offsets run from -spread to spread - 1.
      for (int32_t dot = 0; dot < kNoiseDots; ++dot) {
        const int32_t rx = spread > 0 ? Rand() % (2 * spread) - spread : 0;
        const int32_t ry = spread > 0 ? Rand() % (2 * spread) - spread : 0;
        target->BlitAt(*radarDot, sx + rx - radarDot->width / 2, sy + ry - radarDot->height / 2);
      }
      continue;
    }
    // A radius below 1 truncates to 0 and draws no blip, though the label and lines can still
    // appear.
    const int32_t c = static_cast<int32_t>(object->CollisionRad);
    if (c > 0) target->StretchCopy(*radarBlip, sx - c, sy - c, 2 * c, 2 * c, 255);
    char label[64];
    if (names)
      std::snprintf(label, sizeof label, "%s", World::GetUnitDisplayName(object, texts));
    else
      std::snprintf(label, sizeof label, "%.0f,%.0f", double(object->Pos.x), double(object->Pos.y));
    if (object->HasClassFlags(ClassFlag::Mobile) && (object->Velocity.x != 0 || object->Velocity.y != 0)) {
      target->DrawRect(sx - c, sy - c, sx + c, sy + c, kRadarColour, kHalf);
      // The leader line runs to the nearer edge and the label stands on that side of the blip.
      if (sx < target->width / 2) {
        if (radarFont) radarFont->DrawString(target, sx - c - lineHeight, sy - lineHeight - 2, TextRight, label);
        target->DrawHLine(sy, 0, sx - c, kRadarColour, kHalf);
      } else {
        if (radarFont) radarFont->DrawString(target, sx + c + lineHeight, sy - lineHeight - 2, 0, label);
        target->DrawHLine(sy, sx + c, target->width, kRadarColour, kHalf);
      }
    } else if (names) {
      const int32_t halfWidth = object->Width * tileWidth / 2, halfHeight = object->Height * tileHeight / 2;
      target->DrawRect(sx - halfWidth, sy - halfHeight, sx + halfWidth, sy + halfHeight, kRadarColour, kHalf);
      if (radarFont) radarFont->DrawString(target, sx - halfWidth, sy + halfHeight, 0, label);
    }
  }
  // Leaves no object pointers behind in the scratch array between frames.
  jammers.Clear();
  if (radarFont) radarFont->Appearance().colour = 0xFFFFFF;
}

// Runs only with ShowStats at 3. It outlines each visible tile, adds text where the debug switches
// ask for it, and finally circles one tile found by the path grid.
void WorldView::DrawTileDebug() {
  Bitmap* target = frame.Target;
  if (settings.ShowStats != 3 || tacticalMapShown || !target || !target->pixels) return;
  const PathGrid& grid = world.pathGrid;
  const int32_t tileWidth = world.tileWidth, tileHeight = world.tileHeight;
  const int32_t mapWidth = world.mapWidth, mapHeight = world.mapHeight;
  // Guards every TileCells index below, including the scan over the whole map at the end.
  if (tileWidth <= 0 || tileHeight <= 0 || int64_t(grid.TileCells.Count()) < int64_t(mapWidth) * mapHeight) return;

  struct KindOutline {
    uint32_t colour;
    uint8_t opacity;
    char letter;
  };
  static const KindOutline kKinds[4] = {
      {0x85430D, kHalf, 'g'}, {0x808080, 255, 'r'}, {0x000080, 255, 'w'}, {0x000060, 255, 'd'}};
  struct Mark {
    uint32_t bit;
    uint32_t colour;
  };
  // Nested outlines, the n-th inset by n pixels.
  static const Mark kOutlines[6] = {{TileFlag::GroundOccupied, 0x0000FF},   {TileFlag::GoalMark, 0xFFFF00},
                                    {TileFlag::AirborneOccupied, 0x00FFFF}, {TileFlag::Wall, 0xFF00FF},
                                    {TileFlag::ForeignGate, 0xFFFF00},      {TileFlag::SubmergedOccupied, 0xFF00FF}};
  struct Letter {
    uint32_t bit;
    char letter;
  };
  static const Letter kLetters[] = {{TileFlag::GroundOccupied, 'o'},
                                    {TileFlag::AirborneOccupied, 'a'},
                                    {TileFlag::SubmergedOccupied, 's'},
                                    {TileFlag::Moving, 'm'},
                                    {TileFlag::Wall, 'l'},
                                    {TileFlag::GoalMark, 't'},
                                    {TileFlag::BodyMark23, 'b'},
                                    {TileFlag::BodyMark28, 'u'},
                                    {TileFlag::BodyMark29, 'n'}};
  const int32_t lineHeight = debugFont ? debugFont->GetLineHeight() : 0;

  const TileRange range = VisibleTiles(cameraOffset, viewRect, tileWidth, tileHeight, mapWidth, mapHeight);
  for (int32_t row = range.top; row < range.bottom; ++row) {
    const int32_t top = static_cast<int32_t>(float(row * tileHeight) - cameraOffset.y) - tileHeight / 2;
    if (top + tileHeight <= 0 || top >= target->height) continue;
    for (int32_t column = range.first; column < range.last; ++column) {
      const int32_t left = static_cast<int32_t>(float(column * tileWidth) - cameraOffset.x) - tileWidth / 2;
      if (left + tileWidth <= 0 || left >= target->width) continue;
      const TileCell& tile = grid.TileCells[column + row * mapWidth];
      const uint32_t flags = tile.flags;
      auto outline = [&](int32_t inset, uint32_t colour, uint8_t opacity) {
        target->DrawRect(left + inset, top + inset, left + tileWidth - inset, top + tileHeight - inset, colour,
                         opacity);
      };
      const uint32_t kind = TileTerrain(flags);
      // The table has four entries, so any other terrain kind gets no outline here and a question
      // mark in the letters.
      if (kind < 4) outline(0, kKinds[kind].colour, kKinds[kind].opacity);
      for (int32_t n = 0; n < 6; ++n)
        if (flags & kOutlines[n].bit) outline(n + 1, kOutlines[n].colour, 255);
      int32_t y = top;
      if (debugTileFlags) {
        const uint32_t search = flags & TileFlag::SearchMask;
        if (search == TileFlag::SearchClosed) outline(7, 0x000000, 255);
        if (search == TileFlag::SearchOpen) outline(7, 0xFFFFFF, 255);
        // The search outlines share inset 7, so an own mark drawn last covers the open or closed
        // colour.
        if (flags & TileFlag::OwnMark) outline(7, 0x00FF00, 255);
        if (debugFont) {
          debugFont->PrintfTo(target, left, y, 0, "P %d", int((flags & TileFlag::OwnerMask) >> TileFlag::OwnerShift));
          y += lineHeight;
          if (search == TileFlag::SearchOpen || search == TileFlag::SearchClosed) {
            debugFont->PrintfTo(target, left, y, 0, "F %d", int(tile.total));
            y += lineHeight;
          }
          // Room enough: the terrain letter, up to nine flag letters and the closing zero take 11
          // of the 16.
          char letters[16];
          int32_t count = 0;
          letters[count++] = kind < 4 ? kKinds[kind].letter : '?';
          for (const Letter& letter : kLetters)
            if (flags & letter.bit) letters[count++] = letter.letter;
          letters[count] = 0;
          debugFont->DrawString(target, left, y, 0, letters);
          y += lineHeight;
        }
      }
      // Wear has its own switch. It is printed below the flag lines, or at the tile's top when
      // those are off, because y moves only with printed lines.
      const uint32_t wear = (flags & TileFlag::WearMask) >> TileFlag::WearShift;
      if (debugTileWear && wear != 0 && debugFont) debugFont->PrintfTo(target, left, y, 0, "W %d", int(wear));
    }
  }

  // These stand just past the map's last tile and are kept when no tile carries the goal mark.
  int32_t fromX = mapWidth, fromY = mapHeight;
  for (int32_t index = 0; index < mapWidth * mapHeight; ++index) {
    // Scans in row order and takes the first mark. On a map 10 wide, index 23 is column 3, row 2.
    if (grid.TileCells[index].flags & TileFlag::GoalMark) {
      fromX = index % mapWidth;
      fromY = index / mapWidth;
      break;
    }
  }
  int32_t nearestX = -1, nearestY = -1;
  grid.FindNearestClosedTile(fromX, fromY, nearestX, nearestY);
  // The -1 presets mean no circle is drawn unless the search writes a tile. The grid point is the
  // tile's centre, so the circle needs no half-tile shift.
  if (nearestX >= 0 && nearestY >= 0) {
    target->DrawCircle(static_cast<int32_t>(float(nearestX * tileWidth) - cameraOffset.x),
                       static_cast<int32_t>(float(nearestY * tileHeight) - cameraOffset.y), tileWidth / 2, 0xFFFFFF,
                       255);
  }
}
