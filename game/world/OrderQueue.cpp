// The order queue of a unit: inserting, counting and removing orders, the queued path's length, and the two
// tests the movement and targeting code ask of a queue.
#include <cmath>

#include "engine/files/Archive.h"
#include "game/world/ClassFlags.h"
#include "game/world/Player.h"
#include "game/world/World.h"

// A negative index, or one at or past the end, appends. Otherwise the order is first added at the
// end to make room and the rest move back one: N put at 0 into A B gives A B N, then A B B, A A B
// and N A B. The result is 0 in every case, even when nothing was added.
int32_t Unit::InsertOrder(uint16_t tag, uint8_t kind, float limit, Vector2D point, ObjectHandle<Obj> target,
                          int32_t index, uint8_t flags) {
  Order order;
  order.Tag = tag;
  order.Flags = flags;
  order.Kind = kind;
  order.X = point.x;
  order.Y = point.y;
  order.Target = target;
  order.Elapsed = 0;
  order.Limit = limit;
  const int32_t count = Orders.Count();
  // A queue that cannot grow takes nothing.
  if (!Orders.Add(order)) return 0;
  if (index < 0 || index >= count) return 0;
  for (int32_t i = count; i > index; --i) Orders[i] = Orders[i - 1];
  Orders[index] = order;
  return 0;
}

int32_t Unit::CountOrders(uint8_t kind) const {
  int32_t found = 0;
  for (const Order& order : Orders) {
    if (order.Kind == kind) ++found;
  }
  return found;
}

// Adds the straight legs from the unit's position through its Move orders; other kinds do not
// break the chain. From (0, 0) via (30, 40) to (30, 100) is 50 + 60 = 110.
float Unit::GetQueuedPathLength() const {
  float length = 0;
  Vector2D from = Pos;
  for (const Order& order : Orders) {
    if (order.Kind != OrderMove) continue;
    const float dx = order.X - from.x;
    const float dy = order.Y - from.y;
    length += std::sqrt(dx * dx + dy * dy);
    from = {order.X, order.Y};
  }
  return length;
}

// The fields go in the sequence of the 24-byte record, so changing it changes the saved format.
// Target is left alone: only its id passes, and the caller links the two.
bool Unit::TransferOrder(Archive& archive, Order& order, uint32_t& targetId) {
  uint8_t kind = order.Kind;
  if (archive.TransferUInt16(order.Tag) < 0 || archive.TransferByte(order.Flags) < 0 ||
      archive.TransferByte(kind) < 0 || archive.TransferFloat(order.X) < 0 || archive.TransferFloat(order.Y) < 0 ||
      archive.TransferUInt32(targetId) < 0 || archive.TransferFloat(order.Elapsed) < 0 ||
      archive.TransferFloat(order.Limit) < 0)
    return false;
  order.Kind = kind;
  return true;
}

void World::RemoveOrders(Unit* unit, uint8_t kind) {
  if (!unit) return;
  // A withdrawn FindPath must not be answered later by a search still queued for it.
  if (kind == OrderFindPath) paths.RemovePathRequests(unit, 0);
  for (int32_t i = unit->Orders.Count() - 1; i >= 0; --i) {
    if (unit->Orders[i].Kind == kind) unit->Orders.RemoveRange(i, 1);
  }
}

// True means that no queued waypoint brings the unit within reach of its target, which
// CarryOutMove takes as the sign to search a new path.
bool World::AreWaypointsClearOfLink(const Unit* unit) const {
  const Obj* target = unit->Target.Get();
  if (!target) return false;
  if (unit->Orders.Count() == 0) return true;
  const float targetRadius =
      target->HasClassFlags(ClassFlag::Unit) ? static_cast<const Unit*>(target)->CollisionRad : 0;
  const float reach = targetRadius + unit->Range;
  const float reachSquared = reach * reach;
  for (const Order& order : unit->Orders) {
    if (order.Kind != OrderMove) continue;
    const float dx = order.X - target->Pos.x;
    const float dy = order.Y - target->Pos.y;
    // Exactly at the reach counts as clear.
    if (dx * dx + dy * dy < reachSquared) return false;
  }
  return true;
}

// Output must exceed usage; equal values do not cloak.
bool World::IsCloaked(const Unit* unit) {
  if (!unit->HasClassFlags(ClassFlag::Invisible) || unit->FireTimer <= 5.0f || !unit->Owner) return false;
  return unit->Owner->counts.PowerOutput > unit->Owner->counts.PowerUsage;
}
