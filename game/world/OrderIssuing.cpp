// Production: the next orders of idle units by their stance and kind (patrol, explore, mines, repair,
// scavengers, gates), and the scavengers' Scavenge and DumpDebris orders.
#include <algorithm>

#include "game/world/AniInst.h"
#include "game/world/Production.h"
#include "game/world/World.h"
#include "game/world/WorldHost.h"

namespace {

constexpr uint16_t kTagPatrol = 18100;
constexpr uint16_t kTagExplore = 18110;
constexpr uint16_t kTagMineExplode = 18120;
constexpr uint16_t kTagMineWait = 18121;
constexpr uint16_t kTagGateWait = 18130;
constexpr uint16_t kTagScavenge = 18140;
constexpr uint16_t kTagToDebris = 18141;
constexpr uint16_t kTagScavengerWait = 18142;
constexpr uint16_t kTagDumpDebris = 18143;
constexpr uint16_t kTagNoRecycler = 18144;
constexpr uint16_t kTagUnloading = 18145;
constexpr uint16_t kTagToRecycler = 18146;

constexpr int32_t kExploreTries = 50;
// From this try on a tile the owner has explored but does not see now will do.
constexpr int32_t kExploreSeenFrom = 24;

void RemoveFront(Unit* unit) {
  if (unit->Orders.Count() > 0) unit->Orders.RemoveRange(0, 1);
}

Unit* TargetUnit(const Unit* unit) {
  Obj* held = unit->Target.Get();
  return held && held->HasClassFlags(ClassFlag::Unit) ? static_cast<Unit*>(held) : nullptr;
}

}  // namespace

// Works only on a unit with an empty queue, and never on a missile. The sections run in turn and
// can each append an order; those that must not stack a second one test the count again.
void Production::IssueOrders(const StepContext& context, Unit* unit) {
  if (!unit || unit->Orders.Count() > 0 || unit->HasClassFlags(ClassFlag::Missile)) return;
  if (!unit->Target && unit->Stance == StancePatrol && unit->BuildRally.x > 0) {
    // The unit walks to its patrol point; the place it left becomes the next one.
    unit->InsertOrder(kTagPatrol, OrderFindPath, 0, unit->BuildRally, nullptr, -1, 1);
    // InsertOrder took the point by value, so it can be overwritten now. A unit at (100, 100) with
    // its point at (500, 100) walks there and stores (100, 100), so the next idle pass sends it
    // back.
    unit->BuildRally = unit->Pos;
    return;
  }
  if (unit->HasClassFlags(ClassFlag::Airborne | ClassFlag::Mobile) && unit->Orders.Count() == 0) {
    // Transports and the idle flight of aircraft are not there yet; an exploring aircraft explores.
    if (unit->Stance == StanceExplore) Explore(context, unit);
  }
  // The second count test keeps an aircraft that Explore has just given a path from getting
  // another.
  if (unit->HasClassFlags(ClassFlag::Mobile) && unit->Stance == StanceExplore && !unit->Target &&
      unit->Orders.Count() == 0) {
    Vector2D point(0, 0);
    if (FindExploreTile(unit, point)) unit->InsertOrder(kTagExplore, OrderFindPath, 0, point, nullptr, -1, 1);
  }
  if (unit->HasClassFlags2(ClassFlag2::Mine) && unit->HasClassFlags(ClassFlag::Built)) {
    Unit* victim =
        world.combat.FindBestTarget(unit, TargetSearch::Nearest, ClassFlag::Mobile, nullptr, ClassFlag::Airborne, 0);
    // The victim's radius is added so that its edge, not its centre, sets off the mine: range 60
    // and radius 20 give 80 px, compared squared as 6400. Without a victim in reach the mine looks
    // again after a one-second wait.
    const float reach = victim ? unit->Range + victim->CollisionRad : 0;
    if (victim && unit->Pos.DistanceSquared(victim->Pos) < reach * reach) {
      unit->InsertOrder(kTagMineExplode, OrderExplode, 0, Vector2D(0, 0), nullptr, -1, 0);
    } else {
      unit->InsertOrder(kTagMineWait, OrderWait, 1.0f, Vector2D(0, 0), nullptr, -1, 0);
    }
  }
  if (unit->HasClassFlags(ClassFlag::Repair)) RepairOrConvert(unit);
  if (unit->HasClassFlags(ClassFlag::Scavenge)) {
    if (unit->Stance == StanceHold) return;
    if (unit->Orders.Count() == 0) DecideScavenger(unit);
  }
  if (unit->HasClassFlags(ClassFlag::Gate)) UpdateGate(unit);
}

