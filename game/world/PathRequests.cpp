// The path-request queue and the path computation: goal, own and gate marks for the grid search, free goals,
// the Move orders of a found path and their smoothing, and the turning arcs of aircraft.
#include <algorithm>
#include <cmath>

#include "engine/core/EngineLog.h"
#include "engine/core/MathHelpers.h"
#include "game/world/AniInst.h"
#include "game/world/ClassFlags.h"
#include "game/world/PathBudget.h"
#include "game/world/PathRequest.h"
#include "game/world/PathRequests.h"
#include "game/world/Player.h"
#include "game/world/TileMaths.h"
#include "game/world/World.h"

namespace {

// The issuing sites of the orders written here.
constexpr uint16_t kTagMoveOntoOwnTile = 15813;
constexpr uint16_t kTagMoveAnchor = 15887;
constexpr uint16_t kTagMovePathTurn = 15916;
constexpr uint16_t kTagMoveStraightLeg = 16068;
constexpr uint16_t kTagMoveArcFirst = 16205;
constexpr uint16_t kTagMoveArcSecond = 16227;
constexpr uint16_t kTagMoveArcApproach = 16242;
constexpr uint16_t kTagMoveArcGoal = 16249;
constexpr uint16_t kTagFindPathFailed = 15732;

// A free goal is looked for in squares of up to this half-side around the goal tile.
constexpr int32_t kFreeGoalRadius = 5;
// MarkOwnTiles tests no more than this many spheres of a unit; later ones in its list leave no
// mark.
constexpr int32_t kMaxMarkedSpheres = 16;
constexpr uint16_t kTakeoffDrawLayer = 100;

// The world object an order names; every object in the world is a Unit.
Unit* AsUnit(Obj* object) {
  // Null comes back for an order without a target as well as for an object lacking the Unit flag;
  // ComputePath then goes by the order's point.
  return object && object->HasClassFlags(ClassFlag::Unit) ? static_cast<Unit*>(object) : nullptr;
}

// Left squared because the circle choice below only compares distances; where a length is needed,
// the caller takes the root.
float DistanceSquared(Vector2D a, Vector2D b) { return (a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y); }

}  // namespace

PathRequests::PathRequests(World& owner) : world(owner) {}

PathRequests::~PathRequests() { Clear(); }

void PathRequests::Clear() {
  // Only the queue's own nodes are freed. The waiting units are not touched, so their PathState
  // stays as it was, unlike in RemovePathRequests.
  while (pathRequests) {
    PathRequest* next = pathRequests->next;
    delete pathRequests;
    pathRequests = next;
  }
  ResetPathCounters();
  lastPathSearched = false;
}

void PathRequests::ResetPathCounters() {
  // ServePathRequests measures its budget against pathExpansions, which grows with each search
  // until it is reset here.
  pathCount = 0;
  pathExpansions = 0;
}

void PathRequests::ServePathRequests(PathBudget& budget) {
  if (!pathRequests) return;
  budget.Start();
  // A step's searches have expanded nothing before its first request, so that one is served under any budget
  // that allows anything, and a queue can never stall.
  while (pathRequests && budget.Allows(pathExpansions)) {
    PathRequest* request = pathRequests;
    Unit* unit = request->unit;
    const Order& order = request->order;
    // Bit 1 of the order's flags becomes the goal margin in tiles (0 or 1) and bit 0 asks for a
    // free goal: flags 3 give margin 1 and a free goal, flags 2 only the margin.
    const int32_t result =
        ComputePath(unit, AsUnit(order.Target.Get()), order.X, order.Y, (order.Flags >> 1) & 1, (order.Flags & 1) != 0);
    unit->PathState = static_cast<uint8_t>(result);
    // The request leaves the queue only after ComputePath has returned, but it stays allocated
    // because order still refers into it.
    pathRequests = request->next;
    // Only a search made for this request tells where the unit could get to.
    if (result == 2 && lastPathSearched) {
      int32_t nearX = 0;
      int32_t nearY = 0;
      world.pathGrid.FindNearestClosedTile(TruncToInt(order.X / world.tileWidth),
                                           TruncToInt(order.Y / world.tileHeight), nearX, nearY);
      // FindNearestClosedTile leaves its outputs alone when no tile is closed, so two zeros stand
      // for no answer and no order is given.
      if (nearX != 0 || nearY != 0) {
        // Tiles are centred on multiples of the tile size: with tiles 32 wide, column 3 is centred
        // on x = 96.
        const Vector2D point{static_cast<float>(nearX * world.tileWidth), static_cast<float>(nearY * world.tileHeight)};
        unit->InsertOrder(kTagFindPathFailed, OrderFindPathFailed, 0, point, nullptr, -1, 0);
      }
    }
    // Freed last, since order, read for the fallback point above, is part of the request.
    delete request;
  }
}

