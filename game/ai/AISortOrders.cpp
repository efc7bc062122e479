// The computer players' sort orders of unit types and units.
#include "game/ai/AISortOrders.h"

#include "game/world/Unit.h"

namespace {

const Unit* Element(const void* address) { return *static_cast<Unit* const*>(address); }

// The element that has the flag goes first when only one of the two has it.
int32_t HasFirst(bool firstHas, bool secondHas) {
  if (firstHas == secondHas) return 0;
  return firstHas ? -1 : 1;
}

template <typename Value>
int32_t Ascending(Value a, Value b) {
  if (a < b) return -1;
  if (b < a) return 1;
  return 0;
}

bool Has(const Unit* unit, uint32_t flag) { return unit->HasClassFlags(flag); }

}  // namespace

int32_t CompareAIUnitTypes(const void* first, const void* second) {
  const Unit* a = Element(first);
  const Unit* b = Element(second);
  if (int32_t order = Ascending(static_cast<int8_t>(a->Level), static_cast<int8_t>(b->Level))) return order;
  if (int32_t order = Ascending(a->PowerReserve, b->PowerReserve)) return order;
  if (int32_t order = Ascending(a->Cost, b->Cost)) return order;
  return Ascending(a->UnitId, b->UnitId);
}

int32_t CompareAIBaseTypes(const void* first, const void* second) {
  const Unit* a = Element(first);
  const Unit* b = Element(second);
  if (int32_t order = HasFirst(!Has(a, ClassFlag::Airborne), !Has(b, ClassFlag::Airborne))) return order;
  if (int32_t order = Ascending(b->PowerReserve, a->PowerReserve)) return order;
  return Ascending(a->UnitId, b->UnitId);
}

int32_t CompareAITypesNaval(const void* first, const void* second) {
  const Unit* a = Element(first);
  const Unit* b = Element(second);
  if (int32_t order = HasFirst(!Has(a, ClassFlag::Ground), !Has(b, ClassFlag::Ground))) return order;
  if (int32_t order = HasFirst(!Has(a, ClassFlag::Airborne), !Has(b, ClassFlag::Airborne))) return order;
  if (int32_t order = Ascending(b->PowerReserve, a->PowerReserve)) return order;
  return Ascending(a->UnitId, b->UnitId);
}

int32_t CompareAITypesGround(const void* first, const void* second) {
  const Unit* a = Element(first);
  const Unit* b = Element(second);
  if (int32_t order = HasFirst(Has(a, ClassFlag::Ground), Has(b, ClassFlag::Ground))) return order;
  if (int32_t order = HasFirst(!Has(a, ClassFlag::Airborne), !Has(b, ClassFlag::Airborne))) return order;
  if (int32_t order = HasFirst(Has(a, ClassFlag::Sub), Has(b, ClassFlag::Sub))) return order;
  if (int32_t order = Ascending(b->PowerReserve, a->PowerReserve)) return order;
  return Ascending(a->UnitId, b->UnitId);
}
