// The computer players' sort orders of unit types and units.
#include "game/ai/AISortOrders.h"

#include "game/world/SortOrders.h"
#include "game/world/Unit.h"

using sortkeys::Ascending;
using sortkeys::Element;
using sortkeys::HasFirst;

namespace {

bool Has(const Unit* unit, uint32_t flag) { return unit->HasClassFlags(flag); }

}  // namespace

// The keys are tried in turn: a nonzero result decides, and zero falls through to the next key.
int32_t CompareAIUnitTypes(const void* first, const void* second) {
  const Unit* a = Element(first);
  const Unit* b = Element(second);
  // With the signed cast a Level byte of 255 counts as -1 and sorts before 0.
  if (int32_t order = Ascending(static_cast<int8_t>(a->Level), static_cast<int8_t>(b->Level))) return order;
  if (int32_t order = Ascending(a->PowerReserve, b->PowerReserve)) return order;
  if (int32_t order = Ascending(a->Cost, b->Cost)) return order;
  // The serial number settles ties, so the result doesn't depend on how the sort treats equal
  // elements.
  return Ascending(a->UnitId, b->UnitId);
}

int32_t CompareAIBaseTypes(const void* first, const void* second) {
  const Unit* a = Element(first);
  const Unit* b = Element(second);
  if (int32_t order = HasFirst(!Has(a, ClassFlag::Airborne), !Has(b, ClassFlag::Airborne))) return order;
  // Swapped arguments turn the order round: a reserve of 500 comes before 200.
  if (int32_t order = Ascending(b->PowerReserve, a->PowerReserve)) return order;
  return Ascending(a->UnitId, b->UnitId);
}

// The two flag tests give four groups in this order: neither flag, Airborne only, Ground only,
// both.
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
  // Ground is tested without the negation used for water, so a Ground type that is also Airborne
  // still precedes every type without Ground.
  if (int32_t order = HasFirst(Has(a, ClassFlag::Ground), Has(b, ClassFlag::Ground))) return order;
  if (int32_t order = HasFirst(!Has(a, ClassFlag::Airborne), !Has(b, ClassFlag::Airborne))) return order;
  // Sub decides only between types that agree on both Ground and Airborne.
  if (int32_t order = HasFirst(Has(a, ClassFlag::Sub), Has(b, ClassFlag::Sub))) return order;
  if (int32_t order = Ascending(b->PowerReserve, a->PowerReserve)) return order;
  return Ascending(a->UnitId, b->UnitId);
}