void PathRequests::StartQueuedFindPath(Unit* unit) {
  if (unit->Orders.Count() == 0 || unit->Orders[0].Kind != OrderFindPath) return;
  // A copy, because the next line removes the order from the list while its target and point are
  // still needed.
  const Order order = unit->Orders[0];
  unit->Orders.RemoveRange(0, 1);
  // Runs at once, outside the queue and its budget, with no margin and no free goal. The result is
  // dropped and PathState is not written.
  ComputePath(unit, AsUnit(order.Target.Get()), order.X, order.Y, 0, false);
}

void PathRequests::AppendMove(Unit* unit, Vector2D point) {
  unit->InsertOrder(kTagMoveStraightLeg, OrderMove, 0, point, nullptr, -1, 0);
}

bool PathRequests::PlanTurnArc(Unit* unit, Vector2D start, Vector2D goal, float radius) {
  // A radius of zero or less stands for the unit's own TurnRadius.
  return AppendTurnArc(unit, start, goal, radius > 0 ? radius : unit->TurnRadius);
}

// Lays Moves along a turning circle up to the point where a straight line to the goal leaves it,
// then the goal itself. Returns false when neither circle can serve and a single straight Move was
// appended instead.
bool PathRequests::AppendTurnArc(Unit* unit, Vector2D start, Vector2D goal, float radius) {
  InitTrigTables();
  const float rot = unit->Rot;
  // The start lies on both circles: at angle Rot on the one centred behind, at Rot + 180 on the
  // one ahead. Angles fall along the first and rise along the second, so both leave the start in
  // the direction Rot - 90.
  const Vector2D behind = start + Vector2D(CosDegF(rot + 180), SinDegF(rot + 180)) * radius;
  const Vector2D ahead = start + Vector2D(CosDegF(rot), SinDegF(rot)) * radius;
  // Of the two turning circles, the one nearer the goal; the travel direction on it follows the heading.
  bool first = DistanceSquared(ahead, goal) > DistanceSquared(behind, goal);
  Vector2D centre = first ? behind : ahead;
  float length = std::sqrt(DistanceSquared(goal, centre));
  // A goal within 2 units of the rim counts as lying on it. Setting length to radius makes the arc
  // cosine below exactly 0, so the arc ends at the goal's own angle.
  if (std::fabs(length - radius) < 2) {
    length = radius;
  } else if (length < radius) {
    // The goal lies inside that circle: only the other one can reach it.
    first = !first;
    centre = first ? behind : ahead;
    length = std::sqrt(DistanceSquared(goal, centre));
    if (std::fabs(length - radius) < 2) length = radius;
  }
  // Past this test radius / length is at most 1, as std::acos requires; a larger ratio would give
  // NaN.
  if (length <= 0 || radius > length) {
    AppendMove(unit, goal);
    return false;
  }
  const float direction = first ? 1.0f : -1.0f;
  float startAngle = first ? rot : rot + 180;
  constexpr float kDegrees = 57.29577951308232f;
  // The tangent point is acos(radius / length) away from the goal's angle as seen from the centre.
  // With radius 100, length 200 and the goal at angle 0 that is 60 degrees: 60 on the first
  // circle, -60, hence 300, on the second.
  float tangent =
      std::atan2(goal.y - centre.y, goal.x - centre.x) * kDegrees + direction * std::acos(radius / length) * kDegrees;
  tangent = std::fmod(tangent, 360.0f);
  if (tangent < 0) tangent += 360;
  // Larger circles get finer steps, which keeps neighbouring arc points close: at radius 100 (24
  // degrees) and at radius 200 (12 degrees) they are about 42 units apart.
  const float step = radius > 200 ? 6.0f : (radius > 100 ? 12.0f : 24.0f);
  // Two whole turns are added to both angles, so for a Rot of 0 to 360 they stay positive even
  // after the loops below take turns off.
  tangent += 720;
  startAngle += 720;
  const float right = static_cast<float>((world.mapWidth - 1) * world.tileWidth - 1);
  const float bottom = static_cast<float>((world.mapHeight - 1) * world.tileHeight - 1);
  // Arc points outside these limits are left out one by one and the walk goes on; the goal
  // appended at the end is not tested.
  auto inWorld = [right, bottom](Vector2D point) {
    return point.x >= 0 && point.x < right && point.y >= 0 && point.y < bottom;
  };
  // A heading far off the table's range would make the walks below endless; such an angle gets no arc points.
  const bool sane = std::fabs(startAngle) < 1e6f;
  if (first) {
    while (sane && tangent > startAngle) tangent -= 360;
    // Neither the start nor the tangent point gets a Move. With a start of 750, a tangent lowered
    // from 780 to 420 and a step of 24, the points lie at 726, 702 and so on down to 438.
    for (float angle = startAngle - step; sane && angle > tangent; angle -= step) {
      const Vector2D point = centre + Vector2D(CosDegF(angle), SinDegF(angle)) * radius;
      if (inWorld(point)) unit->InsertOrder(kTagMoveArcFirst, OrderMove, 0, point, nullptr, -1, 0);
    }
  } else {
    while (sane && startAngle > tangent) startAngle -= 360;
    // The mirrored walk, with rising angles: from 930 to a tangent of 1020 in steps of 24 it lays
    // points at 954, 978 and 1002.
    for (float angle = startAngle + step; sane && angle < tangent; angle += step) {
      const Vector2D point = centre + Vector2D(CosDegF(angle), SinDegF(angle)) * radius;
      if (inWorld(point)) unit->InsertOrder(kTagMoveArcSecond, OrderMove, 0, point, nullptr, -1, 0);
    }
  }
  // Orders the unit already had count too, so this runs only when its list was empty and no arc
  // point was laid. The goal is then approached through a random point within about a tile of it.
  if (unit->Orders.Count() == 0) {
    const Vector2D near = goal + Vector2D(static_cast<float>(world.random.Range(-world.tileWidth, world.tileWidth)),
                                          static_cast<float>(world.random.Range(-world.tileHeight, world.tileHeight)));
    if (inWorld(near)) unit->InsertOrder(kTagMoveArcApproach, OrderMove, 0, near, nullptr, -1, 0);
  }
  unit->InsertOrder(kTagMoveArcGoal, OrderMove, 0, goal, nullptr, -1, 0);
  return true;
}

