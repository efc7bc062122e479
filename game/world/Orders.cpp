// The order execution: each frame's step on a unit's front order, the simple kinds (Wait, HitObsticle,
// FindPathFailed, FutureTarget), the FindPath order with its requests and retries, and the Move order that
// drives a unit from waypoint to waypoint.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/core/MathHelpers.h"
#include "game/world/Movement.h"
#include "game/world/PathRequest.h"
#include "game/world/World.h"

namespace {

bool IsZero(const Vector2D& v) { return v.x == 0 && v.y == 0; }

// The direction to the point, normalised unless both components are at most 0.01 px in size.
Vector2D DirectionTo(const Vector2D& from, const Vector2D& to) {
  Vector2D direction = to - from;
  if (std::abs(direction.x) > 0.01f || std::abs(direction.y) > 0.01f) direction.Normalize();
  return direction;
}

float CurrentSpeed(const Unit* unit) { return unit->SpeedLimit > 0 ? unit->SpeedLimit : unit->Speed; }

const Unit* AsUnit(const Obj* object) {
  return object && object->HasClassFlags(ClassFlag::Unit) ? static_cast<const Unit*>(object) : nullptr;
}

// Removes the front order; the next one is carried out from the next frame on.
void RemoveFront(Unit* unit) { unit->Orders.RemoveRange(0, 1); }

}  // namespace

// Moves from a unit's centre tile to the lowest column and row it covers. Width 3 moves by 1;
// width 4 also moves by 1, leaving the extra tile on the higher side.
void World::FootprintOrigin(const Unit* unit, int32_t& column, int32_t& row) {
  column -= (unit->Width - 1) / 2;
  row -= (unit->Height - 1) / 2;
}

// The handlers by OrderKind; a kind without one is ignored.
const World::OrderHandler World::kOrderHandlers[kOrderKindCount] = {
    nullptr,                         // OrderNone
    &World::CarryOutWait,            // OrderWait
    nullptr,                         // OrderFire
    nullptr,                         // OrderAim
    nullptr,                         // OrderScavenge
    nullptr,                         // OrderExplode
    &World::CarryOutHitObsticle,     // OrderHitObsticle
    nullptr,                         // OrderBeingAttacked
    nullptr,                         // OrderMoveOutOfWay
    nullptr,                         // OrderMovedOutOfWay
    nullptr,                         // OrderDumpDebris
    &World::CarryOutFindPath,        // OrderFindPath
    nullptr,                         // OrderStill
    nullptr,                         // OrderStandGround
    nullptr,                         // OrderFollow
    &World::CarryOutMove,            // OrderMove
    nullptr,                         // OrderAttack
    nullptr,                         // OrderAttackGround
    nullptr,                         // OrderDie
    nullptr,                         // OrderPatrol
    nullptr,                         // OrderRepair
    nullptr,                         // OrderResource
    nullptr,                         // OrderReturnGoods
    nullptr,                         // OrderPostDestroyWall
    &World::CarryOutFindPathFailed,  // OrderFindPathFailed
    nullptr,                         // OrderTakeoff
    nullptr,                         // OrderLaunchMissile
    nullptr,                         // OrderManualFire
    nullptr,                         // OrderTarget
    nullptr,                         // OrderDestroyLaserPath
    &World::CarryOutFutureTarget,    // OrderFutureTarget
};

// Runs one frame of the front order. The time is added in the queue, not in the copy, so a Wait of
// 1 second at steps of 0.25 sees 0, 0.25, 0.5 and 0.75 and ends in its fifth frame at 1.0. A
// handler that changes its order has to do so through unit->Orders.
int32_t World::CarryOutOrder(const StepContext& context, Unit* unit) {
  if (!unit || unit->Orders.Count() == 0) return 0;
  // The handlers read the copy, so they see Elapsed as it was before this frame.
  const Order order = unit->Orders[0];
  unit->Orders[0].Elapsed += context.TimeStep;
  switch (order.Kind) {
    case OrderTarget:
    case OrderManualFire:
    case OrderDestroyLaserPath:
    case OrderLaunchMissile:
    case OrderExplode:
      return combat.CarryOutFireOrder(context, unit, order);
    case OrderScavenge:
      return production.CarryOutScavenge(unit);
    case OrderDumpDebris:
      return production.CarryOutDumpDebris(unit);
    default:
      break;
  }
  const OrderHandler handler = order.Kind < kOrderKindCount ? kOrderHandlers[order.Kind] : nullptr;
  return handler ? (this->*handler)(context, unit, order) : 0;
}