// Draws random tiles around the unit until one is on the map, not yet seen by the owner and,
// except for aircraft, on terrain the unit can occupy. Only a tile rejected as seen widens the
// window, by 4 each way: after five of them it runs from -40 to 40. On failure the point is left
// unchanged.
bool Production::FindExploreTile(const Unit* unit, Vector2D& point) {
  const Player* owner = unit->Owner;
  if (!owner) return false;
  int32_t tileX = 0, tileY = 0;
  world.GetObjectTile(unit, tileX, tileY);
  int32_t low = -20, high = 20;
  const PathGrid& grid = world.pathGrid;
  for (int32_t attempt = 0; attempt < kExploreTries; ++attempt) {
    const int32_t x = tileX + world.random.Range(low, high);
    const int32_t y = tileY + world.random.Range(low, high);
    if (x < 0 || y < 0 || x >= world.mapWidth || y >= world.mapHeight || !grid.InGrid(x, y)) continue;
    const int32_t index = grid.TileIndex(x, y);
    const uint32_t word = index < grid.VisibilityArray.Count() ? grid.VisibilityArray[index] : 0;
    // The early tries look for the owner's bit four places higher: a bit of 2 is tested as 32 for
    // tries 0 to 23 and as 2 from try 24 on.
    const uint32_t seen = attempt < kExploreSeenFrom ? word >> 4 : word;
    if ((seen & owner->VisibilityBit) != 0) {
      low -= 4;
      high += 4;
      continue;
    }
    const TerrainKind kind = TerrainKind(TileTerrain(grid.TileCells[index].flags));
    if (!unit->HasClassFlags(ClassFlag::Airborne) && !Unit::CanOccupyTerrain(unit, kind)) continue;
    point = Vector2D(float(x * world.tileWidth), float(y * world.tileHeight));
    return true;
  }
  return false;
}

int32_t Production::Explore(const StepContext&, Unit* unit) {
  if (!unit || unit->Orders.Count() > 0) return 1;
  Vector2D point(0, 0);
  if (!FindExploreTile(unit, point)) return 1;
  unit->InsertOrder(kTagExplore, OrderFindPath, 0, point, nullptr, -1, 1);
  return 0;
}

// Runs the cycle Closed, Opening, Open, Closing by whether a unit is near. Opening and Closing
// become Open and Closed only when the animation has stopped, but a change of need turns them
// round at once.
void Production::UpdateGate(Unit* gate) {
  if (!gate->FindStateAnimation(0)) return;
  const Unit* near =
      world.combat.FindBestTarget(gate, TargetSearch::OwnOnly | TargetSearch::Nearest,
                                  ClassFlag::Built | ClassFlag::Ground | ClassFlag::Mobile, nullptr, 0, 0);
  bool isNear = false;
  if (near) {
    const float reach = gate->Range + near->CollisionRad;
    isNear = gate->Pos.DistanceSquared(near->Pos) < reach * reach;
  }
  const auto animationStopped = [&]() {
    const Obj* animation = gate->FindStateAnimation(0);
    const AniInst* instance = dynamic_cast<const AniInst*>(animation);
    // A gate without an AniInst counts as stopped, so it cannot hang in a moving state.
    return !instance || instance->Playing == 0;
  };
  const auto enter = [&](int32_t state) {
    gate->State = state;
    gate->EnterState(world.frameContext, state);
    // Looked up after EnterState, so that the restart acts on the animation the gate has in its
    // new state.
    if (AniInst* instance = dynamic_cast<AniInst*>(gate->FindStateAnimation(0))) {
      instance->SetFrame(0);
      instance->Playing = 1;
    }
  };
  if (isNear) {
    if (gate->State == StateOpening) {
      if (animationStopped()) enter(StateOpen);
    } else if (gate->State != StateOpen) {
      PlaySound(41, gate);
      enter(StateOpening);
    }
  } else {
    if (gate->State == StateClosing) {
      if (animationStopped()) enter(StateClosed);
    } else if (gate->State != StateClosed) {
      PlaySound(42, gate);
      enter(StateClosing);
    }
  }
  gate->InsertOrder(kTagGateWait, OrderWait, 0.5f, Vector2D(0, 0), nullptr, -1, 0);
}