// GoalMark lets the search enter a tile despite its ground occupant. ComputePath calls this with
// set 1 before the search and with the same area and set 0 afterwards.
void PathRequests::MarkGoalArea(const Unit* goalObject, int32_t tileX, int32_t tileY, int32_t margin, int32_t set) {
  PathGrid& grid = world.pathGrid;
  // The area is the goal object's footprint, centred on its object tile as every footprint is.
  const int32_t left = tileX - (goalObject->Width - 1) / 2;
  const int32_t top = tileY - (goalObject->Height - 1) / 2;
  const int32_t right = left + goalObject->Width;
  const int32_t bottom = top + goalObject->Height;
  // The inner max keeps the upper bound from falling below the lower one on an empty grid, which
  // std::clamp does not allow; endRow is then 0 and the loop does not run.
  const int32_t firstRow = std::clamp(top - margin, 0, std::max(grid.gridHeight - 1, 0));
  const int32_t endRow = std::clamp(bottom + margin, 0, grid.gridHeight);
  const int32_t firstColumn = std::clamp(left - margin, 0, std::max(grid.gridWidth - 1, 0));
  const int32_t endColumn = std::clamp(right + margin, 0, grid.gridWidth);
  for (int32_t row = firstRow; row < endRow; ++row) {
    for (int32_t column = firstColumn; column < endColumn; ++column) {
      uint32_t& flags = grid.TileCells[grid.TileIndex(column, row)].flags;
      const bool inside = column >= left && column < right && row >= top && row < bottom;
      // Occupied tiles of the margin stay unmarked and go on blocking, while the footprint itself
      // is marked although the goal object stands on it.
      if (!inside && (flags & TileFlag::GroundOccupied)) continue;
      flags = set ? flags | TileFlag::GoalMark : flags & ~TileFlag::GoalMark;
    }
  }
}

