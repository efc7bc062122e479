// The order in which repeated clicks select the objects under the mouse.
#include "game/interface/MouseUpOrder.h"

#include "game/world/Unit.h"

int32_t CompareForMouseUp(const void* first, const void* second) {
  const Unit* a = *static_cast<Unit* const*>(first);
  const Unit* b = *static_cast<Unit* const*>(second);
  for (uint32_t flag : {ClassFlag::Mobile, ClassFlag::Gun, ClassFlag::Attackable}) {
    const bool aHas = a->HasClassFlags(flag);
    if (aHas != b->HasClassFlags(flag)) return aHas ? -1 : 1;
  }
  if (a->UnitId != b->UnitId) return a->UnitId < b->UnitId ? -1 : 1;
  return 0;
}