void Production::DecideScavenger(Unit* unit) {
  if (unit->OreCarried >= unit->ScavengeLimit) {
    unit->InsertOrder(kTagDumpDebris, OrderDumpDebris, 0, Vector2D(0, 0), nullptr, -1, 0);
    return;
  }
  Unit* debris = FindNearestDebrisObject(unit);
  // CarryOutScavenge reads the unit's Target, since the Scavenge order itself carries none.
  unit->Target = debris;
  if (!debris) {
    unit->InsertOrder(kTagScavengerWait, OrderWait, 1.0f, Vector2D(0, 0), nullptr, -1, 0);
  } else if (unit->Pos.DistanceSquared(debris->Pos) < unit->ScavengeRange * unit->ScavengeRange) {
    unit->InsertOrder(kTagScavenge, OrderScavenge, 0, Vector2D(0, 0), nullptr, -1, 0);
  } else {
    unit->InsertOrder(kTagToDebris, OrderFindPath, 1.0f, debris->Pos, debris, -1, 1);
  }
}

int32_t Production::CarryOutScavenge(Unit* unit) {
  RemoveFront(unit);
  Unit* debris = TargetUnit(unit);
  if (!debris || debris->Debris == 0) return 0;
  if (unit->Owner && unit->Owner->Type > PlayerHuman && unit->TilesMoved > unit->Owner->ai.MaxTilesToRefinery)
    unit->TilesMoved = 0;
  // Takes the least of what is left, the amount per turn and the free room: with 30 left, 50 per
  // turn and 180 of 200 carried, 30 is cut to 20. A load already over the limit gives 0.
  int32_t amount = std::min<int32_t>(debris->Debris, unit->ScavengeAmount);
  if (unit->OreCarried + amount > unit->ScavengeLimit) amount = unit->ScavengeLimit - unit->OreCarried;
  amount = std::max(amount, 0);
  debris->Debris = int16_t(debris->Debris - amount);
  unit->OreCarried += amount;
  if (debris->Debris == 0) {
    debris->ClassFlags2 |= ClassFlag2::Remove;
  } else {
    PlaySound(37, unit);
  }
  unit->InsertOrder(kTagScavengerWait, OrderWait, unit->ScavengeTime, Vector2D(0, 0), nullptr, -1, 0);
  return 0;
}

// Stays at the front until the load is gone, with its waits inserted ahead of it. At the recycler
// a load of 120 at 50 a turn goes as 50, 50 and 20, with a one-second wait between; the next call
// finds nothing left and removes the order.
int32_t Production::CarryOutDumpDebris(Unit* unit) {
  if (unit->OreCarried <= 0) {
    RemoveFront(unit);
    return 0;
  }
  Unit* recycler = world.combat.FindBestTarget(unit, TargetSearch::OwnOnly | TargetSearch::Nearest,
                                               ClassFlag::Built | ClassFlag::Recycler, nullptr, 0, 0);
  if (!recycler) {
    // The load is kept; the DumpDebris tries again behind the wait.
    unit->InsertOrder(kTagNoRecycler, OrderWait, 5.0f, Vector2D(0, 0), nullptr, 0, 0);
    return 0;
  }
  if (world.FootprintsOverlap(unit, recycler)) {
    const int32_t amount = std::min<int32_t>(unit->OreCarried, unit->ScavengeAmount);
    AddOre(unit->Owner, amount, true);
    unit->TilesMoved = 0;
    unit->OreCarried -= amount;
    if (unit->OreCarried > 0) unit->InsertOrder(kTagUnloading, OrderWait, 1.0f, Vector2D(0, 0), nullptr, 0, 0);
    PlaySound(38, unit);
    return 0;
  }
  // The dump order is withdrawn rather than kept behind the path; once idle at the recycler, a
  // unit that is still full gets a new one from DecideScavenger.
  RemoveFront(unit);
  unit->InsertOrder(kTagToRecycler, OrderFindPath, 2.0f, Vector2D(0, 0), recycler, 0, 2);
  return 0;
}