// Without OwnMark the unit's own occupancy would block the search around its start. SegmentIsClear
// reads the mark too, so it must last until the path is smoothed.
void PathRequests::MarkOwnTiles(const Unit* unit, int32_t set) {
  PathGrid& grid = world.pathGrid;
  auto mark = [&grid, set](int32_t column, int32_t row) {
    uint32_t& flags = grid.TileCells[grid.TileIndex(column, row)].flags;
    flags = set ? flags | TileFlag::OwnMark : flags & ~TileFlag::OwnMark;
  };
  if (unit->Spheres.Count() > 0) {
    const float radius = unit->CollisionRad;
    // Adding 0.5 rounds to the nearest tile centre; the 1.49 below does nearly the same and adds
    // one for an exclusive end. For x 100, radius 24 and tiles 32 wide the columns are 2 to 4.
    const int32_t left = std::clamp(TruncToInt((unit->Pos.x - radius) / world.tileWidth + 0.5f), 0, grid.gridWidth);
    const int32_t right = std::clamp(TruncToInt((unit->Pos.x + radius) / world.tileWidth + 1.49f), 0, grid.gridWidth);
    const int32_t top = std::clamp(TruncToInt((unit->Pos.y - radius) / world.tileHeight + 0.5f), 0, grid.gridHeight);
    const int32_t bottom =
        std::clamp(TruncToInt((unit->Pos.y + radius) / world.tileHeight + 1.49f), 0, grid.gridHeight);
    const int32_t spheres = std::min(unit->Spheres.Count(), kMaxMarkedSpheres);
    for (int32_t row = top; row < bottom; ++row) {
      for (int32_t column = left; column < right; ++column) {
        for (int32_t s = 0; s < spheres; ++s) {
          const Sphere& sphere = unit->Spheres[s];
          // A tile is marked when its centre is closer to the sphere's than half a tile plus the
          // sphere's radius. With tiles 32 wide and radius 10 the reach is 26: for a sphere at x
          // 100 in the same row, column 3 (96) is marked and column 4 (128) is not.
          const int64_t reach = TruncToInt(static_cast<float>(world.tileWidth / 2) + sphere.radius);
          const int64_t dx = int64_t(column) * world.tileWidth - TruncToInt(sphere.x);
          const int64_t dy = int64_t(row) * world.tileHeight - TruncToInt(sphere.y);
          if (dx * dx + dy * dy < reach * reach) {
            mark(column, row);
            break;
          }
        }
      }
    }
    return;
  }
  int32_t tileX = 0;
  int32_t tileY = 0;
  world.GetObjectTile(unit, tileX, tileY);
  const int32_t left = std::max(tileX - (unit->Width - 1) / 2, 0);
  const int32_t top = std::max(tileY - (unit->Height - 1) / 2, 0);
  // Reckoned from the unclipped left edge, so clipping does not shift the footprint: a width of 3
  // at column 0 covers columns 0 and 1, not 0 to 2.
  const int32_t right = std::min(tileX - (unit->Width - 1) / 2 + unit->Width, grid.gridWidth);
  const int32_t bottom = std::min(tileY - (unit->Height - 1) / 2 + unit->Height, grid.gridHeight);
  for (int32_t row = top; row < bottom; ++row) {
    for (int32_t column = left; column < right; ++column) mark(column, row);
  }
}

