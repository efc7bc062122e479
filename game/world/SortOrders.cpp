// The world's sort orders: draw items, the object list, factories, scored candidates and names.
#include "game/world/SortOrders.h"

#include "game/world/Unit.h"

using sortkeys::Ascending;
using sortkeys::Element;
using sortkeys::HasFirst;

int32_t CompareDrawItems(const void* first, const void* second) {
  const Unit* a = Element(first);
  const Unit* b = Element(second);
  if (int32_t order = Ascending(a->DrawLayer, b->DrawLayer)) return order;
  if (int32_t order = Ascending(a->Pos.y, b->Pos.y)) return order;
  // The operands are swapped to turn ascending into descending: with x 30 for a and 10 for b,
  // Ascending(10, 30) gives -1 and a goes first.
  if (int32_t order = Ascending(b->Pos.x, a->Pos.x)) return order;
  return Ascending(a->UnitId, b->UnitId);
}

int32_t CompareObjectDrawOrder(const void* first, const void* second) {
  const Unit* a = Element(first);
  const Unit* b = Element(second);
  if (a->HasClassFlags(ClassFlag::Unit) && b->HasClassFlags(ClassFlag::Unit)) {
    if (int32_t order = HasFirst(a->Owner == nullptr, b->Owner == nullptr)) return order;
  }
  // HasFirst favours the element that has the flag, so the Dead flag is negated on both sides to
  // bring the living forward.
  if (int32_t order = HasFirst(!a->HasClassFlags(ClassFlag::Dead), !b->HasClassFlags(ClassFlag::Dead))) return order;
  if (int32_t order = Ascending(a->DrawLayer, b->DrawLayer)) return order;
  return Ascending(a->UnitId, b->UnitId);
}

int32_t CompareBuildQueueLength(const void* first, const void* second) {
  const Unit* a = Element(first);
  const Unit* b = Element(second);
  if (int32_t order = Ascending(a->BuildQueue.Count(), b->BuildQueue.Count())) return order;
  // std::sort does not keep equal elements in their incoming order, so the UnitId settles which of
  // two equally long queues comes first.
  return Ascending(a->UnitId, b->UnitId);
}

// The array holds the vectors themselves, so the address is cast straight to a Vector3D instead of
// going through Element. Equal z values compare as 0, which leaves their order after a sort open.
int32_t CompareByValueDescending(const void* first, const void* second) {
  const Vector3D* a = static_cast<const Vector3D*>(first);
  const Vector3D* b = static_cast<const Vector3D*>(second);
  return Ascending(b->z, a->z);
}

int32_t CompareStrings(const void* first, const void* second) {
  const String* a = static_cast<const String*>(first);
  const String* b = static_cast<const String*>(second);
  if (*a < *b) return -1;
  if (*b < *a) return 1;
  return 0;
}