int32_t World::CarryOutWait(const StepContext&, Unit* unit, const Order& order) {
  unit->Velocity = {0, 0};
  if (order.Elapsed >= order.Limit) RemoveFront(unit);
  return 0;
}

int32_t World::CarryOutHitObsticle(const StepContext&, Unit* unit, const Order& order) {
  // The sign of the block travels behind the other orders until its time has run out at the front.
  if (order.Elapsed < order.Limit) {
    // The entry is taken from the queue because it holds this frame's time; the copy in order does
    // not, and adding that one back would never let the time run out.
    const Order advanced = unit->Orders[0];
    unit->Orders.Add(advanced);
  }
  RemoveFront(unit);
  return 0;
}

int32_t World::CarryOutFindPathFailed(const StepContext&, Unit* unit, const Order&) {
  RemoveFront(unit);
  return 0;
}

int32_t World::CarryOutFutureTarget(const StepContext&, Unit* unit, const Order& order) {
  if (unit->Target && unit->Target->HasClassFlags(ClassFlag::Wall)) return 0;
  RemoveFront(unit);
  // The remembered goal waits until the movement is over.
  if (unit->CountOrders(OrderMove) > 0 || unit->CountOrders(OrderFindPath) > 0) {
    unit->Orders.Add(order);
    return 0;
  }
  // A target that still exists wins over the point; if it is gone, the point serves. A Gun gets
  // the ReturnPoint but no path.
  if (order.Target) {
    unit->Target = order.Target;
    return 0;
  }
  const Vector2D point{order.X, order.Y};
  if (IsZero(point)) return 0;
  unit->ReturnPoint = point;
  if (!unit->HasClassFlags(ClassFlag::Gun))
    unit->InsertOrder(OrderTag::FutureTargetPath, OrderFindPath, 1.0f, point, nullptr, -1, 1);
  return 0;
}

// Tests the whole footprint at the goal. On a map 64 tiles wide, a unit of width 3 fits with its
// centre on column 62 (61 + 3 = 64) but not on 63.
bool World::PathGoalIsValid(const Unit* unit, const Order& order) const {
  int32_t column = 0;
  int32_t row = 0;
  const Unit* target = AsUnit(order.Target.Get());
  if (target) {
    GetObjectTile(target, column, row);
  } else {
    PointToTile({order.X, order.Y}, column, row);
  }
  FootprintOrigin(unit, column, row);
  if (column < 0 || row < 0 || column + unit->Width > mapWidth || row + unit->Height > mapHeight) return false;
  if (pathGrid.TileCells.Count() < mapWidth * mapHeight) return false;
  // With a goal object the occupied test is dropped, since the object itself may be what occupies
  // the tiles.
  const bool needsFreeTiles = !order.Target && (unit->ClassFlags & (ClassFlag::Ground | ClassFlag::Surface)) != 0;
  for (int32_t y = row; y < row + unit->Height; ++y) {
    for (int32_t x = column; x < column + unit->Width; ++x) {
      const uint32_t flags = pathGrid.TileCells[pathGrid.TileIndex(x, y)].flags;
      if (!Unit::CanOccupyTerrain(unit, static_cast<TerrainKind>(TileTerrain(flags)))) return false;
      if (needsFreeTiles && (flags & TileFlag::GroundOccupied) != 0) return false;
    }
  }
  return true;
}