void PathRequests::MarkGatesForPlayer(const Player* player, int32_t restore) {
  // Null without a player or without an ally; a gate that has no owner then counts as open, not
  // foreign.
  const Player* ally = player ? player->Ally : nullptr;
  for (const Unit* gate : world.gates) {
    int32_t tileX = 0;
    int32_t tileY = 0;
    world.GetObjectTile(gate, tileX, tileY);
    // Before the search: the player's own and allied gates are open, other sides' cost 400 more per tile.
    // After it: the gate's occupancy as placed.
    const bool foreign = gate->Owner != player && gate->Owner != ally;
    world.MarkObjectTileFlags(gate, tileX, tileY, restore ? 1 : 0, restore ? false : foreign);
  }
}

bool PathRequests::SegmentIsClear(const Unit* unit, Vector2D from, Vector2D to, int32_t unitTileX,
                                  int32_t unitTileY) const {
  const PathGrid& grid = world.pathGrid;
  // Stricter than the search: any ground occupant blocks here, even a moving one or one in the
  // goal area, so smoothing keeps the turns the search laid around it.
  auto tileAllows = [&grid, unit](int32_t column, int32_t row) {
    if (!grid.InGrid(column, row)) return false;
    const uint32_t flags = grid.TileCells[grid.TileIndex(column, row)].flags;
    return Unit::CanOccupyTerrain(unit, static_cast<TerrainKind>(TileTerrain(flags))) &&
           (flags & TileFlag::GroundOccupied) == 0;
  };
  const Vector2D delta = to - from;
  const float length = std::sqrt(delta.x * delta.x + delta.y * delta.y);
  // Also avoids dividing by a zero length below; two equal points count as clear.
  if (!(length > 0)) return true;
  // Samples lie half a tile apart, starting at from and stopping short of to: a length of 100 with
  // tiles 32 wide gives 6 samples, at 0, 16 and so on up to 80.
  const Vector2D stepVector = delta * (static_cast<float>(world.tileWidth / 2) / length);
  const int32_t steps = TruncToInt(2 * length / world.tileWidth);
  const bool large = unit->Width >= 2 || unit->Height >= 2;
  const float radius = unit->CollisionRad;
  Vector2D point = from;
  for (int32_t k = 0; k < steps; ++k, point += stepVector) {
    int32_t column = 0;
    int32_t row = 0;
    world.PointToTile(point, column, row);
    // The unit's own tile is passed over, as the unit itself occupies it.
    if ((column != unitTileX || row != unitTileY) && !tileAllows(column, row)) return false;
    if (!large) continue;
    // A unit of two or more tiles needs room for its whole body, so each tile in the square around
    // the sample is tested, rounded as in MarkOwnTiles.
    const int32_t left = std::max(TruncToInt((point.x - radius) / world.tileWidth + 0.5f), 0);
    const int32_t right = std::min(TruncToInt((point.x + radius) / world.tileWidth + 1.49f), world.mapWidth);
    const int32_t top = std::max(TruncToInt((point.y - radius) / world.tileHeight + 0.5f), 0);
    const int32_t bottom = std::min(TruncToInt((point.y + radius) / world.tileHeight + 1.49f), world.mapHeight);
    for (int32_t y = top; y < bottom; ++y) {
      for (int32_t x = left; x < right; ++x) {
        if (grid.InGrid(x, y) && (grid.TileCells[grid.TileIndex(x, y)].flags & TileFlag::OwnMark)) continue;
        if (!tileAllows(x, y)) return false;
      }
    }
  }
  return true;
}

