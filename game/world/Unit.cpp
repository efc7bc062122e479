// Unit: construction in the "Unit" pool with its defaults, and the type number.
#include "game/world/Unit.h"

#include "game/world/ObjectPools.h"

uint32_t UnitIdCounter = 1;

Unit::Unit() : UnitId(UnitIdCounter++) {
  ClassFlags |= ClassFlag::Unit;
  Orders.SetGrowBy(16);
}

Unit::~Unit() = default;

void* Unit::operator new(size_t size) noexcept {
  ObjectPools* pools = CurrentObjectPools();
  return pools ? pools->unit.Alloc(size) : nullptr;
}

void Unit::operator delete(void* object) noexcept { FreeObjectSlot(&ObjectPools::unit, "Unit", object); }

int32_t Unit::GetTypeId() const { return 220 + 24 * Orders.Count() + 4 * BuildQueue.Count(); }