// PathState carries the exchange with the search: 0 means nothing is asked, 3 that a request is
// waiting, and other values are its answer, with 1 for success. The order stays at the front while
// it waits and is carried out again each frame.
int32_t World::CarryOutFindPath(const StepContext&, Unit* unit, const Order& order) {
  if (unit->State == StateFall) return 0;
  if (unit->HasClassFlags(ClassFlag::Airborne) && unit->HasClassFlags2(ClassFlag2::CantHover)) {
    // Jets search at once: an airborne path costs no grid search.
    if (unit->Orders.Count() > 0 && unit->Orders[0].Kind == OrderFindPath) {
      // Removed before the search, so that a Move the search adds can be at the front for the test
      // below and give the jet its velocity in this same frame.
      RemoveFront(unit);
      Obj* goalObject = order.Target.Get();
      Unit* goal = goalObject && goalObject->HasClassFlags(ClassFlag::Unit) ? static_cast<Unit*>(goalObject) : nullptr;
      paths.ComputePath(unit, goal, order.X, order.Y, 0, false);
    }
    if (unit->Orders.Count() > 0 && unit->Orders[0].Kind == OrderMove) {
      const Order& move = unit->Orders[0];
      unit->Velocity = DirectionTo(unit->Pos, {move.X, move.Y}) * CurrentSpeed(unit);
    }
    return 0;
  }

  int32_t result = 0;
  switch (unit->PathState) {
    case 0: {
      // One walk both finds a request of this unit and remembers the tail, where a new one is
      // linked so that earlier requests stay ahead.
      PathRequest* last = nullptr;
      for (PathRequest* request = paths.pathRequests; request; request = request->next) {
        // A request already waiting takes the newer order instead of a second request.
        if (request->unit == unit) {
          request->order = order;
          return 1;
        }
        last = request;
      }
      PathRequest* request = new PathRequest();
      request->unit = unit;
      request->order = order;
      if (last) {
        last->next = request;
      } else {
        paths.pathRequests = request;
      }
      unit->PathState = 3;
      return 1;
    }
    case 3:
      return 1;
    default:
      result = unit->PathState;
      unit->PathState = 0;
      break;
  }

  if (result == 1) {
    // The unit takes the order's object as its target only when it may engage it.
    const bool takesTarget = combat.CanEngage(unit, AsUnit(order.Target.Get()));
    unit->Target = takesTarget ? order.Target : nullptr;
    unit->ReturnPoint = {order.X, order.Y};
    unit->SearchTimer = 0;
    unit->RetryCount = 0;
    RemoveFirstOrder(unit, OrderFindPath);
    return 0;
  }

  if (unit->RetryCount < 255) ++unit->RetryCount;
  if (!PathGoalIsValid(unit, order)) {
    // Starts at 1 because entry 0 is the FindPath itself. The fallback is removed once its point
    // is copied, so it is tried once.
    for (int32_t i = 1; i < unit->Orders.Count(); ++i) {
      if (unit->Orders[i].Kind != OrderFindPathFailed) continue;
      // Ask again, in the next frame, for the nearest point the last search reached.
      const Order fallback = unit->Orders[i];
      unit->ReturnPoint = {fallback.X, fallback.Y};
      unit->Orders[0].Target = nullptr;
      unit->Orders[0].X = fallback.X;
      unit->Orders[0].Y = fallback.Y;
      unit->Orders.RemoveRange(i, 1);
      return 0;
    }
  }
  if (order.Limit > 0) {
    // With a limit of 1 the waits are 2, 4, 6 seconds and so on, reaching the cap of 30 at the
    // fifteenth retry. The FindPath stays behind the wait and runs again after it.
    const float wait = std::min(2.0f * static_cast<float>(unit->RetryCount) * order.Limit, 30.0f);
    unit->InsertOrder(OrderTag::PathRetryWait, OrderWait, wait, {0, 0}, nullptr, 0, 0);
  } else {
    RemoveFirstOrder(unit, OrderFindPath);
    unit->InsertOrder(OrderTag::PathGiveUpWait, OrderWait, 5.0f, {0, 0}, nullptr, 0, 0);
  }
  return 0;
}