void PathRequests::SmoothPath(Unit* unit) {
  int32_t unitTileX = 0;
  int32_t unitTileY = 0;
  world.GetObjectTile(unit, unitTileX, unitTileY);
  for (int32_t i = 0; i < unit->Orders.Count(); ++i) {
    if (unit->Orders[i].Kind != OrderMove) continue;
    const Vector2D from{unit->Orders[i].X, unit->Orders[i].Y};
    // Tries the farthest Move first, so the longest clear leg wins. It stops at i + 2 because
    // neighbouring orders have nothing between them to drop.
    for (int32_t j = unit->Orders.Count() - 1; j >= i + 2; --j) {
      if (unit->Orders[j].Kind != OrderMove) continue;
      const Vector2D to{unit->Orders[j].X, unit->Orders[j].Y};
      if (!SegmentIsClear(unit, from, to, unitTileX, unitTileY)) continue;
      // With i = 0 and j = 4 this removes orders 1 to 3; the old order 4 becomes order 1 and is
      // the next leg's start.
      unit->Orders.RemoveRange(i + 1, j - i - 1);
      break;
    }
  }
}

// Keeps a goal tile that is not taken, else moves goalX and goalY to a random free tile nearby.
// False means too few were found. The goal must lie on the grid, which ComputePath checks first.
bool PathRequests::FreeGoalTile(Unit* unit, int32_t& goalX, int32_t& goalY) {
  const PathGrid& grid = world.pathGrid;
  const uint32_t goalFlags = grid.TileCells[grid.TileIndex(goalX, goalY)].flags;
  const bool airborne = unit->HasClassFlags(ClassFlag::Airborne);
  const bool sub = unit->HasClassFlags(ClassFlag::Sub);
  const bool ground = unit->HasClassFlags(ClassFlag::Ground);
  const bool surface = unit->HasClassFlags(ClassFlag::Surface);
  const bool taken = (airborne && (goalFlags & TileFlag::AirborneOccupied)) ||
                     (sub && (goalFlags & TileFlag::SubmergedOccupied)) || (goalFlags & TileFlag::GroundOccupied);
  if (!taken) return true;
  freeGoalCandidates.Clear();
  for (int32_t r = 1; r <= kFreeGoalRadius; ++r) {
    // Whole squares, so tiles near the goal are counted again in every larger square and weigh more.
    for (int32_t y = std::max(goalY - r, 0); y <= std::min(goalY + r, grid.gridHeight - 1); ++y) {
      for (int32_t x = std::max(goalX - r, 0); x <= std::min(goalX + r, grid.gridWidth - 1); ++x) {
        const uint32_t flags = grid.TileCells[grid.TileIndex(x, y)].flags;
        const uint32_t kind = TileTerrain(flags);
        const bool groundFree = (flags & TileFlag::GroundOccupied) == 0;
        const bool water = kind == uint32_t(TerrainKind::Water) || kind == uint32_t(TerrainKind::Deep);
        const bool land = kind == uint32_t(TerrainKind::Land) || kind == uint32_t(TerrainKind::Marsh);
        if (airborne && !(flags & TileFlag::AirborneOccupied)) freeGoalCandidates.Add(Point(x, y));
        if (sub && !(flags & TileFlag::SubmergedOccupied) && water) freeGoalCandidates.Add(Point(x, y));
        if (groundFree && ground && land) freeGoalCandidates.Add(Point(x, y));
        if (groundFree && surface && kind != uint32_t(TerrainKind::Land)) freeGoalCandidates.Add(Point(x, y));
      }
    }
    // Four entries are enough, repeats included. Two free tiles at radius 1 and one more at radius
    // 2 give 2 + 3 = 5 entries, two for each inner tile and one for the outer.
    if (freeGoalCandidates.Count() > 3) break;
  }
  if (freeGoalCandidates.Count() <= 3) return false;
  const Point chosen = freeGoalCandidates[world.random.Range(0, freeGoalCandidates.Count())];
  goalX = chosen.x;
  goalY = chosen.y;
  const Vector2D centre{static_cast<float>(goalX * world.tileWidth), static_cast<float>(goalY * world.tileHeight)};
  // A ReturnPoint of (0, 0) counts as unset and stays so; one that is set follows the goal to its
  // new tile.
  if (unit->ReturnPoint.x != 0 || unit->ReturnPoint.y != 0) unit->ReturnPoint = centre;
  // Only the unit's own FindPath order is moved; a queued request holds a copy that keeps the old
  // point.
  if (unit->Orders.Count() > 0 && unit->Orders[0].Kind == OrderFindPath &&
      (unit->Orders[0].X != 0 || unit->Orders[0].Y != 0)) {
    unit->Orders[0].X = centre.x;
    unit->Orders[0].Y = centre.y;
  }
  return true;
}