void World::RemoveFirstOrder(Unit* unit, uint8_t kind) {
  for (int32_t i = 0; i < unit->Orders.Count(); ++i) {
    if (unit->Orders[i].Kind == kind) {
      unit->Orders.RemoveRange(i, 1);
      return;
    }
  }
}

TerrainKind World::TileKind(int32_t column, int32_t row) const {
  if (!pathGrid.InGrid(column, row)) return TerrainKind::Land;
  return static_cast<TerrainKind>(TileTerrain(pathGrid.TileCells[pathGrid.TileIndex(column, row)].flags) & 3);
}

TerrainKind World::ObjectTerrainKind(const Unit* object) const {
  int32_t column = 0;
  int32_t row = 0;
  GetObjectTile(object, column, row);
  return TileKind(column, row);
}

// Probes along the velocity until the tile changes. With 64 px tiles, a unit at (10, 10) going
// diagonally gains about 45 px per axis a step: 55 is still its own tile, 100 is the next. A
// standing unit has no direction and gets no blocker.
Unit* World::CheckWayAhead(Unit* unit) {
  Vector2D direction = unit->Velocity;
  if (IsZero(direction)) return nullptr;
  direction.Normalize();
  int32_t ownX = 0;
  int32_t ownY = 0;
  PointToTile(unit->Pos, ownX, ownY);
  int32_t aheadX = ownX;
  int32_t aheadY = ownY;
  Vector2D probe = unit->Pos;
  // A step of one tile width always leaves the tile within two steps.
  for (int32_t i = 0; i < 3 && aheadX == ownX && aheadY == ownY; ++i) {
    probe += direction * static_cast<float>(tileWidth);
    PointToTile(probe, aheadX, aheadY);
  }
  ClampTile(aheadX, aheadY);
  return CheckTileAhead(unit, aheadX, aheadY);
}