int32_t PathRequests::ComputePath(Unit* unit, Unit* goalObject, float goalX, float goalY, int32_t margin,
                                  bool freeGoal) {
  ++pathCount;
  // Stays false through every early return below, so ServePathRequests never takes closed tiles of
  // an earlier search for this unit's.
  lastPathSearched = false;
  int32_t startX = 0;
  int32_t startY = 0;
  world.GetObjectTile(unit, startX, startY);
  // A unit pushed off the map searches from the edge tile nearest to it.
  world.ClampTile(startX, startY);
  int32_t goalTileX = 0;
  int32_t goalTileY = 0;
  if (goalObject) {
    world.GetObjectTile(goalObject, goalTileX, goalTileY);
  } else {
    world.PointToTile({goalX, goalY}, goalTileX, goalTileY);
  }
  world.ClampTile(goalTileX, goalTileY);

  const bool airborne = unit->HasClassFlags(ClassFlag::Airborne);
  // Done before the goal is checked, so it holds even if no path follows. With Ground cleared,
  // FreeGoalTile no longer offers this unit land tiles on account of that flag.
  if (airborne && unit->State != 0 && unit->State != 21 && unit->CountOrders(OrderTakeoff) == 0) {
    unit->StateTimer = 0;
    unit->State = 0;
    unit->ClassFlags &= ~ClassFlag::Ground;
    unit->DrawLayer = kTakeoffDrawLayer;
    World::SetAnimationsRunning(unit, true);
  }

  // An order without a target whose point is (0, 0) has no point to go to.
  if (!goalObject && goalX == 0 && goalY == 0) return 2;
  // The grid can be empty, as after a failed InitPathGrid, and the tile indices taken below would
  // then run past TileCells.
  if (!world.pathGrid.InGrid(goalTileX, goalTileY) || !world.pathGrid.InGrid(startX, startY)) {
    EngineLog("World: a path on a %d x %d map finds no tile grid of that size\n", world.mapWidth, world.mapHeight);
    return 2;
  }
  if (freeGoal && !FreeGoalTile(unit, goalTileX, goalTileY)) return 2;

  if (startX == goalTileX && startY == goalTileY) {
    unit->InsertOrder(kTagMoveOntoOwnTile, OrderMove, 0, {goalX, goalY}, nullptr, -1, 0);
    return 1;
  }

  const Vector2D goalCentre{static_cast<float>(goalTileX * world.tileWidth),
                            static_cast<float>(goalTileY * world.tileHeight)};
  // Aircraft never search the grid: they get a straight Move or a turning arc, and the result is
  // always 1.
  if (airborne) {
    if (unit->TurnRadius == 0) {
      AppendMove(unit, goalCentre);
    } else {
      AppendTurnArc(unit, unit->Pos, goalCentre, unit->TurnRadius);
    }
    return 1;
  }

  const int32_t size = std::max(unit->Width, unit->Height);
  // The clearance is a square of the longer side, placed like the footprint: size 3 gives low 1
  // and high 2, tiles -1 to 1; size 4 gives low 1 and high 3, tiles -1 to 2.
  const int32_t clearanceLow = (size + 1) / 2 - 1;
  const int32_t clearanceHigh = size - clearanceLow;
  PathGrid& grid = world.pathGrid;
  // This reference is used again after the search to clear the mark, so TileCells must not be
  // resized in between.
  uint32_t& goalTileFlags = grid.TileCells[grid.TileIndex(goalTileX, goalTileY)].flags;
  if (goalObject) {
    MarkGoalArea(goalObject, goalTileX, goalTileY, margin, 1);
  } else {
    goalTileFlags |= TileFlag::GoalMark;
  }
  MarkOwnTiles(unit, 1);
  MarkGatesForPlayer(unit->Owner, 0);
  grid.StartGridSearch(startX, startY);
  GridSearchParams& params = grid.params;
  params.goalX = goalTileX;
  params.goalY = goalTileY;
  params.clearanceLow = clearanceLow;
  params.clearanceHigh = clearanceHigh;
  params.Ground = unit->HasClassFlags(ClassFlag::Ground);
  params.Surface = unit->HasClassFlags(ClassFlag::Surface);
  params.Sub = unit->HasClassFlags(ClassFlag::Sub);
  params.Deepsea = unit->HasClassFlags2(ClassFlag2::Deepsea);
  // Without a limit the search ends with 1 or 2 only, the two results the callers deal with.
  const int32_t result = grid.FindGridPath(-1);
  lastPathSearched = true;
  pathExpansions += grid.expansions;
  // Put back before the path is smoothed, so SegmentIsClear judges gate tiles as placed and not as
  // opened for the search.
  MarkGatesForPlayer(unit->Owner, 1);

  if (result == 1) {
    grid.CollectGridPath(startX, startY, goalTileX, goalTileY, pathTiles);
    // CollectGridPath leaves out the start tile, so a Move at the unit's position stands in as the
    // first point. SmoothPath can then cut the first turns too, and the anchor is removed
    // afterwards.
    const int32_t anchorIndex = unit->Orders.Count();
    unit->InsertOrder(kTagMoveAnchor, OrderMove, 0, unit->Pos, nullptr, -1, 0);
    bool added = false;
    Point lastDirection(0, 0);
    // The list runs from the goal end back; Moves are laid where the direction changes, and at the goal end.
    for (int32_t k = pathTiles.Count() - 1; k >= 0; --k) {
      const Point tile = pathTiles[k];
      if (k > 0) {
        // The step to the next tile toward the goal, with its sign reversed. For a path (1,0)
        // (2,0) (3,0) (3,1) (3,2) Moves are laid at (1,0), (3,0) and (3,2).
        const Point direction = tile - pathTiles[k - 1];
        if (added && direction == lastDirection) continue;
        lastDirection = direction;
      }
      const Vector2D centre{static_cast<float>(tile.x * world.tileWidth),
                            static_cast<float>(tile.y * world.tileHeight)};
      unit->InsertOrder(kTagMovePathTurn, OrderMove, 0, centre, nullptr, -1, 0);
      added = true;
    }
    SmoothPath(unit);
    if (unit->Orders.Count() > anchorIndex) unit->Orders.RemoveRange(anchorIndex, 1);
  }

  // The marks are cleared whatever the result, and only now, because CollectGridPath depends on
  // the goal area and SmoothPath on the own tiles. Marks left behind would open these tiles to
  // later searches.
  if (goalObject) {
    MarkGoalArea(goalObject, goalTileX, goalTileY, margin, 0);
  } else {
    goalTileFlags &= ~TileFlag::GoalMark;
  }
  MarkOwnTiles(unit, 0);
  return result;
}

void PathRequests::RemovePathRequests(Unit* object, uint8_t alsoRequestsAimedAtIt) {
  if (object) object->PathState = 0;
  // Points at the link that leads to the current request, so the head and later entries are
  // unlinked alike. After a removal it stays put and already leads to the next request.
  PathRequest** link = &pathRequests;
  while (PathRequest* request = *link) {
    // The test of object keeps a null argument from matching requests that have no target.
    if (request->unit == object || (alsoRequestsAimedAtIt && request->order.Target == object && object)) {
      *link = request->next;
      // A unit whose request merely aimed at the object must stop waiting too, as its request will
      // no longer be served.
      if (request->unit) request->unit->PathState = 0;
      delete request;
    } else {
      link = &request->next;
    }
  }
}