// Sets velocity and rotation for one frame; the position is written only when FinishJourney puts
// the unit on its last waypoint. The target checks come early, since they can drop the whole path,
// then blocking, arrival, turning and speed.
int32_t World::CarryOutMove(const StepContext& context, Unit* unit, const Order& order) {
  const float dt = context.TimeStep;
  // Kept from before any change, so the way ahead is tested once at most: early for a unit already
  // moving, late for one just setting off.
  const bool wasMoving = !IsZero(unit->Velocity);
  const bool groundOrSurface = (unit->ClassFlags & (ClassFlag::Ground | ClassFlag::Surface)) != 0;

  int32_t tileX = 0;
  int32_t tileY = 0;
  PointToTile(unit->Pos, tileX, tileY);
  // Both sides are compared as bytes: column 300 is stored as 44, and without the cast it would
  // look like a new tile every frame.
  if (static_cast<uint8_t>(tileX) != unit->TileX || static_cast<uint8_t>(tileY) != unit->TileY) {
    unit->TileX = static_cast<uint8_t>(tileX);
    unit->TileY = static_cast<uint8_t>(tileY);
    ++unit->TilesMoved;
    // Vehicles wear the ground; the track marks read the count.
    if (unit->HasClassFlags(ClassFlag::Ground) && !unit->HasClassFlags(ClassFlag::Infantry) &&
        pathGrid.InGrid(tileX, tileY)) {
      uint32_t& flags = pathGrid.TileCells[pathGrid.TileIndex(tileX, tileY)].flags;
      const uint32_t wear = (flags & TileFlag::WearMask) >> TileFlag::WearShift;
      if (wear < 15) flags = (flags & ~TileFlag::WearMask) | ((wear + 1) << TileFlag::WearShift);
    }
  }

  if (unit->HasClassFlags(ClassFlag::Commandable | ClassFlag::Repair) && unit->Owner) {
    const Unit* target = AsUnit(unit->Target.Get());
    if (target && target->Owner) {
      unit->SearchTimer += dt;
      const bool lost =
          target->HasClassFlags(ClassFlag::Dead) || (AreAllied(unit, target) && !(target->Health < target->MaxHealth));
      if (lost) {
        unit->SearchTimer = 10;
        unit->Target = nullptr;
        unit->ReturnPoint = {0, 0};
        unit->Velocity = {0, 0};
        RemoveOrders(unit, OrderMove);
        RemoveOrders(unit, OrderFindPath);
        return 0;
      }
      // In range the unit stops but keeps its Target. The return is needed: the Move being carried
      // out has just left the queue, and the code below works on entry 0.
      if (Combat::IsInRange(unit, target)) {
        unit->ReturnPoint = {0, 0};
        unit->Velocity = {0, 0};
        RemoveOrders(unit, OrderMove);
        RemoveOrders(unit, OrderFindPath);
        return 0;
      }
      // Every half second the path is compared with where the target is now; if no waypoint comes
      // within reach any more, the path is dropped and searched again.
      if (unit->SearchTimer >= 0.5f) {
        unit->SearchTimer = 0;
        if (AreWaypointsClearOfLink(unit)) {
          unit->Velocity = {0, 0};
          RemoveOrders(unit, OrderMove);
          RemoveOrders(unit, OrderFindPath);
          unit->InsertOrder(OrderTag::RepairPath, OrderFindPath, 1.0f, target->Pos, unit->Target, -1, 1);
          return 0;
        }
      }
    }
  }

  if (wasMoving && groundOrSurface) {
    if (Unit* blocker = CheckWayAhead(unit)) {
      HandleBlockedUnit(unit, blocker);
      return 0;
    }
  }

  Vector2D waypoint{order.X, order.Y};
  const float d2 = unit->Pos.DistanceSquared(waypoint);
  float limit = order.Limit;
  // A limit of 0 marks a new leg, so its start is recorded and the squared distance stored. The
  // 0.1 keeps the stored limit off 0 when the unit already stands on the waypoint.
  if (limit == 0) {
    unit->LegStart = unit->Pos;
    limit = d2 > 0 ? d2 : 0.1f;
    unit->Orders[0].Limit = limit;
  }
  const float stepSquared = (unit->Velocity * dt).LengthSquared();
  // Arrival means being within 1 px, having gone as far from the leg's start as the waypoint lies,
  // or taking a step longer than the distance kept in Limit. A step of 12 px with 10 px kept gives
  // 144 > 100 and counts as arrived.
  const bool reached = d2 < 1.0f ||
                       unit->LegStart.DistanceSquared(waypoint) <= unit->LegStart.DistanceSquared(unit->Pos) ||
                       stepSquared > limit;
  if (reached) {
    RemoveFront(unit);
    const Vector2D remembered = unit->Velocity;
    unit->Velocity = {0, 0};
    const int32_t movesLeft = unit->CountOrders(OrderMove);
    if (movesLeft == 0) {
      FinishJourney(unit, waypoint, dt);
      return 0;
    }
    // A waypoint closer to the leg's start than one step is passed with the one just reached.
    const float remembered2 = (remembered * dt).LengthSquared();
    if (movesLeft >= 2 && unit->Orders[0].Kind == OrderMove &&
        remembered2 > unit->LegStart.DistanceSquared({unit->Orders[0].X, unit->Orders[0].Y}))
      RemoveFront(unit);
    if (unit->Orders.Count() == 0) return 0;
    waypoint = {unit->Orders[0].X, unit->Orders[0].Y};
  }

  // A hovering aircraft in reach of its target faces the target while still flying to the
  // waypoint, so aim steers Rot and waypoint steers Velocity.
  Vector2D aim = waypoint;
  const Unit* target = AsUnit(unit->Target.Get());
  if (target && unit->HasClassFlags(ClassFlag::Airborne) && !unit->HasClassFlags2(ClassFlag2::CantHover)) {
    const float reach = target->CollisionRad + unit->Range;
    if (unit->Pos.DistanceSquared(target->Pos) < reach * reach) aim = target->Pos;
  }
  const Vector2D toAim = aim - unit->Pos;
  float desired = AngleDeg(toAim.x, toAim.y) + 90.0f;
  NormalizeAngle(desired);
  // Brings the turn to the shorter way: from 10 to 350 degrees the difference of 340 becomes -20.
  float diff = std::fmod(desired - unit->Rot, 360.0f);
  if (diff > 180.0f) diff -= 360.0f;
  if (diff < -180.0f) diff += 360.0f;
  const float turn = unit->RotVel * dt;
  // Snapping within 4 degrees, or when the turn would pass the goal, keeps the unit from swinging
  // to and fro.
  if (std::abs(diff) <= 4.0f || turn > std::abs(diff)) {
    unit->Rot = desired;
  } else {
    float rotation = unit->Rot + (diff > 0 ? turn : -turn);
    NormalizeAngle(rotation);
    unit->Rot = rotation;
  }
  if (!unit->HasClassFlags(ClassFlag::Airborne) && std::abs(diff) > 50.0f) {
    // A ground unit turns on the spot before it drives.
    unit->Velocity = {0, 0};
    return 0;
  }
  unit->Velocity = DirectionTo(unit->Pos, waypoint) * CurrentSpeed(unit);

  if (!wasMoving && !IsZero(unit->Velocity) && groundOrSurface) {
    if (Unit* blocker = CheckWayAhead(unit)) {
      HandleBlockedUnit(unit, blocker);
      return 0;
    }
  }

  if (unit->HasClassFlags(ClassFlag::Airborne)) {
    UpdateLanding(unit, false, dt);
    if (unit->Altitude < 1.0f) {
      // Slows an aircraft that is still low: at altitude 0 the factor is -0.3 and the speed 0.09
      // of full, at 0.5 it is -0.65 and 0.4225. Squaring removes the sign.
      const float factor = 0.7f * (1.0f - unit->Altitude) - 1.0f;
      unit->Velocity *= factor * factor;
    }
  }
  // Stores the distance left for the next frame's overshoot test. Not done after an arrival, when
  // the front is another waypoint whose limit of 0 must survive to start its leg.
  if (!reached && unit->Orders.Count() > 0 && unit->Orders[0].Kind == OrderMove) unit->Orders[0].Limit = d2;
  return 0;
}

// Called once no Move is left, with the finished one already removed. Puts the unit exactly on the
// waypoint, so the small miss of the last step does not remain.
void World::FinishJourney(Unit* unit, Vector2D waypoint, float dt) {
  if (!(unit->ClassFlags3 & ClassFlag3::Grouped)) unit->SpeedLimit = 0;
  unit->Pos = waypoint;
  if (unit->HasClassFlags(ClassFlag::Missile)) {
    if (rules.VictoryType == 2 && unit->Name == "Ruziror I")
      SetOtherPlayersDefeated(unit->Owner, DefeatedMissileLanded);
    unit->InsertOrder(OrderTag::MissileExplode, OrderExplode, 0, {0, 0}, nullptr, -1, 0);
  }
  // The return point is dropped when the unit has ended close to it: with 64 by 64 px tiles the
  // bound is 4096, a distance under 64 px.
  if (!IsZero(unit->ReturnPoint) &&
      unit->Pos.DistanceSquared(unit->ReturnPoint) < static_cast<float>(tileWidth * tileHeight))
    unit->ReturnPoint = {0, 0};
  unit->Velocity = {0, 0};
  unit->HitRollTarget = nullptr;
  if (unit->HasClassFlags(ClassFlag::Airborne)) {
    if (unit->State == StateLanding) {
      unit->State = StateLanded;
      unit->Altitude = 0;
      SetAnimationsRunning(unit, false);
      unit->ReturnPoint = {0, 0};
      unit->ClassFlags |= ClassFlag::Ground;
      unit->DrawLayer = 15;
      int32_t tileX = 0;
      int32_t tileY = 0;
      GetObjectTile(unit, tileX, tileY);
      CheckTileAhead(unit, tileX, tileY);
    } else if (unit->State == 0 && unit->Altitude < 1.0f) {
      // CarryOutMove returns before its UpdateLanding call in the frame a journey ends, so the
      // climb gets its step here.
      unit->Altitude = std::min(unit->Altitude + dt, 1.0f);
    }
  }
}
